#pragma once
// The key-value settings store: integer and text values by exact key (keys
// are compared byte for byte, so "FACEBOOK_LOGIN " and "FACEBOOK_LOGIN" are
// two keys), kept in one JSON file in the user's data folder.
//
// Saving: every change (SetInt, SetString, DeleteKey, DeleteAll) writes the
// file at once, atomically (engine/io/atomic_file.hpp); Save() writes only
// what a failed earlier write left unsaved. A failed write keeps the values
// in memory and is logged; the next change or Save() tries again. Nothing is
// lost by a crash between two changes.
//
// Loading: a missing file is an empty store. A file that cannot be read or
// parsed is set aside as "<file>.corrupt-<n>" (the first unused n), with a
// log line, and the store starts empty; it is never a crash. A well-formed
// file with an entry that is neither a 32-bit integer nor a text drops that
// entry, with a log line.
//
// Values are never logged (a stored text may be personal); keys may be.
// Thread safe.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/atomic_file.hpp"
#include "engine/scene/world.hpp"

namespace engine {

class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $OKEY_SETTINGS_FILE when set; else $XDG_DATA_HOME/okey101/settings.json;
    // else $HOME/.local/share/okey101/settings.json; else ./okey101-settings.json.
    static std::filesystem::path DefaultPath();

    // A key that holds the other kind of value reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // True when everything is on disk.
    bool Save();

    const std::filesystem::path& path() const { return path_; }
    size_t Count() const;
    // For tests: the write(2) used for the temporary file.
    void SetWriteFunctionForTesting(WriteFunction write);

private:
    struct Value {
        bool isInt = false;
        int i = 0;
        std::string s;
        bool operator==(const Value&) const = default;
    };
    void Load();
    void SetAside(const std::string& why);
    void Put(std::string_view key, Value v);
    bool WriteLocked();

    std::filesystem::path path_;
    std::map<std::string, Value, std::less<>> values_;
    mutable std::mutex mutex_;
    bool dirty_ = false;
    WriteFunction write_;
};

// The application's store as a world service (made on first use at
// SettingsStore::DefaultPath(), or at a given file with
// world.EmplaceService<Settings>(world, file), as tests do).
class Settings final : public Service {
public:
    explicit Settings(World& world);
    Settings(World& world, std::filesystem::path file);
    SettingsStore& store() { return store_; }

    // The live world's store (made on first use); nullptr without a world.
    static SettingsStore* Current();

private:
    SettingsStore store_;
};

}  // namespace engine
