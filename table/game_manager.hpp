#pragma once
// The controller of the online table scene. One per scene (`instance`); the
// table facade forwards the rack's, tiles' and boards' queries to it while
// its mode is Classic. It is the table's only observer of table messages: it
// subscribes 35 keys on the event bus and turns each delivery into changes
// on screen. It owns the pool of the 106 tiles (keyed by identity), keeps
// the turn flags that drag and drop reads, and rebuilds the whole table
// from the session's stored snapshots when the scene starts and when the
// connection authorises again while the table is open (LoadGameState).
//
// The handlers stand in files named by what they handle:
//   game_manager_turn.cpp       turn start, draws, throws, discard piles
//   game_manager_seats.cpp      table users, sitting, leaving
//   game_manager_hand_start.cpp table mode, count-down, deal, money, pot
//   game_manager_game_end.cpp   game over, clearing, score table
//   game_manager_melds.cpp      openings, additions, take-backs, notices
//                               (handed to MeldHandlers)
//   game_manager_invites.cpp    the invite list and the seats' profiles
//
// Every index and count the server gives (sides, lists, hands) is checked
// before use; a message that names a tile the pool does not hold is skipped.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/tween/tween.hpp"
#include "table/meld_handlers.hpp"
#include "table/table_controller_base.hpp"

namespace Game {

class TileObject;

class GameManager final : public TableControllerBase, public Observer::ISubject {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    GameManager() : TableControllerBase(GameMode::Classic) {}
    explicit GameManager(GameMode) : GameManager() {}

    // The live controller, or nullptr.
    static GameManager* instance();

    // The 35 keys the table observes.
    static const std::vector<std::string_view>& ObservedKeys();

    // State (see the fields of the base for the seat and turn flags).
    bool IsFirstOpen = false;
    int handCurrentlyBeingPlayed = 1;
    bool comingFromBackground = false;
    bool backButtonPressedToLeaveTable = false;
    float backgroundTimer = 0;
    std::chrono::system_clock::time_point joinTableTime{};
    // The wall clock (join time, analytics); tests set their own.
    Clock now = [] { return std::chrono::system_clock::now(); };

    // The discard glides in flight, by seat: east, north, west.
    enum GlideSeat { EAST = 0, NORTH = 1, WEST = 2 };
    std::array<bool, 3> isLerpingThrowCardTile{};
    std::array<engine::Handle<engine::SceneObject>, 3> lerpingTileRef;

    // Scene references beyond the base's.
    engine::Handle<engine::Label> pairedInfo, raisableInfo, withHelpInfo, totalGameCountInfo, coinAmountInfo,
        moneyText, jackpotText;
    engine::Handle<engine::Image> jackpotSlider;
    engine::Handle<engine::SceneObject> jackpotParticles, scoreBoardButton, middleTable;
    engine::Handle<engine::SceneObject> leaveTableDialog;
    float jackpotRatio = 0;  // the pot's value / cap shown on the slider

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    // ITableController.
    bool PlayerHasSat() const override { return hasSat; }
    bool IsPlayersTurnNow() const override { return playersTurn; }
    void OnTableMode(const Records::TableModeResponse& mode) override;
    void OnTableUsers(const Records::TableUsersResponse& users) override;
    void LeaveTable() override;
    void ExitTableButton() override;
    void LoadGameState() override;

    // Start-up and shared controls.
    void StartUp();
    void ResetGlobalVariables();

    // Turn, draw and throw.
    void OnCountDownForTurn(const Records::CountDownForTurnResponse& r);
    void StartAnimationCycle(const Records::CountDownForTurnResponse& r);
    void OnPullCardFromDeck(const Records::PullCardFromDeckResponse& r);
    void OnPullCardFromDeckFailed();
    void OnPullCardFromPlayer(const Records::PullCardFromDeckResponse& r);
    void OnPullCardFromPlayerFailed();
    void OnThrowCard(const Records::ThrowCardResponse& r);
    void OnThrowCardFailed(const Records::ThrowCardErrorResponse& r);

    // Seats and leaving.
    void SetMySide(const std::vector<Records::PlayerResponse>& players);
    void SetHandOutAreaSides();
    void SitButton(int side);
    void OnSitTable(const Records::SitTableResponse& r);
    void OnUserOutFromTable(const Records::UserOutFromTableResponse& r);
    void OnUserExit();
    void DismissAndLeave();
    void DismissLeaveTableDialog();
    void OnExitTable();
    void OnEnterRoom(const Records::EnterRoomRequest& r);
    void OnVipStatusUpdate(const Records::VipStatusUpdateResponse& r);

    // The invite list and the seats' profiles.
    // An empty seat's invite button: asks for the online friends.
    void InviteButton(int side);
    // GET_ONLINES for `type` ("friend" or "all") with the table's bet and
    // the user's level and VIP flag.
    void GetOnlines(const std::string& type);
    // The answer, or nullptr for a refused or unreadable one: handed to the
    // social subsystem's invite panel, which shows it.
    void OnGetOnlines(const Records::OnlinesResponse* response);
    // A seat's picture: USER_PROFILE for the player the seat shows; nothing
    // for a seat without a player.
    void RequestProfile(int seat);

    // Table mode, hand start, money and game end.
    void OnCountDown(const Records::CountDownResponse& r);
    void OnStartGame(const Records::StartGameResponse& r);
    void OnSitInsteadBot(const Records::SitInsteadBotResponse& r);
    void OnGameOver(const Records::GameOverResponse& r);
    void ClearPlayerData();
    void ClearTables();
    void OnGetScoreBoard(const Records::GameOverResponse* r);
    void OnMoney(const Records::MoneyResponse& r);
    void OnJackpotInfo(const Records::JackpotInfoResponse& r);
    void SetJackpot();

    // The meld messages' handlers, sharing IsFirstOpen.
    class MeldSeatsOfTable final : public MeldSeats {
    public:
        explicit MeldSeatsOfTable(GameManager& table) : table_(table) {}
        bool Raisable() const override;
        void SetPerTotal(int side, int total) override;
        void ClearScore(int side) override;
        void AddPenalty(const std::string& id) override;
        std::optional<std::string> SeatName(const std::string& id) const override;
        std::string OwnUserId() const override;

    private:
        GameManager& table_;
    };
    MeldSeatsOfTable meldSeats{*this};
    MeldHandlers melds{*this, meldSeats, &IsFirstOpen};
    // Dispatches the meld keys; false for any other key.
    bool NotifyMelds(const std::string& key, const Observer::EventData& response);
    // The replay of the stored boards and limits.
    void SetBoardCards();

    // Helpers shared by the handlers (the seat and pile look-ups are the base's).
    void SetLights(bool deck, bool throwArea);
    void DisableWestTopTile();
    // A pending clear of the table after a game (cancelled by a new deal).
    bool ClearPending() const { return clearPlayerDataCall_ != 0 || clearTablesCall_ != 0; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartGlide(GlideSeat seat, TileObject& tile);
    // The glide's tile under its pile now, the glide over.
    void LandGlide(GlideSeat seat);
    void CancelPendingClears();
    bool live_ = false;
    bool started_ = false;
    uint64_t clearPlayerDataCall_ = 0, clearTablesCall_ = 0, turnRestoreCall_ = 0;
    engine::Tween jackpotTween_;
    engine::Sequence jackpotSequence_;
    bool jackpotPulsing_ = false;
};

}  // namespace Game
