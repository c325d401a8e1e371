/*
 * Drives a ManualClock from the test thread, with a worker thread wherever a sleep has to block.
 */
#include "engine/time/clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace engine {
namespace {

TEST(ManualClockTest, MovesOnlyWhenTold) {
    ManualClock c(1000, 1'767'225'600'000);
    EXPECT_EQ(c.MonotonicMs(), 1000);
    EXPECT_EQ(c.UtcMs(), 1'767'225'600'000);
    c.Advance(250);
    EXPECT_EQ(c.MonotonicMs(), 1250);
    EXPECT_EQ(c.UtcMs(), 1'767'225'600'250);
    c.SetUtcMs(5);  // a wall-clock change leaves the monotonic time alone
    EXPECT_EQ(c.UtcMs(), 5);
    EXPECT_EQ(c.MonotonicMs(), 1250);
}

TEST(ManualClockTest, ASleeperWakesWhenTheClockPassesItsDeadline) {
    ManualClock c;
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        c.SleepMs(40'000);
        woke = true;
    });
    // Had Advance run before the worker slept, the deadline would be 79,999 instead of 40,000 and
    // the join below would never return.
    ASSERT_TRUE(c.WaitForSleepers(1));
    c.Advance(39'999);
    EXPECT_FALSE(woke.load());
    c.Advance(1);
    worker.join();
    EXPECT_TRUE(woke.load());

    std::thread early([&] { c.SleepMs(1'000'000); });
    // The clock stands at 40,000 by now, so this deadline is 1,040,000 and only WakeAll can end
    // the sleep.
    ASSERT_TRUE(c.WaitForSleepers(1));
    c.WakeAll();
    early.join();
    EXPECT_EQ(c.Sleepers(), 0);
}

TEST(ManualClockTest, AutoAdvanceSleepsInClockTime) {
    ManualClock c(0, 0, /*autoAdvance=*/true);
    c.SleepMs(100);
    c.SleepMs(30);
    EXPECT_EQ(c.MonotonicMs(), 130);
}

}  // namespace
}  // namespace engine
