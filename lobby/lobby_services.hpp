#pragma once
// What the lobby calls outside itself: the shop and VIP panel, the
// leaderboards, analytics, push registration, local notifications and the
// daily-bonus panel belong to later feature folders (social, store) or the
// platform, which app/ wires. Each hook has a harmless default that says in
// the log that its feature is not built in this client (see
// Services::NotBuilt), so that the lobby runs and tests alone; app/
// installs the real ones, and HooksOnDefaults() names any it left out.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "platform/notifications.hpp"

namespace Lobby::Ui {

// A local notification as the device schedules it (title, text, delay and
// its look: small icon, sound, icon colour).
using LocalNotification = platform::LocalNotification;

struct LobbyServices {
    // The shop on its VIP tab (the create-table lock screen's button).
    std::function<void()> openVipShop;
    // The shop (the main menu's store button, a cover's buy button).
    std::function<void()> openShop;
    // The leaderboard panel on its daily list, and its closing.
    std::function<void()> openLeaderboard;
    std::function<void()> closeLeaderboard;
    // Analytics: how the player joined a table ("OTUR" for a sit button).
    std::function<void(const std::string& way)> wayPlayerJoinsGame;
    // Push permission and the user-id tag of the push registration.
    std::function<void(const std::string& userId)> promptForPush;
    // Local notifications for coming daily bonuses.
    std::function<void()> cancelAllNotifications;
    std::function<void(const LocalNotification&)> scheduleNotification;
    // The daily-bonus rows and chest of the main menu (times in ms, 0 = now).
    std::function<void(bool isClaimed)> dailyBonusBackground;
    // Every non-empty DAILY_BONUS_TIMER_MULTI list (the rows and the chest's
    // countdown), and every successful daily-bonus claim.
    std::function<void(const Records::DailyBonusTimerMulti&)> dailyBonusTimers;
    std::function<void(const Records::ClaimAwardMultiResponse&)> dailyBonusClaimed;
    // The rate-us dialog, when the check says to show it.
    std::function<void()> showRateUs;
    // The table-invitation pop-up (its look and fill belong to the social
    // screens): shown with the invitation, `onYes` joins the table. Returns
    // the pop-up's object, or nothing when no pop-up could be shown.
    std::function<engine::Handle<engine::SceneObject>(const Records::InviteResponse&, std::function<void()> onYes)>
        showInvitation;
};

// The installed hooks (defaults filled in for the ones left empty).
LobbyServices& Services();
// Replaces the hooks; empty ones get their defaults.
void SetServices(LobbyServices services);
// The names of the hooks that hold their default (all of them until
// SetServices).
std::vector<std::string> HooksOnDefaults();

}  // namespace Lobby::Ui
