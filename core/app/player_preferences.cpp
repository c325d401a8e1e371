/*
 * Keeps the user's preferences as integers and JSON texts in the settings store. All store access
 * passes through four small accessors that log and fall back when there is no store, so the
 * methods built on them need no check of their own. Records are parsed afresh at each read, and a
 * text that does not parse is logged and reads as empty or absent.
 */
#include "core/app/player_preferences.hpp"

#include <algorithm>
#include <exception>

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "engine/io/settings_store.hpp"

// The member's name is also the JSON name: one user is stored as {"userIDs":["u1"]}.
OKEY_DEFINE_RECORD_JSON(Users, userIDs)

namespace {

// Reads a stored JSON text as record T; nothing (and the reason) when it does
// not parse. The stored text itself is never logged.
template <class T>
std::optional<T> ParseStored(const std::string& text, std::string* why) {
    // Parse errors stop here. Every failing path fills *why, so callers can log it whenever the
    // result is empty.
    try {
        auto record = Records::ReadRecord<T>(text);
        if (!record) *why = "it is empty";
        return record;
    } catch (const std::exception& e) {
        *why = e.what();
        return std::nullopt;
    }
}

}  // namespace

// The accessor borrows the store and does not own it; fetch a new one instead of keeping it beyond
// its world.
PlayerPreferences PlayerPreferences::Get() { return PlayerPreferences(engine::Settings::Current()); }

std::optional<std::string> PlayerPreferences::GetText(std::string_view key) const {
    if (!store_) {
        spdlog::error("settings store not available; \"{}\" reads as absent", key);
        return std::nullopt;
    }
    // Keeps an absent key apart from a stored empty text: the first reads as nothing silently, the
    // second goes on to the parser and is logged.
    if (!store_->HasKey(key)) return std::nullopt;
    return store_->GetString(key);
}

void PlayerPreferences::SetText(std::string_view key, std::string_view value) {
    if (!store_) {
        spdlog::error("settings store not available; \"{}\" not stored", key);
        return;
    }
    store_->SetString(key, value);
}

void PlayerPreferences::SetInterWithKey(std::string_view key, int value) {
    if (!store_) {
        spdlog::error("settings store not available; \"{}\" not stored", key);
        return;
    }
    store_->SetInt(key, value);
}

int PlayerPreferences::GetIntegerWithKey(std::string_view key) const {
    if (!store_) {
        spdlog::error("settings store not available; \"{}\" reads as 0", key);
        return 0;
    }
    return store_->GetInt(key, 0);
}

int PlayerPreferences::GetLanguage() const {
    const int lang = GetIntegerWithKey(LANGUAGE);
    // Only the reading is corrected; a stored 7 stays in the store until the next SaveLang.
    if (lang < 0 || lang > 3) {
        spdlog::warn("stored \"LANGUAGE\" {} is not a language; read as not chosen", lang);
        return 0;
    }
    return lang;
}

Users PlayerPreferences::GetSavedUsers() const {
    const auto text = GetText(SAVED_USERS);
    if (!text) return {};
    std::string why;
    auto users = ParseStored<Users>(*text, &why);
    if (!users) {
        spdlog::error("stored \"SAVED_USERS\" is not a users list ({}); read as empty", why);
        return {};
    }
    return *users;
}

std::string PlayerPreferences::GetUsers() const {
    const auto text = GetText(SAVED_USERS);
    if (!text) return "{}";
    std::string why;
    // Parsed only as a check: the caller gets the stored text itself, not a rewritten one.
    if (!ParseStored<Users>(*text, &why)) {
        spdlog::error("stored \"SAVED_USERS\" is not a users list ({}); read as empty", why);
        return "{}";
    }
    return *text;
}

void PlayerPreferences::SaveUser() {
    Users users = GetSavedUsers();
    const auto& user = Variables::Get().user;
    if (!user) return;
    // New ids go to the end, so the list keeps the order of first login.
    if (std::find(users.userIDs.begin(), users.userIDs.end(), user->id) == users.userIDs.end())
        users.userIDs.push_back(user->id);
    // Written even when the id was already there. An unreadable list was read as empty above, so
    // it is replaced here.
    SetText(SAVED_USERS, Records::WriteRecord(users));
}

void PlayerPreferences::SaveQuickPlaySettings(const Records::QuickPlayRequest& settings) {
    SetText(QUICK_PLAY_SETTINGS, Records::WriteRecord(settings));
}

std::optional<Records::QuickPlayRequest> PlayerPreferences::GetQuickPlaySettings() {
    return Get().ReadQuickPlaySettings();
}

std::optional<Records::QuickPlayRequest> PlayerPreferences::ReadQuickPlaySettings() const {
    const auto text = GetText(QUICK_PLAY_SETTINGS);
    // Absence is normal on a fresh installation and only noted; an unreadable text is logged as an
    // error.
    if (!text) {
        spdlog::info("no stored quick-play settings");
        return std::nullopt;
    }
    std::string why;
    auto settings = ParseStored<Records::QuickPlayRequest>(*text, &why);
    if (!settings) spdlog::error("stored quick-play settings are unreadable: {}", why);
    return settings;
}
