// The table controller's handling of a game's frame up to the play: the
// table mode's labels, the count-down, the deal (also when the user takes a
// robot's seat in a running hand), chips and the pot.

#include <chrono>

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/social_services.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/util/utils.hpp"
#include "engine/anim/animator.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"

namespace Game {

namespace {

using DataHolders::Constants;

std::string Localized(std::string_view key) {
    return LocalizationManager::Lookup(key).value_or(std::string(key));
}

void ShowText(const engine::Handle<engine::Label>& h, const std::string& text) {
    if (auto* l = h.Get()) l->SetText(text);
}

void ShowText(const engine::Handle<engine::Label>& h, const std::string& text, engine::Color colour) {
    if (auto* l = h.Get()) {
        l->SetText(text);
        l->color = colour;
    }
}

}  // namespace

void GameManager::OnTableMode(const Records::TableModeResponse& mode) {
    ShowText(pairedInfo, Localized(mode.paired ? "paired" : "single"));
    if (mode.raisable)
        ShowText(raisableInfo, Localized("raisable"), Constants::APPLICATION_RED);
    else
        ShowText(raisableInfo, Localized("katlamasiz"), Constants::APPLICATION_GREEN);
    if (mode.withHelp)
        ShowText(withHelpInfo, Localized("withHelp"), Constants::APPLICATION_GREEN);
    else
        ShowText(withHelpInfo, Localized("yardimsiz"), Constants::APPLICATION_RED);
    numberOfHandsToBePlayed = mode.totalGameCount;
    if (auto* b = scoreBoardButton.Get()) b->SetActive(mode.totalGameCount != 1);
    ShowText(totalGameCountInfo, std::to_string(handCurrentlyBeingPlayed) + " / " + std::to_string(mode.totalGameCount));
    auto* state = GameState::Instance();
    if (state) {
        // Stored without handing it back to the table (the setter does).
        state->TableMode = mode;
        state->Bet = mode.bet;
        ShowText(coinAmountInfo, Utils::FormatMoney(state->Bet));
    }
    SetJackpot();
    if (auto* d = TableDialogs::instance()) d->OnTableMode(mode);
}

void GameManager::OnCountDown(const Records::CountDownResponse& r) {
    // The information, end-of-round and game-over dialogs show the seconds
    // to the start; they belong to the score and dialog screens.
    spdlog::debug("table: hand {} starts in {} s", r.gameNumber, r.count);
    if (auto* d = TableDialogs::instance()) d->OnCountDown(r);
    // The hand is about to start: no more inviting.
    Social::TableInvitePanel::instance().Hide();
}

void GameManager::CancelPendingClears() {
    // A new hand within the three seconds after a game's end: the pending
    // clearing runs now, before the deal, not over the new hand.
    const bool players = clearPlayerDataCall_ != 0, tables = clearTablesCall_ != 0;
    if (players) CancelInvoke(clearPlayerDataCall_);
    if (tables) CancelInvoke(clearTablesCall_);
    clearPlayerDataCall_ = clearTablesCall_ = 0;
    if (players) ClearPlayerData();
    if (tables) ClearTables();
}

void GameManager::OnStartGame(const Records::StartGameResponse& r) {
    CancelPendingClears();
    if (auto* d = TableDialogs::instance()) d->OnStartGame();
    ResetTilesInDictionary();
    ResetGlobalVariables();
    // The in-game chip offer looks at every deal whether the user can pay
    // the bet, where the connection record asks for it.
    if (const auto gateway = Network::SocketController::getInstance().connectedGame(); gateway && gateway->jackpotBanner)
        IngameBanner::instance().CheckBanner();
    if (auto* dummy = PlayerDeckTile())
        if (auto* a = dummy->GetComponent<engine::Animator>()) a->SetEnabled(false);
    if (auto* state = GameState::Instance()) state->_State = GameState::State::PLAYING;
    handCurrentlyBeingPlayed = r.gameNumber;
    ShowText(totalGameCountInfo, std::to_string(r.gameNumber) + " / " + std::to_string(numberOfHandsToBePlayed));
    // The rack: tiles, okey and indicator, deck counter, arranged when seated.
    const bool seated = hasSat;
    hasSat = playerSide != -1 || hasSat;
    DealHand(r);
    hasSat = seated;
    if (auto* b = scoreBoardButton.Get())
        if (auto* button = b->GetComponent<engine::Button>()) button->interactable = true;
    pickedUpTileFromDeck = r.isCardPulled;
    SetDeckOpen(!r.isCardPulled);
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now() - joinTableTime).count();
    Analytics::AnalyticsDataSender::PlayedGamesCountLogger();
    Analytics::AnalyticsDataSender::instance().TimePassedBeforeGameStartsLogger(waited > 0 ? waited : 0);
}

void GameManager::OnSitInsteadBot(const Records::SitInsteadBotResponse& r) {
    OnStartGame(r.startGameResponse);
    OnSideCards(r.sideCards);
}

void GameManager::OnMoney(const Records::MoneyResponse& r) {
    auto& user = Variables::Get().user;
    if (user) user->money = r.money;
    if (hasSat) ShowText(moneyText, Utils::FormatMoney(r.money));
    // An award's coins fly to the money label: those of the game's end when
    // the game-over dialog's fireworks go off, a general award at once.
    if (!r.isAward) return;
    engine::SceneObject* label = moneyText.Get() ? &moneyText.Get()->sceneObject() : nullptr;
    // The scene's game-over dialog, shown or not.
    auto* dialogs = TableDialogs::instance();
    GameOverDialog* over = dialogs ? dialogs->gameOver.Get() : nullptr;
    if (!label || !over) return;
    if (r.type == Records::AwardType::END_GAME) {
        SetupSpawnCoinAnimation(over->coinSpawnPoint.Get(), label);
    } else if (r.type == Records::AwardType::GENERAL) {
        // From the dialog itself, with the amount it holds, whatever the
        // last result gave the user.
        if (auto* spawner = CoinSpawner::instance()) spawner->SpawnCoins(over->sceneObject(), *label, over->coinAmount);
    }
}

void GameManager::OnJackpotInfo(const Records::JackpotInfoResponse& r) {
    Variables::Get().jackpot = r;
    ShowText(jackpotText, Utils::FormatMoney(r.value));
    // A cap of 0 follows every reset of the pot: the slider shows 0, not a
    // division by zero.
    const float ratio = r.cap > 0 ? static_cast<float>(static_cast<double>(r.value) / static_cast<double>(r.cap)) : 0.f;
    jackpotTween_.Kill();
    auto self = HandleAs<GameManager>();
    jackpotTween_ = engine::tween::Value(world(), jackpotRatio, ratio, 5.f, [self](float v) {
        if (auto* g = self.Get()) {
            g->jackpotRatio = v;
            if (auto* s = g->jackpotSlider.Get()) s->fillAmount = v;
        }
    });
    jackpotTween_.SetLink(*this);
    engine::SceneObject* particles = jackpotParticles.Get();
    engine::SceneObject* pot = jackpotText.Get() ? jackpotText.Get()->sceneObject().parent() : nullptr;
    if (ratio >= 1 && !jackpotPulsing_) {
        jackpotPulsing_ = true;
        if (particles) particles->SetActive(true);
        if (pot) {
            jackpotSequence_ = engine::tween::NewSequence(*pot);
            jackpotSequence_.Append(engine::tween::Scale(*pot, 1.04f, 0.2f))
                .Append(engine::tween::Scale(*pot, 1.f, 0.2f))
                .Append(engine::tween::Scale(*pot, 1.04f, 0.2f))
                .Append(engine::tween::Scale(*pot, 1.f, 0.2f));
            jackpotSequence_.SetDelay(4.f).SetLoops(-1);
        }
    } else if (ratio < 1 && jackpotPulsing_) {
        jackpotPulsing_ = false;
        if (particles) particles->SetActive(false);
        jackpotSequence_.Kill();
        if (pot) pot->SetLocalScale({1, 1, 1});
    }
}

void GameManager::SetJackpot() {
    auto* state = GameState::Instance();
    if (!state || !state->TableMode) return;
    Records::JackpotInfoResponse r;
    const auto& global = Variables::Get().jackpot;
    r.cap = global ? global->cap : 0;
    r.value = state->TableMode->pot;
    OnJackpotInfo(r);
}

}  // namespace Game
