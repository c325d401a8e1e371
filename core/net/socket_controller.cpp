/*
 * Keeps the single current game connection, replaces it on reconnect, and turns the client's
 * actions into request frames written to it. Messages and connection events come back through
 * callbacks that compare the connection's serial with the current one, so a replaced connection
 * cannot pass its messages or its drop on as current. Hooks and dispatcher sit in one immutable
 * state that callers take as a snapshot, which lets hooks run outside the lock. A connection is
 * closed and kept in a retired list until its threads have ended. In tutorial mode the table moves
 * go to the tutorial's connection object instead of the server.
 */
#include "core/net/socket_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/services/tutorial_services.hpp"

namespace Network {

using Observer::EventData;
namespace Events = Observer::CustomEvents;

// Hooks and the dispatcher built from them are replaced together, so a snapshot never pairs old
// hooks with a new dispatcher.
struct SocketController::State {
    Hooks hooks;
    Dispatcher dispatcher;
};

namespace {

// Fills only the empty callbacks, so the rest of the controller can call them without checking.
// The clock is left as given: an empty one makes each connection use a real clock of its own.
SocketControllerHooks WithDefaults(SocketControllerHooks h) {
    if (!h.post) h.post = [](std::string_view key, EventData data) { Observer::ObserverCenter::Post(key, std::move(data)); };
    // Logs the length only, not the text of the toast.
    if (!h.toast) h.toast = [](const std::string& text, bool penalty) { spdlog::info("toast{} not shown: no toast queue is wired ({} bytes)", penalty ? " (penalty)" : "", text.size()); };
    if (!h.localize) h.localize = [](const std::string&) { return std::optional<std::string>(); };
    if (!h.currentUserId) h.currentUserId = [] { return std::string(); };
    // With this default the login request reports the player as a guest.
    if (!h.isFacebookUser) h.isFacebookUser = [] { return false; };
    if (!h.languageCode) h.languageCode = [] { return 1; };
    if (!h.showCannotReconnectPopup) h.showCannotReconnectPopup = [] { spdlog::warn("no connection record: cannot reconnect"); };
    if (!h.isTutorialMode) h.isTutorialMode = [] { return false; };
    if (!h.isAppPaused) h.isAppPaused = [] { return false; };
    if (!h.platform) h.platform = [] { return std::string("android"); };
    return h;
}

}  // namespace

// Built on the first call, which the language makes thread-safe for a local static, and destroyed
// at program exit, when the destructor closes what is still open.
SocketController& SocketController::getInstance() {
    static SocketController instance;
    return instance;
}

// Going through SetHooks means state_ is set from the start; users of Snapshot rely on that and
// dereference it unchecked.
SocketController::SocketController(Hooks hooks) { SetHooks(std::move(hooks)); }

// The connections' callbacks hold a plain pointer to this controller, so they must be finished
// before its members are destroyed.
SocketController::~SocketController() { ShutDownConnections(); }

void SocketController::ShutDownConnections() {
    std::vector<std::shared_ptr<SocketConnection>> all;
    {
        std::lock_guard lock(mutex_);
        all = std::move(retired_);
        if (gameConnection_) all.push_back(std::move(gameConnection_));
        currentSerial_ = 0;
    }
    // Destroying a connection waits for its threads, whose callbacks may
    // still come back here: not under the lock.
    for (auto& c : all) c->CloseConnection();
    // Reached only after each connection has been told to close, so their threads wind down side
    // by side rather than one after another.
    all.clear();
}

// Builds the complete new state first and takes the lock only to swap it in; calls already running
// finish on the snapshot they hold. A connection that already exists keeps the clock and paused
// callback it was created with, so new ones take effect at the next ConnectToServer.
void SocketController::SetHooks(Hooks hooks) {
    Hooks filled = WithDefaults(std::move(hooks));
    // The sinks copy their callbacks out of filled here, before the next statement moves it into
    // the state. The last sink captures this, which ties the dispatcher's use to the controller's
    // lifetime.
    DispatchSinks sinks{filled.post, filled.toast, filled.localize, filled.currentUserId, [this] { SendPingMessage(); }};
    auto state = std::make_shared<const State>(State{std::move(filled), Dispatcher(std::move(sinks))});
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
}

// Returns shared ownership, so the state outlives a concurrent SetHooks and its hooks can be
// called without holding the mutex. A hook may therefore call back into the controller.
std::shared_ptr<const SocketController::State> SocketController::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Only stores the record. ConnectToServer reads host and port from it, and SendLoginRequest reads
// the token later, when the connection is up, so a change in between alters the login.
void SocketController::SetConnectedGame(std::optional<Records::Gateway> gateway) {
    std::lock_guard lock(mutex_);
    connectedGame_ = std::move(gateway);
}

std::optional<Records::Gateway> SocketController::connectedGame() const {
    std::lock_guard lock(mutex_);
    return connectedGame_;
}

// The returned pointer keeps the connection alive while the caller uses it outside the lock, even
// if it is replaced meanwhile.
std::shared_ptr<SocketConnection> SocketController::gameConnection() const {
    std::lock_guard lock(mutex_);
    return gameConnection_;
}

// ------------------------------------------------------------------ connection

void SocketController::ConnectToServer() {
    // Works on copies of the hooks and the record, so no lock is held while a popup is shown or a
    // connection is created. Both early exits come before anything is replaced and leave an
    // existing connection untouched.
    const auto state = Snapshot();
    const auto gateway = connectedGame();
    if (!gateway) {
        state->hooks.showCannotReconnectPopup();
        return;
    }
    if (!IsValidPort(gateway->port)) {
        spdlog::warn("connection record without a usable game server (port {}): not connecting", gateway->port);
        state->hooks.showCannotReconnectPopup();
        return;
    }
    SocketConnection::Options options;
    options.clock = state->hooks.clock;
    options.isAppPaused = state->hooks.isAppPaused;
    auto connection = SocketConnection::createConnection(gateway->host, gateway->port, true, std::move(options));
    // The callbacks have to be in place before Connect. The delivery thread is already running at
    // this point, but nothing can have been received yet.
    connection->SetOnData([this](SocketConnection& c, const SocketMessage& m) { OnData(c, m); });
    connection->SetOnConnect([this](SocketConnection& c) { onConnect(c); });
    connection->SetOnDisconnect([this](SocketConnection& c) { onDisconnect(c); });

    std::vector<std::shared_ptr<SocketConnection>> finished;
    std::shared_ptr<SocketConnection> previous;
    {
        std::lock_guard lock(mutex_);
        // A second reference, taken before the member is moved into the retired list, so that the
        // old connection can be closed after the lock is released.
        previous = gameConnection_;
        if (gameConnection_) retired_.push_back(std::move(gameConnection_));
        // Earlier connections whose threads have ended can go now.
        for (auto it = retired_.begin(); it != retired_.end();) {
            // A timeout of zero only asks whether the threads have ended. IsRunning alone is not
            // enough, because it turns false before a thread has actually finished.
            if (!(*it)->IsRunning() && (*it)->WaitStopped(0)) {
                // Moved out rather than destroyed here, since destruction waits for threads and
                // belongs outside the lock.
                finished.push_back(std::move(*it));
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
        gameConnection_ = connection;
        // From here on the callbacks of the replaced connection fail the serial comparison, so
        // closing it below does not look like a lost game.
        currentSerial_ = connection->Serial();
    }
    finished.clear();
    // One connection at a time: the one replaced is closed (it reports
    // nothing, being no longer current).
    if (previous) previous->CloseConnection();
    // Must come after the serial is published: a connect that completed earlier would be taken for
    // a replaced connection and send no login.
    connection->Connect();
}

bool IsValidPort(int port) { return port >= 1 && port <= 65535; }

// Stricter than ConnectToServer, which looks only at the port: here the record must also report
// success and name a host.
bool IsUsableGateway(const Records::Gateway& gateway) {
    return gateway.success && !gateway.host.empty() && IsValidPort(gateway.port);
}

// Needs the stored record as well as the socket, so clearing the record makes this false even
// while the connection is still up.
bool SocketController::IsConnected() const {
    std::lock_guard lock(mutex_);
    return connectedGame_ && gameConnection_ && gameConnection_->IsConnected();
}

// Also true while the connect is still under way, when IsConnected is false; it turns false once
// the connection is closed or dropped.
bool SocketController::HasOpenConnection() const {
    std::lock_guard lock(mutex_);
    return gameConnection_ && !gameConnection_->IsClosed();
}

// CloseConnection calls no callback, so no GAME_DISCONNECTED event follows a deliberate
// disconnect. The closed object stays in place as the current connection until the next connect or
// shutdown.
void SocketController::DisconnectFromGame() {
    if (auto c = gameConnection()) c->CloseConnection();
}

void SocketController::onConnect(SocketConnection& connection) {
    Snapshot()->hooks.post(Events::GAME_CONNECTED, EventData::Text("null"));
    // The login is written to whichever connection is current, not to the one passed in, so a
    // replaced one must not trigger it.
    if (connection.Serial() == currentSerial_) SendLoginRequest();
}

void SocketController::onDisconnect(SocketConnection& connection) {
    if (connection.Serial() != currentSerial_) return;
    spdlog::info("Game disconnected");
    const auto state = Snapshot();
    // Stored before the event is posted, so that a listener asking about the drop finds the value
    // for this one.
    lastDropInForeground_ = !state->hooks.isAppPaused();
    state->hooks.post(Events::GAME_DISCONNECTED, EventData::Text("null"));
}

void SocketController::OnData(SocketConnection& connection, const SocketMessage& message) {
    if (connection.Serial() != currentSerial_) return;  // from a replaced connection
    // A false result means the message went past the size limit. Disconnect is used rather than
    // CloseConnection because it calls onDisconnect, so the drop is announced like any other.
    if (!Snapshot()->dispatcher.HandleResponse(Response::From(message))) {
        spdlog::error("the game server sent a message larger than a message may make: dropping the connection");
        connection.Disconnect();
    }
}

// For messages that did not come through a connection: there is no serial to compare, and nothing
// to drop, so the dispatcher's result is ignored.
void SocketController::OnLocalData(const SocketMessage& message) { HandleResponse(Response::From(message)); }

void SocketController::HandleResponse(const Response& response) { Snapshot()->dispatcher.HandleResponse(response); }

// ------------------------------------------------------------------ writing

void SocketController::Write(const Request& request) {
    // Without a connection the request is silently discarded, and a connection that is not up
    // drops it too. Nothing is kept for sending later, and the caller is not told.
    if (auto c = gameConnection()) c->Send(request);
}

// An absent body and an empty one are different values here; leave the optional unset for a
// request that carries none.
void SocketController::Write(Commands cmd, RequestType type, std::optional<std::string> body) {
    Write(Request(cmd, std::move(body), type));
}

bool SocketController::TutorialMode() const { return Snapshot()->hooks.isTutorialMode(); }

void SocketController::SendLoginRequest() {
    const auto gateway = connectedGame();
    // The record may have been cleared between starting the connect and its completion; then no
    // login is sent.
    if (!gateway) return;
    const auto state = Snapshot();
    Records::LoginRequest login;
    login.token = gateway->token;
    login.isGuest = !state->hooks.isFacebookUser();
    login.platform = state->hooks.platform();
    login.version = state->hooks.applicationVersion;
    login.lang = state->hooks.languageCode();
    login.gameType = Records::GameType::ZARVEL;
    login.appVersion = state->hooks.appBundleVersion;
    // Goes through the ordinary Write, so it reaches the server only because onConnect calls it
    // when the socket is already up.
    Write(Commands::AUTHORIZE, RequestType::GAME_MESSAGE, Records::WriteRecord(login));
}

// Handed to the dispatcher as its ping sink by SetHooks. This is a normal PING request, separate
// from the keep-alive frame the connection writes by itself.
void SocketController::SendPingMessage() { Write(Commands::PING, RequestType::GAME_MESSAGE); }

// ------------------------------------------------------------------ table moves

namespace {

// In tutorial mode a move goes to the tutorial's connection object, seat 0.
template <class F>
bool RouteToTutorial(bool tutorialMode, F&& call) {
    if (!tutorialMode) return false;
    if (auto tutorial = TutorialSocketController::getInstance())
        call(*tutorial);
    else
        spdlog::error("tutorial move without a tutorial connection");
    // True even when no tutorial connection was found: the move is then lost with a log line,
    // since falling through would send a tutorial move to the real server.
    return true;
}

}  // namespace

void SocketController::SendThrowCardRequest(const Records::Tile& tileResponse) {
    // Capturing by reference is fine because RouteToTutorial runs the callable before it returns
    // and does not keep it.
    if (RouteToTutorial(TutorialMode(), [&](TutorialSocketController& t) { t.SendThrowCardRequest(tileResponse, 0); }))
        return;
    spdlog::error("throw card req");
    // The server expects the tile inside a sender record, whereas the tutorial takes the tile
    // itself.
    Records::ThrowCardSender sender;
    sender.card = tileResponse;
    Write(Commands::THROW_CARD, RequestType::GAME_MESSAGE, Records::WriteRecord(sender));
}

void SocketController::SendTakeCardFromDeckRequest() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendTakeCardFromDeckRequest(0); })) return;
    Write(Commands::PULL_CARD_FROM_DECK, RequestType::GAME_MESSAGE);
}

void SocketController::SendPullLeftCardFromPlayerRequest() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendPullLeftCardFromPlayerRequest(0); }))
        return;
    Write(Commands::PULL_CARD_FROM_PLAYER, RequestType::GAME_MESSAGE);
}

void SocketController::SendTakeBackRequest() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendTakeBackRequest(0); })) return;
    Write(Commands::TAKE_BACK, RequestType::GAME_MESSAGE);
}

void SocketController::SendAddPerRequest(const Records::AddPerRequest& addPer) {
    if (RouteToTutorial(TutorialMode(), [&](TutorialSocketController& t) { t.SendAddPerRequest(addPer, 0); })) return;
    Write(Commands::ADD_PER, RequestType::GAME_MESSAGE, Records::WriteRecord(addPer));
}

void SocketController::SendAddCardRequest(const Records::AddCardRequestNew& addCard) {
    if (RouteToTutorial(TutorialMode(), [&](TutorialSocketController& t) { t.SendAddCardRequest(addCard, 0); })) return;
    Write(Commands::ADD_CARD, RequestType::GAME_MESSAGE, Records::WriteRecord(addCard));
}

void SocketController::SendAutoPlaceAdditionalsRequest() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendAutoPlaceAdditionalsRequest(0); }))
        return;
    // Sends an empty body rather than none, unlike the other moves that carry no data.
    Write(Commands::AUTO_ADD_CARDS, RequestType::GAME_MESSAGE, std::string());
}

void SocketController::SendGetScoreBoard() {
    // The tutorial's game server keeps no score board: nothing to ask for.
    if (TutorialMode()) return;
    Write(Commands::GET_SCOREBOARD, RequestType::GAME_MESSAGE);
}

// ------------------------------------------------------------------ table and lobby

void SocketController::SendSitTable(const Records::SitTableRequest& r) {
    // The tutorial can run while logged in: its table is not the server's.
    if (TutorialMode()) return;
    Write(Commands::SIT_TABLE, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
}
// No tutorial check, unlike SendSitTable: this request is written to the server in either mode.
void SocketController::SendEnterTable(const Records::EnterTableRequest& r) {
    Write(Commands::ENTER_TABLE, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendEnterRoom(const Records::EnterRoomRequest& r) {
    Write(Commands::ENTER_ROOM, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendCreateTableRequest(const Records::CreateTableRequest& r) {
    Write(Commands::CREATE_TABLE, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendExitTable() { Write(Commands::EXIT_TABLE, RequestType::GAME_MESSAGE); }
void SocketController::SendExitRoom() { Write(Commands::EXIT_ROOM, RequestType::GAME_MESSAGE); }

void SocketController::SendQuickPlayRequest(const Records::QuickPlayRequest&) {
    // The server picks the table itself: the settings are not sent.
    Write(Commands::QUICK_PLAY, RequestType::GAME_MESSAGE);
}
// Takes the same record as SendQuickPlayRequest, but here the settings are serialised and sent.
void SocketController::SendQuickPlayFilterRequest(const Records::QuickPlayRequest& r) {
    Write(Commands::GET_FILTERED_TABLES, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendVyrsoQuickPlayRequest(int id) {
    Records::QuickPlayVyrsoRequest r;
    r.bet_id = id;
    Write(Commands::QUICK_PLAY_1VS1, RequestType::GAME_MESSAGE, Records::WriteRecord(r));
    // A second, default frame (AUTHORIZE, no body) has always followed this
    // request; the server may rely on it, so it stays.
    Write(Request());
}
void SocketController::SendQuickPlayCancelRequest() {
    Write(Commands::QUICKPLAY_1VS1_MATCHMAKING_ABORT, RequestType::GAME_MESSAGE);
}
// The body is the bare user id, not a serialised record; the other requests that take only a
// userId do the same.
void SocketController::SendRequestProfile(const std::string& userId) {
    Write(Commands::USER_PROFILE, RequestType::GAME_MESSAGE, userId);
}
void SocketController::SendGotoFriendsTable(const std::string& userId) {
    Write(Commands::GOTO_FRIENDS_TABLE, RequestType::GAME_MESSAGE, userId);
}

void SocketController::SendAppOnBackground() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendAppOnBackground(0); })) return;
    Write(Commands::APP_ON_BACKGROUND, RequestType::GAME_MESSAGE);
}

void SocketController::SendAppOnForeground() {
    if (RouteToTutorial(TutorialMode(), [](TutorialSocketController& t) { t.SendAppOnForeground(0); })) return;
    // Taken once, so the check and the send below concern the same connection even if another
    // thread replaces it in between.
    auto c = gameConnection();
    // Returning to the foreground revives a connection that existed before; it does not open a
    // first one.
    if (!c) return;
    if (!c->IsConnected()) {
        // The new connection authorises itself once connected; that is how the
        // server learns of the return. A frame written now could only be
        // dropped by the connection, which is not connected yet.
        ConnectToServer();
        return;
    }
    // Sent directly on the connection just checked, where Write would look up the current one
    // again.
    c->Send(Request(Commands::APP_ON_FOREGROUND, std::nullopt, RequestType::GAME_MESSAGE));
}

// ------------------------------------------------------------------ chat and social

void SocketController::SendChatMessage(const std::string& chatMessage) {
    // The text goes out as it is, without a record around it. This is the one request here typed
    // CHAT_MESSAGE; private and global chat travel as SOCIAL_MESSAGE.
    Write(Commands::CHAT_MESSAGE, RequestType::CHAT_MESSAGE, chatMessage);
}
void SocketController::SendPrivateChatMessage(const Records::FriendChatMessage& r) {
    Write(Commands::PRIVATE_CHAT, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendGetFriends() {
    spdlog::info("Requesting friends...");
    Write(Commands::GET_FRIENDS, RequestType::SOCIAL_MESSAGE);
}
void SocketController::SendGetOnlineFriends() { Write(Commands::GET_ONLINE_FRIENDS, RequestType::SOCIAL_MESSAGE); }
void SocketController::SendFriendRequest(const Records::AddFriendRequest& r) {
    spdlog::info("Sending friends request...");
    Write(Commands::ADD_FRIEND_REQUEST, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendFriendResponse(const Records::AddFriendResponse& r) {
    spdlog::info("Sending friends response...");
    Write(Commands::ADD_FRIEND_RESPONSE, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendBlockFriendRequest(const std::string& userId) {
    spdlog::info("Sending block friend request...");
    Write(Commands::BLOCK_USER, RequestType::SOCIAL_MESSAGE, userId);
}
void SocketController::SendUnBlockFriendRequest(const std::string& userId) {
    spdlog::info("Sending unblock friend request...");
    Write(Commands::UNBLOCK_USER, RequestType::SOCIAL_MESSAGE, userId);
}
void SocketController::SendRemoveFriendRequest(const std::string& userId) {
    spdlog::info("Sending remove friend request...");
    Write(Commands::REMOVE_FRIEND, RequestType::SOCIAL_MESSAGE, userId);
}
// Despite its name, the SearchUserResponse record serves as the body of the request.
void SocketController::SendSearchUserRequest(const Records::SearchUserResponse& r) {
    spdlog::info("Sending search user request...");
    Write(Commands::SEARCH_USERS, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendRequestSetUserBadge(const std::string& userId, int badgeID) {
    Records::SetUserBadgeRequest r;
    r.userId = userId;
    r.badgeID = badgeID;
    Write(Commands::SET_USER_BADGE, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
// In tutorial mode the request is dropped without a log line or an answer, so a caller must not
// wait for a list.
void SocketController::SendGetOnlines(const Records::OnlinesRequest& r) {
    if (TutorialMode()) return;
    Write(Commands::GET_ONLINES, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
void SocketController::SendInviteUser(const Records::InviteRequest& r) {
    Write(Commands::INVITE_USER, RequestType::SOCIAL_MESSAGE, Records::WriteRecord(r));
}
// Sent as bare text like SendChatMessage, but under the social type.
void SocketController::SendGlobalChat(const std::string& message) {
    Write(Commands::GLOBAL_CHAT_MESSAGE, RequestType::SOCIAL_MESSAGE, message);
}
void SocketController::SendLatestGlobalChat() { Write(Commands::GLOBAL_CHAT_LATEST, RequestType::SOCIAL_MESSAGE); }
void SocketController::SendRegisterToGlobalChat() { Write(Commands::REGISTER_GLOBAL_CHAT, RequestType::SOCIAL_MESSAGE); }
void SocketController::SendUnRegisterToGlobalChat() {
    Write(Commands::UNREGISTER_GLOBAL_CHAT, RequestType::SOCIAL_MESSAGE);
}

// ------------------------------------------------------------------ general

void SocketController::SendDailyBonusTimer() { Write(Commands::DAILY_BONUS_TIMER, RequestType::GENERAL_MESSAGE); }
// Like the other general requests, this carries no body and is not routed to the tutorial; only
// SendClaimAwardMulti adds a record.
void SocketController::SendDailyBonusTimerMulti() {
    Write(Commands::DAILY_BONUS_TIMER_MULTI, RequestType::GENERAL_MESSAGE);
}
void SocketController::SendGetCCU() { Write(Commands::CCU, RequestType::GENERAL_MESSAGE); }
void SocketController::SendClaimAwardMulti(const Records::ClaimAwardMultiRequest& r) {
    Write(Commands::CLAIM_AWARD_MULTI, RequestType::GENERAL_MESSAGE, Records::WriteRecord(r));
}

}  // namespace Network
