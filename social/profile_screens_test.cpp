// The profiles' pure rules: the win percentage and the reading of the badge
// list, hostile answers included.

#include "social/profile_screens.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WinPercentageText, IntegerShareAndZeroCases) {
    struct Case {
        int32_t total, won;
        const char* text;
    };
    for (const Case& c : {Case{0, 0, "%0"}, Case{5, 0, "%0"}, Case{0, 3, "%0"}, Case{3, 1, "%33"}, Case{9, 7, "%77"},
                          Case{4, 4, "%100"}, Case{2000000000, 2000000000, "%100"}})
        EXPECT_EQ(Social::WinPercentageText(c.total, c.won), c.text) << c.total << "/" << c.won;
}

TEST(ParseVipModelResponse, HostileAnswersGiveNothingOrSkipBadEntries) {
    struct Case {
        const char* body;
        bool readable;
        std::vector<int> badgeIds;
    };
    const std::vector<Case> cases = {
        {R"({"items":[{"id":1,"badge_id":0,"name":"a"},{"id":2,"badge_id":3}]})", true, {0, 3}},
        {R"({"items":[]})", true, {}},
        {"", false, {}},
        {"not json", false, {}},
        {"[1,2]", false, {}},
        {R"({"items":{"badge_id":1}})", false, {}},
        {R"({"other":[]})", false, {}},
        // Wrong types and ids outside the 32-bit range are skipped, not read.
        {R"({"items":[1,"x",null,{"badge_id":"2"},{"badge_id":1.5},{"badge_id":99999999999},{"badge_id":-7},)"
         R"({"badge_id":2,"id":"x","name":5}]})",
         true,
         {2}},
    };
    for (const auto& c : cases) {
        auto r = Social::ParseVipModelResponse(c.body, 100);
        ASSERT_EQ(r.has_value(), c.readable) << c.body;
        if (!r) continue;
        std::vector<int> ids;
        for (const auto& b : r->items) ids.push_back(b.badge_id);
        EXPECT_EQ(ids, c.badgeIds) << c.body;
    }
}

TEST(ParseVipModelResponse, AHugeListIsCutAtTheLimit) {
    std::string body = R"({"items":[)";
    for (int i = 0; i < 100000; ++i) body += (i ? "," : "") + std::string(R"({"badge_id":1})");
    body += "]}";
    auto r = Social::ParseVipModelResponse(body, 12);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->items.size(), 12u);
}

}  // namespace

#include "social/port_dialog.hpp"

namespace {

// The code is upper-cased by the ASCII rule: a Turkish locale's dotted
// capital would change the code the server gets.
TEST(UpperInvariant, AsciiLettersOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"", ""}, Case{"abc123", "ABC123"}, Case{"kiwi", "KIWI"}, Case{"AbZz-_", "ABZZ-_"},
                          Case{"ı", "ı"}, Case{"çğöşü", "çğöşü"}, Case{"i\xC4\xB0", "I\xC4\xB0"}})
        EXPECT_EQ(Social::UpperInvariant(c.in), c.out) << c.in;
}

}  // namespace
