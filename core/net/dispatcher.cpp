/*
 * Turns a server response into a typed bus event, a toast, both or neither. HandleResponse guards
 * Handle, which first switches on the command to parse the body and post the result, then decides
 * on a toast. An exception that escapes the switch therefore skips the toast too. Effects leave
 * through the sinks given to the constructor, which fall back to defaults when unset. A refusal's
 * FailedResponse is kept after its first reading and shared by both halves.
 */
#include "core/net/dispatcher.hpp"

#include <exception>

#include <spdlog/spdlog.h>

#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"

namespace Network {
namespace {

using Observer::EventData;
using namespace Records;

// An absent record becomes an empty EventData, so subscribers of the key are still notified; an
// exception from ReadRecord passes through to the caller.
template <class T>
EventData RecordOrNothing(std::string_view body) {
    auto r = ReadRecord<T>(body);
    return r ? EventData::Of(std::move(*r)) : EventData{};
}

}  // namespace

// Every sink tested here is callable afterwards, so the rest of the class calls them without a
// check.
Dispatcher::Dispatcher(DispatchSinks sinks) : sinks_(std::move(sinks)) {
    if (!sinks_.post) sinks_.post = [](std::string_view key, EventData data) { Observer::ObserverCenter::Post(key, std::move(data)); };
    if (!sinks_.toast) sinks_.toast = [](const std::string& text, bool penalty) { spdlog::info("toast{} not shown: no toast queue is wired ({} bytes)", penalty ? " (penalty)" : "", text.size()); };
    // Finds no text for any key, so with this default a punish notice ends in the warning in
    // Handle.
    if (!sinks_.localize) sinks_.localize = [](const std::string&) { return std::optional<std::string>(); };
    // An empty id matches nobody: Handle tests for it, so without this sink no punish toast is
    // shown.
    if (!sinks_.currentUserId) sinks_.currentUserId = [] { return std::string(); };
    if (!sinks_.sendPing) sinks_.sendPing = [] {};
}

std::optional<std::string_view> Dispatcher::EventKey(Commands cmd) {
    // A filtered table list is posted as GET_ROOM_TABLES, so screens subscribe to one key for both
    // requests; other commands go under their own name, or get no key when CommandName gives none.
    if (cmd == Commands::GET_FILTERED_TABLES) return CommandName(Commands::GET_ROOM_TABLES);
    return CommandName(cmd);
}

void Dispatcher::Post(std::string_view key, EventData data) const { sinks_.post(key, std::move(data)); }
void Dispatcher::Toast(const std::string& text, bool penalty) const { sinks_.toast(text, penalty); }

// Returns false only when a RecordLimitError came out of Handle. Any other std::exception is
// logged and still counts as handled, so to the caller an unreadable body looks the same as a
// delivered one.
bool Dispatcher::HandleResponse(const Response& response) const {
    try {
        Handle(response);
    } catch (const RecordLimitError& e) {
        const auto name = CommandName(response.cmd);
        spdlog::error("{} ({}) refused: {}", name ? *name : "command", static_cast<int>(response.cmd), e.what());
        return false;
    } catch (const std::exception& e) {
        const auto name = CommandName(response.cmd);
        spdlog::error("could not handle {} ({}): {}", name ? *name : "command", static_cast<int>(response.cmd), e.what());
    }
    return true;
}

void Dispatcher::Handle(const Response& response) const {
    static const std::string kNoBody;
    // A response without data is handled as one with an empty body, so the readers below need no
    // null check.
    const std::string& body = response.data ? *response.data : kNoBody;
    const bool ok = response.isSuccess;
    const Commands cmd = response.cmd;
    const auto maybeKey = EventKey(cmd);
    const std::string_view key = maybeKey ? *maybeKey : std::string_view();

    // A refusal carries a FailedResponse, read once for the event and the toast.
    std::optional<std::optional<FailedResponse>> failure;
    // The outer optional tells whether the body has been read, the inner one whether it held a
    // record. A body without one is remembered too and not parsed a second time.
    auto failed = [&]() -> const std::optional<FailedResponse>& {
        if (!failure) failure = ReadRecord<FailedResponse>(body);
        return *failure;
    };
    // Where a command's success record would be read from a failure body, the
    // failure record is posted instead: subscribers take it as "no record"
    // rather than a record of zeros (a refused UPDATE_MONEY must not set the
    // chips to 0).
    auto postFailure = [&] {
        // A body without a record still posts, with an empty payload, so a waiting subscriber
        // learns of the answer.
        const auto& f = failed();
        Post(key, f ? EventData::Of(*f) : EventData{});
    };
    // The pointer argument only carries the type T for deduction; it is null at each call and
    // never dereferenced.
    auto record = [&]<class T>(T*) {
        if (ok)
            Post(key, RecordOrNothing<T>(body));
        else
            postFailure();
    };

    switch (cmd) {
        case Commands::AUTHORIZE: {
            if (!ok) {
                postFailure();
                break;
            }
            // An answer that cannot be read is a refusal without a text: the
            // login must not wait for an answer that has come.
            std::optional<AuthorizeResponse> r;
            try {
                fast::Document doc;
                const bool present = ParseBody(body, doc);
                const fast::Node* user = present ? doc.Find(doc.Root(), "user") : nullptr;
                // Both a missing user and an explicit null count as a refusal; r then stays empty
                // and the post below has no payload.
                if (!user || user->kind == fast::Node::Kind::Null) {
                    spdlog::error("AUTHORIZE answer without a user: taken as a refusal");
                } else {
                    // Filled in place, so an exception halfway leaves a partial record; the
                    // handler's reset keeps it from being posted.
                    r.emplace();
                    FastRead(doc, doc.Root(), *r);
                }
            } catch (const RecordLimitError&) {
                // Posts the empty answer first, since the rethrow leaves Handle before the post
                // below; HandleResponse then returns false.
                Post(key, EventData{});
                throw;
            } catch (const std::exception& e) {
                spdlog::error("AUTHORIZE answer could not be read ({}): taken as a refusal", e.what());
                r.reset();
            }
            Post(key, r ? EventData::Of(std::move(*r)) : EventData{});
            break;
        }

        // The commands handled by record share one contract: on success their record, or an empty
        // payload when there is none; on refusal the FailedResponse or an empty payload.
        case Commands::COUNT_DOWN: record(static_cast<CountDownResponse*>(nullptr)); break;
        case Commands::USER_OUT_FROM_TABLE: record(static_cast<UserOutFromTableResponse*>(nullptr)); break;
        case Commands::TABLE_USERS: record(static_cast<TableUsersResponse*>(nullptr)); break;
        case Commands::START_GAME: record(static_cast<StartGameResponse*>(nullptr)); break;
        case Commands::COUNT_DOWN_FOR_TURN: record(static_cast<CountDownForTurnResponse*>(nullptr)); break;
        case Commands::TAKE_BACK: record(static_cast<TakeBackResponse*>(nullptr)); break;
        case Commands::NOTIFY_FOR_OPEN: record(static_cast<NotifyForOpenResponse*>(nullptr)); break;
        case Commands::BOARD_CARDS: record(static_cast<BoardCardsResponse*>(nullptr)); break;
        case Commands::GAME_OVER: record(static_cast<GameOverResponse*>(nullptr)); break;
        case Commands::GAME_LIMITS: record(static_cast<GameLimitsResponse*>(nullptr)); break;
        case Commands::TABLE_MODE: record(static_cast<TableModeResponse*>(nullptr)); break;
        case Commands::USER_EXIT: record(static_cast<UserExitResponse*>(nullptr)); break;
        case Commands::UPDATE_MONEY: record(static_cast<MoneyResponse*>(nullptr)); break;
        case Commands::INVITE_USER: record(static_cast<InviteResponse*>(nullptr)); break;
        case Commands::ROOM_COUNTS: record(static_cast<RoomCountsResponse*>(nullptr)); break;
        case Commands::CHAT_MESSAGE: record(static_cast<ChatMessage*>(nullptr)); break;
        case Commands::GET_FRIENDS: record(static_cast<FriendsResponse*>(nullptr)); break;
        case Commands::ADD_FRIEND_REQUEST: record(static_cast<AddFriendRequest*>(nullptr)); break;
        case Commands::ADD_FRIEND_RESPONSE: record(static_cast<AddFriendResponse*>(nullptr)); break;
        case Commands::PRIVATE_CHAT: record(static_cast<FriendChatMessage*>(nullptr)); break;
        case Commands::JACKPOT_INFO: record(static_cast<JackpotInfoResponse*>(nullptr)); break;
        case Commands::GET_ONLINES:
            // The invite panel waits for this answer behind a spinner: one
            // that cannot be read reaches it as no list, as a refusal does,
            // so that it shows its empty-list text rather than stale rows.
            try {
                // Covers refusals too: record reads the FailedResponse inside this try, so a
                // broken refusal body also ends as an empty payload.
                record(static_cast<OnlinesResponse*>(nullptr));
            } catch (const RecordLimitError&) {
                Post(key, EventData{});
                throw;
            } catch (const std::exception& e) {
                spdlog::error("GET_ONLINES answer could not be read ({}): taken as no list", e.what());
                Post(key, EventData{});
            }
            break;
        case Commands::SEARCH_USERS: record(static_cast<SearchUserResponse*>(nullptr)); break;
        case Commands::GET_ONLINE_FRIENDS: record(static_cast<OnlineFriendsResponse*>(nullptr)); break;
        case Commands::JACKPOT_WIN: record(static_cast<JackpotWinResponse*>(nullptr)); break;
        case Commands::JACKPOT_ALERT: record(static_cast<JackpotAlertResponse*>(nullptr)); break;
        case Commands::USABLE_CARDS: record(static_cast<UsableCardsResponse*>(nullptr)); break;
        case Commands::AUTO_ADD_CARDS: record(static_cast<AutoAddCardResponse*>(nullptr)); break;
        case Commands::DAILY_BONUS_TIMER: record(static_cast<DailyBonusTimer*>(nullptr)); break;
        case Commands::CCU: record(static_cast<CCUResponse*>(nullptr)); break;
        case Commands::CLAIM_AWARD: record(static_cast<ClaimAwardResponse*>(nullptr)); break;
        case Commands::FIRST_OPEN_ACTIONS_FOR_OPPONENTS:
            record(static_cast<FirstOpenActionsForOpponentsResponse*>(nullptr));
            break;
        case Commands::VIP_STATUS_UPDATE: record(static_cast<VipStatusUpdateResponse*>(nullptr)); break;
        case Commands::GLOBAL_CHAT_MESSAGE: record(static_cast<GlobalChatMessage*>(nullptr)); break;
        case Commands::GLOBAL_CHAT_LATEST: record(static_cast<GlobalChatMessageLatest*>(nullptr)); break;
        case Commands::DAILY_BONUS_TIMER_MULTI: record(static_cast<DailyBonusTimerMulti*>(nullptr)); break;
        case Commands::CLAIM_AWARD_MULTI: record(static_cast<ClaimAwardMultiResponse*>(nullptr)); break;
        case Commands::QUEUE_TIME: record(static_cast<QueueTimeResponse*>(nullptr)); break;
        case Commands::PULL_CARD_FROM_DECK:
        case Commands::PULL_CARD_FROM_PLAYER: record(static_cast<PullCardFromDeckResponse*>(nullptr)); break;
        case Commands::SIT_INSTEAD_BOT: record(static_cast<SitInsteadBotResponse*>(nullptr)); break;
        case Commands::SWAP_OKEY: record(static_cast<SwapOkeyResponse*>(nullptr)); break;
        case Commands::NOTIFY_FOR_PUNISH: record(static_cast<NotifyForPunish*>(nullptr)); break;
        case Commands::ENTER_ROOM: record(static_cast<EnterRoomRequest*>(nullptr)); break;
        case Commands::ENTER_TABLE: record(static_cast<EnterTableResponse*>(nullptr)); break;
        case Commands::GET_SCOREBOARD: record(static_cast<GameOverResponse*>(nullptr)); break;

        // A refused experience or level change carries a plain text, shown as
        // the toast below; nothing is posted for it.
        case Commands::EXPERIENCE_UPDATE:
            if (ok) Post(key, RecordOrNothing<ExperienceUpdateResponse>(body));
            break;
        case Commands::LEVEL_UP:
            if (ok) Post(key, RecordOrNothing<LevelUpResponse>(body));
            break;

        case Commands::THROW_CARD:
            // A refused throw has its own record type, so subscribers tell the outcomes apart by
            // type. On refusal the toast part reads the same body again as a FailedResponse.
            Post(key, ok ? RecordOrNothing<ThrowCardResponse>(body) : RecordOrNothing<ThrowCardErrorResponse>(body));
            break;

        case Commands::ADD_PER:
            if (ok)
                Post(key, EventData::Text(body));
            else
                postFailure();
            break;

        case Commands::ADD_CARD: {
            // The table rolls back on isSuccess false, so the record goes out
            // on failure too (an empty body gives a record of defaults).
            auto r = ReadRecord<AddCardResponseNew>(body).value_or(AddCardResponseNew{});
            // Set after reading, so the response's own result overrides whatever the body held in
            // this field.
            r.isSuccess = ok;
            Post(key, EventData::Of(std::move(r)));
            break;
        }

        case Commands::SIT_TABLE: {
            // Same scheme as ADD_CARD: the record goes out on refusal as well, with defaults when
            // the body gives none.
            auto r = ReadRecord<SitTableResponse>(body).value_or(SitTableResponse{});
            r.isSuccess = ok;
            Post(key, EventData::Of(std::move(r)));
            break;
        }

        // A refused profile or state request posts nothing; only the toast below can tell the
        // player.
        case Commands::USER_PROFILE:
            if (ok) Post(key, RecordOrNothing<UserModel>(body));
            break;
        case Commands::USER_STATE:
            if (ok) Post(key, RecordOrNothing<UserState>(body));
            break;

        case Commands::GET_ROOM_TABLES:
        case Commands::GET_FILTERED_TABLES: {
            if (!ok) {
                postFailure();
                break;
            }
            // The answer is a bare array, read as the record {"dataRef": <body>}.
            fast::Document doc;
            // Throws rather than post an empty list, so subscribers cannot take a missing body for
            // a room without tables.
            if (!ParseBody(body, doc)) throw RecordError("empty table list");
            GetRoomTablesResponse r;
            ReadValue(doc, doc.Root(), r.dataRef, "dataRef");
            Post(key, EventData::Of(std::move(r)));
            break;
        }

        case Commands::ADD_BOT:
        case Commands::REMOVE_FRIEND:
        case Commands::BLOCK_USER:
        case Commands::UNBLOCK_USER:
        case Commands::FRIEND_ONLINE:
        case Commands::FRIEND_OFFLINE:
            // On success the body goes out unparsed as a std::string; subscribers interpret it
            // themselves.
            if (ok)
                Post(key, EventData::Text(body));
            else
                postFailure();
            break;

        // Posts a text payload for success and refusal alike; a refusal differs only by its toast.
        case Commands::EXIT_TABLE: Post(key, EventData::Text("")); break;

        case Commands::VERSION_UPDATE:
        case Commands::APP_ON_BACKGROUND:
        case Commands::APP_ON_FOREGROUND:
        case Commands::EXIT_ROOM: Post(key, EventData{}); break;

        case Commands::QUICK_PLAY:
        case Commands::INVITE_ALL_AVAILABLE_USERS:
        case Commands::GET_ALL_AVAILABLE_USERS:
        case Commands::INVITE_NOTIFICATION:
        case Commands::GET_AVAILABLE_TABLES:
        case Commands::SEND_GIFT_LIST:
        case Commands::BUY_GIFT:
        case Commands::NOTIFY_FOR_GIFT:
        case Commands::ENTER_LOBBY:
        // The refusal's text goes only to the toast; the event itself holds just the bool.
        case Commands::LEAVE_LOBBY: Post(key, EventData::Of(ok)); break;

        // A created table arrives as the usual seat messages; only a refusal
        // is posted, so that the screen that asked can take its overlay down.
        case Commands::CREATE_TABLE:
            if (!ok) postFailure();
            break;

        case Commands::PING: sinks_.sendPing(); break;

        case Commands::REGISTER_GLOBAL_CHAT:
        case Commands::UNREGISTER_GLOBAL_CHAT:
        case Commands::QUICK_PLAY_1VS1: spdlog::info("{} answered ({})", key, ok ? "accepted" : "refused"); break;

        // SERVER_MESSAGE lands here: it is posted under no key and shown only as a toast.
        default: break;
    }

    // Toasts.
    if (cmd == Commands::NOTIFY_FOR_PUNISH) {
        // The body is parsed a second time because the record built in the switch went into the
        // event. The notice is shown only to the user whose id it carries, and an empty current id
        // matches nobody.
        auto punish = ReadRecord<NotifyForPunish>(body);
        const std::string user = sinks_.currentUserId();
        if (punish && !user.empty() && punish->id == user) {
            if (auto text = sinks_.localize(std::string(kPunishToastKey)))
                Toast(*text, true);
            else
                spdlog::warn("no text for {}", kPunishToastKey);
        }
    } else if (cmd == Commands::SERVER_MESSAGE) {
        // Shown whatever isSuccess says, since this branch comes before the refusal test.
        if (auto m = ReadRecord<ServerMessageResponse>(body)) Toast(m->message, false);
    } else if (!ok) {
        // The test comes before failed(), which would try to parse the plain text as a record.
        if (cmd == Commands::EXPERIENCE_UPDATE || cmd == Commands::LEVEL_UP) {
            if (!body.empty()) Toast(body, false);
        } else if (const auto& f = failed(); f && !f->msg.empty()) {
            // Uses the record cached by failed(), so a refusal already posted is not parsed again;
            // a refusal without a message shows nothing.
            Toast(f->msg, false);
        }
    }
}

}  // namespace Network
