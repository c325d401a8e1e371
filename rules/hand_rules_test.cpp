/*
 * Checks the pair sort, the marking of sets among serial melds, and the grouping and removal of
 * board melds. Hands are written in a short notation that notation::Row turns into tiles, and the
 * sort tests turn results back into text with Names, so order, value and bucket are compared in
 * one string. The meld tests run tables of cases, and the kind table is run twice, with and
 * without okey flags, expecting the same answers.
 */
#include "rules/hand_rules.hpp"

#include <gtest/gtest.h>

#include "rules/testing/notation.hpp"

namespace {

// Prints valueInPer rather than number, because that is the value the sort compares. A tile of a
// bucket other than 0 gets a trailing quote, which tells two copies of one face apart.
std::string Names(const std::vector<Tile::Ptr>& tiles) {
    std::string s;
    for (const auto& t : tiles) {
        s += s.empty() ? "" : " ";
        s += t->type == TileType::NO_COLOR ? std::string("-") : notation::Name(t->type, t->valueInPer);
        if (t->bucket) s += "'";
    }
    return s;
}

TEST(DoublySort, ColourGroupsThenValues) {
    const Tile okey = notation::OkeyTile("R13");
    auto tiles = notation::Row("R5 K3 B1 Y9 K1", okey);
    tiles.push_back(std::make_shared<Tile>(0, 0, TileType::NO_COLOR));
    tiles.insert(tiles.begin(), std::make_shared<Tile>(14, 0, TileType::FALSE_OKEY));
    // The tile's number is 14, but the sort and Names both read valueInPer, hence F13 in the
    // expected text. It starts first and must still end behind the colourless tile, as both are in
    // the last group and the lower value leads.
    tiles.front()->valueInPer = 13;
    const auto sorted = HandRules::SortForDoublySort(tiles);
    // The false okey that still carries FALSE_OKEY goes with the colourless.
    EXPECT_EQ(Names(sorted), "K1 K3 R5 B1 Y9 - F13");
    EXPECT_EQ(Names(tiles), "F13 R5 K3 B1 Y9 K1 -");  // the given list is left as it was
}

TEST(DoublySort, EqualValuesKeepTheirOrder) {
    const Tile okey = notation::OkeyTile("R13");
    const auto tiles = notation::Row("K4 R2 K4 K2", okey);
    // K4 stands before K4' in the row and must stay there: the two compare equal, so only a stable
    // sort guarantees it.
    EXPECT_EQ(Names(HandRules::SortForDoublySort(tiles)), "K2 K4 K4' R2");
    // Any item that gives its tile.
    struct Item {
        Tile tile;
    };
    std::vector<Item> items = {{Tile(9, 0, TileType::YELLOW)}, {Tile(2, 0, TileType::RED)}};
    items[0].tile.valueInPer = 9;
    items[1].tile.valueInPer = 2;
    const auto sorted = HandRules::SortForDoublySort(items, [](const Item& i) -> const Tile& { return i.tile; });
    EXPECT_EQ(sorted[0].tile.type, TileType::RED);
}

struct KindCase {
    const char* tiles;
    PerSortType family;
    PerType before;
    PerType after;
};

// Builds a new one-meld list for each case, so no mark carries over from the case before. The
// tiles and the family are set first, since the marking reads both, and the starting kind shows
// whether a meld that is no set keeps what it had.
void CheckKinds(const std::vector<KindCase>& cases, const Tile& rackOkey, bool flagsCopied) {
    for (const auto& c : cases) {
        std::vector<Per> pers(1);
        pers[0].cards = notation::Row(c.tiles, rackOkey);
        if (!flagsCopied) {
            // Tiles read from a server message: no okey flag yet.
            for (auto& t : pers[0].cards) t->isOkey = false;
        }
        pers[0].perType = c.family;
        pers[0].perEqualConsequtiveType = c.before;
        HandRules::FindAndSetAllPerTypes(pers, rackOkey);
        EXPECT_EQ(pers[0].perEqualConsequtiveType, c.after) << c.tiles << (flagsCopied ? "" : " (no flags)");
    }
}

TEST(BoardMeldKinds, SetsAreMarked) {
    // With a black okey, FO counts as black: FO K12 K13 stays one colour, while Y11 B11 FO is
    // mixed. R5 B5 would be mixed too, but its DOUBLE family keeps it from being looked at.
    const Tile okey = notation::OkeyTile("K11");
    constexpr auto SERIAL = PerSortType::SERIAL;
    constexpr auto NONE = PerType::NONE;
    constexpr auto RUN = PerType::CONSECUTIVE;
    constexpr auto SET = PerType::EQUAL_NUMBERS;
    const std::vector<KindCase> cases = {
        {"R5 B5 Y5", SERIAL, NONE, SET},
        {"R5 R6 R7", SERIAL, NONE, NONE},
        {"R5 R6 R7", SERIAL, RUN, RUN},
        {"ok ok R5", SERIAL, NONE, SET},
        {"R5 R5 R6", PerSortType::DOUBLE, NONE, NONE},
        {"R5 B5", PerSortType::DOUBLE, NONE, NONE},
        // An okey of another colour, or a false okey, inside a run.
        {"R5 ok R7", SERIAL, RUN, RUN},
        {"R5 R6 R7 ok", SERIAL, RUN, RUN},
        {"FO K12 K13", SERIAL, RUN, RUN},
        {"K9 K10 FO", SERIAL, NONE, NONE},
        {"Y11 B11 FO", SERIAL, NONE, SET},
    };
    CheckKinds(cases, okey, true);
    // Without flags the okey has to be recognised by its K11 face; otherwise R5 ok R7 would hold
    // red and black and turn into a set.
    CheckKinds(cases, okey, false);
}

TEST(BoardMeldKinds, OneBadMeldSkipsOnlyItself) {
    const Tile okey = notation::OkeyTile("K2");
    std::vector<Per> pers(4);
    // Melds that are not SERIAL are skipped at once, so without this the two NONE results below
    // would prove nothing.
    for (auto& p : pers) p.perType = PerSortType::SERIAL;
    pers[0].cards = notation::Row("R5 B5 Y5", okey);
    pers[1].cards = notation::Row("ok ok", okey);  // no plain tile
    // The colourless tile comes first and ends the check for this meld. Were it taken as the
    // meld's colour, the red 3 would differ from it and make the meld a set.
    pers[2].cards = {std::make_shared<Tile>(0, 0, TileType::NO_COLOR), std::make_shared<Tile>(3, 0, TileType::RED)};
    pers[3].cards = notation::Row("K9 Y9 R9", okey);
    HandRules::FindAndSetAllPerTypes(pers, okey);
    EXPECT_EQ(pers[0].perEqualConsequtiveType, PerType::EQUAL_NUMBERS);
    EXPECT_EQ(pers[1].perEqualConsequtiveType, PerType::NONE);
    EXPECT_EQ(pers[2].perEqualConsequtiveType, PerType::NONE);
    EXPECT_EQ(pers[3].perEqualConsequtiveType, PerType::EQUAL_NUMBERS);

    std::vector<Per> empty(1);
    empty[0].perType = PerSortType::SERIAL;
    HandRules::FindAndSetAllPerTypes(empty, okey);
    EXPECT_EQ(empty[0].perEqualConsequtiveType, PerType::NONE);
}

}  // namespace

namespace {

// Sets just the two fields the board methods read: grouping goes by boardSide, removal by index.
Per OnBoard(int index, int boardSide) {
    Per p;
    p.index = index;
    p.boardSide = boardSide;
    return p;
}

TEST(HandRulesBoards, BoardMeldsGroupByConsecutiveBoardSide) {
    struct Case {
        std::vector<int> sides;
        std::vector<std::vector<int>> groups;  // board sides per group
    } cases[] = {
        {{1, 1, 2, 1}, {{1, 1}, {2}, {1}}},
        {{-1, 3, 3}, {{3, 3}}},  // a meld of no board before any board joins nothing
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<Per> pers;
        for (int s : c.sides) pers.push_back(OnBoard(0, s));
        const auto groups = HandRules::SeperatePersBySide(pers);
        // Stops the test on a wrong count, since the loop below uses g to index the expected
        // groups as well.
        ASSERT_EQ(groups.size(), c.groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            std::vector<int> sides;
            for (const auto& p : groups[g]) sides.push_back(p.boardSide);
            EXPECT_EQ(sides, c.groups[g]);
        }
    }
}

TEST(HandRulesBoards, MeldsAlreadyShownAreDroppedInPlace) {
    // Index 5 stands twice, and both melds must go, not just the first match.
    std::vector<Per> pers = {OnBoard(2, 0), OnBoard(3, 0), OnBoard(5, 0), OnBoard(5, 0)};
    const int shown[] = {3, 5};
    auto& same = HandRules::RemovePersAlreadyOnBoard(pers, shown);
    EXPECT_EQ(&same, &pers);
    ASSERT_EQ(pers.size(), 1u);
    EXPECT_EQ(pers[0].index, 2);
}

}  // namespace
