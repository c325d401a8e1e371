/*
 * Feeds hand-built responses to a Dispatcher and checks what comes out of its sinks. A Recorder
 * supplies those sinks and stores what they receive, so a test builds a dispatcher from it, hands
 * over messages and then reads the recorder. The table test pins the event key, payload type and
 * toast for accepted, refused and unreadable bodies. The tests after it look inside the posted
 * records and cover the penalty toast, the ping answer and the key lookup.
 */
#include "core/net/dispatcher.hpp"

#include <typeindex>

#include <gtest/gtest.h>

#include "core/net/records/records.hpp"

namespace Network {
namespace {

using namespace Records;
using Observer::EventData;

// Make's sinks capture this recorder by pointer, so it must stay in place and outlive every
// dispatcher built from it. Results accumulate over all messages and over all dispatchers made
// from the same recorder.
struct Recorder {
    struct Post {
        // An owned copy: the sink gets a string_view, which need not stay valid after the call.
        std::string key;
        EventData data;
    };
    std::vector<Post> posts;
    // Text and penalty flag of each toast, in arrival order.
    std::vector<std::pair<std::string, bool>> toasts;
    int pings = 0;
    // Read through the sink at the time of the call, so a change also reaches dispatchers that
    // already exist.
    std::string userId = "me";

    Dispatcher Make() {
        DispatchSinks s;
        s.post = [this](std::string_view k, EventData d) { posts.push_back({std::string(k), std::move(d)}); };
        s.toast = [this](const std::string& t, bool p) { toasts.emplace_back(t, p); };
        // Knows the penalty key only, spelled out here instead of taken from kPunishToastKey. If
        // the constant changed, the lookup would find nothing and the penalty test would miss its
        // translated text.
        s.localize = [](const std::string& key) -> std::optional<std::string> {
            if (key == "notification_101cezapuanialdin") return "101 ceza puanı aldın";
            return std::nullopt;
        };
        s.currentUserId = [this] { return userId; };
        s.sendPing = [this] { ++pings; };
        return Dispatcher(std::move(s));
    }
};

// Sets three fields and leaves the rest of Response at its defaults. A body of nullopt means none
// was sent, which is a different input from "".
Response R(Commands cmd, bool ok, std::optional<std::string> body) {
    Response r;
    r.cmd = cmd;
    r.isSuccess = ok;
    r.data = std::move(body);
    return r;
}

// Refusal body shared by many rows. "msg" and "m" hold different texts, so a toast taken from the
// wrong field fails the comparison with "Sıra sende değil".
const std::string kFail = R"({"code":13,"msg":"Sıra sende değil","m":"bekle"})";
// Type of an event posted without a record. In rows that expect no post it only fills the column
// and is not compared.
const std::type_index kNone = typeid(void);

// One message and its expected outcome. Post and toast are independent: a refused USER_PROFILE
// toasts without posting, while an accepted ENTER_ROOM posts without a toast.
struct Case {
    Commands cmd;
    bool ok;
    std::optional<std::string> body;
    std::optional<std::string> key;  // nothing: no post
    // Compared only when key is set.
    std::type_index payload;
    // Nothing means that no toast may be queued at all, not merely that its text is ignored.
    std::optional<std::string> toast;
};

TEST(Dispatcher, CommandTable) {
    // A refusal does not have one fixed shape, so the rows spell it out by command: UPDATE_MONEY
    // posts FailedResponse, while THROW_CARD, ADD_CARD and SIT_TABLE post records of their own. A
    // command whose handling changes needs its accepted and refused rows checked together.
    const std::vector<Case> cases = {
        {Commands::THROW_CARD, true, R"({"card":{"number":12,"bucket":0,"type":3},"side":2,"nextSide":3,"remainedCount":40})",
         "THROW_CARD", typeid(ThrowCardResponse), std::nullopt},
        {Commands::THROW_CARD, false, R"({"code":13,"msg":"Sıra sende değil","m":"","card":{"number":5,"bucket":1,"type":0}})",
         "THROW_CARD", typeid(ThrowCardErrorResponse), "Sıra sende değil"},
        {Commands::START_GAME, true, R"({"dealer":1,"hand":[{"number":1,"bucket":0,"type":0}]})", "START_GAME",
         typeid(StartGameResponse), std::nullopt},
        // A refusal never becomes a record of zeros.
        {Commands::UPDATE_MONEY, false, kFail, "UPDATE_MONEY", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::UPDATE_MONEY, true, R"({"isAward":true,"type":1,"money":500})", "UPDATE_MONEY", typeid(MoneyResponse),
         std::nullopt},
        {Commands::PULL_CARD_FROM_DECK, false, kFail, "PULL_CARD_FROM_DECK", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::PULL_CARD_FROM_PLAYER, true, R"({"card":{"number":3,"bucket":1,"type":2},"usablePositions":[]})",
         "PULL_CARD_FROM_PLAYER", typeid(PullCardFromDeckResponse), std::nullopt},
        {Commands::ENTER_ROOM, true, R"({"id":4})", "ENTER_ROOM", typeid(EnterRoomRequest), std::nullopt},
        {Commands::ENTER_TABLE, false, kFail, "ENTER_TABLE", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::GET_SCOREBOARD, true, R"({"scores":[],"isGameEnded":false})", "GET_SCOREBOARD",
         typeid(GameOverResponse), std::nullopt},
        {Commands::ADD_PER, true, R"({"anything":1})", "ADD_PER", typeid(std::string), std::nullopt},
        {Commands::ADD_PER, false, kFail, "ADD_PER", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::ADD_CARD, false, kFail, "ADD_CARD", typeid(AddCardResponseNew), "Sıra sende değil"},
        {Commands::SIT_TABLE, false, "", "SIT_TABLE", typeid(SitTableResponse), std::nullopt},
        {Commands::USER_PROFILE, false, kFail, std::nullopt, kNone, "Sıra sende değil"},
        {Commands::USER_PROFILE, true, R"({"id":"u2"})", "USER_PROFILE", typeid(UserModel), std::nullopt},
        {Commands::USER_STATE, false, kFail, std::nullopt, kNone, "Sıra sende değil"},
        {Commands::USER_STATE, true, R"({"tableId":7})", "USER_STATE", typeid(UserState), std::nullopt},
        {Commands::GET_ROOM_TABLES, true, "[]", "GET_ROOM_TABLES", typeid(GetRoomTablesResponse), std::nullopt},
        {Commands::GET_FILTERED_TABLES, true, R"([{"bet":5}])", "GET_ROOM_TABLES", typeid(GetRoomTablesResponse),
         std::nullopt},
        {Commands::GET_FILTERED_TABLES, false, kFail, "GET_ROOM_TABLES", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::BLOCK_USER, true, "u77", "BLOCK_USER", typeid(std::string), std::nullopt},
        {Commands::BLOCK_USER, false, kFail, "BLOCK_USER", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::FRIEND_ONLINE, true, "u5", "FRIEND_ONLINE", typeid(std::string), std::nullopt},
        {Commands::EXIT_TABLE, true, std::nullopt, "EXIT_TABLE", typeid(std::string), std::nullopt},
        {Commands::EXIT_ROOM, true, "ignored", "EXIT_ROOM", kNone, std::nullopt},
        {Commands::VERSION_UPDATE, true, std::nullopt, "VERSION_UPDATE", kNone, std::nullopt},
        {Commands::QUICK_PLAY, false, "", "QUICK_PLAY", typeid(bool), std::nullopt},
        {Commands::LEAVE_LOBBY, true, std::nullopt, "LEAVE_LOBBY", typeid(bool), std::nullopt},
        {Commands::REGISTER_GLOBAL_CHAT, true, std::nullopt, std::nullopt, kNone, std::nullopt},
        {Commands::QUICK_PLAY_1VS1, false, kFail, std::nullopt, kNone, "Sıra sende değil"},
        {Commands::SERVER_MESSAGE, true, R"({"message":"Bakım 5 dakika sonra"})", std::nullopt, kNone,
         "Bakım 5 dakika sonra"},
        {Commands::EXPERIENCE_UPDATE, true, R"({"experience":120})", "EXPERIENCE_UPDATE",
         typeid(ExperienceUpdateResponse), std::nullopt},
        // Refused experience and level changes carry plain text: shown, not posted.
        {Commands::EXPERIENCE_UPDATE, false, "deneyim güncellenemedi", std::nullopt, kNone, "deneyim güncellenemedi"},
        {Commands::LEVEL_UP, false, "seviye yok", std::nullopt, kNone, "seviye yok"},
        {Commands::AUTHORIZE, true, R"({"user":{"id":"me"},"userCount":10})", "AUTHORIZE", typeid(AuthorizeResponse),
         std::nullopt},
        // An answer without a user, or unreadable, is posted as a refusal.
        {Commands::AUTHORIZE, true, R"({"userCount":10})", "AUTHORIZE", kNone, std::nullopt},
        {Commands::AUTHORIZE, true, "", "AUTHORIZE", kNone, std::nullopt},
        {Commands::AUTHORIZE, true, "{not json", "AUTHORIZE", kNone, std::nullopt},
        {Commands::AUTHORIZE, true, R"({"user":{"id":7}})", "AUTHORIZE", kNone, std::nullopt},
        {Commands::AUTHORIZE, false, kFail, "AUTHORIZE", typeid(FailedResponse), "Sıra sende değil"},
        // Unnamed codes: no event, but a refusal still shows its text.
        {static_cast<Commands>(43), true, "x", std::nullopt, kNone, std::nullopt},
        {static_cast<Commands>(200), false, kFail, std::nullopt, kNone, "Sıra sende değil"},
        {Commands::CLIENT_PING, true, std::nullopt, std::nullopt, kNone, std::nullopt},
        // A refused table creation is posted so the room can take its overlay down.
        {Commands::CREATE_TABLE, false, kFail, "CREATE_TABLE", typeid(FailedResponse), "Sıra sende değil"},
        {Commands::CREATE_TABLE, true, "{}", std::nullopt, kNone, std::nullopt},
        // The invite panel's list: an unreadable one comes as no list, like a refusal.
        {Commands::GET_ONLINES, true, R"({"type":"all","onlines":[]})", "GET_ONLINES", typeid(OnlinesResponse),
         std::nullopt},
        {Commands::GET_ONLINES, true, "{not json", "GET_ONLINES", kNone, std::nullopt},
        {Commands::GET_ONLINES, true, R"({"onlines":"everyone"})", "GET_ONLINES", kNone, std::nullopt},
        {Commands::GET_ONLINES, false, kFail, "GET_ONLINES", typeid(FailedResponse), "Sıra sende değil"},
        // Bodies that cannot be read: logged, nothing posted, no toast.
        {Commands::TABLE_MODE, true, "{not json", std::nullopt, kNone, std::nullopt},
        {Commands::TABLE_USERS, true, R"({"players":"many"})", std::nullopt, kNone, std::nullopt},
        {Commands::GET_ROOM_TABLES, true, "", std::nullopt, kNone, std::nullopt},
        {Commands::GET_ROOM_TABLES, true, R"({"code":1})", std::nullopt, kNone, std::nullopt},
        {Commands::CCU, false, "plain refusal", std::nullopt, kNone, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row when an expectation fails, since all rows share the same assertions. Codes
        // such as 43 have no name and show as "unnamed".
        SCOPED_TRACE(std::string(CommandName(c.cmd).value_or("unnamed")) + (c.ok ? " ok" : " failed") + " body " +
                     c.body.value_or("<none>"));
        // A new recorder for each row, so the counts below belong to this message alone.
        Recorder rec;
        rec.Make().HandleResponse(R(c.cmd, c.ok, c.body));
        if (c.key) {
            // Must stop the test on failure, because posts[0] does not exist when nothing was
            // posted. The rows after a failing one are then not run.
            ASSERT_EQ(rec.posts.size(), 1u);
            EXPECT_EQ(rec.posts[0].key, *c.key);
            // Compares the type only; RecordsCarryTheirContent checks values.
            EXPECT_EQ(std::type_index(rec.posts[0].data.Type()), c.payload);
        } else {
            EXPECT_TRUE(rec.posts.empty());
        }
        if (c.toast) {
            ASSERT_EQ(rec.toasts.size(), 1u);
            EXPECT_EQ(rec.toasts[0].first, *c.toast);
            // No row expects the penalty style, not even those with a refusal text.
            EXPECT_FALSE(rec.toasts[0].second);
        } else {
            EXPECT_TRUE(rec.toasts.empty());
        }
    }
}

// Sends seven messages through one dispatcher. Each must give exactly one post, so the index in
// posts equals the order of sending: the refused throw is posts[1] and the bot's answer is
// posts[6].
TEST(Dispatcher, RecordsCarryTheirContent) {
    Recorder rec;
    Dispatcher d = rec.Make();
    d.HandleResponse(R(Commands::THROW_CARD, true, R"({"card":{"number":12,"bucket":0,"type":3},"side":2,"nextSide":3,"remainedCount":40})"));
    d.HandleResponse(R(Commands::THROW_CARD, false, R"({"code":13,"msg":"m","card":{"number":5,"bucket":1,"type":0}})"));
    // There is no body to read, yet a record is still expected: isSuccess false and the color at
    // BLUE.
    d.HandleResponse(R(Commands::SIT_TABLE, false, ""));
    // The frame says success and the body says failure, to see which of the two ends up in the
    // record.
    d.HandleResponse(R(Commands::SIT_TABLE, true, R"({"isSuccess":false,"color":2})"));
    // The same conflict as for SIT_TABLE, with the same winner: posts[4] must report success.
    d.HandleResponse(R(Commands::ADD_CARD, true, R"({"side":1,"isSuccess":false})"));
    // A bare array is a readable list with no tables and is posted; the command table expects an
    // empty body for GET_ROOM_TABLES to be dropped.
    d.HandleResponse(R(Commands::GET_FILTERED_TABLES, true, "[]"));
    // Plain text, not JSON: it has to arrive unchanged as a std::string.
    d.HandleResponse(R(Commands::ADD_BOT, true, "bot-3"));
    // Guards the indexing up to posts[6] below.
    ASSERT_EQ(rec.posts.size(), 7u);
    EXPECT_EQ(rec.posts[0].data.As<ThrowCardResponse>()->nextSide, 3);
    // Code 13 in the body has to arrive as this enumerator.
    EXPECT_EQ(rec.posts[1].data.As<ThrowCardErrorResponse>()->code, GameError::NOT_YOUR_TURN);
    EXPECT_EQ(rec.posts[1].data.As<ThrowCardErrorResponse>()->card.bucket, 1);
    const auto* sitFailed = rec.posts[2].data.As<SitTableResponse>();
    EXPECT_FALSE(sitFailed->isSuccess);
    EXPECT_EQ(sitFailed->color, Theme::BLUE);
    const auto* sitOk = rec.posts[3].data.As<SitTableResponse>();
    EXPECT_TRUE(sitOk->isSuccess);  // the frame's flag wins over the body's
    // Color 2 in the body is PINK.
    EXPECT_EQ(sitOk->color, Theme::PINK);
    EXPECT_TRUE(rec.posts[4].data.As<AddCardResponseNew>()->isSuccess);
    EXPECT_TRUE(rec.posts[5].data.As<GetRoomTablesResponse>()->dataRef.empty());
    EXPECT_EQ(*rec.posts[6].data.As<std::string>(), "bot-3");
    // Only the throw refusal has a failure text.
    ASSERT_EQ(rec.toasts.size(), 1u);
    EXPECT_EQ(rec.toasts[0].first, "m");
}

// The event is posted whoever is punished; only the toast depends on the id. Counts run on through
// the test: posts go 1, 2, 3, while toasts go 0, 1 and then stay at 1.
TEST(Dispatcher, PunishToastOnlyForTheUser) {
    Recorder rec;
    Dispatcher d = rec.Make();
    d.HandleResponse(R(Commands::NOTIFY_FOR_PUNISH, true, R"({"id":"other","punishType":1})"));
    EXPECT_EQ(rec.posts.size(), 1u);
    EXPECT_TRUE(rec.toasts.empty());
    d.HandleResponse(R(Commands::NOTIFY_FOR_PUNISH, true, R"({"id":"me","punishType":1})"));
    ASSERT_EQ(rec.toasts.size(), 1u);
    // The text comes from the localize sink, and true marks the penalty style.
    EXPECT_EQ(rec.toasts[0], (std::pair<std::string, bool>("101 ceza puanı aldın", true)));
    // A refused one posts the failure and shows nothing.
    d.HandleResponse(R(Commands::NOTIFY_FOR_PUNISH, false, kFail));
    EXPECT_EQ(rec.posts.size(), 3u);
    // The failure record is posted even though its body names no user.
    EXPECT_TRUE(rec.posts[2].data.Is<FailedResponse>());
    // kFail does carry a "msg", so this command differs from the refusals in the table that show
    // it.
    EXPECT_EQ(rec.toasts.size(), 1u);
    // Without a logged-in user nobody is "the user".
    rec.userId.clear();
    // Shares the recorder with d, so the toast count continues from 1.
    Dispatcher d2 = rec.Make();
    // Neither side has an id here. Comparing the two alone could take a missing id for a match
    // with the empty user id, so the count must not move.
    d2.HandleResponse(R(Commands::NOTIFY_FOR_PUNISH, true, R"({"punishType":1})"));
    EXPECT_EQ(rec.toasts.size(), 1u);
}

// A ping goes to the sendPing sink exactly once and must not reach the bus as an event.
TEST(Dispatcher, PingIsAnsweredAndNotPosted) {
    Recorder rec;
    rec.Make().HandleResponse(R(Commands::PING, true, std::nullopt));
    EXPECT_EQ(rec.pings, 1);
    EXPECT_TRUE(rec.posts.empty());
}

TEST(Dispatcher, EventKeys) {
    EXPECT_EQ(Dispatcher::EventKey(Commands::GET_FILTERED_TABLES), "GET_ROOM_TABLES");
    EXPECT_EQ(Dispatcher::EventKey(Commands::CCU), "CCU");
    // A code without a name gives no key, where an empty string would look like a real one.
    EXPECT_FALSE(Dispatcher::EventKey(static_cast<Commands>(77)).has_value());
}

}  // namespace
}  // namespace Network
