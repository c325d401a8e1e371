/*
 * Runs the include check on two inputs: the real source tree with the table configure wrote, where
 * no break may turn up, and a small tree held in memory, where added lines break one rule at a
 * time. The fixture holds the small tree and its targets; With adds a line to a copy, runs Check
 * and hands back the breaks. Those tests rest on the untouched tree having no breaks, which a test
 * of its own asserts. The table reader is also tested alone, on rows given as a string.
 */
#include "tests/include_rules.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using IncludeRules::Check;
using IncludeRules::SourceFile;
using IncludeRules::Target;

// Puts one break on each line, so that a failing assertion prints the list in a form that can be
// read; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(IncludeRules, EveryIncludeOfTheTreeKeepsTheLayoutAndTheLinks) {
    std::ifstream table(OKEY_TARGET_TABLE);
    ASSERT_TRUE(table) << "no target table at " << OKEY_TARGET_TABLE << " (written when configuring)";
    const auto targets = IncludeRules::ReadTargetTable(table);
    ASSERT_FALSE(targets.empty());
    const auto files = IncludeRules::ReadTree(OKEY_SOURCE_DIR);
    // Guards against a pass on nothing: with a wrong root ReadTree could return few files or none,
    // and Check would then have nothing to object to. Exactly 100 files still fail.
    ASSERT_GT(files.size(), 100u);
    const auto breaks = Check(targets, files);
    EXPECT_TRUE(breaks.empty()) << Joined(breaks);
}

// A small tree shaped like ours: the engine, the records, a core part with
// its services, two features in order and the client.
class IncludeRulesFixture : public ::testing::Test {
protected:
    // The order counts: the cycle test changes okey_core_app by its index, 3, so a row put in
    // before it moves that test to another target. The two lists in a row are the links and the
    // interface; okey_client passes nothing on, hence its empty second list.
    std::vector<Target> targets_ = {
        {"okey_engine", "lib", "engine", {}, {}},
        {"okey_records", "lib", "core/net/records", {}, {}},
        {"okey_core_services",
         "lib",
         "core/services",
         {"okey_records", "okey_engine"},
         {"okey_records", "okey_engine"}},
        {"okey_core_app", "lib", "core/app", {"okey_core_services"}, {"okey_core_services"}},
        {"okey_core_app_tests", "tests", "core/app", {"okey_core_app"}, {}},
        {"okey_core_ui", "lib", "core/ui", {"okey_engine"}, {"okey_engine"}},
        {"okey_rules", "lib", "rules", {"okey_records"}, {"okey_records"}},
        {"okey_table", "lib", "table", {"okey_core_app", "okey_rules"}, {"okey_core_app", "okey_rules"}},
        {"okey_social", "lib", "social", {"okey_core_app"}, {"okey_core_app"}},
        {"okey_store", "lib", "store", {"okey_social"}, {"okey_social"}},
        {"okey_core_net", "lib", "core/net", {"okey_records"}, {"okey_records"}},
        {"okey_client", "lib", "app", {"okey_table", "okey_social", "okey_store"}, {}},
        {"okey_test_support", "lib", "tests", {"okey_client"}, {}},
    };
    std::vector<SourceFile> tree_ = {
        {"engine/scene/world.hpp", "#pragma once\n#include <vector>\n"},
        {"core/net/records/records.hpp", "#pragma once\n"},
        {"core/services/store_services.hpp",
         "#include \"core/net/records/records.hpp\"\n#include \"engine/scene/world.hpp\"\n"},
        {"core/app/scene_loader.cpp", "#include \"core/services/store_services.hpp\"\n"},
        {"core/app/scene_loader_test.cpp", "#include \"core/app/scene_loader.hpp\"\n"},
        {"core/app/scene_loader.hpp", "#pragma once\n"},
        {"core/ui/popup.hpp", "#pragma once\n"},
        {"rules/melds.hpp", "#include \"core/net/records/records.hpp\"\n"},
        {"table/rack.cpp", "#include \"rules/melds.hpp\"\n#include \"core/app/scene_loader.hpp\"\n"},
        {"social/profile.hpp", "#pragma once\n"},
        {"store/shop.hpp", "#pragma once\n"},
        {"store/shop.cpp", "#include \"store/shop.hpp\"\n#include \"social/profile.hpp\"\n"},
        {"app/client.cpp", "#include \"store/shop.hpp\"\n#include \"table/rack.hpp\"\n"},
        {"table/rack.hpp", "#pragma once\n"},
        {"core/net/frame.hpp", "#include \"core/net/records/records.hpp\"\n"},
        {"tests/fake.hpp", "#pragma once\n#include \"app/client.cpp\"\n"},
    };

    // The breaks after one more line in one file of the tree.
    std::vector<std::string> With(const std::string& path, const std::string& line) {
        // A copy, so the cases run in one test don't see each other's added lines.
        auto tree = tree_;
        bool found = false;
        for (auto& f : tree)
            if (f.path == path) {
                f.text += line + "\n";
                found = true;
            }
        if (!found) tree.push_back({path, line + "\n"});
        return Check(targets_, tree);
    }
};

// The base of the tests that use With: they can blame a break on the added line only because the
// tree has none before it.
TEST_F(IncludeRulesFixture, TheTreeAsItStandsKeepsTheRules) {
    EXPECT_EQ(Check(targets_, tree_), std::vector<std::string>{});
}

TEST_F(IncludeRulesFixture, AnIncludeAgainstTheRulesFailsWithFileLineAndReason) {
    struct Case {
        const char* what;
        std::string path;
        std::string line;
        // Only the start is compared, so a message may go on after it, for example with the list
        // of what is allowed.
        std::string expected;  // the break reported, from its start
    };
    const std::vector<Case> cases = {
        {"the core reaching a feature", "core/app/scene_loader.cpp", "#include \"store/shop.hpp\"",
         "core/app/scene_loader.cpp:2: includes \"store/shop.hpp\": core/ includes no feature folder (store/)"},
        {"a feature reaching one after it", "table/rack.cpp", "#include \"social/profile.hpp\"",
         "table/rack.cpp:3: includes \"social/profile.hpp\": table/ comes before social/ in the feature order"},
        {"the engine reaching the game", "engine/scene/world.hpp", "#include \"core/app/scene_loader.hpp\"",
         "engine/scene/world.hpp:3: includes \"core/app/scene_loader.hpp\": engine/ includes nothing of ours"},
        {"the records reaching the connection", "core/net/records/records.hpp", "#include \"core/net/frame.hpp\"",
         "core/net/records/records.hpp:2: includes \"core/net/frame.hpp\": core/net/records/ is the bottom"},
        {"a header that is not there", "table/rack.cpp", "#include \"table/rack_view.hpp\"",
         "table/rack.cpp:3: \"table/rack_view.hpp\" is not in the source tree"},
        {"the records reaching the services", "core/net/records/records.hpp",
         "#include \"core/services/store_services.hpp\"",
         "core/net/records/records.hpp:2: includes \"core/services/store_services.hpp\": core/net/records/ is the "
         "bottom"},
        {"the rules reaching the core", "rules/melds.hpp", "#include \"core/app/scene_loader.hpp\"",
         "rules/melds.hpp:2: includes \"core/app/scene_loader.hpp\": rules/ includes only core/net/records/"},
        {"a core part it does not link", "core/app/scene_loader.cpp", "#include \"core/ui/popup.hpp\"",
         "core/app/scene_loader.cpp:2: includes \"core/ui/popup.hpp\" of okey_core_ui, which okey_core_app does not "
         "link"},
        {"an earlier feature it does not link", "store/shop.cpp", "#include \"table/rack.hpp\"",
         "store/shop.cpp:3: includes \"table/rack.hpp\" of okey_table, which okey_store does not link"},
        {"a feature including the client", "social/profile.hpp", "#include \"app/client.cpp\"",
         "social/profile.hpp:2: includes \"app/client.cpp\": nothing includes app/"},
        {"the client including the tests' fakes", "app/client.cpp", "#include \"tests/fake.hpp\"",
         "app/client.cpp:3: includes \"tests/fake.hpp\": nothing but bench/ includes tests/"},
        {"a file outside every target", "lobby/menu.cpp", "#include \"core/app/scene_loader.hpp\"",
         "lobby/menu.cpp:1: belongs to no CMake target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto breaks = With(c.path, c.line);
        ASSERT_EQ(breaks.size(), 1u) << Joined(breaks);
        EXPECT_EQ(breaks[0].substr(0, c.expected.size()), c.expected);
    }
}

// Interfaces are followed from target to target, not just one step: okey_table links
// okey_core_app, whose interface names okey_core_services, whose interface in turn names
// okey_engine.
TEST_F(IncludeRulesFixture, LinksReachThroughWhatTheLinkedTargetsPassOn) {
    // okey_table links okey_core_app, which passes on the services, the
    // records and the engine.
    EXPECT_TRUE(With("table/rack.cpp", "#include \"core/services/store_services.hpp\"").empty());
    EXPECT_TRUE(With("table/rack.cpp", "#include \"engine/scene/world.hpp\"").empty());
    // A test file sees what its folder's library sees.
    EXPECT_TRUE(With("core/app/scene_loader_test.cpp", "#include \"core/services/store_services.hpp\"").empty());
    // An include beside the file is found there.
    EXPECT_TRUE(With("store/shop_view.cpp", "#include \"shop.hpp\"").empty());
}

TEST_F(IncludeRulesFixture, TargetsLinkingInACycleFail) {
    // Only the links change, not the interface, so the cycle must be found through links.
    targets_[3].links.push_back("okey_table");  // okey_core_app -> okey_table -> okey_core_app
    const auto breaks = Check(targets_, tree_);
    ASSERT_FALSE(breaks.empty());
    // The cycle is the first break in the list; others may follow it, so their number isn't
    // checked. The path is written out with its first target repeated at the end.
    EXPECT_EQ(breaks[0], "CMakeLists.txt:1: targets link in a cycle: okey_core_app -> okey_table -> okey_core_app");
}

TEST(IncludeRulesTable, RowsWithEmptyLinkListsAndMalformedRowsAreRead) {
    // A row has five fields parted by tabs. The first has an empty path and no links but two
    // interface names; the second ends in two empty fields, so dropping trailing empty fields
    // would make it look malformed. The third has no tab and must be skipped without ending the
    // read.
    std::istringstream in(
        "okey_core\tnone\t\t\tokey_records,okey_core_app\n"
        "okey_engine\tlib\tengine\t\t\n"
        "broken row\n");
    const auto rows = IncludeRules::ReadTargetTable(in);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "okey_core");
    EXPECT_EQ(rows[0].path, "");
    EXPECT_EQ(rows[0].interface, (std::vector<std::string>{"okey_records", "okey_core_app"}));
    EXPECT_EQ(rows[1].path, "engine");
    EXPECT_TRUE(rows[1].links.empty());
}

}  // namespace
