// The leaderboard answer (a JSON text inside a JSON text, hostile forms
// included) and the row's place, picture and own-row marks.

#include "social/leaderboards.hpp"

#include <gtest/gtest.h>

#include "core/app/variables.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

// dump() escapes the inner text, so "list" ends up as a JSON string and not as an object:
// Wrap("{}") gives {"list":"{}"}. The parser therefore has to parse twice, and a case can break
// either layer on its own.
std::string Wrap(const std::string& inner) { return nlohmann::json{{"list", inner}}.dump(); }

TEST(ParseLeaderboardAnswer, ReadsTheInnerListsAndSurvivesHostileAnswers) {
    struct Case {
        std::string body;
        bool readable;
        size_t all, weekly, daily;
    };
    const std::vector<Case> cases = {
        {Wrap(R"({"allTimeList":[{"userId":"a","money":5,"order":1,"name":"A","picture":""}],)"
              R"("weeklyList":[{"userId":"b"},{"userId":"c"}],"dailyList":[]})"),
         true, 1, 2, 0},
        {"", false, 0, 0, 0},
        {"{", false, 0, 0, 0},
        {R"({"list":5})", false, 0, 0, 0},
        {R"({"nolist":"{}"})", false, 0, 0, 0},
        {Wrap("not json"), false, 0, 0, 0},
        {Wrap("[]"), false, 0, 0, 0},
        // Missing or wrongly typed arrays read as empty; odd items are skipped
        // and odd fields keep their defaults.
        {Wrap(R"({"allTimeList":"x","weeklyList":[1,null,{"userId":7,"money":"9","order":-3}]})"), true, 0, 1, 0},
        {Wrap("{}"), true, 0, 0, 0},
    };
    // The limit of 100 is above every count in the table, so these sizes show what was skipped and
    // not what was cut off.
    for (const auto& c : cases) {
        auto d = Social::ParseLeaderboardAnswer(c.body, 100);
        ASSERT_EQ(d.has_value(), c.readable) << c.body;
        if (!d) continue;
        EXPECT_EQ(d->allTimeList.size(), c.all) << c.body;
        EXPECT_EQ(d->weeklyList.size(), c.weekly) << c.body;
        EXPECT_EQ(d->dailyList.size(), c.daily) << c.body;
        // Holds for both readable cases with weekly rows: "b" and "c" carry no numbers at all, and
        // the odd item has money "9" as a string and order -3. Its money must stay 0, and a
        // negative order must not get through.
        for (const auto& i : d->weeklyList) {
            EXPECT_GE(i.order, 0);
            EXPECT_EQ(i.money, 0);
        }
    }
    // 20000 valid items against a limit of 50: the list is cut to the limit, and the answer still
    // counts as readable.
    std::string huge = R"({"dailyList":[)";
    for (int i = 0; i < 20000; ++i) huge += (i ? "," : "") + std::string(R"({"userId":"u","order":4})");
    auto d = Social::ParseLeaderboardAnswer(Wrap(huge + "]}"), 50);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dailyList.size(), 50u);
}

class LeaderboardRowTest : public ::testing::Test {
protected:
    // The user model must be in place before a row is filled, since the own-row mark depends on
    // the user id "me". The globals are reset first so that nothing from an earlier test leaks in.
    void SetUp() override {
        Variables::Reset();
        Records::UserModel me;
        me.id = "me";
        Variables::Get().user = me;
        world_ = std::make_unique<engine::World>(clock_);
        canvas_ = &engine::ui::CreateCanvas(*world_, "Canvas").sceneObject();
        Social::CreateLeaderboardPanel(*world_);
    }
    // The world goes first, so no scene object outlives the user model that was set up for it.
    void TearDown() override {
        world_.reset();
        Variables::Reset();
    }
    // Each call adds one more row under the same canvas. The reference points into the world, so
    // it holds only until TearDown.
    Social::LeaderBoardUserRow& Row(const Social::LeaderboardItem& item) {
        auto* o = engine::Resources::Instantiate("LeaderBoardUserRow", canvas_);
        auto* r = o->GetComponent<Social::LeaderBoardUserRow>();
        r->Fill(item);
        return *r;
    }
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
    engine::SceneObject* canvas_ = nullptr;
};

// Order n from 1 to 3 must show entry n - 1 of the row's pots, so order 2 gives
// "second_place_badge". Orders 0, 4 and 1000 lie outside that range and show their number, which
// for 0 is the text "0". Pot and number exclude each other.
TEST_F(LeaderboardRowTest, FirstThreePlacesShowPotsOthersTheirNumber) {
    struct Case {
        int order;
        bool pot;
        const char* sprite;
    };
    for (const Case& c : {Case{1, true, "first_place_badge"}, Case{2, true, "second_place_badge"},
                          Case{3, true, "money_sack"}, Case{4, false, ""}, Case{0, false, ""}, Case{1000, false, ""}}) {
        Social::LeaderboardItem item;
        item.order = c.order;
        item.userId = "x";
        auto& r = Row(item);
        EXPECT_EQ(r.potImage->sceneObject().activeSelf(), c.pot) << c.order;
        EXPECT_EQ(r.order->sceneObject().activeSelf(), !c.pot) << c.order;
        if (c.pot) {
            EXPECT_EQ(r.potImage->sprite, engine::LoadSprite(c.sprite)) << c.order;
        } else {
            EXPECT_EQ(r.order->text, std::to_string(c.order));
        }
    }
}

// The picture is left empty in both items, so the profile widget must be given no URL. The amount
// is grouped with dots, 1234567 becoming "1.234.567", and a foreign id must take the gray
// background.
TEST_F(LeaderboardRowTest, OwnRowIsGreenAndEmptyPictureLoadsNothing) {
    Social::LeaderboardItem mine;
    mine.userId = "me";
    mine.money = 1234567;
    auto& own = Row(mine);
    EXPECT_TRUE(own.IsOwnRow());
    EXPECT_EQ(own.bgImage->sprite, engine::LoadSprite(own.greenBgImages));
    EXPECT_EQ(own.money->text, "1.234.567");
    EXPECT_TRUE(own.profile->imageURL.empty());

    Social::LeaderboardItem other;
    other.userId = "someone";
    auto& row = Row(other);
    EXPECT_FALSE(row.IsOwnRow());
    EXPECT_EQ(row.bgImage->sprite, engine::LoadSprite(row.normalBgImages));
}

TEST_F(LeaderboardRowTest, ShowWithAnUnknownTabKeepsTheTabs) {
    auto* panel = Social::FindLeaderboardPanel();
    ASSERT_NE(panel, nullptr);
    // All three lists are hidden by hand first, so that a list wrongly switched on by the unknown
    // tab 7 would be noticed. The panel itself was built hidden and must still become visible.
    panel->lists[0]->sceneObject().SetActive(false);
    panel->lists[1]->sceneObject().SetActive(false);
    panel->lists[2]->sceneObject().SetActive(false);
    panel->Show(7);
    EXPECT_TRUE(panel->sceneObject().activeSelf());
    for (auto& l : panel->lists) EXPECT_FALSE(l->sceneObject().activeSelf());
}

}  // namespace
