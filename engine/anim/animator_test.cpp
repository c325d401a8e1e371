#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/gradient.hpp"
#include "engine/anim/particles.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

// Records the animation events it gets with the time they came at.
class Receiver : public Component {
public:
    std::vector<std::string> got;
    void Awake() override {
        for (const char* op : {"OnShown", "OnHalf", "OnAnimationFinished", "Tick"})
            RegisterOperation(op, [this, op] {
                got.push_back(std::string(op) + "@" + std::to_string(static_cast<int>(world().time().time * 100 + 0.5)));
            });
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    World world{std::make_shared<ManualClock>()};
    SceneObject& banner = world.CreateObject("Banner");
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;

    static void SetUpTestSuite() {
        AnimatorController notify;
        notify.name = "test_toast";
        notify.defaultState = "Idle";
        AnimState idle{"Idle", 1, true, 1, {}, {}};
        AnimState show{"Notify", 2, false, 1, {}, {{0, "OnShown"}, {0.5f, "OnHalf"}, {1, "OnAnimationFinished"}}};
        show.tracks.push_back({"Text", AnimProperty::LocalPositionY, {{0, 0}, {0.5f, -100}, {2, -100}}});
        AnimState loop{"Pulse", 0.5f, true, 1, {}, {{0.5f, "Tick"}}};
        notify.states = {idle, show, loop};
        notify.transitions = {
            {"", "Notify", {{AnimCondition::Mode::Trigger, "show"}}, false, 1},
            {"Notify", "Idle", {}, true, 1},
            {"Idle", "Pulse", {{AnimCondition::Mode::IfTrue, "pulsing"}}, false, 1},
            {"Pulse", "Idle", {{AnimCondition::Mode::IfFalse, "pulsing"}}, false, 1},
        };
        animator_controllers::Register(notify);
    }

    void SetUp() override {
        world.CreateObject("Text", &banner);
        receiver = &banner.AddComponent<Receiver>();
        animator = &banner.AddComponent<Animator>();
        ASSERT_TRUE(animator->SetController("test_toast"));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.125f);
    }
};

TEST_F(AnimatorTest, EventsFireAtTheirTimesAndTheStateReturns) {
    EXPECT_EQ(animator->currentState(), "Idle");
    Step();
    animator->SetTrigger("show");
    Step();  // t = 0.25: the transition is taken at the end of this frame's update
    EXPECT_EQ(animator->currentState(), "Notify");
    EXPECT_FALSE(animator->IsTriggerSet("show"));
    Step(25);
    // The state began at 0.25 s and plays from the next frame on: its events
    // at 0, 1 and 2 s into it.
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"OnShown@38", "OnHalf@125", "OnAnimationFinished@225"}));
    EXPECT_EQ(animator->currentState(), "Idle");
    // The track moved the child and held its end.
    EXPECT_FLOAT_EQ(banner.Find("Text")->localPosition().y, -100);
}

TEST_F(AnimatorTest, PlayFromANormalisedTimeSkipsEarlierEvents) {
    animator->Play("Notify", 0.5f);
    Step(10);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"OnHalf@13", "OnAnimationFinished@100"}));
    // An unknown state is refused.
    animator->Play("Nope");
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, BooleansDriveLoopingStatesAndSpeedScales) {
    animator->SetBool("pulsing", true);
    Step();
    EXPECT_EQ(animator->currentState(), "Pulse");
    Step(8);  // one second: two loops of 0.5 s
    EXPECT_EQ(receiver->got.size(), 2u);
    animator->speed = 2;
    Step(4);  // half a second at double speed: two more
    EXPECT_EQ(receiver->got.size(), 4u);
    animator->SetBool("pulsing", false);
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndRestartsWhenEnabled) {
    animator->Play("Notify");
    animator->SetEnabled(false);
    Step(30);
    EXPECT_TRUE(receiver->got.empty());
    animator->SetEnabled(true);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FALSE(animator->SetController("no such controller"));
}

TEST(ParticlesTest, EmitReadWriteAndStop) {
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& o = ui::CreateRect(canvas.sceneObject(), "Stars", {10, 10});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.rateOverTime = 0;
    ps.startLifetime = 1;
    ps.loop = false;
    ps.duration = 0.5f;
    EXPECT_TRUE(ps.isPlaying());
    ps.Emit(5);
    EXPECT_EQ(ps.particleCount(), 5);
    std::vector<Particle> live;
    ASSERT_EQ(ps.GetParticles(live), 5);
    for (auto& p : live) {
        p.startColor = Color::Red();
        p.velocity = {0, 100, 0};
    }
    ps.SetParticles(live);
    world.Step(0.5f);
    ps.GetParticles(live);
    ASSERT_EQ(live.size(), 5u);
    EXPECT_NEAR(live[0].position.y, 50, 0.01);
    EXPECT_EQ(live[0].startColor, Color::Red());
    // Drawn as small sprites, fading with their life.
    DrawList list;
    BuildDrawList(world, list);
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_NEAR(list.items[0].color.a, 0.5f, 0.01f);
    world.Step(0.6f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    // A burst on play; stop with clear empties at once.
    ps.bursts = {{0, 12}};
    ps.Play();
    world.Step(0.05f);
    EXPECT_EQ(ps.particleCount(), 12);
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST(GradientTest, BlendsBetweenKeys) {
    const Gradient g{{Color::Red(), 0}, {Color{0, 0, 1, 0}, 1}};
    EXPECT_EQ(g.Evaluate(0), Color::Red());
    EXPECT_EQ(g.Evaluate(-3), Color::Red());
    EXPECT_EQ(g.Evaluate(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(g.Evaluate(2), (Color{0, 0, 1, 0}));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

// A slide that writes defaults: whatever it moved goes back when the state
// that moved it is left, and when the animator is switched off midway.
TEST(AnimatorDefaultsTest, ALeftStateAndADisabledAnimatorPutBackWhatTheTracksMoved) {
    World world{std::make_shared<ManualClock>()};
    AnimatorController slide;
    slide.name = "test_slide";
    slide.defaultState = "Idle";
    slide.writeDefaults = true;
    AnimState idle{"Idle", 1, true, 1, {}, {}};
    AnimState out{"Out", 1, false, 1, {}, {}};
    out.tracks.push_back({"", AnimProperty::LocalPositionX, {{0, 0}, {1, 400}}});
    out.tracks.push_back({"", AnimProperty::Alpha, {{0, 1}, {1, 0}}});
    slide.states = {idle, out};
    slide.transitions = {{"", "Out", {{AnimCondition::Mode::Trigger, "go"}}, false, 1}, {"Out", "Idle", {}, true, 1}};
    animator_controllers::Register(slide);

    SceneObject& tile = world.CreateObject("Tile");
    auto& group = tile.AddComponent<CanvasGroup>();
    tile.SetLocalPosition({30, 5, 0});  // placed by hand before the slide
    auto& a = tile.AddComponent<Animator>();
    ASSERT_TRUE(a.SetController("test_slide"));
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) world.Step(0.125f);
    };
    a.SetTrigger("go");
    step(5);  // half way out
    EXPECT_EQ(a.currentState(), "Out");
    EXPECT_GT(tile.localPosition().x, 100);
    EXPECT_LT(group.alpha, 0.8f);
    step(10);  // played out: back to Idle, which animates nothing
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_FLOAT_EQ(tile.localPosition().x, 30);
    EXPECT_FLOAT_EQ(tile.localPosition().y, 5);
    EXPECT_FLOAT_EQ(group.alpha, 1);

    // Moved by hand between two slides: the next slide keeps the new place.
    tile.SetLocalPosition({-60, 5, 0});
    a.SetTrigger("go");
    step(4);
    EXPECT_NE(tile.localPosition().x, -60);
    a.SetEnabled(false);  // cut short
    EXPECT_FLOAT_EQ(tile.localPosition().x, -60);
    EXPECT_FLOAT_EQ(group.alpha, 1);
}

// Counts how often objects carrying it are woken.
struct WakeCounter : Component {
    static inline int wakes = 0;
    void OnEnable() override { ++wakes; }
};

TEST(AnimatorDefaultsTest, AnObjectDestroyedWhileItsTrackHidesAChildDoesNotWakeTheChild) {
    World world{std::make_shared<ManualClock>()};
    AnimatorController hide;
    hide.name = "test_hide_child";
    hide.defaultState = "Hidden";
    hide.writeDefaults = true;
    AnimState hidden{"Hidden", 1, true, 1, {}, {}};
    hidden.tracks.push_back({"Badge", AnimProperty::Active, {{0, 0}, {1, 0}}});
    hide.states = {hidden};
    animator_controllers::Register(hide);

    SceneObject& seat = world.CreateObject("Seat");
    SceneObject& badge = world.CreateObject("Badge", &seat);
    badge.AddComponent<WakeCounter>();
    auto& a = seat.AddComponent<Animator>();
    ASSERT_TRUE(a.SetController("test_hide_child"));
    world.Step(0.125f);
    ASSERT_FALSE(badge.activeSelf());
    const int before = WakeCounter::wakes;

    world.Destroy(seat);
    world.Step(0.125f);
    EXPECT_EQ(WakeCounter::wakes, before);
}

}  // namespace
}  // namespace engine
