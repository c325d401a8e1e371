#pragma once
// The main menu's daily bonus: the chest that says whether a bonus slot can
// be claimed (pulsing, with a sweeping shine and a yellow "collect" plate)
// or counts down to the next one (blue "BONUS" plate, the countdown plate
// slid down), and the dialog with one row per slot of the game server's
// DAILY_BONUS_TIMER_MULTI list. A row counts down to its slot, then offers
// the claim (or, for a slot that is not free, the watch button, which
// simply offers the claim: the client shows no advertisement). A claim goes
// out as CLAIM_AWARD_MULTI; its success opens the chest, flies coins to the
// chip counter, sets the money and asks for the list again after 2 s.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "store/count_down_timer.hpp"

namespace Store {

// One slot's row of the dialog.
class DailyBonusItemMulti : public engine::Component {
public:
    enum ButtonIndex { kWaiting = 0, kClaim = 1, kWatch = 2 };

    int32_t id = 0;
    engine::Handle<engine::Label> money;
    engine::Handle<engine::Label> time;
    std::array<engine::Handle<engine::SceneObject>, 3> Buttons;
    engine::Handle<CountDownTimer> countDownTimer;

    void setItems(const Records::DailyBonusTimerMulti::DailyBonusMulti& slot);
    // -1 hides all three buttons; 0, 1 or 2 shows exactly that one.
    void ChangeButton(int val);
    void OnClaimClickMulti();
    void WatchAdsButton() { ChangeButton(kClaim); }
    // The index of the shown button, -1 when none.
    int ShownButton() const;
};

class DailyBonus : public engine::Component {
public:
    static constexpr float kPlateDrop = 175;
    static constexpr float kPlateDropSeconds = 1.5f;
    static constexpr float kShineX = 290;
    static constexpr float kSweepSeconds = 2.7f;
    static constexpr float kPulseSeconds = 0.35f;
    static constexpr float kRefreshAfterClaim = 2;
    static constexpr float kRollSeconds = 2.2f;
    static constexpr const char* kChestClosed = "money_sack";
    static constexpr const char* kChestOpen = "coin_stack";
    static constexpr const char* kYellowButton = "button_yellow";
    static constexpr const char* kBlueButton = "button_blue";

    static DailyBonus* instance() { return slot_.Get(); }

    engine::Handle<engine::SceneObject> dailyBonusGiftBox;
    engine::Handle<engine::Image> giftImage;
    engine::Handle<engine::Image> claimImage;
    engine::Handle<engine::Label> claimImageText;
    engine::Handle<engine::Image> claimBg;
    engine::Handle<engine::Label> claimText;
    engine::Handle<engine::SceneObject> timer;
    engine::Handle<engine::SceneObject> shineImageTransform;
    engine::Handle<engine::Button> chestButton;
    engine::Handle<engine::SceneObject> DailyBonusDialog;
    engine::Handle<engine::SceneObject> toolTipForDailyBonus;
    engine::Handle<engine::SceneObject> startPoint;
    // The chest's own countdown (the main menu's bonus timer).
    engine::Handle<CountDownTimer> dailyBonusTimer;
    // Where the rows go, and the rows made so far (one per slot).
    engine::Handle<engine::SceneObject> rowsParent;
    std::vector<engine::Handle<DailyBonusItemMulti>> rows;

    bool boxAnimating = false;
    bool isShowing = false;

    void ShowDailyDialog();
    void CloseDailyDialog();
    // `isClaimed` true: nothing can be claimed now. `delay` has no effect.
    void ChangeBackgroundMulti(bool isClaimed, float delay = 0);
    void OnClaimMulti(const Records::ClaimAwardMultiResponse& response);
    // A DAILY_BONUS_TIMER_MULTI list: one row per slot (made or refreshed),
    // the chest counting down to the smallest wait.
    void OnTimers(const Records::DailyBonusTimerMulti& timers);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StartBoxAnimations();
    void StopBoxAnimations();
    DailyBonusItemMulti* MakeRow(size_t index);

    engine::Vec3 timerInitialPosition_{};
    engine::Vec3 localPositionShineImage_{};
    engine::Sequence boxAnimSequence_, seq_;
    bool live_ = false;
    static inline engine::SingletonSlot<DailyBonus> slot_;
};

// Builds the chest's parts inside the main menu's bonus panel (the object
// named "DailyBonus", whose "Timer" label becomes the chest's countdown) and
// the dialog with the rows on the dialog canvas. Nothing when the scene has
// no such panel.
DailyBonus* AddDailyBonus(engine::World& world);

}  // namespace Store
