/*
 * Runs a scroll view in a world on a manual clock and checks positions after a counted number of
 * frames, so results do not depend on real time. The fixture makes the canvas, the list and an
 * input injector; tests act through the injector or the API, then call Step to let the world
 * react. The last test uses the same world for tweens on an image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace engine {
namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    // The canvas and the injector are built from the world, so it must stay declared before them.
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    InputInjector input{world};
    ScrollRect* scroll = nullptr;
    std::vector<Vec2> changes;

    void SetUp() override {
        // A list of 20 rows of 100 in a 400-high view.
        scroll = &ui::CreateScrollView(canvas.sceneObject(), "Friends", {600, 400}, false, true);
        RectTransform* content = scroll->content.Get();
        content->SetSizeDelta({0, 2000});
        scroll->onValueChanged.Add([this](Vec2 v) { changes.push_back(v); });
        Step();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(1.f / 60.f);
    }
    float ContentY() const { return scroll->content->anchoredPosition().y; }
};

TEST_F(ScrollViewTest, NormalisedPositionRunsFromTheBottomToTheTop) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // showing the top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(ContentY(), 1600);
    // The scroll range is 2000 - 400 = 1600, so 0.5 puts the content at (1 - 0.5) * 1600 = 800.
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(ContentY(), 800);
    Step();
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back().y, 0.5f);
}

TEST_F(ScrollViewTest, DragMovesTheContentAndInertiaCarriesItOn) {
    const Vec2 p = input.CenterOf(*RectTransform::Of(scroll->sceneObject()));
    input.Press(p);
    Step();
    for (int i = 1; i <= 10; ++i) {
        input.Move(p + Vec2{0, 20.f * static_cast<float>(i)});
        Step();
    }
    EXPECT_TRUE(scroll->dragging());
    const float atRelease = ContentY();
    // Nine of the ten 20-unit moves count: 9 * 20 = 180.
    EXPECT_NEAR(atRelease, 200 - 20, 1);  // the drag starts at the first move past the threshold
    input.Release();
    Step();
    EXPECT_GT(scroll->velocity().y, 100);
    Step(30);
    EXPECT_GT(ContentY(), atRelease + 50);
    Step(600);
    // Ten seconds on, the velocity must have reached zero itself, not just a small value.
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollViewTest, ElasticEdgesSpringBackAndClampedOnesStop) {
    scroll->content->SetAnchoredPosition({0, -150});  // pulled down past the top
    Step(120);
    EXPECT_NEAR(ContentY(), 0, 0.5f);
    scroll->movementType = ScrollRect::MovementType::Clamped;
    const Vec2 p = input.CenterOf(*RectTransform::Of(scroll->sceneObject()));
    input.Press(p).Move(p + Vec2{0, -50}).Move(p + Vec2{0, -300});
    Step();
    EXPECT_NEAR(ContentY(), 0, 0.01f);
    input.Release();
    // The wheel scrolls a clamped list too.
    input.Scroll(p, {0, -3});
    Step();
    // Three wheel steps move the list by 180, so 60 for each.
    EXPECT_NEAR(ContentY(), 180, 0.01f);
}

TEST_F(ScrollViewTest, UiTweensFadeAndMoveAndDieWithTheirTarget) {
    Image& img = ui::CreateImage(canvas.sceneObject(), "Banner", "", {200, 80}, {0, 0});
    tween::Fade(img, 0, 0.5f).SetEase(Ease::Linear);
    tween::AnchorPosY(*RectTransform::Of(img.sceneObject()), -105, 1).SetEase(Ease::Linear);
    auto& group = img.sceneObject().AddComponent<CanvasGroup>();
    tween::Fade(group, 0.25f, 0.25f);
    Step(16);  // 1/60 s per frame; tweens start on the frame after they are made
    // 15 of the 16 frames move the tweens, which is 0.25 s: half of the fade, and a quarter of the
    // move, so y is near -105 / 4 = -26.25.
    EXPECT_NEAR(img.color.a, 0.5f, 0.05f);
    EXPECT_NEAR(RectTransform::Of(img.sceneObject())->anchoredPosition().y, -26, 3);
    Step(60);
    EXPECT_FLOAT_EQ(img.color.a, 0);
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    EXPECT_FLOAT_EQ(RectTransform::Of(img.sceneObject())->anchoredPosition().y, -105);
    tween::FillAmount(img, 0, 1);
    world.Destroy(img.sceneObject());
    // Five frames are about 0.08 s, too short for the 1 s tween to end by itself, so a count of
    // zero shows that it went with its target.
    Step(5);
    EXPECT_EQ(tween::ActiveCount(world), 0u);
}

}  // namespace
}  // namespace engine
