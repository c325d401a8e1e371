#pragma once
// The tutorial's in-process game server. It takes the table's requests as the
// same envelopes the client would write to the socket, keeps the hands, the
// deck, the four discard piles and the four boards, checks every move with its
// own rules and answers with the online protocol's messages, which it hands
// to the client's ordinary dispatcher (through Hooks::emit).
//
// Everything runs on the main thread: the player's moves, the tutorial
// script, and the one-second turn clock (LocalServerClock, a routine on the
// main thread's scheduler) that lets the robots of seats 1 to 3 play.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/records/protocol.hpp"
#include "core/net/records/records.hpp"
#include "tutorial/server/agent.hpp"
#include "tutorial/server/server_rules.hpp"
#include "tutorial/server/test_hands.hpp"

namespace engine {
class SceneObject;
}

namespace Tutorial {

// The refusal texts (the server's own, in Turkish).
namespace Texts {
inline constexpr const char* NOT_YOUR_TURN_PULL = "Sıra sende değil!";
inline constexpr const char* ALREADY_PULLED = "Zaten taş çektin!";
inline constexpr const char* EMPTY_DECK = "Ortada taş kalmadı!";
inline constexpr const char* EMPTY_LEFT_PILE = "Yandan alınacak taş yok!";
inline constexpr const char* NOT_PULLED = "Henüz Taş Çekmedin!";
inline constexpr const char* NO_PER = "Yeterli per açmadın!";
inline constexpr const char* NO_THROWABLE = "Atacak taş kalmadı!";
inline constexpr const char* INVALID_PERS = "HATA! Geçersiz perler var";
inline constexpr const char* WRONG_PER_TYPE = "Per tipi uygun değil!";
inline constexpr const char* ADD_CARD_FAILED = "Taş Ekleyemedin!";
inline constexpr const char* NOT_YOUR_TURN_THROW = "Sıra Sende Değil!";
inline constexpr const char* CARD_NOT_USED = "Çektiğin taşı kullanmadın!";
inline constexpr const char* NOT_ENOUGH_PER = "Açtığın perler geçerli değil!";
inline constexpr const char* CARD_NOT_IN_HAND = "Bu taş sende yok!";
inline constexpr const char* BAD_REQUEST = "Geçersiz istek!";
}  // namespace Texts

// The requests as the table and the robots send them (one envelope each).
namespace Requests {
Network::Request TakeCardFromDeck();
Network::Request PullLeftCardFromPlayer();
Network::Request ThrowCard(const Tile& card);
Network::Request TakeBack();
Network::Request AddPer(const Records::AddPerRequest& addPer);
Network::Request AddCard(const Records::AddCardRequestNew& addCard);
Network::Request AutoPlaceAdditionals();
Network::Request SwapOkey(const Records::SwapOkeyRequest& swapOkey);
Network::Request StartGame(const std::optional<Records::TableModeResponse>& mode);
Network::Request AppOnBackground();
Network::Request AppOnForeground();
}  // namespace Requests

class LocalGameServer {
public:
    struct Hooks {
        // Hands one message to the dispatcher (SocketController.OnLocalData);
        // default: the application's socket controller.
        std::function<void(const Network::SocketMessage&)> emit;
        // NotifyMessage.AddToQueue(text, penalty); default: a log line.
        std::function<void(const std::string&, bool)> toast;
        // The tutorial script's current step; empty (or 0): no script, the
        // robots and the clock follow their default rules.
        std::function<int()> tutorialStep;
        // SceneLoaderManager.GoToGameSCENE; default: a log line.
        std::function<void()> goToGameScene;
        // A custom analytics event; default: nothing.
        std::function<void(const std::string&)> analyticsEvent;
        // The seven robot profiles in random order; default: shuffled with
        // the engine's shared random source.
        std::function<void(std::vector<int>&)> shuffleProfiles;
        // The deal; default: the asset "TestHands".
        std::function<std::optional<TestData>()> deal;
    };

    struct AgentProfile {
        const char* name;
        int profilSpriteId;
    };
    static const std::array<AgentProfile, 7> kProfiles;
    static constexpr const char* kPlayerId = "TUTORIAL";  // 8 characters
    static constexpr const char* kPlayerPicture = "https://okey101.invalid/tutorial/player.png";
    static constexpr const char* kAgentPicture = "https://okey101.invalid/tutorial/agent.png";

    // The turn clock's switch; a tick runs OnTimedEvent once a second while
    // enabled. Enabling does not touch currentTime.
    struct Timer {
        int interval = 1000;
        bool Enabled() const { return enabled_; }
        void Enable() {
            if (!enabled_) ++epoch_;
            enabled_ = true;
        }
        void Disable() { enabled_ = false; }
        // Bumped by every enabling, so that a tick counted from an earlier
        // enabling is not run.
        uint64_t epoch() const { return epoch_; }

    private:
        bool enabled_ = false;
        uint64_t epoch_ = 0;
    };

    // Hooks for the servers made from now on (app/ installs them).
    static void SetDefaultHooks(Hooks hooks);
    static Hooks DefaultHooks();

    // Makes a server (which becomes `instance`): seats the table and deals,
    // emitting SIT_TABLE and TABLE_USERS.
    static std::shared_ptr<LocalGameServer> Create(Hooks hooks);
    static std::shared_ptr<LocalGameServer> Create() { return Create(DefaultHooks()); }
    // The latest server, made (with its clock on the current scene) when
    // there is none.
    static std::shared_ptr<LocalGameServer> getInstance();
    // The latest server, or nullptr: for readers that must not make one.
    static std::shared_ptr<LocalGameServer> Current();
    // Drops `instance` (tests; leaving the tutorial).
    static void ResetInstance();

    ~LocalGameServer();

    // Puts the turn clock on `host` (a routine of a component there): it ends
    // with the host's scene or when this server is no longer `instance`.
    void AttachClock(engine::SceneObject& host);
    // The same on the current scene's object "LocalServerClock" (made when
    // missing); false without a world.
    bool AttachClockToCurrentScene();

    // Starts the hand: TABLE_MODE, START_GAME, COUNT_DOWN_FOR_TURN, clock on.
    void RestartState();
    // The one entry for requests.
    void Send(const Network::Request& data, int side);
    // Emits one message.
    void SendData(Network::Commands cmd, const std::string& data, bool isSuccess);
    int FindNextSide();
    // One tick of the turn clock.
    void OnTimedEvent();

    // Rules on the table's state.
    ServerRules& Rules() { return rules_; }
    const ServerRules& Rules() const { return rules_; }
    bool IsOkey(const Tile& tile) const { return rules_.IsOkey(tile); }
    bool HasDoubleOpenedBoard() const;
    int GetDoubleOpenedBoardSide() const;
    std::vector<Per> GetBoardPers(PerSortType type) const;
    GameError GetLimitStatus(const Agent& agent) const;
    void UpdateLimits(const Agent& agent);
    Records::UsableCard GetUsableCard(const Tile& tile) const;
    void PunishUser(Agent& agent, PunishType type);
    PunishType IsPunisableCard(const Tile& card) const;
    void SendGameOver();

    int TutorialStep() const;
    // The last throw has been made (GAME_OVER follows or has gone out): no
    // seat moves any more.
    bool HandEnded() const { return gameFinishedCount > 0 || gameOverSent; }
    Agent& agent(int side) { return agents.at(side); }

    // State (the names the table and the robots read).
    Timer timer;
    std::map<int, std::vector<Tile>> sDictionary;         // dealt hands (the agents hold the live ones)
    std::map<int, std::vector<Tile>> sideTilesDictionary;  // discard piles, top last
    std::map<int, Records::Board> boards;
    std::vector<Tile> deck;
    Tile OkeyTile;
    Records::TableModeResponse TableMode;
    int currentTime = 40;
    int currentPlayer = -1;
    int gameNumber = 1;
    std::map<int, Agent> agents;
    bool appPaused = false;
    int gameFinishedCount = 0;
    bool gameOverSent = false;
    std::array<int, 2> Limits{101, 5};

private:
    explicit LocalGameServer(Hooks hooks);
    void Setup();
    void GenereateTiles();
    void CreatePlayer(const std::string& id, const std::string& name, int64_t money, bool vip, bool isBot,
                      const std::string& picUrl, int badgeId, int side);
    void SendTableUsers();
    void SendStartGame();
    void SendCountDownForTurn();
    void StartTimer();
    void Toast(const std::string& text) const;

    // Handlers.
    void HandleThrowCardRequest(const std::optional<std::string>& data, int side);
    void HandlePullCardRequest(int side);
    void PullCardForSide(int side);
    void HandlePullCardFromPlayer(int side);
    void HandleTakeBackRequest(int side);
    void HandleAddPerRequest(const std::optional<std::string>& data, int side);
    void HandleAddCardRequest(const std::optional<std::string>& data, int side);
    void HandleAutoAddCards(int side);
    void SendUsableCards();
    void SendThrowCard(const Tile& card, int playedSide);
    void RefuseThrow(GameError code, const char* text, const Tile& card);
    void RefusePull(Network::Commands cmd, GameError code, const char* text);
    void RefuseAddCard(const Records::AddCardResponseNew& response);
    void TakeBack(Agent& agent);

    // Applies an addition; the okey taken off the meld, if any, goes to
    // `swapped`. False when nothing was applied.
    bool AddCardToActions(int side, const Tile& card, UsableCardPosition& position, bool submit,
                          std::optional<Tile>& swapped);
    // The meld a position names, or nullptr.
    Per* MeldAt(int boardSide, int perIndex);
    // Is `position` one the server itself offers for `card` (or RIGHT on a set
    // of four whose okey the tile can replace)?
    bool IsOfferedPosition(const Tile& card, const UsableCardPosition& position);
    std::vector<Records::UsableCard> FilterUsableCards(const std::vector<Records::UsableCard>& cards) const;

    Hooks hooks_;
    ServerRules rules_;
};

}  // namespace Tutorial
