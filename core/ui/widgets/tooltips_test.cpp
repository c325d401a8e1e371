/*
 * Drives the tooltip through real input in a small world: a fixture builds a canvas, a panel and
 * one element with a tooltip, then steps frames by hand. Pointer events are pushed at screen
 * points worked out from world points, and a frame runs after them so that the tooltip has reacted
 * before a test looks. The tests then read the container, bubble and arrow positions and compare
 * them with the placement arithmetic. The tutorial tests reuse the fixture but add a second
 * tooltip to an element of their own, once per direction.
 */
#include "core/ui/widgets/tooltips.hpp"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <ostream>

#include "core/ui/widgets/widget_templates.hpp"
#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Must match the 20 that Run passes to clock->Advance, or the clock and the world's frame time
// would drift apart.
constexpr float kFrame = 0.02f;

class TooltipsTest : public ::testing::Test {
protected:
    TooltipsTest() : clock(std::make_shared<engine::ManualClock>()), world(clock) {
        // The templates come before the tooltip is added, because its container is made from one
        // of them.
        Widgets::RegisterWidgetTemplates();
        canvas = &engine::ui::CreateCanvas(world, "Canvas").sceneObject();
        panel = &engine::ui::CreateRect(*canvas, "Panel", {1920, 1080});
        // The y of 100 returns as the base of the expected container height in the tap test.
        elementImage = &engine::ui::CreateImage(*panel, "Experience", "", {200, 60}, {0, 100});
        element = &elementImage->sceneObject();
        tooltip = &element->AddComponent<Tooltips>();
        tooltip->tip = "Next level at <color=#FFAA00>12.000</color> XP";
        Run(kFrame);
    }

    // Rounds to whole frames, so 0.3 gives 15 and 1 gives 50; even a zero duration runs one frame.
    void Run(double seconds) {
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so code that reads it during the step sees the new time.
            clock->Advance(20);
            world.Step(kFrame);
        }
    }
    engine::InputSystem& Input() { return world.Service<engine::InputSystem>(); }
    engine::Vec2 ScreenOf(Vec3 worldPoint) { return engine::WorldToScreenPoint(world, worldPoint).xy(); }
    void Press(Vec3 at) {
        Input().PushPointerDown(ScreenOf(at));
        Run(kFrame);
    }
    void Release(Vec3 at) {
        Input().PushPointerUp(ScreenOf(at));
        Run(kFrame);
    }
    // Press and release fall in separate frames. A bubble that already shows closes in the first
    // and opens again in the second.
    void Tap(Vec3 at) {
        Press(at);
        Release(at);
    }
    SceneObject* Container() const { return tooltip->toolTipCon.Get(); }
    bool Showing() const { return tooltip->IsShowing(); }

    // Declared before world: members are initialised in declaration order, and world is built from
    // clock.
    std::shared_ptr<engine::ManualClock> clock;
    engine::World world;
    SceneObject* canvas = nullptr;
    SceneObject* panel = nullptr;
    engine::Image* elementImage = nullptr;
    SceneObject* element = nullptr;
    Tooltips* tooltip = nullptr;
};

TEST_F(TooltipsTest, ContainerLivesBesideTheElementAndStartsHidden) {
    ASSERT_NE(Container(), nullptr);
    EXPECT_EQ(Container()->parent(), panel);
    EXPECT_EQ(Container()->GetSiblingIndex(), element->GetSiblingIndex() + 1);
    EXPECT_FALSE(Showing());
}

TEST_F(TooltipsTest, TapPopsTheBubbleUpUnderTheElementAndTheNextPressClosesIt) {
    Tap(element->position());
    ASSERT_TRUE(Showing());
    EXPECT_TRUE(tooltip->isAnimating);
    // Twice the default effectTime of 0.15, so the pop-in has ended and the scale has settled.
    Run(0.3);
    EXPECT_FALSE(tooltip->isAnimating);
    EXPECT_EQ(Container()->localScale(), (Vec3{1, 1, 1}));

    // Under the element: the arrow hangs from the container, the bubble from the arrow.
    SceneObject* bubble = tooltip->toolTip.Get();
    SceneObject* arrow = tooltip->arrow.Get();
    const float h = engine::RectTransform::Of(*bubble)->height();
    const float a = engine::RectTransform::Of(*arrow)->height();
    EXPECT_NEAR(Container()->localPosition().x, 0, 1e-3);
    EXPECT_NEAR(Container()->localPosition().y, 100 - (h / 2 + 20), 1e-3);
    // With the template's arrow height of 20, the arrow's centre is at -15 and it spans -5 to -25.
    // The bubble's top edge is at -20, so the two overlap by 5 and no gap shows.
    EXPECT_NEAR(arrow->localPosition().y, -(a / 2) - 5, 1e-3);
    EXPECT_NEAR(bubble->localPosition().y, -(h / 2) - a, 1e-3);
    // The bubble took the size of its text.
    const auto* label = bubble->GetComponentInChildren<engine::Label>(true);
    // Strictly wider, because the template's layout group pads the text on both sides.
    EXPECT_GT(engine::RectTransform::Of(*bubble)->width(), label->preferredWidth());

    Press({-700, -400, 0});  // anywhere
    EXPECT_FALSE(Showing());
}

TEST_F(TooltipsTest, ColourTagsShowColouredWithTheTagsHidden) {
    Tap(element->position());
    Run(0.3);
    const auto* label = tooltip->toolTip->GetComponentInChildren<engine::Label>(true);
    ASSERT_TRUE(label->richText);
    const engine::TextLayout& layout = label->Layout();
    std::string shown;
    bool coloured = false;
    // The tags split the text into runs, so the visible text is joined from all of them while the
    // colour is read only from the run that holds the number.
    for (const auto& run : layout.runs) {
        shown += run.text;
        if (run.text.find("12.000") != std::string::npos)
            coloured = run.color == engine::Color::FromRgba8(0xFF, 0xAA, 0x00);
    }
    EXPECT_EQ(shown.find('<'), std::string::npos);
    EXPECT_NE(shown.find("12.000"), std::string::npos);
    EXPECT_TRUE(coloured);
}

TEST_F(TooltipsTest, TapsDuringThePopInAreIgnoredAndAPressClosesIt) {
    // Far longer than the few frames this test steps, so the pop-in is still running at each
    // check.
    tooltip->effectTime = 1;
    Tap(element->position());
    ASSERT_TRUE(tooltip->isAnimating);
    // A press during the pop-in closes; its release opens again.
    Press(element->position());
    EXPECT_FALSE(Showing());
    Release(element->position());
    EXPECT_TRUE(Showing());
    // A second tap's release while it pops in does nothing more.
    Input().PushPointerUp(ScreenOf(element->position()));
    Run(kFrame);
    EXPECT_TRUE(Showing());
}

TEST_F(TooltipsTest, TappingTheElementWhileItsBubbleShowsClosesOnPressAndOpensOnRelease) {
    Tap(element->position());
    Run(0.3);
    Press(element->position());
    EXPECT_FALSE(Showing());
    Release(element->position());
    EXPECT_TRUE(Showing());
}

TEST_F(TooltipsTest, WideBubbleNearTheRightEdgeIsShiftedInsideWhileTheArrowStays) {
    // The panel is 1920 wide and centred, so its right edge is at 960 and the element sits 80 from
    // it. The bubble's right edge is expected at 950, which keeps a margin of 10; a bubble 600
    // wide would have its centre moved to -230 from the container.
    element->SetLocalPosition({880, 0, 0});
    tooltip->tip = "A rather long explanation that cannot fit on the right of its element";
    Tap(element->position());
    Run(0.3);
    SceneObject* bubble = tooltip->toolTip.Get();
    const float w = engine::RectTransform::Of(*bubble)->width();
    const float cx = Container()->localPosition().x;
    EXPECT_NEAR(cx, 880, 1e-3);
    EXPECT_NEAR(cx + bubble->localPosition().x + w / 2, 950, 1e-2);
    EXPECT_FLOAT_EQ(tooltip->arrow->localPosition().x, 0);
}

TEST_F(TooltipsTest, SwitchedOffItNeitherOpensNorClosesUntilSwitchedOn) {
    Tap(element->position());
    Run(0.3);
    tooltip->SetEnabled(false);
    Press({-700, -400, 0});
    EXPECT_TRUE(Showing());  // a bubble that shows stays
    // Called directly, closing works even while the component is switched off.
    tooltip->CloseTooltip();
    Tap(element->position());
    EXPECT_FALSE(Showing());
    tooltip->SetEnabled(true);
    Tap(element->position());
    EXPECT_TRUE(Showing());
}

// The container is the element's sibling and not its child, so deactivating the element does not
// reach it.
TEST_F(TooltipsTest, ContainerStaysWhenTheElementIsHidden) {
    Tap(element->position());
    Run(0.3);
    element->SetActive(false);
    Run(kFrame);
    EXPECT_TRUE(Showing());
}

struct TutorialCase {
    Tooltips::Direction direction;
    int sign;  // where the bubble extends: -1 left, 1 right, 0 centred
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages.
inline void PrintTo(const TutorialCase& c, std::ostream* os) {
    *os << "direction " << static_cast<int>(c.direction);
}

class TutorialTooltipTest : public TooltipsTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialTooltipTest, ShowsAtOnceBesideTheElementAndIgnoresTapsAndPresses) {
    SceneObject& frame = engine::ui::CreateImage(*panel, "Highlight", "", {300, 120}, {-200, -150}).sceneObject();
    auto& t = frame.AddComponent<Tooltips>();
    // The mode, text and direction are set before the first frame, since the tutorial bubble shows
    // without waiting for a tap.
    t.tutorialToolTip = true;
    t.tip = "Taşları sürükle";
    t.Directiontype = GetParam().direction;
    Run(kFrame);
    SceneObject* con = t.toolTipCon.Get();
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->name(), Tooltips::kTutorialName);
    EXPECT_TRUE(t.IsShowing());
    EXPECT_EQ(con->localPosition(), frame.localPosition());
    const auto* label = t.toolTip->GetComponentInChildren<engine::Label>(true);
    const float p = label->preferredWidth();
    // The shift is half the text's width, not half the padded bubble's: a text 200 wide moves the
    // bubble by 100 to the side given by sign.
    EXPECT_NEAR(t.toolTip->localPosition().x, GetParam().sign * p / 2, 1e-3);
    const float h = engine::RectTransform::Of(*t.toolTip)->height();
    const float a = engine::RectTransform::Of(*t.arrow)->height();
    EXPECT_NEAR(t.toolTip->localPosition().y, 1 + h / 2 - 20, 1e-3);
    EXPECT_NEAR(t.arrow->localPosition().y, 1 - a - 20, 1e-3);

    Tap(frame.position());
    Press({700, 400, 0});
    Run(1);
    EXPECT_TRUE(t.IsShowing());
    EXPECT_EQ(con->localPosition(), frame.localPosition());
    EXPECT_EQ(world.Find(Tooltips::kTutorialName), con);
}

// The sign runs against the direction's name: RIGHT extends the bubble to the left and LEFT to the
// right.
INSTANTIATE_TEST_SUITE_P(Directions, TutorialTooltipTest,
                         ::testing::Values(TutorialCase{Tooltips::Direction::RIGHT, -1},
                                           TutorialCase{Tooltips::Direction::LEFT, 1},
                                           TutorialCase{Tooltips::Direction::MEDIUM, 0}));

}  // namespace
