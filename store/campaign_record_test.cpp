/*
 * Checks how the record parsers deal with input that is malformed, of the wrong type or out of
 * range. Each test feeds literal text to one public function and compares the result with the
 * neutral value or the limit expected, so no server or scene is needed.
 */
#include "store/campaign_record.hpp"

#include <gtest/gtest.h>

namespace Store {
namespace {

// An index is accepted only below the count: with a count of 3, "2" passes and "3" does not, and
// with a count of 0 even "0" names nothing.
TEST(CampaignRecord, ActionIndexIsReadStrictly) {
    struct Case {
        std::string message;
        size_t count;
        std::optional<size_t> index;
    };
    const std::vector<Case> cases = {
        {"0", 3, 0},          {"2", 3, 2},      {"02", 3, 2},          {"3", 3, std::nullopt},
        {"", 3, std::nullopt}, {" 1", 3, std::nullopt}, {"1 ", 3, std::nullopt}, {"+1", 3, std::nullopt},
        {"-0", 3, std::nullopt}, {"1e0", 3, std::nullopt}, {"0x1", 3, std::nullopt}, {"1.0", 3, std::nullopt},
        {"١", 3, std::nullopt},  // an Arabic-Indic digit
        {"99999999999999999999", 3, std::nullopt}, {"0", 0, std::nullopt}, {"close", 3, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseActionIndex(c.message, c.count), c.index) << "'" << c.message << "'";
}

// Besides plain colours, the inputs include texts holding ">" or "<", which would end the colour
// tag early and let further tags in.
TEST(CampaignRecord, TagColoursAreHexOrNamesOnly) {
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"#FFD65C", "#FFD65C"}, {"#fff", "#fff"}, {"#11223344", "#11223344"}, {"yellow", "yellow"},
             {"", "white"}, {"#12", "white"}, {"#GGGGGG", "white"}, {"red><size=900", "white"},
             {"red</color>", "white"}, {"#FFF>", "white"}})
        EXPECT_EQ(SafeTagColor(in), out) << in;
}

// The list mixes a good action, a bare number and an object with a text for its action. All three
// must stay in the vector, or the indexes sent by a page would shift.
TEST(CampaignRecord, FieldsOfTheWrongTypeReadAsEmpty) {
    auto c = Campaign::Parse(R"({"active": 1, "id": "77", "name": 5, "packetId": 1.5, "noPopup": "true",
        "actions": [{"action": 5, "value": "8"}, 7, {"action": "2"}], "expireTime": "100",
        "campaignButtonImageUrl": null, "backgroundImageUrl": "", "campaignButtonPosition": {"posX": "1"}})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->active);
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->name, "");
    EXPECT_EQ(c->packetId, 0);
    EXPECT_FALSE(c->noPopup);
    ASSERT_EQ(c->actions.size(), 3u) << "malformed actions keep their index";
    EXPECT_EQ(c->actions[0].action, 5);
    EXPECT_EQ(c->actions[0].value, "8");
    EXPECT_EQ(c->actions[1].action, 0);
    EXPECT_EQ(c->actions[2].action, 0);
    EXPECT_EQ(c->expireTime, 0);
    EXPECT_FALSE(c->campaignButtonImageUrl);
    // Set but empty, unlike the null address above it, which reads as not given.
    EXPECT_EQ(c->backgroundImageUrl, "");
    ASSERT_TRUE(c->campaignButtonPosition);
    EXPECT_EQ(c->campaignButtonPosition->posX, 0);
    EXPECT_FALSE(Campaign::Parse("[]"));
    EXPECT_FALSE(Campaign::Parse("{"));
}

// The quotes of the inner record are escaped because it travels as a string. Sizes are held to the
// limits instead of refused: 5000 becomes 1920 and -3 becomes 0. The loop covers a failure at
// either level of parsing.
TEST(CampaignRecord, CrossCampaignComesAsTextInsideTheAnswer) {
    auto c = CrossCampaign::FromAnswer(
        R"({"message": "{\"crossURL\": \"https://p.example\", \"screenWidth\": 5000, \"screenHeight\": -3, \"initOpen\": true}"})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->crossURL, "https://p.example");
    EXPECT_EQ(c->screenWidth, 1920);
    EXPECT_EQ(c->screenHeight, 0);
    EXPECT_TRUE(c->initOpen);
    for (const char* bad : {"", "[]", R"({"message": 5})", R"({"message": "not json"})", R"({"message": "[1]"})"})
        EXPECT_FALSE(CrossCampaign::FromAnswer(bad)) << bad;
}

}  // namespace
}  // namespace Store
