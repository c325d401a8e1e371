/*
 * Fills the hook sets of the socket controller, the application controller and the dialogs with
 * small lambdas and hands each set over whole. The lambdas capture nothing and look up their
 * targets when called; those that go through GameState::Instance() do nothing or answer false
 * while there is no state. The user id is the only data kept here: PublishUserId writes it and the
 * currentUserId hook reads it.
 */
#include "core/session/session_wiring.hpp"

#include <mutex>
#include <string>

#include "core/app/application_controller.hpp"
#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/session/session_ui.hpp"
#include "core/ui/dialogs/dialog_services.hpp"
#include "core/util/table_lookup.hpp"
#include "core/util/utils.hpp"

namespace Session {

namespace {
// Guards g_userId, which one thread may publish while a connection's delivery thread reads it.
std::mutex g_userMutex;
std::string g_userId;
}  // namespace

void PublishUserId(const std::string& id) {
    std::lock_guard lock(g_userMutex);
    g_userId = id;
}

void InstallHooks(std::shared_ptr<engine::Clock> networkClock) {
    Network::SocketControllerHooks s;
    s.toast = [](const std::string& text, bool penalty) { SessionUi::QueueToast(text, penalty); };
    s.localize = [](const std::string& key) -> std::optional<std::string> {
        return LocalizationManager::Lookup(key);
    };
    s.currentUserId = [] {
        // The copy is made while the lock is held, so the reader never refers to a string that
        // PublishUserId is changing.
        std::lock_guard lock(g_userMutex);
        return g_userId;
    };
    s.isFacebookUser = [] { return Game::GameState::IsFacebookUserForAuthorize(); };
    s.languageCode = [] { return Game::GameState::LanguageForAuthorize(); };
    s.showCannotReconnectPopup = [] {
        if (auto* state = Game::GameState::Instance()) state->ShowCannotReconnectPopup();
    };
    s.isTutorialMode = [] {
        const auto* table = TableLookup::GetTableView();
        // Without a table the answer is false, the same as for a table in another mode.
        return table && table->GetMode() == TableLookup::Mode::Tutorial;
    };
    s.isAppPaused = [] { return ApplicationController::IsAppPaused(); };
    s.platform = [] { return Utils::GetPlatform(); };
    // The two versions are stored as values at installation, unlike the lambdas above, which ask
    // again on each call.
    s.applicationVersion = DataHolders::Constants::ApplicationVersion;
    s.appBundleVersion = DataHolders::Constants::AppBundleVersion();
    s.clock = std::move(networkClock);
    Network::SocketController::getInstance().SetHooks(std::move(s));

    ApplicationController::Hooks a;
    a.hasSocketController = [] { return true; };
    a.sendAppOnBackground = [] { Network::SocketController::getInstance().SendAppOnBackground(); };
    a.sendAppOnForeground = [] { Network::SocketController::getInstance().SendAppOnForeground(); };
    a.rateClicked = [] {
        auto* state = Game::GameState::Instance();
        return state && state->rateClicked;
    };
    a.rateAwardRequestedBefore = [] {
        auto* state = Game::GameState::Instance();
        return state && state->rateAwardRequestedBefore;
    };
    a.setRateAwardRequestedBefore = [](bool v) {
        // Without a state the value is dropped, and rateAwardRequestedBefore goes on answering
        // false.
        if (auto* state = Game::GameState::Instance()) state->rateAwardRequestedBefore = v;
    };
    a.clearTableStateExit = [] {
        if (auto* state = Game::GameState::Instance()) state->ClearTableState(true);
    };
    a.disconnectFromGame = [] { Network::SocketController::getInstance().DisconnectFromGame(); };
    a.sessionToken = [] { return Utils::SessionToken(); };
    a.toast = [](const std::string& text, bool penalty) { SessionUi::QueueToast(text, penalty); };
    // Empties the published id, so that currentUserId stops returning the previous user's after a
    // restart.
    a.afterRestart = [] { PublishUserId(""); };
    ApplicationController::SetHooks(std::move(a));

    Dialogs::DialogServices d;
    d.openAppStore = [] { Utils::GotoAppStore(); };
    d.connectionLostDialogClosed = [] {
        if (auto* state = Game::GameState::Instance()) state->connectionLostDialog.Reset();
    };
    Dialogs::SetServices(std::move(d));
}

}  // namespace Session
