#pragma once
// The application-wide session state: where the user is (room, lobby, table,
// bet, scene), the latest snapshots of the user's table for replay when the
// table scene loads or after a new login, and flags that cross scene changes.
// It also handles the server messages that concern the whole session: the
// user-state message that decides the scene, profile, money, experience,
// level, VIP and jackpot messages.
//
// It lives on the persistent scene object "GameState" made with the login
// scene. When the login scene is loaded again its new copy destroys itself
// without subscribing: one live session state per run.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/scene_loader.hpp"
#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/sprite.hpp"

namespace Game {

class GameState : public engine::Component, public Observer::ISubject, public SceneLoad::ISceneRecord {
public:
    enum class State : int { PLAYING = 0, STOPPED = 1 };

    // The live session state, or nullptr.
    static GameState* Instance();

    // Fields (properties without decoration). The Facebook flag is also read
    // on the connection's I/O thread when AUTHORIZE is built.
    std::atomic<bool> IsFacebookUser{false};
    std::string currentSceneState;
    std::string previousScene = "_SCENE_LOGIN";
    int RoomId = 0;
    int LobbyId = 0;
    int TableId = -1;
    int64_t Bet = 0;
    Records::Theme theme = Records::Theme::BLUE;
    std::optional<Records::QuickPlayRequest> QuickPlaySettings;
    bool quickPlayFilterIsSet = false;
    std::optional<Records::TableModeResponse> TableMode;
    std::optional<Records::TableUsersResponse> TableUsers;
    std::optional<Records::TableCurrentData> TableCurrentData;
    std::optional<std::vector<Records::SideCardsResponse>> SideCards;
    std::optional<Records::StartGameResponse> StartGameData;
    std::optional<Records::CountDownForTurnResponse> CountDownForTurn;
    std::optional<Records::BoardCardsResponse> BoardCards;
    State _State = State::STOPPED;
    bool receivedUserState = false;
    std::string SceneReason;
    bool showSpecialOffer = false;
    engine::Handle<engine::SceneObject> sceneReasonDialog;
    engine::Handle<engine::SceneObject> connectionLostDialog;
    bool isChangingLoginState = false;
    std::vector<std::string> requestSentfriendsID;
    bool rateClicked = false;
    bool rateUsRequested = false;
    bool rateAwardRequestedBefore = false;
    int mainSceneDisplayCount = 0;
    bool goTutorialFromMainMenu = false;
    engine::Handle<engine::SceneObject> obj;  // the opponent profile while it exists
    // Pictures already downloaded for campaigns and the spin wheel.
    std::map<std::string, engine::SpritePtr> temporaryImageCache;
    // Every sprite of the sheet "badgesheet", loaded when created.
    std::vector<engine::SpritePtr> badgeSprites;

    // The language code sent in AUTHORIZE: the stored language, 0 read as 1.
    // Read at every use, so a language switch reaches the next AUTHORIZE.
    int lang() const;

    // For the connection's I/O thread, which builds AUTHORIZE: the live
    // session state's Facebook flag and language (false and 1 without one).
    // Safe from any thread.
    static bool IsFacebookUserForAuthorize();
    static int LanguageForAuthorize();

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override;

    // ISceneRecord (the scene loader writes these).
    void SetPreviousScene(const std::string& scene) override { previousScene = scene; }
    void SetCurrentSceneState(const std::string& scene) override { currentSceneState = scene; }

    // Operations for other parts.
    void SetUserState(const Records::UserState& userState);
    void SetTableUsers(const Records::TableUsersResponse& t);
    void SetTableMode(const Records::TableModeResponse& m);
    void SetTable(const Records::EnterTableResponse& e);
    void SetTableCurrentData(const Records::TableCurrentData& d);
    void SetSideCards(const std::vector<Records::SideCardsResponse>& list);
    void SetStartGameData(const Records::StartGameResponse& s) { StartGameData = s; }
    void SetCountDownForTurn(int currentTime, int currentSide, int total);
    void OnCountDownForTurn(const Records::CountDownForTurnResponse& c) { CountDownForTurn = c; }
    void OnGameConnected(const Records::AuthorizeResponse* response);
    void ClearTableState(bool isExitTable);
    void CurrentSceneControl();
    void CheckSceneReason();
    void ClearSceneReason() { SceneReason.clear(); }
    // The OK dialog with the server's removal text (when there is one),
    // which is then cleared.
    void ShowSceneReasonDialog();
    static void CheckVipStatus(const Records::UserModel& u);
    void ShowCannotReconnectPopup();
    // GAME_DISCONNECTED: the connection-lost dialog when the drop happened in
    // the foreground and the login scene is not shown.
    void OnGameDisconnected();
    static void ShowWelcomeVipDialog();
    const std::vector<std::string>& GetFriendRequestAttemptsIDList() const { return requestSentfriendsID; }
    void AddAttemptedFriendRequestIdToList(const std::string& id) { requestSentfriendsID.push_back(id); }
    void OnLevelUp(const Records::LevelUpResponse& r);
    void OnVipStatusUpdate(const Records::VipStatusUpdateResponse& r);
    void OnUserProfile(const Records::UserModel& u);
    void OnJackpotAlert(const Records::JackpotAlertResponse& r);
    void ShowJackPotWinDialog(const Records::JackpotWinResponse& r);
    void ResetJackpot();

    // Whether this copy is the live one (a reloaded login scene's copy is not).
    bool IsLive() const { return live_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string ActiveScene() const;
    static inline engine::SingletonSlot<GameState> slot;
    bool live_ = false;
};

}  // namespace Game
