/*
 * Keeps the client's picture of the running session and turns server messages into changes of it.
 * One instance claims the slot in Awake, subscribes in Start and then receives messages through
 * Notify, which picks a handler by key. Handlers store the record first and then pass it on to the
 * table facade, the scene loader or a dialog, so a table scene loaded later can still replay what
 * arrived before it. User, rooms and jackpot live in the shared Variables. A small part is also
 * readable from the I/O thread, through pointers guarded by a mutex.
 */
#include "core/session/game_state.hpp"

#include <mutex>

#include <spdlog/spdlog.h>

#include "core/app/application_controller.hpp"
#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/social_services.hpp"
#include "core/services/store_services.hpp"
#include "core/services/table_services.hpp"
#include "core/session/session_ui.hpp"
#include "core/session/session_wiring.hpp"
#include "core/util/utils.hpp"
#include "engine/io/settings_store.hpp"

namespace Game {

using DataHolders::Constants;

namespace {
TableServices& Table() { return TableServices::instance(); }
// May be null, so callers test the result.
SceneLoad::SceneLoaderManager* Loader() { return SceneLoad::SceneLoaderManager::Get(); }

// What the I/O thread may read of the live session state: set and cleared on
// the main thread under the lock. The settings store itself is thread safe.
std::mutex g_liveMutex;
// Neither pointer owns its object. Both are set together in Awake and cleared together in
// OnDestroy.
const GameState* g_live = nullptr;
engine::SettingsStore* g_liveStore = nullptr;
}  // namespace

// The lock is held for the whole read, so OnDestroy cannot finish and let the object go while its
// flag is being loaded. Without a live session the answer is false.
bool GameState::IsFacebookUserForAuthorize() {
    std::lock_guard lock(g_liveMutex);
    return g_live && g_live->IsFacebookUser.load();
}

// Language 1 is the fallback both without a store and for a stored 0; other values pass unchanged,
// so 0 gives 1 and 2 gives 2.
int GameState::LanguageForAuthorize() {
    std::lock_guard lock(g_liveMutex);
    if (!g_liveStore) return 1;
    const int lang = PlayerPreferences(g_liveStore).GetLanguage();
    return lang == 0 ? 1 : lang;
}

GameState* GameState::Instance() { return slot.Get(); }


int GameState::lang() const { return Utils::GetLanguage(); }

std::string GameState::ActiveScene() const { return world().activeScene().name; }

engine::Handle<engine::SceneObject> GameState::GetSceneObject() { return sceneObject().GetHandle(); }

void GameState::Awake() {
    // The login scene loaded again: the first session state stays and this
    // copy's object goes without subscribing.
    if (!slot.Claim(*this)) return;
    // Marks the copy that won the slot. Start and OnDestroy return early without it, so a
    // duplicate neither subscribes nor clears the first one's pointers.
    live_ = true;
    {
        std::lock_guard lock(g_liveMutex);
        g_live = this;
        // Taken once, here: a settings store installed later is not seen by LanguageForAuthorize.
        g_liveStore = engine::Settings::Current();
    }
    badgeSprites = engine::LoadSpriteSheet("badgesheet");
    _State = State::STOPPED;
}

void GameState::Start() {
    if (!live_) return;
    AddObservers();
    if (auto* loader = Loader()) loader->SetSceneRecord(HandleAs<engine::Component>());
}

void GameState::OnDestroy() {
    if (!live_) return;
    slot.Release(*this);
    std::lock_guard lock(g_liveMutex);
    // Clears the pointers only while they still belong to this object, so a successor that has
    // already registered keeps its own.
    if (g_live == this) {
        g_live = nullptr;
        g_liveStore = nullptr;
    }
}

void GameState::AddObservers() {
    using namespace Observer::CustomEvents;
    auto& bus = Observer::ObserverCenter::Get();
    // A key missing from this list never reaches its branch in Notify, so a new branch needs an
    // entry here too.
    for (std::string_view key :
         {TABLE_MODE, TABLE_USERS, USER_STATE, ENTER_TABLE, GAME_DISCONNECTED, AUTHORIZE, ENTER_ROOM, LEVEL_UP,
          EXPERIENCE_UPDATE, JACKPOT_INFO, USER_EXIT, JACKPOT_WIN, JACKPOT_ALERT, EXIT_TABLE, USER_PROFILE,
          UPDATE_MONEY, VIP_STATUS_UPDATE, START_GAME, COUNT_DOWN_FOR_TURN})
        bus.AddObserver(key, *this);
}

// Payload pointers are tested before use, but a missing payload has different effects. START_GAME,
// COUNT_DOWN_FOR_TURN and JACKPOT_INFO clear the stored value, ENTER_TABLE looks for a refusal to
// log, and the other branches leave the state as it was.
void GameState::Notify(const std::string& key, const Observer::EventData& response) {
    using namespace Observer::CustomEvents;
    if (key == AUTHORIZE) {
        OnGameConnected(response.As<Records::AuthorizeResponse>());
    } else if (key == USER_STATE) {
        if (auto* s = response.As<Records::UserState>()) SetUserState(*s);
    } else if (key == TABLE_MODE) {
        if (auto* m = response.As<Records::TableModeResponse>()) SetTableMode(*m);
    } else if (key == TABLE_USERS) {
        if (auto* t = response.As<Records::TableUsersResponse>()) SetTableUsers(*t);
    } else if (key == ENTER_TABLE) {
        if (auto* e = response.As<Records::EnterTableResponse>())
            SetTable(*e);
        else if (auto* f = response.As<Records::FailedResponse>())
            spdlog::warn("enter table refused: {}", f->msg);
        else
            spdlog::warn("enter table refused");
    } else if (key == START_GAME) {
        if (auto* s = response.As<Records::StartGameResponse>())
            StartGameData = *s;
        else
            StartGameData.reset();
    } else if (key == COUNT_DOWN_FOR_TURN) {
        if (auto* c = response.As<Records::CountDownForTurnResponse>())
            CountDownForTurn = *c;
        else
            CountDownForTurn.reset();
    } else if (key == USER_EXIT) {
        if (auto* u = response.As<Records::UserExitResponse>()) {
            // Only kept here; CheckSceneReason shows it later. Running out of money also sets a
            // flag that makes the special offer go first.
            SceneReason = u->msg;
            if (u->code == static_cast<int>(Network::GameError::NOT_ENOUGH_MONEY)) showSpecialOffer = true;
        }
    } else if (key == EXPERIENCE_UPDATE) {
        auto& user = Variables::Get().user;
        if (auto* e = response.As<Records::ExperienceUpdateResponse>(); e && user) user->experience = e->experience;
    } else if (key == UPDATE_MONEY) {
        auto& user = Variables::Get().user;
        if (auto* m = response.As<Records::MoneyResponse>(); m && user) {
            // Reported here, on the main thread, where the balance before the
            // change can be read without racing its writers.
            Analytics::AnalyticsDataSender::instance().UpdateMoneyNotification(static_cast<double>(user->money),
                                                                               static_cast<double>(m->money));
            // Must follow the report above: going from 500 to 300 reports 500 and 300, while the
            // reverse order would report 300 twice.
            user->money = m->money;
        }
    } else if (key == LEVEL_UP) {
        if (auto* l = response.As<Records::LevelUpResponse>()) OnLevelUp(*l);
    } else if (key == VIP_STATUS_UPDATE) {
        if (auto* v = response.As<Records::VipStatusUpdateResponse>()) OnVipStatusUpdate(*v);
    } else if (key == JACKPOT_INFO) {
        if (auto* j = response.As<Records::JackpotInfoResponse>())
            Variables::Get().jackpot = *j;
        else
            Variables::Get().jackpot.reset();
    } else if (key == JACKPOT_WIN) {
        if (auto* j = response.As<Records::JackpotWinResponse>()) {
            ShowJackPotWinDialog(*j);
            // Posts an emptied jackpot as JACKPOT_INFO, which comes back through the branch above
            // and is stored there.
            ResetJackpot();
        }
    } else if (key == JACKPOT_ALERT) {
        if (auto* a = response.As<Records::JackpotAlertResponse>()) OnJackpotAlert(*a);
    } else if (key == USER_PROFILE) {
        if (auto* u = response.As<Records::UserModel>()) OnUserProfile(*u);
    }
    else if (key == GAME_DISCONNECTED) {
        OnGameDisconnected();
    }
    // ENTER_ROOM, EXIT_TABLE: subscribed, nothing to do.
}

// ------------------------------------------------------------ user state

void GameState::SetUserState(const Records::UserState& userState) {
    // Holds off CurrentSceneControl while this method chooses the scene itself. Both ways out
    // reset it; a new early return must do so too, or scene control stays blocked.
    receivedUserState = true;
    if (auto* loader = Loader()) loader->StartLoadingAnimation();

    TableId = userState.tableId;
    RoomId = userState.roomId;
    LobbyId = userState.lobbyId;
    TableCurrentData = userState.tableCurrentData;
    theme = userState.color;

    // The snapshots are stored before a scene is chosen, so the game scene finds them when it
    // loads. SetTableUsers also overwrites RoomId with its own record's value, which is why the
    // choice below reads userState.roomId.
    SetTableUsers(userState.tableUsers);
    SetTableMode(userState.tableMode);
    SetTableCurrentData(userState.tableCurrentData);

    auto* loader = Loader();
    // A table id of -1 means no table. Then room 0 leads to the main menu and room 3 to room
    // selection, while table 12 leads to the game scene if its type is CLASSIC; other types only
    // stop the loading animation.
    if (userState.tableId == -1) {
        if (userState.roomId <= 0) {
            if (ActiveScene() != Constants::MAIN_SCENE) {
                // Clearing the scene's dialogs removes the overlay too.
                if (loader) loader->GoToMainMenuSCENE();
                receivedUserState = false;
                return;
            }
            if (loader) loader->StopLoadingAnimation();
        } else {
            if (loader) {
                loader->GoToSelectRoomSCENE();
                loader->StopLoadingAnimation();
            }
        }
    } else {
        if (loader) loader->StopLoadingAnimation();
        if (userState.tableType == Records::UserState::TableType::CLASSIC && loader) loader->GoToGameSCENE();
    }
    receivedUserState = false;
}

void GameState::SetTableUsers(const Records::TableUsersResponse& t) {
    TableUsers = t;
    RoomId = t.roomId;
    // The record is already stored at this point, so without a facade nothing is lost.
    if (Table().HasTableFacade())
        Table().OnTableUsers(t);
    else
        spdlog::info("TABLE USERS NULL");
}

void GameState::SetTableMode(const Records::TableModeResponse& m) {
    TableMode = m;
    Bet = m.bet;
    // Forwarded only on the game scene; elsewhere the mode and the bet are just stored.
    if (ActiveScene() == Constants::GAME_SCENE) Table().OnTableMode(m);
}

// Takes over the table's ids, bet, theme and current data. The users and the mode are not part of
// this answer and keep their earlier values.
void GameState::SetTable(const Records::EnterTableResponse& e) {
    TableId = e.tableId;
    Bet = e.bet;
    RoomId = e.roomId;
    theme = e.color;
    SetTableCurrentData(e.tableCurrentData);
}

// Splits the snapshot into the same members that START_GAME and COUNT_DOWN_FOR_TURN update one at
// a time, so readers need not know which message brought a value.
void GameState::SetTableCurrentData(const Records::TableCurrentData& d) {
    TableCurrentData = d;
    SetSideCards(d.sideCards);
    StartGameData = d.startGameResponse;
    SetCountDownForTurn(d.currentTime, d.currentSide, d.totalTime);
}

void GameState::SetSideCards(const std::vector<Records::SideCardsResponse>& list) {
    // Stored before the message goes out, so an observer that reads SideCards finds the new list.
    SideCards = list;
    Observer::ObserverCenter::Get().PostMessage(Observer::CustomEvents::SIDE_CARDS, Observer::EventData::Of(list));
}

// Three plain ints in a row, so swapped arguments would compile: 20, 2, 30 means count 20, side 2,
// total 30.
void GameState::SetCountDownForTurn(int currentTime, int currentSide, int total) {
    Records::CountDownForTurnResponse c;
    c.count = currentTime;
    c.side = currentSide;
    c.total = total;
    CountDownForTurn = c;
}

// ------------------------------------------------------------ login

void GameState::OnGameConnected(const Records::AuthorizeResponse* response) {
    if (!response) return;
    auto& vars = Variables::Get();
    vars.user = response->user;
    vars.rooms = response->rooms;
    vars.onlineCount = response->userCount;
    Session::PublishUserId(response->user.id);
    const std::string active = ActiveScene();
    // Being authorized while the game scene is up means the connection came back at a table, so
    // the table replays the stored snapshots.
    if (active == Constants::GAME_SCENE) Table().LoadGameState();
    // The flag was set when the login answer was accepted, before this authorization.
    if (IsFacebookUser) Network::SocketController::getInstance().SendGetFriends();
    Social::PrivateChatFriendsDialog::instance().RefreshLists();
    if (active == Constants::LOGIN_SCENE) Network::SocketController::getInstance().SendDailyBonusTimer();
}

// RoomId, Bet and TableMode survive this. TableId goes to -1, the no-table value, only on a real
// exit; otherwise the table is still known. Emptying currentSceneState means the next
// CurrentSceneControl does not take the scene for one already handled.
void GameState::ClearTableState(bool isExitTable) {
    if (isExitTable) TableId = -1;
    TableUsers.reset();
    TableCurrentData.reset();
    BoardCards.reset();
    SideCards.reset();
    StartGameData.reset();
    CountDownForTurn.reset();
    _State = State::STOPPED;
    currentSceneState.clear();
}

void GameState::CurrentSceneControl() {
    const std::string active = ActiveScene();
    // Nothing to do when the active scene is the remembered one, or while SetUserState is choosing
    // a scene.
    if (active == currentSceneState || receivedUserState) return;
    auto* loader = Loader();
    if (!loader) return;
    if (active == Constants::MAIN_SCENE)
        loader->GoToMainMenuSCENE();
    else if (active == Constants::ROOM_SCENE)
        loader->GoToSelectRoomSCENE();
    else if (active == Constants::GAME_SCENE)
        loader->GoToGameSCENE();
    else if (active == Constants::TUTORIAL_SCENE)
        loader->GoToTutorialSCENE();
    else if (active == Constants::LOGIN_SCENE)
        spdlog::error("scene control asked on the login scene");
}

void GameState::CheckSceneReason() {
    // The offer takes the place of the text dialog. Its flag is cleared so that one exit fetches
    // one offer, and SceneReason stays for a later call.
    if (showSpecialOffer) {
        CampaignManager::sharedInstance().FetchSpecialOffer(std::to_string(Bet));
        showSpecialOffer = false;
        return;
    }
    ShowSceneReasonDialog();
}

void GameState::ShowSceneReasonDialog() {
    if (SceneReason.empty()) return;
    sceneReasonDialog = SessionUi::ShowOkDialog(SceneReason, "TAMAM");
    // Cleared once shown, so the same reason does not appear again on the next scene.
    SceneReason.clear();
}

// ------------------------------------------------------------ user updates

void GameState::OnLevelUp(const Records::LevelUpResponse& r) {
    auto& user = Variables::Get().user;
    if (user) {
        user->level = r.level;
        user->nextLevelExp = r.nextLevelExp;
        user->experience = r.experience;
        Analytics::AnalyticsDataSender::instance().LevelUp(user->name, r.level);
    }
    // Runs even without a stored user; the facade decides by its mode whether the dialog appears.
    if (Table().HasTableFacade()) Table().ShowLevelUpDialog(r);
}

void GameState::OnVipStatusUpdate(const Records::VipStatusUpdateResponse& r) {
    auto& user = Variables::Get().user;
    if (!user) return;
    // Compared before the assignment below overwrites the old value: false to true shows the
    // welcome, true to true does not.
    if (!user->isVip && r.isVip) ShowWelcomeVipDialog();
    user->isVip = r.isVip;
    user->badgeID = r.badgeID;
}

// Looks for the same change to VIP but stores nothing, so it has to run before the profile is
// copied into the stored user.
void GameState::CheckVipStatus(const Records::UserModel& u) {
    const auto& user = Variables::Get().user;
    if (user && u.id == user->id && u.isVip && !user->isVip) ShowWelcomeVipDialog();
}

void GameState::ShowWelcomeVipDialog() { SessionUi::ShowPopUpTemplate("WelcomeVipDialog"); }

void GameState::OnUserProfile(const Records::UserModel& u) {
    const auto& user = Variables::Get().user;
    // Without a stored user no id can match, so the profile is treated as an opponent's.
    if (user && u.id == user->id) {
        Social::ProfileScreens::instance().ShowOwnProfile(u);
        return;
    }
    if (obj) return;  // one opponent profile at a time
    obj = Social::ProfileScreens::instance().CreateOpponentProfile(u);
}

void GameState::OnJackpotAlert(const Records::JackpotAlertResponse& r) {
    if (PlayerPreferences::Get().GetShowJackpotWinNotif() != 0) return;  // alerts switched off
    SessionUi::QueueTopToast(r.message, false);
    ResetJackpot();
}

void GameState::ShowJackPotWinDialog(const Records::JackpotWinResponse& r) {
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlayJackpotWinSound();
    SessionUi::ShowJackpotWinDialog(r.amount);
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    analytics.PotBreakCountLogger();
    analytics.JackpotCountByRoomLogger(Utils::getInstance().GetRoomNameById(RoomId));
}

// Does not touch the stored jackpot directly: the posted record reaches Notify, which stores it,
// and other observers see the same values. A jackpot of 5 with cap 9 becomes 0 with cap 9, not
// ready. With no jackpot known, nothing is posted.
void GameState::ResetJackpot() {
    const auto& jackpot = Variables::Get().jackpot;
    if (!jackpot) return;
    Records::JackpotInfoResponse emptied;
    emptied.value = 0;
    emptied.cap = jackpot->cap;
    emptied.isReady = false;
    Observer::ObserverCenter::Get().PostMessage(Observer::CustomEvents::JACKPOT_INFO, Observer::EventData::Of(emptied));
}

void GameState::OnGameDisconnected() {
    // A drop in the foreground off the login scene would otherwise leave a
    // screen that looks connected while every request goes nowhere. A drop in
    // the background is mended by the reconnect on return (and the login
    // scene handles its own attempt).
    if (ActiveScene() == Constants::LOGIN_SCENE) return;
    // Two separate checks: the application may be in the background now, or may have returned
    // since a drop that happened there.
    if (ApplicationController::IsAppPaused() || !Network::SocketController::getInstance().LastDropWasInForeground())
        return;
    spdlog::info("connection lost in the foreground: showing the connection-lost dialog");
    ShowCannotReconnectPopup();
}

void GameState::ShowCannotReconnectPopup() {
    // Repeated drops must not stack dialogs, so nothing more is shown while the handle still holds
    // one.
    if (connectionLostDialog) return;
    // Whatever the animation was waiting for will not arrive over the lost connection, so it is
    // stopped before the dialog appears.
    if (auto* loader = Loader()) loader->StopLoadingAnimation();
    connectionLostDialog = SessionUi::ShowConnectionLostDialog();
}

}  // namespace Game
