#pragma once
// The login scene's controller: starts the application-wide services that
// nothing else starts (the event bus, the social-login SDK, the sound
// switch, the language), offers the three ways to log in (guest, Facebook,
// Sign in with Apple), fetches the connection record, connects to the game
// server and, when the server accepts the session, fills the global data and
// moves to the main menu.
//
// On this desktop build the social-login SDK and Sign in with Apple do not
// exist: their buttons answer with a dialog that says so.

#include <string>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"

namespace Game {
class GameState;
}

namespace Network {

class LoginController : public engine::Component, public Observer::ISubject {
public:
    // Bound to the login screen's buttons.
    void LogInAsGuest();
    void LoginAsFacebookUser();
    void LoginAsApple();

    // The connection-data request's completion callback.
    void OnGatewayRetrieved();
    void SavePrefsAndConnect();
    void OnVersionUpdate() { ShowVersionUpdateDialog(); }
    void ShowVersionUpdateDialog();
    // Accepts the session; nullptr (a refusal) leaves the login screen.
    void OnLogin(const Records::AuthorizeResponse* response);
    // A refused (or unreadable) AUTHORIZE answer to this screen's attempt:
    // the overlay goes, the refusal's text (or the standard one) is shown and
    // the connection is closed.
    void OnLoginRefused(const Records::FailedResponse* failure);
    // GAME_DISCONNECTED: a connection that drops before this screen's
    // attempt was answered ends the attempt with a dialog.
    void OnGameDisconnected();
    // A login attempt has connected (or is connecting) and waits for AUTHORIZE.
    bool AwaitingLogin() const { return awaitingLogin_; }

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override;

    engine::Handle<Game::GameState> gameState;

    // Whether Facebook login exists on this device; when it does not, the
    // dialog that says so is shown. Every Facebook login button (this
    // screen's, the chat drawer's, the own profile's) asks this first.
    static bool CheckFacebookLoginAvailable();

    // Texts of the dialogs shown when a login kind does not exist here.
    static constexpr const char* kFacebookNotAvailable =
        "Facebook ile giriş bu cihazda kullanılamıyor. Misafir olarak giriş yapabilirsin.";
    static constexpr const char* kAppleNotAvailable =
        "Apple ile giriş bu cihazda kullanılamıyor. Misafir olarak giriş yapabilirsin.";

protected:
    void Awake() override;
    void Start() override;

private:
    void InitCallback();
    void AuthCallback(bool loggedIn);
    void StartConnectionData(int loginType);
    void EndAttempt(const std::string& text);

    bool awaitingLogin_ = false;
};

}  // namespace Network
