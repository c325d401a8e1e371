/*
 * Drives the main menu: it fills the labels from shared state, asks the server for fresh values
 * and updates the labels as answers arrive. Start subscribes to the bus before it sends its
 * requests, and NotifyScene then routes the events by key. The inbox and the rating check go over
 * HTTP in routines instead. GameState carries what must outlast one visit to the menu, such as the
 * session's quick-play filter and the display count.
 */
#include "lobby/main_menu_controller.hpp"

#include <algorithm>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/rest_records.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/scene/singleton.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/lobby_text.hpp"

namespace Lobby::Ui {

namespace {
engine::SingletonSlot<MainMenuController>& Slot() {
    static engine::SingletonSlot<MainMenuController> s;
    return s;
}

// The session token posted with the HTTP requests, or an empty string while no game is connected.
std::string Token() {
    auto g = Network::SocketController::getInstance().connectedGame();
    return g ? g->token : std::string();
}

}  // namespace

// The inbox answer of "/api/messages/list".
struct MessageListHolder {
    std::vector<MessageHolder> list;
};
OKEY_DECLARE_RECORD_JSON(MessageListHolder)
OKEY_DEFINE_RECORD_JSON(MessageListHolder, list)

MainMenuController* MainMenuController::instance() { return Slot().Get(); }

void MainMenuController::Awake() {
    LobbySceneController::Awake();
    // A controller that does not get the slot stops here and leaves the badge alone.
    if (!Slot().Claim(*this, engine::SingletonMode::Unique)) return;
    if (auto* u = user.Get()) u->SetBadgeImage();
}

void MainMenuController::OnDestroy() { Slot().Release(*this); }

void MainMenuController::AddObservers() {
    AddCommonObservers();
    auto& bus = Observer::ObserverCenter::Get();
    for (auto key : {Observer::CustomEvents::LEAVE_LOBBY, Observer::CustomEvents::DAILY_BONUS_TIMER, Observer::CustomEvents::DAILY_BONUS_TIMER_MULTI,
                     Observer::CustomEvents::CCU, Observer::CustomEvents::CLAIM_AWARD, Observer::CustomEvents::CLAIM_AWARD_MULTI})
        bus.AddObserver(key, *this);
}

// Works on a copy, so the stored record keeps its 2s. For example pair 2, raise 0, help 1 becomes
// -1, 0, 1. QuickPlaySettingsDialog does the same mapping when it saves and the reverse when it
// sets its switches, so all three must change together.
Records::QuickPlayRequest MainMenuController::ToSessionFilter(Records::QuickPlayRequest s) {
    auto any = [](int32_t v) { return v == 2 ? -1 : v; };
    s.pair = any(s.pair);
    s.raise = any(s.raise);
    s.help = any(s.help);
    return s;
}

void MainMenuController::Start() {
    // Subscribed first, so that no answer to the requests below arrives without a listener.
    AddObservers();
    auto* gs = gameState.Get();
    if (gs) gs->isChangingLoginState = false;
    auto& socket = Network::SocketController::getInstance();
    socket.SendDailyBonusTimerMulti();
    ShowOnlineCount();
    const auto& u = Variables::Get().user;
    if (auto* l = kqText.Get(); l && u) l->SetText(Utils::FormatMoney(u->money));
    ShowChips();
    socket.SendGetCCU();
    StartRoutine(InboxRoutine());
    if (auto* l = storeButtonText.Get()) l->SetText(Utils::GetLanguage() == 1 ? "ÇiP AL" : "PURCHASE");
    if (u) Services().promptForPush(u->id);
    InvokeAfter(1.f, [this] { StartRoutine(Utils::getInstance().GetDailyBonusStatus()); });

    // A user counts as new on the device until the user list is stored
    // (when the client quits), so every menu start of a first run comes
    // here: the defaults are written only while no filter is stored, or
    // they would undo the filter the player chose since.
    std::optional<Records::QuickPlayRequest> settings = PlayerPreferences::GetQuickPlaySettings();
    // Saved in the stored form, where 2 stands for any; the conversion below turns 2, 2, 1 into
    // -1, -1, 1. Assigning settings makes the defaults count for this visit too.
    if (Utils::IsUsersFirstSession() && !settings) {
        Records::QuickPlayRequest first;
        first.pair = 2;
        first.raise = 2;
        first.help = 1;
        PlayerPreferences::Get().SaveQuickPlaySettings(first);
        settings = first;
    }
    // With nothing stored, the session filter is cleared instead of keeping an earlier value.
    if (gs) gs->QuickPlaySettings = settings ? std::optional(ToSessionFilter(*settings)) : std::nullopt;

    // The flag is cleared and the game handed back to the socket even when there is no dialog
    // canvas, so the welcome is tried once.
    if (auto g = socket.connectedGame(); g && g->migrate) {
        if (auto* dc = DialogController::OfDialogCanvas()) dc->ShowWelcomeDialog();
        g->migrate = false;
        socket.SetConnectedGame(g);
    }
}

// The callback reads the count from Variables on each run, so after a language change it shows the
// latest count that NotifyScene stored.
void MainMenuController::ShowOnlineCount() {
    OnLanguageChanged(*this, [this] {
        if (auto* l = onlineCountText.Get())
            l->SetText(Utils::FormatMoney(Variables::Get().onlineCount) + " " + Localize("onlineCount"));
    });
}

void MainMenuController::OnSceneLoaded() {
    auto* gs = gameState.Get();
    if (!gs) return;
    gs->mainSceneDisplayCount += 1;
    // The count already includes this display, so 1 skips the check and 2 starts it. The flag is
    // set before the request and stays set if that fails, so there is no second try.
    if (!gs->rateUsRequested && gs->mainSceneDisplayCount > 1) {
        // Asked once per run: the answer does not change between menu visits.
        gs->rateUsRequested = true;
        StartRoutine(RateUsRoutine());
    }
    // After the login scene the two buttons are enabled 2 seconds later; otherwise the routine
    // does not wait.
    StartRoutine(ButtonRoutine(gs->previousScene == "_SCENE_LOGIN" ? 2.f : 0.f));
    gs->CheckSceneReason();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StopLoadingAnimation();
    gs->CurrentSceneControl();
}

engine::Routine MainMenuController::ButtonRoutine(float wait) {
    if (wait > 0) co_await engine::WaitForSeconds(wait);
    if (auto* b = QuickPlayBtn.Get()) b->SetInteractable(true);
    if (auto* b = SelectRoomBtn.Get()) b->SetInteractable(true);
}

engine::Routine MainMenuController::InboxRoutine() {
    auto op = Utils::Http().PostForm(DataHolders::Constants::MESSAGES_LIST(), {{"t", Token()}}, Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // A failed request is treated as an empty body, so it takes the same path as an unusable
    // answer.
    const std::string body = r.Succeeded() ? r.body : std::string();
    try {
        auto holder = Records::ReadRecord<MessageListHolder>(body);
        if (!holder) throw std::runtime_error("empty inbox answer");
        auto& messages = Variables::Get().messages;
        // Cleared only once the answer has been read, so an unreadable one leaves the old list and
        // badge in place.
        messages.clear();
        for (auto& m : holder->list) messages.push_back(std::make_shared<MessageHolder>(m));
        SetUnreadMessageCount();
    } catch (const std::exception& e) {
        spdlog::warn("inbox list: {}", e.what());
    }
}

// Null entries and read messages do not count. The badge is taken to be the label's grandparent,
// so the scene must keep that nesting, or the wrong object is shown and hidden.
void MainMenuController::SetUnreadMessageCount() {
    int unread = 0;
    for (const auto& m : Variables::Get().messages)
        if (m && !m->read) ++unread;
    auto* label = messageCountText.Get();
    if (!label) return;
    auto* parent = label->sceneObject().parent();
    auto* badge = parent ? parent->parent() : nullptr;
    if (unread <= 0) {
        if (badge) badge->SetActive(false);
        return;
    }
    if (badge) badge->SetActive(true);
    label->SetText(std::to_string(unread));
}

engine::Routine MainMenuController::RateUsRoutine() {
    auto op = Utils::Http().PostForm(DataHolders::Constants::RATE_US(), {{"t", Token()}}, Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) co_return;
    std::optional<Records::RateUsCheckResponse> check;
    try {
        check = Records::ReadRecord<Records::RateUsCheckResponse>(r.body);
    } catch (const std::exception& e) {
        spdlog::warn("rate-us check: {}", e.what());
        co_return;
    }
    if (check && check->showPopup) Services().showRateUs();
}

// Thins the waits into notification delays. A wait over 300000 ms becomes a delay if none was
// taken yet or if it lies at least 1800000 ms from the entry before it. With waits 0, 600000,
// 900000 and 3600000, the second is taken as the first delay, the third is dropped at a distance
// of 300000 and the last is taken at 2700000. The delays are then 600000 and 3600000,
// anyClaimableNow is true and smallest is 0.
DailyBonusPlan MainMenuController::PlanDailyBonuses(const std::vector<int64_t>& waits) {
    DailyBonusPlan plan;
    // Waits outside 32 bits are held at the limits; a plain cast could turn a very long wait into
    // a negative one.
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (size_t i = 0; i < waits.size(); ++i) {
        const int32_t t = clamp32(waits[i]);
        plan.times.push_back(t);
        if (t == 0) plan.anyClaimableNow = true;
        if (t > 300000) {
            // The comparison is with the previous list entry, whether or not that became a delay.
            // It is done in 64 bits so that the subtraction cannot overflow.
            const bool far = i > 0 && std::llabs(static_cast<int64_t>(t) - clamp32(waits[i - 1])) >= 1800000;
            if (plan.delays.empty() || far) plan.delays.push_back(t);
        }
    }
    std::sort(plan.delays.begin(), plan.delays.end());
    // min_element must not be dereferenced for an empty list, so smallest then keeps its 0.
    if (!plan.times.empty()) plan.smallest = *std::min_element(plan.times.begin(), plan.times.end());
    return plan;
}

void MainMenuController::OnDailyBonusTimers(const Records::DailyBonusTimerMulti& timers) {
    if (!dailyBonusContent) return;
    // An empty list leaves the timer, chest and notifications as they were.
    if (timers.bonusTimerList.empty()) return;
    std::vector<int64_t> waits;
    for (const auto& b : timers.bonusTimerList) waits.push_back(b.t);
    const DailyBonusPlan plan = PlanDailyBonuses(waits);
    // A negative wait counts as 0, so the clock below never shows a minus sign.
    dailyBonusNearestMs = std::max<int32_t>(0, plan.smallest);
    if (auto* l = dailyBonusTimerText.Get()) {
        // Whole seconds, rounded down: 3725000 ms gives 3725 s, shown as 01:02:05.
        const int64_t s = dailyBonusNearestMs / 1000;
        l->SetText(fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60));
    }
    Services().dailyBonusTimers(timers);
    Services().dailyBonusBackground(!plan.anyClaimableNow);
    // The earlier notifications go first; otherwise each timer answer would add another set to the
    // last one.
    Services().cancelAllNotifications();
    for (int32_t d : plan.delays) {
        LocalNotification n;
        n.delayMs = d;
        n.title = "101 Vyrso";
        n.text = "Bonusun Hazır! Zaman Kaybetmeden Oyuna Başla!";
        n.smallIcon = "clock";
        n.smallIconColor = "#0000FF";  // blue
        n.silent = false;
        Services().scheduleNotification(n);
    }
}

bool MainMenuController::AcceptsInvitation() const {
    // While the player picks a stake or waits for an opponent, invitations are refused; in other
    // cases the base class decides.
    if (matchingCanvas || quickPlay1v1BetDialog) return false;
    return LobbySceneController::AcceptsInvitation();
}

void MainMenuController::NotifyScene(const std::string& key, const Observer::EventData& response) {
    if (key == Observer::CustomEvents::DAILY_BONUS_TIMER_MULTI) {
        if (auto* t = response.As<Records::DailyBonusTimerMulti>()) OnDailyBonusTimers(*t);
    } else if (key == Observer::CustomEvents::CLAIM_AWARD_MULTI) {
        auto* c = response.As<Records::ClaimAwardMultiResponse>();
        if (c && c->type == Records::ClaimAwardMultiResponse::ClaimAwardMultiType::DAILY_BONUS)
            Services().dailyBonusClaimed(*c);
    } else if (key == Observer::CustomEvents::CCU) {
        if (auto* c = response.As<Records::CCUResponse>()) {
            // Stored as well as shown, so that the language callback from ShowOnlineCount can
            // rebuild the text with it.
            Variables::Get().onlineCount = c->ccu;
            if (auto* l = onlineCountText.Get())
                l->SetText(Utils::FormatMoney(c->ccu) + " " + Localize("onlineCount"));
        }
    } else if (key == Observer::CustomEvents::ENTER_ROOM) {
        auto* r = response.As<Records::EnterRoomRequest>();
        if (auto* gs = gameState.Get(); r && gs) gs->RoomId = r->id;
    }
}

void MainMenuController::ReloadAfterLoginChange() {
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->GoToMainMenuSCENE();
    if (auto* s = Sound::SoundManager::Instance()) s->PlayLoginSuccessSound();
}

void MainMenuController::SelectRoomButton() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->GoToSelectRoomSCENE();
}

void MainMenuController::OpenLeaderBoardButton() { Services().openLeaderboard(); }
void MainMenuController::CloseLeaderBoardButton() { Services().closeLeaderboard(); }

void MainMenuController::SendSitTableRequest(int32_t tableId, int32_t side, int32_t roomId) {
    Records::SitTableRequest r;
    r.tableId = tableId;
    r.side = side;
    r.roomId = roomId;
    Network::SocketController::getInstance().SendSitTable(r);
    // Sitting down shows the loading animation, whereas SendEnterTableRequest sends its request
    // without one.
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StartLoadingAnimation();
}

void MainMenuController::SendEnterTableRequest(int32_t tableId, int32_t roomId) {
    Records::EnterTableRequest r;
    r.tableId = tableId;
    r.roomId = roomId;
    Network::SocketController::getInstance().SendEnterTable(r);
}

}  // namespace Lobby::Ui
