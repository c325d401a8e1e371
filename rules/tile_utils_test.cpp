/*
 * Checks the tile keys, picture indexes, okey rules and search records against fixed expected
 * values, with a few checks of HandRules where the okey and its indicator are worked out. The okey
 * tests share one helper that builds a marked okey, mostly a yellow 7. Functions that edit in
 * place are judged by the fields left in the tile.
 */
#include "rules/tile_utils.hpp"

#include <set>

#include <gtest/gtest.h>

#include "rules/hand_rules.hpp"

namespace {

// Builds an okey as the game holds it: flagged, with its value equal to its number. The copy is
// always bucket 1.
Tile Okey(int number, TileType type) {
    Tile t(number, 1, type);
    t.isOkey = true;
    t.valueInPer = number;
    return t;
}

// Pins the order bucket, number, type. The last digit also fixes the numeric values of the types,
// such as 0 for RED and 5 for FALSE_OKEY, so renumbering the enum breaks these keys.
TEST(TileIdentity, Strings) {
    EXPECT_EQ(TileUtils::GenerateTileID(12, 0, TileType::BLUE), "0123");
    EXPECT_EQ(TileUtils::GenerateTileID(1, 0, TileType::BLACK), "011");
    EXPECT_EQ(TileUtils::GenerateTileID(13, 1, TileType::RED), "1130");
    EXPECT_EQ(TileUtils::GenerateTileID(14, 1, TileType::FALSE_OKEY), "1145");
    EXPECT_EQ(TileUtils::GenerateTileID(14, 0, TileType::FALSE_OKEY), "0145");
}

// Two copies of 4 x 13 faces plus one false okey each make 2 x 53 = 106. The set swallows
// duplicates, so any two tiles sharing a key would lower the size.
TEST(TileIdentity, TheTableSetHas106DistinctStrings) {
    std::set<std::string> ids;
    for (int bucket = 0; bucket < 2; ++bucket) {
        for (int colour = 0; colour < 4; ++colour) {
            for (int n = 1; n <= 13; ++n) ids.insert(TileUtils::GenerateTileID(n, bucket, static_cast<TileType>(colour)));
        }
        ids.insert(TileUtils::GenerateTileID(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY));
    }
    EXPECT_EQ(ids.size(), 106u);
}

TEST(TileIdentity, FalseOkeysStandUnder14) {
    // Whatever number the server sends with a false okey.
    EXPECT_EQ(TileUtils::GetDictionaryKey(7, 0, TileType::FALSE_OKEY), "0145");
    // The type alone is enough here, even with the flag passed as false.
    EXPECT_EQ(TileUtils::GetDictionaryKey(3, 1, TileType::FALSE_OKEY, false), "1145");
    // A rack false okey carries the okey's face but keeps its flag.
    Tile onRack(7, 1, TileType::YELLOW);
    onRack.isFalseJoker = true;
    EXPECT_EQ(TileUtils::GetDictionaryKey(onRack), "1145");
    // The same face and copy without the flag keeps its own key, which shows that the flag alone
    // caused "1145" above.
    EXPECT_EQ(TileUtils::GetDictionaryKey(Tile(7, 1, TileType::YELLOW)), "172");
}

// Covers both ends of the colour ranges, where an offset error would show: red ends at 12, black
// starts at 13 and blue 13 ends at 51, just below the two special pictures.
TEST(TilePictures, Indexes) {
    struct Case {
        Tile tile;
        int index;
    };
    Tile okey = Okey(4, TileType::RED);
    Tile falseOnRack(7, 0, TileType::YELLOW);
    falseOnRack.isFalseJoker = true;
    const std::vector<Case> cases = {
        {Tile(1, 0, TileType::RED), 0},
        {Tile(13, 0, TileType::RED), 12},
        {Tile(1, 1, TileType::BLACK), 13},
        {Tile(1, 0, TileType::YELLOW), 26},
        {Tile(13, 1, TileType::BLUE), 51},
        {okey, 53},
        {falseOnRack, 52},
        {Tile(14, 0, TileType::FALSE_OKEY), 52},
        {Tile(0, 0, TileType::NO_COLOR), 53},
        {Tile(14, 0, TileType::BLUE), 53},  // no such face
    };
    for (const auto& c : cases) {
        // The number and type are printed on failure, since the loop would otherwise not tell
        // which case broke.
        EXPECT_EQ(TileUtils::GetPictureIndex(c.tile), c.index) << c.tile.number << " " << static_cast<int>(c.tile.type);
    }
}

// The indicator is one number below the okey and wraps round, so an okey 1 has indicator 13.
TEST(OkeyRules, Indicator) {
    EXPECT_EQ(HandRules::IndicatorNumber(1), 13);
    EXPECT_EQ(HandRules::IndicatorNumber(13), 12);
    EXPECT_EQ(HandRules::IndicatorNumber(7), 6);
    EXPECT_EQ(HandRules::GetIndicatorID(TileType::YELLOW, 1, 1), "1132");
    // Both copies of the okey's face are okeys, so the two keys differ only in the leading bucket
    // digit.
    const auto ids = HandRules::GetOkeyIDs(TileType::BLUE, 12);
    EXPECT_EQ(ids[0], "0123");
    EXPECT_EQ(ids[1], "1123");
    Tile t(12, 1, TileType::BLUE);
    // Starts from a value that does not match the number, so the check for 12 proves that marking
    // resets it.
    t.valueInPer = 3;
    HandRules::MarkAsOkey(t);
    EXPECT_TRUE(t.isOkey);
    EXPECT_EQ(t.valueInPer, 12);
}

TEST(OkeyRules, Outgoing) {
    const Tile okey = Okey(7, TileType::YELLOW);
    struct Case {
        Tile tile;
        int number;
        TileType type;
    };
    Tile falseOnRack(7, 0, TileType::YELLOW);
    falseOnRack.isFalseJoker = true;
    Tile okeyTile = Okey(7, TileType::YELLOW);
    // Marked by number 14 alone, with a normal colour and no flag.
    Tile falseByNumber(14, 1, TileType::RED);
    const std::vector<Case> cases = {
        {falseOnRack, 7, TileType::FALSE_OKEY},
        {Tile(9, 0, TileType::BLACK), 9, TileType::BLACK},
        {okeyTile, 7, TileType::YELLOW},
        {falseByNumber, 7, TileType::FALSE_OKEY},
        {Tile(3, 0, TileType::FALSE_OKEY), 7, TileType::FALSE_OKEY},
    };
    // Each case is copied because the call edits its tile and the table is const.
    for (auto c : cases) {
        Tile& out = TileUtils::RestoreDataOfOkeyTile(c.tile, okey);
        // The returned reference must be the given tile itself, not a copy, so that calls can be
        // chained.
        EXPECT_EQ(&out, &c.tile);
        EXPECT_EQ(out.number, c.number);
        EXPECT_EQ(out.type, c.type);
    }

    // An okey whose colour was changed travels as its own face again.
    Tile recoloured = Okey(7, TileType::YELLOW);
    // Gives the okey a foreign colour. Only the type has to be restored, since the number was not
    // touched.
    recoloured.type = TileType::RED;
    TileUtils::RestoreDataOfOkeyTile(recoloured, okey);
    EXPECT_EQ(recoloured.type, TileType::YELLOW);

    // The group version must reach each tile through its shared pointer and leave the plain red 5
    // alone.
    std::vector<Per> pers(1);
    pers[0].cards = {std::make_shared<Tile>(falseOnRack), std::make_shared<Tile>(5, 0, TileType::RED)};
    TileUtils::RestoreDataOfOkeyTiles(pers, okey);
    EXPECT_EQ(pers[0].cards[0]->type, TileType::FALSE_OKEY);
    EXPECT_EQ(pers[0].cards[1]->type, TileType::RED);
}

TEST(OkeyRules, Incoming) {
    const Tile okey = Okey(7, TileType::YELLOW);
    Tile plain(9, 0, TileType::BLACK);
    TileUtils::SetValueOfTilePulledFromDeckOrPlayer(plain, okey);
    EXPECT_EQ(plain.valueInPer, 9);

    Tile fromServer(2, 1, TileType::FALSE_OKEY);  // any number may come with it
    TileUtils::SetValueOfTilePulledFromDeckOrPlayer(fromServer, okey);
    EXPECT_EQ(fromServer.number, 7);
    EXPECT_EQ(fromServer.valueInPer, 7);
    EXPECT_EQ(fromServer.type, TileType::FALSE_OKEY);
    // The number is now 7, yet the key still stands under 14, so a lookup made before and after
    // the rule finds the same entry.
    EXPECT_EQ(TileUtils::GetDictionaryKey(fromServer), "1145");

    // A tile of another type must pass through unchanged, and a null pointer must be accepted
    // without effect.
    Tile other(4, 0, TileType::RED);
    TileUtils::UpdateFalseJokerValues(&other, okey);
    EXPECT_EQ(other.number, 4);
    TileUtils::UpdateFalseJokerValues(nullptr, okey);

    std::vector<Per> pers(1);
    pers[0].cards = {std::make_shared<Tile>(3, 0, TileType::FALSE_OKEY), std::make_shared<Tile>(5, 0, TileType::RED)};
    TileUtils::SetValueOfTilesComingFromServer(pers, okey);
    EXPECT_EQ(pers[0].cards[0]->valueInPer, 7);
    EXPECT_EQ(pers[0].cards[1]->valueInPer, 5);
}

TEST(OkeyRules, CardModels) {
    Tile okey = Okey(7, TileType::YELLOW);
    Tile falseOnRack(7, 0, TileType::YELLOW);
    falseOnRack.isFalseJoker = true;
    const std::vector<Tile> tiles = {okey, falseOnRack, Tile(3, 1, TileType::BLUE)};
    const auto cards = TileUtils::GetCardModelsFromTiles(tiles);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_TRUE(cards[0].okey);
    EXPECT_EQ(cards[0].type, TileType::YELLOW);
    EXPECT_EQ(cards[1].type, TileType::FALSE_OKEY);
    EXPECT_EQ(cards[1].number, 7);
    EXPECT_TRUE(cards[1].isFalseOkey);
    EXPECT_FALSE(cards[1].okey);
    EXPECT_EQ(cards[2].number, 3);
    EXPECT_EQ(cards[2].bucket, 1);
    EXPECT_EQ(cards[2].type, TileType::BLUE);

    // The empty slot in the middle is skipped, so the okey from position 2 lands at index 1.
    const std::vector<Tile::Ptr> rack = {std::make_shared<Tile>(falseOnRack), nullptr, std::make_shared<Tile>(okey)};
    const auto fromRack = TileUtils::GetTilesAsCardModels(rack);
    ASSERT_EQ(fromRack.size(), 2u);
    EXPECT_TRUE(fromRack[0].isFalseOkey);
    EXPECT_TRUE(fromRack[1].okey);
}

}  // namespace
