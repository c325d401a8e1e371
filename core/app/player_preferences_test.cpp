/*
 * Checks the preferences against a real settings file in the temp folder, and the process-wide
 * Variables on their own. One table of integer keys drives both the default and the round-trip
 * test, so a new key needs only a row there. Dropping the world and making another over the same
 * file stands in for a restart of the app. Raw store access is used beside the accessor, to check
 * the exact key texts and to plant unreadable values.
 */
#include "core/app/player_preferences.hpp"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/app/variables.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/world.hpp"

namespace {

namespace fs = std::filesystem;

// The world is not made in SetUp, so that a test can prepare the file first or do without a store.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fs::path(::testing::TempDir()) /
                ("okey_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        fs::remove(file_);
        // Variables outlive a test; a user left logged in would make SaveUser write.
        Variables::Reset();
    }
    void TearDown() override {
        // Destroyed first, so that the store no longer uses the file when it is removed.
        world_.reset();
        Variables::Reset();
        fs::remove(file_);
    }
    // A world whose settings service sits on the test's file.
    void MakeWorld() {
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        world_->EmplaceService<engine::Settings>(*world_, file_);
    }
    // Goes around PlayerPreferences, so a wrong key text there cannot hide itself.
    engine::SettingsStore& Store() { return world_->Service<engine::Settings>().store(); }
    // Sets just the user record, the one part of Variables that SaveUser reads.
    void LogIn(const std::string& id) {
        Records::UserModel user;
        user.id = id;
        Variables::Get().user = user;
    }

    fs::path file_;
    std::unique_ptr<engine::World> world_;
};

// One integer preference: the key text expected in the store, and the methods that should use it.
struct IntKey {
    std::string_view key;
    std::function<void(PlayerPreferences&, int)> save;
    std::function<int(const PlayerPreferences&)> get;  // null: nothing reads it back but the raw key
};

const std::vector<IntKey>& IntKeys() {
    using P = PlayerPreferences;
    // Keys are spelled out and not taken from the class constants: a changed constant then fails
    // the test, where on a device it would lose the stored value.
    static const std::vector<IntKey> keys = {
        {"VIBRATION", &P::SaveVibration, &P::GetVibration},
        {"AUDIO", &P::SaveAudio, &P::GetAudio},
        {"INVITE", &P::SaveInvite, &P::GetInvite},
        {"AUDIENCE_CHAT", &P::SaveAudienceChat, nullptr},
        {"SHOW_ADDITIONAL_TILES", &P::SaveShowAdditionalTile, nullptr},
        {"FACEBOOK_LOGIN ", &P::SaveFacebookLogin, nullptr},
        {"APPLE_LOGIN ", &P::SaveAppleLogin, nullptr},
        {"FRIEND_REQUEST", &P::SaveFriendRequest, &P::GetFriendRequest},
        {"JACKPOT_WIN_NOTIF", &P::SaveShowJackpotWinNotif, &P::GetShowJackpotWinNotif},
        {"GC", &P::SaveShowGlobalChat, &P::GetShowGlobalChat},
        {"LANGUAGE", &P::SaveLang, &P::GetLanguage},
    };
    return keys;
}

TEST_F(PreferencesTest, FreshStoreReadsDefaults) {
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    for (const auto& k : IntKeys()) {
        EXPECT_EQ(prefs.GetIntegerWithKey(k.key), 0) << k.key;
        // An empty std::function throws when called, so rows without a getter are skipped.
        if (k.get) {
            EXPECT_EQ(k.get(prefs), 0) << k.key;
        }
    }
    EXPECT_EQ(prefs.GetTutorial(), 0);
    EXPECT_EQ(prefs.GetUsers(), "{}");
    EXPECT_TRUE(prefs.GetSavedUsers().userIDs.empty());
    EXPECT_FALSE(PlayerPreferences::GetQuickPlaySettings());
}

TEST_F(PreferencesTest, EveryKeyRoundTripsUnderItsOwnTextAndSurvivesARestart) {
    MakeWorld();
    int value = 1;
    for (const auto& k : IntKeys()) {
        auto prefs = PlayerPreferences::Get();
        // Gives 2, 3, 1, 2 and so on: never 0, so a lost write shows, and never above 3, which
        // GetLanguage would read as 0. Neighbouring rows differ, which exposes swapped keys.
        k.save(prefs, (value % 3) + 1);
        ++value;
    }
    PlayerPreferences::Get().SetTutorial();
    PlayerPreferences::Get().SaveQuickPlaySettings(Records::QuickPlayRequest(2, 2, 1));

    // A new process: a new world over the same file.
    world_.reset();
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    // Counting restarts at 1 over the same table order, which yields the same values as when
    // saving.
    value = 1;
    for (const auto& k : IntKeys()) {
        const int expected = (value % 3) + 1;
        ++value;
        // First the raw key, then the getter: together they show that both sides use the same
        // text.
        EXPECT_EQ(Store().GetInt(k.key), expected) << "'" << k.key << "'";
        if (k.get) {
            EXPECT_EQ(k.get(prefs), expected) << k.key;
        }
    }
    // The trailing blank is part of the key.
    EXPECT_FALSE(Store().HasKey("FACEBOOK_LOGIN"));
    EXPECT_FALSE(Store().HasKey("APPLE_LOGIN"));
    EXPECT_EQ(prefs.GetTutorial(), 1);
    auto quick = PlayerPreferences::GetQuickPlaySettings();
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->pair, 2);
    EXPECT_EQ(quick->raise, 2);
    EXPECT_EQ(quick->help, 1);
    // Money was not given to the constructor; it comes back as 0.
    EXPECT_EQ(quick->money, 0);

    // Plain integers pass unchanged, negatives included; the range check belongs to GetLanguage
    // alone.
    prefs.SetInterWithKey("ANY_KEY", -5);
    EXPECT_EQ(prefs.GetIntegerWithKey("ANY_KEY"), -5);
}

TEST_F(PreferencesTest, SaveUserKeepsOneCopyOfEachId) {
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    prefs.SaveUser();  // nobody logged in: nothing written
    EXPECT_FALSE(Store().HasKey("SAVED_USERS"));

    LogIn("u1");
    prefs.SaveUser();
    prefs.SaveUser();
    // The second save of "u1" must leave the text with one id.
    EXPECT_EQ(prefs.GetUsers(), R"({"userIDs":["u1"]})");
    LogIn("u2");
    prefs.SaveUser();
    EXPECT_EQ(prefs.GetSavedUsers().userIDs, (std::vector<std::string>{"u1", "u2"}));
}

TEST_F(PreferencesTest, UnreadableStoredTextsReadAsEmpty) {
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    // Four ways to fail: broken JSON, an array at the top, a string where the list belongs, and an
    // empty text.
    for (const char* bad : {"{not json", "[1,2]", R"({"userIDs": "u1"})", ""}) {
        // A new capture per text, so that a message from an earlier one cannot satisfy the check.
        engine::log::Capture capture;
        Store().SetString("SAVED_USERS", bad);
        EXPECT_EQ(prefs.GetUsers(), "{}") << bad;
        EXPECT_TRUE(prefs.GetSavedUsers().userIDs.empty()) << bad;
        EXPECT_TRUE(capture.Contains("SAVED_USERS")) << bad;
    }
    // SaveUser starts a fresh list over the unreadable one.
    LogIn("u1");
    prefs.SaveUser();
    EXPECT_EQ(prefs.GetSavedUsers().userIDs, std::vector<std::string>{"u1"});

    // Valid JSON with a word where a number belongs must read as nothing, not throw.
    Store().SetString("QUICK_PLAY_SETTINGS", R"({"pair": "two"})");
    EXPECT_FALSE(PlayerPreferences::GetQuickPlaySettings());
}

TEST_F(PreferencesTest, StoredLanguageOutsideTheListReadsAsNotChosen) {
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    for (int stored : {7, 4, -1}) {
        // SaveLang stores the number unchecked; the filter works on reading.
        prefs.SaveLang(stored);
        EXPECT_EQ(prefs.GetLanguage(), 0) << stored;
    }
    for (int stored : {0, 1, 2, 3}) {
        prefs.SaveLang(stored);
        EXPECT_EQ(prefs.GetLanguage(), stored);
    }
}

TEST_F(PreferencesTest, CorruptSettingsFileReadsAsFreshStore) {
    {
        // The enclosing block closes the stream, so the bytes are on disk before the world opens
        // the file.
        std::ofstream out(file_);
        out << "\x01garbage{{{";
    }
    engine::log::Capture capture;
    MakeWorld();
    auto prefs = PlayerPreferences::Get();
    EXPECT_EQ(prefs.GetAudio(), 0);
    EXPECT_EQ(prefs.GetUsers(), "{}");
    // Some log line is enough; its wording is left to the store.
    EXPECT_FALSE(capture.Lines().empty());
    // The store still works afterwards.
    prefs.SaveAudio(1);
    EXPECT_EQ(prefs.GetAudio(), 1);
}

TEST_F(PreferencesTest, WithoutAStoreEverythingReadsAsDefault) {
    // No world is made here: writes are dropped and reads give their defaults without touching the
    // null pointer.
    PlayerPreferences prefs(nullptr);
    prefs.SaveAudio(1);
    EXPECT_EQ(prefs.GetAudio(), 0);
    EXPECT_EQ(prefs.GetUsers(), "{}");
    EXPECT_FALSE(prefs.ReadQuickPlaySettings());
}

TEST(VariablesTest, ClearKeepsBetsJackpotTipsAndMessages) {
    Variables::Reset();
    auto& v = Variables::Get();
    EXPECT_TRUE(v.messages.empty());
    EXPECT_FALSE(v.user);
    // Each member checked below is first given a value other than its default, so that both
    // clearing and keeping can be seen.
    v.user = Records::UserModel{};
    v.onlineCount = 12;
    v.rooms.resize(2);
    v.bets.resize(3);
    v.tips = {"tip"};
    v.jackpot = Records::JackpotInfoResponse{5, 10, true};
    v.messages.push_back(std::make_shared<MessageHolder>());
    v.lobbies.resize(1);
    v.howToPlayVyrso = "how";
    v.Clear();
    EXPECT_FALSE(v.user);
    EXPECT_EQ(v.onlineCount, 0);
    EXPECT_TRUE(v.rooms.empty());
    EXPECT_EQ(v.bets.size(), 3u);
    EXPECT_EQ(v.tips.size(), 1u);
    ASSERT_TRUE(v.jackpot);
    EXPECT_EQ(v.jackpot->value, 5);
    EXPECT_EQ(v.messages.size(), 1u);
    EXPECT_EQ(v.lobbies.size(), 1u);
    EXPECT_EQ(v.howToPlayVyrso, "how");
    // There is no fixture here, so the test itself leaves fresh Variables to the next one.
    Variables::Reset();
}

TEST(VariablesTest, ScaleIsFixedWhenFirstUsed) {
    Variables::Reset();
    engine::Vec2 screen{960, 540};
    // Installed after Reset and before the first Get, which fixes the scale: 960 by 540 gives 0.5
    // both ways.
    Variables::SetScreenSizeSource([&] { return screen; });
    auto& v = Variables::Get();
    EXPECT_FLOAT_EQ(v.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(v.scaleY, 0.5f);
    // The source refers to this local, so it now reports the larger size; the scale must stay at
    // 0.5 all the same.
    screen = {3840, 2160};
    EXPECT_FLOAT_EQ(Variables::Get().scaleX, 0.5f);
    // Removed before the test returns, because the source holds a reference to a local.
    Variables::SetScreenSizeSource(nullptr);
    Variables::Reset();
}

}  // namespace
