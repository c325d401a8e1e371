// The scripted whole hand (whole_hand_script.hpp): the script itself is a
// hand the rules allow, and the table's dialogs follow its records from the
// seat to the end of the game: the start-game information with its
// count-down and leave button, the deal closing it, the game-over dialog
// with the ranking and chips and the next game's count-down on it.
//
// The moves in between (draws, throws, opening, adding, the okey swap) and
// the login and lobby steps before the seat are played by the online table
// controller's end-to-end test on the same script.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "core/util/utils.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/seats/player.hpp"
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
    const auto script = okeytest::whole_hand::Script();
    ASSERT_FALSE(script.empty());
    // Every frame reads back as its record; every request names what the
    // player does to send it.
    int clientSteps = 0;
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
                const auto over = Read<Records::GameOverResponse>(step);
                EXPECT_TRUE(over.isGameEnded);
                EXPECT_EQ(over.scores.size(), 4u);
                break;
            }
            default: break;
        }
    }
    EXPECT_GE(clientSteps, 6);
}

// The table scene with its dialogs, the user at side 0 of the script's seats.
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
        table_ = std::make_unique<tabletest::Table<>>();
        table_->world->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        dialogs_ = &Game::BuildTableDialogs(Dialogs::CreateDialogCanvas(*table_->world));
        table_->Step(2);
    }
    void TearDown() override {
        table_.reset();
        Variables::Reset();
    }
    // Hands the script's table records to the dialogs as the table
    // controller does, up to and including the first step of `until`.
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
    void Deliver(const Step& step) {
        switch (step.command) {
            case Commands::TABLE_MODE: dialogs_->OnTableMode(Read<Records::TableModeResponse>(step)); break;
            case Commands::TABLE_USERS: {
                const auto users = Read<Records::TableUsersResponse>(step);
                for (size_t k = 0; k < users.players.size() && k < table_->controller->players.size(); ++k)
                    table_->controller->players[k]->playerData = users.players[k];
                dialogs_->OnTableUsers(users);
                break;
            }
            case Commands::COUNT_DOWN: dialogs_->OnCountDown(Read<Records::CountDownResponse>(step)); break;
            case Commands::START_GAME: dialogs_->OnStartGame(); break;
            case Commands::GAME_OVER:
                dialogs_->OnGameOver(Read<Records::GameOverResponse>(step), 1, table_->controller->GetPlayers());
                break;
            default: break;
        }
    }

    std::unique_ptr<tabletest::Table<>> table_;
    Game::TableDialogs* dialogs_ = nullptr;
};

TEST_F(WholeHandDialogs, StartDialogCountsDownAndTheDealClosesIt) {
    size_t at = Play(Commands::COUNT_DOWN);
    auto& start = *dialogs_->startGameInfo;
    EXPECT_TRUE(start.sceneObject().activeSelf());
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "3");
    EXPECT_TRUE(start.leaveTableButton->activeSelf());
    EXPECT_EQ(start.roundCountInfo->text, "1 / 1");
    EXPECT_EQ(start.betInfoText->text, Utils::FormatMoney(okeytest::whole_hand::kBet));
    EXPECT_EQ(start.yardimliInfoText->text, LocalizationManager::Lookup("withHelp").value());
    at = Play(Commands::COUNT_DOWN, at);
    at = Play(Commands::COUNT_DOWN, at);
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "1");
    EXPECT_FALSE(start.leaveTableButton->activeSelf()) << "the last second forbids leaving";
    Play(Commands::START_GAME, at);
    EXPECT_FALSE(start.sceneObject().activeSelf());
}

TEST_F(WholeHandDialogs, GameOverShowsTheRankingChipsAndTheNextCountDown) {
    size_t at = Play(Commands::GAME_OVER);
    auto& over = *dialogs_->gameOver;
    ASSERT_TRUE(over.sceneObject().activeSelf());
    EXPECT_FALSE(dialogs_->endOfRoundScoreTable->sceneObject().activeSelf());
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

}  // namespace
