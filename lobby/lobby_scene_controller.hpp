#pragma once
// What the main menu and the room scene controllers share: the chip counter
// and its money updates, the options window and the two-player bet dialog,
// the start of matchmaking and its wait estimate, table invitations, the
// login data of AUTHORIZE and the seat results that change to the table.

#include <functional>
#include <string>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"

class SplitFlapDisplay;
class User;

namespace Game {
class GameState;
}

namespace Lobby::Ui {

class OptionsDialog;
class MatchingCanvas;

class LobbySceneController : public engine::Component, public Observer::ISubject {
public:
    engine::Handle<Game::GameState> gameState;
    engine::Handle<OptionsDialog> optionsDialog;
    engine::Handle<SplitFlapDisplay> displayKQOfPlayer;
    engine::Handle<engine::SceneObject> kqPoint;
    engine::Handle<engine::SceneObject> quickPlay1v1BetDialog;
    engine::Handle<MatchingCanvas> matchingCanvas;
    engine::Handle<engine::SceneObject> matchingCanvasDialog;
    engine::Handle<engine::SceneObject> inviteRequestDialog;
    std::string inviteId = "none";
    engine::Handle<User> user;

    // Page 0 to 3: the options window on that tab; -1: the two-player bet dialog.
    void OptionsButton(int page);
    void CloseBetPanel();
    // Sends QUICK_PLAY_1VS1 with the stake and opens the matchmaking screen.
    void StartMatchmaking(int betId);
    // The matchmaking screen has closed.
    void MatchingClosed() { matchingCanvas.Reset(); }
    // ENTER_TABLE with the pending invitation's token (nothing without one).
    void GoToTable();

    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }
    void Notify(const std::string& key, const Observer::EventData& response) override;

    // The live main menu or room controller, whichever scene is showing.
    static LobbySceneController* Active();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The scene this controller belongs to ("_SCENE_MAINMENU", "_SCENE_ROOM").
    virtual const char* SceneName() const = 0;
    // Called once the scene has loaded.
    virtual void OnSceneLoaded() = 0;
    // The keys both scenes register.
    void AddCommonObservers();
    // Whether an invitation may be offered now.
    virtual bool AcceptsInvitation() const;
    // Handled by the scene (key already matched no shared handler).
    virtual void NotifyScene(const std::string& key, const Observer::EventData& response) = 0;
    // AUTHORIZE while changing the login state: back to the main menu.
    virtual void ReloadAfterLoginChange() = 0;
    // A refused SIT_TABLE.
    virtual void OnSitRefused();

    void OnMoney(const Records::MoneyResponse& money);
    void OnInvitation(const Records::InviteResponse& invite);
    void OnAuthorize(const Records::AuthorizeResponse& answer);
    void ShowChips();

private:
    engine::DelegateId sceneLoaded_ = 0;
};

}  // namespace Lobby::Ui
