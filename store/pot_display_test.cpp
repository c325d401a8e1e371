// The main menu's pot display: digits and fill for hostile pots, and the
// strips rolling forward through the digits on a manual clock.

#include "store/pot_display.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using Store::TovelController;

TEST(PotDisplayDigits, LeastSignificantFirstAndBoundedByTheStrips) {
    struct Case {
        int64_t value;
        size_t strips;
        std::vector<int> digits;
    } cases[] = {
        {1234, 6, {4, 3, 2, 1, 0, 0}},
        {0, 3, {0, 0, 0}},
        {-500, 3, {0, 0, 0}},                         // a negative pot shows empty
        {123456, 3, {9, 9, 9}},                       // longer than the strips
        {9'223'372'036'854'775'807LL, 2, {9, 9}},     // the largest 64-bit pot
        {5'000'000'000LL, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {7, 0, {}},
    };
    // The value is added to a failed expectation's output, since the loop gives every row the same
    // source line.
    for (const auto& c : cases) EXPECT_EQ(TovelController::Digits(c.value, c.strips), c.digits) << c.value;
}

// A cap of 0 or below gives an empty bar instead of a division by it, and a pot above its cap
// stays at 1. The 9 and 18 billion row lies beyond 32 bits and still has to give exactly one half.
TEST(PotDisplayDigits, FillIsTheShareOfTheCapWithin0And1) {
    struct Case {
        int64_t value, cap;
        float fill;
    } cases[] = {
        {250, 1000, 0.25f}, {1000, 1000, 1}, {5000, 1000, 1}, {100, 0, 0}, {100, -5, 0}, {-100, 1000, 0},
        {9'000'000'000LL, 18'000'000'000LL, 0.5f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(TovelController::Fill(c.value, c.cap), c.fill) << c.value << "/" << c.cap;
}

TEST(PotDisplayStrip, RollsForwardPastTheNineAndSettlesOnTheDigit) {
    engine::World world(std::make_shared<engine::ManualClock>());
    auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
    auto& o = engine::ui::CreateRect(canvas.sceneObject(), "Strip", {40, 70});
    auto& content = engine::ui::CreateRect(o, "Content", {40, 70});
    auto& strip = o.AddComponent<Store::TovelDigitController>();
    strip.contentTransform = content.GetHandle();
    // One step lets the strip start before its first digit is set, as it takes its own rectangle
    // then.
    world.Step(0.01f);
    strip.SetDigit(8, false);
    // Each digit is 70 high, so the 8 sits at y = 560.
    EXPECT_FLOAT_EQ(content.localPosition().y, 8 * 70.f);
    strip.SetDigit(2);  // 8 -> 9 -> 0 -> 1 -> 2: down through the 0 below the 9
    EXPECT_TRUE(strip.isAnimating);
    float highest = 0;
    // 60 steps of 0.02 make 1.2 seconds, twice kRollSeconds, so the roll has surely ended when the
    // loop does.
    for (int i = 0; i < 60; ++i) {
        world.Step(0.02f);
        highest = std::max(highest, content.localPosition().y);
    }
    EXPECT_FALSE(strip.isAnimating);
    EXPECT_EQ(strip.currentValue, 2);
    EXPECT_FLOAT_EQ(content.localPosition().y, 2 * 70.f);
    // A roll back from 8 to 2 would start at 560 and fall to 140; only a roll forward takes y
    // above 700.
    EXPECT_GT(highest, 10 * 70.f) << "it went on past the 9, not back";
    strip.SetDigit(12, false);
    EXPECT_EQ(strip.currentValue, 9) << "a digit is 0 to 9";
}

}  // namespace
