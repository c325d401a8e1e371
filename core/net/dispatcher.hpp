#pragma once
// Turns one server message into its bus event and its toast. The sinks are
// injected so that the bus, the toast queue, the texts and the user's id
// (all owned by other parts of the client) can be wired in, and so that tests
// can watch what comes out.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/events/event_data.hpp"
#include "core/net/records/protocol.hpp"

namespace Network {

struct DispatchSinks {
    // Posts on the event bus (default: the application's bus).
    std::function<void(std::string_view key, Observer::EventData data)> post;
    // Queues a toast (NotifyMessage.AddToQueue); default: a log line.
    std::function<void(const std::string& text, bool penalty)> toast;
    // Text of a key in the current language (LocalizationManager); default: none.
    std::function<std::optional<std::string>(const std::string& key)> localize;
    // The logged-in user's id (Variables.user.id); default: none ("").
    std::function<std::string()> currentUserId;
    // Answers a server PING (SocketController.SendPingMessage).
    std::function<void()> sendPing;
};

// The penalty toast's text key.
inline constexpr std::string_view kPunishToastKey = "notification_101cezapuanialdin";

class Dispatcher {
public:
    explicit Dispatcher(DispatchSinks sinks = {});

    // Handles one message: posts its record under its command's name (or
    // nothing, see the command table) and queues its toast. A body that cannot
    // be read is logged (never quoted: bodies carry the session token) and the
    // message is dropped without event or toast; an AUTHORIZE answer that
    // cannot be read is posted as a refusal without a record. False when the
    // body would make more than a message may (RecordLimitError): the
    // connection that sent it is not to be trusted further.
    bool HandleResponse(const Response& response) const;

    // The event key of a command: its name, except that GET_FILTERED_TABLES
    // answers are posted as GET_ROOM_TABLES. Nothing for a code without a name.
    static std::optional<std::string_view> EventKey(Commands cmd);

private:
    void Handle(const Response& response) const;
    void Post(std::string_view key, Observer::EventData data) const;
    void Toast(const std::string& text, bool penalty) const;

    DispatchSinks sinks_;
};

}  // namespace Network
