#pragma once
// What the client core and the feature folders before the store call in the
// store, rewards and services subsystem: the analytics reporter and the
// tutorial's attribution events, push registration, the shop's tabs, the
// loyalty (daily-bonus) panel, the campaign manager, the in-game offer
// banner and the jackpot-win dialog's component.
//
// Each service is reached through its class-wide instance. Until the store
// subsystem installs its own (SetInstance), the instance is the base class
// itself, which does nothing and says once per operation in the log that the
// store is not built, so the core runs the same with or without it.
// The jackpot-win, welcome-VIP and rate-us dialogs are templates the store
// registers by name ("JackpotWinDialog", "WelcomeVipDialog",
// "RateUsDialog"); the purchase panel listens for OPEN_PURCHASE_PANEL_EVENT
// and CLOSE_PURCHASE_PANEL_EVENT on the event bus.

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
// fails visibly. UpdateMoneyNotification may be called from any thread; the
// rest on the main thread.
class AnalyticsDataSender {
public:
    virtual ~AnalyticsDataSender() = default;
    static AnalyticsDataSender& instance() { return Services::ServiceSlot<AnalyticsDataSender>::Get(); }
    static void SetInstance(std::shared_ptr<AnalyticsDataSender> s) {
        Services::ServiceSlot<AnalyticsDataSender>::Install(std::move(s));
    }

    virtual void Login() { StoreServices::NotBuilt("AnalyticsDataSender.Login"); }
    virtual void SignUp() { StoreServices::NotBuilt("AnalyticsDataSender.SignUp"); }
    virtual void TutorialComplete() { StoreServices::NotBuilt("AnalyticsDataSender.TutorialComplete"); }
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
    // The shop opened by its button (and, at the table, first
    // GameplayMarketButtonPressedCount).
    virtual void marketButtonClickLOGGER() { StoreServices::NotBuilt("AnalyticsDataSender.marketButtonClickLOGGER"); }
    virtual void GameplayMarketButtonPressedCount() {
        StoreServices::NotBuilt("AnalyticsDataSender.GameplayMarketButtonPressedCount");
    }
    virtual void PurchaseButtonClickCountLogger() {
        StoreServices::NotBuilt("AnalyticsDataSender.PurchaseButtonClickCountLogger");
    }
    virtual void PurchaseSuccessCountLogger(const std::string&, int64_t, const std::string&) {
        StoreServices::NotBuilt("AnalyticsDataSender.PurchaseSuccessCountLogger");
    }
    virtual void NumberOfFriendsCountLogger(int) {
        StoreServices::NotBuilt("AnalyticsDataSender.NumberOfFriendsCountLogger");
    }
    virtual void ChatUsageCountLogger() { StoreServices::NotBuilt("AnalyticsDataSender.ChatUsageCountLogger"); }
    virtual void WayPlayerJoinsGameLogger(const std::string&) {
        StoreServices::NotBuilt("AnalyticsDataSender.WayPlayerJoinsGameLogger");
    }
    // For every UPDATE_MONEY: the balance before and after. Any thread.
    virtual void UpdateMoneyNotification(double, double) {
        StoreServices::NotBuilt("AnalyticsDataSender.UpdateMoneyNotification");
    }
    // Records nothing, by design (also once the store is built).
    virtual void TimeSpentInPreviousSceneLogger(int, int64_t) {}
    // The tutorial's standard events: first interaction and tutorial start
    // (the scene starts), one step done (its number), skipped (the step's
    // name, "STEP_5").
    virtual void TutorialStart() { StoreServices::NotBuilt("AnalyticsDataSender.TutorialStart"); }
    virtual void TutorialStep(int) { StoreServices::NotBuilt("AnalyticsDataSender.TutorialStep"); }
    virtual void TutorialSkip(const std::string&) { StoreServices::NotBuilt("AnalyticsDataSender.TutorialSkip"); }

protected:
    virtual void PlayedGamesCount() { StoreServices::NotBuilt("AnalyticsDataSender.PlayedGamesCountLogger"); }
};

// The install-attribution events the tutorial raises (the attribution
// manager's other events come from the bus and the analytics reporter).
class AttributionEvents {
public:
    virtual ~AttributionEvents() = default;
    static AttributionEvents& instance() { return Services::ServiceSlot<AttributionEvents>::Get(); }
    static void SetInstance(std::shared_ptr<AttributionEvents> s) {
        Services::ServiceSlot<AttributionEvents>::Install(std::move(s));
    }
    virtual void OnTutorialStart() { StoreServices::NotBuilt("AdjustManager.OnTutorialStart"); }
    virtual void OnTutorialSkip() { StoreServices::NotBuilt("AdjustManager.OnTutorialSkip"); }
    virtual void OnTutorialCompleted() { StoreServices::NotBuilt("AdjustManager.OnTutorialCompleted"); }
};

}  // namespace Analytics

namespace Push {

// Push registration, called by the main menu when it starts.
class PushNotifications {
public:
    virtual ~PushNotifications() = default;
    static PushNotifications& instance() { return Services::ServiceSlot<PushNotifications>::Get(); }
    static void SetInstance(std::shared_ptr<PushNotifications> s) {
        Services::ServiceSlot<PushNotifications>::Install(std::move(s));
    }
    virtual void PromptForPushNotifications() {
        StoreServices::NotBuilt("PushNotificationController.PromptForPushNotifications");
    }
    virtual void SendUserIdTag() { StoreServices::NotBuilt("PushNotificationController.SendUserIdTag"); }
};

}  // namespace Push

namespace Shop {

enum class ShopTab { Chips, Vip };

// Opens the scene's shop on a given tab (the create-table dialog's and the
// profile's VIP buttons, campaigns). Opening without a tab goes through
// OPEN_PURCHASE_PANEL_EVENT on the bus.
class PurchasePanel {
public:
    virtual ~PurchasePanel() = default;
    static PurchasePanel& instance() { return Services::ServiceSlot<PurchasePanel>::Get(); }
    static void SetInstance(std::shared_ptr<PurchasePanel> s) { Services::ServiceSlot<PurchasePanel>::Install(std::move(s)); }
    virtual void ShowOnTab(ShopTab) { StoreServices::NotBuilt("PurchaseCanvas.ShowOnTab"); }
};

}  // namespace Shop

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
