/*
 * Checks how scores are ranked and what the dialog shows after a fill, without a server or a real
 * table. A table of cases drives PlacesOf alone, one test covers the experience bar's fraction,
 * and a fixture builds bare rows whose handles it gives to the dialog. Each fixture test then
 * sends scores through updateGameOverDialogData and reads back labels, active flags and counters.
 * The player is picked through the user in the global Variables, which the fixture sets before and
 * resets after each test.
 */
#include "tutorial/table/game_over_dialog_tutorial.hpp"

#include <gtest/gtest.h>

#include "core/app/variables.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using Tutorial::GameOverDialogTutorial;
using Tutorial::PlacesOf;

// Ids follow the position, "p0", "p1" and so on, so a test chooses the player's row by setting the
// user's id.
std::vector<Records::GamePointResponse> Scores(std::vector<int> totals, std::vector<int64_t> money = {}) {
    std::vector<Records::GamePointResponse> out;
    for (size_t i = 0; i < totals.size(); ++i) {
        Records::GamePointResponse s;
        s.id = "p" + std::to_string(i);
        s.total = totals[i];
        // A score without a money entry gets 100, well above the limit of 1, so the flag for low
        // money can only come from a case that passes its own amounts.
        s.money = i < money.size() ? money[i] : 100;
        out.push_back(s);
    }
    return out;
}

// The first two fields are the input, the last three the expected Places; empty money means 100
// for each score.
struct PlacesCase {
    std::vector<int> totals;
    std::vector<int64_t> money;
    std::vector<int> ranks;
    bool allTied;
    bool moneyBelow1;
};

class PlacesTest : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(PlacesTest, DenseRanksOfTheTotalsInTheServersOrder) {
    const auto& c = GetParam();
    const auto places = PlacesOf(Scores(c.totals, c.money));
    // Comparing whole vectors checks the length too: two scores must give two ranks, not four.
    EXPECT_EQ(places.ranks, c.ranks);
    EXPECT_EQ(places.allTied, c.allTied);
    EXPECT_EQ(places.moneyBelow1, c.moneyBelow1);
}

// Dense ranks leave no gap after a tie: 10, 10, 30, 40 gives 1, 1, 2, 3, where a ranking with gaps
// would give 1, 1, 3, 4. When all are equal the ranks stay at 1 and allTied tells the dialog to
// show dashes.
INSTANTIATE_TEST_SUITE_P(
    Totals, PlacesTest,
    ::testing::Values(PlacesCase{{10, 10, 30, 40}, {}, {1, 1, 2, 3}, false, false},
                      PlacesCase{{10, 20, 20, 40}, {}, {1, 2, 2, 3}, false, false},
                      PlacesCase{{10, 20, 30, 30}, {}, {1, 2, 3, 3}, false, false},
                      PlacesCase{{10, 20, 30, 40}, {}, {1, 2, 3, 4}, false, false},
                      PlacesCase{{20, 20, 20, 20}, {}, {1, 1, 1, 1}, true, false},
                      // The second group is only the last row: the flag stays off.
                      PlacesCase{{10, 10, 10, 40}, {0, 0, 0, 0}, {1, 1, 1, 2}, false, false},
                      // The second place passed by the scan has no money.
                      PlacesCase{{10, 20, 30, 40}, {0, 0, 0, 0}, {1, 2, 3, 4}, false, true},
                      // Fewer than four scores rank what there is.
                      PlacesCase{{5, 9}, {}, {1, 2}, false, false},
                      PlacesCase{{}, {}, {}, false, false}));

// A next-level figure of 0 must give 0 even when the first figure is 50; otherwise the bar is the
// plain ratio, 50 / 200 = 0.25.
TEST(TutorialExperienceBarTest, NoNextLevelFiguresGiveAnEmptyBar) {
    EXPECT_FLOAT_EQ(Game::LevelProgress(0, 0), 0.f);
    EXPECT_FLOAT_EQ(Game::LevelProgress(50, 0), 0.f);
    EXPECT_FLOAT_EQ(Game::LevelProgress(50, 200), 0.25f);
}

// A dialog with its rows (the rows the fill writes).
struct DialogFixture : ::testing::Test {
    engine::World world{std::make_shared<engine::ManualClock>()};
    GameOverDialogTutorial* dialog = nullptr;

    void SetUp() override {
        auto& canvas = engine::ui::CreateCanvas(world, "DialogCanvas");
        auto& top = engine::ui::CreateStretched(canvas.sceneObject(), "GameOverDialogTutorial");
        auto& body = engine::ui::CreateRect(top, "Body", {100, 100});
        // The body starts hidden, so a later IsShown that is true has to come from the fill.
        body.SetActive(false);
        dialog = &top.AddComponent<GameOverDialogTutorial>();
        for (size_t i = 0; i < 4; ++i) {
            auto& row = engine::ui::CreateRect(body, "Row" + std::to_string(i), {10, 10});
            engine::ui::CreateRect(row, "OwnRow", {10, 10}).SetActive(false);
            dialog->BgSingle[i] = row.GetHandle();
            dialog->GreenScoreBg[i] = engine::ui::CreateRect(row, "Green", {10, 10}).GetHandle();
            dialog->rankTexts_SingleMode[i] = engine::ui::CreateLabel(row, "Rank", "", 10, {10, 10}).HandleAs<engine::Label>();
            dialog->playerNames[i] = engine::ui::CreateLabel(row, "Name", "", 10, {10, 10}).HandleAs<engine::Label>();
            dialog->points_SingleMode[i] = engine::ui::CreateLabel(row, "Points", "", 10, {10, 10}).HandleAs<engine::Label>();
            dialog->badgeImages_SingleMode[i] = engine::ui::CreateImage(row, "Badge", "", {10, 10}).HandleAs<engine::Image>();
            dialog->moneyImages_SingleMode[i] = engine::ui::CreateImage(row, "Money", "", {10, 10}).HandleAs<engine::Image>();
            dialog->progressLevelDisplayer[i] = engine::ui::CreateSlider(row, "Bar", {10, 10}, 0, 1).HandleAs<engine::Slider>();
        }
        dialog->continueButton = engine::ui::CreateButton(body, "Continue", "", {10, 10}).HandleAs<engine::Button>();
        Records::UserModel user;
        user.id = "p0";  // the player is the first score
        Variables::Get().user = user;
        // Comes after the rows are wired and picks the single layout, the one whose arrays are
        // filled above; the paired arrays stay empty.
        dialog->gameOverDialogSetup("EŞSİZ");
    }
    // The user is global, so the "p2" that one test sets would otherwise outlive its fixture.
    void TearDown() override { Variables::Get().user.reset(); }
    void Fill(std::vector<int> totals, std::vector<int64_t> money = {}) {
        Records::GameOverResponse r;
        r.scores = Scores(std::move(totals), std::move(money));
        r.isGameEnded = true;
        // No player records are passed: what the tests read has to follow from the scores and the
        // user's id.
        dialog->updateGameOverDialogData(r, {});
    }
    std::string Rank(size_t i) { return dialog->rankTexts_SingleMode[i]->text; }
    // A badge counts as on only if its object is active and its image enabled, as either one alone
    // can hide it.
    bool BadgeOn(size_t i) {
        auto* b = dialog->badgeImages_SingleMode[i].Get();
        return b->sceneObject().activeSelf() && b->enabled();
    }
};

TEST_F(DialogFixture, AFirstPlaceMarksThePlayerAndCountsWinsInARow) {
    Fill({10, 20, 30, 40}, {0, 0, 0, 0});
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(dialog->isPlayerFirstPlace);
    EXPECT_EQ(dialog->typeOfcoinAnimationToBePlayed, GameOverDialogTutorial::coinAnimationType::COIN_MEDIUM_ANIMATION);
    EXPECT_EQ(dialog->coinSpawnPoint.Get(), &dialog->moneyImages_SingleMode[0]->sceneObject());
    EXPECT_TRUE(BadgeOn(0));
    EXPECT_FALSE(BadgeOn(1));  // second place without money: no badge
    // The lowest total takes the first place, so the 40 in the last row is fourth.
    EXPECT_EQ(Rank(3), "4.");
    EXPECT_TRUE(dialog->GreenScoreBg[0]->activeSelf());
    EXPECT_FALSE(dialog->GreenScoreBg[1]->activeSelf());
    // The tutorial user has no experience figures: the bar stays empty.
    EXPECT_FLOAT_EQ(dialog->progressLevelDisplayer[0]->value(), 0.f);
    // The same dialog is filled again, so the count of wins carries over from the first fill and
    // reaches 2; the third place below sets it back to 0.
    Fill({10, 20, 30, 40});
    EXPECT_EQ(dialog->numberOfWinsInARow, 2);
    // The server sends the totals ascending: the player third this time.
    Variables::Get().user->id = "p2";
    Fill({10, 20, 30, 40});
    EXPECT_FALSE(dialog->isPlayerFirstPlace);
    EXPECT_TRUE(dialog->GreenScoreBg[2]->activeSelf());
    EXPECT_EQ(dialog->numberOfWinsInARow, 0);
}

TEST_F(DialogFixture, AllTiedShowsDashesAndNoBadges) {
    Fill({20, 20, 20, 20});
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Rank(i), "-");
        EXPECT_FALSE(BadgeOn(i));
    }
    // The player's rank is 1 here as for everyone, yet a full tie must not count as a first place.
    EXPECT_FALSE(dialog->isPlayerFirstPlace);
}

// Two scores meet four rows: rows 0 and 1 are ranked, and the rest must be reset to dashes, with
// the last row's background off.
TEST_F(DialogFixture, FewerScoresThanRowsLeaveTheRestCleared) {
    Fill({10, 20});
    EXPECT_EQ(Rank(0), "1.");
    EXPECT_EQ(Rank(1), "2.");
    EXPECT_EQ(Rank(2), "-");
    EXPECT_EQ(dialog->playerNames[3]->text, "-");
    EXPECT_FALSE(dialog->BgSingle[3]->activeSelf());
}

TEST_F(DialogFixture, OneClickOfContinueIsBoundPerFill) {
    Fill({10, 20, 30, 40});
    Fill({10, 20, 30, 40});
    // A fill that only added its listener would leave two here, and one click would then complete
    // the tutorial twice.
    EXPECT_EQ(dialog->continueButton->onClick.Count(), 1u);
}

}  // namespace
