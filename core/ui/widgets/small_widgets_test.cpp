/*
 * Runs the small widgets in a simulated world and checks what a player or owner would notice.
 * WidgetFixture registers the templates, makes a canvas and steps time by hand, so waits of
 * seconds pass at once and give the same result on each run. The tests instantiate a template or
 * add a component, call Run to let frames pass, and then look at state, scale, colour or reported
 * values. Input is sent through Tap, as a press and a release.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "core/ui/widgets/button_intro.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/loading.hpp"
#include "core/ui/widgets/money_animated_text.hpp"
#include "core/ui/widgets/money_update_trigger.hpp"
#include "core/ui/widgets/on_off_switch.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/util/random.hpp"

namespace {

using engine::SceneObject;

// One frame in seconds; Run moves the clock by the same 20 ms, so the two must change together.
constexpr float kFrame = 0.02f;

class WidgetFixture : public ::testing::Test {
protected:
    // The clock is declared before the world, so it exists when the world receives it. Templates
    // are registered here because Instantiate finds them by name, and the canvas is called
    // DialogCanvas because ButtonIntro moves onto the canvas of that name.
    WidgetFixture() : clock(std::make_shared<engine::ManualClock>()), world(clock) {
        Widgets::RegisterWidgetTemplates();
        canvas = &engine::ui::CreateCanvas(world, "DialogCanvas").sceneObject();
    }
    // Steps whole frames, rounded to the nearest: 3.9 s is 195 frames, and anything below half a
    // frame is none. Rounding keeps a small float remainder from dropping a frame. The callback
    // runs after each step, so it sees the state that frame ended with.
    void Run(double seconds, const std::function<void()>& eachFrame = nullptr) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            clock->Advance(20);
            world.Step(kFrame);
            if (eachFrame) eachFrame();
        }
    }
    // A press and release on a world point, one frame each.
    void Tap(engine::Vec3 worldPoint) {
        auto& input = world.Service<engine::InputSystem>();
        // Input takes screen points, so the world point is converted first.
        const engine::Vec2 screen = engine::WorldToScreenPoint(world, worldPoint).xy();
        input.PushPointerDown(screen);
        Run(kFrame);
        input.PushPointerUp(screen);
        Run(kFrame);
    }

    std::shared_ptr<engine::ManualClock> clock;
    engine::World world;
    SceneObject* canvas = nullptr;
};

// -------------------------------------------------------------- templates

TEST_F(WidgetFixture, EveryWidgetTemplateHasThePartsItsWidgetLooksFor) {
    SceneObject* tooltip = engine::Resources::Instantiate("TooltipNew", canvas);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_FALSE(tooltip->activeSelf());
    ASSERT_EQ(tooltip->ChildCount(), 2);
    EXPECT_NE(tooltip->GetChild(0)->GetComponentInChildren<engine::Label>(true), nullptr);

    SceneObject* gap = engine::Resources::Instantiate("SplitFlapSpacingNew", canvas);
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->CompareTag("s"));

    SceneObject* coin = engine::Resources::Instantiate("Coin", canvas);
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->CompareTag("Coin"));
    EXPECT_NE(coin->GetComponent<engine::BoxCollider2D>(), nullptr);
    EXPECT_NE(coin->GetComponent<engine::Rigidbody2D>(), nullptr);
    EXPECT_EQ(coin->GetComponent<Seq>(), nullptr);  // the flight sits on a child
    EXPECT_NE(coin->GetComponentInChildren<Seq>(true), nullptr);

    SceneObject* digit = engine::Resources::Instantiate("DigitContainer", canvas);
    ASSERT_NE(digit, nullptr);
    auto* falling = digit->GetComponentInChildren<FallingDigit>(true);
    ASSERT_NE(falling, nullptr);
    EXPECT_TRUE(falling->showingNumberText.Get() && falling->incomingNumberText.Get());

    SceneObject* loading = engine::Resources::Instantiate("Loading", canvas);
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->GetComponent<Loading>(), nullptr);

    SceneObject* onOff = engine::Resources::Instantiate("OnOffSwitch", canvas);
    ASSERT_NE(onOff, nullptr);
    auto* s = onOff->GetComponent<OnOffSwitch>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->slider.Get() && s->image.Get());
    // The switch knows only pages 0 and 1, and its SetPage can reach no other.
    EXPECT_EQ(s->slider->pageCount(), 2);

    // Made without a parent, unlike the templates above.
    SceneObject* banner = engine::Resources::Instantiate("MoneyAnimatedText");
    ASSERT_NE(banner, nullptr);
    auto* b = banner->GetComponent<MoneyAnimatedText>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->animatedText.Get() && b->bg.Get());
    EXPECT_FLOAT_EQ(b->animatedText->alpha(), 0);  // transparent until a change shows
    EXPECT_FLOAT_EQ(b->bg->alpha(), 0);
}

// ------------------------------------------------------------ OnOffSwitch

class OnOffSwitchTest : public WidgetFixture {
protected:
    // The callback is set before the first frame, so a report made while the switch starts up
    // would also land in received and fail the tests that expect it empty.
    OnOffSwitchTest() {
        root = engine::Resources::Instantiate(OnOffSwitch::kTemplate, canvas);
        onOff = root->GetComponent<OnOffSwitch>();
        onOff->SetCallBack([this](int state) { received.push_back(state); });
        Run(kFrame);
    }
    int Page() const { return onOff->slider->currentPage(); }
    engine::Color Colour() const { return onOff->image->color; }

    SceneObject* root = nullptr;
    OnOffSwitch* onOff = nullptr;
    std::vector<int> received;
};

TEST_F(OnOffSwitchTest, TapOnAnOnSwitchSlidesOffThenTurnsBlueAndReportsOne) {
    // The template's switch starts on, although the field's own default is false.
    ASSERT_TRUE(onOff->State);
    ASSERT_EQ(Page(), 0);
    Tap(root->position());
    // Tap has run only two frames, and the state changes when the slide ends, not when it starts.
    EXPECT_TRUE(received.empty());  // not before the knob has snapped
    Run(2);
    EXPECT_EQ(received, (std::vector<int>{1}));
    EXPECT_EQ(Page(), 1);
    EXPECT_FALSE(onOff->State);
    EXPECT_EQ(Colour(), OnOffSwitch::BLUE);

    // From off the tap takes the other branch of OnClick and goes back a page.
    Tap(root->position());
    Run(2);
    EXPECT_EQ(received, (std::vector<int>{1, 0}));
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(onOff->State);
    EXPECT_EQ(Colour(), OnOffSwitch::GREEN);
}

TEST_F(OnOffSwitchTest, SetStateReportsAtOnceWhileTheKnobWaitsForSetPage) {
    // The literal 1 is an int, so this picks the page overload, where 1 means off; SetState(true)
    // would mean on.
    onOff->SetState(1);
    EXPECT_EQ(received, (std::vector<int>{1}));
    EXPECT_FALSE(onOff->State);
    EXPECT_EQ(Colour(), OnOffSwitch::BLUE);
    Run(1);
    EXPECT_EQ(Page(), 0);  // the knob stays
    // When this slide ends, the slider's event calls SetState(1) again, which leaves the switch
    // off and blue.
    onOff->SetPage(1);
    Run(2);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Colour(), OnOffSwitch::BLUE);
}

TEST_F(OnOffSwitchTest, SetPageOfTheShownPageOrAnUnknownPageDoesNothing) {
    // Page 0 is already shown, and 5 and -1 match neither of SetPage's two branches, so no slide
    // starts and nothing is reported.
    onOff->SetPage(0);
    onOff->SetPage(5);
    onOff->SetPage(-1);
    Run(2);
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(received.empty());
}

TEST_F(OnOffSwitchTest, BoolStateAndColourOnly) {
    onOff->SetState(false);
    onOff->SetState(true);
    // The bool overload turns false into page 1 and true into page 0.
    EXPECT_EQ(received, (std::vector<int>{1, 0}));
    onOff->SetColor(false);
    EXPECT_EQ(Colour(), OnOffSwitch::BLUE);
    // SetColor changes the picture alone: State stays on while the background is blue, and no
    // third report comes.
    EXPECT_TRUE(onOff->State);
    EXPECT_EQ(received.size(), 2u);
    onOff->SetState(7);  // any page but 0 is off
    EXPECT_FALSE(onOff->State);
    EXPECT_EQ(received.back(), 7);
}

TEST_F(WidgetFixture, SwitchSetUpFromTheStoredValueWithoutACallback) {
    SceneObject* root = engine::Resources::Instantiate(OnOffSwitch::kTemplate, canvas);
    auto* onOff = root->GetComponent<OnOffSwitch>();
    std::vector<int> received;
    onOff->SetCallBack([&](int s) { received.push_back(s); });
    const int stored = 1;  // off
    // State and colour are set directly because SetState would report the stored value back to the
    // owner as if the player had changed it.
    onOff->State = stored == 0;
    onOff->SetColor(onOff->State);
    // Set before the first frame, so the slider opens on page 1 instead of sliding there and
    // raising its event.
    onOff->slider->startingPage = stored;
    Run(1);
    EXPECT_EQ(onOff->slider->currentPage(), 1);
    EXPECT_EQ(onOff->image->color, OnOffSwitch::BLUE);
    EXPECT_TRUE(received.empty());
    // A tap on the off switch turns it on.
    Tap(root->position());
    Run(2);
    EXPECT_EQ(received, (std::vector<int>{0}));
}

// ---------------------------------------------------------------- Loading

TEST_F(WidgetFixture, LoadingOverlayIsGoneFourSecondsAfterItFirstRan) {
    // One frame and 3.9 s make 3.92 s, just inside the four seconds; another 0.2 s makes 4.12 s,
    // just past them. The clock jump in between is one hour.
    SceneObject* overlay = engine::Resources::Instantiate(Loading::kTemplate, canvas);
    ASSERT_NE(overlay, nullptr);
    engine::Handle<SceneObject> h = overlay->GetHandle();
    Run(kFrame);
    // A wall-clock jump neither keeps it up nor takes it down early.
    clock->SetUtcMs(clock->UtcMs() + 3'600'000);
    Run(3.9);
    EXPECT_TRUE(h.Get());
    Run(0.2);
    EXPECT_FALSE(h.Get());
}

TEST_F(WidgetFixture, LoadingTimesOutEvenWithTheGameTimeStopped) {
    SceneObject& o = world.CreateObject("Overlay", canvas);
    o.AddComponent<Loading>();
    engine::Handle<SceneObject> h = o.GetHandle();
    // With the scale at 0 the game time stands still, so the overlay can only go if its timeout
    // counts unscaled time.
    world.SetTimeScale(0);
    Run(4.2);
    EXPECT_FALSE(h.Get());
}

TEST_F(WidgetFixture, LoadingRemovedEarlierByItsOwnerIsHarmless) {
    SceneObject* overlay = engine::Resources::Instantiate(Loading::kTemplate, canvas);
    Run(1);
    world.Destroy(*overlay);
    // Runs to six seconds in all, past the moment the timeout would have come, so a timer that
    // outlived the overlay would act here.
    Run(5);
    EXPECT_EQ(world.Find("Loading"), nullptr);
}

// ------------------------------------------------------------ ButtonIntro

TEST_F(WidgetFixture, ButtonIntroMovesOntoTheDialogCanvasKeepingItsLocalLayout) {
    SceneObject& screen = world.CreateObject("Screen");
    // The screen's offset tells the two ways of changing parent apart: the button must keep its
    // local (10, 20), not its former place at (310, 220).
    screen.SetLocalPosition({300, 200, 0});
    SceneObject& button = world.CreateObject("IntroButton", &screen);
    button.SetLocalPosition({10, 20, 0});
    button.AddComponent<ButtonIntro>();
    Run(kFrame);
    EXPECT_EQ(button.parent(), canvas);
    EXPECT_EQ(button.localPosition(), (engine::Vec3{10, 20, 0}));
}

// Uses a bare world, because WidgetFixture would already have made a DialogCanvas.
TEST(ButtonIntroTest, WithoutADialogCanvasItStaysWhereItIs) {
    engine::World world;
    SceneObject& screen = world.CreateObject("Screen");
    SceneObject& button = world.CreateObject("IntroButton", &screen);
    button.AddComponent<ButtonIntro>();
    world.Step(0.02f);
    EXPECT_EQ(button.parent(), &screen);
}

// ------------------------------------------------------ MoneyUpdateTrigger

struct PulseCase {
    // rest and top are the down and up scales that Start must choose in this scene.
    const char* scene;
    float rest;
    float top;
};
// GoogleTest finds this by argument lookup and names a failing case by its scene instead of
// printing the struct's bytes.
inline void PrintTo(const PulseCase& c, std::ostream* os) { *os << c.scene; }

class ChipIconPulseTest : public WidgetFixture, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(ChipIconPulseTest, CoinsReachingTheChipIconPulseItBetweenItsTwoScales) {
    const PulseCase& c = GetParam();
    // A fixed seed makes the random numbers the same on each run.
    engine::Random::Shared().Seed(7);
    // The loaded scene brings its own canvas, so everything after the load is looked up by name
    // and the fixture's canvas pointer is left alone.
    world.RegisterScene(1, c.scene, [](engine::World& w) {
        engine::ui::CreateCanvas(w, "DialogCanvas");
        w.CreateObject("CoinSpawner").AddComponent<CoinSpawner>();
        SceneObject& icon = w.CreateObject("ChipIcon", w.Find("DialogCanvas"));
        icon.SetLocalPosition({600, 400, 0});
        // The volume is a child of the icon, because the trigger scales its parent.
        SceneObject& volume = w.CreateObject("Trigger", &icon);
        auto& box = volume.AddComponent<engine::BoxCollider2D>();
        box.size = {80, 80};
        volume.AddComponent<MoneyUpdateTrigger>();
        w.CreateObject("Seat", w.Find("DialogCanvas")).SetLocalPosition({-600, -300, 0});
    });
    world.LoadScene(1);
    // Start needs one frame to read the active scene and choose the scales.
    Run(kFrame);
    SceneObject* icon = world.Find("ChipIcon");
    // Start only stores the scales and does not apply them, so the icon is put at its resting size
    // by hand.
    icon->SetLocalScale({c.rest, c.rest, 1});
    auto* trigger = world.Find("Trigger")->GetComponent<MoneyUpdateTrigger>();
    EXPECT_FLOAT_EQ(trigger->scaleUpCoeff, c.top);
    EXPECT_FLOAT_EQ(trigger->scaleDownCoeff, c.rest);

    CoinSpawner::instance()->SpawnCoins(*world.Find("Seat"), *icon, 1);
    // -1 stands for not seen yet, so only the first contact and the first end after it are
    // recorded.
    double firstContact = -1, pulseEnd = -1;
    float lowest = c.rest, highest = c.rest;
    Run(4, [&] {
        const float s = icon->localScale().x;
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
        if (trigger->isAnimating && firstContact < 0) firstContact = world.time().time;
        if (!trigger->isAnimating && firstContact >= 0 && pulseEnd < 0) pulseEnd = world.time().time;
    });
    ASSERT_GE(firstContact, 0) << "the coin never reached the icon";
    // OutBack overshoots a little on the way; the pulse stays near its two scales.
    EXPECT_GT(highest, c.top - 1e-4f);
    // The allowed overshoot is a fifth of the step. In the menu the step is 0.005, giving limits
    // of 0.299 and 0.306; elsewhere it is 0.0305, giving about 0.994 and 1.037.
    EXPECT_LT(highest, c.top + (c.top - c.rest) * 0.2f);
    EXPECT_GT(lowest, c.rest - (c.top - c.rest) * 0.2f);
    // Seven pulses of 0.17 s make 1.19 s; three frames, or 0.06 s, are allowed because the times
    // are read once per frame.
    EXPECT_NEAR(pulseEnd - firstContact, 7 * (0.09 + 0.08), 3 * kFrame);
    EXPECT_NEAR(icon->localScale().x, c.rest, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChipIconPulseTest,
                         ::testing::Values(PulseCase{"_SCENE_MAINMENU", 0.3f, 0.305f},
                                           PulseCase{"_SCENE_ROOM", 1.f, 1.0305f},
                                           PulseCase{"_SCENE_GAME", 1.f, 1.0305f}));

TEST_F(WidgetFixture, CoinsArrivingDuringAPulseDoNotRestartIt) {
    SceneObject& icon = world.CreateObject("ChipIcon", canvas);
    SceneObject& volume = world.CreateObject("Trigger", &icon);
    volume.AddComponent<engine::BoxCollider2D>().size = {80, 80};
    auto& trigger = volume.AddComponent<MoneyUpdateTrigger>();
    Run(kFrame);
    std::vector<double> starts;
    auto coinAt = [&](float x) {
        SceneObject* coin = engine::Resources::Instantiate("Coin", canvas);
        coin->SetLocalPosition({x, 0, 0});
        // With the flight switched off the coin stays where it is put, so the test decides when
        // contact happens.
        coin->GetComponentInChildren<Seq>()->SetEnabled(false);  // resting, no flight
        return coin;
    };
    bool was = false;
    // Notes a start only when isAnimating goes from false to true, so one long pulse counts once.
    auto watch = [&] {
        if (trigger.isAnimating && !was) starts.push_back(world.time().time);
        was = trigger.isAnimating;
    };
    SceneObject* a = coinAt(0);
    Run(0.3, watch);
    // At x = 10 the coin lies well within the 80-unit box, and 0.3 s is early in a pulse of 1.19
    // s.
    coinAt(10);  // arrives during the pulse
    Run(0.3, watch);
    world.Destroy(*a);
    // This passes the end of the pulse while the second coin still rests inside the box, so a
    // pulse that began late for it would be counted too.
    Run(1.5, watch);
    EXPECT_EQ(starts.size(), 1u);
}

}  // namespace
