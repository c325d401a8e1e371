/*
 * Takes the player from the login screen to the main menu. A login button, or a Facebook session
 * found at start-up, starts the connection-data request; its completion callback opens the socket,
 * and the server's answer comes back over the event bus to Notify, which accepts or refuses it.
 * The awaitingLogin_ flag is set just before connecting and cleared when the attempt is answered
 * or fails, so refusals and drops outside an attempt raise no dialog. Callbacks handed to other
 * services hold a handle instead of a pointer, because this component may be gone when they fire.
 */
#include "core/session/login_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/session/session_ui.hpp"
#include "core/session/session_wiring.hpp"
#include "core/util/utils.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "platform/platform.hpp"
#include "core/services/store_services.hpp"

namespace Network {

namespace {
// Can be null, so each caller tests the result before using it.
SceneLoad::SceneLoaderManager* Loader() { return SceneLoad::SceneLoaderManager::Get(); }

// Never returns 0, because Start reads a stored 0 as "no language chosen yet". Languages other
// than English and German fall back to 1, the Turkish code.
int LanguageCodeOf(platform::SystemLanguage l) {
    switch (l) {
        case platform::SystemLanguage::English: return 2;
        case platform::SystemLanguage::German: return 3;
        case platform::SystemLanguage::Turkish:
        default: return 1;
    }
}
}  // namespace

engine::Handle<engine::SceneObject> LoginController::GetSceneObject() { return sceneObject().GetHandle(); }

// The bus has to be initialised here, as Start subscribes to it.
void LoginController::Awake() {
    Observer::ObserverCenter::init();

    auto& fb = platform::Platform::Facebook();
    // An SDK that is already initialised is only activated. InitCallback does not run on this
    // path, so returning to the login screen does not log a Facebook user in by itself.
    if (fb.IsInitialized()) {
        fb.ActivateApp();
    } else {
        auto self = HandleAs<LoginController>();
        fb.Init(
            [self] {
                if (auto* c = self.Get()) c->InitCallback();
            },
            [self](bool isGameShown) {
                // Time stops while the SDK hides the game, and returns to scale 1 afterwards
                // whatever the scale was before.
                if (auto* c = self.Get()) c->world().SetTimeScale(isGameShown ? 1.f : 0.f);
            });
    }

    // The sound switch: 0 on, anything else off.
    Sound::SoundManager::ApplyAudioSetting(PlayerPreferences::Get().GetAudio());
}

void LoginController::Start() {
    AddObservers();

    auto self = HandleAs<LoginController>();
    // Utils keeps a single callback, so the controller of a newly loaded login scene replaces the
    // one set before it. StartConnectionData relies on this being in place, since the request
    // reports its completion here.
    Utils::getInstance().onGatewayFetched = [self] {
        if (auto* c = self.Get()) c->OnGatewayRetrieved();
    };

    Game::GameState* state = Game::GameState::Instance();
    // Falls back to a lookup by object name when no live instance is registered at this point.
    if (!state)
        if (auto* o = world().Find("GameState")) state = o->GetComponent<Game::GameState>();
    if (state) {
        gameState = state->HandleAs<Game::GameState>();
        // The session state outlives the login scene, so this flag is reset each time the scene
        // starts.
        state->rateAwardRequestedBefore = false;
    }

    // The stored language, else the phone's (stored then); its texts load.
    if (auto* texts = LocalizationManager::Get()) {
        texts->ApplyStartupLanguage();
    } else {
        // Without a manager only the code is settled and no texts are loaded. A stored 0 on a
        // German device becomes 3, while a stored 2 stays as it is.
        auto prefs = PlayerPreferences::Get();
        if (prefs.GetLanguage() == 0) prefs.SaveLang(LanguageCodeOf(platform::Platform::Device().Language()));
    }
}

void LoginController::AddObservers() {
    auto& bus = Observer::ObserverCenter::Get();
    bus.AddObserver(Observer::CustomEvents::AUTHORIZE, *this);
    bus.AddObserver(Observer::CustomEvents::VERSION_UPDATE, *this);
    bus.AddObserver(Observer::CustomEvents::GAME_DISCONNECTED, *this);
}

void LoginController::Notify(const std::string& key, const Observer::EventData& response) {
    if (key == Observer::CustomEvents::AUTHORIZE) {
        // The payload's type decides. If it is neither an acceptance nor a readable refusal,
        // OnLoginRefused receives null and shows the standard text.
        if (const auto* accepted = response.As<Records::AuthorizeResponse>())
            OnLogin(accepted);
        else
            OnLoginRefused(response.As<Records::FailedResponse>());
    } else if (key == Observer::CustomEvents::VERSION_UPDATE) {
        ShowVersionUpdateDialog();
    } else if (key == Observer::CustomEvents::GAME_DISCONNECTED) {
        OnGameDisconnected();
    }
}

// Runs when the SDK has finished initialising, successfully or not. A user who is still logged in
// to Facebook goes straight into the connection-data request without pressing a button.
void LoginController::InitCallback() {
    auto& fb = platform::Platform::Facebook();
    if (!fb.IsInitialized()) {
        spdlog::info("Failed to Initialize the Facebook SDK");
        return;
    }
    fb.ActivateApp();
    if (fb.IsLoggedIn()) {
        if (auto* loader = Loader()) loader->StartLoadingAnimation();
        StartConnectionData(Utils::LOGIN_FACEBOOK);
    }
}

// Returns before the data is there; the attempt continues in OnGatewayRetrieved.
void LoginController::StartConnectionData(int loginType) {
    world().Service<engine::RoutineScheduler>().Start(Utils::getInstance().GetConnectionData(loginType), this);
}

void LoginController::LogInAsGuest() {
    if (auto* loader = Loader()) loader->StartLoadingAnimation();
    StartConnectionData(Utils::LOGIN_GUEST);
    Analytics::AnalyticsDataSender::instance().LoginTypeLogger(0);
}

// Has already told the user when it returns false, so a caller only needs to stop.
bool LoginController::CheckFacebookLoginAvailable() {
    if (platform::Platform::Facebook().IsAvailable()) return true;
    SessionUi::ShowOkDialog(SessionUi::Text("login_facebookNotAvailable", kFacebookNotAvailable), "TAMAM");
    return false;
}

void LoginController::LoginAsFacebookUser() {
    if (!CheckFacebookLoginAvailable()) return;
    auto& fb = platform::Platform::Facebook();
    if (auto* loader = Loader()) loader->StartLoadingAnimation();
    // With a token and a live login the SDK's prompt is skipped. Otherwise the request waits for
    // AuthCallback.
    if (fb.CurrentAccessToken() && fb.IsLoggedIn()) {
        StartConnectionData(Utils::LOGIN_FACEBOOK);
    } else {
        auto self = HandleAs<LoginController>();
        // The result object is ignored; the SDK is asked for its login state instead.
        fb.LogInWithReadPermissions({"public_profile", "email", "user_friends"},
                                    [self](const platform::FacebookLoginResult&) {
                                        if (auto* c = self.Get())
                                            c->AuthCallback(platform::Platform::Facebook().IsLoggedIn());
                                    });
    }
    // Sent whatever the outcome, so a cancelled prompt counts as a Facebook login attempt too.
    // Guests are logged as 0.
    Analytics::AnalyticsDataSender::instance().LoginTypeLogger(1);
}

void LoginController::AuthCallback(bool loggedIn) {
    if (loggedIn)
        StartConnectionData(Utils::LOGIN_FACEBOOK);
    else
        spdlog::info("User cancelled login");
}

void LoginController::LoginAsApple() {
    auto& apple = platform::Platform::Apple();
    if (!apple.IsAvailable()) {
        SessionUi::ShowOkDialog(SessionUi::Text("login_appleNotAvailable", kAppleNotAvailable), "TAMAM");
        return;
    }
    auto self = HandleAs<LoginController>();
    apple.SignIn([self](const platform::AppleSignInResult& r) {
        // Checked before anything is stored, so an answer that arrives after the screen has gone
        // leaves the Utils fields alone.
        auto* c = self.Get();
        if (!c) return;
        if (!r.ok) {
            spdlog::info("Sign in with Apple did not complete");
            return;
        }
        // The request is handed only the login type, so the Apple identity has to be in these
        // static fields before it starts.
        Utils::_appleToken = r.identityToken;
        Utils::_userId = r.userId;
        Utils::_userName = r.displayName;
        c->StartConnectionData(Utils::LOGIN_APPLE);
    });
}

void LoginController::OnGatewayRetrieved() { SavePrefsAndConnect(); }

void LoginController::SavePrefsAndConnect() {
    if (auto* loader = Loader()) loader->StartLoadingAnimation();
    // Set before connecting, so that a failure reported during the call already belongs to this
    // attempt.
    awaitingLogin_ = true;
    SocketController::getInstance().ConnectToServer();
}

void LoginController::ShowVersionUpdateDialog() {
    if (auto* loader = Loader()) loader->StopLoadingAnimation();
    SessionUi::ShowVersionUpdateDialog();
}

// Clearing the flag first means a later drop or refusal for the same attempt does not raise a
// second dialog.
void LoginController::EndAttempt(const std::string& text) {
    awaitingLogin_ = false;
    if (auto* loader = Loader()) loader->StopLoadingAnimation();
    SessionUi::ShowAuthErrorDialog(text);
}

void LoginController::OnLoginRefused(const Records::FailedResponse* failure) {
    if (auto* loader = Loader()) loader->StopLoadingAnimation();
    // With no attempt open, a refusal only removes the overlay: no dialog appears and the
    // connection is left alone.
    if (!awaitingLogin_) return;
    spdlog::info("login refused by the game server");
    // Closed without a report: the dialog below is the one word on it.
    SocketController::getInstance().DisconnectFromGame();
    // A missing record or an empty message falls back to the standard connection text, so the
    // dialog is not left blank.
    EndAttempt(failure && !failure->msg.empty() ? failure->msg
                                                : SessionUi::ConnectionFailedText());
}

void LoginController::OnGameDisconnected() {
    // Once the login has been accepted or has failed, a drop is no longer this screen's concern.
    if (!awaitingLogin_) return;
    // The drop of an earlier attempt's connection, read after this attempt
    // opened its own: this attempt goes on.
    if (SocketController::getInstance().HasOpenConnection()) return;
    spdlog::info("the game server connection ended before the login was answered");
    EndAttempt(SessionUi::ConnectionFailedText());
}

// Does not require an open attempt: an acceptance is applied even if awaitingLogin_ is false. A
// null response leaves the flag as it was.
void LoginController::OnLogin(const Records::AuthorizeResponse* response) {
    if (auto* loader = Loader()) loader->StopLoadingAnimation();
    if (!response) return;
    awaitingLogin_ = false;
    // Filled before the scene change, so the main menu finds the data ready. The session state
    // also writes the user, rooms and online count on the same message, so a change to how these
    // are stored concerns both places.
    auto& vars = Variables::Get();
    vars.user = response->user;
    vars.rooms = response->rooms;
    vars.onlineCount = response->userCount;
    vars.bets = response->bets;
    vars.howToPlayVyrso = response->vyrsoText;
    vars.tips = response->tips;
    Session::PublishUserId(response->user.id);
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlayLoginSuccessSound();
    if (auto* loader = Loader()) loader->GoToMainMenuSCENE();
    Analytics::AnalyticsDataSender::instance().Login();
}

}  // namespace Network
