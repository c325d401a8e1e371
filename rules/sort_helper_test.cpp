/*
 * Checks the arrangement search on small hands whose melds can be worked out by hand, from single
 * building blocks up to the chosen best result. Records turns a hand text into records, a pointer
 * list and, through SetTempNumbers, the search values. Block tests then mostly call Clear, run a
 * block, take the loose records anew and pass them to the next block; melds are read from the
 * instance's `currentPers`, loose tiles from the list. RunCase drives one case on a fresh
 * instance, and the tests of the final choice call the const entry points on plain hands.
 */
#include "rules/sort_helper.hpp"

#include <algorithm>
#include <limits>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "rules/testing/meld_check.hpp"
#include "rules/testing/notation.hpp"

namespace {

using notation::Cards;
using notation::OkeyRecord;

// Records of a hand with the search values given, and the list the blocks
// work on.
struct Records {
    // `list` holds pointers into `own`, so `own` may not grow after construction, and a copy of
    // this struct would still point at the records of the first one.
    std::vector<CardModel> own;
    CardList list;

    Records(std::string_view text, const CardModel& okey, SortHelper& search) : own(Cards(text, okey)) {
        for (auto& c : own) list.push_back(&c);
        search.SetTempNumbers(list, okey);
    }
    Records(std::string_view text, std::string_view okeyFace, SortHelper& search)
        : Records(text, OkeyRecord(okeyFace), search) {}

    CardModel& operator[](std::size_t i) { return own[i]; }
};

std::string Names(const CardList& list) {
    std::string s;
    for (const CardModel* c : list) s += (s.empty() ? "" : " ") + notation::Describe(*c);
    return s;
}

std::string Values(const CardList& list) {
    std::string s;
    for (const CardModel* c : list) s += (s.empty() ? "" : " ") + std::to_string(c->tempNumber);
    return s;
}

// An entry whose records no longer share one identity is left out, since it has stopped being a
// meld. The text follows the order of `currentPers`, so tests also see which place a rebuilt meld
// takes.
std::string Melds(const SortHelper& search) {
    std::string s;
    for (const auto& m : search.currentPers) {
        if (!SortHelper::IsIntactPer(m)) continue;
        s += (s.empty() ? "" : " | ") + Names(m);
    }
    return s;
}

std::string Loose(const CardList& list) { return Names(SortHelper::GetCardsBelongToNoPer(list)); }

class SortHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = spdlog::get_level();
        spdlog::set_level(spdlog::level::off);  // "change 5" on every okey placement
    }
    // The level is global to the process, so it is put back for tests that run later.
    void TearDown() override { spdlog::set_level(level_); }

    SortHelper search;

private:
    spdlog::level::level_enum level_ = spdlog::level::info;
};

// ------------------------------------------------------------ records

TEST_F(SortHelperTest, SetTempNumbers) {
    Records r("R7 FO K3 R7", "R7", search);
    EXPECT_TRUE(r[0].okey);
    EXPECT_EQ(r[0].tempNumber, 0);
    EXPECT_FALSE(r[1].okey);
    EXPECT_EQ(r[1].tempNumber, 7);
    EXPECT_EQ(r[1].tempType, TileType::RED);
    EXPECT_EQ(r[2].tempNumber, 3);
    EXPECT_EQ(r[2].tempType, TileType::BLACK);
    EXPECT_EQ(search.okeyCount, 2);
    for (const auto& c : r.own) {
        EXPECT_EQ(c.per, "none");
        EXPECT_EQ(c.persize, 0);
    }
    // The caller's okey flag is not believed.
    r[2].okey = true;
    search.SetTempNumbers(r.list, OkeyRecord("R7"));
    EXPECT_FALSE(r[2].okey);
}

TEST_F(SortHelperTest, ClearSortsByValueThenColourAndResetsTheCase) {
    Records r("B5 R5 K2 R7", "K13", search);
    search.FindConsecutiveBlock(r.list, false, false);
    // The next identity is numbered one above `perID`, so without the reset in Clear it would
    // carry a 5 and not be `a_1`.
    search.perID = 4;
    search.Clear(r.list);
    EXPECT_EQ(Names(r.list), "K2 R5 B5 R7");
    EXPECT_TRUE(search.currentPers.empty());
    EXPECT_EQ(search.perID, 0);
    EXPECT_EQ(search.GeneratePerID(), "a_1");
    for (const CardModel* c : r.list) {
        EXPECT_EQ(c->persize, 1);
        EXPECT_EQ(c->perGroup, PerType::NONE);
    }
}

// ------------------------------------------------------------ blocks

TEST_F(SortHelperTest, RunsBlock) {
    struct Case {
        bool minper;
        bool reverse;
        std::string melds;
        std::string loose;
    };
    // One hand, three ways. The second R4 is passed over and does not end the run. `minper` stops
    // at three tiles, so R6 stays loose; `reverse` builds from the top, 6 5 4, and leaves the list
    // itself in falling order, which is why the loose tiles then read R4 R3.
    const std::vector<Case> cases = {
        {false, false, "R3 R4 R5 R6", "R4"},
        {true, false, "R3 R4 R5", "R4 R6"},
        {true, true, "R6 R5 R4", "R4 R3"},
    };
    for (const auto& c : cases) {
        SortHelper s;
        Records r("R3 R4 R4 R5 R6", "K13", s);
        s.Clear(r.list);
        s.FindConsecutiveBlock(r.list, c.minper, c.reverse);
        EXPECT_EQ(Melds(s), c.melds);
        EXPECT_EQ(Loose(r.list), c.loose);
        ASSERT_EQ(s.currentPers.size(), 1u);
        EXPECT_TRUE(s.currentPers[0].back()->perjump);
        EXPECT_EQ(s.currentPers[0].front()->persize, static_cast<int>(s.currentPers[0].size()));
        EXPECT_EQ(s.currentPers[0].front()->per, "a_1");
    }
}

// The search keeps the identities of its own copies as keys only; the
// blocks run on a caller's records after a search on the same thread must
// still write the texts.
TEST_F(SortHelperTest, BlocksWriteIdentityTextsAfterASearch) {
    SortHelper s;
    const CardModel okey = OkeyRecord("K13");
    const auto hand = Cards("R3 R4 R5 B7 Y7 K7 B9", okey);
    const auto best = s.FindBestCase(hand, okey);
    ASSERT_EQ(best.cards.size(), hand.size());
    EXPECT_EQ(best.cards.front().per, "a_1");
    Records r("R3 R4 R5 B9", okey, s);
    s.Clear(r.list);
    s.FindConsecutiveBlock(r.list, false, false);
    EXPECT_EQ(Melds(s), "R3 R4 R5");
    for (const CardModel* c : s.currentPers.at(0)) EXPECT_EQ(c->per, "a_1");
    s.ClearCards(r.list);
    for (const CardModel* c : r.list) EXPECT_EQ(c->per, "none");
}

TEST_F(SortHelperTest, RunsBlockLeavesOkeysOutAndBreaksAtColours) {
    // K1 K2 K3 looks like a run, but K2 is the okey and this block uses plain tiles. K1 cannot
    // follow R13 either, because the colour changes there.
    Records r("R12 R13 K1 K2 K3 R11", "K2", search);
    search.Clear(r.list);
    search.FindConsecutiveBlock(r.list, false, false);
    EXPECT_EQ(Melds(search), "R11 R12 R13");
    EXPECT_EQ(Loose(r.list), "K1 K3 ok");
}

TEST_F(SortHelperTest, SetsBlock) {
    struct Case {
        std::string hand;
        std::string melds;
        std::string loose;
    };
    // A set stops at three colours here: of R5 K5 Y5 B5 the B5 stays loose, and
    // FindPerForRemainings can add it later. R5 R5 K5 has two colours and gives nothing; in the
    // last hand the second R5 is left over while both sets are found.
    const std::vector<Case> cases = {
        {"R5 K5 Y5 B5", "R5 K5 Y5", "B5"},
        {"R5 R5 K5", "", "R5 K5 R5"},
        {"R5 K5 R5 Y5 B9 K9 Y9", "R5 K5 Y5 | K9 Y9 B9", "R5"},
    };
    for (const auto& c : cases) {
        SortHelper s;
        Records r(c.hand, "K13", s);
        s.Clear(r.list);
        s.FindSameNumberBlock(r.list);
        EXPECT_EQ(Melds(s), c.melds) << c.hand;
        EXPECT_EQ(Loose(r.list), c.loose) << c.hand;
    }
}

TEST_F(SortHelperTest, FindPossibleTotal) {
    struct Case {
        std::string cards;
        PerType kind;
        bool between;
        int okeyIndex;
        int okeyValue;
        int total;
    };
    // R4 R5 takes the okey behind it as a 6: 4 + 5 + 6 = 15. Behind R12 R13 it would be a 14, so
    // it goes in front: 11 + 12 + 13 = 36. With `between` set, R4 R6 gets a 5 at index 1. A single
    // tile cannot become a meld with one okey, and its total is 0.
    const std::vector<Case> cases = {
        {"R4 R5", PerType::CONSECUTIVE, false, 2, 6, 15},
        {"R12 R13", PerType::CONSECUTIVE, false, 0, 11, 36},
        {"R4 R6", PerType::CONSECUTIVE, true, 1, 5, 15},
        {"R9 K9", PerType::EQUAL_NUMBERS, false, 2, 9, 27},
        {"R9", PerType::CONSECUTIVE, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Records r(c.cards, "K13", search);
        PossiblePer p;
        p.cards = r.list;
        p.pertype = c.kind;
        p.between = c.between;
        SortHelper::FindPossibleTotal(p);
        EXPECT_EQ(p.okeyIndex, c.okeyIndex) << c.cards;
        EXPECT_EQ(p.okeyValue, c.okeyValue) << c.cards;
        EXPECT_EQ(p.total, c.total) << c.cards;
    }
}

TEST_F(SortHelperTest, PossibleConsecutive) {
    struct Expected {
        std::string cards;
        int total;
    };
    struct Case {
        std::string hand;
        std::vector<Expected> candidates;
    };
    // In the first hand an okey 5 joins R3 R4 and R6 R7 for 3 + 4 + 5 + 6 + 7 = 25, and an okey 8
    // joins R6 R7 and R9 for 30; R6 and R7 are in both candidates, so using one can spoil the
    // other. The second hand shows that the list may hold entries with total 0. In the third the
    // extra R5 is dropped: 5 + 6 + 7 + 8 = 26.
    const std::vector<Case> cases = {
        {"R3 R4 R6 R7 R9", {{"R3 R4 R6 R7", 25}, {"R6 R7 R9", 30}}},
        {"R3 R4 R8 R9 K5", {{"R3 R4", 12}, {"R3 R4", 0}, {"R8 R9", 27}, {"K5", 0}}},
        {"R5 R5 R6 R8", {{"R5 R6 R8", 26}}},
    };
    for (const auto& c : cases) {
        SortHelper s;
        Records r(c.hand, "K13", s);
        const auto candidates = s.PossibleConsecutive(r.list);
        ASSERT_EQ(candidates.size(), c.candidates.size()) << c.hand;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(Names(candidates[i].cards), c.candidates[i].cards) << c.hand;
            EXPECT_EQ(candidates[i].total, c.candidates[i].total) << c.hand;
        }
    }
    SortHelper s;
    Records r("R3 R4 R6 R7 R9", "K13", s);
    const auto candidates = s.PossibleConsecutive(r.list);
    EXPECT_TRUE(candidates[0].between);
    EXPECT_EQ(candidates[0].okeyIndex, 2);
    EXPECT_EQ(candidates[0].okeyValue, 5);
    EXPECT_EQ(candidates[1].okeyValue, 8);
    // The last R5 has a copy at index 1 in the sorted list: the candidate
    // holds the second copy.
    Records copies("R5 R5 R6 R8", "K13", s);
    EXPECT_EQ(s.PossibleConsecutive(copies.list)[0].cards[0]->bucket, 1);
}

TEST_F(SortHelperTest, CandidatesUseTheOkeyCountAsLastCounted) {
    Records r("R3 R4 R5", "K13", search);
    // This must come after the records are made, as SetTempNumbers has just set the count to 0.
    // The leftover 1 shapes the result: the candidate is the pair R3 R4, although R5 is in the
    // hand to complete it.
    search.okeyCount = 1;  // left over from an earlier step
    const auto candidates = search.PossibleConsecutive(r.list);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(Names(candidates[0].cards), "R3 R4");
}

TEST_F(SortHelperTest, PossibleEquals) {
    Records r("K9 R9 R9 Y9 R4", "K13", search);
    const auto candidates = search.PossibleEquals(r.list);
    // Tiles of different colours pair up in colour order, so K9 is in both candidates; the second
    // R9 and the lone R4 add none. Two 9s and the okey make 27.
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(Names(candidates[0].cards), "R9 K9");
    EXPECT_EQ(Names(candidates[1].cards), "K9 Y9");
    EXPECT_EQ(candidates[0].total, 27);
}

TEST_F(SortHelperTest, OkeyJoinsTheBestCandidate) {
    // Two places compete for the okey B1: R4 R5 would give 15, K9 Y9 gives 27 and wins. The meld
    // built around the okey gets a `b_` identity, and `okeyCount` drops to 0 once the okey is
    // used.
    Records r("R4 R5 K9 Y9 B1", "B1", search);
    search.Clear(r.list);
    CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
    search.FindPerForOkey(loose);
    EXPECT_EQ(Melds(search), "K9 Y9 ok");
    EXPECT_EQ(Values(search.currentPers[0]), "9 9 9");
    EXPECT_EQ(search.currentPers[0][0]->per, "b_1");
    EXPECT_EQ(search.currentPers[0][2]->persize, 3);
    EXPECT_EQ(search.currentPers[0][2]->perGroup, PerType::EQUAL_NUMBERS);
    EXPECT_EQ(search.okeyCount, 0);
    // Without a loose okey nothing happens.
    loose = SortHelper::GetCardsBelongToNoPer(r.list);
    search.FindPerForOkey(loose);
    EXPECT_EQ(search.currentPers.size(), 1u);
}

TEST_F(SortHelperTest, OkeyGoesInFrontOfARunEndingAt13) {
    Records r("R12 R13 B1", "B1", search);
    search.Clear(r.list);
    search.FindPerForOkey(r.list);
    EXPECT_EQ(Melds(search), "ok R12 R13");
    EXPECT_EQ(Values(search.currentPers[0]), "11 12 13");
}

// R1 to R13 is full: the okey cannot stand before or after it.
TEST_F(SortHelperTest, OkeyIsNeverValuedOutsideTheNumbers) {
    Records r("R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 K7 Y7 B2", "B2", search);
    search.Clear(r.list);
    search.FindPerForOkey(r.list);
    ASSERT_EQ(search.currentPers.size(), 1u);
    EXPECT_EQ(Names(search.currentPers[0]), "R7 K7 ok");

    SortHelper s;
    // Without the other 7s the okey finds no place at all: FindPerForOkey makes no meld, and once
    // the plain run of 13 is built, FindPerForRemainings cannot lengthen it at either end.
    Records alone("R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 B2", "B2", s);
    s.Clear(alone.list);
    s.FindPerForOkey(alone.list);
    EXPECT_TRUE(s.currentPers.empty());
    s.FindConsecutiveBlock(alone.list, false, false);
    CardList loose = SortHelper::GetCardsBelongToNoPer(alone.list);
    s.FindPerForRemainings(loose, true);
    EXPECT_EQ(Loose(alone.list), "ok");
}

TEST_F(SortHelperTest, ExtendingCurrentMelds) {
    {
        SortHelper s;
        Records r("R5 K5 Y5 B5", "K13", s);
        s.Clear(r.list);
        s.FindSameNumberBlock(r.list);
        CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
        s.FindPerForRemainings(loose, false);
        EXPECT_EQ(Melds(s), "R5 K5 Y5 B5");
        EXPECT_TRUE(s.currentPers[0].back()->perjump);
        EXPECT_FALSE(s.currentPers[0][2]->perjump);
    }
    {
        SortHelper s;
        Records r("R5 K5 Y5 B5 K13", "K13", s);
        s.Clear(r.list);
        s.FindSameNumberBlock(r.list);
        CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
        s.FindPerForRemainings(loose, false);
        // `loose` is a list taken at one moment, so it is read again after B5 has joined the set;
        // otherwise the second call would still be given B5.
        loose = SortHelper::GetCardsBelongToNoPer(r.list);
        s.FindPerForRemainings(loose, true);
        EXPECT_EQ(Loose(r.list), "ok");  // a set of four takes no okey
    }
    {
        SortHelper s;
        Records r("R4 R5 R6 R3 R7 K13", "K13", s);
        s.Clear(r.list);
        s.FindConsecutiveBlock(r.list, true, false);  // R3 R4 R5
        CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
        // With `withOkey` true one call adds plain tiles and the okey: the run grows by R6 and R7,
        // and the okey stands behind them as 8.
        s.FindPerForRemainings(loose, true);
        EXPECT_EQ(Melds(s), "R3 R4 R5 R6 R7 ok");
        EXPECT_EQ(Values(s.currentPers[0]), "3 4 5 6 7 8");
    }
}

TEST_F(SortHelperTest, BetterSetBreaksARun) {
    // The run is worth 3 + 4 + 5 = 12 and the set of 5s 15, so R5 leaves the run for K5 Y5. R3 and
    // R4 cannot stand as a meld and become loose again.
    Records r("R3 R4 R5 K5 Y5", "B13", search);
    search.Clear(r.list);
    search.FindConsecutiveBlock(r.list, false, false);
    ASSERT_EQ(Melds(search), "R3 R4 R5");
    CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
    search.FindBetterSameNumbers(loose);
    EXPECT_EQ(Melds(search), "K5 Y5 R5");
    EXPECT_EQ(Loose(r.list), "R3 R4");
    EXPECT_EQ(SortHelper::GetTotal(r.list), 15);
}

// A rebuild takes only tiles that are still loose, and the broken meld's
// place holds the new meld.
TEST_F(SortHelperTest, BetterSetsDoNotShareTiles) {
    // Y5 fits two pairs, K5 Y5 and Y5 B5. Once K5 Y5 R5 has replaced the first run (15 for 12), Y5
    // B5 is no longer fully loose, so it must not break K3 K4 K5 as well.
    Records r("R3 R4 R5 K3 K4 K5 K5 Y5 B5", "B13", search);
    search.Clear(r.list);
    search.FindConsecutiveBlock(r.list, true, false);  // R3 R4 R5, K3 K4 K5
    ASSERT_EQ(Melds(search), "R3 R4 R5 | K3 K4 K5");
    CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
    ASSERT_EQ(Names(loose), "K5 Y5 B5");
    search.FindBetterSameNumbers(loose);
    EXPECT_EQ(Melds(search), "K5 Y5 R5 | K3 K4 K5");
    EXPECT_EQ(SortHelper::GetTotal(r.list), 15 + 12);
}

TEST_F(SortHelperTest, OkeyTakenForABetterMeldStandsForWhatItFills) {
    // The okey K1 stands for R5 in R3 R4 ok.
    auto runWithOkey = [](SortHelper& s, Records& r) {
        s.Clear(r.list);
        CardList part;
        // Just the red tiles and the okey are passed on. With the full list the okey would go to
        // Y5 B5 for 15, or to B8 B9 for 27, and not to R3 R4 for 12.
        for (CardModel* c : r.list) {
            if (c->okey || c->tempType == TileType::RED) part.push_back(c);
        }
        s.FindPerForOkey(part);
        ASSERT_EQ(Melds(s), "R3 R4 ok");
        ASSERT_EQ(Values(s.currentPers[0]), "3 4 5");
    };
    {
        // The set Y5 B5 takes it as a 5.
        SortHelper s;
        Records r("R3 R4 K1 Y5 B5", "K1", s);
        runWithOkey(s, r);
        CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
        s.FindBetterSameNumbers(loose);
        EXPECT_EQ(Melds(s), "Y5 B5 ok");
        EXPECT_EQ(Values(s.currentPers[0]), "5 5 5");
        EXPECT_EQ(Loose(r.list), "R3 R4");
    }
    {
        // The run B8 B9 takes it as a 10.
        SortHelper s;
        Records r("R3 R4 K1 B8 B9", "K1", s);
        runWithOkey(s, r);
        CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
        // The okey must change its value from 5 to 10 here; with the old one the run would read 8
        // 9 5. The points in melds go from 12 to 8 + 9 + 10 = 27.
        s.FindBetterConsecutive(loose);
        EXPECT_EQ(Melds(s), "B8 B9 ok");
        EXPECT_EQ(Values(s.currentPers[0]), "8 9 10");
        EXPECT_EQ(SortHelper::GetTotal(r.list), 27);
    }
}

TEST_F(SortHelperTest, BetterRunTakesTheTileItLacks) {
    // Y6 and Y8 lack the 7, and the set holds Y7, which goes in the middle. Set and run are both
    // worth 21, so an equal total is enough to break the set.
    Records r("R7 K7 Y7 Y6 Y8", "B13", search);
    search.Clear(r.list);
    search.FindSameNumberBlock(r.list);
    ASSERT_EQ(Melds(search), "R7 K7 Y7");
    CardList loose = SortHelper::GetCardsBelongToNoPer(r.list);
    search.FindBetterConsecutive(loose);
    EXPECT_EQ(Melds(search), "Y6 Y7 Y8");
    EXPECT_EQ(Loose(r.list), "R7 K7");
}

// ------------------------------------------------------------ cases and choice

struct CaseResult {
    std::string melds;
    int total;
    int remCardsTotal;
};

// Runs one case on an instance of its own, so no `okeyCount` is carried in from earlier cases as
// it is in the full search. Sorting the copies by identity and value, as the results are, puts the
// records of a meld side by side for DescribeResult.
CaseResult RunCase(std::string_view hand, std::string_view okeyFace, char id) {
    SortHelper search;
    const CardModel okey = OkeyRecord(okeyFace);
    Records r(hand, okey, search);
    PerAlignCases result;
    result.GetTotal(r.list, search, std::string_view(&id, 1));
    int rem = 0;
    for (const CardModel* c : r.list) {
        if (c->per == "none") rem += c->tempNumber;
    }
    auto cards = result.cards;
    std::stable_sort(cards.begin(), cards.end(), [](const CardModel& a, const CardModel& b) {
        if (a.per != b.per) return a.per < b.per;
        return a.tempNumber < b.tempNumber;
    });
    return {notation::DescribeResult(cards), result.total, rem};
}

constexpr const char* kHand113 = "R8 R10 R11 R12 K1 K2 K12 K12 K13 Y8 Y13 B1 B12 B13";
constexpr const char* kHand51 = "R3 R4 R5 R6 K6 K7 K8 Y2 Y3 Y6 B6 B9 R12";

TEST_F(SortHelperTest, WorkedHand113CaseByCase) {
    for (char id : std::string("ACEF")) {
        const auto r = RunCase(kHand113, "B1", id);
        // The run gives 33, the 13s 39 and K12 B12 with the okey 36, together 108; loose are 1 + 2
        // + 8 + 8 + 12 = 31.
        EXPECT_EQ(r.total, 108) << id;
        EXPECT_EQ(r.remCardsTotal, 31) << id;
        EXPECT_EQ(r.melds, "R10 R11 R12 | K13 Y13 B13 | K12 B12 ok / K1 K2 R8 Y8 K12") << id;
    }
    for (char id : std::string("BDGH")) {
        const auto r = RunCase(kHand113, "B1", id);
        EXPECT_EQ(r.total, 113) << id;
        EXPECT_EQ(r.remCardsTotal, 23) << id;
    }
    // Here the 12s form a plain set and the okey fills the 9 in R8 ok R10 R11: 36 + 39 + 38 = 113,
    // with 1 + 2 + 8 + 12 = 23 loose. B is the first case to reach this, and its melds are the
    // final result.
    const auto b = RunCase(kHand113, "B1", 'B');
    EXPECT_EQ(b.melds, "R12 K12 B12 | K13 Y13 B13 | R8 ok R10 R11 / K1 K2 Y8 K12");
}

TEST_F(SortHelperTest, WorkedHand113Result) {
    const auto okey = OkeyRecord("B1");
    const auto cards = search.GetMaxSerialModels(Cards(kHand113, okey), okey);
    EXPECT_EQ(notation::DescribeResult(cards), "R12 K12 B12 | K13 Y13 B13 | R8 ok R10 R11 / K1 K2 Y8 K12");
    std::vector<std::string> ids;
    for (const auto& c : cards) {
        if (ids.empty() || ids.back() != c.per) ids.push_back(c.per);
    }
    // One counter numbers both kinds of meld, so the okey's meld is `b_3` and not `b_1`.
    EXPECT_EQ(ids, (std::vector<std::string>{"a_1", "a_2", "b_3", "none"}));
    const auto okeyAt = std::find_if(cards.begin(), cards.end(), [](const CardModel& c) { return c.okey; });
    ASSERT_NE(okeyAt, cards.end());
    EXPECT_EQ(okeyAt->tempNumber, 9);
    EXPECT_EQ(search.FindBestCase(Cards(kHand113, okey), okey).total, 113);
}

TEST_F(SortHelperTest, WorkedHand51) {
    for (char id : std::string("ACE")) EXPECT_EQ(RunCase(kHand51, "K13", id).total, 51) << id;
    const auto okey = OkeyRecord("K13");
    const auto best = search.FindBestCase(Cards(kHand51, okey), okey);
    EXPECT_EQ(best.total, 51);
    // R6 is left out of the red run for the set of 6s: 12 + 21 + 18 = 51. A run R3 to R6 would
    // leave Y6 B6 one tile short and give 18 + 21 = 39.
    EXPECT_EQ(notation::DescribeResult(best.cards), "R3 R4 R5 | K6 K7 K8 | R6 Y6 B6 / Y2 Y3 B9 R12");
    EXPECT_EQ(best.cards.front().per, "a_1");
}

TEST_F(SortHelperTest, EmptyHand) {
    const auto best = search.FindBestCase({}, OkeyRecord("R1"));
    // With no records there is none left loose, so `noRem` is true although there is no meld.
    EXPECT_TRUE(best.noRem);
    EXPECT_EQ(best.total, 0);
    EXPECT_EQ(best.remCardsTotal, 0);
    EXPECT_TRUE(best.cards.empty());
    std::vector<Tile::Ptr> loose{std::make_shared<Tile>()};
    EXPECT_TRUE(search.GetMaxSerial({}, OkeyRecord("R1"), loose).empty());
    EXPECT_TRUE(loose.empty());
}

// Tiles read from the server may carry any number: loose ones near the
// largest int add up to the largest int, not to a wrapped negative total.
TEST_F(SortHelperTest, LooseTilesOfHugeNumbersDoNotWrapTheirTotal) {
    const auto okey = OkeyRecord("R1");
    auto hand = Cards("K9 R5 Y2", okey);
    // Gives the largest int less 1, less 5 and less 8. The subtraction comes first, so this sum
    // itself does not overflow, while adding up two of the results would.
    for (auto& c : hand) c.number = std::numeric_limits<int>::max() - 10 + c.number;
    const auto best = search.FindBestCase(hand, okey);
    EXPECT_EQ(best.remCardsTotal, std::numeric_limits<int>::max());
}

TEST_F(SortHelperTest, HandWithoutMeldsIsAllLooseByValue) {
    const auto okey = OkeyRecord("R1");
    const auto cards = search.GetMaxSerialModels(Cards("K9 R5 Y2 B13", okey), okey);
    EXPECT_EQ(notation::DescribeResult(cards), " / Y2 R5 K9 B13");
}

TEST_F(SortHelperTest, UnknownCaseRunsNothing) {
    Records r("R1 R2 R3", "K13", search);
    EXPECT_EQ(search.GetTotalByCase(r.list, "Z"), 0);
    EXPECT_EQ(Loose(r.list), "R1 R2 R3");
}

TEST_F(SortHelperTest, MeldIdentitiesCompareAsText) {
    std::string hand;
    for (char colour : std::string("RKYB")) {
        for (int n = 1; n <= 13; ++n) hand += std::string(hand.empty() ? "" : " ") + colour + std::to_string(n);
    }
    const auto okey = OkeyRecord("R1");
    const auto cards = search.GetMaxSerialModels(Cards(hand, okey), okey);
    std::vector<std::string> ids;
    for (const auto& c : cards) {
        if (ids.empty() || ids.back() != c.per) ids.push_back(c.per);
    }
    ASSERT_GE(ids.size(), 11u);
    const auto ten = std::find(ids.begin(), ids.end(), "a_10");
    const auto two = std::find(ids.begin(), ids.end(), "a_2");
    ASSERT_NE(ten, ids.end());
    ASSERT_NE(two, ids.end());
    // Text order, not number order: `a_10` comes before `a_2` because the character 1 sorts before
    // 2.
    EXPECT_LT(ten, two);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(SortHelperTest, GetMaxSerialGivesMeldsAndLooseTiles) {
    const auto okey = OkeyRecord("B1");
    auto hand = Cards(kHand113 + std::string(" FO"), okey);
    std::vector<Tile::Ptr> loose;
    const auto pers = search.GetMaxSerial(hand, okey, loose);
    ASSERT_EQ(pers.size(), 3u);
    EXPECT_EQ(notation::Describe(pers[0]), "R12 K12 B12");
    EXPECT_EQ(notation::Describe(pers[2]), "R8 ok R10 R11");
    EXPECT_TRUE(pers[2].cards[1]->isOkey);
    EXPECT_EQ(pers[2].cards[1]->number, 1);
    EXPECT_EQ(pers[2].cards[1]->type, TileType::BLUE);
    for (const auto& per : pers) {
        // Sets and runs alike come back as NONE, so the kind of a meld cannot be read from these
        // fields.
        EXPECT_EQ(per.index, -1);
        EXPECT_EQ(per.perType, PerSortType::NONE);
    }
    std::string looseNames;
    for (const auto& t : loose) looseNames += (looseNames.empty() ? "" : " ") + notation::Name(t->type, t->number);
    // The false okey stands for B1 and stays loose, among the 1s.
    EXPECT_EQ(looseNames, "K1 F1 K2 Y8 K12");
    EXPECT_TRUE(loose[1]->isFalseJoker);
    EXPECT_FALSE(loose[1]->isOkey);
}

TEST_F(SortHelperTest, TheCallersRecordsAreLeftAlone) {
    const auto okey = OkeyRecord("B1");
    const auto hand = Cards(kHand113, okey);
    const auto before = hand;
    search.GetMaxSerialModels(hand, okey);
    for (std::size_t i = 0; i < hand.size(); ++i) {
        EXPECT_EQ(hand[i].number, before[i].number);
        EXPECT_EQ(hand[i].per, before[i].per);
    }
    // The search is const and works on a state of its own, so the instance's fields stay as they
    // were; sharing one instance between threads depends on that.
    EXPECT_TRUE(search.currentPers.empty());
    EXPECT_EQ(search.perID, 0);
}

// Hands on which breaking and rebuilding melds, or placing an okey, once
// gave two-tile melds, runs with a gap or a repeated number, or an okey
// worth 0 or 14.
TEST_F(SortHelperTest, HandsThatOnceGaveBrokenMelds) {
    struct Case {
        const char* okey;
        const char* hand;
        const char* result;
        int total;
    };
    // In the third row the two okeys fill different numbers, 7 behind R4 R5 R6 and 13 behind R7 to
    // R12: 6 + 22 + 3 + 52 + 70 = 153. In the last row both stand in one meld, as 12 and 13 behind
    // B10 B11, and one false okey serves as a red 8.
    const std::vector<Case> cases = {
        {"B11", "Y11 B13 K2 R4 Y2 Y8 B8 K3 K4 Y4 R11", "R4 K4 Y4 / K2 Y2 K3 Y8 B8 R11 Y11 B13", 12},
        {"K4", "K7 R10 R13 R13 R9 K1 R3 R2 K12 B4 B2 B6 Y4 K11 B3 Y3 B3 K3 FO R11 B8 K8",
         "R9 R10 R11 | R3 K3 Y3 B3 | FO Y4 B4 / K1 R2 B2 B3 B6 K7 K8 B8 K11 K12 R13 R13", 54},
        {"B7", "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 K1 K13 Y1 Y13 B1 B13 B7 B7 FO",
         "R1 R2 R3 | R4 R5 R6 ok | K1 Y1 B1 | R13 K13 Y13 B13 | R7 R8 R9 R10 R11 R12 ok / FO", 153},
        {"R8", "R8 B9 B7 FO FO R9 B8 K9 R11 B11 B10 K9 R8 K8 R10 Y10 K7 K11 Y11 Y9 B11 Y11",
         "FO R9 R10 | K7 K8 K9 | Y9 Y10 Y11 | B7 B8 B9 | R11 K11 Y11 B11 | B10 B11 ok ok / FO K9", 195},
    };
    for (const auto& c : cases) {
        const auto okey = OkeyRecord(c.okey);
        const auto best = search.FindBestCase(Cards(c.hand, okey), okey);
        EXPECT_EQ(meld_check::ResultFaults(best.cards), "") << c.hand;
        EXPECT_EQ(notation::DescribeResult(best.cards), c.result) << c.hand;
        EXPECT_EQ(best.total, c.total) << c.hand;
    }
}

// The rack and the tutorial's robots share one instance from two threads.
TEST_F(SortHelperTest, OneInstanceServesTwoThreads) {
    const auto okeyA = OkeyRecord("B1");
    const auto okeyB = OkeyRecord("K13");
    const auto handA = Cards(kHand113, okeyA);
    const auto handB = Cards(kHand51, okeyB);
    // The expected texts are made before the second thread starts, so they do not depend on two
    // searches running at once.
    const auto expectA = notation::DescribeResult(search.GetMaxSerialModels(handA, okeyA));
    const auto expectB = notation::DescribeResult(search.GetMaxSerialModels(handB, okeyB));
    // Written by the other thread alone and read after join; this thread counts in `mine`, so the
    // two counters need no lock.
    int mismatches = 0;
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) {
            if (notation::DescribeResult(search.GetMaxSerialModels(handB, okeyB)) != expectB) ++mismatches;
        }
    });
    int mine = 0;
    for (int i = 0; i < 200; ++i) {
        if (notation::DescribeResult(search.GetMaxSerialModels(handA, okeyA)) != expectA) ++mine;
    }
    other.join();
    EXPECT_EQ(mismatches + mine, 0);
}

}  // namespace
