/*
 * Holds ServerRules to hand-written tables, to a second plain reading of runs and sets, and to the
 * melds SortHelper lays, then tests the pairing and final totals of Agent. Tiles are written as
 * short names, with R5' as the other copy of R5, and the helpers turn them into tiles. Where a
 * false okey F appears, the number passed to the helper must be the okey's. The tables use a red 5
 * as okey, while the comparison with the search takes the okey of each deal.
 */
#include "tutorial/server/server_rules.hpp"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "rules/sort_helper.hpp"
#include "rules/testing/hands.hpp"
#include "tutorial/server/agent.hpp"
#include "tutorial/server/testing/server_fixture.hpp"

namespace {

using namespace Tutorial;
using server_testing::Meld;
using server_testing::Ptrs;
using server_testing::T;

// With the okey red 5 (false okeys carry 5).
const Tile kOkey(5, 0, TileType::RED);

// run and set are separate flags because one meld can be both: R5 K9 R5' reads as 8, 9, 10 and as
// three nines, worth 27 either way. Pairs score 0 here.
struct MeldCase {
    const char* tiles;
    bool run;
    bool set;
    bool pair;
    int points;
};

class MeldRulesTest : public ::testing::TestWithParam<MeldCase> {};

TEST_P(MeldRulesTest, KnowsRunsSetsPairsAndTheirPoints) {
    const MeldCase& c = GetParam();
    ServerRules rules(kOkey);
    // The 5 is the number given to false okeys and has to match kOkey, or F would not fill the gap
    // in R4 F R6.
    const auto tiles = Ptrs(c.tiles, 5);
    EXPECT_EQ(rules.IsValidConsecutivePer(tiles), c.run);
    EXPECT_EQ(rules.IsValidSameNumberPer(tiles), c.set);
    EXPECT_EQ(rules.IsValidDoublePer(tiles), c.pair);
    EXPECT_EQ(rules.CalculatePerTotal(tiles), c.points);
}

// An okey's place fixes the number it stands for, so order matters: B1 B2 R5 is 1 + 2 + 3 = 6,
// while R5 B1 B2 would need a 0 and B12 B13 R5 a 14. A pair is both copies of one face, or one
// okey beside a plain tile.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeldRulesTest,
    ::testing::Values(
        // The okey stands for the number it fills.
        MeldCase{"R5 B6 B7", true, false, false, 18}, MeldCase{"B12 B13 R5", false, false, false, 0},
        MeldCase{"R5 B1 B2", false, false, false, 0}, MeldCase{"B1 B2 R5", true, false, false, 6},
        MeldCase{"B4 R5' B6", true, false, false, 15},
        // Runs ascend, 13 is not followed by 1, colours do not mix.
        MeldCase{"B5 B4 B3", false, false, false, 0}, MeldCase{"B13 B1 B2", false, false, false, 0},
        MeldCase{"B3 B4 K5", false, false, false, 0}, MeldCase{"B11 B12 B13", true, false, false, 36},
        // A false okey is a plain red 5.
        MeldCase{"R4 F R6", true, false, false, 15}, MeldCase{"B4 F B6", false, false, false, 0},
        MeldCase{"F F'", false, false, true, 0}, MeldCase{"F R6 R7", true, false, false, 18},
        // Sets.
        MeldCase{"K7 Y7 K7'", false, false, false, 0}, MeldCase{"K7 Y7 R5", false, true, false, 21},
        MeldCase{"K7 Y7 B7 R7", false, true, false, 28}, MeldCase{"K7 Y7 B7 R7 R5", false, false, false, 0},
        MeldCase{"K5 Y5 F", false, true, false, 15},
        // One plain tile between okeys counts as a set.
        MeldCase{"R5 K9 R5'", true, true, false, 27},
        // Pairs.
        MeldCase{"R5 R5'", false, false, false, 0}, MeldCase{"R5 K2", false, false, true, 0},
        MeldCase{"B9 B9'", false, false, true, 0}, MeldCase{"B9 K9", false, false, false, 0},
        MeldCase{"B9 B9", false, false, false, 0}, MeldCase{"B9", false, false, false, 0}));

// An independent reading of the rules: a run is some ascending sequence
// of one colour within 1 to 13 that the okeys can fill; a set is three or four
// tiles of one number in different colours. Checked on every meld of up to
// four tiles drawn from a small pool around the edges of the numbers.
bool OracleRun(const std::vector<Tile>& m, const Tile& okey) {
    if (m.size() < 3) return false;
    // Tries each first number that keeps the last tile at 13 or below, so 1 to 11 for three tiles.
    // This bound stops an okey at the end from standing for 14.
    for (int start = 1; start + static_cast<int>(m.size()) - 1 <= 13; ++start) {
        TileType colour = TileType::NO_COLOR;
        bool fits = true;
        for (std::size_t i = 0; i < m.size() && fits; ++i) {
            const Tile& t = m[i];
            // An okey fits at any index and leaves the colour open: in R5 B6 B7 the colour comes
            // from B6, and start 5 fits.
            if (t.type != TileType::FALSE_OKEY && t.number == okey.number && t.type == okey.type) continue;
            const TileType c = t.type == TileType::FALSE_OKEY ? okey.type : t.type;
            if (colour == TileType::NO_COLOR) colour = c;
            fits = c == colour && t.number == start + static_cast<int>(i);
        }
        if (fits) return true;
    }
    return false;
}

// A repeated colour makes the set of colours smaller than the count of plain tiles: K7 Y7 K7' has
// two colours for three tiles, so it is refused. Okeys count towards the length only.
bool OracleSet(const std::vector<Tile>& m, const Tile& okey) {
    if (m.size() < 3 || m.size() > 4) return false;
    std::set<int> colours;
    int number = 0;
    int plain = 0;
    for (const Tile& t : m) {
        if (t.type != TileType::FALSE_OKEY && t.number == okey.number && t.type == okey.type) continue;
        if (number && t.number != number) return false;
        number = t.number;
        ++plain;
        // A false okey goes in under its own type, not the okey's colour. No clash is hidden by
        // that: a real tile of the okey's face was skipped above as a wildcard, and two false
        // okeys still share one type.
        colours.insert(static_cast<int>(t.type));
    }
    return static_cast<int>(colours.size()) == plain;
}

TEST(MeldRulesExhaustive, AgreeWithAPlainReadingOnEveryMeldOfASmallPool) {
    ServerRules rules(kOkey);
    // Both ends of the numbers, both okeys and both false okeys, with R4 and R6 as neighbours for
    // F. The 18 tiles give 4896 ordered melds of three and 73440 of four.
    const auto pool = server_testing::Tiles("R1 R2 R3 R12 R13 B1 B2 B3 B12 B13 K1 K12 R5 R5' F F' R4 R6", 5);
    int runs = 0, sets = 0;
    std::vector<Tile> meld;
    std::vector<bool> used(pool.size(), false);
    // Walks ordered choices, not combinations, because a run depends on the order of its tiles.
    // meld and used are shared by all depths, so each step is undone after the inner call returns.
    std::function<void()> walk = [&] {
        if (meld.size() >= 3) {
            TileList ptrs;
            for (const Tile& t : meld) ptrs.push_back(std::make_shared<Tile>(t));
            const bool run = OracleRun(meld, kOkey);
            const bool set = OracleSet(meld, kOkey);
            // A failed ASSERT returns from this call of walk only; the outer calls carry on with
            // other melds.
            ASSERT_EQ(rules.IsValidConsecutivePer(ptrs), run) << server_testing::Names(meld);
            ASSERT_EQ(rules.IsValidSameNumberPer(ptrs), set) << server_testing::Names(meld);
            runs += run;
            sets += set;
        }
        if (meld.size() == 4) return;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (used[i]) continue;
            used[i] = true;
            meld.push_back(pool[i]);
            walk();
            meld.pop_back();
            used[i] = false;
        }
    };
    walk();
    // Agreement alone would also hold if both sides refused everything, so these floors show that
    // valid melds were met. Orderings count separately: one set of three counts six times.
    EXPECT_GT(runs, 100);
    EXPECT_GT(sets, 10);
}

// The rules core's best-arrangement search and the server must agree: every
// meld the search lays is a valid run or set for the server, worth the values
// the search gave its tiles.
TEST(MeldRulesAgainstTheSearch, EveryMeldTheSearchFindsIsValidForTheServer) {
    hands::DealMaker maker(17);
    SortHelper search;
    int melds = 0;
    for (int deal = 0; deal < 300; ++deal) {
        hands::Deal d = deal % 2 ? maker.Random(21) : maker.Dense(22);
        const Tile okey(d.okey.number, 0, d.okey.type);
        ServerRules rules(okey);
        auto result = search.GetMaxSerialModels(d.cards, d.okey);
        // Gathers the tiles of each meld and sorts them by the value the search gave, because the
        // run check reads tiles in the order given. An okey standing for 5 thus lands between 4
        // and 6.
        std::stable_sort(result.begin(), result.end(), [](const CardModel& a, const CardModel& b) {
            return a.per != b.per ? a.per < b.per : a.tempNumber < b.tempNumber;
        });
        // The header has no step: j runs to one past the group that begins at i, and i = j moves
        // on. j passes at least the tile at i, so the loop ends.
        for (std::size_t i = 0; i < result.size();) {
            std::size_t j = i;
            while (j < result.size() && result[j].per == result[i].per) ++j;
            if (result[i].per != SortHelper::NONE_PER) {
                TileList tiles;
                int values = 0;
                for (std::size_t k = i; k < j; ++k) {
                    tiles.push_back(std::make_shared<Tile>(Agent::GetTile(result[k])));
                    values += result[k].tempNumber;
                }
                ASSERT_TRUE(rules.IsValidPer(tiles)) << "deal " << deal << " meld " << result[i].per;
                EXPECT_EQ(rules.CalculatePerTotal(tiles), values) << "deal " << deal << " meld " << result[i].per;
                ++melds;
            }
            i = j;
        }
    }
    EXPECT_GT(melds, 500);
}

TEST(PerKindRules, FollowTheOpeningKindsOfTheSeatAndTheTable) {
    using K = PerSortType;
    // Fields follow the argument order of CheckPerType. Once a seat has opened, its opening kind
    // decides: DOUBLE may not lay SERIAL, and SERIAL may lay DOUBLE only when doubleBoard is true.
    // For a seat still at NONE, the kind it is laying this turn decides in the same way.
    struct Case {
        K opened, requested;
        bool doubleBoard;
        K laying;
        GameError expected;
    } cases[] = {
        {K::DOUBLE, K::DOUBLE, false, K::DOUBLE, GameError::VALID},
        {K::DOUBLE, K::SERIAL, true, K::DOUBLE, GameError::CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE},
        {K::SERIAL, K::SERIAL, false, K::SERIAL, GameError::VALID},
        {K::SERIAL, K::DOUBLE, true, K::SERIAL, GameError::VALID},
        {K::SERIAL, K::DOUBLE, false, K::SERIAL, GameError::WRONG_PER_TYPE},
        {K::NONE, K::SERIAL, false, K::NONE, GameError::VALID},
        {K::NONE, K::DOUBLE, false, K::DOUBLE, GameError::VALID},
        {K::NONE, K::DOUBLE, true, K::SERIAL, GameError::VALID},
        {K::NONE, K::DOUBLE, false, K::SERIAL, GameError::WRONG_PER_TYPE},
        {K::NONE, K::SERIAL, false, K::DOUBLE, GameError::CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerRules::CheckPerType(c.opened, c.requested, c.doubleBoard, c.laying), c.expected)
            << static_cast<int>(c.opened) << " " << static_cast<int>(c.requested) << " " << c.doubleBoard << " "
            << static_cast<int>(c.laying);
    ServerRules rules(kOkey);
    // With NONE for both kinds the kind rules let the request through, so the tiles decide. B1 B2
    // B3 is a valid run, yet it is refused when asked for as a pair.
    EXPECT_EQ(rules.CheckPer(Ptrs("B1 B3 B4"), K::SERIAL, K::NONE, false, K::NONE), GameError::NOT_ORDERED);
    EXPECT_EQ(rules.CheckPer(Ptrs("B1 B2 B3"), K::DOUBLE, K::NONE, false, K::NONE), GameError::NOT_ORDERED);
    EXPECT_EQ(rules.CheckPer(Ptrs("B1 B1'"), K::DOUBLE, K::NONE, false, K::NONE), GameError::VALID);
}

struct PositionCase {
    const char* meld;
    PerSortType kind;
    const char* tile;
    std::vector<std::pair<UsableCardPositionType, int>> expected;
};

class UsablePositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(UsablePositionTest, OffersTheEndsOfRunsAndSetsAndTheOkeysATileCanReplace) {
    const auto& c = GetParam();
    ServerRules rules(kOkey);
    Per per = Meld(c.meld, c.kind, 5);
    // Two different values, neither of them 0, so that swapped or unset fields show up.
    per.boardSide = 2;
    per.index = 3;
    std::vector<std::pair<UsableCardPositionType, int>> got;
    for (const auto& p : rules.FindUsableCardPosition(per, T(c.tile, 5))) {
        EXPECT_EQ(p.boardIndex, 2);
        EXPECT_EQ(p.perIndex, 3);
        got.emplace_back(p.type, p.cardIndex);
    }
    EXPECT_EQ(got, c.expected);
}

using P = UsableCardPositionType;
// RIGHT carries the index after the last tile, LEFT carries 0 and SWAP_OKEY the okey's own index.
// SERIAL covers runs and sets alike. K7 Y7 R5 has room for a fourth tile, so B7 goes to the right
// and no swap is offered. The order of the positions is compared too.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsablePositionTest,
    ::testing::Values(PositionCase{"B3 B4 B5", PerSortType::SERIAL, "B6", {{P::RIGHT, 3}}},
                      PositionCase{"B3 B4 B5", PerSortType::SERIAL, "B2", {{P::LEFT, 0}}},
                      PositionCase{"B1 B2 B3", PerSortType::SERIAL, "B13", {}},
                      PositionCase{"B3 R5 B5", PerSortType::SERIAL, "B4", {{P::SWAP_OKEY, 1}}},
                      // The okey itself goes to the ends only.
                      PositionCase{"B3 B4 B5", PerSortType::SERIAL, "R5'", {{P::RIGHT, 3}, {P::LEFT, 0}}},
                      PositionCase{"K7 Y7 B7", PerSortType::SERIAL, "R7", {{P::RIGHT, 3}}},
                      PositionCase{"K7 Y7 B7 R7", PerSortType::SERIAL, "R7'", {}},
                      // A set of four gives its okey only to a tile that keeps it a set of four.
                      PositionCase{"K7 Y7 B7 R5", PerSortType::SERIAL, "R7", {{P::SWAP_OKEY, 3}}},
                      PositionCase{"K7 Y7 R5", PerSortType::SERIAL, "B7", {{P::RIGHT, 3}}},
                      PositionCase{"K9 R5", PerSortType::DOUBLE, "K9'", {{P::SWAP_OKEY, 1}}},
                      PositionCase{"K9 R5", PerSortType::DOUBLE, "K8", {}},
                      PositionCase{"K9 K9'", PerSortType::DOUBLE, "K9", {}}));

TEST(FinalTotals, CountTheHandPenaltiesAndTheOpening) {
    ServerRules rules(kOkey);
    struct Case {
        const char* hand;
        int opening;
        PerSortType kind;
        int penalties;
        int expected;
    } cases[] = {
        {"", 120, PerSortType::SERIAL, 0, -101},       // finished
        {"", 120, PerSortType::SERIAL, 1, 0},          // finished with a penalty
        {"B3 K4", 0, PerSortType::NONE, 2, 202},       // never opened, whatever the penalties
        {"R5 B5", 6, PerSortType::DOUBLE, 0, 212},     // an okey and a 5, doubled for pairs
        {"B3 K4", 105, PerSortType::SERIAL, 1, 108},   // points plus 101 a penalty
    };
    // The sums behind the table: -101 + 101 = 0 for finishing with one penalty, (101 + 5) * 2 =
    // 212 for pairs, and 3 + 4 + 101 = 108 for the last row.
    for (const auto& c : cases) {
        Agent a;
        a.Tiles = server_testing::Tiles(c.hand);
        a.OpeningTotal = c.opening;
        a.PerType = c.kind;
        a.punishCount = c.penalties;
        EXPECT_EQ(a.GetFinalTotal(rules), c.expected) << c.hand;
    }
}

TEST(RobotPairs, PairPlainTilesFirstThenOkeysWithTheHighestLooseTiles) {
    const Tile okey(5, 0, TileType::RED);
    auto records = Agent::RecordsOf(server_testing::Tiles("B3 K9 R5 B3' F K2 K9' F' Y13 R5'", 5), okey);
    // The input is mixed on purpose of order: the test compares the sequence of the pairs and also
    // which tile comes first in each.
    const auto pairs = Agent::FindDoubles(records, Agent::OkeyRecord(okey));
    std::vector<std::string> names;
    for (const auto& p : pairs)
        names.push_back(server_testing::Name(Agent::GetTile(p[0])) + "+" + server_testing::Name(Agent::GetTile(p[1])));
    // Highest number first; the false okeys pair only with each other; the
    // two okeys take the highest free tiles (Y13, then K2).
    EXPECT_EQ(names, (std::vector<std::string>{"K9+K9'", "F+F'", "B3+B3'", "R5+Y13", "R5'+K2"}));
}

}  // namespace
