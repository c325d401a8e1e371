/*
 * Steps a world in 10 ms frames to check how a chip counter rolls its digits and how the banner
 * shows the changes it is given. The fixture makes one banner from its widget template and one
 * empty counter; a test gives the counter a starting amount with CreateDisplay, calls UpdateKQ,
 * then samples digits, banner text and queue while frames run. Further tests cover the money text,
 * the digit list and the plain chip label. User data and the label's separator are shared by the
 * whole process, so they have to be put back after use.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "core/app/variables.hpp"
#include "core/ui/widgets/kq_displayer.hpp"
#include "core/ui/widgets/money_animated_text.hpp"
#include "core/app/money_text.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/clock.hpp"

namespace {

using engine::SceneObject;

// Must match the 10 ms by which Run advances the clock, or frame time and clock time would drift
// apart.
constexpr float kFrame = 0.01f;

class MoneyCounterTest : public ::testing::Test {
protected:
    MoneyCounterTest() : clock(std::make_shared<engine::ManualClock>()), world(clock) {
        // User data is global: a user left over from another test could be picked up by widgets
        // when they are enabled. The destructor resets it again for the same reason.
        Variables::Reset();
        // Comes before Instantiate, which asks for the banner's template by name.
        Widgets::RegisterWidgetTemplates();
        SceneObject* b = engine::Resources::Instantiate("MoneyAnimatedText");
        banner = b->GetComponent<MoneyAnimatedText>();
        row = &world.CreateObject("ChipCounter");
        display = &row->AddComponent<SplitFlapDisplay>();
    }
    ~MoneyCounterTest() override { Variables::Reset(); }

    void Run(double seconds, const std::function<void()>& eachFrame = nullptr) {
        // The quotient is seldom exact, since `kFrame` is a float. Rounding turns 0.15 s into 15
        // frames whichever side of 15 the division falls on.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            clock->Advance(10);
            world.Step(kFrame);
            // Runs after the step, so the hook sees the state this frame has produced.
            if (eachFrame) eachFrame();
        }
    }
    double Now() const { return world.time().time; }
    std::string BannerText() const { return banner->animatedText->text; }
    // Counts from the right, so 0 is the units digit whatever the length. With the digits 9, 8, 0,
    // Digit(1) reads index 3 - 1 - 1 = 1, the 8. Gives null past the left end.
    FallingDigit* Digit(size_t fromRight) const {
        const auto& list = display->digitList;
        return fromRight < list.size() ? list[list.size() - 1 - fromRight].Get() : nullptr;
    }

    std::shared_ptr<engine::ManualClock> clock;
    engine::World world;
    MoneyAnimatedText* banner = nullptr;
    SceneObject* row = nullptr;
    SplitFlapDisplay* display = nullptr;
};

TEST(MoneyTextTest, ChangeTextHasOneSignAndTheSharedGrouping) {
    struct Case {
        int64_t change;
        const char* text;
    };
    // The last two cases are the limits of int64_t. The magnitude of the minimum,
    // 9223372036854775808, does not fit in int64_t, so negating the value could not produce it.
    const Case cases[] = {
        {1250, "+1.250"},
        {-500, "-500"},
        {-270, "-270"},
        {1250000, "+1.250.000"},
        {7, "+7"},
        {std::numeric_limits<int64_t>::max(), "+9.223.372.036.854.775.807"},
        {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) EXPECT_EQ(MoneyAnimatedText::ChangeText(c.change), c.text) << c.change;
    EXPECT_EQ(MoneyText::FormatMoney(std::numeric_limits<int64_t>::min()), "-9.223.372.036.854.775.808");
    EXPECT_EQ(MoneyText::FormatMoney(0), "0");
    EXPECT_EQ(MoneyText::FormatGrouped(1234567, ","), "1,234,567");
    // Three digits need no separator, and the minus sign must not be counted as a fourth.
    EXPECT_EQ(MoneyText::FormatGrouped(-999, ","), "-999");
}

TEST(SplitFlapLayoutTest, DigitsAndGapsOfAnAmount) {
    EXPECT_EQ(SplitFlapDisplay::DigitsOf(1250), (std::vector<int>{1, 2, 5, 0}));
    EXPECT_EQ(SplitFlapDisplay::DigitsOf(0), (std::vector<int>{0}));
    // An amount below zero is laid out as a single 0, and so is the minimum on the next line,
    // which cannot be negated.
    EXPECT_EQ(SplitFlapDisplay::DigitsOf(-500), (std::vector<int>{0}));
    EXPECT_EQ(SplitFlapDisplay::DigitsOf(std::numeric_limits<int64_t>::min()), (std::vector<int>{0}));
    EXPECT_EQ(SplitFlapDisplay::DigitsOf(std::numeric_limits<int64_t>::max()).size(), 19u);
}

TEST_F(MoneyCounterTest, CreateDisplayPutsAGapBetweenThousandsGroups) {
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 1234567);
    // Gaps read as spaces in Shown() but are not in `digitList`: 1234567 has two gaps and seven
    // digits.
    EXPECT_EQ(display->Shown(), "1 234 567");
    EXPECT_EQ(display->digitList.size(), 7u);
    SplitFlapDisplay& other = world.CreateObject("Other").AddComponent<SplitFlapDisplay>();
    other.CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 999);
    EXPECT_EQ(other.Shown(), "999");
    SplitFlapDisplay& clock = world.CreateObject("Clock").AddComponent<SplitFlapDisplay>();
    clock.CreateDisplay(SplitFlapDisplay::DisplayType::CLOCK, 1234);
    EXPECT_EQ(clock.Shown(), "");  // only chip counters are built
}

// The rolls of the chip counter, each run to its end.
struct RollCase {
    const char* name;
    int64_t from;
    int64_t to;
    // Handed to UpdateKQ as it stands and not worked out from `from` and `to`; MostNegativeChange
    // passes a value that is not their difference.
    int64_t difference;
    bool hidden;
    const char* shownAfter;
    const char* banner;               // the change text the banner shows
    std::vector<int> rightmostSteps;  // the rightmost digit's shown numbers, in order
};
// Test names stay readable in ctest listings.
inline void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class MoneyRollTest : public MoneyCounterTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(MoneyRollTest, RollsToTheNewAmountAndShowsTheChange) {
    const RollCase& c = GetParam();
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, c.from);
    Run(kFrame);
    if (c.hidden) row->SetActive(false);
    std::vector<int> steps;
    display->UpdateKQ(c.to, c.difference, 0);
    // The digit is looked up afresh in each frame because a roll can add or remove digits. A
    // number is noted when it differs from the last one, so a roll from 7 to 3 leaves seven
    // entries instead of one per frame.
    Run(3, [&] {
        if (FallingDigit* d = Digit(0); d && (steps.empty() || steps.back() != d->currentNumber))
            steps.push_back(d->currentNumber);
    });
    EXPECT_EQ(display->Shown(), c.shownAfter);
    // A hidden digit still stands at its old value and would be noted once by the loop above, so
    // the empty list of that case is not compared.
    if (!c.hidden) {
        EXPECT_EQ(steps, c.rightmostSteps);
    }
    EXPECT_EQ(BannerText(), c.banner);
    // The 3 s run is shorter than a 5 s show, so a banner started during the roll is still
    // playing, with its change already taken off the queue.
    EXPECT_TRUE(banner->isPlaying);  // the change is showing
    EXPECT_TRUE(banner->MessageQueue.empty());
}

// A rightmost digit that already has its final value makes no step: 1250 and 980 both end in 0, so
// the expected list is just that 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyRollTest,
    ::testing::Values(
        RollCase{"From1250To980", 1250, 980, -270, false, "980", "-270", {0}},
        // A 0 and a gap come in at the left; every digit steps 9 to 0 at once.
        RollCase{"From999To1000", 999, 1000, 1, false, "1 000", "+1", {9, 0}},
        // Digits only count upward: 8, 9, 0, 1, 2, 3.
        RollCase{"From7To3", 7, 3, -4, false, "3", "-4", {7, 8, 9, 0, 1, 2, 3}},
        RollCase{"AwardWithoutGrowth", 1000, 1999, 999, false, "1 999", "+999", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // Hidden: the digits keep their value; the banner still shows the change.
        RollCase{"HiddenCounter", 1250, 980, -270, true, "1 250", "-270", {}},
        // A negative count reads 0; its change has one minus sign.
        RollCase{"NegativeAmount", 20, -500, -520, false, "0", "-520", {0}},
        RollCase{"MostNegativeChange", 5, 0, std::numeric_limits<int64_t>::min(), false, "0",
                 "-9.223.372.036.854.775.808", {5, 6, 7, 8, 9, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoneyCounterTest, From1250To980DropsTheLeftDigitAndGapThenGivesDestinationsFromTheRight) {
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 1250);
    Run(kFrame);
    const double start = Now();
    display->UpdateKQ(980, -270, 0);
    Run(2 * kFrame);
    EXPECT_EQ(display->Shown(), "250");  // digit and gap gone in one frame
    ASSERT_EQ(display->digitList.size(), 3u);

    // Runs until `t` seconds after the roll began. Calls must come in rising order of `t`, because
    // a negative length runs no frames at all.
    auto at = [&](double t) { Run(start + t - Now()); };
    // Destinations are handed out from the right about 0.1 s apart. Probing at 0.15, 0.25 and 0.35
    // s falls midway between two of them, so a frame more or less does not change the outcome.
    at(0.15);
    EXPECT_EQ(Digit(1)->destinationNumber, 5);  // not yet
    EXPECT_EQ(Digit(2)->destinationNumber, 2);
    at(0.25);
    EXPECT_EQ(Digit(1)->destinationNumber, 8);
    EXPECT_EQ(Digit(2)->destinationNumber, 2);
    EXPECT_TRUE(banner->MessageQueue.empty());
    EXPECT_FALSE(banner->isPlaying);
    at(0.35);
    EXPECT_EQ(Digit(2)->destinationNumber, 9);
    // The banner got the change once the leftmost digit had its destination,
    // while that digit is still rolling.
    EXPECT_TRUE(banner->isPlaying || !banner->MessageQueue.empty());
    // Going from 2 to 9 takes seven steps, which cannot all be done this soon after the
    // destination was set.
    EXPECT_NE(Digit(2)->currentNumber, 9);
}

TEST_F(MoneyCounterTest, DelayPostponesTheFirstDestination) {
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 11);
    Run(kFrame);
    display->UpdateKQ(22, 11, 0.5f);
    // The units digit gets its destination about 0.1 s after the 0.5 s delay, so it still has the
    // old one at 0.55 s and the new one at 0.65 s. The tens digit follows by 0.75 s.
    Run(0.55);
    EXPECT_EQ(Digit(0)->destinationNumber, 1);
    Run(0.1);
    EXPECT_EQ(Digit(0)->destinationNumber, 2);
    EXPECT_EQ(Digit(1)->destinationNumber, 1);
    Run(0.1);
    EXPECT_EQ(Digit(1)->destinationNumber, 2);
}

TEST_F(MoneyCounterTest, OverlappingRollsCancelTheOlderOneAndNeverLoseAChange) {
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 1234567);
    Run(kFrame);
    display->UpdateKQ(5, -1234562, 0);  // six digits to remove, one per frame
    Run(2 * kFrame);
    display->UpdateKQ(12, 7, 0);  // while the removals are under way
    Run(kFrame);
    // The three differences join up: 1234567 - 1234562 = 5, 5 + 7 = 12 and 12 + 999988 = 1000000.
    // A lost one would leave a hole in what the banner tells the user.
    display->UpdateKQ(1000000, 999988, 0);  // and again, growing this time
    Run(3);
    EXPECT_EQ(display->Shown(), "1 000 000");
    EXPECT_EQ(display->digitList.size(), 7u);
    // The cancelled rolls' changes still reach the banner, in order.
    ASSERT_EQ(banner->MessageQueue.size(), 2u);  // the first is showing
    EXPECT_EQ(BannerText(), "-1.234.562");
    EXPECT_EQ(banner->MessageQueue[0], 7);
    EXPECT_EQ(banner->MessageQueue[1], 999988);
}

TEST_F(MoneyCounterTest, ShowingAHiddenCounterAgainRollsToTheUsersMoneyWithoutABanner) {
    Variables::Get().user.emplace();
    Variables::Get().user->money = 1250;
    display->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 1250);
    Run(kFrame);
    row->SetActive(false);
    display->UpdateKQ(980, -270, 0);
    Variables::Get().user->money = 980;
    // Longer than one 5 s show, so whatever the banner does after this point would come from
    // showing the counter again.
    Run(6);  // the banner's show of -270 ends
    EXPECT_EQ(display->Shown(), "1 250");
    EXPECT_FALSE(banner->isPlaying);
    // Enabling the counter makes it roll to the user's money, 980. The change of -270 was already
    // shown while it was hidden, so the banner must stay quiet.
    row->SetActive(true);
    Run(2);
    EXPECT_EQ(display->Shown(), "980");
    EXPECT_FALSE(banner->isPlaying);
    EXPECT_TRUE(banner->MessageQueue.empty());
}

TEST_F(MoneyCounterTest, TwoQueuedChangesShowOneAfterTheOtherFiveSecondsApart) {
    SceneObject& body = *banner->animatedText->sceneObject().parent();
    // The banner's moves are relative, so its travel is measured from wherever it rests before the
    // first show.
    const float restingY = body.localPosition().y;
    banner->AddToQueue(1250);
    banner->AddToQueue(-500);
    banner->AddToQueue(0);  // never reaches the banner
    std::vector<std::pair<double, std::string>> shown;
    float lowest = restingY;
    Run(12, [&] {
        // Notes the time at which the text changes; the text stays the same through a show, so
        // there is one entry per change shown.
        if (shown.empty() || shown.back().second != BannerText()) shown.push_back({Now(), BannerText()});
        lowest = std::min(lowest, body.localPosition().y);
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, "+1.250");
    EXPECT_EQ(shown[1].second, "-500");
    // The distance is one 5 s show plus the wait before the next text is written, which the three
    // frames of tolerance cover.
    EXPECT_NEAR(shown[1].first - shown[0].first, 5.0, 3 * kFrame);
    EXPECT_NEAR(lowest, restingY - MoneyAnimatedText::kDrop, 0.5);
    EXPECT_NEAR(body.localPosition().y, restingY, 1e-3);  // back where it rests
    EXPECT_FLOAT_EQ(banner->animatedText->alpha(), 0);
    EXPECT_FALSE(banner->isPlaying);
}

TEST_F(MoneyCounterTest, BannerHoldsItsChangeBeforeLeaving) {
    banner->AddToQueue(300);
    Run(kFrame);
    // Taken after one frame, when Update has started the show, so the times below line up with the
    // sequence to within a frame or so.
    const double start = Now();
    Run(0.5);
    EXPECT_TRUE(banner->MessageQueue.empty());  // the head goes when its show starts
    EXPECT_EQ(BannerText(), "+300");
    EXPECT_NEAR(banner->animatedText->alpha(), 1, 1e-3);
    EXPECT_NEAR(banner->bg->alpha(), 1, 1e-3);
    // At 3.4 s the leaving tweens, due at 3.5 s, have not begun. At 4.6 s the background's fade
    // (3.5 to 4.5 s) is over and the text's (4 to 5 s) is under way; at 5.1 s both are done.
    Run(start + 3.4 - Now());
    EXPECT_NEAR(banner->bg->alpha(), 1, 1e-3);  // holding
    Run(1.2);
    EXPECT_NEAR(banner->bg->alpha(), 0, 1e-3);  // left
    EXPECT_GT(banner->animatedText->alpha(), 0);  // the text lingers a second longer
    Run(0.5);
    EXPECT_FLOAT_EQ(banner->animatedText->alpha(), 0);
}

TEST_F(MoneyCounterTest, TestButtonPlaysSevenHundredFiftyOnce) {
    banner->button("ignored");
    Run(0.1);
    EXPECT_EQ(BannerText(), "+750");
    banner->button("ignored");  // a show is on: nothing more
    // Longer than one show but shorter than two, so the banner would still be playing if the
    // second press had been kept.
    Run(6);
    EXPECT_FALSE(banner->isPlaying);
}

TEST_F(MoneyCounterTest, BannerSurvivesSceneChangesAndTheNewestWins) {
    EXPECT_EQ(MoneyAnimatedText::getInstance(), banner);
    world.RegisterScene(1, "_SCENE_MAINMENU", [](engine::World&) {});
    world.LoadScene(1);
    Run(kFrame);
    EXPECT_EQ(MoneyAnimatedText::getInstance(), banner);
    SceneObject* second = engine::Resources::Instantiate("MoneyAnimatedText");
    // No frame is run in between: a new banner takes over the shared handle in Awake, as part of
    // being instantiated.
    EXPECT_EQ(MoneyAnimatedText::getInstance(), second->GetComponent<MoneyAnimatedText>());
}

TEST_F(MoneyCounterTest, DigitStepDistanceDependsOnTheScene) {
    struct Case {
        const char* scene;
        float step;
    };
    for (const Case c : {Case{"_SCENE_GAME", 40}, Case{"_SCENE_MAINMENU", 18}, Case{"_SCENE_ROOM", 18}}) {
        SCOPED_TRACE(c.scene);
        // Index 7 is registered anew in each round, so that the scene's name is what differs
        // between the cases.
        world.RegisterScene(7, c.scene, [](engine::World&) {});
        world.LoadScene(7);
        Run(kFrame);
        EXPECT_FLOAT_EQ(FallingDigit::StepDistance(world), c.step);
        SplitFlapDisplay& counter = world.CreateObject("Counter").AddComponent<SplitFlapDisplay>();
        counter.CreateDisplay(SplitFlapDisplay::DisplayType::KQ, 4);
        Run(kFrame);
        FallingDigit* d = counter.digitList[0].Get();
        // The difference of 0 gives the banner nothing to show; this test is about the digit's
        // movement.
        counter.UpdateKQ(5, 0, 0);
        float lowest = 0;
        // One step from 4 to 5 slides the digit down and then puts it back at 0. Sampling in each
        // frame catches the lowest point, which must be within 0.5 of a full step.
        Run(0.4, [&] { lowest = std::min(lowest, d->sceneObject().localPosition().y); });
        EXPECT_NEAR(lowest, -c.step, 0.5f);
        EXPECT_EQ(d->sceneObject().localPosition().y, 0);  // back at rest
        EXPECT_EQ(counter.Shown(), "5");
        // The incoming number lies one step above the shown one.
        EXPECT_FLOAT_EQ(d->incomingNumberText->sceneObject().localPosition().y, c.step);
    }
}

TEST_F(MoneyCounterTest, KqDisplayerShowsTheUsersChipsWhenShown) {
    Variables::Get().user.emplace();
    Variables::Get().user->money = 1234567;
    KQ_Displayer::SetNumberGroupSeparator(".");
    SceneObject& o = world.CreateObject("Chips");
    // Added before KQ_Displayer, which writes its text as soon as it is added and needs to find a
    // label by then.
    auto& label = o.AddComponent<engine::Label>();
    auto& kq = o.AddComponent<KQ_Displayer>();
    EXPECT_EQ(label.text, "1.234.567");
    o.SetActive(false);
    kq.UpdateKQ(5);  // hidden: nothing
    EXPECT_EQ(label.text, "1.234.567");
    Variables::Get().user->money = 42000;
    // Enabling the object again reads the user's money afresh; the 5 passed while it was hidden
    // has left no trace.
    o.SetActive(true);
    EXPECT_EQ(label.text, "42.000");
    kq.UpdateKQ(-1500);
    EXPECT_EQ(label.text, "-1.500");
    // The separator is static and outlives this test, so the default is put back for later ones.
    KQ_Displayer::SetNumberGroupSeparator(",");
}

}  // namespace
