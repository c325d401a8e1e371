// The table controller's handling of a hand's and a game's end: the session
// drops its snapshots, the rack empties, the turn ends, the hand counter
// moves on, and three seconds later the seats and boards are cleared and the
// tiles go back to the pool (unless a new hand starts first, which runs the
// clearing at once before it deals).

#include "core/app/sound_manager.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "engine/ui/controls.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"

namespace Game {

namespace {
constexpr float kClearDelaySeconds = 3.f;
}

void GameManager::OnGameOver(const Records::GameOverResponse& r) {
    // The result goes to its dialog while the seats still hold the names.
    if (auto* d = TableDialogs::instance()) d->OnGameOver(r, handCurrentlyBeingPlayed, GetPlayers());
    if (clearPlayerDataCall_) CancelInvoke(clearPlayerDataCall_);
    clearPlayerDataCall_ = InvokeAfter(kClearDelaySeconds, [this] {
        clearPlayerDataCall_ = 0;
        ClearPlayerData();
    });
    if (auto* state = GameState::Instance()) state->ClearTableState(false);
    if (auto* f = GameController::instance())
        if (auto* hand = f->Hand.Get()) hand->OnGameOver();
    playersTurn = false;
    IsFirstOpen = false;
    if (hasSat && handOutTableExpanded) ExpandMiddleTable();
    SetDeckOpen(false);
    SetLights(false, false);
    ClearLimitsAndScores();
    if (!r.isGameEnded) {
        ++handCurrentlyBeingPlayed;
        if (handCurrentlyBeingPlayed <= numberOfHandsToBePlayed) {
            // Hands remain: the end-of-round score table (its own screen)
            // shows the finished hand; the counter shows the next one.
            if (auto* l = totalGameCountInfo.Get())
                l->SetText(std::to_string(handCurrentlyBeingPlayed) + " / " + std::to_string(numberOfHandsToBePlayed));
            if (auto* s = Sound::SoundManager::Instance()) s->PlayRoundLostSound();
            Analytics::AnalyticsDataSender::instance().RoundEndedCountLogger();
        }
    }
    if (clearTablesCall_) CancelInvoke(clearTablesCall_);
    clearTablesCall_ = InvokeAfter(kClearDelaySeconds, [this] {
        clearTablesCall_ = 0;
        ClearTables();
    });
}

void GameManager::ClearPlayerData() {
    for (Player* p : GetPlayers()) {
        p->OnGameOver();
        p->ClearScore();
        p->ClearPenalty();
    }
}

void GameManager::ClearTables() { ClearBoards(); }

void GameManager::OnGetScoreBoard(const Records::GameOverResponse* r) {
    // The score board shows the finished hands; the button is usable again
    // either way.
    if (auto* d = TableDialogs::instance(); d && r) d->OnScoreBoard(*r, handCurrentlyBeingPlayed, GetPlayers());
    if (auto* b = scoreBoardButton.Get())
        if (auto* button = b->GetComponent<engine::Button>()) button->interactable = true;
}

}  // namespace Game
