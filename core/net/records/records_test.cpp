/*
 * Checks how protocol records are read from and written to JSON, with literal bodies as the
 * standard. The first tests fix the wire format, the defaults and the errors of single records.
 * Later ones send the same body through both readers, the direct one behind ReadRecord and the one
 * that builds a Json tree first, and demand the same outcome. The last tests feed very deep or
 * very large bodies and expect a refusal by exception. The cases share no state, so they can run
 * in any order.
 */
#include "core/net/records/records.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace Records {
namespace {

// Returns the keys in the order in which the Json object iterates. The field order test depends on
// that being the order of the text: a Json type that sorts its keys would put "badgeID" before
// "id" and fail it.
std::vector<std::string> Keys(const std::string& json) {
    std::vector<std::string> keys;
    const Json j = Json::parse(json);
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The body leaves no field at its default except bucket, so a value that was not read shows up.
// The number 3 must arrive as TileType::BLUE.
TEST(Records, ReadsAThrowAnswer) {
    auto r = ReadRecord<ThrowCardResponse>(
        R"({"card":{"number":12,"bucket":0,"type":3},"side":2,"nextSide":3,"remainedCount":40})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->card.number, 12);
    EXPECT_EQ(r->card.bucket, 0);
    EXPECT_EQ(r->card.type, TileType::BLUE);
    EXPECT_EQ(r->side, 2);
    EXPECT_EQ(r->nextSide, 3);
    EXPECT_EQ(r->remainedCount, 40);
}

TEST(Records, WritesOnlyWireFieldsInFieldOrder) {
    ThrowCardSender s;
    s.card = Tile(5, 1, TileType::RED);
    // isOkey and valueInPer are set to values that would be noticed in the output; the expected
    // text proves that they stay off the wire.
    s.card.isOkey = true;
    s.card.valueInPer = 9;
    EXPECT_EQ(WriteRecord(s), R"({"card":{"number":5,"bucket":1,"type":0}})");

    FriendChatMessage m;
    m.user_id = "u1";
    m.message = "selam";
    // A sender id is filled in on purpose, and the expected text must not contain it.
    m.idOfSender = "me";
    EXPECT_EQ(WriteRecord(m), R"({"user_id":"u1","message":"selam"})");

    // Compares just the key names and their order, so a field that is added, dropped or moved in
    // UserModel has to be changed here too.
    EXPECT_EQ(Keys(WriteRecord(UserModel{})),
              (std::vector<std::string>{"id", "firstName", "name", "platform", "money", "joinDate", "lastLoginDate",
                                        "wonGames", "lostGames", "totalGames", "experience", "oldExperience", "level",
                                        "nextLevelExp", "isVip", "isPaid", "isBanned", "isMuted", "displayID", "picURL",
                                        "isBlock", "isFriend", "nodeID", "isGuest", "potBreak", "badgeID", "isReport"}));
    EXPECT_EQ(WriteRecord(LoginRequest{"tok", "ios", 13, true, 2, GameType::ZARVEL, "1.2.3"}),
              R"({"token":"tok","platform":"ios","version":13,"isGuest":true,"lang":2,"gameType":0,"appVersion":"1.2.3"})");
    // The constructor sets the three choices, while gameCount and money are still written as 0 and
    // not left out.
    EXPECT_EQ(WriteRecord(QuickPlayRequest(-1, 0, 1)), R"({"gameCount":0,"pair":-1,"raise":0,"help":1,"money":0})");
    // Absent texts, lists and nested records are written empty.
    EXPECT_EQ(WriteRecord(AddFriendResponse{}),
              R"({"userId":"","name":"","result":false,"friendData":{"id":"","name":"","money":0,"last_login_date":0,)"
              R"("login_passed":0,"room_id":0,"table_id":0,"profile_pic":"","isblocked":false,"badge_id":0,"isvip":false}})");
    EXPECT_EQ(WriteRecord(SearchUserResponse{"ali", {}}), R"({"search":"ali","friendsList":[]})");
}

// Covers defaults that are not zero. The money of 9000000000 also shows that the field is wider
// than 32 bits.
TEST(Records, AbsentKeysKeepTheirDefaults) {
    auto user = ReadRecord<UserModel>(R"({"id":"42","money":9000000000})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->badgeID, -1);
    EXPECT_EQ(user->money, 9000000000);
    // Even an empty object counts as a record, so the returned optional has a value and can be
    // dereferenced.
    EXPECT_EQ(ReadRecord<UserShortDataResponse>("{}")->badgeID, -1);
    EXPECT_EQ(ReadRecord<FriendResponse>("{}")->badge_id, -1);
    EXPECT_EQ(ReadRecord<Board>(R"({"side":1})")->perType, PerSortType::NONE);
    EXPECT_EQ(ReadRecord<SitTableResponse>(R"({"color":2})")->color, Theme::PINK);
    // Nulls count as absent, unknown keys are ignored.
    EXPECT_EQ(ReadRecord<UserModel>(R"({"badgeID":null,"whatever":[1,2]})")->badgeID, -1);
    // Nested records are always there.
    auto state = ReadRecord<UserState>(R"({"tableId":-1})");
    ASSERT_TRUE(state);
    // The -1 is a sent value here; the default of tableId is 0.
    EXPECT_EQ(state->tableId, -1);
    EXPECT_TRUE(state->tableUsers.players.empty());
    EXPECT_EQ(state->tableCurrentData.startGameResponse.hand.size(), 0u);
    // isSuccess is not on the wire.
    EXPECT_FALSE(ReadRecord<AddCardResponseNew>(R"({"isSuccess":true,"side":1})")->isSuccess);
}

// Blank text and a bare null give an empty optional, not an exception. Callers therefore have two
// outcomes to handle besides a record: nothing sent, and a RecordError for a bad body.
TEST(Records, EmptyBodyIsNoRecord) {
    EXPECT_FALSE(ReadRecord<FailedResponse>("").has_value());
    EXPECT_FALSE(ReadRecord<FailedResponse>("  \r\n").has_value());
    EXPECT_FALSE(ReadRecord<FailedResponse>("null").has_value());
}

TEST(Records, WrongTypesAreClearErrorsNotCrashes) {
    const std::vector<std::string> bad = {
        R"({"money":"100"})",            // text for a long
        R"({"level":4294967296})",       // too big for an int
        R"({"isVip":1})",                // number for a bool
        R"({"id":12})",                  // number for a text
        R"([1,2])",                      // not an object
        R"({"id":"x")",                  // not JSON
        R"("just text")",
    };
    // One wrong field fails the whole record. 4294967296 is 2^32, which a plain cast to 32 bits
    // would turn into 0, so it must be refused and not stored.
    for (const auto& body : bad) EXPECT_THROW(ReadRecord<UserModel>(body), RecordError) << body;
    // An object stands where the list belongs; it is not taken as a list of one.
    EXPECT_THROW(ReadRecord<StartGameResponse>(R"({"hand":{"number":1}})"), RecordError);
    // The list is right but its element is no object. Leniency applies to the members inside a
    // tile, not to the tile itself.
    EXPECT_THROW(ReadRecord<StartGameResponse>(R"({"hand":[5]})"), RecordError);
    EXPECT_THROW(ReadRecord<GetRoomTablesResponse>(R"({"dataRef":{"code":1}})"), RecordError);
    // Floats beyond the 64-bit range (2^63 itself included) are refused, not cast.
    for (const std::string body : {R"({"money":9223372036854775808.0})", R"({"money":1e300})", R"({"money":-1e19})"}) {
        // 2^63 is one more than the largest int64_t but exact as a double, so a check that merely
        // compares with the rounded maximum would let it through. Both readers are tested, as each
        // meets the number in its own way.
        EXPECT_THROW(ReadRecord<UserModel>(body), RecordError) << body;
        EXPECT_THROW(RecordFromJson<UserModel>(Json::parse(body)), RecordError) << body;
    }
    // Whole numbers written as floats are accepted.
    EXPECT_EQ(ReadRecord<UserModel>(R"({"level":7.0})")->level, 7);
    // -2^63 is the smallest int64_t and exact as a double, so this end is accepted although +2^63
    // is not.
    EXPECT_EQ(ReadRecord<UserModel>(R"({"money":-9223372036854775808.0})")->money, std::numeric_limits<int64_t>::min());
    // Tests the lower end for 32 bits through the tree reader.
    EXPECT_EQ(RecordFromJson<UserModel>(Json::parse(R"({"level":-2147483648.0})")).level, std::numeric_limits<int32_t>::min());
}

TEST(Records, AUserStateOutsideItsColoursOrTableTypesIsUnreadable) {
    // The cases sit on the edges: colours -1 and 5 lie just outside 0 to 4, and table type 2 just
    // past 1. The body with neither key passes on its defaults.
    struct Case {
        const char* body;
        bool readable;
    } cases[] = {
        {R"({"tableId":7,"color":12345})", false}, {R"({"tableId":7,"color":-1})", false},
        {R"({"tableId":7,"color":5})", false},     {R"({"tableId":7,"tableType":12345})", false},
        {R"({"tableId":7,"tableType":2})", false}, {R"({"tableId":7,"color":4,"tableType":1})", true},
        {R"({"tableId":-1,"color":0,"tableType":0})", true}, {R"({"tableId":7})", true},
    };
    for (const auto& c : cases) {
        if (c.readable) {
            // Both readers run on each body, because the check has to apply whichever way a
            // UserState is made.
            EXPECT_NO_THROW(ReadRecord<UserState>(c.body)) << c.body;
            EXPECT_NO_THROW(RecordFromJson<UserState>(Json::parse(c.body))) << c.body;
        } else {
            EXPECT_THROW(ReadRecord<UserState>(c.body), RecordError) << c.body;
            EXPECT_THROW(RecordFromJson<UserState>(Json::parse(c.body)), RecordError) << c.body;
        }
    }
}

// Compares the texts before and after a read, so the records need no equality operator. The values
// differ from the defaults, since a lost field that was 0 anyway would go unnoticed.
TEST(Records, RoundTripKeepsEveryField) {
    StartGameResponse s;
    s.dealer = 3;
    s.hand = {Tile(1, 0, TileType::RED), Tile(13, 1, TileType::FALSE_OKEY)};
    s.okey = Tile(7, 1, TileType::YELLOW);
    s.remainingCardCount = 48;
    s.pot = 100;
    s.limits = {101, 5};
    s.gameNumber = 2;
    s.openedTotals = {0, 120, 0, 0};
    s.isCardPulled = true;
    const std::string text = WriteRecord(s);
    auto back = ReadRecord<StartGameResponse>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(WriteRecord(*back), text);
    // Looks at a value directly, because two equal texts could both be wrong in the same way.
    EXPECT_EQ(back->hand[1].type, TileType::FALSE_OKEY);

    UserState u;
    // GREEN and VYRSO are the highest values that CheckRecord lets through, so the state can be
    // read back.
    u.tableId = 7;
    u.color = Theme::GREEN;
    u.tableType = UserState::TableType::VYRSO;
    // The fields are filled by position, so this line depends on the order of the members in
    // PlayerResponse.
    u.tableUsers.players.push_back(PlayerResponse{"p1", "Ali", 5, true, "ios", "", false, "http://x/p.png", true, 3});
    const std::string ut = WriteRecord(u);
    // The result is dereferenced without a test, which is sound here because the text is a full
    // object and so gives a record.
    EXPECT_EQ(WriteRecord(*ReadRecord<UserState>(ut)), ut);

    Gateway g;
    g.token = "t";
    g.host = "game.example";
    g.port = 9000;
    // Sets a value inside the nested record, so the round trip covers the level below as well.
    g.jackpot.value = 55;
    const std::string gt = WriteRecord(g);
    EXPECT_EQ(WriteRecord(*ReadRecord<Gateway>(gt)), gt);
}

}  // namespace
}  // namespace Records

namespace Records {
namespace {

// The fast reader and the nlohmann reader must agree on every body.
template <class T>
void SameBothWays(const std::string& body) {
    // Adds the body to failure messages, without which a failure in the long lists below would not
    // say which body caused it.
    SCOPED_TRACE(body);
    // An empty optional can mean "no record" or "threw", which is why the two flags are kept
    // beside the texts.
    std::optional<std::string> viaFast, viaTree;
    bool fastThrew = false, treeThrew = false;
    try {
        // The record is written out again at once, so the comparison covers each wire field
        // without naming it.
        if (auto r = ReadRecord<T>(body)) viaFast = WriteRecord(*r);
    } catch (const RecordError&) {
        fastThrew = true;
    }
    try {
        // ParseBody returns nothing for an empty body, which matches the empty optional of
        // ReadRecord.
        if (auto j = ParseBody(body)) viaTree = WriteRecord(RecordFromJson<T>(*j));
    } catch (const RecordError&) {
        treeThrew = true;
    }
    // Demands agreement and does not say which outcome is right; the tests above fix that for
    // single cases.
    EXPECT_EQ(fastThrew, treeThrew);
    EXPECT_EQ(viaFast, viaTree);
}

TEST(Records, FastReaderAgreesWithTheTreeReader) {
    for (const std::string body : {
             R"({"dealer":1,"hand":[{"number":1,"bucket":0,"type":0},{"number":"x","bucket":1.0,"type":4},{},{"type":5}],"okey":{"number":7,"bucket":1,"type":2},"limits":[101,5],"isCardPulled":true})",
             R"({"hand":[null,{"number":99999999999}]})",
             R"({"hand":[1]})",
             R"({"okey":[]})",
             R"({"dealer":-2147483648,"pot":2147483647})",
             R"({"dealer":2147483648})",
             R"({"dealer":1e3})",
             R"({"dealer":1.5})",
             R"(  {"dealer":3}  )",
             R"({"dealer":3} x)",
             "[]",
             "null",
             "",
             "{",
             R"({"a":"\u00e7\ud83c\udfb2\n"})",
             R"({"a":"\ud800"})",
         })
        SameBothWays<StartGameResponse>(body);
    // Tests the lenient Per reader: cards as a text, index as a text and perType 9 are each passed
    // over, and the last body puts a bare number among the cards.
    for (const std::string body : {
             R"({"pers":[{"cards":[{"number":3,"bucket":0,"type":1}],"index":2,"perType":1,"side":3,"boardSide":0}],"side":1,"perTotal":45,"isFirstOpen":true})",
             R"({"pers":[{"cards":"no","index":"x","perType":9}]})",
             R"({"pers":[{"cards":[5,{"number":2}]}]})",
         })
        SameBothWays<BoardCardsResponse>(body);
    // 18446744073709551615 is 2^64 - 1, which fits an unsigned node but not the signed money
    // field; the next body holds the smallest int64_t.
    for (const std::string body : {
             R"({"id":"\"quoted\" \\ back","name":"Şükrü","money":-5,"badgeID":null,"isVip":false,"extra":{"deep":[[[]]]}})",
             R"({"money":18446744073709551615})",
             R"({"money":-9223372036854775808})",
             R"({"isVip":0})",
         })
        SameBothWays<UserModel>(body);
    // Position type 2 is in range and 7 is not, so the second position keeps its default type in
    // both readers.
    SameBothWays<PullCardFromDeckResponse>(
        R"({"card":{"number":3,"bucket":1,"type":2},"usablePositions":[{"boardIndex":1,"perIndex":0,"cardIndex":2,"type":2},{"type":7}]})");
}

TEST(Records, DeepNestingIsRefusedNotRecursed) {
    // 100000 open brackets would exhaust the stack of a parser that recurses without a limit; a
    // RecordError is expected in its place.
    std::string deep(100000, '[');
    EXPECT_THROW(ReadRecord<UserModel>(deep), RecordError);
    // 200 levels are within the depth limit, so the error comes from the type: tips wants texts
    // and gets nested lists.
    std::string ok = std::string(200, '[') + std::string(200, ']');
    EXPECT_THROW(ReadRecord<AuthorizeResponse>("{\"tips\":" + ok + "}"), RecordError);  // parses; wrong type
}

TEST(Records, WhatOneBodyMayMakeIsBounded) {
    // `n` members of a list (or object), each the text `item`.
    auto list = [](size_t n, const std::string& item, bool object = false) {
        // Builds the text by hand: n = 3 with item 0 gives [0,0,0], or {"k0":0,"k1":0,"k2":0} for
        // an object, where the counter keeps the keys distinct.
        std::string s(1, object ? '{' : '[');
        for (size_t i = 0; i < n; ++i) {
            if (i) s += ',';
            if (object) s += "\"k" + std::to_string(i) + "\":";
            s += item;
        }
        return s + (object ? '}' : ']');
    };
    // The size of the inner lists rounds up past the total limit: with 10 values allowed and 4
    // members per list, 10 / 4 + 1 = 3, and 4 lists of 3 make 12. Deriving both from the constants
    // keeps the case valid when a limit changes.
    constexpr size_t kElements = fast::Document::kMaxElements;
    // Lists of lists: few members each, too many values in all.
    const std::string manyValues = list(kElements, list(fast::Document::kMaxNodes / kElements + 1, "0"));
    struct Case {
        const char* name;
        std::string body;
        bool refused;
    };
    // The limit itself is allowed and one more is refused, so the bound is inclusive. The last
    // case shows that the total is counted apart from the members of a single list.
    const std::vector<Case> cases = {
        {"a list at the member limit", list(kElements, "0"), false},
        {"a list one past it", list(kElements + 1, "0"), true},
        {"an object one past it", list(kElements + 1, "0", true), true},
        {"a list of empty objects far past it", list(2'500'000, "{}"), true},
        {"lists within the member limit, too many values in all", manyValues, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Document for each case, so nothing left from a refused body can affect the next
        // one.
        fast::Document doc;
        if (c.refused) {
            EXPECT_THROW(ParseBody(c.body, doc), RecordLimitError);
            EXPECT_THROW(ParseBody(c.body), RecordLimitError);  // the tree reader is bounded the same way
        } else {
            // A body at the limit must give a value as well as not throw, hence the test of the
            // result.
            EXPECT_TRUE(ParseBody(c.body, doc));
            EXPECT_TRUE(ParseBody(c.body));
        }
    }
    // Broken text is still an ordinary error, not a limit.
    fast::Document doc;
    // The handler for RecordLimitError comes before the one for RecordError, so a limit error is
    // told apart and reported. The empty last handler is the expected way out.
    try {
        ParseBody("[1,", doc);
        ADD_FAILURE() << "no error";
    } catch (const RecordLimitError&) {
        ADD_FAILURE() << "taken as a limit";
    } catch (const RecordError&) {
    }
}

}  // namespace
}  // namespace Records
