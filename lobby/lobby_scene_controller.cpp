/*
 * Turns server events into changes of the lobby: Notify picks a handler by key, reads the payload
 * as the type that key expects and passes unmatched keys to the derived scene controller. The
 * handlers update the shared Variables, the chip counter and the pop-ups, or ask the scene loader
 * to enter the table. Button actions go the other way and send requests through the socket
 * controller, whose outcomes come back as events. Handles to open dialogs double as guards against
 * opening a second one.
 */
#include "lobby/lobby_scene_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/main_menu_controller.hpp"
#include "lobby/matchmaking.hpp"
#include "lobby/options_dialog.hpp"
#include "lobby/select_room_controller.hpp"

namespace Lobby::Ui {

// Chosen by the active scene's name, so it is null without a world and in scenes other than these
// two; callers have to check.
LobbySceneController* LobbySceneController::Active() {
    auto* w = engine::World::Current();
    if (!w) return nullptr;
    const auto& scene = w->activeScene().name;
    if (scene == "_SCENE_MAINMENU") return MainMenuController::instance();
    if (scene == "_SCENE_ROOM") return SelectRoomController::instance();
    return nullptr;
}

void LobbySceneController::Awake() {
    if (auto* o = world().Find("GameState", true)) gameState = o->GetComponentHandle<Game::GameState>();
}

void LobbySceneController::OnEnable() {
    // The world announces every scene load, so the name test keeps another scene's load from
    // running OnSceneLoaded. The lambda captures this, which is why OnDisable must remove it.
    sceneLoaded_ = world().sceneLoaded.Add([this](const engine::SceneInfo& s) {
        if (s.name == SceneName()) OnSceneLoaded();
    });
}

void LobbySceneController::OnDisable() {
    if (sceneLoaded_) world().sceneLoaded.Remove(sceneLoaded_);
    sceneLoaded_ = 0;
}

void LobbySceneController::AddCommonObservers() {
    Observer::ObserverCenter::init();
    auto& bus = Observer::ObserverCenter::Get();
    // ENTER_ROOM has no branch in Notify and so reaches NotifyScene; the other keys here are
    // handled in this class. A new shared key needs both an entry here and a branch there.
    for (auto key : {Observer::CustomEvents::AUTHORIZE, Observer::CustomEvents::QUICK_PLAY, Observer::CustomEvents::UPDATE_MONEY,
                     Observer::CustomEvents::SIT_TABLE, Observer::CustomEvents::ENTER_TABLE, Observer::CustomEvents::INVITE_USER,
                     Observer::CustomEvents::ENTER_ROOM, Observer::CustomEvents::QUEUE_TIME})
        bus.AddObserver(key, *this);
}

void LobbySceneController::ShowChips() {
    const auto& u = Variables::Get().user;
    // Without a logged-in user there is no amount to show, and the counter is left as it is.
    if (auto* d = displayKQOfPlayer.Get(); d && u) d->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, u->money);
}

void LobbySceneController::OptionsButton(int page) {
    if (page >= 0 && page <= 3) {
        if (auto* o = optionsDialog.Get()) o->Show(page);
        return;
    }
    // Page numbers outside -1 to 3 are ignored.
    if (page != -1) return;
    if (quickPlay1v1BetDialog) return;  // one bet dialog at a time
    auto* canvas = DialogController::OfDialogCanvas();
    auto* parent = canvas ? &canvas->sceneObject() : nullptr;
    if (auto* d = SceneLoad::SceneLoaderManager::CreateTemplate(QuickPlayDialog::kTemplate, parent)) {
        d->SetActive(true);
        quickPlay1v1BetDialog = d->GetHandle();
    }
}

void LobbySceneController::CloseBetPanel() {
    if (auto* d = quickPlay1v1BetDialog.Get()) world().Destroy(*d);
    // Clearing the handle lets the next OptionsButton(-1) open a fresh dialog. Calling this with
    // none open does no harm.
    quickPlay1v1BetDialog.Reset();
}

void LobbySceneController::StartMatchmaking(int betId) {
    // Sent before the guard below, so a repeated call sends its stake again even though the open
    // screen is reused.
    Network::SocketController::getInstance().SendVyrsoQuickPlayRequest(betId);
    if (matchingCanvas) return;  // the screen is already up
    auto* canvas = DialogController::OfDialogCanvas();
    auto* parent = canvas ? &canvas->sceneObject() : nullptr;
    if (auto* m = SceneLoad::SceneLoaderManager::CreateTemplate(MatchingCanvas::kTemplate, parent)) {
        m->SetActive(true);
        matchingCanvasDialog = m->GetHandle();
        // This handle, not matchingCanvasDialog, is what the guard above tests and what
        // MatchingClosed clears.
        matchingCanvas = m->GetComponentHandle<MatchingCanvas>();
    }
}

void LobbySceneController::GoToTable() {
    // "none" marks the absence of an invitation. It is restored after sending, so a token is used
    // once and a second call does nothing.
    if (inviteId == "none") return;
    Records::EnterTableRequest r;
    r.token = inviteId;
    Network::SocketController::getInstance().SendEnterTable(r);
    inviteId = "none";
}

bool LobbySceneController::AcceptsInvitation() const { return PlayerPreferences::Get().GetInvite() == 0; }

void LobbySceneController::OnInvitation(const Records::InviteResponse& invite) {
    if (!AcceptsInvitation()) return;
    if (inviteRequestDialog) return;  // the open pop-up keeps its invitation
    // Stored only after both checks; otherwise a later invitation would replace the token behind
    // the open pop-up, and accepting would lead to a different table.
    inviteId = invite.inviteId;
    // The pop-up's callback may run after this controller is gone, so it holds a handle and tests
    // it instead of capturing this.
    auto self = HandleAs<LobbySceneController>();
    inviteRequestDialog = Services().showInvitation(invite, [self] {
        if (auto* c = self.Get()) c->GoToTable();
    });
}

void LobbySceneController::OnMoney(const Records::MoneyResponse& money) {
    auto& u = Variables::Get().user;
    if (!u) return;
    // Taken before the stored amount is overwritten: going from 1000 to 1500 passes 500 to the
    // counter as the change.
    const int64_t difference = money.money - u->money;
    u->money = money.money;
    float wait = 0;
    if (money.isAward) {
        if (money.type == Records::AwardType::GENERAL)
            if (auto* spawner = CoinSpawner::instance())
                if (auto* from = optionsDialog.Get(); from && kqPoint)
                    spawner->SpawnCoins(from->sceneObject(), *kqPoint.Get(), CoinSpawner::CoinAmount::MEDIUM);
        // Every award delays the counter by 1.5 seconds, though coins fly only for GENERAL ones;
        // other changes use no delay.
        wait = 1.5f;
    }
    auto counter = displayKQOfPlayer;
    // The amount is copied now, so a further money message during the wait cannot alter what this
    // update shows. The counter is held by handle because it may disappear meanwhile.
    const int64_t now = u->money;
    InvokeAfter(wait, [counter, now, difference] {
        if (auto* d = counter.Get()) d->UpdateKQ(now, difference, 0);
    });
}

void LobbySceneController::OnAuthorize(const Records::AuthorizeResponse& a) {
    Game::GameState::CheckVipStatus(a.user);
    auto& v = Variables::Get();
    v.lobbies = a.lobbies;
    v.rooms = a.rooms;
    v.user = a.user;
    v.bets = a.bets;
    // Kept last so that the new user, rooms and bets are already stored when the reload begins.
    if (auto* gs = gameState.Get(); gs && gs->isChangingLoginState) ReloadAfterLoginChange();
}

// The default only ends the loading animation, leaving the player in the lobby; a scene can
// override it to do more.
void LobbySceneController::OnSitRefused() {
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StopLoadingAnimation();
}

void LobbySceneController::Notify(const std::string& key, const Observer::EventData& response) {
    auto* loader = SceneLoad::SceneLoaderManager::Get();
    if (key == Observer::CustomEvents::AUTHORIZE) {
        if (auto* a = response.As<Records::AuthorizeResponse>()) OnAuthorize(*a);
    } else if (key == Observer::CustomEvents::QUICK_PLAY) {
        // A payload that is not a bool counts as a refusal: the loading animation stops and the
        // scene stays.
        auto* ok = response.As<bool>();
        if (ok && *ok) {
            if (loader) loader->GoToGameSCENE();
        } else if (loader) {
            loader->StopLoadingAnimation();
        }
    } else if (key == Observer::CustomEvents::UPDATE_MONEY) {
        if (auto* m = response.As<Records::MoneyResponse>()) OnMoney(*m);
    } else if (key == Observer::CustomEvents::SIT_TABLE) {
        auto* r = response.As<Records::SitTableResponse>();
        // Unlike QUICK_PLAY, a payload of another type is dropped here without touching the
        // loading animation.
        if (!r) return;
        if (r->isSuccess) {
            // The table's colour is stored before the scene change starts, so it is in place when
            // the table scene loads.
            if (auto* gs = Game::GameState::Instance()) gs->theme = r->color;
            if (loader) loader->GoToGameSCENE();
        } else {
            OnSitRefused();
        }
    } else if (key == Observer::CustomEvents::ENTER_TABLE) {
        // Only an accepted watch or invitation opens the table; a refusal
        // (its text is already a toast) keeps the player here.
        if (response.Is<Records::EnterTableResponse>()) {
            if (loader) loader->GoToGameSCENE();
        } else if (loader) {
            loader->StopLoadingAnimation();
        }
    } else if (key == Observer::CustomEvents::INVITE_USER) {
        if (auto* i = response.As<Records::InviteResponse>()) OnInvitation(*i);
    } else if (key == Observer::CustomEvents::QUEUE_TIME) {
        auto* q = response.As<Records::QueueTimeResponse>();
        // An estimate can arrive after the matchmaking screen has closed, and is then dropped.
        if (q && matchingCanvas) matchingCanvas->StartTimer(q->time);
    } else {
        NotifyScene(key, response);
    }
}

}  // namespace Lobby::Ui
