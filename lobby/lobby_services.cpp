/*
 * Holds the one process-wide set of hooks through which the lobby reaches features outside it. The
 * slot is built with defaults on first use, so a hook can be called before app/ has installed
 * anything. Installing goes through the same filling step, which builds the hooks and the list of
 * defaulted names together. Assigning a hook through the reference from Services() leaves that
 * list as it was.
 */
#include "lobby/lobby_services.hpp"

#include "core/services/service_slot.hpp"

namespace Lobby::Ui {

namespace {

struct Installed {
    LobbyServices hooks;
    std::vector<std::string> onDefaults;
};

// Fills an empty hook with a default that says, once, that the feature
// behind it is not built, and notes its name.
template <class Fn, class Default>
void FillDefault(Installed& in, Fn& hook, const char* name, const char* feature, Default fallback) {
    if (hook) return;
    in.onDefaults.emplace_back(name);
    // The default keeps `name` and `feature` as bare pointers, so both must outlive the hook; the
    // string literals passed below do.
    hook = [name, feature, fallback](auto&&... args) {
        Services::NotBuilt(feature, std::string("LobbyServices.") + name);
        return fallback(std::forward<decltype(args)>(args)...);
    };
}

Installed WithDefaults(LobbyServices s) {
    Installed in{std::move(s), {}};
    auto& h = in.hooks;
    auto nothing = [](auto&&...) {};
    FillDefault(in, h.openVipShop, "openVipShop", "store", nothing);
    FillDefault(in, h.openShop, "openShop", "store", nothing);
    FillDefault(in, h.openLeaderboard, "openLeaderboard", "social", nothing);
    FillDefault(in, h.closeLeaderboard, "closeLeaderboard", "social", nothing);
    FillDefault(in, h.wayPlayerJoinsGame, "wayPlayerJoinsGame", "store", nothing);
    FillDefault(in, h.promptForPush, "promptForPush", "store", nothing);
    FillDefault(in, h.cancelAllNotifications, "cancelAllNotifications", "platform", nothing);
    FillDefault(in, h.scheduleNotification, "scheduleNotification", "platform", nothing);
    FillDefault(in, h.dailyBonusBackground, "dailyBonusBackground", "store", nothing);
    FillDefault(in, h.dailyBonusTimers, "dailyBonusTimers", "store", nothing);
    FillDefault(in, h.dailyBonusClaimed, "dailyBonusClaimed", "store", nothing);
    FillDefault(in, h.showRateUs, "showRateUs", "store", nothing);
    FillDefault(in, h.showInvitation, "showInvitation", "social",
             [](auto&&...) { return engine::Handle<engine::SceneObject>{}; });
    return in;
}

Installed& Slot() {
    static Installed s = WithDefaults({});
    return s;
}

}  // namespace

LobbyServices& Services() { return Slot().hooks; }

// Starts from the argument, not from the hooks installed before: a second call that sets just
// openShop puts the others back on their defaults.
void SetServices(LobbyServices services) { Slot() = WithDefaults(std::move(services)); }

std::vector<std::string> HooksOnDefaults() { return Slot().onDefaults; }

}  // namespace Lobby::Ui
