/*
 * Checks both states of a service slot: the default, which logs that its feature is not built, and
 * an installed object, which takes the calls instead. The first test runs a table of calls and
 * counts matching log lines; the second swaps a recording double in and out. Slots and the set of
 * reported pairs are process-wide, so the table needs pairs that nothing has reported earlier in
 * the run.
 */
#include <functional>

#include <gtest/gtest.h>

#include "core/services/lobby_services.hpp"
#include "core/services/social_services.hpp"
#include "core/services/store_services.hpp"
#include "core/services/table_services.hpp"
#include "engine/log/log.hpp"

namespace {

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t LinesContaining(const engine::log::Capture& capture, const std::string& text) {
    size_t n = 0;
    for (const auto& line : capture.Lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// Every default answers, does nothing, and says once which feature is missing.
TEST(ServiceDefaults, SayOncePerOperationThatTheFeatureIsNotBuilt) {
    struct Case {
        std::string expected;
        std::function<void()> call;
    };
    const Records::UserModel user;
    // Each expected text is the start of the log line up to the operation name, which may differ
    // from the C++ method called. One lambda holds `user` by reference, so `user` is declared
    // first and outlives the table.
    const std::vector<Case> cases = {
        {"store: not built in this client, AnalyticsDataSender.LevelUp",
         [] { Analytics::AnalyticsDataSender::instance().LevelUp("ali", 3); }},
        {"store: not built in this client, AnalyticsDataSender.PlayedGamesCountLogger",
         [] { Analytics::AnalyticsDataSender::PlayedGamesCountLogger(); }},
        {"store: not built in this client, LoyaltyController.UpdateMoneyInGame",
         [] { Loyalty::LoyaltyController::instance().UpdateMoneyInGame(5'000'000'000); }},
        {"store: not built in this client, CampaignManager.FetchSpecialOffer",
         [] { CampaignManager::sharedInstance().FetchSpecialOffer("100"); }},
        {"store: not built in this client, IngameBanner.CheckBanner", [] { IngameBanner::instance().CheckBanner(); }},
        {"lobby: not built in this client, TableBoardsDisplayer.GetTablesPositionRef",
         [] { EXPECT_TRUE(Lobby::TableBoardsDisplayer::instance().GetTablesPositionRef().empty()); }},
        {"social: not built in this client, PrivateChatFriendsDialog.RefreshLists",
         [] { Social::PrivateChatFriendsDialog::instance().RefreshLists(); }},
        {"social: not built in this client, ProfileCanvasOpponent",
         [&user] { EXPECT_FALSE(Social::ProfileScreens::instance().CreateOpponentProfile(user)); }},
        {"social: not built in this client, InviteListAdapter",
         [] { EXPECT_FALSE(Social::TableInvitePanel::instance().OnGetOnlines(nullptr)); }},
        {"table: not built in this client, GameController",
         [] { EXPECT_FALSE(Game::TableServices::instance().HasTableFacade()); }},
        {"table: not built in this client, LevelUpDialog.updateLevelUpDialog",
         [] { EXPECT_FALSE(Game::TableServices::instance().ShowLevelUpDialog({})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new capture for each case keeps lines of earlier cases out of the count.
        engine::log::Capture capture;
        c.call();
        // The second call finds its pair already in the set and logs nothing, so the count stays
        // at 1.
        c.call();
        EXPECT_EQ(LinesContaining(capture, c.expected), 1u);
    }
}

class RecordingAnalytics final : public Analytics::AnalyticsDataSender {
public:
    std::vector<std::string> events;
    void GameplayButtonsPressedCount(const std::string& name) override { events.push_back(name); }

protected:
    // Reached through the static PlayedGamesCountLogger, which forwards to this protected hook on
    // the installed object.
    void PlayedGamesCount() override { events.push_back("GAMES_PLAYED_PER_DAY"); }
};

TEST(ServiceSlots, TheAccessorGivesWhatWasInstalledUntilItIsTakenBack) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    Analytics::AnalyticsDataSender::SetInstance(analytics);
    EXPECT_EQ(&Analytics::AnalyticsDataSender::instance(), analytics.get());
    Analytics::AnalyticsDataSender::instance().GameplayButtonsPressedCount("SERI_AC");
    Analytics::AnalyticsDataSender::PlayedGamesCountLogger();  // class-wide, reaches the installed one
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"SERI_AC", "GAMES_PLAYED_PER_DAY"}));

    // Null empties the slot, and the next access makes a new default. The local pointer still
    // keeps the double alive, so the default cannot reuse its address and the comparison below is
    // sound.
    Analytics::AnalyticsDataSender::SetInstance(nullptr);
    EXPECT_NE(&Analytics::AnalyticsDataSender::instance(), analytics.get());
    Analytics::AnalyticsDataSender::instance().GameplayButtonsPressedCount("CIFT_AC");
    // Still the two earlier events: "CIFT_AC" went to the default.
    EXPECT_EQ(analytics->events.size(), 2u);
}

}  // namespace
