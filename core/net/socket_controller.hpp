#pragma once
// The process-wide facade to the game server. It keeps the connection record
// of the last login and the current connection, opens and closes connections,
// authorises each new one, turns every received message into a bus event
// (through the dispatcher) and offers one Send... operation per request.
// None of its operations returns an answer: answers arrive as events.
//
// What belongs to other parts of the client (session state, global data,
// texts, toasts, the table facade's mode, the application's paused flag,
// constants) comes in through Hooks, each with a safe default.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/event_data.hpp"
#include "core/net/dispatcher.hpp"
#include "core/net/records/protocol.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_connection.hpp"
#include "engine/time/clock.hpp"

namespace Network {

struct SocketControllerHooks {
    // Event bus post (default: the application's bus, from any thread).
    std::function<void(std::string_view key, Observer::EventData data)> post;
    // NotifyMessage.AddToQueue(text, penalty); default: a log line.
    std::function<void(const std::string& text, bool penalty)> toast;
    // LocalizationManager.GetLocalizedValue(key); default: no text.
    std::function<std::optional<std::string>(const std::string& key)> localize;
    // Variables.user.id; default "" (no user).
    std::function<std::string()> currentUserId;
    // GameState.IsFacebookUser; default false (AUTHORIZE then says isGuest).
    std::function<bool()> isFacebookUser;
    // The session's interface language code; default 1 (Turkish).
    std::function<int()> languageCode;
    // GameState.ShowCannotReconnectPopup; default: a log line.
    std::function<void()> showCannotReconnectPopup;
    // GameController.Mode is Tutorial; default false.
    std::function<bool()> isTutorialMode;
    // ApplicationController.isAppPaused (read by the delivery thread); default false.
    std::function<bool()> isAppPaused;
    // Utils.GetPlatform(); default "android".
    std::function<std::string()> platform;
    // Constants.ApplicationVersion and Constants.AppBundleVersion.
    int applicationVersion = 13;
    std::string appBundleVersion;
    // Clock of the connections' delivery threads (tests use a manual one);
    // default: a real clock per connection.
    std::shared_ptr<engine::Clock> clock;
};

// A TCP port: 1..65535 (a larger number must not wrap round to another port).
bool IsValidPort(int port);
// A record the client can log in with: accepted, with a host and a valid port.
bool IsUsableGateway(const Records::Gateway& gateway);

class SocketController {
public:
    using Hooks = SocketControllerHooks;

    // The single controller, made on first use.
    static SocketController& getInstance();

    explicit SocketController(Hooks hooks = {});
    ~SocketController();
    SocketController(const SocketController&) = delete;
    SocketController& operator=(const SocketController&) = delete;

    // Replaces the hooks (missing ones take their defaults). Set at start-up;
    // messages being handled meanwhile finish with the hooks they started with.
    void SetHooks(Hooks hooks);

    // The connection record (`connectedGame`); nothing before the first
    // connection-data answer or after a failed one.
    void SetConnectedGame(std::optional<Records::Gateway> gateway);
    std::optional<Records::Gateway> connectedGame() const;

    // Opens a new connection to the record's host and port and closes the
    // previous one; without a record, or with a port out of range, shows the cannot-reconnect dialog.
    // Whatever the previous connection still reports is recognised as stale.
    void ConnectToServer();
    bool IsConnected() const;
    // Whether the current connection is still connecting or connected. A
    // GAME_DISCONNECTED read while it is comes from a connection it replaced.
    bool HasOpenConnection() const;
    // Whether the application was in the foreground when the current
    // connection last reported its drop (read with GAME_DISCONNECTED).
    bool LastDropWasInForeground() const { return lastDropInForeground_.load(); }
    // Closes the current connection; raises no event itself.
    void DisconnectFromGame();
    // Closes every connection, the current and the replaced ones, and waits
    // until their threads have ended: after it nothing of theirs runs or
    // logs. For a client that shuts down (and tests between runs).
    void ShutDownConnections();
    std::shared_ptr<SocketConnection> gameConnection() const;

    // Connection callbacks and dispatcher entries.
    void onConnect(SocketConnection& connection);
    void onDisconnect(SocketConnection& connection);
    void OnData(SocketConnection& connection, const SocketMessage& message);
    // Messages made inside the process (the tutorial's game server): no
    // queue, no pacing, no connection check; on the caller's thread.
    void OnLocalData(const SocketMessage& message);
    void HandleResponse(const Response& response);

    // Connection requests.
    void SendLoginRequest();
    void SendPingMessage();

    // Table moves (routed to the tutorial's connection object in tutorial mode).
    void SendThrowCardRequest(const Records::Tile& tileResponse);
    void SendTakeCardFromDeckRequest();
    void SendPullLeftCardFromPlayerRequest();
    void SendTakeBackRequest();
    void SendAddPerRequest(const Records::AddPerRequest& addPer);
    void SendAddCardRequest(const Records::AddCardRequestNew& addCard);
    void SendAutoPlaceAdditionalsRequest();
    void SendGetScoreBoard();

    // Table and lobby.
    void SendSitTable(const Records::SitTableRequest& sitTableRequest);
    void SendEnterTable(const Records::EnterTableRequest& enterTableRequest);
    void SendEnterRoom(const Records::EnterRoomRequest& enterRoom);
    void SendCreateTableRequest(const Records::CreateTableRequest& request);
    void SendExitTable();
    void SendExitRoom();
    void SendQuickPlayRequest(const Records::QuickPlayRequest& request);
    void SendQuickPlayFilterRequest(const Records::QuickPlayRequest& request);
    void SendVyrsoQuickPlayRequest(int id);
    void SendQuickPlayCancelRequest();
    void SendRequestProfile(const std::string& userId);
    void SendGotoFriendsTable(const std::string& userId);
    void SendAppOnBackground();
    void SendAppOnForeground();

    // Chat.
    void SendChatMessage(const std::string& chatMessage);

    // Social.
    void SendPrivateChatMessage(const Records::FriendChatMessage& friendChatMessage);
    void SendGetFriends();
    void SendGetOnlineFriends();
    void SendFriendRequest(const Records::AddFriendRequest& addFriendRequest);
    void SendFriendResponse(const Records::AddFriendResponse& addFriendResponse);
    void SendBlockFriendRequest(const std::string& blockFriendResponse);
    void SendUnBlockFriendRequest(const std::string& unBlockFriendResponse);
    void SendRemoveFriendRequest(const std::string& removeFriendResponse);
    void SendSearchUserRequest(const Records::SearchUserResponse& searchUser);
    void SendRequestSetUserBadge(const std::string& userId, int badgeID);
    void SendGetOnlines(const Records::OnlinesRequest& request);
    void SendInviteUser(const Records::InviteRequest& request);
    void SendGlobalChat(const std::string& message);
    void SendLatestGlobalChat();
    void SendRegisterToGlobalChat();
    void SendUnRegisterToGlobalChat();

    // General.
    void SendDailyBonusTimer();
    void SendDailyBonusTimerMulti();
    void SendGetCCU();
    void SendClaimAwardMulti(const Records::ClaimAwardMultiRequest& request);

private:
    struct State;
    std::shared_ptr<const State> Snapshot() const;
    // Writes on the current connection; nothing without one.
    void Write(const Request& request);
    void Write(Commands cmd, RequestType type, std::optional<std::string> body = std::nullopt);
    bool TutorialMode() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const State> state_;
    std::optional<Records::Gateway> connectedGame_;
    std::shared_ptr<SocketConnection> gameConnection_;
    std::vector<std::shared_ptr<SocketConnection>> retired_;
    std::atomic<uint64_t> currentSerial_{0};
    std::atomic<bool> lastDropInForeground_{false};
};

}  // namespace Network
