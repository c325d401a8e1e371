/*
 * Turns the engine's pause, resume and quit calls into presence messages, a process-wide paused
 * flag and, after a long absence, a return to the login scene. OnApplicationPause sends the
 * presence message first, then HandleAppOnBackground stores the flag and a clock reading, and on
 * resume CheckRestart compares the two readings. The connection and session are reached through
 * one shared set of hooks, each tested before it is called.
 */
#include "core/app/application_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/app/rest_records.hpp"
#include "engine/io/http_client.hpp"
#include "engine/time/routine.hpp"
#include "engine/time/routine_scheduler.hpp"

std::atomic<bool> ApplicationController::isAppPaused_{false};

namespace {
// Built on first use, so SetHooks does not depend on the order of static initialisation.
ApplicationController::Hooks& H() {
    static ApplicationController::Hooks h;
    return h;
}

// The token comes by value so that the coroutine frame owns it; a reference could dangle once
// RequestRateUsAward has returned.
engine::Routine RateUsAwardRoutine(engine::HttpClient& http, std::string token) {
    auto op = http.PostForm(DataHolders::Constants::RATE_US_AWARD(), {{"t", std::move(token)}});
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        spdlog::warn("rate-us reward: request failed");
        co_return;
    }
    try {
        auto answer = Records::ReadRecord<Records::RateUsCheckResponse>(r.body);
        if (answer && answer->success && H().toast) H().toast(answer->message, false);
    } catch (const std::exception& e) {
        spdlog::warn("rate-us reward: unreadable answer: {}", e.what());
    }
}
}  // namespace

void ApplicationController::SetHooks(Hooks hooks) { H() = std::move(hooks); }

bool ApplicationController::IsAppPaused() { return isAppPaused_.load(std::memory_order_seq_cst); }

void ApplicationController::Awake() {
    // An instance that fails to claim the slot keeps live_ false, so its later engine callbacks
    // return at once and OnDestroy leaves the slot alone.
    if (!slot.Claim(*this)) return;
    live_ = true;
    isAppPaused_.store(false, std::memory_order_seq_cst);
    // Equal readings make an absence of 0 until the first pause or resume.
    appHasGoneToBackgroundTime = appHasGoneBackToForegroundTime = world().clock().MonotonicMs();
}

void ApplicationController::Start() {
    if (!live_) return;
    // The front end reads these (60 frames per second, no vertical sync, the
    // screen never dims while the client runs).
    targetFrameRate = 60;
    vSync = false;
    screenNeverSleeps = true;
}

void ApplicationController::OnDestroy() {
    if (live_) slot.Release(*this);
}

void ApplicationController::OnApplicationPause(bool isPaused) {
    if (!live_) return;
    const auto& h = H();
    // Only the messages and the reward need the socket controller; the flag and the times below
    // are kept without it.
    if (h.hasSocketController && h.hasSocketController()) {
        if (isPaused) {
            if (h.sendAppOnBackground) h.sendAppOnBackground();
        } else {
            // Must precede HandleAppOnBackground, whose restart may disconnect.
            if (h.sendAppOnForeground) h.sendAppOnForeground();
            const bool clicked = h.rateClicked && h.rateClicked();
            const bool before = h.rateAwardRequestedBefore && h.rateAwardRequestedBefore();
            if (clicked && !before) {
                RequestRateUsAward();
                // Set as soon as the request is started, not when it succeeds, so a later resume
                // does not ask again.
                if (h.setRateAwardRequestedBefore) h.setRateAwardRequestedBefore(true);
            }
        }
    }
    HandleAppOnBackground(isPaused);
}

void ApplicationController::HandleAppOnBackground(bool isPaused) {
    isAppPaused_.store(isPaused, std::memory_order_seq_cst);  // seq_cst: a full barrier
    if (isPaused) {
        appHasGoneToBackgroundTime = world().clock().MonotonicMs();
    } else {
        appHasGoneBackToForegroundTime = world().clock().MonotonicMs();
        CheckRestart();
    }
}

void ApplicationController::CheckRestart() {
    secondsPassedInBackground = static_cast<double>(appHasGoneBackToForegroundTime - appHasGoneToBackgroundTime) / 1000.0;
    spdlog::info("APPLICATION CHECKING RESTART {}", secondsPassedInBackground);
    if (world().activeScene().name == DataHolders::Constants::LOGIN_SCENE) return;
    // Exactly the limit restarts: 6,000,000 ms gives 6000.0 and goes on, while 5,999,900 ms gives
    // 5999.9 and returns.
    if (secondsPassedInBackground < durationToRestartApp) return;
    const auto& h = H();
    if (h.clearTableStateExit) h.clearTableStateExit();
    if (h.disconnectFromGame) h.disconnectFromGame();
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToLoginSCENE();
    PlayerPreferences::Get().SaveUser();
    Variables::Get().Clear();
    if (h.afterRestart) h.afterRestart();
}

void ApplicationController::RequestRateUsAward() {
    // Without the hook the request still goes out, with an empty token.
    const std::string token = H().sessionToken ? H().sessionToken() : "";
    auto& http = world().Service<engine::HttpService>().Client();
    world().Service<engine::RoutineScheduler>().Start(RateUsAwardRoutine(http, token), this);
}

void ApplicationController::OnApplicationQuit() {
    if (!live_) return;
    if (H().disconnectFromGame) H().disconnectFromGame();
    PlayerPreferences::Get().SaveUser();
}
