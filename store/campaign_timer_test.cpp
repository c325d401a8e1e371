/*
 * Drives the timer in a world with a manual clock, so time passes only through Step and the
 * results do not depend on the machine's speed. The fixture records each report and counts
 * completions.
 */
#include "store/campaign_timer.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"

namespace {

class CampaignTimerTest : public ::testing::Test {
protected:
    CampaignTimerTest() : world(std::make_shared<engine::ManualClock>()) {
        timer = &world.CreateObject("Timer").AddComponent<Store::CampaignTimer>();
        timer->OnTime = [this](float h, float m, float s) { ticks.push_back({h, m, s}); };
        timer->OnTimerComplete = [this] { ++completed; };
        world.Step(0.01f);
    }
    void Run(float seconds, float step = 0.05f) {
        // The small margin absorbs the rounding error of adding up `step`, which could otherwise
        // cause one step too many.
        for (float t = 0; t < seconds - 1e-4f; t += step) world.Step(step);
    }
    struct Tick {
        float h, m, s;
    };
    engine::World world;
    Store::CampaignTimer* timer = nullptr;
    std::vector<Tick> ticks;
    int completed = 0;
};

TEST_F(CampaignTimerTest, ZeroCompletesAtOnce) {
    timer->StartTimer(0);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(timer->stop);
    Run(1);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(CampaignTimerTest, CountsDownInWholeUnitsAndCompletesOnce) {
    timer->StartTimer(3'661'000);
    Run(0.25f);
    ASSERT_FALSE(ticks.empty());
    const auto last = ticks.back();
    EXPECT_EQ(last.h, 1);
    EXPECT_EQ(last.m, 1);
    // 3661 s less about a quarter second leaves roughly 0.8 s above 1 h 1 min, hence the rounding.
    EXPECT_EQ(std::lround(last.s), 1);

    // Restarts while the first count is still running; one completion in total shows that the
    // first count was replaced.
    timer->StartTimer(500);
    Run(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(timer->minutes, 0);
    EXPECT_EQ(timer->seconds, 0);
    const size_t n = ticks.size();
    Run(1);
    EXPECT_EQ(ticks.size(), n) << "no tick after the end";
}

TEST_F(CampaignTimerTest, RestartKeepsOneTickRoutine) {
    timer->StartTimer(60'000);
    Run(0.1f);
    timer->StartTimer(60'000);
    ticks.clear();
    Run(1);
    // Five intervals fit into a second, and a report at either edge can add a sixth.
    EXPECT_LE(ticks.size(), 6u) << "five ticks a second, not ten";
    EXPECT_GE(ticks.size(), 5u);
}

}  // namespace
