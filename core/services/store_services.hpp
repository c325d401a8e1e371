#pragma once
// What the client core calls in the store, rewards and services subsystem:
// the analytics reporter, the loyalty (daily-bonus) panel, the campaign
// manager, the in-game offer banner and the jackpot-win dialog's component.
//
// Each service is reached through its class-wide instance. Until the store
// subsystem installs its own (SetInstance), the instance is the base class
// itself, which does nothing and says once per operation in the log that the
// store is not built, so the core runs the same with or without it.
// The jackpot-win and welcome-VIP dialogs are templates the store registers
// by name; the purchase panel listens for OPEN_PURCHASE_PANEL_EVENT and
// CLOSE_PURCHASE_PANEL_EVENT on the event bus.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/services/service_slot.hpp"
#include "engine/scene/world.hpp"

namespace Records {
struct DailyBonusResponse;
}

namespace StoreServices {
inline constexpr std::string_view kFeature = "store";
inline void NotBuilt(std::string_view operation) { Services::NotBuilt(kFeature, operation); }
}  // namespace StoreServices

namespace Analytics {

// Reports analytics, app and attribution events. Nothing returns anything or
// fails visibly.
class AnalyticsDataSender {
public:
    virtual ~AnalyticsDataSender() = default;
    static AnalyticsDataSender& instance() { return Services::ServiceSlot<AnalyticsDataSender>::Get(); }
    static void SetInstance(std::shared_ptr<AnalyticsDataSender> s) {
        Services::ServiceSlot<AnalyticsDataSender>::Install(std::move(s));
    }

    virtual void Login() { StoreServices::NotBuilt("AnalyticsDataSender.Login"); }
    // Non-zero: a social-network login; 0: a guest login.
    virtual void LoginTypeLogger(int) { StoreServices::NotBuilt("AnalyticsDataSender.LoginTypeLogger"); }
    virtual void LevelUp(const std::string&, int) { StoreServices::NotBuilt("AnalyticsDataSender.LevelUp"); }
    virtual void GameplayButtonsPressedCount(const std::string&) {
        StoreServices::NotBuilt("AnalyticsDataSender.GameplayButtonsPressedCount");
    }
    static void PlayedGamesCountLogger() { instance().PlayedGamesCount(); }
    virtual void TimePassedBeforeGameStartsLogger(int64_t) {
        StoreServices::NotBuilt("AnalyticsDataSender.TimePassedBeforeGameStartsLogger");
    }
    virtual void LeftTableBeforeGameStartsCountLogger() {
        StoreServices::NotBuilt("AnalyticsDataSender.LeftTableBeforeGameStartsCountLogger");
    }
    virtual void LeftTableCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.LeftTableCountLogger"); }
    virtual void RoundEndedCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.RoundEndedCountLogger"); }
    virtual void GameWonCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.GameWonCountLogger"); }
    virtual void GameLostCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.GameLostCountLogger"); }
    virtual void ChipWonAmountLogger(int64_t) { StoreServices::NotBuilt("AnalyticsDataSender.ChipWonAmountLogger"); }
    virtual void WonChipsByRoomLogger(const std::string&, int64_t) {
        StoreServices::NotBuilt("AnalyticsDataSender.WonChipsByRoomLogger");
    }
    virtual void WinsInARowLogger(int) { StoreServices::NotBuilt("AnalyticsDataSender.WinsInARowLogger"); }
    virtual void PotBreakCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.PotBreakCountLogger"); }
    virtual void JackpotCountByRoomLogger(const std::string&) {
        StoreServices::NotBuilt("AnalyticsDataSender.JackpotCountByRoomLogger");
    }
    // Records nothing, by design (also once the store is built).
    virtual void TimeSpentInPreviousSceneLogger(int, int64_t) {}
    // The tutorial's standard events: first interaction and tutorial start
    // (the scene starts), one step done (its number), skipped (the step's
    // name, "STEP_5"), completed.
    virtual void TutorialStart() { StoreServices::NotBuilt("AnalyticsDataSender.TutorialStart"); }
    virtual void TutorialStep(int) { StoreServices::NotBuilt("AnalyticsDataSender.TutorialStep"); }
    virtual void TutorialSkip(const std::string&) { StoreServices::NotBuilt("AnalyticsDataSender.TutorialSkip"); }
    virtual void TutorialComplete() { StoreServices::NotBuilt("AnalyticsDataSender.TutorialComplete"); }

protected:
    virtual void PlayedGamesCount() { StoreServices::NotBuilt("AnalyticsDataSender.PlayedGamesCountLogger"); }
};

// The install-attribution manager's tutorial events. `Exists()` is false
// until the store installs its manager, and callers skip it then.
class AdjustManager {
public:
    virtual ~AdjustManager() = default;
    static AdjustManager& instance() { return Services::ServiceSlot<AdjustManager>::Get(); }
    static void SetInstance(std::shared_ptr<AdjustManager> s) { Services::ServiceSlot<AdjustManager>::Install(std::move(s)); }
    virtual bool Exists() const { return false; }
    virtual void OnTutorialStart() {}
    virtual void OnTutorialSkip() {}
    virtual void OnTutorialCompleted() {}
};

}  // namespace Analytics

namespace Loyalty {

// The daily-bonus panel of the main menu.
class LoyaltyController {
public:
    virtual ~LoyaltyController() = default;
    static LoyaltyController& instance() { return Services::ServiceSlot<LoyaltyController>::Get(); }
    static void SetInstance(std::shared_ptr<LoyaltyController> s) {
        Services::ServiceSlot<LoyaltyController>::Install(std::move(s));
    }

    // Shows the panel for today's award.
    virtual void Enable(const Records::DailyBonusResponse&) { StoreServices::NotBuilt("LoyaltyController.Enable"); }
    // Adds claimed chips to the user's money (posts UPDATE_MONEY). Chips are
    // 64-bit all the way: a claim is never cut to 32 bits.
    virtual void UpdateMoneyInGame(int64_t) { StoreServices::NotBuilt("LoyaltyController.UpdateMoneyInGame"); }
};

}  // namespace Loyalty

// Campaigns and special offers.
class CampaignManager {
public:
    virtual ~CampaignManager() = default;
    static CampaignManager& sharedInstance() { return Services::ServiceSlot<CampaignManager>::Get(); }
    static void SetInstance(std::shared_ptr<CampaignManager> s) {
        Services::ServiceSlot<CampaignManager>::Install(std::move(s));
    }
    // Fetches the special offer for the last bet (decimal text); the fetch
    // clears the session state's pending scene reason.
    virtual void FetchSpecialOffer(const std::string&) { StoreServices::NotBuilt("CampaignManager.FetchSpecialOffer"); }
};

// The in-game offer banner of the table.
class IngameBanner {
public:
    virtual ~IngameBanner() = default;
    static IngameBanner& instance() { return Services::ServiceSlot<IngameBanner>::Get(); }
    static void SetInstance(std::shared_ptr<IngameBanner> s) {
        Services::ServiceSlot<IngameBanner>::Install(std::move(s));
    }
    // Started on every deal when the connection record's jackpotBanner is set.
    virtual void CheckBanner() { StoreServices::NotBuilt("IngameBanner.CheckBanner"); }
};

// The component of the template "JackpotWinDialog" (registered by the
// store): the chips won are set before it is shown.
class JackpotWinDialog : public engine::Component {
public:
    int64_t Amount = 0;
    // Grows in and dismisses itself a few seconds later.
    virtual void Show() { StoreServices::NotBuilt("JackpotWinDialog.Show"); }
};
