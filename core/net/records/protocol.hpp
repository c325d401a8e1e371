/*
 * Builds each enumeration from a single X-macro list, which protocol.cpp expands again into its
 * name tables, so a code and its name are written once. A Request is filled from typed enumerators
 * but holds plain integers for the frame. Incoming traffic goes the other way: a SocketMessage
 * holds raw integers, and Response::From casts them to the enumerations for the dispatcher.
 * Nothing in that conversion checks that a code has a name; the name lookups tell, returning
 * nullopt for unknown codes. In all three envelopes an absent body is distinct from an empty one.
 */
#pragma once
// The game-server protocol's vocabulary: command codes, message classes,
// failure codes and the two envelopes every message passes through. Each
// command's name is also the event key its messages are posted under, so the
// one table below serves both directions (code -> key, key -> code).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Network {

// Written into every outgoing frame's protocol field.
inline constexpr int SOCKET_PROTOCOL_VERSION = 1;

// X(name, code) for every command code the protocol defines.
#define OKEY_PROTOCOL_COMMANDS(X)            \
    X(AUTHORIZE, 0)                          \
    X(QUICK_PLAY, 1)                         \
    X(COUNT_DOWN, 2)                         \
    X(USER_OUT_FROM_TABLE, 3)                \
    X(TABLE_USERS, 4)                        \
    X(START_GAME, 5)                         \
    X(COUNT_DOWN_FOR_TURN, 6)                \
    X(THROW_CARD, 7)                         \
    X(PULL_CARD_FROM_DECK, 8)                \
    X(PULL_CARD_FROM_PLAYER, 9)              \
    X(TAKE_BACK, 10)                         \
    X(SIT_INSTEAD_BOT, 11)                   \
    X(ADD_PER, 12)                           \
    X(ADD_CARD, 13)                          \
    X(SWAP_OKEY, 14)                         \
    X(NOTIFY_FOR_OPEN, 15)                   \
    X(BOARD_CARDS, 16)                       \
    X(NOTIFY_FOR_PUNISH, 17)                 \
    X(PLAYER_PER_TYPE, 18)                   \
    X(GAME_OVER, 19)                         \
    X(GAME_LIMITS, 20)                       \
    X(CHOOSE_TABLE_MODS, 21)                 \
    X(TABLE_MODE, 22)                        \
    X(ADD_BOT, 23)                           \
    X(GET_ROOM_TABLES, 24)                   \
    X(SIT_TABLE, 25)                         \
    X(ENTER_ROOM, 26)                        \
    X(EXIT_TABLE, 27)                        \
    X(ENTER_TABLE, 28)                       \
    X(USER_EXIT, 29)                         \
    X(CREATE_TABLE, 30)                      \
    X(UPDATE_MONEY, 31)                      \
    X(NOTIFY_USER_MONEY, 32)                 \
    X(INVITE_USER, 33)                       \
    X(INVITE_ALL_AVAILABLE_USERS, 34)        \
    X(GET_ALL_AVAILABLE_USERS, 35)           \
    X(INVITE_NOTIFICATION, 36)               \
    X(GET_AVAILABLE_TABLES, 37)              \
    X(ROOM_COUNTS, 38)                       \
    X(USER_PROFILE, 39)                      \
    X(SEND_GIFT_LIST, 40)                    \
    X(BUY_GIFT, 41)                          \
    X(NOTIFY_FOR_GIFT, 42)                   \
    X(ENTER_LOBBY, 45)                       \
    X(LEAVE_LOBBY, 46)                       \
    X(USER_STATE, 48)                        \
    X(PING, 49)                              \
    X(CONNECTION_CLOSE, 50)                  \
    X(EXPERIENCE_UPDATE, 54)                 \
    X(LEVEL_UP, 55)                          \
    X(GET_SCOREBOARD, 56)                    \
    X(GET_FILTERED_TABLES, 57)               \
    X(CHAT_MESSAGE, 58)                      \
    X(TIME_BONUS, 59)                        \
    X(SERVER_MESSAGE, 60)                    \
    X(VERSION_UPDATE, 61)                    \
    X(APP_ON_BACKGROUND, 63)                 \
    X(APP_ON_FOREGROUND, 64)                 \
    X(GET_FRIENDS, 67)                       \
    X(ADD_FRIEND_REQUEST, 68)                \
    X(ADD_FRIEND_RESPONSE, 69)               \
    X(REMOVE_FRIEND, 70)                     \
    X(BLOCK_USER, 71)                        \
    X(UNBLOCK_USER, 72)                      \
    X(PRIVATE_CHAT, 73)                      \
    X(UPDATE_FRIEND_STATUS, 74)              \
    X(JACKPOT_INFO, 75)                      \
    X(GET_ONLINES, 76)                       \
    X(SEARCH_USERS, 78)                      \
    X(GET_ONLINE_FRIENDS, 80)                \
    X(GOTO_FRIENDS_TABLE, 82)                \
    X(EXIT_ROOM, 83)                         \
    X(JACKPOT_WIN, 84)                       \
    X(JACKPOT_ALERT, 85)                     \
    X(USABLE_CARDS, 86)                      \
    X(AUTO_ADD_CARDS, 87)                    \
    X(CLIENT_PING, 88)                       \
    X(DAILY_BONUS_TIMER, 89)                 \
    X(FRIEND_ONLINE, 90)                     \
    X(FRIEND_OFFLINE, 91)                    \
    X(CCU, 92)                               \
    X(CLAIM_AWARD, 93)                       \
    X(FIRST_OPEN_ACTIONS_FOR_OPPONENTS, 94)  \
    X(SET_USER_BADGE, 95)                    \
    X(VIP_STATUS_UPDATE, 97)                 \
    X(GLOBAL_CHAT_MESSAGE, 98)               \
    X(REGISTER_GLOBAL_CHAT, 99)              \
    X(UNREGISTER_GLOBAL_CHAT, 100)           \
    X(GLOBAL_CHAT_LATEST, 101)               \
    X(QUICK_PLAY_1VS1, 102)                  \
    X(QUICKPLAY_1VS1_MATCHMAKING_FIND, 103)  \
    X(SIT_TABLE_1VS1, 104)                   \
    X(QUICKPLAY_1VS1_MATCHMAKING_ABORT, 105) \
    X(DAILY_BONUS_TIMER_MULTI, 106)          \
    X(CLAIM_AWARD_MULTI, 107)                \
    X(QUICKPLAY_1VS1_MATCHMAKING_START, 108) \
    X(QUEUE_TIME, 135)                       \
    X(DAILY_AWARD, 136)

// A new entry here gains both its enumerator and its row in the name table of protocol.cpp. That
// table is scanned, so unlike the command list it has no highest code to raise. CHAT_MESSAGE and
// SERVER_MESSAGE also exist as commands with other numbers (58 and 60 there, 1 and 2 here), so a
// bare code or name means something only together with the list it belongs to.
#define OKEY_PROTOCOL_REQUEST_TYPES(X) \
    X(GAME_MESSAGE, 0)                 \
    X(CHAT_MESSAGE, 1)                 \
    X(SERVER_MESSAGE, 2)               \
    X(SOCIAL_MESSAGE, 3)               \
    X(GENERAL_MESSAGE, 4)

// Codes need not be contiguous: the list goes from 47 to 50, and GameErrorName gives nothing for
// 48 and 49. VALID is an ordinary entry, so looking up code 0 returns a name rather than nullopt.
// Keep codes distinct, because two names sharing one would still compile and the scan would report
// only the first.
#define OKEY_PROTOCOL_GAME_ERRORS(X)                        \
    X(VALID, 0)                                             \
    X(CARD_NOT_IN_HAND, 1)                                  \
    X(NOT_ORDERED, 2)                                       \
    X(WRONG_PER_TYPE, 3)                                    \
    X(WRONG_CARD_COUNT, 4)                                  \
    X(PLAYER_HAS_NOT_OPEN_PER_BEFORE, 5)                    \
    X(WRONG_INDEX, 6)                                       \
    X(HAS_NOT_PULLED_CARD, 7)                               \
    X(NULL_CARD, 8)                                         \
    X(CARD_NOT_USED, 9)                                     \
    X(PER_HAS_NOT_OKEY, 10)                                 \
    X(CAN_NOT_THROW_SIDE_CARD, 11)                          \
    X(CAN_NOT_TAKE_BACK, 12)                                \
    X(NOT_YOUR_TURN, 13)                                    \
    X(NOT_ENOUGH_PER, 14)                                   \
    X(NO_THROWABLE_CARD, 15)                                \
    X(NO_PER, 16)                                           \
    X(USER_HAS_NOT_TABLE, 17)                               \
    X(USER_CANT_ASSIGN_TABLE_INFO, 18)                      \
    X(WRONG_ROOM_ID, 19)                                    \
    X(ROOM_FULL, 20)                                        \
    X(USER_HAS_ROOM_ALREADY, 21)                            \
    X(TABLE_FULL, 22)                                       \
    X(WRONG_TABLE_ID, 23)                                   \
    X(USER_HAS_TABLE_ALREADY, 24)                           \
    X(LAST_CARD, 25)                                        \
    X(WRONG_USER_ID, 26)                                    \
    X(WRONG_GIFT_ID, 27)                                    \
    X(NOT_ENOUGH_MONEY, 28)                                 \
    X(NOT_ENOUGH_SPACE, 29)                                 \
    X(TABLE_HAS_NOT_FOUND, 30)                              \
    X(WRONG_LOBBY_ID, 31)                                   \
    X(NOT_VIP, 32)                                          \
    X(FRIEND_NOT_IN_GAME, 33)                               \
    X(GAME_NOT_STARTED, 34)                                 \
    X(MIN_ROUND_1, 35)                                      \
    X(MIN_ROUND_2, 36)                                      \
    X(MIN_ROUND_3, 37)                                      \
    X(MIN_ROUND_4, 38)                                      \
    X(MIN_ROUND_5, 39)                                      \
    X(GENERAL_ERROR, 40)                                    \
    X(CONNECTION_CLOSED, 41)                                \
    X(TABLE_EMPTY, 42)                                      \
    X(AUTO_PLAY_LIMIT, 43)                                  \
    X(CHOOSE_YOUR_CARD, 44)                                 \
    X(NO_CARD_AT_MIDDLE, 45)                                \
    X(ALREADY_PULLED, 46)                                   \
    X(NOT_ENOUGH_LEVEL, 47)                                 \
    X(CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE, 50)

// Any 16-bit value may arrive on the wire; values without a name are carried
// as they are and simply have no handler.
enum class Commands : int {
// Each entry becomes one enumerator: X(PING, 49) expands to PING = 49 with a trailing comma, which
// an enumeration allows after its last item too. The helper macro is undefined after use so that
// the next list can define it again.
#define OKEY_X(name, code) name = code,
    OKEY_PROTOCOL_COMMANDS(OKEY_X)
#undef OKEY_X
};

// Scoped, because CHAT_MESSAGE and SERVER_MESSAGE are also names in Commands and would clash as
// plain enumerators. The fixed int underlying type lets any received integer be cast to it and
// back unchanged, even one that has no enumerator.
enum class RequestType : int {
#define OKEY_X(name, code) name = code,
    OKEY_PROTOCOL_REQUEST_TYPES(OKEY_X)
#undef OKEY_X
};

// GameErrorName and GameErrorFromName convert between these values and their names. The former
// takes a plain int, so an enumerator needs a cast before it can be looked up.
enum class GameError : int {
#define OKEY_X(name, code) name = code,
    OKEY_PROTOCOL_GAME_ERRORS(OKEY_X)
#undef OKEY_X
};

// Name of a code, or nothing for a code without a name.
std::optional<std::string_view> CommandName(int code);
std::optional<std::string_view> RequestTypeName(int code);
std::optional<std::string_view> GameErrorName(int code);
// A scoped enumeration does not convert to int by itself, so this overload spares callers the
// cast. A Commands value cast from an unnamed code still yields nullopt.
inline std::optional<std::string_view> CommandName(Commands c) { return CommandName(static_cast<int>(c)); }

// Code of a name, or nothing for an unknown name.
std::optional<Commands> CommandFromName(std::string_view name);
// Searches the request types only: CHAT_MESSAGE gives the type with code 1 here, while
// CommandFromName gives the command with code 58.
std::optional<RequestType> RequestTypeFromName(std::string_view name);
std::optional<GameError> GameErrorFromName(std::string_view name);

// The client's outgoing envelope. Never written as JSON: its fields become the
// frame header and body.
struct Request {
    int protocol = SOCKET_PROTOCOL_VERSION;
    // Zero is also the code of AUTHORIZE, so a default-constructed Request is not blank: it
    // already names that command, with type GAME_MESSAGE.
    int cmd = 0;
    int type = 0;
    std::optional<std::string> data;  // absent: the frame carries no body
    // No constructor takes flags, so a request that needs them has them set after construction.
    int flags = 0;

    Request() = default;
    // Passing std::nullopt as the body leaves data absent, whereas an empty string leaves it
    // present with length zero. The protocol version and flags keep their defaults. The body is
    // taken by value and moved, so a caller that moves its string in avoids a copy.
    Request(Commands command, std::optional<std::string> body, RequestType requestType)
        : cmd(static_cast<int>(command)), type(static_cast<int>(requestType)), data(std::move(body)) {}
};

// One received message, as the connection reassembled it.
struct SocketMessage {
    // Kept as a plain integer, so a code without an enumerator is held unchanged until
    // Response::From casts it.
    int command = 0;
    int type = 0;
    int flags = 0;
    std::optional<std::string> data;  // absent for keep-alives
    bool isSuccess = false;
    int64_t timestamp = 0;  // server nanoseconds; local milliseconds for keep-alives
    int delay = 0;          // carried, never used

    // Orders by timestamp alone: 5 against 9 gives -1, 9 against 5 gives 1, and equal stamps give
    // 0 even when the messages differ otherwise. The values are compared rather than subtracted
    // because a 64-bit difference could overflow or lose its sign when narrowed to int. The result
    // reflects time order only between stamps of the same unit.
    int CompareTo(const SocketMessage& other) const {
        return timestamp < other.timestamp ? -1 : (timestamp > other.timestamp ? 1 : 0);
    }
};

// The message as the dispatcher sees it.
struct Response {
    // Both defaults are the enumerators with value 0, matching the zero defaults of SocketMessage,
    // so they do not show whether a message was ever filled in.
    Commands cmd = Commands::AUTHORIZE;
    RequestType type = RequestType::GAME_MESSAGE;
    std::optional<std::string> data;
    bool isSuccess = false;
    std::string id;  // never filled for socket messages
    int flags = 0;

    // Copies the message rather than consuming it, so m stays usable and the body exists twice
    // afterwards. The timestamp and delay have no counterpart here and are dropped, so any
    // ordering by CompareTo has to happen before this conversion.
    static Response From(const SocketMessage& m) {
        Response r;
        // The cast does not check the code. A command of 43 becomes a Commands value equal to no
        // enumerator, and CommandName then returns nullopt for it.
        r.cmd = static_cast<Commands>(m.command);
        r.type = static_cast<RequestType>(m.type);
        // Copying the optional keeps an absent body absent, so a keep-alive can still be told from
        // a message whose body is empty.
        r.data = m.data;
        r.isSuccess = m.isSuccess;
        r.flags = m.flags;
        return r;
    }
};

}  // namespace Network
