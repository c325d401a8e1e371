/*
 * Tests the device id file on the real file system, and checks the locale, browser, login and
 * number format rules in memory. Each DeviceIdTest works in a folder of its own that is removed
 * before and after. The browser opener, the current folder and Platform are shared by the whole
 * process, so the tests that touch them restore, clear or reset them.
 */
#include "platform/device.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/io/browser.hpp"
#include "platform/platform.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DeviceIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs side by side out of each other's files. The folder is
        // only named here, so a test can watch LoadOrCreateDeviceId create it.
        dir_ = fs::temp_directory_path() / ("okey_device_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DeviceIdTest, MadeOnceKeptAndOwnerOnly) {
    const fs::path file = dir_ / "sub" / "device_id";
    const std::string id = LoadOrCreateDeviceId(file);
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(LoadOrCreateDeviceId(file), id);

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // Only the folder that directly holds the file is given the owner-only mode explicitly; the
    // mask checks that group and others have no bits at all.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    DesktopDeviceFacts facts(dir_ / "sub");
    EXPECT_EQ(facts.DeviceUniqueIdentifier(), id);
}

TEST_F(DeviceIdTest, DamagedFileIsReplacedAndLoosePermissionsTightened) {
    fs::create_directories(dir_);
    const fs::path file = dir_ / "device_id";
    std::ofstream(file) << "not an id\n";
    const std::string id = LoadOrCreateDeviceId(file);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_NE(id, "not an id");

    ::chmod(file.c_str(), 0644);
    // The stored id is now valid, so this call goes down the reading path, which resets the mode
    // without writing a new id.
    EXPECT_EQ(LoadOrCreateDeviceId(file), id);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DeviceIdTest, AFolderThatAlreadyExistedKeepsItsMode) {
    struct Case {
        const char* name;
        mode_t mode;
        bool relative;  // the file named relative to the current folder
    };
    const Case cases[] = {
        {"a shared folder with its sticky bit", 01777, false},
        {"an ordinary folder", 0755, false},
        {"the current folder of a relative name", 0755, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / (c.relative ? "cwd" : "shared");
        // The first two cases share a folder name; without the removal the second would read the
        // first one's id instead of creating the file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Set by chmod because the mode of a newly created folder depends on the umask.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        const fs::path previous = fs::current_path();
        if (c.relative) fs::current_path(folder);
        const std::string id = LoadOrCreateDeviceId(c.relative ? fs::path(".") / "device_id" : folder / "device_id");
        // Restored before the assertions below, since a failing ASSERT leaves the test at once.
        if (c.relative) fs::current_path(previous);
        EXPECT_EQ(id.size(), 32u);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask 07777 takes in the sticky bit, which 0777 would miss: 01777 has to come back
        // whole.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        ASSERT_EQ(::stat((folder / "device_id").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);  // the id itself stays owner-only
    }
}

TEST_F(DeviceIdTest, TwoDevicesDiffer) {
    EXPECT_NE(LoadOrCreateDeviceId(dir_ / "a" / "id"), LoadOrCreateDeviceId(dir_ / "b" / "id"));
}

// The desktop hands web addresses, and only those, to the browser; what
// it says back is what the client hears.
TEST_F(DeviceIdTest, TheDesktopOpensOnlyWebAddressesInTheBrowser) {
    std::vector<std::string> handed;
    bool browserOpens = true;
    // The opener holds references to the locals above, so it must be replaced before the test
    // returns.
    engine::browser::SetOpener([&](std::string_view url) {
        handed.emplace_back(url);
        return browserOpens;
    });
    DesktopDeviceFacts desktop(dir_);
    struct Case {
        const char* url;
        bool handed;
    } cases[] = {
        {"https://www.okey101.example/kampanya?id=7", true},
        {"HTTP://www.okey101.example/", true},
        {"https://play.google.com/store/apps/details?id=com.okey101.example", true},
        {"market://details?id=com.okey101.example", false},  // a phone store's own link
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://user@host.example/", false},
        {"https://host.example/a\nb", false},
        {"--help", false},
        {"", false},
    };
    for (const auto& c : cases) {
        handed.clear();
        const std::string url = c.url;
        EXPECT_EQ(desktop.OpenUrl(url), c.handed) << c.url;
        // Shows that a refused address never reached the opener, not just that false came back. It
        // stands before OpenStorePage, which would add a second entry.
        EXPECT_EQ(handed.size(), c.handed ? 1u : 0u) << c.url;
        EXPECT_EQ(desktop.OpenStorePage(url), c.handed) << c.url;
    }
    // A browser that fails to start is no success.
    browserOpens = false;
    EXPECT_FALSE(desktop.OpenUrl("https://www.okey101.example/"));
    // Without a browser nothing opens.
    engine::browser::SetOpener(nullptr);
    EXPECT_FALSE(desktop.OpenUrl("https://www.okey101.example/"));
}

TEST(SystemLanguage, FromLocaleText) {
    struct Case {
        const char* locale;
        SystemLanguage lang;
    } cases[] = {
        {"tr_TR.UTF-8", SystemLanguage::Turkish}, {"de", SystemLanguage::German},
        {"en_GB:en", SystemLanguage::English},    {"DE_at", SystemLanguage::German},
        {"fr_FR.UTF-8", SystemLanguage::Other},   {"C", SystemLanguage::Other},
        {"", SystemLanguage::Other},
    };
    // Case is folded and reading stops at the first separator, so "DE_at" becomes "de"; "C" and
    // the empty text match no language.
    for (const auto& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.lang) << c.locale;
}

TEST(SocialLogin, DesktopVersionsSayTheyAreMissingAndMakeNoToken) {
    Platform::Reset();
    auto& fb = Platform::Facebook();
    EXPECT_FALSE(fb.IsAvailable());
    bool initDone = false;
    // initDone is checked on the next line, so the callback has to run inside Init; even so
    // IsInitialized stays false.
    fb.Init([&] { initDone = true; }, nullptr);
    EXPECT_TRUE(initDone);
    EXPECT_FALSE(fb.IsInitialized());
    EXPECT_FALSE(fb.CurrentAccessToken().has_value());
    FacebookLoginResult fr;
    fb.LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { fr = r; });
    EXPECT_FALSE(fr.error.empty());
    EXPECT_FALSE(fb.IsLoggedIn());

    auto& apple = Platform::Apple();
    EXPECT_FALSE(apple.IsAvailable());
    AppleSignInResult ar;
    // Set to true beforehand, so that finding false proves the callback ran.
    ar.ok = true;
    apple.SignIn([&](const AppleSignInResult& r) { ar = r; });
    EXPECT_FALSE(ar.ok);
    EXPECT_TRUE(ar.identityToken.empty());
    EXPECT_FALSE(ar.error.empty());
}

}  // namespace
}  // namespace platform

namespace {
// Fixes the language and inherits NumberGroupSeparator, so the test reads the base class's rule
// without depending on the environment.
class LanguageOnly final : public platform::DeviceFacts {
public:
    explicit LanguageOnly(platform::SystemLanguage l) : lang_(l) {}
    platform::RuntimePlatform Platform() const override { return platform::RuntimePlatform::Desktop; }
    std::string DeviceUniqueIdentifier() override { return ""; }
    platform::SystemLanguage Language() const override { return lang_; }
    std::string AppVersion() const override { return ""; }
    bool OpenStorePage(std::string_view) override { return true; }

private:
    platform::SystemLanguage lang_;
};
}  // namespace

TEST(NumberFormat, GroupSeparatorFollowsTheDevicesLanguage) {
    using L = platform::SystemLanguage;
    const std::pair<L, const char*> cases[] = {{L::Turkish, "."}, {L::German, "."}, {L::English, ","}, {L::Other, "."}};
    for (const auto& [lang, sep] : cases) EXPECT_EQ(LanguageOnly(lang).NumberGroupSeparator(), sep);
}
