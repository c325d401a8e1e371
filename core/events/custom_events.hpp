/*
 * Fixes the text of the bus keys in one place, and lists them again in two arrays so that code can
 * walk all server keys or all client keys. The bus matches keys by their characters, so a poster
 * and a subscriber meet only when both spell a key identically; a differing text finds no
 * subscribers and the event is dropped without an error. The dispatcher takes its keys from
 * CommandName rather than from these constants, so a changed value here would cut subscribers off
 * from the server messages.
 */
#pragma once
// The event keys of the bus. Each is equal to its own name: 83 are command
// names (the dispatcher posts every server message under its command's name),
// 12 are client events.

#include <array>
#include <string_view>

namespace Observer::CustomEvents {

// Server messages, posted by the dispatcher under the command's name.
inline constexpr std::string_view AUTHORIZE = "AUTHORIZE";
// Carries a bool with the command's result, not a record, so a refusal is a present payload
// holding false rather than an absent one.
inline constexpr std::string_view QUICK_PLAY = "QUICK_PLAY";
inline constexpr std::string_view TABLE_USERS = "TABLE_USERS";
// Carries the raw answer body as text on success; a refusal carries a FailedResponse, or nothing
// when the body yields no record.
inline constexpr std::string_view ADD_BOT = "ADD_BOT";
inline constexpr std::string_view START_GAME = "START_GAME";
inline constexpr std::string_view TABLE_MODE = "TABLE_MODE";
inline constexpr std::string_view COUNT_DOWN = "COUNT_DOWN";
inline constexpr std::string_view COUNT_DOWN_FOR_TURN = "COUNT_DOWN_FOR_TURN";
// Posted on success and on refusal with the same record type, whose isSuccess the dispatcher sets
// from the response, so subscribers must test that field before using the rest.
inline constexpr std::string_view ADD_CARD = "ADD_CARD";
// Carries the unparsed body as a std::string on success, unlike ADD_CARD.
inline constexpr std::string_view ADD_PER = "ADD_PER";
inline constexpr std::string_view SWAP_OKEY = "SWAP_OKEY";
inline constexpr std::string_view BOARD_CARDS = "BOARD_CARDS";
// The payload type tells the outcome: ThrowCardResponse when the throw was accepted,
// ThrowCardErrorResponse when it was refused, so a subscriber has to try both types.
inline constexpr std::string_view THROW_CARD = "THROW_CARD";
inline constexpr std::string_view PULL_CARD_FROM_DECK = "PULL_CARD_FROM_DECK";
// Shares the record type PullCardFromDeckResponse with PULL_CARD_FROM_DECK; only the key tells the
// two pulls apart.
inline constexpr std::string_view PULL_CARD_FROM_PLAYER = "PULL_CARD_FROM_PLAYER";
inline constexpr std::string_view TAKE_BACK = "TAKE_BACK";
inline constexpr std::string_view GAME_LIMITS = "GAME_LIMITS";
inline constexpr std::string_view NOTIFY_FOR_OPEN = "NOTIFY_FOR_OPEN";
inline constexpr std::string_view GAME_OVER = "GAME_OVER";
inline constexpr std::string_view NOTIFY_FOR_PUNISH = "NOTIFY_FOR_PUNISH";
inline constexpr std::string_view USER_OUT_FROM_TABLE = "USER_OUT_FROM_TABLE";
// Carries a text payload whatever the answer was, so a subscriber cannot learn from it whether the
// exit was refused.
inline constexpr std::string_view EXIT_TABLE = "EXIT_TABLE";
inline constexpr std::string_view UPDATE_MONEY = "UPDATE_MONEY";
inline constexpr std::string_view CHOOSE_TABLE_MODS = "CHOOSE_TABLE_MODS";
inline constexpr std::string_view SIT_INSTEAD_BOT = "SIT_INSTEAD_BOT";
// Also receives the answers to GET_FILTERED_TABLES, because Dispatcher::EventKey maps that command
// here; a subscriber sees one stream of table lists for both requests.
inline constexpr std::string_view GET_ROOM_TABLES = "GET_ROOM_TABLES";
inline constexpr std::string_view SIT_TABLE = "SIT_TABLE";
inline constexpr std::string_view ENTER_ROOM = "ENTER_ROOM";
inline constexpr std::string_view ROOM_COUNTS = "ROOM_COUNTS";
// The dispatcher posts this on refusal only. Success is not announced under this key, so a screen
// must not wait here for the created table.
inline constexpr std::string_view CREATE_TABLE = "CREATE_TABLE";
inline constexpr std::string_view EXIT_ROOM = "EXIT_ROOM";
inline constexpr std::string_view INVITE_ALL_AVAILABLE_USERS = "INVITE_ALL_AVAILABLE_USERS";
inline constexpr std::string_view GET_ALL_AVAILABLE_USERS = "GET_ALL_AVAILABLE_USERS";
inline constexpr std::string_view INVITE_NOTIFICATION = "INVITE_NOTIFICATION";
inline constexpr std::string_view GET_AVAILABLE_TABLES = "GET_AVAILABLE_TABLES";
// Posted on success only; a refusal reaches the player at most as a toast.
inline constexpr std::string_view USER_PROFILE = "USER_PROFILE";
inline constexpr std::string_view SEND_GIFT_LIST = "SEND_GIFT_LIST";
inline constexpr std::string_view BUY_GIFT = "BUY_GIFT";
inline constexpr std::string_view NOTIFY_FOR_GIFT = "NOTIFY_FOR_GIFT";
inline constexpr std::string_view ENTER_LOBBY = "ENTER_LOBBY";
inline constexpr std::string_view ENTER_TABLE = "ENTER_TABLE";
inline constexpr std::string_view LEAVE_LOBBY = "LEAVE_LOBBY";
inline constexpr std::string_view USER_STATE = "USER_STATE";
// The dispatcher reacts to a PING through its sendPing sink and posts nothing under this key.
inline constexpr std::string_view PING = "PING";
inline constexpr std::string_view EXPERIENCE_UPDATE = "EXPERIENCE_UPDATE";
inline constexpr std::string_view LEVEL_UP = "LEVEL_UP";
inline constexpr std::string_view CHAT_MESSAGE = "CHAT_MESSAGE";
// Carries a GameOverResponse like GAME_OVER, so the two can be told apart only by key.
inline constexpr std::string_view GET_SCOREBOARD = "GET_SCOREBOARD";
inline constexpr std::string_view USER_EXIT = "USER_EXIT";
inline constexpr std::string_view VERSION_UPDATE = "VERSION_UPDATE";
inline constexpr std::string_view APP_ON_BACKGROUND = "APP_ON_BACKGROUND";
inline constexpr std::string_view APP_ON_FOREGROUND = "APP_ON_FOREGROUND";
inline constexpr std::string_view GET_FRIENDS = "GET_FRIENDS";
inline constexpr std::string_view ADD_FRIEND_REQUEST = "ADD_FRIEND_REQUEST";
inline constexpr std::string_view ADD_FRIEND_RESPONSE = "ADD_FRIEND_RESPONSE";
inline constexpr std::string_view REMOVE_FRIEND = "REMOVE_FRIEND";
inline constexpr std::string_view BLOCK_USER = "BLOCK_USER";
inline constexpr std::string_view UNBLOCK_USER = "UNBLOCK_USER";
inline constexpr std::string_view PRIVATE_CHAT = "PRIVATE_CHAT";
inline constexpr std::string_view UPDATE_FRIEND_STATUS = "UPDATE_FRIEND_STATUS";
inline constexpr std::string_view SEARCH_USERS = "SEARCH_USERS";
inline constexpr std::string_view GET_ONLINE_FRIENDS = "GET_ONLINE_FRIENDS";
inline constexpr std::string_view GET_ONLINES = "GET_ONLINES";
inline constexpr std::string_view INVITE_USER = "INVITE_USER";
inline constexpr std::string_view JACKPOT_INFO = "JACKPOT_INFO";
inline constexpr std::string_view JACKPOT_WIN = "JACKPOT_WIN";
inline constexpr std::string_view JACKPOT_ALERT = "JACKPOT_ALERT";
inline constexpr std::string_view USABLE_CARDS = "USABLE_CARDS";
inline constexpr std::string_view AUTO_ADD_CARDS = "AUTO_ADD_CARDS";
inline constexpr std::string_view DAILY_BONUS_TIMER = "DAILY_BONUS_TIMER";
inline constexpr std::string_view DAILY_BONUS_TIMER_MULTI = "DAILY_BONUS_TIMER_MULTI";
inline constexpr std::string_view FRIEND_ONLINE = "FRIEND_ONLINE";
inline constexpr std::string_view FRIEND_OFFLINE = "FRIEND_OFFLINE";
inline constexpr std::string_view CCU = "CCU";
inline constexpr std::string_view CLAIM_AWARD = "CLAIM_AWARD";
inline constexpr std::string_view CLAIM_AWARD_MULTI = "CLAIM_AWARD_MULTI";
inline constexpr std::string_view FIRST_OPEN_ACTIONS_FOR_OPPONENTS = "FIRST_OPEN_ACTIONS_FOR_OPPONENTS";
inline constexpr std::string_view VIP_STATUS_UPDATE = "VIP_STATUS_UPDATE";
inline constexpr std::string_view GLOBAL_CHAT_MESSAGE = "GLOBAL_CHAT_MESSAGE";
inline constexpr std::string_view GLOBAL_CHAT_LATEST = "GLOBAL_CHAT_LATEST";
// Answers to this command and to UNREGISTER_GLOBAL_CHAT are only logged by the dispatcher; it
// posts nothing under either key.
inline constexpr std::string_view REGISTER_GLOBAL_CHAT = "REGISTER_GLOBAL_CHAT";
inline constexpr std::string_view UNREGISTER_GLOBAL_CHAT = "UNREGISTER_GLOBAL_CHAT";
inline constexpr std::string_view QUEUE_TIME = "QUEUE_TIME";

// Client events.
inline constexpr std::string_view GAME_CONNECTED = "GAME_CONNECTED";
inline constexpr std::string_view GAME_DISCONNECTED = "GAME_DISCONNECTED";
inline constexpr std::string_view SIDE_CARDS = "SIDE_CARDS";
inline constexpr std::string_view OPEN_PURCHASE_PANEL_EVENT = "OPEN_PURCHASE_PANEL_EVENT";
inline constexpr std::string_view CLOSE_PURCHASE_PANEL_EVENT = "CLOSE_PURCHASE_PANEL_EVENT";
inline constexpr std::string_view ON_PURCHASE_SUCCESS = "ON_PURCHASE_SUCCESS";
inline constexpr std::string_view ON_PURCHASE_SUCCESS_ADJUST = "ON_PURCHASE_SUCCESS_ADJUST";
inline constexpr std::string_view ON_PURCHASE_USER_CANCELLED = "ON_PURCHASE_USER_CANCELLED";
inline constexpr std::string_view ON_QUICK_PLAY_SETTINGS_CHANGED = "ON_QUICK_PLAY_SETTINGS_CHANGED";
inline constexpr std::string_view DAILY_BONUS = "DAILY_BONUS";
inline constexpr std::string_view REMOVE_USER = "REMOVE_USER";
inline constexpr std::string_view OPEN_INSTANCE = "OPEN_INSTANCE";

// Follows the declaration order of the server constants. The size is written out: an 84th entry
// fails to compile, but a removed one leaves a silent empty string_view at the end, so the number
// has to change with the list.
inline constexpr std::array<std::string_view, 83> kCommandKeys = {
    AUTHORIZE,
    QUICK_PLAY,
    TABLE_USERS,
    ADD_BOT,
    START_GAME,
    TABLE_MODE,
    COUNT_DOWN,
    COUNT_DOWN_FOR_TURN,
    ADD_CARD,
    ADD_PER,
    SWAP_OKEY,
    BOARD_CARDS,
    THROW_CARD,
    PULL_CARD_FROM_DECK,
    PULL_CARD_FROM_PLAYER,
    TAKE_BACK,
    GAME_LIMITS,
    NOTIFY_FOR_OPEN,
    GAME_OVER,
    NOTIFY_FOR_PUNISH,
    USER_OUT_FROM_TABLE,
    EXIT_TABLE,
    UPDATE_MONEY,
    CHOOSE_TABLE_MODS,
    SIT_INSTEAD_BOT,
    GET_ROOM_TABLES,
    SIT_TABLE,
    ENTER_ROOM,
    ROOM_COUNTS,
    CREATE_TABLE,
    EXIT_ROOM,
    INVITE_ALL_AVAILABLE_USERS,
    GET_ALL_AVAILABLE_USERS,
    INVITE_NOTIFICATION,
    GET_AVAILABLE_TABLES,
    USER_PROFILE,
    SEND_GIFT_LIST,
    BUY_GIFT,
    NOTIFY_FOR_GIFT,
    ENTER_LOBBY,
    ENTER_TABLE,
    LEAVE_LOBBY,
    USER_STATE,
    PING,
    EXPERIENCE_UPDATE,
    LEVEL_UP,
    CHAT_MESSAGE,
    GET_SCOREBOARD,
    USER_EXIT,
    VERSION_UPDATE,
    APP_ON_BACKGROUND,
    APP_ON_FOREGROUND,
    GET_FRIENDS,
    ADD_FRIEND_REQUEST,
    ADD_FRIEND_RESPONSE,
    REMOVE_FRIEND,
    BLOCK_USER,
    UNBLOCK_USER,
    PRIVATE_CHAT,
    UPDATE_FRIEND_STATUS,
    SEARCH_USERS,
    GET_ONLINE_FRIENDS,
    GET_ONLINES,
    INVITE_USER,
    JACKPOT_INFO,
    JACKPOT_WIN,
    JACKPOT_ALERT,
    USABLE_CARDS,
    AUTO_ADD_CARDS,
    DAILY_BONUS_TIMER,
    DAILY_BONUS_TIMER_MULTI,
    FRIEND_ONLINE,
    FRIEND_OFFLINE,
    CCU,
    CLAIM_AWARD,
    CLAIM_AWARD_MULTI,
    FIRST_OPEN_ACTIONS_FOR_OPPONENTS,
    VIP_STATUS_UPDATE,
    GLOBAL_CHAT_MESSAGE,
    GLOBAL_CHAT_LATEST,
    REGISTER_GLOBAL_CHAT,
    UNREGISTER_GLOBAL_CHAT,
    QUEUE_TIME,
};
// The same size rule holds here with 12, and no key stands in both arrays. The elements are copies
// of the views, still pointing at the string literals, so they stay valid for the whole run.
inline constexpr std::array<std::string_view, 12> kClientKeys = {
    GAME_CONNECTED,
    GAME_DISCONNECTED,
    SIDE_CARDS,
    OPEN_PURCHASE_PANEL_EVENT,
    CLOSE_PURCHASE_PANEL_EVENT,
    ON_PURCHASE_SUCCESS,
    ON_PURCHASE_SUCCESS_ADJUST,
    ON_PURCHASE_USER_CANCELLED,
    ON_QUICK_PLAY_SETTINGS_CHANGED,
    DAILY_BONUS,
    REMOVE_USER,
    OPEN_INSTANCE,
};

}  // namespace Observer::CustomEvents
