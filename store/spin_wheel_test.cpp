// The reward wheel: reading hostile answers, the spin's geometry, swipes,
// and the built wheel spinning to the server's slice on a manual clock.

#include "store/spin_wheel.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/particles.hpp"
#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using Store::SpinWheelReward;
using Store::SpinWheelRewards;

// Result 1 names the middle slice. It covers 120 to 240 degrees clockwise from the top, so its
// middle lies at 180; the spin test's numbers follow from that.
const char* kThreeSlices = R"({"active":true,"result":1,"distanceFromDot":200,"distanceFromText":150,
  "rewards":[{"id":"a","reward":"1.000","angle":120},{"id":"b","reward":"5.000","angle":120},
             {"id":"c","reward":"JACKPOT","angle":120}]})";

// A body that is a JSON object parses even when it cannot be spun, and Fault() then says why. Some
// cases defeat shortcuts: 4294967296 is 2^32, which cut to 32 bits would become the valid index 0;
// the angles -90 and 450 add up to 360, so checking only the sum would pass them;
// 18446744073709551615 read as a signed 64-bit number would be -1.
TEST(SpinWheelAnswer, HostileAnswersReadAsDefaultsOrFaults) {
    struct Case {
        const char* name;
        std::string body;
        bool parsed;
        // Independent of the next field: "true" as text reads as inactive, yet good slices and a
        // good result leave no fault.
        bool active;
        bool spinnable;  // Fault() is empty
    } cases[] = {
        {"three slices", kThreeSlices, true, true, true},
        {"not json", "<html>", false, false, false},
        {"a list", "[1,2]", false, false, false},
        {"empty object", "{}", true, false, false},
        {"active as text", R"({"active":"true","rewards":[{"reward":"1","angle":360}],"result":0})", true, false, true},
        {"no slices", R"({"active":true,"rewards":[],"result":0})", true, true, false},
        {"slices not a list", R"({"active":true,"rewards":{"a":1},"result":0})", true, true, false},
        {"result missing", R"({"active":true,"rewards":[{"reward":"1","angle":360}]})", true, true, false},
        {"result past the slices", R"({"active":true,"rewards":[{"reward":"1","angle":360}],"result":1})", true, true, false},
        {"negative result", R"({"active":true,"rewards":[{"reward":"1","angle":360}],"result":-1})", true, true, false},
        {"result as text", R"({"active":true,"rewards":[{"reward":"1","angle":360}],"result":"0"})", true, true, false},
        {"result past 32 bits", R"({"active":true,"rewards":[{"reward":"1","angle":360}],"result":4294967296})", true, true, false},
        {"angle missing", R"({"active":true,"rewards":[{"reward":"1"}],"result":0})", true, true, false},
        {"angle as text", R"({"active":true,"rewards":[{"reward":"1","angle":"90"}],"result":0})", true, true, false},
        {"angle zero", R"({"active":true,"rewards":[{"reward":"1","angle":0}],"result":0})", true, true, false},
        {"angle negative", R"({"active":true,"rewards":[{"reward":"1","angle":-90},{"reward":"2","angle":450}],"result":0})", true, true, false},
        {"angles past a turn", R"({"active":true,"rewards":[{"reward":"1","angle":200},{"reward":"2","angle":200}],"result":0})", true, true, false},
        {"angle huge", R"({"active":true,"rewards":[{"reward":"1","angle":99999999999}],"result":0})", true, true, false},
        {"slice not an object", R"({"active":true,"rewards":[7],"result":0})", true, true, false},
        {"amount as number", R"({"active":true,"rewards":[{"reward":5000000000,"angle":360}],"result":0})", true, true, true},
        {"negative amount", R"({"active":true,"rewards":[{"reward":-500,"angle":360}],"result":0})", true, true, false},
        {"amount past 64 bits", R"({"active":true,"rewards":[{"reward":18446744073709551615,"angle":360}],"result":0})", true, true, false},
        {"fractional amount", R"({"active":true,"rewards":[{"reward":1e30,"angle":360}],"result":0})", true, true, false},
        {"amount as object", R"({"active":true,"rewards":[{"reward":{},"angle":360}],"result":0})", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = SpinWheelRewards::Parse(c.body);
        ASSERT_EQ(r.has_value(), c.parsed);
        if (!r) continue;
        EXPECT_EQ(r->active, c.active);
        EXPECT_EQ(r->Fault().empty(), c.spinnable) << r->Fault();
    }
}

// A bad layout key falls back on its own and the answer still parses. A distance given as text or
// as 1e40 keeps its default, while a position without posY or a size with a negative width reads
// as absent.
TEST(SpinWheelAnswer, LayoutKeysOfTheWrongKindKeepTheTemplates) {
    const auto r = SpinWheelRewards::Parse(R"({"active":true,"distanceFromDot":"far","distanceFromText":1e40,
        "shineLength":"long","wheelImageUrl":7,"wheelPosition":{"posX":1},"wheelSize":{"width":-5,"height":5},
        "rewards":[{"reward":5000000000,"angle":360,"id":12}],"result":0})");
    ASSERT_TRUE(r);
    const SpinWheelRewards defaults;
    EXPECT_EQ(r->distanceFromDot, defaults.distanceFromDot);
    EXPECT_EQ(r->distanceFromText, defaults.distanceFromText);
    EXPECT_EQ(r->shineLength, 0);
    EXPECT_EQ(r->wheelImageUrl, "");
    EXPECT_FALSE(r->wheelPosition);
    EXPECT_FALSE(r->wheelSize);
    EXPECT_EQ(r->rewards[0].reward, "5000000000") << "a 64-bit amount keeps its digits";
    EXPECT_EQ(r->rewards[0].id, "12");
}

// The target is the end of slice r, plus d whole turns in direction dir, minus half the slice,
// plus the offset c. In the first case the slice ends at 240, so 240 + 1080 - 60 - 40 = 1220. With
// dir -1 only the turns change sign: 120 - 1080 - 60 = -1020.
TEST(SpinWheelGeometry, TargetAngleBringsTheSliceMiddleToTheTop) {
    const std::vector<int> thirds{120, 120, 120};
    struct Case {
        std::vector<int> angles;
        int r, dir, c, d, target;
    } cases[] = {
        {thirds, 1, 1, -40, 3, 1220},  // the lowest stop of the middle third
        {thirds, 1, 1, 39, 4, 1659},   // the highest
        {thirds, 0, -1, 0, 3, 120 - 1080 - 60},
        {{90, 45, 225}, 2, 1, 0, 3, 360 + 1080 - 112},  // odd half cut toward zero
        {thirds, 3, 1, 0, 3, 0},                          // outside the slices: no turn
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinWheelReward::TargetAngle(c.angles, c.r, c.dir, c.c, c.d), c.target) << c.r << " " << c.c;
    // The offset reaches a third of the slice to either side of its middle, cut toward zero. The
    // borders are half a width away, so the stop stays clear of them.
    EXPECT_EQ(SpinWheelReward::OffsetRange(120), std::make_pair(-40, 40));
    EXPECT_EQ(SpinWheelReward::OffsetRange(100), std::make_pair(-33, 33));
    EXPECT_EQ(SpinWheelReward::OffsetRange(2), std::make_pair(0, 0));
}

// Screen y grows upward, so a release at a smaller y is a swipe down. The same stroke turns the
// wheel opposite ways on its two sides: down is -1 on the right and 1 on the left. The vertical
// distance must exceed 100, so 600 sideways with 10 down does nothing.
TEST(SpinWheelGeometry, SwipeDirectionBySideAndLength) {
    struct Case {
        engine::Vec2 press, release;
        int dir;
    } cases[] = {
        {{1200, 600}, {1200, 499}, -1},  // right side, down 101
        {{1200, 600}, {1200, 500}, 0},   // exactly 100: nothing
        {{1200, 500}, {1200, 701}, 1},   // right side, up
        {{700, 600}, {700, 450}, 1},     // left side, down
        {{700, 450}, {700, 600}, -1},    // left side, up
        {{960, 600}, {960, 400}, 1},     // at the centre counts as left
        {{700, 600}, {1300, 590}, 0},    // sideways
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinWheelReward::SwipeDirection(c.press, c.release, 960), c.dir) << c.press.x << "," << c.press.y;
}

// A wheel screen on a manual clock, fed answers directly.
class SpinWheelTest : public ::testing::Test {
protected:
    // The fixed seed makes the random part of a spin repeat from run to run. The step gives the
    // new wheel a first frame before a test feeds it an answer.
    SpinWheelTest() : world(std::make_shared<engine::ManualClock>()), rng(7) {
        wheel = &Store::AddSpinWheel(world);
        wheel->random = &rng;
        world.Step(0.01f);
    }
    // Advances in frames of 0.05 s. The small allowance keeps rounding in the running sum from
    // adding a frame: Run(3) should take 60, not 61.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) world.Step(0.05f);
    }
    SpinWheelRewards Answer(const std::string& body) {
        auto r = SpinWheelRewards::Parse(body);
        // A body that does not parse fails the test here, but the caller still gets a default
        // answer instead of reading an empty optional.
        EXPECT_TRUE(r);
        return r.value_or(SpinWheelRewards{});
    }
    engine::SceneObject* Panel() const { return world.Find("SpinWheelPanel", true); }
    engine::World world;
    engine::Random rng;
    SpinWheelReward* wheel = nullptr;
};

TEST_F(SpinWheelTest, BuildsDotsAndLabelsClockwiseFromTheTopAndSpinsToTheServersSlice) {
    wheel->OnRewards(Answer(kThreeSlices));
    ASSERT_TRUE(wheel->built);
    EXPECT_TRUE(Panel()->activeSelf());
    ASSERT_EQ(wheel->knobArray.size(), 3u);
    auto* w = wheel->Wheel.Get();
    // Dot 0 at the top, dot 1 at 90 - 120 = -30 degrees (lower right).
    const engine::Vec3 centre = wheel->sceneObject().position();
    const engine::Vec3 d0 = wheel->knobArray[0].Get()->position() - centre;
    const engine::Vec3 d1 = wheel->knobArray[1].Get()->position() - centre;
    EXPECT_NEAR(d0.x, 0, 0.5f);
    EXPECT_NEAR(d0.y, 200, 0.5f);
    EXPECT_NEAR(d1.x, 200 * std::cos(-30 * 3.14159265 / 180), 0.5f);
    // 200 * sin(-30 degrees) = -100, below the centre because the slices run clockwise.
    EXPECT_NEAR(d1.y, -100, 0.5f);
    EXPECT_EQ(wheel->knobArray[1].Get()->name(), "1");
    std::vector<std::string> labels;
    for (auto* l : w->GetComponentsInChildren<engine::Label>(true)) labels.push_back(l->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1.000", "5.000", "JACKPOT"}));

    wheel->Spin(1);
    EXPECT_TRUE(wheel->spinning);
    Run(3);
    const float mid = w->localEulerAngles().z;
    EXPECT_GT(mid, 300.f) << "still turning half way";
    Run(3.1f);
    EXPECT_TRUE(wheel->stopped);
    const float z = w->localEulerAngles().z;
    // The bounds come from the geometry test: three turns with offset -40, and four turns with
    // offset 39. The angle is compared with its whole turns included.
    EXPECT_GE(z, 1220.f);
    EXPECT_LE(z, 1659.f);
    // The winning slice's middle, off by less than a third of its width, is at the top.
    const float offTop = std::fmod(z - (240 - 60), 360.f);
    // Folds the remainder to the shorter way round. A stop at 1250 leaves 1070, or 350 without
    // whole turns, which is 10 degrees short of the middle rather than 350 past it.
    EXPECT_LT(std::min(offTop, 360 - offTop), 40.f);
    // Once per fetch.
    wheel->Spin(1);
    Run(1);
    // Exact equality is meant: the refused second spin must not move the wheel at all.
    EXPECT_EQ(w->localEulerAngles().z, z);
    EXPECT_TRUE(wheel->effects.empty()) << "no effects without animSetActive";
}

// The faults are no slices, a result equal to the slice count, a negative result and a negative
// amount. The answers are active, so the panel opens, but with the error in place of the wheel.
TEST_F(SpinWheelTest, WheelThatCannotSpinShowsTheErrorAndIgnoresTheSpin) {
    const std::string cases[] = {
        R"({"active":true,"rewards":[],"result":0})",
        R"({"active":true,"rewards":[{"reward":"1","angle":180},{"reward":"2","angle":180}],"result":2})",
        R"({"active":true,"rewards":[{"reward":"1","angle":180},{"reward":"2","angle":180}],"result":-3})",
        R"({"active":true,"rewards":[{"reward":-7,"angle":360}],"result":0})",
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body);
        // Each case needs a wheel that has had no answer. The old one goes first because Panel()
        // searches by name, and two wheels would make that ambiguous.
        world.Destroy(wheel->sceneObject());
        world.Step(0.01f);
        wheel = &Store::AddSpinWheel(world);
        world.Step(0.01f);
        wheel->OnRewards(Answer(body));
        EXPECT_FALSE(wheel->built);
        EXPECT_TRUE(Panel()->activeSelf());
        EXPECT_TRUE(wheel->errorText.Get()->sceneObject().activeInHierarchy());
        EXPECT_FALSE(wheel->SpinButton.Get()->sceneObject().activeSelf()) << "no spin button with the error";
        EXPECT_FALSE(wheel->errorText.Get()->text.empty());
        EXPECT_FALSE(wheel->Wheel.Get()->activeSelf());
        EXPECT_FALSE(wheel->swipe);
        // The direct call bypasses the hidden button and the cleared swipe flag, so Spin itself
        // has to refuse.
        wheel->Spin(1);
        Run(0.5f);
        EXPECT_FALSE(wheel->spinning);
        EXPECT_EQ(wheel->Wheel.Get()->localEulerAngles().z, 0);
    }
}

TEST_F(SpinWheelTest, ClosedWheelTakesNoSwipes) {
    wheel->OnRewards(Answer(kThreeSlices));
    wheel->swipe = true;  // as after a fetch
    // A stroke of 200 down on the right side, past the 100 needed. Press and release fall in
    // separate frames.
    auto swipe = [&] {
        engine::InputInjector input(world);
        input.Press({1300, 700});
        world.Step(0.02f);
        input.Release({1300, 500});
        world.Step(0.02f);
    };
    world.Find("CloseSpinWheelButton", true)->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_TRUE(wheel->time) << "the close also starts the dot chase";
    swipe();
    EXPECT_FALSE(wheel->spinning) << "a swipe on the menu behind a closed wheel";
    // The same stroke now spins the wheel, which shows that the closed panel held the first one
    // back, not the coordinates.
    Panel()->SetActive(true);
    swipe();
    EXPECT_TRUE(wheel->spinning);
}

// In an active wheel, no slices and result 9 would bring up the error; an inactive one does not
// even open the panel.
TEST_F(SpinWheelTest, InactiveWheelShowsNothing) {
    wheel->OnRewards(Answer(R"({"active":false,"rewards":[],"result":9})"));
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_FALSE(wheel->built);
}

TEST_F(SpinWheelTest, ShineEffectsOnTheWinningSliceAfterTheSpin) {
    struct Case {
        float shineLength;
        float edgeScaleX;
    } cases[] = {{0, 1}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        world.Destroy(wheel->sceneObject());
        world.Step(0.01f);
        wheel = &Store::AddSpinWheel(world);
        wheel->random = &rng;
        world.Step(0.01f);
        auto answer = Answer(R"({"active":true,"animSetActive":true,"distanceFromShineAnim":260,
            "rewards":[{"reward":"A","angle":90},{"reward":"B","angle":270}],"result":0})");
        // Set after parsing so that both cases share one body; 0 leaves the edges at scale 1.
        answer.shineLength = c.shineLength;
        wheel->OnRewards(answer);
        wheel->Spin(-1);
        Run(6.1f);
        ASSERT_TRUE(wheel->stopped);
        ASSERT_EQ(wheel->effects.size(), 4u);  // circle, two edges, outer circle
        auto* circle = wheel->effects[0].Get();
        auto* edge = wheel->effects[1].Get();
        auto* out = wheel->effects[3].Get();
        EXPECT_EQ(circle->parent(), wheel->Wheel.Get());
        EXPECT_NEAR(std::fabs(edge->localScale().x), c.edgeScaleX, 0.06f) << "the pulse swings around it";
        auto* ps = out->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->shapeRadius, 260);
        // The spread is the width of the winning slice, 90, not the 270 of the other one.
        EXPECT_EQ(ps->spreadAngle, 90);
        EXPECT_TRUE(ps->isPlaying());
    }
}

// The chase hides one dot at a time, from dot 1 onward, and wraps to dot 0. Each 2.1 s window
// holds one step: after three windows 6.3 s have passed, beyond the third step and well before a
// fourth could come at 8 s.
TEST_F(SpinWheelTest, DotChaseWalksAGapAroundTheWheelEveryTwoSeconds) {
    wheel->OnRewards(Answer(kThreeSlices));
    auto shown = [&] {
        std::string s;
        for (auto& k : wheel->knobArray) s += k.Get()->activeSelf() ? 'o' : '-';
        return s;
    };
    Run(3);
    EXPECT_EQ(shown(), "ooo") << "nothing before Dismiss";
    wheel->Dismiss();
    EXPECT_TRUE(Panel()->activeSelf()) << "Dismiss closes nothing";
    Run(2.1f);
    EXPECT_EQ(shown(), "o-o");
    Run(2.1f);  // each step starts a new 2 s, the overshoot of the last frame dropped
    EXPECT_EQ(shown(), "oo-");
    Run(2.1f);
    EXPECT_EQ(shown(), "-oo");
}

}  // namespace
