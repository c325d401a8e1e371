/*
 * Turns game moments into events for three sinks: the app-event log, the analytics SDK and the
 * attribution SDK. The reporter's methods send straight to the platform layer, and the few that
 * also concern attribution reach the one live AdjustManager through WithAdjust. The manager itself
 * is driven by the observer bus: Start subscribes it and starts the attribution SDK, Notify maps
 * bus keys to handlers, and a handler's event goes out only if a token is found for it. The
 * attribution id arrives by callback and is either posted at once or kept until a login.
 */
#include "store/analytics.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "platform/platform.hpp"
#include "store/purchase_records.hpp"

namespace Store {
namespace {

namespace Events = Observer::CustomEvents;

// Fetched at each call rather than cached, so an SDK swapped in through the platform layer takes
// effect at the next event.
platform::AnalyticsSdk& Sdk() { return platform::Platform::Analytics(); }

// Takes the tracking method as a member pointer. With no live manager the event is dropped, not
// queued.
void WithAdjust(void (AdjustManager::*op)()) {
    if (auto* a = AdjustManager::sharedInstance()) (a->*op)();
}

}  // namespace

// ------------------------------------------------------------ reporter

void AnalyticsReporter::AppEvent(const std::string& name, double value) {
    auto& sdk = Sdk();
    // An event raised before the log is ready is dropped here; nothing keeps it for later.
    if (!sdk.AppEventsReady()) return;
    sdk.LogAppEvent(name, value);
}

// LogEvent is called without AppEvent's readiness check, so a login is still sent while the
// app-event log is not ready.
void AnalyticsReporter::Login() { Sdk().LogEvent("login", {}); }
void AnalyticsReporter::SignUp() { Sdk().LogEvent("sign_up", {}); }
void AnalyticsReporter::TutorialComplete() { Sdk().LogEvent("tutorial_complete", {}); }

void AnalyticsReporter::LoginTypeLogger(int loggedInWithFacebook) {
    // Zero means a guest; any other value counts as Facebook.
    if (loggedInWithFacebook != 0) {
        AppEvent("FACEBOOK_LOGIN_COUNT");
        WithAdjust(&AdjustManager::TrackFacebookLogin);
    } else {
        AppEvent("guest_login");
        WithAdjust(&AdjustManager::TrackGuestLogin);
    }
}

void AnalyticsReporter::LevelUp(const std::string& character, int level) {
    // The character name is the parameter's key and the level its value: "Misafir 42" at level 4
    // gives {"Misafir 42": 4}.
    Sdk().LogEvent("level_up", {{character, level}});
}

void AnalyticsReporter::GameplayButtonsPressedCount(const std::string& buttonPressed) { AppEvent(buttonPressed); }
void AnalyticsReporter::PlayedGamesCount() { AppEvent("GAMES_PLAYED_PER_DAY"); }
void AnalyticsReporter::TimePassedBeforeGameStartsLogger(int64_t timePassedRecv) {
    AppEvent("TIME_PASSED_BEFORE_GAME_STARTS", static_cast<double>(timePassedRecv));
}
void AnalyticsReporter::LeftTableBeforeGameStartsCountLogger() { AppEvent("LEFT_TABLE_BEFORE_GAME_STARTS"); }
void AnalyticsReporter::LeftTableCountLogger() { AppEvent("LEFT_TABLE_COUNT"); }
void AnalyticsReporter::RoundEndedCountLogger() { AppEvent("play_hand"); }
// A win and a loss are counted under the leave-table name, as the
// dashboards have them.
void AnalyticsReporter::GameWonCountLogger() { AppEvent("LEFT_TABLE_COUNT"); }
void AnalyticsReporter::GameLostCountLogger() { AppEvent("LEFT_TABLE_COUNT"); }
void AnalyticsReporter::ChipWonAmountLogger(int64_t chipWonAmountRecv) {
    // A double holds whole numbers exactly up to 2^53, so an amount beyond 32 bits such as
    // 5,000,000,000 arrives unchanged.
    AppEvent("CHIP_WON_AMOUNT", static_cast<double>(chipWonAmountRecv));
}
void AnalyticsReporter::WonChipsByRoomLogger(const std::string& nameOfRoomEnteredRecv, int64_t chipsRecv) {
    AppEvent("chips_won_room_" + nameOfRoomEnteredRecv, static_cast<double>(chipsRecv));
}
void AnalyticsReporter::WinsInARowLogger(int amountOfWinsInARow) {
    // The streak goes into the name, not the value: 5 wins give "win_5" with the default value 1.
    AppEvent("win_" + std::to_string(amountOfWinsInARow));
}
void AnalyticsReporter::PotBreakCountLogger() { AppEvent("hit_jackpot"); }
void AnalyticsReporter::JackpotCountByRoomLogger(const std::string& nameOfRoomEnteredRecv) {
    AppEvent("jackpot_count_room_" + nameOfRoomEnteredRecv);
}

void AnalyticsReporter::marketButtonClickLOGGER() {
    AppEvent("view_store");
    WithAdjust(&AdjustManager::TrackIAPScreen);
    Sdk().LogEvent("post_score", {{"score", 42}});
}

void AnalyticsReporter::GameplayMarketButtonPressedCount() { AppEvent("MARKET_BUTTON_PRESSED"); }

void AnalyticsReporter::PurchaseButtonClickCountLogger() {
    AppEvent("PURCHASE_BUTTON_CLICK");
    WithAdjust(&AdjustManager::TrackIAPPackageClick);
}

void AnalyticsReporter::PurchaseSuccessCountLogger(const std::string&, int64_t amountSpentRecv, const std::string&) {
    auto& sdk = Sdk();
    // The purchase has its own SDK call and so bypasses AppEvent; the readiness check has to be
    // repeated here.
    if (!sdk.AppEventsReady()) return;
    sdk.LogAppPurchase(static_cast<double>(amountSpentRecv), "TRY");
}

// The friend count goes under the market-button name, as the dashboards
// have it.
void AnalyticsReporter::NumberOfFriendsCountLogger(int numberOfFriendsCountRecv) {
    AppEvent("MARKET_BUTTON_PRESSED", numberOfFriendsCountRecv);
}
void AnalyticsReporter::ChatUsageCountLogger() { AppEvent("CHAT_USAGE_COUNT"); }
void AnalyticsReporter::WayPlayerJoinsGameLogger(const std::string& joinButtonName) { AppEvent(joinButtonName); }

void AnalyticsReporter::TutorialStart() {
    Sdk().LogEvent("first_interaction", {});
    Sdk().LogEvent("tutorial_start", {});
}
void AnalyticsReporter::TutorialStep(int step) { Sdk().LogEvent("tutorial_step", {{"step_index", step}}); }
void AnalyticsReporter::TutorialSkip(const std::string& tutorialId) {
    Sdk().LogEvent("tutorial_skip", {{"tutorial_id", tutorialId}});
}
void AnalyticsReporter::CustomEvent(const std::string& name) { Sdk().LogEvent(name, {}); }

void AnalyticsReporter::EarnVirtualCurrency(double value) {
    Sdk().LogEvent("earn_virtual_currency", {{"Chips", value}});
}

void AnalyticsReporter::SpendVirtualCurrency(const std::string& itemName, double value) {
    Sdk().LogEvent("spend_virtual_currency",
                   {{"item_name", itemName}, {"value", value}, {"virtual_currency_name", "Chips"}});
}

void AnalyticsReporter::UpdateMoneyNotification(double currentMoney, double updateMoney) {
    // Both branches send the new balance, not the difference: 1000 to 1500 reports 1500 earned,
    // 1500 to 1000 reports 1000 spent, and an equal balance reports nothing.
    if (updateMoney > currentMoney)
        EarnVirtualCurrency(updateMoney);
    else if (updateMoney < currentMoney)
        SpendVirtualCurrency("chips", updateMoney);
}

// ------------------------------------------------------------ attribution

void AdjustManager::Awake() {
    // A component that fails to claim the slot keeps live_ false, which turns its Start and
    // OnDestroy into no-ops; otherwise it would subscribe too and events would be tracked twice.
    if (!slot_.Claim(*this)) return;
    live_ = true;
}

void AdjustManager::OnDestroy() {
    if (live_) slot_.Release(*this);
}

void AdjustManager::Start() {
    if (!live_) return;
    AddObservers();
    platform::AttributionConfig config;
    config.appToken = DataHolders::Constants::Configuration().attributionAppToken;
    config.environment = "production";
    config.logLevel = "verbose";
    // The SDK's callback may come after this component is gone, so it captures a handle and checks
    // it instead of holding a raw this.
    const auto self = HandleAs<AdjustManager>();
    platform::Platform::Attribution().Start(config, [self](const std::string& id) {
        if (auto* a = self.Get()) a->SessionSuccessCallback(id);
    });
}

void AdjustManager::AddObservers() {
    auto& bus = Observer::ObserverCenter::Get();
    // Keep this list in step with the branches of Notify: a key missing here never reaches its
    // branch, and one without a branch is ignored.
    for (std::string_view key : {Events::AUTHORIZE, Events::ON_PURCHASE_SUCCESS_ADJUST, Events::ON_PURCHASE_USER_CANCELLED,
                                 Events::START_GAME, Events::GAME_OVER, Events::LEVEL_UP})
        bus.AddObserver(key, *this);
}

void AdjustManager::Notify(const std::string& key, const Observer::EventData& response) {
    if (key == Events::AUTHORIZE) {
        OnLogin();
    } else if (key == Events::ON_PURCHASE_SUCCESS_ADJUST) {
        // A payload of another type gives null and the event is passed over, as in the other
        // branches that read one.
        if (auto* p = response.As<Records::AdjustPurchaseEvent>()) OnPurchaseSuccess(*p);
    } else if (key == Events::ON_PURCHASE_USER_CANCELLED) {
        OnPurchaseUserCancelled();
    } else if (key == Events::START_GAME) {
        OnGameStart();
    } else if (key == Events::GAME_OVER) {
        if (auto* g = response.As<Records::GameOverResponse>()) OnGameEnd(*g);
    } else if (key == Events::LEVEL_UP) {
        if (auto* l = response.As<Records::LevelUpResponse>()) OnLevelUp(*l);
    }
}

std::optional<std::string> AdjustManager::TokenOf(const char* event) {
    // The table is held in a local so that the iterator stays valid until the token has been
    // copied into the result.
    const auto tokens = DataHolders::Constants::Configuration().attributionEventTokens;
    auto it = tokens.find(event);
    if (it == tokens.end() || it->second.empty()) {
        spdlog::warn("Attribution: no token configured for {}; the event is skipped", event);
        return std::nullopt;
    }
    return it->second;
}

void AdjustManager::Track(const char* event) {
    if (auto token = TokenOf(event)) platform::Platform::Attribution().TrackEvent(*token);
}

void AdjustManager::SessionSuccessCallback(const std::string& attributionId) {
    // With a connection the id is posted and not stored, so later logins do not repeat it. Without
    // one it is stored for OnLogin.
    if (Network::SocketController::getInstance().IsConnected()) {
        SetAdjustId(attributionId);
    } else {
        isAdjustSessionSuccess = true;
        adjustId = attributionId;
    }
}

void AdjustManager::OnLogin() {
    if (isAdjustSessionSuccess) SetAdjustId(adjustId);
}

void AdjustManager::OnPurchaseSuccess(const Records::AdjustPurchaseEvent& newPurchase) {
    // Looks up the token itself because Track sends a bare event, while a purchase also carries
    // its amount, currency and transaction id.
    auto token = TokenOf(kPurchaseComplete);
    if (!token) return;
    platform::Platform::Attribution().TrackEvent(
        *token, platform::AttributionRevenue{newPurchase.amount, newPurchase.isoCurrencyCode},
        newPurchase.transactionId);
}

void AdjustManager::OnGameEnd(const Records::GameOverResponse& obj) {
    // A game-over message can also arrive with isGameEnded false; that one is not tracked.
    if (obj.isGameEnded) Track(kGameEnd);
}

void AdjustManager::OnLevelUp(const Records::LevelUpResponse& response) {
    // Only reaching level 2 is tracked; level 3 and above send nothing.
    if (response.level == 2) Track(kLevelAchieved);
}

void AdjustManager::SetAdjustId(const std::string& id) {
    // The gateway may be null, in which case the form is sent with an empty token.
    const auto gateway = Network::SocketController::getInstance().connectedGame();
    world().Service<engine::RoutineScheduler>().Start(SendAdjustId(gateway ? gateway->token : "", id), this);
}

// The strings are taken by value because a coroutine outlives the call that starts it; references
// to the caller's temporaries would dangle after the first suspension.
engine::Routine AdjustManager::SendAdjustId(std::string token, std::string id) {
    auto op = Utils::Http().PostForm(DataHolders::Constants::ADJUST_ID(), {{"t", std::move(token)}, {"a", std::move(id)}},
                                     Utils::RestOptions());
    // Lives in the coroutine's frame, so it covers the operation until the routine ends or its
    // frame is destroyed during the wait.
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    // The answer is not read.
}

void TutorialAttribution::OnTutorialStart() { WithAdjust(&AdjustManager::OnTutorialStart); }
void TutorialAttribution::OnTutorialSkip() { WithAdjust(&AdjustManager::OnTutorialSkip); }
void TutorialAttribution::OnTutorialCompleted() { WithAdjust(&AdjustManager::OnTutorialCompleted); }

}  // namespace Store
