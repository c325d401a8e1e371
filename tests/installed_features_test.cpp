// The one rule for the whole client: built as okey101 builds it, every
// service the core calls in another subsystem (core/services/) and every
// hook the lobby calls outside itself holds a feature's implementation, not
// the default that only says in the log that the feature is not built. A
// default kept on purpose is listed below by name, with its reason.
//
// The service list is checked against the headers of core/services/, so a
// service added there without a line here fails too. What a service does
// at run time is the end-to-end tests' business: their fixture fails any
// test in which the client reaches a "not built in this client" default.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "core/services/lobby_services.hpp"
#include "core/services/social_services.hpp"
#include "core/services/store_services.hpp"
#include "core/services/table_services.hpp"
#include "core/services/tutorial_services.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "engine/io/resources.hpp"
#include "lobby/lobby_services.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// True when the installed object is a feature's class, not the base class
// that is the service's own default.
template <class Base>
bool Implemented(Base& installed) {
    return typeid(installed) != typeid(Base);
}

struct Service {
    const char* name;  // the class in core/services/
    std::function<bool()> implemented;
};

// The defaults the client keeps on purpose: name and reason. None today;
// a phone-only SDK that the desktop cannot have would stand here.
const std::map<std::string, std::string> kKeptDefaults = {};

class InstalledFeaturesTest : public okeytest::ClientTest {
protected:
    std::vector<Service> Services() {
        return {
            {"AnalyticsDataSender", [] { return Implemented(Analytics::AnalyticsDataSender::instance()); }},
            {"AttributionEvents", [] { return Implemented(Analytics::AttributionEvents::instance()); }},
            {"PushNotifications", [] { return Implemented(Push::PushNotifications::instance()); }},
            {"PurchasePanel", [] { return Implemented(Shop::PurchasePanel::instance()); }},
            {"LoyaltyController", [] { return Implemented(Loyalty::LoyaltyController::instance()); }},
            {"CampaignManager", [] { return Implemented(CampaignManager::sharedInstance()); }},
            {"IngameBanner", [] { return Implemented(IngameBanner::instance()); }},
            {"TableServices", [] { return Implemented(Game::TableServices::instance()); }},
            {"TableBoardsDisplayer", [] { return Implemented(Lobby::TableBoardsDisplayer::instance()); }},
            {"PrivateChatFriendsDialog", [] { return Implemented(Social::PrivateChatFriendsDialog::instance()); }},
            {"ProfileScreens", [] { return Implemented(Social::ProfileScreens::instance()); }},
            {"TableInvitePanel", [] { return Implemented(Social::TableInvitePanel::instance()); }},
            // Made on first use by the factory the tutorial registers.
            {"TutorialSocketController",
             [] {
                 const bool made = Network::TutorialSocketController::getInstance() != nullptr;
                 Network::TutorialSocketController::SetInstance(nullptr);
                 return made;
             }},
            // A component: the store's template carries a class of its own.
            {"JackpotWinDialog",
             [this] {
                 auto* canvas = world_->Find(DialogController::kCanvasName, true);
                 auto* o = canvas ? engine::Resources::Instantiate("JackpotWinDialog", canvas) : nullptr;
                 auto* dialog = o ? o->GetComponent<::JackpotWinDialog>() : nullptr;
                 const bool own = dialog && Implemented<::JackpotWinDialog>(*dialog);
                 if (o) world_->Destroy(*o);
                 return own;
             }},
        };
    }
};

// Every class the headers of core/services/ declare, but the slot itself.
std::set<std::string> ClassesOfTheCoreServices() {
    std::set<std::string> names;
    const std::regex declaration(R"(^\s*class\s+(\w+)\s*(:|\{|final))");
    for (const auto& entry : fs::directory_iterator(fs::path(OKEY_SOURCE_DIR) / "core" / "services")) {
        if (entry.path().extension() != ".hpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, declaration)) names.insert(m[1]);
    }
    names.erase("ServiceSlot");
    return names;
}

TEST_F(InstalledFeaturesTest, EveryServiceOfTheCoreHoldsAFeaturesImplementation) {
    ASSERT_NO_FATAL_FAILURE(StartClient());
    std::set<std::string> checked;
    for (const auto& s : Services()) {
        checked.insert(s.name);
        if (kKeptDefaults.count(s.name)) continue;
        EXPECT_TRUE(s.implemented()) << s.name << " is left on its default: install the feature's in app/ (InstallFeatures)";
    }
    for (const auto& [name, reason] : kKeptDefaults) checked.insert(name);
    // Nothing in core/services/ escapes the rule.
    const auto declared = ClassesOfTheCoreServices();
    ASSERT_FALSE(declared.empty());
    for (const auto& name : declared)
        EXPECT_TRUE(checked.count(name)) << name << " of core/services/ is not checked here: add it to Services()";
}

TEST_F(InstalledFeaturesTest, EveryLobbyHookHoldsAFeaturesImplementation) {
    ASSERT_NO_FATAL_FAILURE(StartClient());
    std::vector<std::string> left;
    for (const auto& hook : Lobby::Ui::HooksOnDefaults())
        if (!kKeptDefaults.count("LobbyServices." + hook)) left.push_back(hook);
    EXPECT_EQ(left, std::vector<std::string>{}) << "lobby hooks left on their defaults: install them in app/ (InstallLobby)";
}

}  // namespace
