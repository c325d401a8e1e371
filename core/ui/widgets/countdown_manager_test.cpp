/*
 * Drives the countdown manager through a hand-stepped world and checks when, in what order and how
 * often its users are called back. A manual clock and the world's frame time advance together in
 * 0.1 s steps, so a test can pick the exact moment of registering, destroying a user or shifting
 * the wall clock. Fake users write their ticks and callbacks into one log held by the fixture; the
 * tests then compare that log, the callback times or the manager's remaining entries with what
 * they expect.
 */
#include "core/ui/widgets/countdown_manager.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "engine/time/clock.hpp"

namespace {

using TimeKeepers::CountdownManager;
using TimeKeepers::ICountDownUser;

// Entries such as "done a" or "tick a" from several users go into one list, because counters per
// user could not show the order between users.
struct Log {
    std::vector<std::string> calls;
};

class FakeUser : public engine::Component, public ICountDownUser {
public:
    // The log is a plain pointer that the user does not own. `now` supplies the time written down
    // at each callback.
    FakeUser(std::string name, Log* log, std::function<double()> now) : name_(std::move(name)), log_(log), now_(std::move(now)) {}
    void RegisterCountdownManager() override {}
    void CountDownCallBack() override {
        // The call is counted and logged before the hook runs, so a hook that throws or destroys
        // another user still leaves this call on record.
        ++callbacks;
        callbackTimes.push_back(now_());
        log_->calls.push_back("done " + name_);
        if (onCallback) onCallback();
    }
    void Tick() override {
        ++ticks;
        log_->calls.push_back("tick " + name_);
    }
    int callbacks = 0;
    int ticks = 0;
    std::vector<double> callbackTimes;
    std::function<void()> onCallback;

private:
    std::string name_;
    Log* log_;
    std::function<double()> now_;
};

class CountdownTest : public ::testing::Test {
protected:
    CountdownTest() : clock(std::make_shared<engine::ManualClock>()), world(clock) {
        manager = &world.CreateObject("CountdownManager").AddComponent<CountdownManager>();
    }

    // Runs frames of 0.1 s, the monotonic clock moving with the frame clock.
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.3 s gives 3.5, cut to 3
        // frames, even if the product falls just under 3.
        const int frames = static_cast<int>(seconds * 10 + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The clock goes first, so code run by the step already reads the time of its own
            // frame.
            clock->Advance(100);
            world.Step(0.1f);
        }
    }
    double Elapsed() const { return static_cast<double>(clock->MonotonicMs()) / 1000.0; }

    FakeUser& MakeUser(const std::string& name) {
        return world.CreateObject(name).AddComponent<FakeUser>(name, &log, [this] { return Elapsed(); });
    }

    // Must stay declared before `world`: members are initialised in declaration order, and the
    // constructor hands this clock to the world.
    std::shared_ptr<engine::ManualClock> clock;
    engine::World world;
    CountdownManager* manager = nullptr;
    Log log;
};

TEST_F(CountdownTest, ThreeSecondCoolDownEndsOnceBetweenThreeAndFourSecondsLater) {
    FakeUser& chat = MakeUser("chat");
    Run(0.3);  // registered off the manager's one-second grid
    const double sentAt = Elapsed();
    EXPECT_NE(manager->AddCountdownObject(chat, 3, manager->Now(), false), 0u);
    Run(6);
    ASSERT_EQ(chat.callbacks, 1);
    // With checks one second apart, a 3 s countdown may be noticed up to a second late, hence the
    // range of 3 to 4 s. The 1e-9 absorbs rounding in the subtraction.
    EXPECT_GE(chat.callbackTimes[0] - sentAt, 3.0 - 1e-9);
    EXPECT_LE(chat.callbackTimes[0] - sentAt, 4.0 + 1e-9);
    EXPECT_EQ(chat.ticks, 0);
    EXPECT_TRUE(manager->countdownObjects().empty());
    EXPECT_TRUE(manager->isCountingDown());  // the loop idles on
}

TEST_F(CountdownTest, CountdownsDueInTheSameCheckAreCalledLastRegisteredFirst) {
    FakeUser& a = MakeUser("a");
    FakeUser& b = MakeUser("b");
    manager->AddCountdownObject(a, 2, manager->Now(), false);
    manager->AddCountdownObject(b, 2, manager->Now(), false);
    manager->AddCountdownObject(a, 2, manager->Now(), false);  // the same user twice: two callbacks
    Run(4);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"done a", "done b", "done a"}));
    EXPECT_EQ(a.callbacks, 2);
}

TEST_F(CountdownTest, CountdownAddedFromACallbackRunsFromTheNextCheck) {
    FakeUser& first = MakeUser("first");
    FakeUser& second = MakeUser("second");
    // Adds to the manager's list from inside a callback, while the manager is still busy with its
    // check.
    first.onCallback = [&] { manager->AddCountdownObject(second, 2, manager->Now(), false); };
    manager->AddCountdownObject(first, 1, manager->Now(), false);
    // By 1.5 s `first` has ended and been removed, while `second`, registered about 1 s in with 2
    // s to go, is the one entry left. Three more seconds are enough to end it.
    Run(1.5);
    EXPECT_EQ(first.callbacks, 1);
    EXPECT_EQ(second.callbacks, 0);
    EXPECT_EQ(manager->countdownObjects().size(), 1u);
    Run(3);
    EXPECT_EQ(second.callbacks, 1);
    EXPECT_EQ(first.callbacks, 1);
}

TEST_F(CountdownTest, TickingCountdownTicksOnEveryCheckBeforeItIsDue) {
    FakeUser& other = MakeUser("other");
    FakeUser& ticker = MakeUser("ticker");
    manager->AddCountdownObject(other, 10, manager->Now(), false);
    Run(0.5);
    manager->AddCountdownObject(ticker, 5, manager->Now(), true);
    Run(7);
    // Five seconds with one check a second leave four or five checks before the due one, depending
    // on how the checks fall against the registration at 0.5 s.
    EXPECT_TRUE(ticker.ticks == 4 || ticker.ticks == 5) << ticker.ticks;
    EXPECT_EQ(ticker.callbacks, 1);
    EXPECT_EQ(log.calls.back(), "done ticker");
    // `other` did not ask for ticks, and after 7.5 s its 10 s countdown is still open, so it adds
    // nothing to the log.
    EXPECT_EQ(other.ticks, 0);
}

TEST_F(CountdownTest, UserWhoseScreenIsDestroyedIsDroppedWithoutACall) {
    FakeUser& gone = MakeUser("gone");
    FakeUser& stays = MakeUser("stays");
    // `gone` asks for ticks, so the log would show a tick as well as a callback if the manager
    // still called it.
    manager->AddCountdownObject(gone, 2, manager->Now(), true);
    manager->AddCountdownObject(stays, 2, manager->Now(), false);
    world.Destroy(gone.sceneObject());
    Run(4);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"done stays"}));
    EXPECT_TRUE(manager->countdownObjects().empty());
}

TEST_F(CountdownTest, UserDestroyedInTheSameFrameAsTheCheckIsNotCalled) {
    FakeUser& a = MakeUser("a");
    FakeUser& b = MakeUser("b");
    manager->AddCountdownObject(a, 1, manager->Now(), false);
    manager->AddCountdownObject(b, 1, manager->Now(), false);
    // b is called first and destroys a's screen: a is on its way out for the
    // rest of the frame and must not be called.
    b.onCallback = [&] { world.Destroy(a.sceneObject()); };
    Run(2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"done b"}));
    EXPECT_TRUE(manager->countdownObjects().empty());
}

TEST_F(CountdownTest, FailingCallbackIsRemovedAndTheWalkGoesOn) {
    FakeUser& bad = MakeUser("bad");
    FakeUser& good = MakeUser("good");
    manager->AddCountdownObject(good, 1, manager->Now(), false);
    manager->AddCountdownObject(bad, 1, manager->Now(), false);
    // `bad` is registered last and so called first: its exception comes before the turn of `good`,
    // and "done good" in the log shows that the walk went on.
    bad.onCallback = [] { throw std::runtime_error("screen closed"); };
    Run(3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"done bad", "done good"}));
    EXPECT_TRUE(manager->countdownObjects().empty());
}

TEST_F(CountdownTest, CountdownAlreadyDueOnArrivalIsDroppedSilently) {
    FakeUser& user = MakeUser("user");
    EXPECT_EQ(manager->AddCountdownObject(user, 0, manager->Now(), false), 0u);
    // A 3 s countdown started 5000 ms ago ended 2 s ago. Like the lengths 0 and -2 it is refused
    // with id 0, and no callback follows.
    EXPECT_EQ(manager->AddCountdownObject(user, 3, manager->Now() - 5000, false), 0u);
    EXPECT_EQ(manager->AddCountdownObject(user, -2, manager->Now(), false), 0u);
    Run(3);
    EXPECT_EQ(user.callbacks, 0);
    EXPECT_TRUE(manager->countdownObjects().empty());
}

// A wall-clock change after registering neither blocks nor shortens the cool-down.
struct ClockChangeCase {
    const char* name;
    int64_t wallShiftMs;      // applied 1 s after registering
    int64_t startOffsetMs;    // the caller's start time relative to our wall clock
};
// Test names stay readable in ctest listings.
inline void PrintTo(const ClockChangeCase& c, std::ostream* os) { *os << c.name; }

class CountdownClockChangeTest : public CountdownTest, public ::testing::WithParamInterface<ClockChangeCase> {};

TEST_P(CountdownClockChangeTest, CoolDownStillEndsThreeToFourSecondsAfterSending) {
    const ClockChangeCase& c = GetParam();
    FakeUser& chat = MakeUser("chat");
    const double sentAt = Elapsed();
    // A start one hour ahead must still be accepted, with an id other than 0, and end after three
    // to four seconds instead of an hour later.
    ASSERT_NE(manager->AddCountdownObject(chat, 3, manager->Now() + c.startOffsetMs, false), 0u);
    Run(1);
    // Shifts the UTC time while the countdown is running. The callback times come from the
    // monotonic clock, so the bounds below do not depend on this jump.
    clock->SetUtcMs(clock->UtcMs() + c.wallShiftMs);
    Run(5);
    ASSERT_EQ(chat.callbacks, 1);
    EXPECT_GE(chat.callbackTimes[0] - sentAt, 3.0 - 1e-9);
    EXPECT_LE(chat.callbackTimes[0] - sentAt, 4.0 + 1e-9);
}

// The case name becomes the test's suffix. googletest accepts letters, digits and underscores
// there and needs the names to be unique, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountdownClockChangeTest,
    ::testing::Values(ClockChangeCase{"ClockSetBackAnHour", -3'600'000, 0},
                      ClockChangeCase{"ClockSetForwardAnHour", 3'600'000, 0},
                      ClockChangeCase{"CallerStartAnHourAhead", 0, 3'600'000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountdownTest, RemoveMakesNoCallAndTerminateCallsOnce) {
    FakeUser& removed = MakeUser("removed");
    FakeUser& ended = MakeUser("ended");
    const uint64_t r = manager->AddCountdownObject(removed, 3, manager->Now(), false);
    const uint64_t t = manager->AddCountdownObject(ended, 3, manager->Now(), false);
    EXPECT_TRUE(manager->RemoveCountdownObject(r));
    EXPECT_TRUE(manager->TerminateCountdown(t));
    // The first call has already ended this countdown, so its id is no longer known. The log at
    // the end confirms that it led to a single callback.
    EXPECT_FALSE(manager->TerminateCountdown(t));
    Run(5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"done ended"}));
}

TEST_F(CountdownTest, InstanceFindsTheLiveManagerAndSurvivesSceneLoads) {
    EXPECT_EQ(CountdownManager::Instance(), manager);
    world.RegisterScene(1, "_SCENE_MAINMENU", nullptr);
    world.LoadScene(1);
    FakeUser* user = nullptr;
    // The user is made after this frame, once the load has gone through, so that it is not an
    // object of the scene being replaced.
    Run(0.1);
    user = &MakeUser("chat");
    EXPECT_EQ(CountdownManager::Instance(), manager);
    manager->AddCountdownObject(*user, 1, manager->Now(), false);
    Run(2);
    EXPECT_EQ(user->callbacks, 1);

    world.Destroy(manager->sceneObject());
    Run(0.1);
    EXPECT_EQ(CountdownManager::Instance(), nullptr);
}

}  // namespace
