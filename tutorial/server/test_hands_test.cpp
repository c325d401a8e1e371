// The tutorial deal "TestHands": it loads, it accounts for the tiles, and
// the sixteen steps of the script come out with it, checked by playing them
// on the server with the project's own search and server rules.
#include "tutorial/server/test_hands.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "tutorial/server/testing/tutorial_deal_check.hpp"

namespace {

using namespace Tutorial;
using namespace server_testing;

// Throws because a gtest ASSERT cannot be used in a function that returns a value. The exception
// fails the test before an empty deal is read.
TestData Asset() {
    auto deal = TestData::Load();
    if (!deal) throw std::runtime_error("TestHands does not load");
    return *deal;
}

TEST(TestHands, TheAssetMakesTheTutorialScriptComeOut) {
    const TestData deal = Asset();
    EXPECT_EQ(CheckTutorialDeal(deal), "");
}

TEST(TestHands, TheAssetDealsTheWholeSetButTheIndicator) {
    const TestData deal = Asset();
    std::size_t tiles = deal.remTiles.size();
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(deal.Hand(seat).size(), 21u) << "seat " << seat;
        tiles += deal.Hand(seat).size();
    }
    // The 1 is the indicator, which lies in no hand and not in the deck. With four hands of 21 the
    // deck must hold 106 - 1 - 84 = 21 tiles.
    EXPECT_EQ(tiles + 1, 106u);
}

// The check is no formality: each of these changes breaks one step.
struct Breakage {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::function<void(TestData&)> change;
    const char* fault;
};

class TestHandsBreakageTest : public ::testing::TestWithParam<Breakage> {};

TEST_P(TestHandsBreakageTest, IsCaught) {
    TestData deal = Asset();
    GetParam().change(deal);
    const std::string faults = CheckTutorialDeal(deal);
    // Looks for the fault as a part of the report, since one change may upset more than one step.
    EXPECT_NE(faults.find(GetParam().fault), std::string::npos) << faults;
}

// Exchanges two tiles in place, so list sizes and the other positions stay as they were and no
// tile is doubled. SameTile compares the copy as well, so Y5 and Y5' are different requests. If
// either tile is absent, the ASSERT leaves this function with the deal unchanged.
void Swap(std::vector<Tile>& a, const char* x, std::vector<Tile>& b, const char* y) {
    auto ia = std::find_if(a.begin(), a.end(), [&](const Tile& t) { return SameTile(t, T(x)); });
    auto ib = std::find_if(b.begin(), b.end(), [&](const Tile& t) { return SameTile(t, T(y)); });
    ASSERT_TRUE(ia != a.end() && ib != b.end()) << x << " " << y;
    std::swap(*ia, *ib);
}

// Each change starts from a fresh copy of the asset. ShortDeck leaves 5 tiles, one below the 6 its
// message names.
INSTANTIATE_TEST_SUITE_P(
    Changes, TestHandsBreakageTest,
    ::testing::Values(
        Breakage{"ShortDeck", [](TestData& d) { d.remTiles.resize(5); }, "fewer than 6 tiles"},
        Breakage{"IndicatorInTheDeck", [](TestData& d) { d.remTiles.back() = d.Indicator(); }, "indicator is in the deck"},
        Breakage{"OkeyIsTheRed7", [](TestData& d) { d.okey = T("R7"); }, "the okey is a tile the script names"},
        Breakage{"DrawsSwapped", [](TestData& d) { std::swap(d.remTiles[1], d.remTiles[5]); },
                 "step 5: the drawn tile does not extend the first meld"},
        Breakage{"WestKeepsTheYellow5", [](TestData& d) { Swap(d.hand4, "Y5", d.hand2, "R5"); },
                 "west does not throw the yellow 5"},
        Breakage{"NorthShortOfPairs",
                 [](TestData& d) {
                     // The expected text is just "north", so a report that names that seat in
                     // another fault would also match.
                     Swap(d.hand3, "K6'", d.hand2, "K8'");
                     Swap(d.hand3, "B12'", d.hand2, "Y5'");
                 },
                 "north"},
        Breakage{"StepTenDrawFitsNothingBeforeSlot22", [](TestData& d) { std::swap(d.remTiles[5], d.remTiles[7]); },
                 "step 10"},
        Breakage{"PlayerWithAnotherRun", [](TestData& d) { Swap(d.hand1, "R2'", d.hand2, "B4"); }, "step 1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadDeal {
    const char* name;
    const char* json;
    const char* error;
};

class TestHandsParseTest : public ::testing::TestWithParam<BadDeal> {};

TEST_P(TestHandsParseTest, RefusesWhatIsNoDeal) {
    std::string error;
    EXPECT_FALSE(TestData::Parse(GetParam().json, &error));
    // The whole message is compared here, so a change of wording in Parse or its readers has to be
    // made in the table too.
    EXPECT_EQ(error, GetParam().error);
}

// Fills in everything but hand1 and the okey with valid values, joined by the compiler as adjacent
// string literals. The deck is empty, which Parse accepts, so the fault in a row comes from its
// hand1 or its okey.
#define OKEY_HANDS(h1) "\"hand1\": " h1 ", \"hand2\": [{\"number\": 2, \"bucket\": 0, \"type\": 0}], " \
    "\"hand3\": [{\"number\": 3, \"bucket\": 0, \"type\": 0}], \"hand4\": [{\"number\": 4, \"bucket\": 0, \"type\": 0}], " \
    "\"remTiles\": []"

// Each row meets one check. NoHands names hand1 because the lists are read in order and before the
// okey. TileTwice gives hand1 the same tile as hand2, and the false okey carries 7 while the okey
// is a 1. EmptyHand reads well as a list and is refused only by the later check on the hands.
INSTANTIATE_TEST_SUITE_P(
    Texts, TestHandsParseTest,
    ::testing::Values(
        BadDeal{"NotJson", "{\"hand1\": [", "not a JSON object"},
        BadDeal{"NoHands", "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 0}}", "no list \"hand1\""},
        BadDeal{"NoOkey", "{" OKEY_HANDS("[{\"number\": 1, \"bucket\": 0, \"type\": 0}]") "}", "no okey"},
        BadDeal{"NumberOutsideTheSet",
                "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[{\"number\": 14, \"bucket\": 0, \"type\": 0}]") "}",
                "a tile outside the set"},
        BadDeal{"ColourFour",
                "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[{\"number\": 1, \"bucket\": 0, \"type\": 4}]") "}",
                "a tile outside the set"},
        BadDeal{"TileTwice",
                "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[{\"number\": 2, \"bucket\": 0, \"type\": 0}]") "}",
                "a tile twice"},
        BadDeal{"FalseOkeyWithAnotherNumber",
                "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[{\"number\": 7, \"bucket\": 0, \"type\": 5}]") "}",
                "a false okey without the okey's number"},
        BadDeal{"EmptyHand", "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[]") "}", "an empty hand"},
        BadDeal{"TextForANumber",
                "{\"okey\": {\"number\": 1, \"bucket\": 0, \"type\": 1}, " OKEY_HANDS("[{\"number\": \"1\", \"bucket\": 0, \"type\": 0}]") "}",
                "a tile without number, bucket and type"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
