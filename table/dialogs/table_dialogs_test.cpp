/*
 * Builds the table's dialogs in a small world and checks what they show for given server results.
 * The fixture supplies the canvas, the texts, four seated players and a recorder for the analytics
 * events. A typical test builds a dialog, sets its paired or single layout, passes in a result and
 * reads the dialog's public fields. Animations, slides and deferred destruction need frames, which
 * Step runs at a fixed length. The GameOverRanking tests call plain functions and need no world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialog_templates.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/seats/player.hpp"

namespace {

using Game::GameOverDialog;
using Game::ScoreTableDialog;
using Records::GameOverResponse;
using Records::GamePointResponse;

// Counts the analytics events of a finished game.
struct AnalyticsRecorder : Analytics::AnalyticsDataSender {
    // The lists keep one entry for each call, so a test can check how often something was reported
    // as well as the value.
    int won = 0, lost = 0;
    std::vector<int> winsInARow;
    std::vector<int64_t> chips;
    void GameWonCountLogger() override { ++won; }
    void GameLostCountLogger() override { ++lost; }
    void ChipWonAmountLogger(int64_t amount) override { chips.push_back(amount); }
    // Overridden only to swallow the call; no test looks at the chips by room.
    void WonChipsByRoomLogger(const std::string&, int64_t) override {}
    void WinsInARowLogger(int n) override { winsInARow.push_back(n); }
};

// A table scene's dialog canvas with the texts, the session state and four
// seated players ("me" the user, "p1" to "p3"); the user is no VIP.
class TableDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        Widgets::RegisterWidgetTemplates();
        // Variables is shared by the whole process, so it is reset here and again in TearDown to
        // keep one test's user out of the next.
        Variables::Reset();
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        settingsFile_ = std::filesystem::path(::testing::TempDir()) / "okey_table_dialogs_settings.json";
        // A file left by an aborted run would otherwise supply stored settings to a test that
        // expects defaults.
        std::filesystem::remove(settingsFile_);
        world_->EmplaceService<engine::Settings>(*world_, settingsFile_);
        // The scene holds nothing but the dialog canvas, so each test builds just the dialog it
        // examines.
        world_->RegisterScene(3, "_SCENE_GAME", [](engine::World& w) { Dialogs::CreateDialogCanvas(w); });
        world_->LoadScene(3);
        Step();
        world_->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        world_->CreateObject("GameState").AddComponent<Game::GameState>();
        Records::UserModel user;
        user.id = "me";
        user.level = 7;
        // 300 of 1200 gives the level progress of 0.25 that the game-over test expects.
        user.experience = 300;
        user.nextLevelExp = 1200;
        Variables::Get().user = user;
        canvas_ = world_->Find("DialogCanvas", true);
        // The tests dereference canvas_ without a check, so a missing canvas has to stop the test
        // here.
        ASSERT_NE(canvas_, nullptr);
        for (int i = 0; i < 4; ++i) {
            auto& p = world_->CreateObject("Seat" + std::to_string(i)).AddComponent<Game::Player>();
            p.side = i;
            Records::PlayerResponse data;
            // The dialogs find a player's name by matching this id with the id in a result entry.
            // The ids are therefore the ones used in the Entry calls: "me" for seat 0, then "p1",
            // "p2" and "p3".
            data.id = i == 0 ? "me" : "p" + std::to_string(i);
            data.name = i == 0 ? "Ben" : "Oyuncu " + std::to_string(i);
            data.picURL = "pic/" + data.id;
            data.badgeID = -1;
            p.playerData = data;
            players_.push_back(&p);
        }
        analytics_ = std::make_shared<AnalyticsRecorder>();
        Analytics::AnalyticsDataSender::SetInstance(analytics_);
    }
    void TearDown() override {
        // The order matters: the shared recorder is unhooked first, the raw player pointers are
        // dropped before the world that owns the players, and the settings file goes only after
        // the world whose service was given it.
        Analytics::AnalyticsDataSender::SetInstance(nullptr);
        players_.clear();
        world_.reset();
        Variables::Reset();
        std::filesystem::remove(settingsFile_);
    }
    void Step(int frames = 1) {
        // A frame is a sixtieth of a second, so Step(30) is half a second of animation.
        for (int i = 0; i < frames; ++i) world_->Step(1.f / 60);
    }
    // The total is passed in and not summed from `points`, so a test can make the two disagree and
    // see which one a dialog shows.
    static GamePointResponse Entry(std::string id, int32_t total, int64_t money = 0, std::vector<int32_t> points = {}) {
        GamePointResponse e;
        e.id = std::move(id);
        e.total = total;
        e.money = money;
        e.points = std::move(points);
        return e;
    }
    static std::string El() { return LocalizationManager::Lookup("el").value_or("el"); }

    std::unique_ptr<engine::World> world_;
    std::filesystem::path settingsFile_;
    engine::SceneObject* canvas_ = nullptr;
    std::vector<Game::Player*> players_;
    std::shared_ptr<AnalyticsRecorder> analytics_;
};

// ------------------------------------------------------------ score table

const std::string& TextOf(const engine::Handle<engine::Label>& l) { return l->text; }
// A cell's background is the Image on the label's parent object, not on the label.
const engine::Sprite* CellSprite(const engine::Handle<engine::Label>& l) {
    return l->sceneObject().parent()->GetComponent<engine::Image>()->sprite.get();
}
// A hand is marked by enabling the Image behind its heading. `column` counts from 0 and must stay
// below the number of headings.
bool Marked(const ScoreTableDialog& d, int column) {
    return d.turnTexts[static_cast<size_t>(column)]->sceneObject().parent()->GetComponent<engine::Image>()->enabled();
}

TEST_F(TableDialogsTest, ScoreTableShowsOneColumnPerHandAndNeverMoreThanSeven) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "EndOfRound", true);
    d.setupScoreDialog("EŞSİZ", 5);
    for (int k = 0; k < ScoreTableDialog::kColumns; ++k) {
        EXPECT_EQ(TextOf(d.turnTexts[static_cast<size_t>(k)]), std::to_string(k + 1) + "." + El());
        // For five hands, columns 0 to 4 are in use. The headings of columns 5 and 6 keep their
        // text, "6." and "7." with the suffix, but fade to an alpha of 50/255 and their cells are
        // hidden.
        const bool used = k < 5;
        EXPECT_EQ(d.turnTextsGo[static_cast<size_t>(k)]->activeSelf(), used) << k;
        EXPECT_FLOAT_EQ(d.turnTexts[static_cast<size_t>(k)]->color.a, used ? 1.f : 50.f / 255.f) << k;
        EXPECT_EQ(d.roundScoresText_SingleMode[0][static_cast<size_t>(k)]->sceneObject().parent()->activeSelf(), used);
    }
    EXPECT_TRUE(d.singleModeDialog->activeSelf());
    EXPECT_FALSE(d.pairedModeDialog->activeSelf());
    // A table of more hands than columns shows all seven.
    d.setupScoreDialog("EŞLİ", 9);
    // Nine hands are cut to the seven columns that exist.
    EXPECT_EQ(d.visibleColumns(), 7);
    EXPECT_TRUE(d.pairedModeDialog->activeSelf());
    for (auto& cell : d.turnTextsGo) EXPECT_TRUE(cell->activeSelf());
}

TEST_F(TableDialogsTest, ScoreTableMarksTheNextOrTheLastHandAndFillsFinishedHands) {
    // `highlighter` selects the score board, otherwise the end-of-round table is built. After two
    // finished hands the end-of-round table marks column 2, the hand to come, while the board
    // marks column 1, the last one finished. With no finished hand the board marks nothing and the
    // other table marks column 0. Once all seven are finished, neither marks a column.
    struct Case {
        bool highlighter;
        int finished;
        int marked;  // -1: none
    } cases[] = {{false, 2, 2}, {true, 2, 1}, {true, 0, -1}, {false, 0, 0}, {false, 7, -1}, {true, 7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.highlighter) + " " + std::to_string(c.finished));
        auto& d = Game::BuildScoreTableDialog(*canvas_, "Scores", !c.highlighter);
        d.setupScoreDialog("EŞSİZ", 7);
        GameOverResponse r;
        // The entries are not in seat order: "me" comes second, so the user's row is row 1 in the
        // checks below.
        r.scores = {Entry("p1", 40, 0, {10, 20, 30, 40, 50, 60, 70}), Entry("me", 15, 0, {5, 6, 7, 8, 9, 10, 11}),
                    Entry("p2", 22, 0, {1, 2, 3, 4, 5, 6, 7}), Entry("p3", 80, 0, {2, 2, 2, 2, 2, 2, 2})};
        d.updateScoresOnTable(r, c.finished, players_);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(Marked(d, k), k == c.marked) << k;
        // The result carries points for seven hands, yet only finished ones are shown. With two
        // finished, the user's row reads 5, 6 and then dashes.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(TextOf(d.roundScoresText_SingleMode[1][static_cast<size_t>(k)]),
                      k < c.finished ? std::to_string(5 + k) : "-");
        // The total is the one the server sent. The user's seven points add up to 56, so a table
        // that summed them would fail here.
        EXPECT_EQ(TextOf(d.totalScoreSingleTexts[1]), "15");
        EXPECT_EQ(TextOf(d.playerNameTexts[1]), "Ben");
        // The user's row is green, the others gray.
        EXPECT_EQ(CellSprite(d.roundScoresText_SingleMode[1][0]), d.miniGreenBg.get());
        EXPECT_EQ(CellSprite(d.roundScoresText_SingleMode[0][0]), d.miniGrayBg.get());
        EXPECT_EQ(d.rowBg_SingleMode[1]->GetChild(0)->GetComponent<engine::Image>()->sprite, d.GreenBg);
        if (c.highlighter) {
            EXPECT_EQ(d.highlighter->row, 1);
        }
        // Each case builds a dialog of its own; the frame after Destroy lets the old one go before
        // the next is built.
        world_->Destroy(d.sceneObject());
        Step();
    }
}

TEST_F(TableDialogsTest, PairedScoreTableSumsTeamsAndColoursTheUsersTeam) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "Scores", true);
    d.setupScoreDialog("EŞLİ", 3);
    GameOverResponse r;
    // Teams are neighbouring entries: the first two form row 0, the last two row 1. The user is in
    // the last entry, so row 1 is the one to turn green.
    r.scores = {Entry("p1", 100, 0, {40, 60}), Entry("p2", 30, 0, {10, 20}), Entry("p3", 12, 0, {2, 10}),
                Entry("me", 50, 0, {20, 30})};
    d.updateScoresOnTable(r, 2, players_);
    // 100 + 30 makes 130 and 12 + 50 makes 62.
    EXPECT_EQ(TextOf(d.totalScorePairTexts[0]), "130");
    EXPECT_EQ(TextOf(d.totalScorePairTexts[1]), "62");
    // Single hands are added in the same way: 40 + 10 for the first team's first hand, 10 + 30 for
    // the second team's second hand. The third hand is not finished and stays a dash.
    EXPECT_EQ(TextOf(d.roundScoresText_PairedMode[0][0]), "50");
    EXPECT_EQ(TextOf(d.roundScoresText_PairedMode[1][1]), "40");
    EXPECT_EQ(TextOf(d.roundScoresText_PairedMode[1][2]), "-");
    EXPECT_EQ(CellSprite(d.roundScoresText_PairedMode[1][0]), d.miniGreenBg.get());
    EXPECT_EQ(CellSprite(d.totalScorePairTexts[1]), d.miniGreenBg.get());
    EXPECT_EQ(CellSprite(d.roundScoresText_PairedMode[0][0]), d.miniGrayBg.get());
    // The checked background picture is the second child of a paired row, where a single row has
    // it as the first.
    EXPECT_EQ(d.rowBg_PairedMode[1]->GetChild(1)->GetComponent<engine::Image>()->sprite, d.GreenBg);
    EXPECT_TRUE(d.rowBg_PairedMode[0]->activeSelf());
    EXPECT_FALSE(d.rowBg_SingleMode[0]->activeSelf());
}

// What the server may send short or long: the table fills what it has.
TEST_F(TableDialogsTest, ScoreTableFillsOnlyTheCellsItHasForShortOrLongResults) {
    auto& single = Game::BuildScoreTableDialog(*canvas_, "Single", false);
    single.setupScoreDialog("EŞSİZ", 9);
    GameOverResponse r;
    // Two entries only, one of a player who left, points shorter and longer
    // than the hands played, more hands than columns.
    r.scores = {Entry("gone", 7, 0, {7}), Entry("me", 90, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9})};
    single.updateScoresOnTable(r, 9, players_);
    // No seated player has the id "gone", so the name is a dash, but the points that came with the
    // entry are still shown.
    EXPECT_EQ(TextOf(single.playerNameTexts[0]), "-");
    EXPECT_EQ(TextOf(single.roundScoresText_SingleMode[0][0]), "7");
    EXPECT_EQ(TextOf(single.roundScoresText_SingleMode[0][1]), "-");
    // The ninth hand has no column: the last cell holds the seventh point, and points 8 and 9 are
    // left out.
    EXPECT_EQ(TextOf(single.roundScoresText_SingleMode[1][6]), "7");
    // A row without any entry is left empty, unlike the dash of an entry whose player is unknown.
    EXPECT_EQ(TextOf(single.totalScoreSingleTexts[2]), "");
    // Nine finished hands would put the highlighter at column 8; it stops at the last column, 6.
    EXPECT_EQ(single.highlighter->column, 6);

    auto& paired = Game::BuildScoreTableDialog(*canvas_, "Paired", true);
    paired.setupScoreDialog("EŞLİ", 2);
    // With three entries the second team is "p2" alone, so its total is 3, while the first team
    // has 5 + 9 = 14.
    r.scores = {Entry("me", 5, 0, {5}), Entry("p1", 9, 0, {4, 5}), Entry("p2", 3, 0, {3})};
    paired.updateScoresOnTable(r, 2, players_);
    EXPECT_EQ(TextOf(paired.totalScorePairTexts[0]), "14");
    EXPECT_EQ(TextOf(paired.totalScorePairTexts[1]), "3");
    // Only "p1" has a second hand, so the team's cell shows that 5 alone. When neither member has
    // points for a hand, the cell is a dash.
    EXPECT_EQ(TextOf(paired.roundScoresText_PairedMode[0][1]), "5");
    EXPECT_EQ(TextOf(paired.roundScoresText_PairedMode[1][1]), "-");
    // An empty result must also clear the totals left by the previous update.
    paired.updateScoresOnTable(GameOverResponse{}, 0, players_);
    EXPECT_EQ(TextOf(paired.totalScorePairTexts[0]), "");
}

TEST_F(TableDialogsTest, ScoreBoardNamesTheSeatedPlayers) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "Scores", false);
    Records::TableUsersResponse users;
    Records::PlayerResponse a, b, nameless;
    a.id = "a";
    a.name = "Ayşe";
    b.id = "b";
    b.name = "Can";
    nameless.id = "c";
    // The default-made entry in the middle takes up no row: "Can" lands in row 1, not row 2. A
    // player with an id but no name gets a dash.
    users.players = {a, Records::PlayerResponse{}, b, nameless};
    d.setupScoreDialog("EŞSİZ", 3);
    d.updateScoresOnTable(users);
    EXPECT_EQ(TextOf(d.playerNameTexts[0]), "Ayşe");
    EXPECT_EQ(TextOf(d.playerNameTexts[1]), "Can");
    EXPECT_EQ(TextOf(d.playerNameTexts[2]), "-");
    EXPECT_EQ(TextOf(d.playerNameTexts[3]), "");
    d.setupScoreDialog("EŞLİ", 3);
    users.players = {a, b, nameless};
    d.updateScoresOnTable(users);
    EXPECT_EQ(TextOf(d.playerNameTexts[2]), "-");
    // The fourth player is missing here as well, but the paired layout fills the place with a dash
    // where the single layout left it empty.
    EXPECT_EQ(TextOf(d.playerNameTexts[3]), "-");
}

TEST_F(TableDialogsTest, ScoreBoardButtonAsksOnceUntilTheAnswer) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "Scores", false);
    auto& button = engine::ui::CreateButton(*canvas_, "ScoreBoardButton", "", {10, 10});
    d.scoreBoardButton = button.HandleAs<engine::Selectable>();
    int asked = 0;
    d.requestScoreBoard = [&] { ++asked; };
    d.DisplayScoreBoard();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(button.interactable);
}

// -------------------------------------------------------------- game over

TEST(GameOverRanking, PlacesFollowEqualNeighbours) {
    // Equal neighbours share a place and the next different total takes the next number, so 120,
    // 250, 250, 400 gives 1, 2, 2, 3 and not 1, 2, 2, 4. Four equal totals give 0 for everyone,
    // meaning no placing. An empty list gives an empty one.
    struct Case {
        std::vector<int32_t> totals;
        std::vector<int> ranks;
    } cases[] = {
        {{120, 250, 250, 400}, {1, 2, 2, 3}}, {{120, 250, 400, 400}, {1, 2, 3, 3}},
        {{120, 120, 250, 400}, {1, 1, 2, 3}}, {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{5, 5, 5, 5}, {0, 0, 0, 0}},         {{10, 20}, {1, 2}},
        {{10}, {1}},                          {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Game::GameOverRanks(c.totals), c.ranks);
}

TEST(GameOverRanking, SecondPlaceNeedsChipsUnlessItIsLast) {
    // ranks[i] and money[i] describe the same entry. In the first case the second place is entry 1
    // and has no chips, so it is not shown; in the second case the same entry has chips and is.
    struct Case {
        std::vector<int> ranks;
        std::vector<int64_t> money;
        bool shown;
    } cases[] = {
        {{1, 2, 3, 4}, {100, 0, 0, 0}, false},
        {{1, 2, 3, 4}, {100, 3000000000LL, 0, 0}, true},  // above the 32-bit range still counts
        {{1, 2, 2, 3}, {100, 10, 0, 0}, false},           // the last second place decides
        {{1, 1, 1, 2}, {10, 10, 10, 0}, true},            // the only second place is the last entry
        {{1, 2}, {10, 0}, true},
        // A second place that runs to the end: the one before the last entry decides.
        {{1, 1, 2, 2}, {10, 10, 0, 0}, false},
        {{1, 2, 2, 2}, {10, 0, 0, 0}, false},
        {{1, 1, 2, 2}, {10, 10, 500, 0}, true},
        {{1, 2, 2, 2}, {10, 0, 500, 0}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Game::SecondPlaceShown(c.ranks, c.money), c.shown);
}

// A next-level value of 0 gives 0 instead of a division, and the result is held between 0 and 1:
// 5000 of 1200 is a full bar, and -5 of 100 an empty one.
TEST(GameOverRanking, LevelProgressGuardsAnUnknownNextLevel) {
    EXPECT_FLOAT_EQ(Game::LevelProgress(300, 1200), 0.25f);
    EXPECT_FLOAT_EQ(Game::LevelProgress(300, 0), 0.f);
    EXPECT_FLOAT_EQ(Game::LevelProgress(5000, 1200), 1.f);
    EXPECT_FLOAT_EQ(Game::LevelProgress(-5, 100), 0.f);
}

TEST_F(TableDialogsTest, UserWinningASingleGameGetsTheSackTheCoinsAndTheFireworks) {
    // The coins at the end of this test come from the spawner, so it has to be in the world.
    world_->CreateObject("CoinSpawner").AddComponent<CoinSpawner>();
    auto& d = Game::BuildGameOverDialog(*canvas_);
    d.gameOverDialogSetup("EŞSİZ");
    GameOverResponse r;
    r.isGameEnded = true;
    r.scores = {Entry("me", 120, 5000), Entry("p1", 250, 1000), Entry("p2", 250, 500), Entry("p3", 400, 0)};
    d.updateGameOverDialogData(r, players_);
    ASSERT_EQ(GameOverDialog::instance(), &d) << "the dialog of the scene once it runs";
    const auto& rows = d.singleRows;
    EXPECT_EQ(rows[0].rank->text, "1.");
    EXPECT_EQ(rows[1].rank->text, "2.");
    // The two totals of 250 share second place, which makes the fourth entry third.
    EXPECT_EQ(rows[3].rank->text, "3.");
    EXPECT_EQ(rows[0].chips->text, "5,000");
    EXPECT_EQ(rows[0].chipsPicture->sprite, d.moneySackImage);
    EXPECT_TRUE(rows[0].chipsPicture->enabled());
    EXPECT_EQ(rows[1].badge->sprite, d.secondPlaceBadge);
    EXPECT_TRUE(d.isPlayerFirstPlace);
    EXPECT_EQ(d.typeOfcoinAnimationToBePlayed, GameOverDialog::coinAnimationType::COIN_MEDIUM_ANIMATION);
    // The coins start from the chips picture in the user's own row, here row 0.
    EXPECT_EQ(d.coinSpawnPoint.Get(), &rows[0].chipsPicture->sceneObject());
    EXPECT_TRUE(rows[0].background->GetChild(0)->activeSelf());  // the user's highlight
    EXPECT_FALSE(rows[1].background->GetChild(0)->activeSelf());
    EXPECT_TRUE(d.progressLevelDisplayer[0]->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(d.progressLevelDisplayer[0]->value(), 0.25f);
    EXPECT_EQ(analytics_->won, 1);
    EXPECT_EQ(analytics_->chips, std::vector<int64_t>{5000});

    // The END_GAME award stores the flight; the row animation's last event
    // sets off the fireworks and the coins.
    auto& money = world_->CreateObject("MoneyLabel");
    d.setupSpawnCoinAnimation(d.coinSpawnPoint.Get(), &money);
    auto* inflater = d.sceneObject().GetComponent<Game::GameOverRowInflaterTriggerScript>();
    // Waits at most 240 frames, four seconds, and stops as soon as the third particle effect
    // plays. If it never does, the loop still ends and the checks below fail.
    for (int i = 0; i < 240 && !inflater->particleObject3->isPlaying(); ++i) Step();
    EXPECT_TRUE(d.animator->IsInState("Row3"));
    EXPECT_GT(inflater->particleObject->particleCount(), 0);
    // The coins need some frames after the event before one can be found in the world.
    Step(30);
    EXPECT_NE(world_->Find("Coin", false), nullptr) << "coins fly to the money label";
}

TEST_F(TableDialogsTest, SecondPlaceWithoutChipsAndAllEqualTotalsShowNoPlaceBadges) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    d.gameOverDialogSetup("EŞSİZ");
    GameOverResponse r;
    // The user is second with no chips and is not the last entry, so badge and chips picture stay
    // hidden while the rank text still says "2.".
    r.scores = {Entry("p1", 10, 900), Entry("me", 20, 0), Entry("p2", 30), Entry("p3", 40)};
    d.updateGameOverDialogData(r, players_);
    EXPECT_FALSE(d.singleRows[1].badge->enabled());
    EXPECT_FALSE(d.singleRows[1].chipsPicture->enabled());
    EXPECT_EQ(d.singleRows[1].rank->text, "2.");
    EXPECT_EQ(d.typeOfcoinAnimationToBePlayed, GameOverDialog::coinAnimationType::COIN_NO_ANIMATION);
    EXPECT_EQ(analytics_->lost, 1);

    // Four equal totals rank as 0, which the rows show as a dash without a badge.
    r.scores = {Entry("me", 50), Entry("p1", 50), Entry("p2", 50), Entry("p3", 50)};
    d.updateGameOverDialogData(r, players_);
    for (const auto& row : d.singleRows) {
        EXPECT_EQ(row.rank->text, "-");
        EXPECT_FALSE(row.badge->enabled());
    }
    EXPECT_FALSE(d.isPlayerFirstPlace);
    // Nothing flies without a placing.
    auto& money = world_->CreateObject("MoneyLabel");
    d.setupSpawnCoinAnimation(&d.sceneObject(), &money);
    // With a spawner present, the missing coin below can only come from the dialog declining to
    // start the flight.
    world_->CreateObject("CoinSpawner").AddComponent<CoinSpawner>();
    d.playCoinAnimation();
    Step(10);
    EXPECT_EQ(world_->Find("Coin", false), nullptr);
}

TEST_F(TableDialogsTest, WinsInARowAreCountedInFivesAndALossResetsThem) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    d.gameOverDialogSetup("EŞSİZ");
    GameOverResponse win, loss;
    win.scores = {Entry("me", 1, 10), Entry("p1", 2), Entry("p2", 3), Entry("p3", 4)};
    loss.scores = {Entry("p1", 1, 10), Entry("me", 2), Entry("p2", 3), Entry("p3", 4)};
    // Five wins give a single report with the value 5; wins one to four report nothing.
    for (int i = 0; i < 5; ++i) d.updateGameOverDialogData(win, players_);
    EXPECT_EQ(analytics_->winsInARow, std::vector<int>{5});
    d.updateGameOverDialogData(loss, players_);
    EXPECT_EQ(d.numberOfWinsInARow, 0);
    // Counting from zero again, four wins stay short of five, so the list keeps its one entry.
    for (int i = 0; i < 4; ++i) d.updateGameOverDialogData(win, players_);
    EXPECT_EQ(analytics_->winsInARow, std::vector<int>{5});
}

TEST_F(TableDialogsTest, PairedGameOverWithEqualTeamsStillCountsTheUsersTeamFirst) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    d.gameOverDialogSetup("EŞLİ");
    EXPECT_TRUE(d.pairedModeDialog->activeSelf());
    GameOverResponse r;
    // Both teams reach 150, so neither gets a place or a badge. The user's team is the first in
    // the result and still counts as the winner, unlike the single game, where equal totals leave
    // isPlayerFirstPlace false.
    r.scores = {Entry("p1", 100, 700), Entry("me", 50, 700), Entry("p2", 75), Entry("p3", 75)};
    d.updateGameOverDialogData(r, players_);
    EXPECT_EQ(d.pairedRows[0].points->text, "150");
    EXPECT_EQ(d.pairedRows[1].points->text, "150");
    EXPECT_EQ(d.pairedRows[0].rank->text, "-");
    EXPECT_FALSE(d.pairedRows[0].badge->enabled());
    EXPECT_TRUE(d.isPlayerFirstPlace);
    EXPECT_TRUE(d.pairedRows[0].background->GetChild(0)->activeSelf());
    EXPECT_EQ(analytics_->won, 1);

    // Now 30 stands against 150 and the user is in the second team. The same dialog is filled
    // again, so the highlight also has to leave row 0.
    r.scores = {Entry("p1", 10, 700), Entry("p2", 20, 700), Entry("p3", 75), Entry("me", 75)};
    d.updateGameOverDialogData(r, players_);
    EXPECT_EQ(d.pairedRows[0].rank->text, "1.");
    EXPECT_EQ(d.pairedRows[1].rank->text, "2.");
    EXPECT_EQ(d.pairedRows[0].badge->sprite, d.firstPlaceBadge);
    EXPECT_FALSE(d.isPlayerFirstPlace);
    EXPECT_TRUE(d.pairedRows[1].background->GetChild(0)->activeSelf());
    EXPECT_FALSE(d.pairedRows[0].background->GetChild(0)->activeSelf());
    EXPECT_EQ(analytics_->lost, 1);
}

TEST_F(TableDialogsTest, GameOverShortResultAndMissingPlayerFillWhatTheyCan) {
    Variables::Get().user->nextLevelExp = 0;  // an unknown next level
    auto& d = Game::BuildGameOverDialog(*canvas_);
    d.gameOverDialogSetup("EŞSİZ");
    GameOverResponse r;
    // Two entries for four rows: the unknown player gets a dash for a name but keeps the first
    // place, and the rows without an entry show a dash as rank.
    r.scores = {Entry("gone", 10, 50), Entry("me", 20)};
    d.updateGameOverDialogData(r, players_);
    EXPECT_EQ(d.playerNames[0]->text, "-");
    EXPECT_EQ(d.singleRows[0].rank->text, "1.");
    EXPECT_EQ(d.singleRows[2].rank->text, "-");
    EXPECT_FLOAT_EQ(d.progressLevelDisplayer[1]->value(), 0.f);
    d.gameOverDialogSetup("EŞLİ");
    // One entry fills half of the first team. The second team has nobody, so its points are 0 and
    // its chips a dash.
    r.scores = {Entry("me", 20, 5)};
    d.updateGameOverDialogData(r, players_);
    EXPECT_EQ(d.pairedRows[0].points->text, "20");
    EXPECT_EQ(d.pairedRows[1].points->text, "0");
    EXPECT_EQ(d.pairedRows[1].chips->text, "-");
}

TEST_F(TableDialogsTest, GameOverCountDownShowsTheSecondsLargeAndResetsWhenHidden) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    const std::string text = LocalizationManager::Lookup("game_gameOverCountDown").value();
    d.updateGameOverDialogData(GameOverResponse{}, players_);
    d.updateRemainingSecondsToStart("7");
    // The seconds are wrapped in rich-text marks for size and colour, which are part of the
    // label's text and so of the comparison.
    EXPECT_EQ(d.countDownSecondsDisplayerText->text, text + " <#ffff><size=85>7</size></color> saniye");
    d.Dismiss();
    EXPECT_FALSE(d.sceneObject().activeSelf());
    // Hiding the dialog puts back the plain text, so the old seconds are not there when it is next
    // shown.
    EXPECT_EQ(d.countDownSecondsDisplayerText->text, text);
    EXPECT_FALSE(d.coinSpawnPoint.Get());
}

// ------------------------------------------------------ information dialogs

TEST_F(TableDialogsTest, StartGameDialogFollowsTheCountDownUntilClosedByItsButton) {
    auto& d = Game::BuildStartGameInfoDialog(*canvas_);
    // The arguments are the seconds, whether the user may leave, and whether the game-over dialog
    // is up. The count-down itself opens the dialog, which its builder leaves hidden.
    d.OnCountDown("9", false, false);
    EXPECT_TRUE(d.sceneObject().activeSelf());
    EXPECT_FALSE(d.leaveTableButton->activeSelf());
    EXPECT_EQ(d.countDownSecondsDisplayerText->text, "9");
    EXPECT_FALSE(d.waitingForPlayersText->sceneObject().activeSelf());
    d.OnCountDown("8", true, false);
    EXPECT_TRUE(d.leaveTableButton->activeSelf());
    // Not over the game-over dialog.
    d.Dismiss();
    d.OnCountDown("7", true, true);
    EXPECT_FALSE(d.sceneObject().activeSelf());
    // A dialog closed by Dismiss opens again with the next count-down; one closed by DismissButton
    // does not. The label therefore keeps the "6" set here when the "5" arrives.
    d.OnCountDown("6", true, false);
    d.DismissButton();
    d.OnCountDown("5", false, false);
    EXPECT_FALSE(d.sceneObject().activeSelf());
    EXPECT_EQ(d.countDownSecondsDisplayerText->text, "6");
    EXPECT_FALSE(d.leaveTableButton->activeSelf()) << "the leave button still follows the server";
}

TEST_F(TableDialogsTest, StartGameDialogShowsTheTableRules) {
    auto& d = Game::BuildStartGameInfoDialog(*canvas_);
    d.updateKatlamaliText(true);
    d.updateYardimliText("YARDIMSIZ", LocalizationManager::Lookup("yardimsiz").value());
    d.updateRoundCountInfo(1, 5);
    EXPECT_EQ(d.katlamaliInfoText->text, LocalizationManager::Lookup("raisable").value());
    // Red stands for raisable in one picture and for no help in the other, so the colour does not
    // follow a plain on or off.
    EXPECT_EQ(d.raisable->sprite, d.red);
    EXPECT_EQ(d.withHelp->sprite, d.red);
    EXPECT_EQ(d.roundCountInfo->text, "1 / 5");
    d.updateKatlamaliText(false);
    // The picture depends on the first argument alone; the wording "x" has no effect on it.
    d.updateYardimliText("YARDIMLI", "x");
    EXPECT_EQ(d.katlamaliInfoText->text, LocalizationManager::Lookup("katlamasiz").value());
    EXPECT_EQ(d.raisable->sprite, d.green);
    EXPECT_EQ(d.withHelp->sprite, d.green);
}

TEST_F(TableDialogsTest, SettingsPanelStartsFromTheStoreAndStoresEveryChange) {
    // A stored 1 means the sound is off: the switch shows State false on page 1 and the listener
    // volume drops to 0. The chat setting is reversed in the same way.
    PlayerPreferences::Get().SaveAudio(1);
    PlayerPreferences::Get().SaveShowGlobalChat(1);
    // The audio output outlives the test's world, so the volume is raised first to make the drop
    // to 0 visible.
    engine::audio::Output().SetListenerVolume(1);
    auto& d = Game::BuildGameSettingsDialog(*canvas_);
    Step(2);
    ASSERT_TRUE(d.audio.Get());
    EXPECT_FALSE(d.audio->State);
    EXPECT_EQ(d.audio->slider->currentPage(), 1);
    // Nothing was stored for invitations, so this is the default, and it is on.
    EXPECT_TRUE(d.invite->State);
    EXPECT_FALSE(d.globalChat->State);
    EXPECT_FLOAT_EQ(engine::audio::Output().listenerVolume(), 0.f);
    // State 0 switches the sound on: 0 is stored and the volume returns to 1 at once.
    d.audio->SetState(0);
    EXPECT_EQ(PlayerPreferences::Get().GetAudio(), 0);
    EXPECT_FLOAT_EQ(engine::audio::Output().listenerVolume(), 1.f);
    d.invite->SetState(1);
    EXPECT_EQ(PlayerPreferences::Get().GetInvite(), 1);

    // Slides in by its width and out again, then leaves the canvas.
    const float rest = d.dialogRectTransform->anchoredPosition().x;
    d.Show();
    EXPECT_TRUE(d.backgroundTouchEventsBlocker->activeSelf());
    Step(30);
    // The panel rests outside by its own width, so being open means lying that width to the left
    // of its resting place.
    EXPECT_NEAR(d.dialogRectTransform->anchoredPosition().x, rest - d.dialogRectTransform->size().x, 1);
    d.Dismiss();
    Step(20);
    // After 20 frames the panel is within 30 units of its resting place; the parent and the
    // blocker are checked only ten frames later, when the slide is over.
    EXPECT_GT(d.dialogRectTransform->anchoredPosition().x, rest - 30);
    Step(10);
    EXPECT_EQ(d.sceneObject().parent()->name(), "DialogContainer");
    EXPECT_FALSE(d.backgroundTouchEventsBlocker->activeSelf());
}

TEST_F(TableDialogsTest, LevelUpShowsTheGiftAndCountsTheLevelUp) {
    auto& d = Game::BuildLevelUpDialog(*canvas_);
    Records::LevelUpResponse up;
    up.level = 5;
    up.experience = 50;
    up.nextLevelExp = 200;
    up.award = {2500, "0"};
    d.updateLevelUpDialog(up);
    EXPECT_TRUE(d.chipGiftText->sceneObject().parent()->activeSelf());
    EXPECT_FALSE(d.VIPGiftText->sceneObject().parent()->activeSelf());
    EXPECT_EQ(d.chipGiftText->text, "2500 Çip");
    // The label starts at the level before the new one, 5 - 1 = 4, and an event of the animation
    // changes it to 5 within the 90 frames below.
    EXPECT_EQ(d.levelText->text, "4");
    d.sceneObject().SetActive(true);
    Step(90);  // the animation's events
    EXPECT_EQ(d.levelText->text, "5");
    // The effect may have stopped emitting by now, so particles that are still alive count as
    // well.
    EXPECT_TRUE(d.starParticles->isPlaying() || d.starParticles->particleCount() > 0);

    // With "2" in place of "0" neither gift is shown, so the chip gift from the first update has
    // to be hidden again.
    up.award = {3, "2"};
    d.updateLevelUpDialog(up);
    EXPECT_FALSE(d.chipGiftText->sceneObject().parent()->activeSelf());
    EXPECT_FALSE(d.VIPGiftText->sceneObject().parent()->activeSelf());
}

}  // namespace
