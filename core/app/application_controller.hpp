#pragma once
// The application-wide component that the engine tells when the application
// goes to the background, comes back, or quits. It keeps the server informed
// of the client's presence, holds back message delivery while in the
// background (isAppPaused, read by the connection's delivery thread),
// restarts from the login scene after a long absence, and asks for the
// rate-us reward when the user comes back from rating the app.
//
// Absences are measured on the world's monotonic clock, so a wall-clock
// change while in the background neither triggers nor hides a restart.
//
// What belongs to the connection and the session state comes in through
// Hooks, installed at start-up (core/session); each hook may be missing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

class ApplicationController : public engine::Component {
public:
    static constexpr double durationToRestartApp = 6000.0;  // seconds

    struct Hooks {
        // Whether the socket controller exists (it does once anything used it).
        std::function<bool()> hasSocketController;
        std::function<void()> sendAppOnBackground;
        std::function<void()> sendAppOnForeground;
        // The session state's rate-us flags.
        std::function<bool()> rateClicked;
        std::function<bool()> rateAwardRequestedBefore;
        std::function<void(bool)> setRateAwardRequestedBefore;
        // ClearTableState(true) of the session state.
        std::function<void()> clearTableStateExit;
        std::function<void()> disconnectFromGame;
        // The session token of the current connection record ("" without one).
        std::function<std::string()> sessionToken;
        // NotifyMessage.AddToQueue.
        std::function<void(const std::string& text, bool penalty)> toast;
        // After the restart has cleared the global data.
        std::function<void()> afterRestart;
    };
    static void SetHooks(Hooks hooks);

    static ApplicationController* INSTANCE() { return slot.Get(); }
    // Read by the connection's delivery thread: a fresh load every time.
    static bool IsAppPaused();

    // The engine's pause and resume hook, also callable directly.
    void OnApplicationPause(bool isPaused) override;
    void HandleAppOnBackground(bool isPaused);
    void CheckRestart();
    // Starts the rate-us reward request (a routine on this component).
    void RequestRateUsAward();

    int64_t appHasGoneToBackgroundTime = 0;      // monotonic ms
    int64_t appHasGoneBackToForegroundTime = 0;  // monotonic ms
    double secondsPassedInBackground = 0;
    // Frame settings asked of the platform when the controller first runs.
    int targetFrameRate = 60;
    bool vSync = false;
    bool screenNeverSleeps = true;

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static inline engine::SingletonSlot<ApplicationController> slot;
    static std::atomic<bool> isAppPaused_;
    bool live_ = false;
};
