/*
 * Runs the finder on rows written as short texts and compares the melds it returns, once their
 * okeys are valued, with melds written in the same notation. Row builds the tiles, Scan searches
 * and then values, and Describe and Values turn each meld back into text. The tests for single
 * rules call the finder's methods directly on melds built by hand. The last test draws thousands
 * of random rows and checks properties of the melds instead of fixed answers.
 */
#include "rules/per_manager.hpp"

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "rules/testing/notation.hpp"

namespace {

using notation::Describe;
using notation::Row;
using notation::Values;

// Both texts are read by position: for "R5 ok R7" the values are "5 6 7", so the second value is
// what the okey stands for.
struct ExpectedPer {
    std::string tiles;
    PerType kind;
    IncreaseType direction;
    std::string values;
};

// The melds are listed from left to right, because they are compared by index. The points cover
// the whole row: a run 5 6 7 and three nines give 18 + 27 = 45.
struct RowCase {
    std::string row;
    std::vector<ExpectedPer> melds;
    int points;
};

// Melds of one row after the values are given, as the rack computes them.
std::vector<Per> Scan(PerManager& finder, const std::vector<Tile::Ptr>& row, const Tile& okey) {
    // The search comes first because the values are worked out per meld. Melds and row share their
    // tiles, so valuing the melds also changes valueInPer in the row.
    auto pers = finder.FindPersInHand(row, okey, PerSortType::SERIAL);
    PerManager::SetOkeyValuesInPers(pers);
    return pers;
}

void ExpectMelds(const RowCase& c, const Tile& okey) {
    SCOPED_TRACE(c.row);
    // A new finder for each row keeps the search mode left by one row from reaching the next.
    PerManager finder;
    const auto row = Row(c.row, okey);
    const auto pers = Scan(finder, row, okey);
    // This has to stop the function on a mismatch, since the loop below uses one index for both
    // lists. It leaves this row only; the caller goes on with its next row.
    ASSERT_EQ(pers.size(), c.melds.size());
    for (std::size_t i = 0; i < pers.size(); ++i) {
        EXPECT_EQ(Describe(pers[i]), c.melds[i].tiles);
        EXPECT_EQ(pers[i].GetPerType(), c.melds[i].kind) << c.melds[i].tiles;
        EXPECT_EQ(pers[i].GetIncreaseType(), c.melds[i].direction) << c.melds[i].tiles;
        EXPECT_EQ(Values(pers[i]), c.melds[i].values);
        // Melds of the serial search carry no sort type; the pairs test expects DOUBLE instead.
        EXPECT_EQ(pers[i].GetPerSortType(), PerSortType::NONE);
    }
    // The total is taken after valuing, so an okey counts as the tile it replaces: "ok R5 R6"
    // gives 4 + 5 + 6 = 15.
    EXPECT_EQ(PerManager::FindPerTotal(pers), c.points);
}

constexpr auto RUN = PerType::CONSECUTIVE;
constexpr auto SET = PerType::EQUAL_NUMBERS;
constexpr auto NO_KIND = PerType::NONE;
constexpr auto UP = IncreaseType::POSITIVE;
constexpr auto DOWN = IncreaseType::NEGATIVE;
// Sets have no direction. Neither has "ok ok R5", where a single plain tile cannot tell a run from
// a set and all three tiles count 5.
constexpr auto FLAT = IncreaseType::NONE;

TEST(PerManagerSerial, WorkedRows) {
    const Tile okey = notation::OkeyTile("R2");
    // The rows pin down the limits of the search: numbers do not wrap from 13 to 1, a set stops at
    // four tiles, and a repeated colour ends it. In "R5 B5 R5 Y5" the second R5 cannot join the
    // first, so the set starts at B5.
    const std::vector<RowCase> cases = {
        {"R5 R6 R7 R8", {{"R5 R6 R7 R8", RUN, UP, "5 6 7 8"}}, 26},
        {"R8 R7 R6", {{"R8 R7 R6", RUN, DOWN, "8 7 6"}}, 21},
        {"R5 ok R7", {{"R5 ok R7", RUN, UP, "5 6 7"}}, 18},
        {"R5 ok ok R8", {{"R5 ok ok R8", RUN, UP, "5 6 7 8"}}, 26},
        {"ok R5 R6", {{"ok R5 R6", RUN, UP, "4 5 6"}}, 15},
        {"R9 ok R5 R6 R7", {{"ok R5 R6 R7", RUN, UP, "4 5 6 7"}}, 22},
        {"R5 R6 ok R9", {{"R5 R6 ok", RUN, UP, "5 6 7"}}, 18},
        {"R12 R13 ok", {}, 0},
        {"ok R12 R13", {{"ok R12 R13", RUN, UP, "11 12 13"}}, 36},
        {"K12 K13 K1", {}, 0},
        {"R4 R5 R4 R3", {{"R5 R4 R3", RUN, DOWN, "5 4 3"}}, 12},
        {"R5 B5 ok Y5 K5", {{"R5 B5 ok Y5", SET, FLAT, "5 5 5 5"}}, 20},
        {"R5 B5 R5 Y5", {{"B5 R5 Y5", SET, FLAT, "5 5 5"}}, 15},
        {"R1 R2 R3 B3 Y3 K3", {{"R1 R2 R3", RUN, UP, "1 2 3"}, {"B3 Y3 K3", SET, FLAT, "3 3 3"}}, 15},
        {"B5 Y5 R5 R6 R7", {{"B5 Y5 R5", SET, FLAT, "5 5 5"}}, 15},
        {"ok B5 Y5", {{"ok B5 Y5", SET, FLAT, "5 5 5"}}, 15},
        {"R11 R12 R13 ok B5 Y5", {{"R11 R12 R13", RUN, UP, "11 12 13"}}, 36},
        {"ok ok R5", {{"ok ok R5", NO_KIND, FLAT, "5 5 5"}}, 15},
    };
    for (const auto& c : cases) ExpectMelds(c, okey);
}

// An okey never stands for a number outside 1 to 13, and a gap an okey
// opened does not outlive it.
TEST(PerManagerSerial, OkeysStayWithinTheNumbers) {
    const Tile okey = notation::OkeyTile("R2");
    // In "ok ok R2 R3" the nearer okey stands for 1 and the other would need 0, so it stays out
    // and the points are 1 + 2 + 3 = 6. Falling towards 1 there is room for both: "ok ok R2 R1"
    // reads 4 3 2 1.
    const std::vector<RowCase> cases = {
        {"ok R1 R2", {}, 0},
        {"ok R13 R12", {}, 0},
        {"ok R13 R12 R11", {{"R13 R12 R11", RUN, DOWN, "13 12 11"}}, 36},
        {"R11 R12 ok ok", {{"R11 R12 ok", RUN, UP, "11 12 13"}}, 36},
        {"ok ok R1 R2", {}, 0},
        {"ok ok R2 R3", {{"ok R2 R3", RUN, UP, "1 2 3"}}, 6},
        {"ok ok R2 R1", {{"ok ok R2 R1", RUN, DOWN, "4 3 2 1"}}, 10},
        {"K1 K2 ok Y2 Y4 Y5", {{"K1 K2 ok", RUN, UP, "1 2 3"}}, 6},
    };
    for (const auto& c : cases) ExpectMelds(c, okey);
}

TEST(PerManagerSerial, GroupsAndRowEdges) {
    const Tile okey = notation::OkeyTile("R2");
    // An empty slot parts the row even where the numbers would go on: "R5 R6 _ R7" holds a group
    // of two and a group of one, and neither is long enough.
    const std::vector<RowCase> cases = {
        {"_ _ _ _", {}, 0},
        {"R5 R6 _ R7 R8 _ B9 Y9", {}, 0},
        // A group closed by the row's end counts like any other.
        {"_ _ _ _ _ _ _ _ _ _ _ _ _ B9 Y9 K9", {{"B9 Y9 K9", SET, FLAT, "9 9 9"}}, 27},
        {"R5 ok R7 _ B9 Y9 K9", {{"R5 ok R7", RUN, UP, "5 6 7"}, {"B9 Y9 K9", SET, FLAT, "9 9 9"}}, 45},
        {"R5 R6 _ R7", {}, 0},
    };
    for (const auto& c : cases) ExpectMelds(c, okey);
}

TEST(PerManagerSerial, FalseOkeyTakesTheOkeysFace) {
    const Tile okey = notation::OkeyTile("R2");
    PerManager finder;
    // With R2 as okey the false okey reads as a red 2, which completes 1 2 3. Its type in the row
    // changes to red while isFalseJoker stays set, so it can still be told from a real red 2.
    const auto row = Row("R1 FO R3", okey);
    const auto pers = Scan(finder, row, okey);
    ASSERT_EQ(pers.size(), 1u);
    EXPECT_EQ(Values(pers[0]), "1 2 3");
    EXPECT_EQ(row[1]->type, TileType::RED);
    EXPECT_TRUE(row[1]->isFalseJoker);
    EXPECT_EQ(pers[0].GetPerType(), RUN);
}

TEST(PerManagerSerial, MeldsHoldTheRowsOwnTiles) {
    const Tile okey = notation::OkeyTile("R2");
    PerManager finder;
    const auto row = Row("R5 ok R7", okey);
    const auto pers = Scan(finder, row, okey);
    ASSERT_EQ(pers.size(), 1u);
    // The pointers are compared, not the faces: a copy of the okey would pass a comparison by
    // face, but its value would not show up in the row below.
    EXPECT_EQ(pers[0].cards[1].get(), row[1].get());
    EXPECT_EQ(row[1]->valueInPer, 6);
}

TEST(PerManagerSerial, NotUniqueKeepsNothing) {
    const Tile okey = notation::OkeyTile("R2");
    PerManager finder;
    EXPECT_TRUE(finder.FindSerialPers(Row("R5 R6 R7", okey), okey, false).empty());
    Per candidate;
    candidate.cards = Row("R5 R6 R7", okey);
    std::vector<Per> kept;
    // ControlAndAdd takes no mode of its own; it goes by the one the finder holds, which is false
    // here. So even a plain run of three is turned away.
    finder.ControlAndAdd(candidate, kept);
    EXPECT_TRUE(kept.empty());
}

TEST(PerManagerSerial, KeepRuleLeavesASharedTileInTheEarlierMeld) {
    const Tile okey = notation::OkeyTile("R2");
    PerManager finder;
    const auto row = Row("R5 R6 R7 B9", okey);
    ASSERT_EQ(finder.FindSerialPers(row, okey, true).size(), 1u);  // sets unique
    std::vector<Per> kept(1);
    // row[2] is one tile held by both the kept meld and the candidate. The candidate has to give
    // it up, and the B9 left over is too little to be kept.
    kept[0].cards = {row[0], row[1], row[2]};
    Per candidate;
    candidate.cards = {row[2], row[3]};
    finder.ControlAndAdd(candidate, kept);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(Describe(candidate), "B9");
}

TEST(PerManagerValues, OkeyValues) {
    const Tile okey = notation::OkeyTile("R2");
    struct Case {
        std::string meld;
        std::string values;
    };
    // The melds are valued without a search before it. Two plain tiles fix the step: from R5 R6
    // the okeys in front count down to 4 and 3, while B7 and K7 share a number and make the okey a
    // 7.
    const std::vector<Case> cases = {
        {"R8 ok R6", "8 7 6"},
        {"ok ok R5 R6", "3 4 5 6"},
        {"R5 ok ok R8", "5 6 7 8"},
        {"B7 ok K7", "7 7 7"},
        {"ok R5", "2 5"},  // two tiles: not valued
    };
    for (const auto& c : cases) {
        std::vector<Per> pers(1);
        pers[0].cards = Row(c.meld, okey);
        PerManager::SetOkeyValuesInPers(pers);
        EXPECT_EQ(Values(pers[0]), c.values) << c.meld;
    }
}

// Tiles of server melds may carry any number.
TEST(PerManagerValues, NumbersAtTheEndsOfAnInt) {
    const Tile okey = notation::OkeyTile("R2");
    std::vector<Per> pers(1);
    pers[0].cards = Row("ok R5 R6", okey);
    pers[0].cards[1]->valueInPer = std::numeric_limits<int>::min();
    pers[0].cards[2]->valueInPer = std::numeric_limits<int>::max();
    PerManager::SetOkeyValuesInPers(pers);
    // The okey in front of the smallest int is expected to stay there instead of wrapping round to
    // a large number. In the score, min + max is -1, so the sum is one below the range and is held
    // at min.
    EXPECT_EQ(pers[0].cards[0]->valueInPer, std::numeric_limits<int>::min());
    EXPECT_EQ(pers[0].GetScore(), std::numeric_limits<int>::min());  // min + min + max, kept within an int
}

TEST(PerManagerValues, MeldWithoutPlainTileIsLeftAlone) {
    const Tile okey = notation::OkeyTile("R2");
    std::vector<Per> pers(1);
    // With no plain tile there is neither a number nor a direction to count from, so each okey
    // keeps the 2 of its own face.
    pers[0].cards = Row("ok ok ok", okey);
    PerManager::SetOkeyValuesInPers(pers);
    EXPECT_EQ(Values(pers[0]), "2 2 2");
}

TEST(PerManagerPairs, AdjacentPairs) {
    const Tile okey = notation::OkeyTile("R2");
    struct Case {
        std::string row;
        std::vector<std::string> pairs;
    };
    // Pairs are taken greedily from the left. In "ok R5 R5" the okey uses up the first R5 and the
    // second finds no partner, while four K3 give two pairs. Two okeys alone make no pair, but two
    // false okeys do.
    const std::vector<Case> cases = {
        {"", {}},
        {"R5 R5", {"R5 R5"}},
        {"ok R5 R5", {"ok R5"}},
        {"FO FO", {"FO FO"}},
        {"ok ok", {}},
        {"R5 B5", {}},
        {"R5 _ R5", {}},
        {"K3 K3 K3 K3 Y1", {"K3 K3", "K3 K3"}},
        {"B9 ok ok B9", {"B9 ok", "ok B9"}},
    };
    for (const auto& c : cases) {
        const auto row = Row(c.row, okey);
        PerManager finder;
        const auto pairs = finder.FindPersInHand(row, okey, PerSortType::DOUBLE);
        ASSERT_EQ(pairs.size(), c.pairs.size()) << c.row;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(Describe(pairs[i]), c.pairs[i]) << c.row;
            EXPECT_EQ(pairs[i].GetPerSortType(), PerSortType::DOUBLE);
        }
    }
}

// Any row, any okey: every meld kept is made of adjacent tiles of the row,
// no tile is in two melds, and once valued each meld is a run or a set.
TEST(PerManagerSerial, RandomRowsGiveValidMelds) {
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 rng(20240607);
    std::vector<Tile> deck;
    for (int bucket = 0; bucket < 2; ++bucket) {
        for (int colour = 0; colour < 4; ++colour) {
            for (int number = 1; number <= 13; ++number) deck.emplace_back(number, bucket, static_cast<TileType>(colour));
        }
        deck.emplace_back(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY);
    }
    PerManager finder;
    for (int round = 0; round < 4000; ++round) {
        // Dense rows: few numbers, few colours.
        const int low = std::uniform_int_distribution<int>(1, 9)(rng);
        // Odd rounds draw from five numbers, from low to low + 4, and even rounds from low up to
        // 13. As low is at most 9, the narrow range lies within 1 to 13 as well.
        const int width = round % 2 ? 5 : 13;
        const Tile okey = [&] {
            Tile o(std::uniform_int_distribution<int>(1, 13)(rng), 1,
                   static_cast<TileType>(std::uniform_int_distribution<int>(0, 3)(rng)));
            o.isOkey = true;
            return o;
        }();
        std::vector<Tile::Ptr> row(16);
        std::shuffle(deck.begin(), deck.end(), rng);
        std::size_t next = 0;
        for (auto& slot : row) {
            // About one slot in six stays empty, which breaks the row into groups.
            if (std::uniform_int_distribution<int>(0, 5)(rng) == 0) continue;
            while (next < deck.size()) {
                const Tile& d = deck[next++];
                if (d.type != TileType::FALSE_OKEY && (d.number < low || d.number >= low + width)) continue;
                // The row gets copies because the finder writes into its tiles; the deck must stay
                // as it was for later rounds.
                auto t = std::make_shared<Tile>(d);
                if (t->type == TileType::FALSE_OKEY) {
                    t->isFalseJoker = true;
                    t->number = okey.number;
                }
                // The false okey has the okey's number by now but not its type, so it is not
                // marked as an okey and counts as a plain tile in the checks below.
                t->isOkey = t->number == okey.number && t->type == okey.type;
                t->valueInPer = t->number;
                slot = std::move(t);
                break;
            }
        }
        auto pers = Scan(finder, row, okey);
        // The set spans all melds of the row, so a second insert of the same tile fails whether it
        // comes from this meld or an earlier one.
        std::set<const Tile*> used;
        for (const auto& per : pers) {
            SCOPED_TRACE(Describe(per) + " values " + Values(per));
            ASSERT_GE(per.cards.size(), 3u);
            // Adjacent in the row, in row order.
            const auto at = std::find(row.begin(), row.end(), per.cards.front()) - row.begin();
            for (std::size_t i = 0; i < per.cards.size(); ++i) {
                ASSERT_LT(static_cast<std::size_t>(at) + i, row.size());
                ASSERT_EQ(row[static_cast<std::size_t>(at) + i], per.cards[i]);
                ASSERT_TRUE(used.insert(per.cards[i].get()).second);
            }
            std::vector<int> values;
            std::set<TileType> colours;
            int plain = 0;
            for (const auto& t : per.cards) {
                ASSERT_GE(t->valueInPer, 1);
                ASSERT_LE(t->valueInPer, 13);
                values.push_back(t->valueInPer);
                if (!t->isOkey) {
                    colours.insert(t->type);
                    ++plain;
                }
            }
            // As many colours as plain tiles means that no colour repeats. Okeys are left out of
            // that count, since their own colour says nothing about the one they stand for.
            const bool set = std::all_of(values.begin(), values.end(), [&](int v) { return v == values[0]; }) &&
                             static_cast<int>(colours.size()) == plain && per.cards.size() <= 4;
            bool run = colours.size() == 1;
            // The first two values give the direction, and every later step must equal it: 8 7 6
            // has step -1 throughout.
            const int step = values[1] - values[0];
            for (std::size_t i = 1; i < values.size(); ++i) run = run && (step == 1 || step == -1) && values[i] - values[i - 1] == step;
            EXPECT_TRUE(set || run);
        }
    }
}

}  // namespace
