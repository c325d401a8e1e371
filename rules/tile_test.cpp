// The tile and meld records: their JSON on the wire and their operations.

#include "core/net/records/tile.hpp"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The record starts default-constructed and from_json fills it in place, so a field the JSON lacks
// or holds in an unusable form still shows its default afterwards. The tests on bad input rely on
// this. The text itself must be well-formed JSON, since parse throws otherwise.
template <class T>
T Read(const char* text) {
    T record;
    from_json(Json::parse(text), record);
    return record;
}

// Json is the ordered variant, so dump keeps the order in which to_json inserts the fields. The
// string comparisons below therefore pin field order as well as content.
template <class T>
std::string Write(const T& record) {
    Json j;
    to_json(j, record);
    return j.dump();
}

// Each field outside the wire format gets a non-default value first, so a leak into the JSON would
// show. In the other direction, valueInPer and isOkey are present in the text and must be ignored.
TEST(TileJson, OnlyTheWireFieldsTravel) {
    Tile t(5, 1, TileType::RED);
    t.valueInPer = 9;
    t.dictID = "150";
    t.isOkey = true;
    t.isFalseJoker = true;
    t.GetUsableCardPositions()->push_back({});
    EXPECT_EQ(Write(t), R"({"number":5,"bucket":1,"type":0})");

    const auto read = Read<Tile>(R"({"number":12,"bucket":0,"type":3,"valueInPer":7,"isOkey":true})");
    EXPECT_EQ(read.number, 12);
    EXPECT_EQ(read.bucket, 0);
    EXPECT_EQ(read.type, TileType::BLUE);
    EXPECT_EQ(read.valueInPer, 0);
    EXPECT_FALSE(read.isOkey);
    EXPECT_EQ(read.originOfTile, TileOrigin::RACK_TILE);
}

// Each field falls back by itself: a null bucket does not stop type 3 from being read as BLUE. A
// float with a whole value is accepted (12.0 gives 12), while 1.5 leaves the default. The bucket
// has no lower bound, so -1 is kept. A top-level array, string or null leaves the whole record at
// its defaults and does not throw.
TEST(TileJson, BadValuesKeepDefaults) {
    struct Case {
        const char* json;
        int number;
        int bucket;
        TileType type;
    };
    const std::vector<Case> cases = {
        {R"({})", 0, 0, TileType::RED},
        {R"({"number":"12","bucket":null,"type":3})", 0, 0, TileType::BLUE},
        {R"({"number":12.0,"bucket":1.5,"type":4})", 12, 0, TileType::RED},  // there is no colour 4
        {R"({"number":4294967296,"bucket":-1,"type":5})", 0, -1, TileType::FALSE_OKEY},
        {R"({"number":[1],"bucket":{},"type":-1})", 0, 0, TileType::NO_COLOR},
        {R"([1,2,3])", 0, 0, TileType::RED},
        {R"("tile")", 0, 0, TileType::RED},
        {R"(null)", 0, 0, TileType::RED},
    };
    for (const auto& c : cases) {
        const auto t = Read<Tile>(c.json);
        EXPECT_EQ(t.number, c.number) << c.json;
        EXPECT_EQ(t.bucket, c.bucket) << c.json;
        EXPECT_EQ(t.type, c.type) << c.json;
    }
}

TEST(TileJson, UsableCardPosition) {
    UsableCardPosition p;
    p.boardIndex = 2;
    p.perIndex = 1;
    p.cardIndex = 3;
    p.type = UsableCardPositionType::SWAP_OKEY;
    EXPECT_EQ(Write(p), R"({"boardIndex":2,"perIndex":1,"cardIndex":3,"type":2})");
    // The string in boardIndex is dropped without disturbing its neighbours, and the order of the
    // keys does not matter.
    const auto read = Read<UsableCardPosition>(R"({"type":1,"perIndex":4,"boardIndex":"x"})");
    EXPECT_EQ(read.type, UsableCardPositionType::RIGHT);
    EXPECT_EQ(read.perIndex, 4);
    EXPECT_EQ(read.boardIndex, 0);
    // A number outside the enum falls back to LEFT.
    EXPECT_EQ(Read<UsableCardPosition>(R"({"type":7})").type, UsableCardPositionType::LEFT);
}

TEST(PerJson, NewMeldOnTheWire) {
    Per per;
    // An unplaced meld carries -1 for index, side and boardSide; perType 2 is NONE.
    EXPECT_EQ(Write(per), R"({"cards":[],"index":-1,"perType":2,"side":-1,"boardSide":-1})");
    EXPECT_EQ(per.GetPerType(), PerType::NONE);
    EXPECT_EQ(per.GetIncreaseType(), IncreaseType::NONE);
    per.AddTile(std::make_shared<Tile>(7, 0, TileType::BLACK));
    // A null tile keeps its place in the list and is written as a default tile, so the cards after
    // it would not shift.
    per.AddTile(nullptr);
    EXPECT_EQ(Write(per), R"({"cards":[{"number":7,"bucket":0,"type":1},{"number":0,"bucket":0,"type":0}],)"
                          R"("index":-1,"perType":2,"side":-1,"boardSide":-1})");
}

TEST(PerJson, ReadingKeepsDefaultsForWhatIsMissingOrBad) {
    const auto per = Read<Per>(R"({"cards":[{"number":3,"bucket":1,"type":2},7,{"type":"x"}],"index":4,"perType":1})");
    // Elements that are not proper tiles still become default tiles, so positions match the JSON
    // array. The ASSERT stops the test before the indexing below could run past the end.
    ASSERT_EQ(per.cards.size(), 3u);
    EXPECT_EQ(per.cards[0]->number, 3);
    EXPECT_EQ(per.cards[0]->type, TileType::YELLOW);
    EXPECT_EQ(per.cards[1]->number, 0);
    EXPECT_EQ(per.cards[2]->type, TileType::RED);
    EXPECT_EQ(per.index, 4);
    EXPECT_EQ(per.perType, PerSortType::SERIAL);
    EXPECT_EQ(per.side, -1);
    EXPECT_EQ(per.boardSide, -1);

    // An object in place of the cards array gives no cards, and the string "2" is not converted to
    // a number.
    const auto bad = Read<Per>(R"({"cards":{"number":3},"perType":9,"side":"2"})");
    EXPECT_TRUE(bad.cards.empty());
    EXPECT_EQ(bad.perType, PerSortType::NONE);
    EXPECT_EQ(bad.side, -1);
}

// Here the library's own get and assignment do the conversion, instead of the direct calls in Read
// and Write.
TEST(PerJson, NestsThroughNlohmann) {
    const Json j = Json::parse(R"({"pers":[{"cards":[{"number":9,"bucket":0,"type":0}],"index":0,"perType":0}]})");
    std::vector<Per> pers;
    for (const auto& item : j["pers"]) pers.push_back(item.get<Per>());
    ASSERT_EQ(pers.size(), 1u);
    EXPECT_EQ(pers[0].perType, PerSortType::DOUBLE);
    Json out = pers[0];
    EXPECT_EQ(out["cards"][0]["number"], 9);
}

TEST(TileRecord, UsablePositionsAreAHeldList) {
    Tile t;
    const auto old = t.GetUsableCardPositions();
    old->push_back({});
    auto fresh = std::make_shared<Tile::PositionList>(2);
    // The setter takes over the given list itself, not a copy, which the pointer comparison below
    // confirms.
    t.SetUsableCardPositions(fresh);
    EXPECT_TRUE(old->empty());  // whoever holds the old list sees it emptied
    EXPECT_EQ(t.GetUsableCardPositions().get(), fresh.get());
    EXPECT_EQ(t.GetUsableCardPositions()->size(), 2u);
    t.ClearUsablePositions();
    EXPECT_TRUE(fresh->empty());

    // A copy of a tile has its own list.
    t.GetUsableCardPositions()->push_back({});
    Tile copy = t;
    copy.GetUsableCardPositions()->clear();
    EXPECT_EQ(t.GetUsableCardPositions()->size(), 1u);
}

// Matching is case-sensitive, and text that matches no name, the empty string included, gives
// DECK_TILE. RACK_TILE comes last, when t already has another origin, so it must really be
// assigned.
TEST(TileRecord, Origin) {
    Tile t;
    EXPECT_EQ(t.getOriginOfTile(), TileOrigin::RACK_TILE);
    const std::vector<std::pair<std::string, TileOrigin>> cases = {
        {"DECK_TILE", TileOrigin::DECK_TILE},
        {"", TileOrigin::DECK_TILE},
        {"deck_tile", TileOrigin::DECK_TILE},
        {"LEFT_PLAYER_TILE", TileOrigin::LEFT_PLAYER_TILE},
        {"SOUTH_THROWN_TILE", TileOrigin::SOUTH_THROWN_TILE},
        {"RACK_TILE", TileOrigin::RACK_TILE},
    };
    for (const auto& [text, origin] : cases) {
        t.updateOriginOfTile(text);
        EXPECT_EQ(t.getOriginOfTile(), origin) << text;
    }
}

TEST(PerRecord, Operations) {
    auto t5 = std::make_shared<Tile>(5, 0, TileType::RED);
    auto t6 = std::make_shared<Tile>(6, 0, TileType::RED);
    auto t7 = std::make_shared<Tile>(7, 0, TileType::RED);
    auto t4 = std::make_shared<Tile>(4, 0, TileType::RED);
    // GetScore sums valueInPer, not number, so the values must be set before the score is checked.
    for (auto* t : {t4.get(), t5.get(), t6.get(), t7.get()}) t->valueInPer = t->number;
    Per per;
    per.SetCards({t5, t6, t7});
    // SWAP_OKEY and NOT_USABLE insert nothing, so the size stays 3; LEFT puts the tile in front,
    // giving 4 + 5 + 6 + 7 = 22.
    per.AddTile(t4, UsableCardPositionType::SWAP_OKEY);
    per.AddTile(t4, UsableCardPositionType::NOT_USABLE);
    EXPECT_EQ(per.GetSize(), 3);
    per.AddTile(t4, UsableCardPositionType::LEFT);
    EXPECT_EQ(per.GetCard(0), t4);
    EXPECT_EQ(per.GetScore(), 22);
    EXPECT_THROW(per.GetCard(4), std::out_of_range);
    EXPECT_THROW(per.GetCard(-1), std::out_of_range);

    // Another tile object of the same face is not the tile.
    per.RemoveTile(std::make_shared<Tile>(4, 0, TileType::RED));
    EXPECT_EQ(per.GetSize(), 4);
    per.RemoveTile(t4);
    EXPECT_EQ(per.GetSize(), 3);
    // Removing a tile that is no longer in the meld does nothing.
    per.RemoveTile(t4);
    EXPECT_EQ(per.GetSize(), 3);

    per.SetPerType(PerType::CONSECUTIVE);
    per.SetPerSortType(PerSortType::SERIAL);
    EXPECT_EQ(per.perEqualConsequtiveType, PerType::CONSECUTIVE);
    EXPECT_EQ(per.perType, PerSortType::SERIAL);
}

// The meld shares its tiles with the test, and the score follows their current values: 5 + 2 + 7 =
// 14 at first, then 5 + 6 + 7 = 18 once the okey stands for 6. The okey's own number stays 2
// throughout.
TEST(PerRecord, ScoreCountsTheOkeyAsWhatItStandsFor) {
    auto r5 = std::make_shared<Tile>(5, 0, TileType::RED);
    auto okey = std::make_shared<Tile>(2, 1, TileType::BLUE);
    auto r7 = std::make_shared<Tile>(7, 0, TileType::RED);
    r5->valueInPer = 5;
    r7->valueInPer = 7;
    okey->isOkey = true;
    okey->valueInPer = 2;
    Per per;
    per.SetCards({r5, okey, r7});
    EXPECT_EQ(per.GetScore(), 14);  // before the okey is given a value
    okey->valueInPer = 6;
    EXPECT_EQ(per.GetScore(), 18);
}

}  // namespace
