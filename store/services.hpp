#pragma once
// What the client core calls in the store, rewards and services part: the
// analytics reporter, the loyalty (daily-bonus) panel, the campaign manager,
// the in-game offer banner and the jackpot-win dialog.
//
// Each service is reached through its class-wide instance. Until the store
// part installs its own (SetInstance), the instance is the base class
// itself, which does nothing and writes a debug line, so the core runs the
// same with or without the store. Header only, so the core needs no link to
// the store library.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/app/rest_records.hpp"
#include "engine/scene/world.hpp"

namespace StoreServices::detail {
template <class T>
std::shared_ptr<T>& Slot() {
    static std::shared_ptr<T> slot;
    return slot;
}
template <class T>
T& InstanceOf() {
    auto& s = Slot<T>();
    if (!s) s = std::make_shared<T>();
    return *s;
}
}  // namespace StoreServices::detail

namespace Analytics {

// Reports analytics, app and attribution events. Nothing returns anything or
// fails visibly.
class AnalyticsDataSender {
public:
    virtual ~AnalyticsDataSender() = default;
    static AnalyticsDataSender& instance() { return StoreServices::detail::InstanceOf<AnalyticsDataSender>(); }
    static void SetInstance(std::shared_ptr<AnalyticsDataSender> s) {
        StoreServices::detail::Slot<AnalyticsDataSender>() = std::move(s);
    }

    virtual void Login() { spdlog::debug("analytics: login"); }
    // Non-zero: a social-network login; 0: a guest login.
    virtual void LoginTypeLogger(int loggedInWithFacebook) { spdlog::debug("analytics: login type {}", loggedInWithFacebook); }
    virtual void LevelUp(const std::string& character, int level) {
        (void)character;
        spdlog::debug("analytics: level up {}", level);
    }
    virtual void GameplayButtonsPressedCount(const std::string& name) { spdlog::debug("analytics: button {}", name); }
    static void PlayedGamesCountLogger() { instance().PlayedGamesCount(); }
    virtual void TimePassedBeforeGameStartsLogger(int64_t timePassedRecv) { (void)timePassedRecv; }
    virtual void LeftTableBeforeGameStartsCountLogger() {}
    virtual void LeftTableCountLogger() {}
    virtual void RoundEndedCountLogger() {}
    virtual void GameWonCountLogger() {}
    virtual void GameLostCountLogger() {}
    virtual void ChipWonAmountLogger(int64_t chipWonAmountRecv) { (void)chipWonAmountRecv; }
    virtual void WonChipsByRoomLogger(const std::string& nameOfRoomEnteredRecv, int64_t chipsRecv) {
        (void)nameOfRoomEnteredRecv;
        (void)chipsRecv;
    }
    virtual void WinsInARowLogger(int amountOfWinsInARow) { (void)amountOfWinsInARow; }
    virtual void PotBreakCountLogger() {}
    virtual void JackpotCountByRoomLogger(const std::string& roomName) { (void)roomName; }
    // Records nothing, by design.
    virtual void TimeSpentInPreviousSceneLogger(int previousScene, int64_t timeSpent) {
        (void)previousScene;
        (void)timeSpent;
    }

protected:
    virtual void PlayedGamesCount() {}
};

}  // namespace Analytics

namespace Loyalty {

// The daily-bonus panel of the main menu.
class LoyaltyController {
public:
    virtual ~LoyaltyController() = default;
    static LoyaltyController& instance() { return StoreServices::detail::InstanceOf<LoyaltyController>(); }
    static void SetInstance(std::shared_ptr<LoyaltyController> s) {
        StoreServices::detail::Slot<LoyaltyController>() = std::move(s);
    }

    // Shows the panel for today's award.
    virtual void Enable(const Records::DailyBonusResponse& dailyBonusResponse) {
        spdlog::debug("loyalty: panel with {} awards", dailyBonusResponse.awards.size());
    }
    // Adds claimed chips to the user's money (posts UPDATE_MONEY). Chips are
    // 64-bit all the way: a claim is never cut to 32 bits.
    virtual void UpdateMoneyInGame(int64_t money) { spdlog::debug("loyalty: {} chips claimed", money); }
};

}  // namespace Loyalty

// Campaigns and special offers.
class CampaignManager {
public:
    virtual ~CampaignManager() = default;
    static CampaignManager& sharedInstance() { return StoreServices::detail::InstanceOf<CampaignManager>(); }
    static void SetInstance(std::shared_ptr<CampaignManager> s) {
        StoreServices::detail::Slot<CampaignManager>() = std::move(s);
    }
    // Fetches the special offer for the last bet (decimal text); the fetch
    // clears the session state's pending scene reason.
    virtual void FetchSpecialOffer(const std::string& lastBet) { spdlog::debug("campaigns: special offer for bet {}", lastBet); }
};

// The in-game offer banner of the table.
class IngameBanner {
public:
    virtual ~IngameBanner() = default;
    static IngameBanner& instance() { return StoreServices::detail::InstanceOf<IngameBanner>(); }
    static void SetInstance(std::shared_ptr<IngameBanner> s) { StoreServices::detail::Slot<IngameBanner>() = std::move(s); }
    // Started on every deal when the connection record's jackpotBanner is set.
    virtual void CheckBanner() { spdlog::debug("banner: check"); }
};

// The component of the template "JackpotWinDialog": the chips won are set
// before it is shown.
class JackpotWinDialog : public engine::Component {
public:
    int64_t Amount = 0;
    // Grows in and dismisses itself a few seconds later.
    virtual void Show() { spdlog::debug("jackpot win dialog: {} chips", Amount); }
};
