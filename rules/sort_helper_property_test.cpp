// The arrangement search against the meld rules and an exhaustive oracle,
// over fixed-seed random, dense and edge hands.

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "rules/sort_helper.hpp"
#include "rules/testing/hands.hpp"
#include "rules/testing/meld_check.hpp"
#include "rules/testing/notation.hpp"
#include "rules/testing/oracle.hpp"

namespace {

using hands::Deal;

// The okey comes first in the trace, since the same tiles give another result under another okey.
std::string Show(const Deal& d) {
    std::string s = "okey " + notation::Name(d.okey.type, d.okey.number) + ":";
    for (const auto& c : d.cards) s += " " + notation::Describe(c);
    return s;
}

// The value a plain record counts for.
int FaceValue(const CardModel& c, const CardModel& okey) {
    // A false okey counts as the okey's number: with okey K4 it is worth 4, whatever number its
    // own record carries. The real okey has no fixed value, so callers test `okey` before they ask
    // here.
    return c.type == TileType::FALSE_OKEY ? okey.number : c.number;
}

using FaceKey = std::tuple<int, int, int, bool>;

// A multiset counts equal faces and ignores order, so a lost or doubled tile shows even though the
// search moves records about. `per` and `tempNumber` stay out, because the search writes them.
std::multiset<FaceKey> Faces(const std::vector<CardModel>& cards) {
    std::multiset<FaceKey> faces;
    for (const auto& c : cards) faces.insert({static_cast<int>(c.type), c.number, c.bucket, c.isFalseOkey});
    return faces;
}

// Unlike Faces, this keeps the order of the records and their search fields, so equal texts mean
// the same melds, identities and okey values in the same places. `perjump` and `persize` stay out,
// as the results' copies do not keep them.
std::string Profile(const std::vector<CardModel>& cards) {
    std::ostringstream s;
    for (const auto& c : cards)
        s << c.per << ':' << static_cast<int>(c.type) << '/' << c.number << '/' << c.bucket << '/' << c.tempNumber << '/'
          << static_cast<int>(c.tempType) << '/' << c.okey << '/' << c.isFalseOkey << '/' << static_cast<int>(c.perGroup)
          << ' ';
    return s.str();
}

std::string TileProfile(const std::vector<Tile::Ptr>& tiles) {
    std::ostringstream s;
    for (const auto& t : tiles)
        s << static_cast<int>(t->type) << '/' << t->number << '/' << t->bucket << '/' << t->isOkey << '/' << t->isFalseJoker << ' ';
    return s.str();
}

// The search as the cases describe it, through the one-case runner: every
// step takes the loose records in the order of the caller's list.
std::pair<std::vector<CardModel>, int> CaseByCase(const std::vector<CardModel>& hand, const CardModel& okey) {
    // `records` points into `own`, so `own` must not grow or move until the last case has run.
    std::vector<CardModel> own(hand);
    CardList records;
    for (auto& c : own) records.push_back(&c);
    SortHelper search;
    search.SetTempNumbers(records, okey);
    std::vector<PerAlignCases> results;
    // One instance runs the cases in order A to H without a new SetTempNumbers, because
    // `okeyCount` passes from one case to the next and can change the candidates.
    for (char id : std::string(SortHelper::CASES)) {
        PerAlignCases r;
        r.GetTotal(records, search, std::string_view(&id, 1));
        // `total` and `cards` come from GetTotal; the loose tiles are counted here, before the
        // next case starts the same records afresh. On an empty hand none_of is true, so `noRem`
        // is true as well.
        r.noRem = std::none_of(records.begin(), records.end(), [](const CardModel* c) { return c->per == "none"; });
        for (const CardModel* c : records) {
            if (c->per == "none") r.remCardsTotal += c->tempNumber;
        }
        results.push_back(std::move(r));
    }
    // A hand with no loose tile wins before points are compared; then the higher total, then the
    // smaller loose total. The stable sort keeps the earlier case on a full tie: if B and D both
    // give 113 points with 23 loose, B stays in front.
    std::stable_sort(results.begin(), results.end(), [](const PerAlignCases& a, const PerAlignCases& b) {
        if (a.noRem != b.noRem) return a.noRem;
        if (a.total != b.total) return a.total > b.total;
        return a.remCardsTotal < b.remCardsTotal;
    });
    auto cards = results.front().cards;
    // As text, `none` sorts behind the `a_` and `b_` identities, which puts the loose tiles last.
    // Records equal in identity and value keep the order in which the case left them.
    std::stable_sort(cards.begin(), cards.end(), [](const CardModel& a, const CardModel& b) {
        return a.per != b.per ? a.per < b.per : a.tempNumber < b.tempNumber;
    });
    return {cards, results.front().total};
}

class SearchProperties : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = spdlog::get_level();
        spdlog::set_level(spdlog::level::off);
    }
    void TearDown() override { spdlog::set_level(level_); }

    // `optimal` is reported and not asserted: the search is greedy, so a total below the oracle's
    // optimum is allowed.
    struct Tally {
        int hands = 0;
        int optimal = 0;
    };

    // Every check on one hand; the oracle's optimum is compared when asked.
    void Check(const Deal& deal, bool withOracle, hands::DealMaker& shuffler, Tally& tally) {
        SCOPED_TRACE(Show(deal));
        const PerAlignCases best = search_.FindBestCase(deal.cards, deal.okey);
        const auto& cards = best.cards;
        // A failed ASSERT ends Check but not the test that called it, so the long loops look at
        // HasFailure to stop at the first bad hand.
        ASSERT_EQ(cards.size(), deal.cards.size());
        ASSERT_EQ(Faces(cards), Faces(deal.cards));

        int inMelds = 0;
        int loose = 0;
        std::map<std::string, std::vector<const CardModel*>> melds;
        for (const auto& c : cards) {
            if (c.per == "none") {
                EXPECT_EQ(c.tempNumber, c.okey ? 0 : FaceValue(c, deal.okey));
                loose += c.tempNumber;
                continue;
            }
            // An okey in a meld takes the value of the number it fills, so no fixed value can be
            // expected of it here; a plain tile must keep its face value.
            if (!c.okey) {
                EXPECT_EQ(c.tempNumber, FaceValue(c, deal.okey)) << notation::Describe(c);
            }
            melds[c.per].push_back(&c);
            inMelds += c.tempNumber;
        }
        for (const auto& [id, m] : melds) {
            std::string tiles;
            for (const CardModel* c : m) tiles += " " + notation::Describe(*c) + "=" + std::to_string(c->tempNumber);
            EXPECT_EQ(meld_check::MeldFault(m), "") << id << tiles << "\n  result " << notation::DescribeResult(cards);
        }
        EXPECT_EQ(best.total, inMelds);
        EXPECT_EQ(best.remCardsTotal, loose);
        EXPECT_EQ(best.noRem, std::none_of(cards.begin(), cards.end(), [](const CardModel& c) { return c.per == "none"; }));
        // Result order: identity as text, then value.
        EXPECT_TRUE(std::is_sorted(cards.begin(), cards.end(), [](const CardModel& a, const CardModel& b) {
            return a.per != b.per ? a.per < b.per : a.tempNumber < b.tempNumber;
        }));

        // The same result from any order of the hand, and from the cases run
        // one by one.
        auto shuffled = deal.cards;
        shuffler.Shuffle(shuffled);
        EXPECT_EQ(Profile(search_.GetMaxSerialModels(shuffled, deal.okey)), Profile(cards));
        const auto [reference, referenceTotal] = CaseByCase(shuffled, deal.okey);
        EXPECT_EQ(Profile(reference), Profile(cards));
        EXPECT_EQ(referenceTotal, best.total);

        ++tally.hands;
        if (withOracle) {
            const int optimum = oracle_.Best(MeldOracle::FromCards(deal.cards, deal.okey));
            // A total above the optimum would mean points counted for tiles that form no valid
            // melds, so that is an error, while a lower total just goes uncounted.
            EXPECT_LE(best.total, optimum);
            if (best.total == optimum) ++tally.optimal;
        }
    }

    SortHelper search_;
    MeldOracle oracle_;

private:
    spdlog::level::level_enum level_ = spdlog::level::info;
};

TEST(MeldOracle, KnownOptimums) {
    struct Case {
        const char* okey;
        const char* hand;
        int best;
    };
    // Worked examples: in R5 R6 R7 K7 Y7 the run gives 18 and the set 21, and both need the one
    // R7, so 21 is best; a second R7 allows both, 18 + 21 = 39. R5 K5 R5 gives 0 because a set may
    // not repeat a colour.
    const std::vector<Case> cases = {
        {"B13", "", 0},
        {"B13", "R1 R2 R3", 6},
        {"B13", "R1 R2", 0},
        {"B13", "R5 K5 Y5 B5", 20},
        {"B13", "R5 K5 R5", 0},
        {"B1", "R12 R13 B1", 36},           // the okey stands for 11
        {"B1", "R1 R2 B1", 6},              // ... or for 3
        {"B1", "B1 B1 R7", 24},             // two okeys and one tile: R7 8 9
        {"K4", "FO R3 R5", 0},              // the false okey is a plain K4: nothing
        {"K4", "FO K3 K5", 12},
        {"K13", "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13", 91},
        {"B1", "R8 R10 R11 R12 K1 K2 K12 K12 K13 Y8 Y13 B1 B12 B13", 113},
        {"K13", "R3 R4 R5 R6 K6 K7 K8 Y2 Y3 Y6 B6 B9 R12", 51},
        {"B13", "R5 R6 R7 K7 Y7", 21},      // the 7 goes to one meld only
        {"B13", "R5 R6 R7 R7 K7 Y7", 39},
    };
    MeldOracle oracle;
    for (const auto& c : cases) {
        const auto okey = notation::OkeyRecord(c.okey);
        EXPECT_EQ(oracle.Best(MeldOracle::FromCards(notation::Cards(c.hand, okey), okey)), c.best) << c.hand;
    }
}

TEST_F(SearchProperties, SmallHands) {
    hands::DealMaker maker(0x5EED0001);
    hands::DealMaker shuffler(0x5EED0002);
    Tally tally;
    for (int i = 0; i < 3000; ++i) {
        const int n = 8 + i % 7;
        Check(maker.Random(n), true, shuffler, tally);
        if (HasFailure()) return;
    }
    for (int i = 0; i < 1500; ++i) {
        // The size goes round in 7 steps and the second argument in 4, which share no factor, so
        // 28 hands in a row go through the 28 pairs of 8 to 14 with 4 to 7.
        Check(maker.Dense(8 + i % 7, 4 + i % 4), true, shuffler, tally);
        if (HasFailure()) return;
    }
    RecordProperty("optimal", tally.optimal);
    std::cout << "small hands: search optimal on " << tally.optimal << " of " << tally.hands << "\n";
}

TEST_F(SearchProperties, DealtHands) {
    hands::DealMaker maker(0x5EED0003);
    hands::DealMaker shuffler(0x5EED0004);
    Tally tally;
    for (int i = 0; i < 300; ++i) {
        Check(maker.Random(22), true, shuffler, tally);
        if (HasFailure()) return;
    }
    for (int i = 0; i < 150; ++i) {
        Check(maker.Dense(22), true, shuffler, tally);
        if (HasFailure()) return;
    }
    std::cout << "22-tile hands: search optimal on " << tally.optimal << " of " << tally.hands << "\n";
}

TEST_F(SearchProperties, EdgeHands) {
    hands::DealMaker shuffler(0x5EED0005);
    Tally tally;
    for (const auto& deal : hands::EdgeHands()) {
        SCOPED_TRACE(deal.name);
        Check(deal, true, shuffler, tally);
    }
}

// Hands that are no tiles of one table (a face three times, numbers outside
// 1 to 13, a colourless okey) still give a result, the one the cases give
// when run one by one.
TEST_F(SearchProperties, OddHandsRunAsTheCasesRead) {
    struct Case {
        const char* okey;
        const char* hand;
    };
    const std::vector<Case> cases = {
        {"K13", "R5 R5 R5 K5 Y5 B5 R6 R7"},
        {"B2", "R12 R13 R14 R15 B2 K1 K0 Y0"},
        {"R1", "R1 R1 R1 FO FO FO K3 K4"},
    };
    // Neither the oracle nor the meld rules are asked about these hands; the checks are that no
    // tile is lost and that the result equals that of the cases, with the hand given to both in
    // the same order.
    for (const auto& c : cases) {
        const auto okey = notation::OkeyRecord(c.okey);
        const auto hand = notation::Cards(c.hand, okey);
        const auto best = search_.FindBestCase(hand, okey);
        EXPECT_EQ(Faces(best.cards), Faces(hand)) << c.hand;
        const auto [reference, total] = CaseByCase(hand, okey);
        EXPECT_EQ(Profile(best.cards), Profile(reference)) << c.hand;
        EXPECT_EQ(best.total, total) << c.hand;
    }
    CardModel colourless = notation::OkeyRecord("R1");
    colourless.type = TileType::NO_COLOR;
    // The hand is read with a proper R1 as okey; the colourless one goes to the two searches
    // alone.
    const auto hand = notation::Cards("R1 R2 R3 FO K7 Y7 B7", notation::OkeyRecord("R1"));
    EXPECT_EQ(Profile(search_.GetMaxSerialModels(hand, colourless)), Profile(CaseByCase(hand, colourless).first));
}

// The search on a packed hand against the cases run one by one on the
// records, on hands of every size up to beyond what the packed search takes
// (which the records then search), and on dense hands with many okey melds.
TEST_F(SearchProperties, PackedHandsSearchAsTheRecords) {
    hands::DealMaker maker(0x5EED0008);
    for (int i = 0; i < 1200; ++i) {
        // Two of three hands are random, with sizes 0 to 70 (i = 71 gives an empty one). The third
        // is dense, with sizes 8 to 38 in steps of 3, as i is then a multiple of 3.
        const Deal deal = i % 3 ? maker.Random(i % 71) : maker.Dense(8 + i % 33, 3 + i % 7);
        SCOPED_TRACE(Show(deal));
        const PerAlignCases best = search_.FindBestCase(deal.cards, deal.okey);
        const auto [reference, total] = CaseByCase(deal.cards, deal.okey);
        ASSERT_EQ(Profile(best.cards), Profile(reference));
        ASSERT_EQ(best.total, total);
        std::vector<Tile::Ptr> loose;
        const auto pers = search_.GetMaxSerial(deal.cards, deal.okey, loose);
        std::vector<Tile::Ptr> referenceLoose;
        // `reference` is already sorted by identity and then value, so grouping it gives the melds
        // and loose tiles in the order GetMaxSerial must return.
        const auto referencePers = SortHelper::GroupTilesForUiPlacement(reference, referenceLoose);
        ASSERT_EQ(pers.size(), referencePers.size());
        for (std::size_t m = 0; m < pers.size(); ++m) EXPECT_EQ(TileProfile(pers[m].cards), TileProfile(referencePers[m].cards));
        EXPECT_EQ(TileProfile(loose), TileProfile(referenceLoose));
    }
}

// Many more hands without the oracle: only the rules and the bookkeeping.
TEST_F(SearchProperties, ManyDealsStayValid) {
    hands::DealMaker maker(0x5EED0006);
    hands::DealMaker shuffler(0x5EED0007);
    Tally tally;
    for (int i = 0; i < 1500; ++i) {
        // Two of three hands hold 15 to 22 random tiles, the third is a dense one of 22. Without
        // the oracle `tally.optimal` stays 0.
        Check(i % 3 ? maker.Random(15 + i % 8) : maker.Dense(22, 5 + i % 5), false, shuffler, tally);
        if (HasFailure()) return;
    }
}

}  // namespace
