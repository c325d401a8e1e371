#pragma once
// The tutorial table's controller: the online table's controller as far as
// the tutorial hand needs it, playing against the in-process local game
// server. Its requests go through the socket controller (tutorial mode:
// the tutorial connection, seat 0); the server's answers come back through
// the ordinary dispatcher and the event bus, one per frame. The answers to
// the player's own moves, and the throw of the robot opposite, are offered
// to the script (TutorialManager::checkNext) first: an answer the script
// refuses is not shown.
//
// Seats: south 0 (the player), east 1, north 2, west 3. The player is the
// fixed tutorial user (LocalGameServer::kPlayerId).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/sprite.hpp"
#include "table/meld_handlers.hpp"
#include "table/table_controller_base.hpp"

class YesNoDialog;

namespace Tutorial {

class GameOverDialogTutorial;
class LocalGameServer;

}  // namespace Tutorial
namespace Game {
class PerScript;
}  // namespace Game
namespace Tutorial {

class GameManagerTutorial final : public Game::TableControllerBase, public Observer::ISubject {
public:
    GameManagerTutorial() : TableControllerBase(Game::GameMode::Tutorial) {}

    static GameManagerTutorial* instance() { return slot.Get(); }

    // The keys the controller answers.
    static const std::vector<std::string_view>& ObservedKeys();

    // Scene references beyond the common ones.
    engine::Handle<GameOverDialogTutorial> gameOverDialog;
    // The game's facts beside the room name: single or paired, the hand.
    engine::Handle<engine::Label> pairedInfo, totalGameCountInfo;
    // The tutorial players' built-in pictures: badge number n shows entry
    // n - 1 (the seats and the game-over rows; the robots have no picture of
    // their own).
    std::vector<engine::SpritePtr> profileSprites;

    // Table state.
    bool IsFirstOpen = false;
    int handCurrentlyBeingPlayed = 1;
    bool backButtonPressedToLeaveTable = false;
    // The last table users (seats are rebuilt from them).
    std::optional<Records::TableUsersResponse> tableUsers;

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    // ITableController.
    void OnTableMode(const Records::TableModeResponse& mode) override;
    void OnTableUsers(const Records::TableUsersResponse& users) override;
    // The tutorial is left through the script's skip or the game-over dialog.
    void LeaveTable() override {}
    void ExitTableButton() override;
    void SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) override;
    bool IsPlayerFirstPlace() const override;
    void GameOverPlayCoinAnimation() override;
    engine::SpritePtr BuiltInAvatar(int spriteId) const override;

    // The table state of the session cleared as on leaving, not seated.
    void LeaveTableToMainMenu();
    // Seat controls.
    void RequestProfile(int side);
    void OpenSerialOrDoubleButtonClicked();

    // Handlers (public for the scene's tests).
    void OnStartGame(const Records::StartGameResponse& start);
    void OnCountDown(const Records::CountDownResponse& countDown);
    void OnCountDownForTurn(const Records::CountDownForTurnResponse& turn);
    void OnPullCardFromDeck(const Records::PullCardFromDeckResponse& pull);
    void OnPullCardFromPlayer(const Records::PullCardFromDeckResponse& pull);
    void OnThrowCard(const Records::ThrowCardResponse& thrown);
    void OnThrowCardFailed(const Records::ThrowCardErrorResponse& failed);
    void OnBoardCards(const Records::BoardCardsResponse& board);
    void OnTakeBack(const Records::TakeBackResponse& takeBack);
    void OnGameOver(const Records::GameOverResponse& gameOver);
    void OnAuthorize(const Records::AuthorizeResponse& authorize);

    void OnAddCard(const Records::AddCardResponseNew& addCard) override;
    void OnAutoAddCards(const Records::AutoAddCardResponse& added);

    // The seats' data rebuilt with the robots' seats emptied (their data
    // gone); penalties 0 where the list names none.
    void RemoveBots();


protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::SingletonSlot<GameManagerTutorial> slot;
    void SetTurnLights(bool ownTurn);
    engine::Routine TakeBackReplay(Records::TakeBackResponse takeBack);
    // A hand's end, 3 s on: the seats' timers, totals and penalties, the
    // boards and the tiles.
    engine::Routine ClearTableLater(float seconds);
    std::string NameOf(const std::string& id) const;
    engine::SceneObject* PileOf(int seat) const;
    engine::SceneObject* PlacerOf(int seat) const;
    void FlyToPile(Game::TileObject& tile, int seat);
    engine::Handle<YesNoDialog> leaveDialog_;
    std::weak_ptr<LocalGameServer> server_;
    // The table's meld handlers, with what they read of the tutorial's seats.
    class TutorialSeats final : public Game::MeldSeats {
    public:
        explicit TutorialSeats(GameManagerTutorial& table) : table_(table) {}
        bool Raisable() const override;
        void SetPerTotal(int side, int total) override;
        void ClearScore(int side) override;
        void AddPenalty(const std::string& id) override;
        std::string OwnUserId() const override;
        std::optional<std::string> SeatName(const std::string& id) const override;

    private:
        GameManagerTutorial& table_;
    };
    TutorialSeats seats_{*this};
    Game::MeldHandlers melds_{*this, seats_, &IsFirstOpen};
};

}  // namespace Tutorial
