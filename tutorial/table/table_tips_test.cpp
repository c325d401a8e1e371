#include "tutorial/table/table_tips.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using Tips::Tutorial;

// The tips without a table: the take-back tip needs no anchor; the anchored
// kinds record their flag even where they find no anchor to show on.
struct TipsTest : ::testing::Test {
    engine::World world{std::make_shared<engine::ManualClock>()};
    Tutorial* tips = nullptr;
    void SetUp() override {
        Tutorial::RegisterTemplates();
        auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
        engine::ui::CreateRect(canvas.sceneObject(), "numberOfTilesLeftOnDeckDisplayer", {100, 100});
        tips = &world.CreateObject("Tips").AddComponent<Tutorial>();
        world.Step(0.02f);
    }
    int Count(const char* name) {
        int n = 0;
        for (auto* t : world.FindObjectsOfType<engine::RectTransform>(true))
            if (t->sceneObject().name() == name && !t->sceneObject().IsDestroyed()) ++n;
        return n;
    }
    void Show(Tutorial::TabType kind) {
        tips->Show(static_cast<int>(kind));
        world.Step(0.02f);
    }
};

TEST_F(TipsTest, TipsPileUpUntilAClearRemovesThemAll) {
    Show(Tutorial::TabType::PullCardFromDeck);
    Show(Tutorial::TabType::PullCardFromDeck);
    EXPECT_EQ(Count(Tutorial::kTipName), 2);
    engine::ui::CreateRect(*world.Find("Canvas"), "TooltipTutorial", {10, 10});
    Show(Tutorial::TabType::Clear);
    EXPECT_EQ(Count(Tutorial::kTipName), 0);
    EXPECT_EQ(Count("TooltipTutorial"), 0);
}

TEST_F(TipsTest, AfterTheFinishOnlyTheCheckAndClearAct) {
    // The fifth kind has its own flag: it neither overruns the four nor
    // counts for the finish.
    Show(Tutorial::TabType::HandOutTypeButton);
    EXPECT_TRUE(tips->handOutTypeShown);
    for (auto k : {Tutorial::TabType::ThrowCard, Tutorial::TabType::PullCardFromPlayer, Tutorial::TabType::PullCardFromDeck})
        Show(k);
    Show(Tutorial::TabType::isFinish);
    EXPECT_FALSE(Tutorial::isFinish);  // the sort button was not shown yet
    Show(Tutorial::TabType::SortButton);
    Show(Tutorial::TabType::returnTiles);
    Show(Tutorial::TabType::isFinish);
    EXPECT_TRUE(Tutorial::isFinish);
    EXPECT_TRUE(Tutorial::isreturntiles);
    const int before = Count(Tutorial::kTipName);
    Show(Tutorial::TabType::PullCardFromDeck);
    Show(Tutorial::TabType::returnTiles);  // counted at the finish: not made again
    EXPECT_EQ(Count(Tutorial::kTipName), before);
    Show(Tutorial::TabType::Clear);
    EXPECT_EQ(Count(Tutorial::kTipName), 0);
}

}  // namespace
