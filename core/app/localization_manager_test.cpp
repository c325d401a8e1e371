/*
 * Runs the language manager and its label component inside a throwaway world with its own settings
 * file and language resource. Each test settles the assets root first, because the manager loads
 * its texts while its component is being added; labels come after it, since they take their text
 * from the live manager when they wake. The assets root and the system-language source are static
 * and outlive a world, so the fixture puts them back after each test. Language changes run on the
 * test's own thread; one test adds a second thread that only looks texts up.
 */
#include "core/app/localization_manager.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/app/player_preferences.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/label.hpp"

namespace {

namespace fs = std::filesystem;

class LocalizationTest : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests running side by side do not share a settings
    // file.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = fs::path(::testing::TempDir()) / ("okey_loc_" + name);
        // Clears what an interrupted run left behind; a stored "LANGUAGE" from it would change the
        // outcome.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        // ChangeLang and the stored choice go through this service, so it has to exist before a
        // manager is made.
        world_->EmplaceService<engine::Settings>(*world_, dir_ / "settings.json");
        UseShippedAssets();
    }
    void TearDown() override {
        // The world goes first, so that the manager and the settings are gone before their source
        // and folder are taken away.
        world_.reset();
        LocalizationManager::SetSystemLanguageSource(nullptr);
        engine::Resources::SetAssetsRoot({});
        fs::remove_all(dir_);
    }
    void UseShippedAssets() { engine::Resources::SetAssetsRoot(fs::path(OKEY_SOURCE_DIR) / "assets"); }
    // An assets folder of the test's own with the given language resource.
    void UseResource(const std::string& text) {
        // May be called again within a test: the file is overwritten, and the temporary stream
        // closes at the end of its statement, so the text is on disk before the root is set. Texts
        // already loaded stay until the next load.
        const auto assets = dir_ / "assets";
        fs::create_directories(assets);
        std::ofstream(assets / "language.json") << text;
        engine::Resources::SetAssetsRoot(assets);
    }
    // The object is active, so the component wakes inside AddComponent and the Turkish texts are
    // loaded on return.
    LocalizationManager& MakeManager() {
        auto& o = world_->CreateObject("LocalizationManager");
        return o.AddComponent<LocalizationManager>();
    }
    // The order matters: the active state is set before any component could wake, and the authored
    // text before LocalizedText is added, or it would overwrite the translation.
    engine::Label& MakeLabel(const std::string& key, const std::string& authored, bool active = true) {
        auto& o = world_->CreateObject("Text_" + key);
        o.SetActive(active);
        auto& label = o.AddComponent<engine::Label>();
        label.text = authored;
        o.AddComponent<LocalizedText>(key);
        return label;
    }
    PlayerPreferences Prefs() { return PlayerPreferences::Get(); }

    fs::path dir_;
    std::unique_ptr<engine::World> world_;
};

// "dup" stands twice under "tr" only, which makes three Turkish entries but two keys.
const char* kSmall = R"({
  "tr": [{"key": "hello", "value": "Merhaba"}, {"key": "dup", "value": "ilk"}, {"key": "dup", "value": "ikinci"}],
  "en": [{"key": "hello", "value": "Hello"}],
  "de": [{"key": "hello", "value": "Hallo"}]
})";

TEST_F(LocalizationTest, LoadsTurkishWhenCreatedAndAnswersFromAnyThread) {
    auto& manager = MakeManager();
    EXPECT_EQ(LocalizationManager::Get(), &manager);
    EXPECT_EQ(manager.currentLanguage(), 1);
    // A key of the shipped resource; only its presence is checked, so its wording may change
    // freely.
    const auto ok = manager.GetLocalizedValue("button_leave");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->empty());
    EXPECT_EQ(LocalizationManager::Lookup("button_leave"), ok);
    EXPECT_FALSE(manager.GetLocalizedValue("no_such_key"));
    EXPECT_FALSE(manager.jsonstring.empty());

    world_.reset();  // the live manager is gone: look-ups answer nothing
    EXPECT_FALSE(LocalizationManager::Lookup("button_leave"));
}

TEST_F(LocalizationTest, FirstTextOfADuplicateKeyWins) {
    UseResource(kSmall);
    auto& manager = MakeManager();
    EXPECT_EQ(manager.GetLocalizedValue("dup"), "ilk");
    EXPECT_EQ(manager.GetLocalizedValue("hello"), "Merhaba");
    // Three entries, two distinct keys: the repeated one adds nothing.
    EXPECT_EQ(manager.localizedText()->size(), 2u);
}

TEST_F(LocalizationTest, MissingOrBrokenResourceLeavesNoTexts) {
    engine::Resources::SetAssetsRoot(dir_ / "empty");
    fs::create_directories(dir_ / "empty");
    // Capturing starts before the manager exists, because the message is logged while it wakes.
    engine::log::Capture capture;
    auto& manager = MakeManager();
    EXPECT_TRUE(capture.Contains("Cannot find file!"));
    EXPECT_FALSE(manager.GetLocalizedValue("hello"));

    // Well-formed JSON whose key is a number: the load must end with an empty map and not let an
    // exception out.
    UseResource(R"({"tr": [{"key": 1}]})");
    manager.LoadLocalizedText("language.json", 1);
    EXPECT_TRUE(manager.localizedText()->empty());

    UseResource(kSmall);
    manager.LoadLocalizedText("language.json", 9);  // unsupported code
    EXPECT_TRUE(manager.localizedText()->empty());
    // A good load after failed ones works on the same manager.
    manager.LoadLocalizedText("language.json", 2);
    EXPECT_EQ(manager.GetLocalizedValue("hello"), "Hello");
}

TEST_F(LocalizationTest, SecondManagerDestroysItselfAndTheFirstStays) {
    UseResource(kSmall);
    auto& first = MakeManager();
    // English, because a waking manager loads Turkish: had the second copy touched the first,
    // "hello" would read "Merhaba" below.
    first.ChangeLang(2);
    // A handle and not a reference, since the object is about to vanish; the handle tests false
    // once it has.
    auto secondObject = MakeManager().sceneObject().GetHandle();
    world_->Step(0.016f);
    EXPECT_EQ(LocalizationManager::Get(), &first);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(LocalizationManager::Lookup("hello"), "Hello");  // not reset by the second copy
    EXPECT_TRUE(first.sceneObject().IsPersistent());
}

TEST_F(LocalizationTest, ChangeLangRefreshesLiveLabelsAndStoresTheChoice) {
    UseResource(kSmall);
    auto& manager = MakeManager();
    auto& shown = MakeLabel("hello", "authored");
    auto& missing = MakeLabel("absent", "authored");
    auto& hidden = MakeLabel("hello", "authored", /*active=*/false);
    EXPECT_EQ(shown.text, "Merhaba");
    EXPECT_EQ(missing.text, "authored");
    EXPECT_EQ(hidden.text, "authored");

    // Started after the labels were made, so the message for "absent" must come from the language
    // change and not from its creation.
    engine::log::Capture capture;
    manager.ChangeLang(3);
    EXPECT_EQ(shown.text, "Hallo");
    EXPECT_EQ(missing.text, "authored");
    EXPECT_TRUE(capture.Contains("Language Key Not Found!"));
    EXPECT_EQ(Prefs().GetLanguage(), 3);

    // German was chosen while this label was inactive, so it has to fetch the text on becoming
    // active.
    hidden.sceneObject().SetActive(true);  // refreshes when shown
    EXPECT_EQ(hidden.text, "Hallo");

    // A destroyed label leaves the change list.
    world_->Destroy(shown.sceneObject());
    world_->Step(0.016f);
    // Three labels less the destroyed one: "absent" and the formerly hidden one remain.
    EXPECT_EQ(manager.onLangChanged.Count(), 2u);
    manager.ChangeLang(2);
    EXPECT_EQ(hidden.text, "Hello");
}

TEST_F(LocalizationTest, ChangeLangWithoutLabelsStoresAndReloads) {
    UseResource(kSmall);
    auto& manager = MakeManager();
    // With no subscriber the change must still be stored and loaded, and raising the empty
    // delegate must do no harm.
    EXPECT_TRUE(manager.onLangChanged.Empty());
    manager.ChangeLang(2);
    EXPECT_EQ(Prefs().GetLanguage(), 2);
    EXPECT_EQ(manager.GetLocalizedValue("hello"), "Hello");
}

TEST_F(LocalizationTest, StartupLanguageChoice) {
    struct Case {
        int stored;          // -1: nothing stored
        const char* system;  // the phone's language
        int chosen;
    };
    const Case cases[] = {
        {1, "German", 1},   {2, "German", 2},   {3, "Turkish", 3},
        {-1, "Turkish", 1}, {-1, "English", 2}, {-1, "German", 3}, {-1, "French", 1},
        {0, "de_DE.UTF-8", 3}, {-1, "en-GB", 2}, {-1, "", 1},
        {7, "German", 3},  // not a language: read as not chosen
    };
    UseResource(kSmall);
    auto& manager = MakeManager();
    for (const auto& c : cases) {
        auto& store = world_->Service<engine::Settings>().store();
        // The previous pass stored its own choice; without this a -1 case would read that instead
        // of asking for the phone's language.
        store.DeleteKey("LANGUAGE");
        if (c.stored >= 0) store.SetInt("LANGUAGE", c.stored);
        const std::string system = c.system;
        // Captured by value, because the installed source lives on after this pass of the loop.
        LocalizationManager::SetSystemLanguageSource([system] { return system; });
        EXPECT_EQ(manager.ApplyStartupLanguage(), c.chosen) << c.stored << " " << c.system;
        // The fallback is stored as well: "French" with nothing stored leaves 1 behind.
        EXPECT_EQ(store.GetInt("LANGUAGE"), c.chosen) << c.stored << " " << c.system;
        EXPECT_EQ(manager.currentLanguage(), c.chosen);
    }
    // The last case leaves German loaded: 7 reads as not chosen, and the phone's "German" gives 3.
    EXPECT_EQ(manager.GetLocalizedValue("hello"), "Hallo");
}

// Run under the thread sanitizer (-DOKEY_SANITIZE=thread): the delivery
// thread's look-ups race with language changes on the main thread.
TEST_F(LocalizationTest, LookupsFromAnotherThreadDuringLanguageChanges) {
    UseResource(kSmall);
    auto& manager = MakeManager();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto text = LocalizationManager::Lookup("hello");
            // Which language the reader meets depends on timing, so any of the three texts counts.
            if (text && (*text == "Merhaba" || *text == "Hello" || *text == "Hallo")) seen.fetch_add(1);
        }
    });
    // Cycles 1, 2, 3 twenty times; the last pass, i = 59, gives 1 + 2 = 3.
    for (int i = 0; i < 60; ++i) manager.ChangeLang(1 + i % 3);
    while (seen.load() == 0) std::this_thread::yield();
    // The wait above is needed because all sixty changes may be over before the reader has run
    // once.
    stop = true;
    // Joined before the locals it refers to go out of scope and before TearDown destroys the
    // manager.
    reader.join();
    EXPECT_GT(seen.load(), 0);
}

}  // namespace
