// The tutorial table's openings, additions, take-back and first-open
// replays and the end of the hand. The table's meld handlers place the
// melds on the boards; the tutorial puts its script's gate in front of the
// answers to the player's own moves.
#include <spdlog/spdlog.h>

#include "core/app/sound_manager.hpp"
#include "core/session/game_state.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/table/game_manager_tutorial.hpp"
#include "tutorial/table/game_over_dialog_tutorial.hpp"
#include "tutorial/table/tutorial_manager.hpp"

namespace Tutorial {

using Records::TakeBackActionType;

namespace {

// Null when there is no controller or its hand handle no longer resolves, so callers test the
// result before use.
Game::Hand* Rack() {
    auto* f = Game::GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}
void SetLabelText(engine::Label* l, const std::string& text) {
    if (l) l->SetText(text);
}

}  // namespace

// Answers false until the session state holds a table mode.
bool GameManagerTutorial::TutorialSeats::Raisable() const {
    auto* state = Game::GameState::Instance();
    return state && state->TableMode && state->TableMode->raisable;
}

// A side without a player is passed over silently, as in ClearScore().
void GameManagerTutorial::TutorialSeats::SetPerTotal(int side, int total) {
    if (Game::Player* p = table_.PlayerBySide(side)) p->SetPerTotal(total);
}

void GameManagerTutorial::TutorialSeats::ClearScore(int side) {
    if (Game::Player* p = table_.PlayerBySide(side)) p->ClearScore();
}

void GameManagerTutorial::TutorialSeats::AddPenalty(const std::string& id) {
    // Seats without playerData are skipped, and the search stops at the first match, so one call
    // adds at most one penalty. An id found at no seat changes nothing.
    for (Game::Player* p : table_.GetPlayers())
        if (p->playerData && p->playerData->id == id) {
            p->AddPenalty();
            return;
        }
}

std::string GameManagerTutorial::TutorialSeats::OwnUserId() const { return LocalGameServer::kPlayerId; }

// Looks in the last table users list, not at the seats. An unknown id, or no list yet, gives
// nullopt, which the caller can tell apart from an empty name.
std::optional<std::string> GameManagerTutorial::TutorialSeats::SeatName(const std::string& id) const {
    if (table_.tableUsers)
        for (const auto& p : table_.tableUsers->players)
            if (p.id == id) return p.name;
    return std::nullopt;
}

void GameManagerTutorial::OnBoardCards(const Records::BoardCardsResponse& board) {
    // Only a board for the player's own seat has to pass the script; boards of the other sides go
    // straight to the meld handlers.
    const bool own = hasSat && board.side == playerSide;
    if (own) {
        auto* manager = TutorialManager::instance();
        // The double opening is asked about only after the serial one is refused. If both are
        // refused, or there is no tutorial manager, the board is dropped before the meld handlers
        // see it.
        if (!manager || (!manager->checkNext(Actions::OPEN_SERIAL) && !manager->checkNext(Actions::OPEN_DOUBLE)))
            return;
    }
    melds_.OnBoardCards(board);
}

void GameManagerTutorial::OnAddCard(const Records::AddCardResponseNew& addCard) { melds_.OnAddCard(addCard); }

// The rack's replay of the additions asks the script itself.
void GameManagerTutorial::OnAutoAddCards(const Records::AutoAddCardResponse& added) { melds_.OnAutoAddCards(added); }

// ------------------------------------------------------------ replays

void GameManagerTutorial::OnTakeBack(const Records::TakeBackResponse& takeBack) {
    // The replay takes the response by value because it runs on across waits, after this handler
    // has returned.
    StartRoutine(TakeBackReplay(takeBack));
}

engine::Routine GameManagerTutorial::TakeBackReplay(Records::TakeBackResponse takeBack) {
    // One action every 0.2 s, the first at once; consecutive openings go
    // back together when another kind follows or the list ends.
    std::vector<Per> collected;
    // For example, two ADD_PER actions and then a PULL_CARD: the openings are collected at 0 s and
    // 0.2 s, and at 0.4 s both go back together before the pull is looked at.
    for (size_t i = 0; i < takeBack.actions.size(); ++i) {
        if (i > 0) co_await engine::WaitForSeconds(0.2);
        const auto& action = takeBack.actions[i];
        if (action.actionType == TakeBackActionType::ADD_PER) {
            collected.push_back(action.boardPer);
            continue;
        }
        // The collected openings go back before the current action is handled, which keeps the
        // list's order. The exchange leaves the vector empty, so a later run of openings starts
        // afresh.
        if (!collected.empty()) melds_.RetrieveFailedPers(std::exchange(collected, {}), takeBack.side);
        switch (action.actionType) {
            case TakeBackActionType::PULL_CARD: {
                // The take from the left pile is undone only when the script
                // asks for it.
                auto* manager = TutorialManager::instance();
                // A refusal, or a missing manager, skips only this action; the replay goes on with
                // the rest of the list.
                if (manager && manager->checkNext(Actions::RETURN_PULLFROMPLAYER)) {
                    melds_.ReverseFailedPullAction(action, takeBack.side);
                    // With the pull undone, neither source counts as drawn from any more, and the
                    // lights are set again from whose turn it is.
                    leftThrownAreaTilePickedUp = false;
                    pickedUpTileFromDeck = false;
                    SetTurnLights(playersTurn);
                }
                break;
            }
            case TakeBackActionType::ADD_CARD: melds_.RetrieveFailedCard(action, takeBack.side); break;
            // Other kinds undo nothing themselves, but they still take their 0.2 s step and end a
            // run of openings.
            default: break;
        }
    }
    // Openings at the end of the list have no later action to send them back, so they go here.
    if (!collected.empty()) melds_.RetrieveFailedPers(std::move(collected), takeBack.side);
}

// ------------------------------------------------------------ end of the hand

void GameManagerTutorial::OnGameOver(const Records::GameOverResponse& gameOver) {
    // Started ahead of the justReset return, so the table is also cleared after a plain reset.
    StartRoutine(ClearTableLater(3.f));
    if (auto* state = Game::GameState::Instance()) state->ClearTableState(false);
    ClearLimitsAndScores();
    // A reset ends here: no dialog opens and the hand counter stays as it is.
    if (gameOver.justReset) return;
    if (auto* hand = Rack()) hand->OnGameOver();
    playersTurn = false;
    IsFirstOpen = false;
    if (hasSat && handOutTableExpanded) ExpandMiddleTable();
    // Copied before RemoveBots() runs, so the dialog gets the list as it stood at the hand's end;
    // without table users it is empty.
    std::vector<Records::PlayerResponse> players = tableUsers ? tableUsers->players : std::vector<Records::PlayerResponse>{};
    if (!gameOver.isGameEnded) {
        ++handCurrentlyBeingPlayed;
        // With 3 hands to play, the end of hand 1 raises the counter to 2: the round table gets 1
        // and the label reads "2 / 3". The end of hand 3 makes it 4, which is past the limit, so
        // the final dialog opens instead.
        if (handCurrentlyBeingPlayed <= numberOfHandsToBePlayed) {
            // The finished hand on the end-of-round table; the counter shows
            // the next one.
            if (auto* d = Game::TableDialogs::instance())
                d->OnGameOver(gameOver, handCurrentlyBeingPlayed - 1, GetPlayers());
            SetLabelText(totalGameCountInfo.Get(),
                         std::to_string(handCurrentlyBeingPlayed) + " / " + std::to_string(numberOfHandsToBePlayed));
            if (auto* s = Sound::SoundManager::Instance()) s->PlayRoundLostSound();
        } else {
            RemoveBots();
            if (auto* d = gameOverDialog.Get()) d->updateGameOverDialogData(gameOver, players);
        }
    } else if (auto* d = gameOverDialog.Get()) {
        // When the server itself declares the game ended, the final dialog opens with the counter
        // unchanged and the robots still seated.
        d->updateGameOverDialogData(gameOver, players);
    }
}

engine::Routine GameManagerTutorial::ClearTableLater(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The seats are read after the wait, so whoever is at the table by then is cleared.
    for (Game::Player* p : GetPlayers()) {
        p->OnGameOver();
        p->ClearScore();
        p->ClearPenalty();
    }
    ClearBoards();
}

}  // namespace Tutorial
