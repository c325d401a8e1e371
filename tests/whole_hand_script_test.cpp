// The scripted session (whole_hand_script.hpp): the script itself is two
// hands the rules allow, and the table's dialogs follow its records from the
// seat to the end of the game: the start-game information with its
// count-down and leave button, the deal closing it, the end-of-round table
// after the first hand, the game-over dialog with the ranking and chips
// after the last and the next game's count-down on it.
//
// The server's frames go to the online table controller as the dispatcher
// posts them; the player's own moves (the client steps) and the login and
// lobby before the seat are not played here.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <set>
#include <tuple>

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/services/table_services.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "core/util/utils.hpp"
#include "engine/io/settings_store.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/seats/player.hpp"
#include "table/game_manager.hpp"
#include "table/testing/table_fixture.hpp"
#include "tests/whole_hand_script.hpp"

namespace {

using Network::Commands;
using okeytest::whole_hand::Step;

template <class R>
R Read(const Step& step) {
    auto r = Records::ReadRecord<R>(step.body);
    EXPECT_TRUE(r.has_value()) << static_cast<int>(step.command) << " " << step.body;
    return r.value_or(R{});
}

TEST(WholeHandScript, IsAHandTheRulesAllow) {
  for (const int hands : {okeytest::whole_hand::kHands, 7}) {
    SCOPED_TRACE(hands);
    const auto script = okeytest::whole_hand::Script(hands);
    ASSERT_FALSE(script.empty());
    // Every frame reads back as its record; every request names what the
    // player does to send it.
    int clientSteps = 0, deals = 0, gameOvers = 0;
    for (const auto& step : script) {
        if (step.from == Step::From::Client) {
            ++clientSteps;
            EXPECT_FALSE(step.player.empty()) << static_cast<int>(step.command);
            continue;
        }
        switch (step.command) {
            case Commands::START_GAME: {
                const auto start = Read<Records::StartGameResponse>(step);
                // The dealer's 22 tiles, each a distinct tile of the set.
                EXPECT_EQ(start.dealer, 0);
                EXPECT_EQ(start.hand.size(), 22u);
                std::set<std::tuple<int, int, int>> seen;
                for (const auto& t : start.hand)
                    EXPECT_TRUE(seen.insert({t.number, t.bucket, static_cast<int>(t.type)}).second) << t.number;
                ++deals;
                break;
            }
            case Commands::BOARD_CARDS: {
                const auto board = Read<Records::BoardCardsResponse>(step);
                int total = 0;
                for (const auto& per : board.pers)
                    for (const auto& t : per.cards) total += t->number;
                if (board.side == 0) {
                    EXPECT_GE(total, 101) << "the user's opening reaches the limit";
                    EXPECT_EQ(board.perTotal, total);
                }
                break;
            }
            case Commands::GAME_OVER: {
                // One entry per seat, each total the sum of its hands; only
                // the last hand ends the table.
                const auto over = Read<Records::GameOverResponse>(step);
                ++gameOvers;
                EXPECT_EQ(over.isGameEnded, gameOvers == hands);
                EXPECT_EQ(over.scores.size(), 4u);
                for (const auto& e : over.scores) {
                    EXPECT_EQ(e.points.size(), static_cast<size_t>(gameOvers)) << e.id;
                    EXPECT_EQ(e.total, std::accumulate(e.points.begin(), e.points.end(), 0)) << e.id;
                }
                break;
            }
            default: break;
        }
    }
    EXPECT_GE(clientSteps, 6);
    EXPECT_EQ(deals, hands);
    EXPECT_EQ(gameOvers, hands);
  }
}

// The table scene with the online table controller and its dialogs; the
// script's server frames reach the controller as the dispatcher posts them.
class WholeHandDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        Widgets::RegisterWidgetTemplates();
        Variables::Reset();
        Records::UserModel user;
        user.id = okeytest::whole_hand::kUserId;
        user.level = 3;
        user.experience = 40;
        user.nextLevelExp = 160;
        Variables::Get().user = user;
        table_ = std::make_unique<tabletest::Table<Game::GameManager>>();
        auto& world = *table_->world;
        settingsFile_ = std::filesystem::path(::testing::TempDir()) / "okey_whole_hand_settings.json";
        std::filesystem::remove(settingsFile_);
        world.EmplaceService<engine::Settings>(world, settingsFile_);
        world.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        dialogs_ = &Game::BuildTableDialogs(Dialogs::CreateDialogCanvas(world));
        table_->Step(2);
    }
    void TearDown() override {
        table_.reset();
        Variables::Reset();
        std::filesystem::remove(settingsFile_);
    }
    // Plays the script's server frames up to and including the first step
    // of `until` (from step `from` on); gives the index after it.
    size_t Play(Commands until, size_t from = 0) {
        const auto script = okeytest::whole_hand::Script();
        size_t i = from;
        for (; i < script.size(); ++i) {
            const Step& step = script[i];
            if (step.from == Step::From::Server) Deliver(step);
            table_->Step(2);
            if (step.command == until) return i + 1;
        }
        return i;
    }
    template <class R>
    void Post(const char* key, const Step& step) {
        table_->controller->Notify(key, Observer::EventData::Of(Read<R>(step)));
    }
    void Deliver(const Step& step) {
        switch (step.command) {
            case Commands::TABLE_MODE: Post<Records::TableModeResponse>("TABLE_MODE", step); break;
            case Commands::TABLE_USERS: Post<Records::TableUsersResponse>("TABLE_USERS", step); break;
            case Commands::COUNT_DOWN: Post<Records::CountDownResponse>("COUNT_DOWN", step); break;
            case Commands::START_GAME: Post<Records::StartGameResponse>("START_GAME", step); break;
            case Commands::COUNT_DOWN_FOR_TURN:
                Post<Records::CountDownForTurnResponse>("COUNT_DOWN_FOR_TURN", step);
                break;
            case Commands::THROW_CARD: Post<Records::ThrowCardResponse>("THROW_CARD", step); break;
            case Commands::PULL_CARD_FROM_DECK:
                Post<Records::PullCardFromDeckResponse>("PULL_CARD_FROM_DECK", step);
                break;
            case Commands::BOARD_CARDS: Post<Records::BoardCardsResponse>("BOARD_CARDS", step); break;
            case Commands::ADD_CARD: {
                auto r = Read<Records::AddCardResponseNew>(step);
                r.isSuccess = true;
                table_->controller->Notify("ADD_CARD", Observer::EventData::Of(r));
                break;
            }
            case Commands::USABLE_CARDS: Post<Records::UsableCardsResponse>("USABLE_CARDS", step); break;
            case Commands::GAME_OVER: Post<Records::GameOverResponse>("GAME_OVER", step); break;
            case Commands::GET_SCOREBOARD: Post<Records::GameOverResponse>("GET_SCOREBOARD", step); break;
            default: break;  // the lobby, the seat answer and the opening's acknowledgement
        }
    }

    std::unique_ptr<tabletest::Table<Game::GameManager>> table_;
    std::filesystem::path settingsFile_;
    Game::TableDialogs* dialogs_ = nullptr;
};

TEST_F(WholeHandDialogs, StartDialogCountsDownAndTheDealClosesIt) {
    size_t at = Play(Commands::COUNT_DOWN);
    auto& start = *dialogs_->startGameInfo;
    EXPECT_TRUE(start.sceneObject().activeSelf());
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "3");
    EXPECT_TRUE(start.leaveTableButton->activeSelf());
    EXPECT_EQ(start.roundCountInfo->text, "1 / " + std::to_string(okeytest::whole_hand::kHands));
    EXPECT_EQ(start.betInfoText->text, Utils::FormatMoney(okeytest::whole_hand::kBet));
    EXPECT_EQ(start.yardimliInfoText->text, LocalizationManager::Lookup("withHelp").value());
    at = Play(Commands::COUNT_DOWN, at);
    at = Play(Commands::COUNT_DOWN, at);
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "1");
    EXPECT_FALSE(start.leaveTableButton->activeSelf()) << "the last second forbids leaving";
    Play(Commands::START_GAME, at);
    EXPECT_FALSE(start.sceneObject().activeSelf());
}

TEST_F(WholeHandDialogs, EndOfRoundTableThenGameOverWithTheRankingChipsAndTheNextCountDown) {
    // The boards take the openings on the way.
    size_t at = Play(Commands::BOARD_CARDS);
    auto* east = table_->facade->GetHandOutAreas().at(1);
    EXPECT_EQ(east->perList.size(), 1u) << "east's opening is on east's board";
    // Hand 1 of 2 ends: the end-of-round table, not the game-over dialog.
    at = Play(Commands::GAME_OVER, at);
    auto& round = *dialogs_->endOfRoundScoreTable;
    auto& over = *dialogs_->gameOver;
    EXPECT_TRUE(round.sceneObject().activeSelf());
    EXPECT_FALSE(over.sceneObject().activeSelf());
    at = Play(Commands::START_GAME, at);
    EXPECT_FALSE(round.sceneObject().activeSelf()) << "the next deal closes it";
    // The last hand ends the table.
    at = Play(Commands::GAME_OVER, at);
    ASSERT_TRUE(over.sceneObject().activeSelf());
    EXPECT_FALSE(round.sceneObject().activeSelf());
    EXPECT_EQ(over.playerNames[0]->text, "Zeynep");
    EXPECT_EQ(over.singleRows[0].rank->text, "1.");
    EXPECT_EQ(over.playerNames[1]->text, "Ben");
    EXPECT_EQ(over.singleRows[1].rank->text, "2.");
    EXPECT_EQ(over.singleRows[1].chips->text, "1,000");
    EXPECT_EQ(over.singleRows[1].badge->sprite, over.secondPlaceBadge);
    EXPECT_EQ(over.typeOfcoinAnimationToBePlayed, Game::GameOverDialog::coinAnimationType::COIN_MEDIUM_ANIMATION);
    EXPECT_FALSE(over.isPlayerFirstPlace);
    EXPECT_TRUE(over.singleRows[1].background->GetChild(0)->activeSelf());
    Play(Commands::COUNT_DOWN, at);
    EXPECT_NE(over.countDownSecondsDisplayerText->text.find("<size=85>10</size>"), std::string::npos);
    EXPECT_FALSE(dialogs_->startGameInfo->sceneObject().activeSelf()) << "not over the game-over dialog";
}

TEST_F(WholeHandDialogs, LevelUpAtTheTableShowsItsDialog) {
    Records::LevelUpResponse up;
    up.level = 4;
    up.experience = 10;
    up.nextLevelExp = 0;  // unknown: the bar still plays its fill
    up.award = {1, "1"};
    ASSERT_TRUE(Game::TableServices::instance().ShowLevelUpDialog(up));
    auto& dialog = *dialogs_->levelUp;
    EXPECT_TRUE(dialog.sceneObject().activeSelf());
    EXPECT_EQ(dialog.VIPGiftText->text, "1 VIP");
    EXPECT_EQ(dialog.levelText->text, "3");
    EXPECT_FLOAT_EQ(dialog.playerProgressBarRef->xpBar->value(), 0.75f) << "the bar's own level-up fill";
    Play(Commands::START_GAME);
    EXPECT_FALSE(dialog.sceneObject().activeSelf()) << "the deal closes it";
}

}  // namespace
