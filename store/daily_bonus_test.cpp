// The daily-bonus countdown label and the slot rows, on a manual clock.

#include "store/daily_bonus.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

using Slot = Records::DailyBonusTimerMulti::DailyBonusMulti;

TEST(CountDownTimerFormat, WholeUnitsAndWideHours) {
    struct Case {
        float h, m, s;
        const char* text;
    } cases[] = {
        {1, 1, 1, "01:01:01"},
        {0, 0, 59, "00:00:59"},   // 59.6 s left is capped at 59 before formatting
        {0, 0, 0.4f, "00:00:00"},
        {0, 0, 0.6f, "00:00:01"},
        {120, 0, 0, "120:00:00"},  // more than 99 hours widen the field
    };
    for (const auto& c : cases) EXPECT_EQ(Store::CountDownTimer::Format(c.h, c.m, c.s), c.text) << c.text;
}

class DailyBonusRowTest : public ::testing::Test {
protected:
    DailyBonusRowTest() : world(std::make_shared<engine::ManualClock>()) {
        auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
        auto& panel = engine::ui::CreateImage(canvas.sceneObject(), "DailyBonus", "panel_dark", {560, 110});
        engine::ui::CreateLabel(panel.sceneObject(), "Timer", "", 40, {220, 90});
        bonus = Store::AddDailyBonus(world);
        world.Step(0.01f);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) world.Step(0.05f);
    }
    std::string ChestTime() const {
        return bonus->dailyBonusTimer.Get()->timeText.Get()->text;
    }
    engine::World world;
    Store::DailyBonus* bonus = nullptr;
};

TEST_F(DailyBonusRowTest, RowsShowTheirSlotsState) {
    ASSERT_NE(bonus, nullptr);
    struct Case {
        Slot slot;
        int button;  // Buttons index shown
    } cases[] = {
        {{0, 1, true, 12500}, Store::DailyBonusItemMulti::kClaim},
        {{0, 2, false, 500}, Store::DailyBonusItemMulti::kWatch},
        {{-40, 3, true, 10}, Store::DailyBonusItemMulti::kClaim},  // a time already past
        {{90'000, 4, true, 10}, Store::DailyBonusItemMulti::kWaiting},
    };
    Records::DailyBonusTimerMulti list;
    for (const auto& c : cases) list.bonusTimerList.push_back(c.slot);
    bonus->OnTimers(list);
    ASSERT_EQ(bonus->rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* row = bonus->rows[i].Get();
        EXPECT_EQ(row->id, cases[i].slot.id);
        EXPECT_EQ(row->ShownButton(), cases[i].button) << "row " << i;
    }
    EXPECT_EQ(bonus->rows[0].Get()->money.Get()->text, "12500") << "no grouping in the rows";

    // The watch button gives way to the claim button.
    bonus->rows[1].Get()->WatchAdsButton();
    EXPECT_EQ(bonus->rows[1].Get()->ShownButton(), Store::DailyBonusItemMulti::kClaim);

    // The chest counts down to the smallest wait: a past one shows zeros.
    Run(0.3f);
    EXPECT_EQ(ChestTime(), "00:00:00");

    // A shorter list hides the rows it no longer has; a longer count restarts.
    list.bonusTimerList = {{3'661'000, 9, true, 1}};
    bonus->OnTimers(list);
    Run(0.3f);
    EXPECT_EQ(ChestTime(), "01:01:01");
    EXPECT_EQ(bonus->rows[0].Get()->id, 9);
    EXPECT_FALSE(bonus->rows[1].Get()->sceneObject().activeSelf());
    Run(2);
    EXPECT_EQ(ChestTime(), "01:00:59");
}

TEST_F(DailyBonusRowTest, ChestLooksAndThePlateSlidesOnce) {
    auto* plate = bonus->timer.Get();
    const float y0 = plate->localPosition().y;
    bonus->ChangeBackgroundMulti(true);
    Run(2);
    EXPECT_NEAR(plate->localPosition().y, y0 - Store::DailyBonus::kPlateDrop, 0.5f);
    bonus->ChangeBackgroundMulti(true);
    Run(2);
    EXPECT_NEAR(plate->localPosition().y, y0 - Store::DailyBonus::kPlateDrop, 0.5f) << "moved only once";
    EXPECT_EQ(bonus->claimImageText.Get()->text, "BONUS");
    EXPECT_TRUE(bonus->toolTipForDailyBonus.Get()->activeSelf());

    bonus->ChangeBackgroundMulti(false);
    bonus->ChangeBackgroundMulti(false);  // the pulse and the shine start once
    EXPECT_TRUE(bonus->boxAnimating);
    Run(0.1f);
    EXPECT_NEAR(plate->localPosition().y, y0, 0.5f) << "the plate is back in place";
    EXPECT_FALSE(bonus->toolTipForDailyBonus.Get()->activeSelf());
    EXPECT_EQ(bonus->claimImageText.Get()->text, "COLLECT");
    Run(0.35f);
    EXPECT_NE(bonus->dailyBonusGiftBox.Get()->localScale().x, 1.f) << "pulsing";
    // One pulse on the chest and one sweep of the shine, not two of each.
    EXPECT_EQ(engine::tween::Kill(world, engine::TweenTarget(*bonus->dailyBonusGiftBox.Get())), 1);
    EXPECT_EQ(engine::tween::Kill(world, engine::TweenTarget(*bonus->shineImageTransform.Get())), 1);

    bonus->ChangeBackgroundMulti(true);
    EXPECT_FALSE(bonus->boxAnimating);
    EXPECT_EQ(bonus->dailyBonusGiftBox.Get()->localScale().x, 1.f);
}

}  // namespace
