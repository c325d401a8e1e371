/*
 * Keeps settings in a map in memory and mirrors the whole map to one JSON file. The constructor
 * clears leftover temporary files and loads the file once; from then on reads come from the map
 * alone. A change updates the map, marks it dirty and rewrites the file in the same call, and only
 * a successful write clears the mark. One mutex guards the map, the mark and the writing, so files
 * reach the disk in the order of the changes. Settings ties one such store to a world.
 */
#include "engine/io/settings_store.hpp"

#include "engine/io/atomic_file.hpp"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
// A settings file is small; anything this large is not ours.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

// Unset and empty variables both give an empty path, so DefaultPath moves on to the next choice
// for either.
std::filesystem::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}
}  // namespace

std::filesystem::path SettingsStore::DefaultPath() {
    if (auto p = FromEnv("OKEY_SETTINGS_FILE"); !p.empty()) return p;
    // A relative value is skipped: XDG_DATA_HOME=data falls through to HOME, as the file would
    // otherwise move with the working directory.
    if (auto p = FromEnv("XDG_DATA_HOME"); !p.empty() && p.is_absolute()) return p / "okey101" / "settings.json";
    if (auto p = FromEnv("HOME"); !p.empty()) return p / ".local" / "share" / "okey101" / "settings.json";
    return "okey101-settings.json";
}

SettingsStore::SettingsStore(std::filesystem::path file) : path_(std::move(file)) {
    // A save killed midway leaves its temporary file; nothing else removes it.
    if (const int n = RemoveStaleTemporaryFiles(path_); n > 0)
        spdlog::info("removed {} temporary settings file(s) left by an interrupted save", n);
    Load();
}

// Renames the unusable file within its own folder, which keeps its content for inspection and
// frees path_ for the next save. Load calls it with the mutex held, so it must not lock.
void SettingsStore::SetAside(const std::string& why) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = path_;
        aside += ".corrupt-" + std::to_string(n);
        // rename would silently replace an existing file. With .corrupt-1 taken, the next try is
        // .corrupt-2.
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            spdlog::error("settings file {} is unusable ({}) and cannot be set aside: {}; starting empty",
                          path_.string(), why, ec.message());
        } else {
            spdlog::warn("settings file {} is unusable ({}); set aside as {}, starting empty", path_.string(), why,
                         aside.string());
        }
        // One rename is tried, and its failure is final: another number would not cure a folder
        // that cannot be written.
        return;
    }
    // Reached only when all 9999 names are taken; the file stays where it is.
    spdlog::error("settings file {} is unusable ({}); starting empty", path_.string(), why);
}

void SettingsStore::Load() {
    std::lock_guard lock(mutex_);
    values_.clear();
    // An empty map with nothing pending: after a missing or set-aside file, no new file appears
    // until the first change.
    dirty_ = false;
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (ec || !std::filesystem::exists(status)) return;  // a first run
    // status follows links, so a link to a regular file passes. A directory or a pipe does not,
    // and opening a pipe could block.
    if (!std::filesystem::is_regular_file(status)) {
        SetAside("not a regular file");
        return;
    }
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec || size > kMaxFileBytes) {
        SetAside(ec ? "size unreadable" : "too large");
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        SetAside("cannot be read");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        SetAside("read failed");
        return;
    }
    // With exceptions off, a syntax error gives a discarded value. An empty file is one too, so it
    // is set aside rather than taken for an empty store.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        Value value;
        // The JSON type decides the kind: "5" in quotes stays a text and GetInt will not convert
        // it.
        if (v.is_string()) {
            value.s = v.get<std::string>();
        } else if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                   v.get<int64_t>() <= std::numeric_limits<int>::max()) {
            value.isInt = true;
            value.i = static_cast<int>(v.get<int64_t>());
        } else if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            value.isInt = true;
            value.i = static_cast<int>(v.get<uint64_t>());
        } else {
            // Entries such as 1.5, true or null end here. They also leave the file at the next
            // write, which is made from values_ alone.
            spdlog::warn("settings: the entry '{}' is neither a 32-bit integer nor a text; dropped", it.key());
            continue;
        }
        values_.emplace(it.key(), std::move(value));
    }
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->second.isInt ? it->second.i : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // Returns a copy, so the text stays valid when another thread changes the key after the lock
    // is released.
    return it != values_.end() && !it->second.isInt ? it->second.s : std::string(defaultValue);
}

// True for either kind, so a key can exist while GetInt still returns its default.
bool SettingsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

size_t SettingsStore::Count() const {
    std::lock_guard lock(mutex_);
    return values_.size();
}

// The common path of both setters. A failed write is not reported to the caller: the new value
// stays in the map and dirty_ stays true.
void SettingsStore::Put(std::string_view key, Value v) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Setting 5 over 5 costs no write, unless an earlier write failed; then even an unchanged
        // value serves as the retry.
        if (it->second == v && !dirty_) return;
        it->second = std::move(v);
    } else {
        values_.emplace(std::string(key), std::move(v));
    }
    dirty_ = true;
    WriteLocked();
}

// The unused text is left empty so that Value's comparison, which covers all three fields, sees
// equal integers as equal.
void SettingsStore::SetInt(std::string_view key, int value) { Put(key, Value{true, value, {}}); }

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, Value{false, 0, std::string(value)});
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // An absent key writes nothing, even when an earlier change is still unsaved.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    WriteLocked();
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    // An empty map can still be dirty: if the write after deleting the last key failed, the file
    // holds that key, and this call must write.
    if (values_.empty() && !dirty_) return;
    values_.clear();
    dirty_ = true;
    WriteLocked();
}

bool SettingsStore::Save() {
    std::lock_guard lock(mutex_);
    return !dirty_ || WriteLocked();
}

void SettingsStore::SetWriteFunctionForTesting(WriteFunction write) {
    std::lock_guard lock(mutex_);
    write_ = std::move(write);
}

// The caller holds mutex_. Other threads, readers included, wait until the file is written.
bool SettingsStore::WriteLocked() {
    // Starts as an object so that an empty store is written as {}; a default json value would be
    // written as null, which Load rejects.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, v] : values_) {
        if (v.isInt)
            doc[key] = v.i;
        else
            doc[key] = v.s;
    }
    // Invalid UTF-8 in a text would make the writer throw; it is replaced instead.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!WriteFileAtomically(path_, text, &error, write_)) {
        spdlog::error("settings not saved to {}: {}", path_.string(), error);
        return false;
    }
    // Reached only after success, so after a failure Save() still finds something to write.
    dirty_ = false;
    return true;
}

// ------------------------------------------------------------------ service

Settings::Settings(World&) : store_(SettingsStore::DefaultPath()) {}

Settings::Settings(World&, std::filesystem::path file) : store_(std::move(file)) {}

SettingsStore* Settings::Current() {
    World* w = World::Current();
    // The store is a member of the world's service, so the pointer must not be kept beyond that
    // world.
    return w ? &w->Service<Settings>().store() : nullptr;
}

}  // namespace engine
