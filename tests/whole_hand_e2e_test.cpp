// A whole online session end to end, headless, on the loopback fakes: the
// guest login against the REST fake, then the scripted game server of
// tests/whole_hand_script.hpp from the main menu through the rooms, the
// seat, two hands of four seats and the game's end back to the main menu
// (tests/whole_hand_session.hpp plays it). The player's part is only
// pointer input (taps on buttons, drags of tiles) through the engine's
// input; the server's part is the script's frames. Every frame the client
// sends is checked against the script (command, fields, order) and nothing
// else may be sent; nothing may be logged at error level but the protocol
// layer's own line for each throw request.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/net/records/records.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_object.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/whole_hand_session.hpp"

namespace {

namespace wh = okeytest::whole_hand;
using Network::Commands;
using wh::Step;

class WholeHandE2E : public ::testing::Test {
protected:
    void Play(std::vector<Step> script) {
        dir_ = okeytest::FreshTestFolder();
        session_ = std::make_unique<wh::Session>(std::move(script), dir_);
        ASSERT_TRUE(session_->Start()) << session_->error();
    }
    void TearDown() override {
        for (const auto& line : notBuilt_.Lines()) ADD_FAILURE() << "the client reached a default: " << line;
        session_.reset();
    }

    wh::Session& S() { return *session_; }
    Game::TableDialogs& Dialogs() {
        auto* d = S().Dialogs();
        EXPECT_NE(d, nullptr);
        return *d;
    }

    // After the last step: nothing sent beyond the script, and nothing
    // logged at error level but the line of each throw request.
    void ExpectNoMoreRequestsAndNoErrors() {
        S().Frames(120);
        const auto all = S().Requests();
        for (size_t i = S().checked(); i < all.size(); ++i)
            ADD_FAILURE() << "unexpected request " << all[i].cmd << " " << all[i].body;
        const auto errors = wh::SortErrorLines(log_.Lines(spdlog::level::err));
        for (const auto& line : errors.others) ADD_FAILURE() << "logged at error level: " << line;
        EXPECT_EQ(errors.throwRequests, wh::UserThrows(S().script()));
    }

    // Keeps a picture of the screen when OKEY_SCREENSHOT_DIR is set.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        okeytest::RenderInLanguage(S().world(), dir, "whole_hand_" + name);
    }

    // How often the analytics sink of the session has the app event `event`.
    size_t AppEvents(const std::string& event) const { return okeytest::EventsLogged(dir_ / "analytics.jsonl", event); }

    bool Shown(const char* name) {
        auto* o = S().world().Find(name, true);
        return o && o->activeInHierarchy();
    }

    engine::log::Capture log_;
    // Outlives the session: its sink goes once the client's threads are gone.
    okeytest::NotBuiltWatch notBuilt_;
    std::filesystem::path dir_;
    std::unique_ptr<wh::Session> session_;
};

// Plays the script through a step; stops the test when it failed.
#define PLAY(...) ASSERT_TRUE(S().PlayThrough(__VA_ARGS__)) << S().error()

TEST_F(WholeHandE2E, FromTheLoginThroughTwoHandsBackToTheMainMenu) {
    Play(wh::Script());
    // Login and lobby.
    PLAY(Commands::CCU, Step::From::Client);
    EXPECT_EQ(S().Scene(), "_SCENE_MAINMENU");
    // The user watches first: the rack has no controls of a seated user.
    PLAY(Commands::TABLE_USERS);
    ASSERT_TRUE(S().RunUntil([&] { return S().Scene() == "_SCENE_GAME" && S().Table() && Game::TableDialogs::instance(); }))
        << S().Scene();
    S().Frames(30);
    EXPECT_FALSE(S().Table()->PlayerHasSat());
    for (const char* name : {"PlaceSerialButton", "PlaceDoublyButton", "TakeBackButton", "AutoAddButton", "SerialInfo"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(Shown("SitButton_South"));
    Shot("watching");
    // Then sits down: the controls come.
    PLAY(Commands::TABLE_USERS);
    ASSERT_TRUE(S().Table()->PlayerHasSat());
    for (const char* name : {"PlaceSerialButton", "PlaceDoublyButton", "TakeBackButton", "AutoAddButton", "SerialInfo"})
        EXPECT_TRUE(Shown(name)) << name;

    // The start-game dialog counts down; the last second forbids leaving.
    PLAY(Commands::COUNT_DOWN);
    auto& start = *Dialogs().startGameInfo;
    EXPECT_TRUE(start.sceneObject().activeSelf());
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "3");
    EXPECT_TRUE(start.leaveTableButton->activeSelf());
    EXPECT_EQ(start.roundCountInfo->text, "1 / 2");
    EXPECT_EQ(start.betInfoText->text, Utils::FormatMoney(wh::kBet));
    PLAY(Commands::COUNT_DOWN);
    PLAY(Commands::COUNT_DOWN);
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "1");
    EXPECT_FALSE(start.leaveTableButton->activeSelf());

    // Hand 1.
    PLAY(Commands::START_GAME);
    EXPECT_FALSE(start.sceneObject().activeSelf());
    EXPECT_EQ(S().Rack()->TilesInHand().size(), 22u);
    // West's tile was in flight when the client went to the background: it
    // lies on the pile the user takes from.
    PLAY(Commands::APP_ON_FOREGROUND, Step::From::Client);
    auto* yellow7 = S().Tile(TileType::YELLOW, 7);
    auto* westPile = Game::GameManager::PileTiles(S().world().Find("westPlayerTilePlaceArea"));
    ASSERT_NE(westPile, nullptr);
    EXPECT_EQ(yellow7->sceneObject().parent(), westPile) << "landed on resume";
    PLAY(Commands::BOARD_CARDS);  // east's opening
    ASSERT_EQ(S().Board(1)->perList.size(), 1u);

    // The user takes west's tile back: the deck opens again, lit.
    PLAY(Commands::PULL_CARD_FROM_PLAYER);
    EXPECT_GE(S().SlotOf(yellow7), 0);
    PLAY(Commands::TAKE_BACK);
    S().Frames(30);
    EXPECT_EQ(yellow7->sceneObject().parent(), westPile);
    auto* table = S().Table();
    auto* cover = S().world().Find("numberOfTilesLeftOnDeckDisplayer");
    EXPECT_FALSE(cover->GetComponent<engine::CanvasGroup>()->blocksRaycasts) << "the deck is open";
    EXPECT_TRUE(table->deckLight->activeSelf());
    EXPECT_FALSE(table->throwAreaLight->activeSelf());
    PLAY(Commands::PULL_CARD_FROM_DECK);  // drawn from the deck instead
    EXPECT_GE(S().SlotOf(S().Tile(TileType::BLACK, 10)), 0);

    PLAY(Commands::BOARD_CARDS);  // the user's opening
    EXPECT_EQ(S().Board(0)->perList.size(), 3u);
    EXPECT_EQ(table->GetPlayers()[0]->perTotalText->text, "122") << "a raisable table shows the total";
    // The raised limits show under the rack.
    PLAY(Commands::GAME_LIMITS);
    EXPECT_EQ(table->Text(Game::TableLabel::serialLimitText)->text, "123");
    EXPECT_EQ(table->doubleLimitText->text, "7");
    Shot("raised_limits");
    PLAY(Commands::ADD_CARD);
    EXPECT_EQ(S().Board(0)->GetPerById(2)->tileObjects.size(), 5u) << "BLUE 9 to 13";
    PLAY(Commands::ADD_CARD);
    EXPECT_EQ(S().Board(1)->GetPerById(0)->tileObjects[1].Get(), S().Tile(TileType::RED, 7));
    EXPECT_GE(S().SlotOf(S().Tile(TileType::RED, 5)), 0) << "the okey came to the rack";

    // West finishes hand 1: the end-of-round table with the next count-down.
    EXPECT_EQ(AppEvents("play_hand"), 0u);
    PLAY(Commands::GAME_OVER);
    EXPECT_EQ(AppEvents("play_hand"), 1u) << "the round's end, at the analytics sink";
    auto& round = *Dialogs().endOfRoundScoreTable;
    EXPECT_TRUE(round.sceneObject().activeSelf());
    EXPECT_FALSE(Dialogs().gameOver->sceneObject().activeSelf());
    EXPECT_EQ(round.playerNameTexts[1]->text, "Ben");
    EXPECT_EQ(round.roundScoresText_SingleMode[1][0]->text, "46");
    EXPECT_EQ(round.roundScoresText_SingleMode[1][1]->text, "-");
    PLAY(Commands::COUNT_DOWN);
    EXPECT_EQ(round.secondsRemainingText->text, "5");

    // Hand 2 and the score board.
    PLAY(Commands::START_GAME);
    EXPECT_FALSE(round.sceneObject().activeSelf());
    PLAY(Commands::GET_SCOREBOARD);
    auto& board = *Dialogs().scoreBoard;
    EXPECT_TRUE(board.sceneObject().activeSelf());
    EXPECT_EQ(board.totalScoreSingleTexts[0]->text, "-101");
    EXPECT_EQ(board.roundScoresText_SingleMode[3][0]->text, "202");
    Shot("score_board");
    EXPECT_TRUE(S().world().Find("ScoreBoardButton")->GetComponent<engine::Button>()->IsInteractable())
        << "usable again once the answer is in";

    // North finishes: the game-over dialog ranks the seats with their chips.
    PLAY(Commands::GAME_OVER);
    auto& over = *Dialogs().gameOver;
    ASSERT_TRUE(over.sceneObject().activeSelf());
    EXPECT_EQ(AppEvents("play_hand"), 1u) << "the table's last hand ends the game, no round";
    EXPECT_EQ(over.playerNames[0]->text, "Zeynep");
    EXPECT_EQ(over.singleRows[1].rank->text, "2.");
    EXPECT_EQ(over.playerNames[1]->text, "Ben");
    EXPECT_EQ(over.singleRows[1].chips->text, "1,000");
    PLAY(Commands::COUNT_DOWN);
    EXPECT_NE(over.countDownSecondsDisplayerText->text.find("10"), std::string::npos);
    S().Frames(120);  // the rows have grown in
    EXPECT_EQ(over.singleRows[2].rank->text, "3.");
    Shot("game_over");

    // The user leaves: the server's answer takes the table away, to the
    // rooms and from there back to the main menu.
    PLAY(Commands::EXIT_TABLE);
    ASSERT_TRUE(S().RunUntil([&] { return S().Scene() == "_SCENE_ROOM"; })) << S().Scene();
    EXPECT_EQ(Game::GameState::Instance()->TableId, -1);
    ASSERT_TRUE(S().PlayToTheEnd()) << S().error();
    EXPECT_EQ(S().Scene(), "_SCENE_MAINMENU");
    ExpectNoMoreRequestsAndNoErrors();
}

// The table's settings button opens the in-game settings panel; its leave
// button asks first while a hand is on, and the answer takes the user to the
// rooms and on to the main menu. On the way the seats show the players'
// pictures: a web address is fetched (a failed one shows the default
// picture), any other address is not fetched at all.
TEST_F(WholeHandE2E, SettingsPanelLeavesMidHandAfterTheQuestion) {
    Play(wh::LeavingDuringTheFirstHand());
    for (auto& users : S().script()) {
        if (users.from != Step::From::Server || users.command != Commands::TABLE_USERS) continue;
        auto seated = Records::ReadRecord<Records::TableUsersResponse>(users.body).value();
        seated.players[1].picURL = S().rest().BaseUrl() + "/pictures/ayse.png";  // not there: 404
        seated.players[2].picURL = "ftp://127.0.0.1/pictures/mert.png";
        users.body = Records::WriteRecord(seated);
    }
    S().SetAction(wh::Action::kLeaveMidHand, [this] {
        auto& panel = *Dialogs().settings;
        EXPECT_FALSE(panel.shown());
        if (!S().Tap("SettingsButton")) return false;
        S().Frames(30);  // it slides in
        EXPECT_TRUE(panel.shown());
        EXPECT_LT(engine::RectTransform::Of(*panel.dialog)->anchoredPosition().x, 0.f) << "the panel lies on the screen";
        Shot("settings");
        if (!S().Tap(&panel.sceneObject(), "ExitButton")) return false;
        // The question: cancel or leave; nothing is sent before the answer.
        YesNoDialog* question = nullptr;
        for (auto* d : S().world().FindObjectsOfType<YesNoDialog>()) question = d;
        if (!question) return S().Fail("no question before leaving");
        EXPECT_EQ(S().Requests().size(), S().checked());
        return S().Tap(&question->sceneObject(), "NoButton");
    });

    PLAY(Commands::START_GAME);
    auto players = S().Table()->GetPlayers();
    ASSERT_EQ(players.size(), 4u);
    const auto fallback = Utils::getInstance().defaultProfileImage;
    EXPECT_TRUE(S().RunUntil([&] { return players[1]->profileImage->sprite == fallback; })) << "Ayşe's failed download";
    EXPECT_TRUE(S().rest().RequestCount("/pictures/ayse.png") >= 1);
    EXPECT_EQ(players[2]->profileImage->sprite, fallback) << "Mert's address is not a web address";
    for (const auto& r : S().rest().Requests()) EXPECT_EQ(r.path.find("mert"), std::string::npos) << r.path;
    EXPECT_NE(players[3]->profileImage->sprite, fallback) << "Zeynep without an address keeps the seat's picture";

    // The settings button gives way to the middle table on the user's turn.
    auto* settings = S().world().Find("SettingsButton", true);
    ASSERT_NE(settings, nullptr);
    PLAY(Commands::COUNT_DOWN_FOR_TURN);
    EXPECT_FALSE(settings->activeSelf());
    PLAY(Commands::THROW_CARD);
    EXPECT_TRUE(settings->activeSelf());
    Shot("table");

    PLAY(Commands::EXIT_TABLE, Step::From::Client);
    ASSERT_TRUE(S().PlayToTheEnd()) << S().error();
    EXPECT_EQ(S().Scene(), "_SCENE_MAINMENU");
    ExpectNoMoreRequestsAndNoErrors();
}

}  // namespace
