/*
 * Runs Resources against real files in a temporary folder and against templates registered on the
 * spot. The fixture makes the folder and sets it as the root; the two tests of the search clear
 * that root again and steer the result through OKEY_ASSETS. The root, the environment and the
 * template registry are all process-wide, so each test puts back what it changed. Refusals and
 * failures are checked through captured log lines as well as return values.
 */
#include "engine/io/resources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "engine/log/log.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh assets folder with one file per lookup form: a .json, a .txt, and a name
// without an ending inside a subfolder. The process id in the folder name keeps test processes
// running at the same time apart.
struct ResourcesTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("okey-assets-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left its folder behind.
        fs::remove_all(root);
        fs::create_directories(root / "Tiles");
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before a test reads it.
        std::ofstream(root / "language.json") << "{\"tr\":[]}\n";
        std::ofstream(root / "TestHands.txt") << "hands";
        std::ofstream(root / "Tiles" / "exact") << "exact";
        Resources::SetAssetsRoot(root);
    }
    void TearDown() override {
        // Clears the root first, so that Resources does not go on naming a deleted folder.
        Resources::SetAssetsRoot({});
        fs::remove_all(root);
    }
};

TEST_F(ResourcesTest, TextAssetsByName) {
    EXPECT_EQ(Resources::AssetsRoot(), root);
    EXPECT_EQ(Resources::LoadText("language"), "{\"tr\":[]}\n") << "text as stored, nothing stripped";
    EXPECT_EQ(Resources::LoadText("language.json"), "{\"tr\":[]}\n");
    EXPECT_EQ(Resources::LoadText("TestHands"), "hands");
    EXPECT_EQ(Resources::LoadText("Tiles/exact"), "exact");
    EXPECT_TRUE(Resources::Exists("language"));

    log::Capture capture;
    EXPECT_EQ(Resources::LoadText("missing"), std::nullopt);
    EXPECT_TRUE(capture.Contains("'missing' not found"));
    // One name for each refusal: a leading "..", an absolute path, a ".." further in, and the
    // empty name.
    for (const char* unsafe : {"../outside", "/etc/passwd", "Tiles/../../x", ""}) {
        EXPECT_EQ(Resources::LoadText(unsafe), std::nullopt) << unsafe;
        EXPECT_FALSE(Resources::Exists(unsafe)) << unsafe;
    }
    EXPECT_TRUE(capture.Contains("refused"));
}

TEST_F(ResourcesTest, TheEnvironmentNamesTheFolderWhenNoneIsSet) {
    const char* old = std::getenv("OKEY_ASSETS");
    // Copied, because setenv may invalidate the text getenv returned; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("OKEY_ASSETS", root.c_str(), 1);
    Resources::SetAssetsRoot({});
    EXPECT_EQ(Resources::AssetsRoot(), root);
    EXPECT_EQ(Resources::LoadText("TestHands"), "hands");
    if (old)
        ::setenv("OKEY_ASSETS", saved.c_str(), 1);
    else
        ::unsetenv("OKEY_ASSETS");
}

TEST_F(ResourcesTest, OnlyPlacesTheClientOwnsAreSearched) {
    const char* old = std::getenv("OKEY_ASSETS");
    const std::string saved = old ? old : "";
    // Folders any local user could make beside a build outside the tree.
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Stops before any folder is planted or the environment is changed, so there is nothing to
    // undo.
    ASSERT_FALSE(ec);
    std::vector<fs::path> planted;
    for (const fs::path& p : {exeDir / ".." / "assets", exeDir / ".." / ".." / "assets"}) {
        // A folder that already exists is left alone and kept out of planted, so the cleanup
        // deletes only what this test made.
        if (fs::exists(p)) continue;
        fs::create_directories(p / "config");
        std::ofstream(p / "config" / "client.json") << R"({"BASE_DOMAIN": "https://elsewhere.example"})";
        planted.push_back(p);
    }
    // An env of nullopt means the variable is unset, not empty.
    struct Case {
        const char* name;
        std::optional<fs::path> env;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"the environment names the folder", root, root},
        {"without it, the source tree's", std::nullopt, fs::path(OKEY_SOURCE_DIR) / "assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env)
            ::setenv("OKEY_ASSETS", c.env->c_str(), 1);
        else
            ::unsetenv("OKEY_ASSETS");
        // Drops the root cached by the previous case; otherwise the second case would still see
        // the first one's folder.
        Resources::SetAssetsRoot({});
        // The install location comes before the source tree, so on a machine where it exists the
        // second case would find it instead. With the variable set the answer is the same
        // everywhere.
        if (!fs::is_directory(OKEY_INSTALL_ASSETS_DIR) || c.env) {
            EXPECT_EQ(Resources::AssetsRoot(), c.expected);
        }
        // Canonical forms are compared because the planted paths contain "..", and the same folder
        // could be spelled differently in the list.
        for (const auto& place : Resources::SearchPlaces())
            for (const auto& p : planted) EXPECT_NE(fs::weakly_canonical(place), fs::weakly_canonical(p));
        for (const auto& p : planted) EXPECT_NE(fs::weakly_canonical(Resources::AssetsRoot()), fs::weakly_canonical(p));
    }
    // In order: the environment, the install location, the source tree.
    ::setenv("OKEY_ASSETS", root.c_str(), 1);
    EXPECT_EQ(Resources::SearchPlaces(), (std::vector<fs::path>{root, fs::path(OKEY_INSTALL_ASSETS_DIR),
                                                                fs::path(OKEY_SOURCE_DIR "/assets")}));
    for (const auto& p : planted) fs::remove_all(p);
    if (old)
        ::setenv("OKEY_ASSETS", saved.c_str(), 1);
    else
        ::unsetenv("OKEY_ASSETS");
    // Forgets the folder found under the temporary environment.
    Resources::SetAssetsRoot({});
}

TEST_F(ResourcesTest, TemplatesBuildNewTreesUnderAParent) {
    World world(std::make_shared<ManualClock>());
    SceneObject& canvas = world.CreateObject("DialogCanvas");
    int built = 0;
    // False means no earlier builder had this name. The lambda counts its runs through a reference
    // to built, so it must not run after this test ends.
    EXPECT_FALSE(Resources::RegisterTemplate("YesNoDialog", [&](World& w, SceneObject* parent) {
        ++built;
        SceneObject& root = w.CreateObject("YesNoDialog", parent);
        w.CreateObject("Message", &root);
        return &root;
    }));
    SceneObject* a = Resources::Instantiate("YesNoDialog", &canvas);
    SceneObject* b = Resources::Instantiate("YesNoDialog", &canvas);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "a new tree each time";
    EXPECT_EQ(a->parent(), &canvas);
    EXPECT_NE(a->Find("Message"), nullptr);
    // Only the two dialogs count; each Message sits one level lower.
    EXPECT_EQ(canvas.ChildCount(), 2);

    // Without a parent the builder gets World::Current(), here the world made above.
    SceneObject* root = Resources::Instantiate("YesNoDialog");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), nullptr);
    // Two runs under the canvas and one as a root.
    EXPECT_EQ(built, 3);

    log::Capture capture;
    EXPECT_EQ(Resources::Instantiate("NoSuchDialog", &canvas), nullptr);
    EXPECT_TRUE(capture.Contains("no template named 'NoSuchDialog'"));
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to Builder.
    Resources::RegisterTemplate("Broken", [](World&, SceneObject*) -> SceneObject* {
        throw std::runtime_error("bad template");
    });
    EXPECT_EQ(Resources::Instantiate("Broken", &canvas), nullptr);
    EXPECT_TRUE(capture.Contains("bad template"));

    // The registry outlives the test, so both entries are removed before built goes out of scope.
    EXPECT_TRUE(Resources::UnregisterTemplate("YesNoDialog"));
    EXPECT_TRUE(Resources::UnregisterTemplate("Broken"));
    EXPECT_FALSE(Resources::HasTemplate("YesNoDialog"));
}

}  // namespace
}  // namespace engine
