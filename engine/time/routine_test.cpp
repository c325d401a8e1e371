/*
 * Checks routines and delayed calls by stepping a World by hand on a manual clock, so that a wait
 * can be pinned to an exact frame. The code under test reports through a journal, a flag or a
 * counter that the test owns, and the test reads it between steps. Frames pass only in Step, so an
 * effect seen right after a start or a stop happened inside that call. The coroutine lambdas
 * capture nothing and take pointers as parameters: parameters are copied into the coroutine frame,
 * while captures would die with the temporary lambda.
 */
#include "engine/time/routine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/time/routine_scheduler.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Host : public Component {
public:
    // Null by default, so LateUpdate leaves no entries in tests that journal only their routines.
    std::vector<std::string>* journal = nullptr;

protected:
    void LateUpdate() override {
        if (journal) journal->push_back("LateUpdate");
    }
};

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    // Must outlive the coroutine frame, because the destructor writes through it, even when the
    // frame is destroyed while suspended.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Member order matters: the world is built from the clock, the object from the world and the host
// from the object. The journal comes first so that it is destroyed after the world, whose routines
// may still hold a pointer to it.
struct RoutineTest : ::testing::Test {
    std::vector<std::string> journal;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    SceneObject& object = world.CreateObject("Host");
    Host& host = object.AddComponent<Host>();

    // Steps frames of dt until `done` or `maxFrames`; the frame count it took.
    int StepUntil(const bool& done, float dt, int maxFrames = 1000) {
        // Counts from 1, so a routine that resumes in the first step gives 1; -1 means it did not
        // finish within maxFrames. The flag is a reference because it changes during Step.
        for (int i = 1; i <= maxFrames; ++i) {
            world.Step(dt);
            if (done) return i;
        }
        return -1;
    }
};

// Takes the awaitable by value so that one routine serves every row of the timing table. A
// SimpleWait is never ready at once, so the mark can't be set before a later resume.
Routine WaitThenMark(detail::SimpleWait wait, bool* done) {
    co_await wait;
    *done = true;
}

TEST_F(RoutineTest, EachTimedWaitResumesOnItsFrame) {
    struct Case {
        const char* name;
        detail::SimpleWait wait;
        float timeScale;
        float dt;
        int expectedFrames;
    };
    // Expected frames are the wait divided by what a frame adds to its clock: at half speed a 0.1
    // s frame adds 0.05 s of scaled time, so 0.3 s takes 6 frames, while real time still takes 3.
    // For the fixed step, four frames of 0.005 s add up to one step of 0.02 s.
    const Case cases[] = {
        {"next frame", NextFrame(), 1, 0.1f, 1},
        {"scaled 0.3 s", WaitForSeconds(0.3), 1, 0.1f, 3},
        {"scaled 0.3 s at half speed", WaitForSeconds(0.3), 0.5f, 0.1f, 6},
        {"real 0.3 s at half speed", WaitForSecondsRealtime(0.3), 0.5f, 0.1f, 3},
        {"scaled 0 s still waits a frame", WaitForSeconds(0), 1, 0.1f, 1},
        {"fixed step, 0.005 s frames", WaitForFixedUpdate(), 1, 0.005f, 4},
        {"end of frame", WaitForEndOfFrame(), 1, 0.1f, 1},
    };
    for (const Case& k : cases) {
        // A fresh world for each row keeps the time scale and any accumulated fixed-step time from
        // leaking into the next one.
        World w(std::make_shared<ManualClock>());
        auto& h = w.CreateObject("H").AddComponent<Host>();
        w.SetTimeScale(k.timeScale);
        bool done = false;
        h.StartRoutine(WaitThenMark(k.wait, &done));
        // Even the zero-second row must still be waiting here, since starting runs only up to the
        // first wait.
        EXPECT_FALSE(done) << k.name;
        int frames = -1;
        // Stops at the first frame that sets the flag; frames stays -1 if 100 steps are not
        // enough, which then fails the comparison.
        for (int i = 1; i <= 100 && frames < 0; ++i) {
            w.Step(k.dt);
            if (done) frames = i;
        }
        EXPECT_EQ(frames, k.expectedFrames) << k.name;
    }
}

TEST_F(RoutineTest, EndOfFrameAndFixedStepResumeInTheirPhase) {
    host.journal = &journal;
    host.StartRoutine([](std::vector<std::string>* j) -> Routine {
        co_await WaitForEndOfFrame();
        j->push_back("end of frame 1");
        co_await WaitForEndOfFrame();  // from inside the end of frame: the next one
        j->push_back("end of frame 2");
        co_await WaitForFixedUpdate();
        j->push_back("fixed step");
        co_await WaitForFixedUpdate();  // two fixed steps in one frame
        j->push_back("fixed step again");
    }(&journal));
    // These two short frames add only 0.002 s, too little for a fixed step, so the routine is left
    // waiting for one after its second end of frame.
    world.Step(0.001f);
    world.Step(0.001f);
    EXPECT_THAT(journal, ElementsAre("LateUpdate", "end of frame 1", "LateUpdate", "end of frame 2"));
    journal.clear();
    // With the 0.002 s already gathered this makes 0.042 s, enough for two steps of 0.02 s. The
    // second fixed wait is made during the first step and must resume in the second, within the
    // same frame.
    world.Step(0.04f);  // two fixed steps, both before the frame's update
    EXPECT_THAT(journal, ElementsAre("fixed step", "fixed step again", "LateUpdate"));
}

TEST_F(RoutineTest, ARoutineStartedDuringAFrameWaitsForTheNextOne) {
    struct Starter : Component {
        std::vector<int64_t> resumedAt;
        void Update() override {
            if (resumedAt.empty() && !started) {
                // Set before StartRoutine because the routine's first part runs inside that call.
                started = true;
                StartRoutine([](Starter* s) -> Routine {
                    s->resumedAt.push_back(s->world().time().frameCount);
                    co_await NextFrame();
                    s->resumedAt.push_back(s->world().time().frameCount);
                }(this));
            }
        }
        bool started = false;
    };
    auto& s = world.CreateObject("S").AddComponent<Starter>();
    world.Step(0.001f);
    world.Step(0.001f);
    // Frame 1 is recorded inside Update and frame 2 after the wait. A wait that resumed in its own
    // starting frame would give 1 twice.
    EXPECT_THAT(s.resumedAt, ElementsAre(1, 2)) << "it runs at once up to its first wait";
}

TEST_F(RoutineTest, PredicatesAreCheckedAtOnceAndThenEveryFrame) {
    int flag = 0;
    bool untilDone = false, whileDone = false, alreadyDone = false;
    // The two waits have different thresholds on one flag, so each can be seen to end in its own
    // frame: WaitWhile ends at 1, WaitUntil only at 2.
    host.StartRoutine([](int* f, bool* d) -> Routine {
        co_await WaitUntil([f] { return *f >= 2; });
        *d = true;
    }(&flag, &untilDone));
    host.StartRoutine([](int* f, bool* d) -> Routine {
        co_await WaitWhile([f] { return *f < 1; });
        *d = true;
    }(&flag, &whileDone));
    host.StartRoutine([](bool* d) -> Routine {
        co_await WaitUntil([] { return true; });
        *d = true;
    }(&alreadyDone));
    // No Step has run yet: a predicate that is true when first asked makes the awaiter ready, and
    // the coroutine goes on without suspending.
    EXPECT_TRUE(alreadyDone) << "a predicate that holds does not wait";
    world.Step(0.001f);
    EXPECT_FALSE(whileDone);
    flag = 1;
    world.Step(0.001f);
    EXPECT_TRUE(whileDone);
    EXPECT_FALSE(untilDone);
    flag = 2;
    world.Step(0.001f);
    EXPECT_TRUE(untilDone);
}

Routine Inner(std::vector<std::string>* j, int frames) {
    j->push_back("inner start");
    // With frames at 0 the loop never suspends, so the whole routine finishes inside the co_await
    // that starts it.
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    j->push_back("inner end");
}

TEST_F(RoutineTest, WaitingForAnotherRoutine) {
    host.StartRoutine([](std::vector<std::string>* j) -> Routine {
        j->push_back("outer start");
        co_await Inner(j, 2);
        j->push_back("outer after inner");
        co_await Inner(j, 0);  // ends at once: no wait
        j->push_back("outer end");
    }(&journal));
    EXPECT_THAT(journal, ElementsAre("outer start", "inner start"));
    world.Step(0.001f);
    world.Step(0.001f);
    // The inner routine needs both frames. The outer one goes on in the very step in which the
    // inner ends, and the second inner adds no frame, so all the rest lands in step two.
    EXPECT_THAT(journal, ElementsAre("outer start", "inner start", "inner end", "outer after inner", "inner start",
                                     "inner end", "outer end"));

    // Waiting on a handle: resumes when that routine ends, or is stopped.
    journal.clear();
    // Far longer than the test steps, so only the explicit stop can end it.
    RoutineHandle slow = host.StartRoutine([]() -> Routine { co_await WaitForSeconds(10); }());
    host.StartRoutine([](RoutineHandle h, std::vector<std::string>* j) -> Routine {
        co_await h;
        j->push_back("other ended");
    }(slow, &journal));
    world.Step(0.001f);
    EXPECT_TRUE(journal.empty());
    host.StopRoutine(slow);
    // No Step lies between the stop and this check: stopping a routine resumes those waiting on it
    // within the same call.
    EXPECT_THAT(journal, ElementsAre("other ended"));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheInnerOne) {
    bool innerGone = false, outerGone = false;
    // The outer frame is suspended on a nested routine, so the stop has to destroy both frames.
    // Each holds a guard with its own flag to show that.
    RoutineHandle outer = host.StartRoutine([](bool* innerFlag, bool* outerFlag) -> Routine {
        FrameGuard g{outerFlag};
        co_await [](bool* f) -> Routine {
            FrameGuard g{f};
            co_await WaitForSeconds(100);
        }(innerFlag);
    }(&innerGone, &outerGone));
    EXPECT_TRUE(outer.IsRunning());
    outer.Stop();
    EXPECT_FALSE(outer.IsRunning());
    // Both frames are already gone when Stop returns, with no further frame needed.
    EXPECT_TRUE(outerGone);
    EXPECT_TRUE(innerGone);
    world.Step(0.001f);
    EXPECT_EQ(world.Service<RoutineScheduler>().RunningCount(), 0u);
}

TEST_F(RoutineTest, OwnerDestroyedMidWaitEndsTheRoutine) {
    bool resumed = false, gone = false;
    RoutineHandle h = host.StartRoutine([](bool* r, bool* g) -> Routine {
        FrameGuard guard{g};
        co_await WaitForSeconds(0.5);
        *r = true;
    }(&resumed, &gone));
    world.Step(0.1f);
    // Neither object nor host is touched after this, since the references no longer name a usable
    // object.
    world.Destroy(object);
    world.Step(0.1f);
    EXPECT_FALSE(h.IsRunning());
    // One more second passes the 0.5 s due time, so a routine that had survived its owner would
    // have set resumed by now.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(gone) << "its frame (and what it holds) is released";
}

TEST_F(RoutineTest, OwnerDeactivatedEndsTheRoutineForGood) {
    bool resumed = false;
    RoutineHandle h = host.StartRoutine([](bool* r) -> Routine {
        co_await WaitForSeconds(0.3);
        *r = true;
    }(&resumed));
    world.Step(0.1f);
    // No frame runs between the two calls, so ending the routine can't depend on a frame finding
    // the object inactive.
    object.SetActive(false);
    object.SetActive(true);  // back before the wait is over
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(h.IsRunning());

    // Disabling the component alone keeps it going.
    bool resumed2 = false;
    host.StartRoutine([](bool* r) -> Routine {
        co_await NextFrame();
        *r = true;
    }(&resumed2));
    host.SetEnabled(false);
    world.Step(0.1f);
    EXPECT_TRUE(resumed2);

    // Starting on an inactive object runs nothing.
    object.SetActive(false);
    bool ran = false;
    // Capturing starts before StartRoutine because the error is logged during that call.
    log::Capture capture;
    RoutineHandle none = host.StartRoutine([](bool* r) -> Routine {
        *r = true;
        // Makes the lambda a coroutine. Its body would set ran, but a Routine suspends before its
        // first statement and is destroyed unrun when the start is refused.
        co_return;
    }(&ran));
    EXPECT_FALSE(none);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(capture.Contains("inactive"));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyItsRoutine) {
    log::Capture capture;
    bool otherResumed = false;
    RoutineHandle bad = host.StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("bad record");
    }());
    // Waits two frames so that it has to be resumed once more after the other routine has thrown
    // in the first.
    host.StartRoutine([](bool* r) -> Routine {
        co_await NextFrame();
        co_await NextFrame();
        *r = true;
    }(&otherResumed));
    world.Step(0.001f);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(capture.Contains("bad record"));
    world.Step(0.001f);
    EXPECT_TRUE(otherResumed);
}

TEST_F(RoutineTest, StopAllAndStopFromInside) {
    int ticks = 0;
    auto ticker = [](int* t) -> Routine {
        for (;;) {
            ++*t;
            co_await NextFrame();
        }
    };
    host.StartRoutine(ticker(&ticks));
    host.StartRoutine(ticker(&ticks));
    world.Step(0.001f);
    // Each ticker counts once when started and once in the step: 2 + 2 = 4.
    EXPECT_EQ(ticks, 4);
    host.StopAllRoutines();
    world.Step(0.001f);
    EXPECT_EQ(ticks, 4);

    // A routine that stops every routine of its owner, itself included.
    bool after = false;
    host.StartRoutine([](Host* h, bool* a) -> Routine {
        co_await NextFrame();
        // The running frame can't be destroyed under its own feet, so the stop takes effect at the
        // next suspension. The code up to there still runs, and the line that would clear the flag
        // is never reached.
        h->StopAllRoutines();
        *a = true;  // the rest of this step still runs
        co_await NextFrame();
        *a = false;
    }(&host, &after));
    world.Step(0.001f);
    world.Step(0.001f);
    EXPECT_TRUE(after);
    EXPECT_EQ(world.Service<RoutineScheduler>().RunningCount(), 0u);
}

TEST_F(RoutineTest, OwnerlessRoutinesLiveWithTheWorld) {
    // Declared outside the world's scope because the guard writes to it while the world is being
    // destroyed.
    bool gone = false;
    {
        World w(std::make_shared<ManualClock>());
        RoutineHandle h = w.Service<RoutineScheduler>().Start(
            [](bool* g) -> Routine {
                FrameGuard guard{g};
                co_await WaitForSeconds(1000);
            }(&gone),
            nullptr);
        w.Step(1);
        EXPECT_TRUE(h.IsRunning());
    }
    EXPECT_TRUE(gone);
}

// ------------------------------------------------------------ delayed calls

TEST_F(RoutineTest, DelayedCallsRunInDueOrderAfterTheirDelay) {
    // Added out of due order, so the journal shows that calls run by due time and not by the order
    // they were made.
    host.InvokeAfter(0.3f, [&] { journal.push_back("b 0.3"); });
    host.InvokeAfter(0.1f, [&] { journal.push_back("a 0.1"); });
    const uint64_t cancelled = host.InvokeAfter(0.2f, [&] { journal.push_back("cancelled"); });
    host.InvokeAfter(0.f, [&] { journal.push_back("zero"); });
    EXPECT_TRUE(host.CancelInvoke(cancelled));
    // The second cancel finds nothing pending under that id and reports false.
    EXPECT_FALSE(host.CancelInvoke(cancelled));
    EXPECT_TRUE(journal.empty()) << "not even a zero delay runs at once";
    world.Step(0.1f);
    // Both the zero delay and the 0.1 s one are due in this frame, and the earlier due time goes
    // first.
    EXPECT_THAT(journal, ElementsAre("zero", "a 0.1"));
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_THAT(journal, ElementsAre("zero", "a 0.1", "b 0.3"));
}

TEST_F(RoutineTest, DelayedCallsByName) {
    int fields = 0, cooldown = 0;
    host.RegisterOperation("SetFields", [&] { ++fields; });
    host.RegisterOperation("ResetCooldown", [&] { ++cooldown; });
    host.Invoke("SetFields", 0.1f);
    host.Invoke("ResetCooldown", 2.f);
    // Two pending calls share the name, so one cancel by name has to remove both.
    host.Invoke("ResetCooldown", 2.f);
    EXPECT_TRUE(host.IsInvoking("ResetCooldown"));
    EXPECT_TRUE(host.IsInvoking());
    world.Step(0.1f);
    EXPECT_EQ(fields, 1);
    host.CancelInvoke("ResetCooldown");
    EXPECT_FALSE(host.IsInvoking("ResetCooldown"));
    // Three seconds, well past the 2 s delay of the cancelled calls.
    for (int i = 0; i < 30; ++i) world.Step(0.1f);
    EXPECT_EQ(cooldown, 0);

    log::Capture capture;
    host.Invoke("NoSuchOperation", 0.f);
    world.Step(0.1f);
    EXPECT_TRUE(capture.Contains("NoSuchOperation"));

    // The operation is looked up when due: a later registration counts.
    host.Invoke("Later", 0.1f);
    host.RegisterOperation("Later", [&] { fields += 10; });
    world.Step(0.1f);
    // 1 from SetFields plus 10 from Later.
    EXPECT_EQ(fields, 11);
}

TEST_F(RoutineTest, DelayedCallsEndWithTheirOwner) {
    int calls = 0;
    host.InvokeAfter(0.2f, [&] { ++calls; });
    // Off and on again before any frame: the pending call must be dropped for good, as a routine
    // would be.
    object.SetActive(false);
    object.SetActive(true);
    world.Step(0.5f);
    EXPECT_EQ(calls, 0) << "deactivated";

    SceneObject& other = world.CreateObject("Other");
    auto& h2 = other.AddComponent<Host>();
    h2.InvokeAfter(0.2f, [&] { ++calls; });
    h2.RegisterOperation("Op", [&] { ++calls; });
    // Covers both kinds of delayed call, a function and a named operation, on the owner about to
    // be destroyed.
    h2.Invoke("Op", 0.2f);
    world.Destroy(other);
    world.Step(0.5f);
    world.Step(0.5f);
    EXPECT_EQ(calls, 0) << "destroyed";

    // Both calls fall due in the same frame, the throwing one first, so the second runs only if
    // the exception is caught per call. Host accepts new calls after having been reactivated.
    host.InvokeAfter(0.1f, [&] { throw std::runtime_error("boom"); });
    host.InvokeAfter(0.1f, [&] { ++calls; });
    log::Capture capture;
    world.Step(0.1f);
    EXPECT_EQ(calls, 1) << "a failing call does not stop the next";
    EXPECT_TRUE(capture.Contains("boom"));
}

}  // namespace
}  // namespace engine
