/*
 * Steps worlds on a manual clock through fixed frame lengths and compares transforms, callback
 * counts and captured log lines with values worked out by hand. Most tests make a tween through
 * the tween functions, run the world to a chosen moment and read the object back, so each expected
 * number follows from the ease and the time played. Together they pin down when a tween starts,
 * how loops and sequences lay out time, and what ends a tween with or without its callbacks.
 */
#include "engine/tween/tween.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Member order matters: obj is created from world, so world must come first. The journal is
// declared before both and therefore outlives the callbacks that world may still hold when it is
// destroyed.
struct TweenTest : ::testing::Test {
    std::vector<std::string> journal;
    World world{std::make_shared<ManualClock>()};
    SceneObject& obj = world.CreateObject("Obj");

    // Steps `seconds` of frames of 0.05 s.
    void Run(double seconds, float dt = 0.05f) {
        // Adding 0.5 rounds to the nearest frame count. 0.05f is slightly more than 0.05, so 0.5 /
        // 0.05f comes out just under 10 and plain truncation would lose a frame.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    float ScaleX() const { return obj.localScale().x; }
};

TEST_F(TweenTest, ValuesFollowTheEaseFromTheFirstFrameOn) {
    obj.SetLocalScale({0, 0, 0});
    tween::Scale(obj, 1.f, 1.f).SetEase(Ease::InQuad);
    EXPECT_EQ(ScaleX(), 0.f) << "nothing happens before the next frame";
    struct Point {
        double at;
        float expected;
    };
    // InQuad squares the progress: 0.25 gives 0.0625 and 0.75 gives 0.5625. The entry at 1.5 lies
    // past the end and checks that the value stays at the target.
    const Point points[] = {{0.25, 0.0625f}, {0.5, 0.25f}, {0.75, 0.5625f}, {1.0, 1.f}, {1.5, 1.f}};
    double now = 0;
    for (const Point& p : points) {
        // The points are absolute times, so only the difference from the previous one is run.
        Run(p.at - now);
        now = p.at;
        EXPECT_NEAR(ScaleX(), p.expected, 1e-5) << "at " << p.at;
    }
    EXPECT_EQ(tween::ActiveCount(world), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartValueIsReadWhenItStarts) {
    Tween t = tween::LocalMoveX(obj, 10.f, 1.f);
    obj.SetLocalPosition({2, 5, 0});  // moved after the tween was made, before it starts
    Run(0.5);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, giving 2 + 8 * 0.75 = 8. A start value read
    // when the tween was made would be 0 and give 7.5 instead.
    EXPECT_NEAR(obj.localPosition().x, 2 + 8 * 0.75f, 1e-4);
    EXPECT_EQ(obj.localPosition().y, 5) << "the other axes are left alone";
    EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-5);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsOnTheNext) {
    struct Maker : Component {
        Tween made;
        void Update() override {
            // The frame test limits creation to one frame; without it a finished tween would be
            // replaced by a new one.
            if (!made.IsActive() && world().time().frameCount == 1)
                made = tween::LocalMoveX(sceneObject(), 1.f, 1.f).SetEase(Ease::Linear);
        }
    };
    auto& m = obj.AddComponent<Maker>();
    world.Step(0.1f);
    EXPECT_EQ(obj.localPosition().x, 0.f);
    world.Step(0.1f);
    // The first frame a tween plays counts in full: 0.1 s of a 1 s linear move to 1 is 0.1.
    EXPECT_NEAR(obj.localPosition().x, 0.1f, 1e-5);
    EXPECT_TRUE(m.made.IsPlaying());
}

TEST_F(TweenTest, DelayRelativeAndCompletion) {
    int completed = 0;
    obj.SetLocalPosition({0, 200, 0});
    tween::LocalMoveY(obj, -105.f, 1.f)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnComplete([&] { ++completed; });
    Run(0.5);
    // The delay has just been used up, so the value is still the start value.
    EXPECT_NEAR(obj.localPosition().y, 200, 1e-4);
    Run(0.5);
    // Relative, so the end is 200 - 105 = 95. After the delay, 0.5 s of 1 s has played, which is
    // half of -105.
    EXPECT_NEAR(obj.localPosition().y, 200 - 52.5f, 1e-3);
    Run(0.5);
    EXPECT_NEAR(obj.localPosition().y, 95, 1e-4);
    EXPECT_EQ(completed, 1);
    // Running on past the end shows that completion is reported only once.
    Run(0.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
    int completed = 0;
    obj.SetLocalScale({0, 0, 0});
    tween::Scale(obj, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { ++completed; });
    // 1.25 s is one full loop and a quarter of the second, so a restarted scale from 0 to 1 reads
    // 0.25.
    Run(1.25);
    EXPECT_NEAR(ScaleX(), 0.25f, 1e-4) << "the second loop starts from the start value again";
    Run(0.75);
    EXPECT_NEAR(ScaleX(), 1.f, 1e-5);
    EXPECT_EQ(completed, 1);

    // A relative rotation of 1 degree per 0.3 s repeated without end keeps turning.
    SceneObject& wheel = world.CreateObject("Wheel");
    // Each loop adds one degree to where the last ended, so the angle equals the time played
    // divided by 0.3: 0.9 s gives 3, 1.05 s gives 3.5 and 31.05 s gives 103.5.
    Tween spin = tween::LocalRotate(wheel, {0, 0, 1}, 0.3f)
                     .SetRelative()
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Incremental)
                     .OnComplete([&] { ++completed; });
    Run(0.9);
    EXPECT_NEAR(wheel.localEulerAngles().z, 3, 1e-3);
    Run(0.15);
    EXPECT_NEAR(wheel.localEulerAngles().z, 3.5, 1e-3);
    EXPECT_EQ(spin.CompletedLoops(), 3);
    Run(30);
    EXPECT_NEAR(wheel.localEulerAngles().z, 103.5, 1e-2);
    EXPECT_TRUE(spin.IsActive()) << "an endless tween never completes by itself";
    // The one completion counted is that of the finite scale tween above, which shares this
    // counter.
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RotationGoesTheWholeWayWithoutWrapping) {
    tween::Rotate(obj, {0, 0, 720}, 1.f).SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_NEAR(obj.eulerAngles().z, 360, 1e-3);
    Run(0.5);
    EXPECT_NEAR(obj.eulerAngles().z, 720, 1e-3);
    // The angle is kept unwrapped, so this tween starts from 720. Half of the way down to 10 is
    // 720 - 355 = 365.
    tween::Rotate(obj, {0, 0, 10}, 1.f).SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_NEAR(obj.eulerAngles().z, 365, 1e-3) << "back down 710 degrees, not 10 forward";
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesAtTheStart) {
    // One vibration per second over 1 s: two segments lasting 1/3 and 2/3.
    obj.SetLocalScale({1, 1, 1});
    tween::PunchScale(obj, {15, 15, 0}, 1.f, 1, 0.f).SetEase(Ease::Linear);
    // Frames of 1/30 s make ten steps land exactly on a third of a second, which frames of 0.05 s
    // would not.
    Run(1.0 / 3, 1.f / 30);
    EXPECT_NEAR(ScaleX(), 16, 1e-3);
    EXPECT_NEAR(obj.localScale().z, 1, 1e-6);
    Run(1.0 / 3, 1.f / 30);
    // The second segment goes from 16 back to 1 over 2/3 s; half of it has played, leaving 1 +
    // 7.5.
    EXPECT_NEAR(ScaleX(), 8.5f, 1e-3);
    Run(1.0 / 3, 1.f / 30);
    EXPECT_NEAR(ScaleX(), 1, 1e-6);

    // Ten vibrations: the first swing reaches the punch, the swings back are
    // bounded by the elasticity, and it ends where it began.
    SceneObject& o = world.CreateObject("Claim");
    tween::PunchScale(o, {1, 1, 1}, 1.f, 10, 0.5f).SetEase(Ease::Linear);
    float maxX = 1, minX = 1;
    for (int i = 0; i < 1000; ++i) {
        world.Step(0.001f);
        maxX = std::max(maxX, o.localScale().x);
        minX = std::min(minX, o.localScale().x);
    }
    EXPECT_NEAR(maxX, 2, 0.02);  // sampled every millisecond
    // A backward swing reaches at most elasticity times the punch below the start: 1 - 0.5 * 1 =
    // 0.5. The next check makes sure there is a backward swing at all.
    EXPECT_GE(minX, 0.5f - 1e-3);
    EXPECT_LT(minX, 1);
    EXPECT_NEAR(o.localScale().x, 1, 1e-5);
}

TEST_F(TweenTest, SequenceAppendsJoinsInsertsAndRunsCallbacks) {
    obj.SetLocalScale({1, 1, 1});
    SceneObject& shine = world.CreateObject("Shine");
    Sequence seq = tween::NewSequence(world);
    seq.Append(tween::Scale(obj, 2.f, 1.f).SetEase(Ease::Linear))
        .Join(tween::LocalMoveX(shine, 10.f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { journal.push_back("after first"); })
        .Append(tween::Scale(obj, 1.f, 1.f).SetEase(Ease::Linear))  // starts from 2 when reached
        .AppendInterval(0.5f)
        .InsertCallback(0.25f, [&] { journal.push_back("at 0.25"); })
        .OnComplete([&] { journal.push_back("done"); });
    // The first scale fills 0 to 1 with the joined move beside it, the second scale 1 to 2, and
    // the interval ends at 2.5. The callback inserted at 0.25 adds no length.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Run(0.5);
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4);
    EXPECT_NEAR(shine.localPosition().x, 10, 1e-4);
    EXPECT_THAT(journal, ElementsAre("at 0.25"));
    Run(1.0);
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4) << "the second scale started from 2";
    EXPECT_THAT(journal, ElementsAre("at 0.25", "after first"));
    // This reaches 2.25, inside the closing interval: both scales are over but the sequence is
    // not.
    Run(0.75);
    EXPECT_NEAR(ScaleX(), 1.f, 1e-4);
    EXPECT_TRUE(seq.IsActive()) << "the closing interval still runs";
    Run(0.25);
    EXPECT_THAT(journal, ElementsAre("at 0.25", "after first", "done"));
    EXPECT_FALSE(seq.IsActive());

    // A tween inside a sequence no longer runs on its own, and a started
    // tween cannot join one.
    Tween loose = tween::Scale(obj, 3.f, 1.f);
    // One frame is enough to start the loose tween, which is what makes the Append below refuse
    // it.
    world.Step(0.05f);
    log::Capture capture;
    tween::NewSequence(world).Append(loose);
    EXPECT_TRUE(capture.Contains("cannot join"));
}

TEST_F(TweenTest, SequenceLoopsReplayWithAStartDelay) {
    // The pulse of the pot label: up, down, up, down; after 4 s; for ever.
    obj.SetLocalScale({1, 1, 1});
    int callbacks = 0;
    Sequence pulse = tween::NewSequence(world);
    pulse.Append(tween::Scale(obj, 1.04f, 0.2f).SetEase(Ease::Linear))
        .Append(tween::Scale(obj, 1.f, 0.2f).SetEase(Ease::Linear))
        .Append(tween::Scale(obj, 1.04f, 0.2f).SetEase(Ease::Linear))
        .Append(tween::Scale(obj, 1.f, 0.2f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; });
    pulse.SetDelay(4).SetLoops(-1);
    Run(4.0);
    EXPECT_NEAR(ScaleX(), 1, 1e-5);
    Run(0.1);
    EXPECT_NEAR(ScaleX(), 1.02f, 1e-4);
    Run(0.1);
    EXPECT_NEAR(ScaleX(), 1.04f, 1e-4);
    // 0.9 s have played since the delay and a loop lasts 0.8 s, so the callback at the loop's end
    // has run once.
    Run(0.7);  // 0.1 into the second loop
    EXPECT_NEAR(ScaleX(), 1.02f, 1e-4);
    EXPECT_EQ(callbacks, 1);
    // 8 s is exactly ten more loops: ten more callbacks, and the same point within the loop as
    // before.
    Run(8.0);
    EXPECT_EQ(callbacks, 11);
    EXPECT_NEAR(ScaleX(), 1.02f, 1e-4);

    pulse.Kill();
    Run(0.1);
    EXPECT_NEAR(ScaleX(), 1.02f, 1e-4) << "killed where it was";
    EXPECT_FALSE(pulse.IsActive());
}

TEST_F(TweenTest, IncrementalSequenceLoopsBuildOnEachOther) {
    Sequence seq = tween::NewSequence(world);
    seq.Append(tween::LocalMoveX(obj, 5.f, 0.5f).SetRelative().SetEase(Ease::Linear))
        .SetLoops(3, LoopType::Incremental);
    // 1.25 s is two and a half loops of 0.5 s, and each loop moves 5 further: 12.5. All three
    // loops end at 15.
    Run(1.25);
    EXPECT_NEAR(obj.localPosition().x, 12.5f, 1e-3);
    Run(1.0);
    EXPECT_NEAR(obj.localPosition().x, 15, 1e-3);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillPauseAndUnscaledTime) {
    int completed = 0;
    obj.SetLocalScale({0, 0, 0});
    Tween t = tween::Scale(obj, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Run(0.25);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Paused time is not counted: after Play the tween goes on from 0.25 s, so another 0.25 s
    // brings it to 0.5.
    Run(0.5);
    EXPECT_NEAR(ScaleX(), 0.25f, 1e-4);
    t.Play();
    Run(0.25);
    EXPECT_NEAR(ScaleX(), 0.5f, 1e-4);
    t.Kill(true);
    EXPECT_EQ(ScaleX(), 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    // The handle now refers to a tween that is gone, so a second completing kill must not run
    // OnComplete again.
    t.Kill(true);
    EXPECT_EQ(completed, 1);

    Tween quiet = tween::Scale(obj, 0.f, 1.f).OnComplete([&] { ++completed; });
    Run(0.5);
    const float where = ScaleX();
    quiet.Kill();
    Run(1);
    EXPECT_EQ(ScaleX(), where);
    EXPECT_EQ(completed, 1);

    // With the time scale at 0 only unscaled tweens move.
    SceneObject& other = world.CreateObject("Other");
    world.SetTimeScale(0);
    tween::LocalMoveX(obj, 1.f, 1.f).SetEase(Ease::Linear);
    tween::LocalMoveX(other, 1.f, 1.f).SetEase(Ease::Linear).SetUnscaledTime();
    // Steps still pass real frame lengths while scaled time stands still, so half a second moves
    // only the unscaled tween.
    Run(0.5);
    EXPECT_EQ(obj.localPosition().x, 0.f);
    EXPECT_NEAR(other.localPosition().x, 0.5f, 1e-4);
}

TEST_F(TweenTest, ATweenDiesWithItsTargetWithoutCallbacks) {
    SceneObject& target = world.CreateObject("Target");
    int sets = 0, completions = 0;
    tween::To(
        target, [] { return 0.f; }, [&](float) { ++sets; }, 1.f, 1.f)
        .OnComplete([&] { ++completions; });
    Run(0.5);
    const int before = sets;
    // Without this the later equality would also hold for a setter that had never run.
    EXPECT_GT(before, 0);
    world.Destroy(target);
    world.Step(0.05f);  // destroyed at the end of this frame
    // The target lives until the end of the frame, so the setter may still run during that step.
    // The count to compare with is therefore taken after it.
    const int atDestroy = sets;
    Run(1.0);
    EXPECT_EQ(sets, atDestroy) << "the setter is never called once the target is gone";
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tween::ActiveCount(world), 0u);

    // A sequence dies with any target inside it, callbacks included.
    SceneObject& coin = world.CreateObject("Coin");
    Sequence flight = tween::NewSequence(world);
    flight.Append(tween::LocalMove(coin, {10, 0, 0}, 0.5f))
        .AppendCallback([&] { ++completions; })
        .OnComplete([&] { ++completions; });
    Run(0.2);
    world.Destroy(coin);
    // Long enough for the 0.5 s flight to have finished, so a surviving sequence would have raised
    // the count.
    Run(1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(flight.IsActive());

    // A link ends a tween too.
    SceneObject& owner = world.CreateObject("Owner");
    // The value tween is given only the world, so the link is what ties it to owner. Unlinked, it
    // would complete after 1 s, within the 1.5 s run below.
    Tween linked = tween::Value(world, 0, 1, 1, [&](float) {}).SetLink(owner).OnComplete([&] { ++completions; });
    world.Destroy(owner);
    Run(1.5);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillByTargetAndFailingSetters) {
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B");
    tween::Scale(a, 2.f, 1.f);
    tween::LocalMoveX(a, 2.f, 1.f);
    Tween onB = tween::Scale(b, 2.f, 1.f);
    // No frame has run yet: tweens that have not started are found and counted as well.
    EXPECT_EQ(tween::Kill(world, a), 2);
    EXPECT_EQ(tween::Kill(world, a), 0);
    EXPECT_TRUE(onB.IsActive());

    log::Capture capture;
    // With the default OutQuad the value is 0.2775 on the third frame and 0.36 on the fourth, so
    // the setter works for a while before it throws.
    Tween bad = tween::Value(world, 0, 1, 1, [](float v) {
        if (v > 0.3f) throw std::runtime_error("setter broke");
    });
    Run(1.0);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(capture.Contains("setter broke"));
    EXPECT_NEAR(b.localScale().x, 2.f, 1e-5) << "the other tweens went on";
}

TEST_F(TweenTest, CallbacksMayMakeNewTweensThatStartNextFrame) {
    obj.SetLocalScale({0, 0, 0});
    Tween second;
    tween::Scale(obj, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        second = tween::Scale(obj, 0.f, 0.5f).SetEase(Ease::Linear);
    });
    Run(0.5);
    // Had the new tween played in the frame that made it, the scale would already be below 1.
    EXPECT_NEAR(ScaleX(), 1.f, 1e-5);
    EXPECT_TRUE(second.IsActive());
    Run(0.25);
    EXPECT_NEAR(ScaleX(), 0.5f, 1e-4);
}

TEST(TweenWorldTest, TweensGoWithTheirWorld) {
    Tween t;
    int completions = 0;
    {
        // The world lives in an inner block while the handle and the counter stay outside, so both
        // can be examined after the world is gone.
        World w(std::make_shared<ManualClock>());
        SceneObject& o = w.CreateObject("O");
        t = tween::Scale(o, 2.f, 1.f).OnComplete([&] { ++completions; });
        w.Step(0.1f);
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // harmless
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace engine
