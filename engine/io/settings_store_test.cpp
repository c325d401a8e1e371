/*
 * Exercises SettingsStore against real files, with each fixture test working in a temporary
 * directory of its own. Most tests change values through one store and then open a second one on
 * the same path, so the checks see what reached the disk and not what the first store holds in
 * memory. Others first plant a damaged file, a failing write function or stray temporary files,
 * then look at the directory as well as the values. The path test touches no file: it changes
 * environment variables and puts them back.
 */
#include "engine/io/settings_store.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The file sits in a folder that SetUp does not create, so a test that saves without calling Write
// first relies on the store to make that folder.
struct SettingsStoreTest : ::testing::Test {
    fs::path dir;
    fs::path file;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("okey-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was cut off may have left a directory under the same process id and
        // test name. Removing an absent path is no error.
        fs::remove_all(dir);
        file = dir / "sub" / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps the bytes as they are, so damaged content can be compared exactly. A file
    // that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces any earlier content. The stream is a temporary that closes at the end of the
    // statement, so the text is written out before a store opens the file.
    void Write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The settings folder must exist by now, since directory_iterator throws on a missing one.
    int Leftovers() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SettingsStoreTest, ValuesSurviveAReopenByExactKey) {
    {
        SettingsStore s(file);
        EXPECT_EQ(s.GetInt("AUDIO"), 0) << "absent reads as the default";
        EXPECT_EQ(s.GetInt("AUDIO", 5), 5);
        EXPECT_EQ(s.GetString("SAVED_USERS", "{}"), "{}");
        s.SetInt("AUDIO", 1);
        s.SetInt("FACEBOOK_LOGIN ", 0);
        s.SetInt("FACEBOOK_LOGIN", 7);
        // The lowest 32-bit int, spelled as a subtraction because 2147483648 alone does not fit in
        // an int.
        s.SetInt("NEGATIVE", -2147483647 - 1);
        s.SetString("SAVED_USERS", "{\"userIDs\":[\"42\"]}");
        // The literal is split because a hex escape takes in every hex digit that follows: without
        // the break, the "e" would become part of \xa7.
        s.SetString("LANGUAGE_NAME", "T\xc3\xbcrk\xc3\xa7" "e");
        s.SetString("EMPTY", "");
    }
    // The first store is gone, so these values can come only from the file.
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("AUDIO"), 1);
    EXPECT_EQ(s.GetInt("FACEBOOK_LOGIN "), 0);
    EXPECT_EQ(s.GetInt("FACEBOOK_LOGIN"), 7) << "a trailing blank makes another key";
    EXPECT_EQ(s.GetInt("NEGATIVE"), -2147483647 - 1);
    EXPECT_EQ(s.GetString("SAVED_USERS"), "{\"userIDs\":[\"42\"]}");
    EXPECT_EQ(s.GetString("LANGUAGE_NAME"), "T\xc3\xbcrk\xc3\xa7" "e");
    EXPECT_TRUE(s.HasKey("EMPTY"));
    // An empty text counts as a stored value, so the fallback "x" must not replace it.
    EXPECT_EQ(s.GetString("EMPTY", "x"), "");
    EXPECT_EQ(s.GetInt("SAVED_USERS", 3), 3) << "a text read as an integer gives the default";
    EXPECT_EQ(s.GetString("AUDIO", "d"), "d");

    s.DeleteKey("AUDIO");
    EXPECT_FALSE(s.HasKey("AUDIO"));
    // The second store opens while s is still alive, so the delete cannot be waiting for the
    // destructor of s.
    EXPECT_FALSE(SettingsStore(file).HasKey("AUDIO")) << "a delete is written at once";
    s.DeleteAll();
    EXPECT_EQ(SettingsStore(file).Count(), 0u);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(Leftovers(), 0);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsStoreTest, UnusableFilesAreSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02not json at all"},
        {"cut short", "{\"AUDIO\": 1, \"GC\""},
        {"not an object", "[1, 2, 3]"},
        {"empty", ""},
    };
    // Counts the files set aside so far. The copies stay in the directory, so the expected suffix
    // rises with each case, from .corrupt-1 to .corrupt-4.
    int n = 0;
    for (const Case& k : cases) {
        Write(k.content);
        // Must exist before the store is built, or a message logged while opening the file would
        // be missed.
        log::Capture capture;
        SettingsStore s(file);
        ++n;
        EXPECT_EQ(s.Count(), 0u) << k.name;
        EXPECT_TRUE(capture.Contains("set aside")) << k.name;
        const fs::path aside = fs::path(file.string() + ".corrupt-" + std::to_string(n));
        EXPECT_EQ(Read(aside), k.content) << k.name << ": kept for inspection";
        EXPECT_FALSE(fs::exists(file)) << k.name;
        s.SetInt("AUDIO", 1);
        EXPECT_EQ(SettingsStore(file).GetInt("AUDIO"), 1) << k.name << ": a fresh file is written";
        // After the last case this also frees the path, so that a folder can be created there
        // below.
        fs::remove(file);
    }

    // A folder where the file should be.
    fs::create_directories(file);
    log::Capture capture;
    SettingsStore s(file);
    EXPECT_EQ(s.Count(), 0u);
    // Four files already hold the suffixes 1 to 4, so the folder moves to the fifth.
    EXPECT_TRUE(fs::is_directory(file.string() + ".corrupt-5"));
}

// Integers and texts stay; the rest go without harming their neighbours. BIG is 2^32, too large
// for a 32-bit int, and WHOLE is dropped because 2.0 is written as a floating-point number,
// although its value is whole.
TEST_F(SettingsStoreTest, EntriesOfAnotherKindAreDroppedOneByOne) {
    Write(R"({"AUDIO": 1, "HALF": 1.5, "FLAG": true, "NULL": null, "LIST": [1], "BIG": 4294967296,
              "WHOLE": 2.0, "NAME": "x"})");
    log::Capture capture;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("AUDIO"), 1);
    EXPECT_EQ(s.GetString("NAME"), "x");
    for (const char* dropped : {"HALF", "FLAG", "NULL", "LIST", "BIG", "WHOLE"})
        EXPECT_FALSE(s.HasKey(dropped)) << dropped;
    EXPECT_TRUE(capture.Contains("'BIG'"));
    EXPECT_TRUE(fs::exists(file)) << "the file itself is kept";
}

TEST_F(SettingsStoreTest, AnInterruptedWriteLeavesTheOldFileIntact) {
    {
        SettingsStore s(file);
        s.SetInt("AUDIO", 0);
        s.SetString("SAVED_USERS", "{\"userIDs\":[\"1\"]}");
    }
    // The reference copy for the comparison after the failed save, read once the first store is
    // closed.
    const std::string before = Read(file);

    SettingsStore s(file);
    // The disk fills up half way through the temporary file.
    int calls = 0;
    s.SetWriteFunctionForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        // The first call reports a short count, so the store has to call again for the rest. With
        // 40 bytes, 20 land in the temporary file and the second call fails with ENOSPC.
        if (++calls == 1) return ::write(fd, data, size / 2);
        errno = ENOSPC;
        return -1;
    });
    log::Capture capture;
    s.SetInt("AUDIO", 1);
    EXPECT_TRUE(capture.Contains("not saved"));
    EXPECT_EQ(Read(file), before) << "the old file is untouched";
    EXPECT_EQ(Leftovers(), 0) << "the half-written temporary file is removed";
    EXPECT_EQ(s.GetInt("AUDIO"), 1) << "the value stays in memory";
    // The counter is already past 1, so this save fails on its very first write.
    EXPECT_FALSE(s.Save());

    // A null function brings back real writing. Save then has to write the value kept in memory,
    // as nothing sets it again.
    s.SetWriteFunctionForTesting(nullptr);  // space again
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(SettingsStore(file).GetInt("AUDIO"), 1);
    EXPECT_EQ(SettingsStore(file).GetString("SAVED_USERS"), "{\"userIDs\":[\"1\"]}");
}

// The byte 0xff never occurs in valid UTF-8. Only the key and the first character are checked,
// which leaves open what the store puts in place of the bad byte.
TEST_F(SettingsStoreTest, InvalidUtf8TextIsStoredWithoutACrash) {
    SettingsStore s(file);
    s.SetString("NAME", std::string("a\xff" "b"));
    SettingsStore again(file);
    EXPECT_TRUE(again.HasKey("NAME"));
    EXPECT_EQ(again.GetString("NAME").front(), 'a');
}

TEST(SettingsPathTest, DefaultPathFollowsTheEnvironment) {
    // The flag tells a variable that was set to an empty text from one that was not set at all;
    // the two are restored differently.
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    Saved saved[] = {{"OKEY_SETTINGS_FILE", {}, false}, {"XDG_DATA_HOME", {}, false}, {"HOME", {}, false}};
    // The text is copied at once, because a later setenv or unsetenv may invalidate the pointer
    // that getenv returned.
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v, s.had = true;

    ::unsetenv("OKEY_SETTINGS_FILE");
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/data/home/okey101/settings.json"));
    ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored: must be absolute
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/home/player/.local/share/okey101/settings.json"));
    ::setenv("OKEY_SETTINGS_FILE", "/tmp/x.json", 1);
    // The explicit file wins although the two other variables are still set.
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/tmp/x.json"));

    // The environment belongs to the whole process, so tests that run later would see the changed
    // values.
    for (auto& s : saved)
        if (s.had)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
}

TEST_F(SettingsStoreTest, TheWorldServiceUsesTheGivenFile) {
    World world(std::make_shared<ManualClock>());
    world.EmplaceService<Settings>(world, file);
    // ASSERT stops the test here on a mismatch, because the next line uses the pointer.
    ASSERT_EQ(Settings::Current(), &world.Service<Settings>().store());
    Settings::Current()->SetInt("TUTORIAL", 1);
    EXPECT_EQ(SettingsStore(file).GetInt("TUTORIAL"), 1);
}

}  // namespace
// Only a temporary file that belongs to this settings file, ends in a plain process id and whose
// process no longer runs may go.
TEST_F(SettingsStoreTest, TemporaryFilesOfInterruptedSavesAreRemovedAtStart) {
    fs::create_directories(file.parent_path());
    // Appends to the full file name: ".tmp-1" gives "settings.json.tmp-1" in the settings folder.
    auto beside = [&](const std::string& suffix) { return file.parent_path() / (file.filename().string() + suffix); };
    struct Case {
        const char* name;
        fs::path path;
        bool removed;
    };
    const std::vector<Case> cases = {
        // A process id above any the kernel gives out: that writer is gone.
        {"a save of a process that is gone", beside(".tmp-999999999"), true},
        {"a save of this process", beside(".tmp-" + std::to_string(::getpid())), false},
        {"a save of a running process", beside(".tmp-1"), false},
        {"not a process id", beside(".tmp-12ab"), false},
        {"another file's temporary", file.parent_path() / "other.json.tmp-999999999", false},
    };
    // The files must be there before the store is built, since the clean-up happens when it opens.
    for (const auto& c : cases) std::ofstream(c.path) << "{\"half\":";
    SettingsStore store(file);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.name;
}

}  // namespace engine
