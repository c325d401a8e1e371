#include "lobby/lobby_services.hpp"

#include <spdlog/spdlog.h>

namespace Lobby::Ui {

namespace {

LobbyServices WithDefaults(LobbyServices s) {
    if (!s.openVipShop) s.openVipShop = [] { spdlog::info("lobby: no shop to open (VIP)"); };
    if (!s.openShop) s.openShop = [] { spdlog::info("lobby: no shop to open"); };
    if (!s.openLeaderboard) s.openLeaderboard = [] { spdlog::info("lobby: no leaderboards"); };
    if (!s.closeLeaderboard) s.closeLeaderboard = [] {};
    if (!s.wayPlayerJoinsGame) s.wayPlayerJoinsGame = [](const std::string& way) { spdlog::debug("analytics: joined by {}", way); };
    if (!s.promptForPush) s.promptForPush = [](const std::string&) { spdlog::debug("lobby: no push registration"); };
    if (!s.cancelAllNotifications) s.cancelAllNotifications = [] {};
    if (!s.scheduleNotification)
        s.scheduleNotification = [](const LocalNotification& n) {
            spdlog::debug("lobby: local notification in {} ms not scheduled here", n.delayMs);
        };
    if (!s.dailyBonusBackground) s.dailyBonusBackground = [](bool) {};
    if (!s.dailyBonusTimers) s.dailyBonusTimers = [](const Records::DailyBonusTimerMulti&) {};
    if (!s.dailyBonusClaimed) s.dailyBonusClaimed = [](const Records::ClaimAwardMultiResponse&) {};
    if (!s.showInvitation)
        s.showInvitation = [](const Records::InviteResponse& r, std::function<void()>) {
            spdlog::info("lobby: invitation from {} not shown (no pop-up)", r.name);
            return engine::Handle<engine::SceneObject>{};
        };
    if (!s.showRateUs) s.showRateUs = [] { spdlog::info("lobby: no rate-us dialog"); };
    return s;
}

LobbyServices& Slot() {
    static LobbyServices s = WithDefaults({});
    return s;
}

}  // namespace

LobbyServices& Services() { return Slot(); }

void SetServices(LobbyServices services) { Slot() = WithDefaults(std::move(services)); }

}  // namespace Lobby::Ui
