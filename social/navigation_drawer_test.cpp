/*
 * Runs the drawer in a small world whose frames and clock are advanced by hand, so moves end
 * without real waiting. The fixture builds one right-side panel with a backdrop and a close
 * button; the tests then call the drawer's methods directly or place the panel, step the frames
 * and look at position, alpha and button lock.
 */
#include "social/navigation_drawer.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Chat {
namespace {

// A 600-wide panel over a backdrop, coming from the right (range -300..0).
class NavigationDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
        auto& backdrop = engine::ui::CreateImage(canvas.sceneObject(), "Backdrop", "", {1920, 1080});
        group = &backdrop.sceneObject().AddComponent<engine::CanvasGroup>();
        group->alpha = 0;
        auto& panel = engine::ui::CreateRect(canvas.sceneObject(), "Panel", {600, 1080});
        close = &engine::ui::CreateButton(panel, "Close", "X", {100, 100});
        effect = &panel.AddComponent<NavigationDrawerEffect>();
        effect->navigationType = NavigationDrawerEffect::NavigationDrawerType::FROM_RIGHT_SIDE;
        effect->backgroundImage = backdrop.HandleAs<engine::Image>();
        effect->closeNavigationButton = close->HandleAs<engine::Button>();
        rt = panel.GetComponent<engine::RectTransform>();
        // Lets Start run, which derives the range from the side and the width; both must therefore
        // be set before these frames.
        Step(2);
    }
    // Seventy steps are about 1.12 s on the clock and 1.17 s of frame time, enough for the 0.5 s
    // window plus the last 0.4 s move.
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(1.f / 60);
            clock->Advance(16);
        }
    }
    float X() const { return rt->anchoredPosition().x; }
    // Calls the end of a drag with no beginning, so the drawer decides from the position the test
    // has set and this one delta.
    void Release(float lastDx) {
        engine::PointerEventData e;
        e.delta = {lastDx, 0};
        effect->OnEndDrag(e);
        Step(70);
    }

    // Declared before the world because members are initialised in order and the world takes the
    // clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::World world{clock};
    engine::CanvasGroup* group = nullptr;
    engine::Button* close = nullptr;
    NavigationDrawerEffect* effect = nullptr;
    engine::RectTransform* rt = nullptr;
};

TEST_F(NavigationDrawerTest, RangeOpenAndCloseLockTheButtonsWhileMoving) {
    EXPECT_FLOAT_EQ(effect->maxPosition, 0);
    EXPECT_FLOAT_EQ(effect->minPosition, -300);
    // Closing comes first as the panel starts out at its open end. Three frames later the move is
    // still running, so the button must be locked.
    effect->Close();
    Step(3);
    EXPECT_FALSE(close->IsInteractable());
    Step(70);
    EXPECT_EQ(effect->state, 0);
    EXPECT_FLOAT_EQ(X(), -300);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_TRUE(close->IsInteractable());
    effect->Open();
    Step(70);
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(NavigationDrawerTest, EndOfDragDecidesByFlickOrByTheMiddle) {
    struct Case {
        float startX, lastDx;
        float endX;
    } cases[] = {
        {-290, 0.6f, 0},     // a flick to the right opens wherever it is
        {-10, 0.5f, -300},   // exactly +0.5 closes
        {-10, -0.7f, -300},  // a flick to the left closes
        {-140, 0.1f, 0},     // slow, past the middle towards open
        {-160, 0.1f, -300},  // slow, just short of the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startX);
        // Each case sets its own start, so where the previous one ended has no influence.
        rt->SetAnchoredPosition({c.startX, 0});
        Release(c.lastDx);
        EXPECT_FLOAT_EQ(X(), c.endX);
    }
}

TEST_F(NavigationDrawerTest, ClampAndBackdropTap) {
    rt->SetAnchoredPosition({250, 0});  // dragged beyond the range
    // One frame is enough: the clamp works without any move being started.
    Step(1);
    EXPECT_FLOAT_EQ(X(), 0);
    effect->tapBackgroundToClose = false;
    effect->BackgroundTap();
    // Waits as long as a full close would take, so a tap that was wrongly obeyed would show in the
    // position.
    Step(70);
    EXPECT_FLOAT_EQ(X(), 0);
    effect->tapBackgroundToClose = true;
    effect->BackgroundTap();
    Step(70);
    EXPECT_FLOAT_EQ(X(), -300);
}

}  // namespace
}  // namespace Chat
