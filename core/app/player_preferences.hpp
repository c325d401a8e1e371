#pragma once
// The user's stored switches, language, saved user ids and quick-play
// filter: the only code that touches the settings store. Integer values read
// as 0 when absent; on/off switches store 0 for on and 1 for off, so a fresh
// installation has every switch on. Writers store at once. Main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/records.hpp"

namespace engine {
class SettingsStore;
}

// The device's list of users who have played, stored as JSON under
// "SAVED_USERS".
struct Users {
    std::vector<std::string> userIDs;
};
OKEY_DECLARE_RECORD_JSON(Users)

class PlayerPreferences {
public:
    // Key texts. "FACEBOOK_LOGIN " and "APPLE_LOGIN " end in one blank: they
    // are stored so on devices that already have them.
    static constexpr std::string_view SAVED_USERS = "SAVED_USERS";
    static constexpr std::string_view QUICK_PLAY_SETTINGS = "QUICK_PLAY_SETTINGS";
    static constexpr std::string_view VIBRATION = "VIBRATION";
    static constexpr std::string_view AUDIO = "AUDIO";
    static constexpr std::string_view INVITE = "INVITE";
    static constexpr std::string_view AUDIENCE_CHAT = "AUDIENCE_CHAT";
    static constexpr std::string_view SHOW_ADDITIONAL_TILES = "SHOW_ADDITIONAL_TILES";
    static constexpr std::string_view FACEBOOK_LOGIN = "FACEBOOK_LOGIN ";
    static constexpr std::string_view APPLE_LOGIN = "APPLE_LOGIN ";
    static constexpr std::string_view FRIEND_REQUEST = "FRIEND_REQUEST";
    static constexpr std::string_view JACKPOT_WIN_NOTIF = "JACKPOT_WIN_NOTIF";
    static constexpr std::string_view GLOBAL_CHAT = "GC";
    static constexpr std::string_view LANGUAGE = "LANGUAGE";
    static constexpr std::string_view TUTORIAL = "TUTORIAL";
    // Reserved names: nothing is stored under them.
    static constexpr std::string_view GAME_CENTER = "GAME_CENTER";
    static constexpr std::string_view FB_ID = "FB_ID";
    static constexpr std::string_view PAIRED_GAME = "PAIRED_GAME";
    static constexpr std::string_view RAISABLE_GAME = "RAISABLE_GAME";
    static constexpr std::string_view WITH_HELP_GAME = "WITH_HELP_GAME";
    static constexpr std::string_view THEME = "THEME";

    // An accessor over the live world's settings store (made fresh per call;
    // it holds no state of its own).
    static PlayerPreferences Get();
    // An accessor over a given store (tests).
    explicit PlayerPreferences(engine::SettingsStore* store) : store_(store) {}

    // The stored "SAVED_USERS" text; "{}" when absent or when it is not a
    // users list (logged).
    std::string GetUsers() const;
    // The stored users list; empty when absent or unreadable (logged).
    Users GetSavedUsers() const;
    // Adds the logged-in user's id (Variables) to "SAVED_USERS" once; with
    // nobody logged in nothing is written.
    void SaveUser();

    void SaveQuickPlaySettings(const Records::QuickPlayRequest& settings);
    // The stored quick-play filter; nothing when absent or unreadable (logged).
    static std::optional<Records::QuickPlayRequest> GetQuickPlaySettings();
    std::optional<Records::QuickPlayRequest> ReadQuickPlaySettings() const;

    void SaveVibration(int value) { SetInterWithKey(VIBRATION, value); }
    int GetVibration() const { return GetIntegerWithKey(VIBRATION); }
    void SaveAudio(int value) { SetInterWithKey(AUDIO, value); }
    int GetAudio() const { return GetIntegerWithKey(AUDIO); }
    void SaveInvite(int value) { SetInterWithKey(INVITE, value); }
    int GetInvite() const { return GetIntegerWithKey(INVITE); }
    void SaveShowJackpotWinNotif(int value) { SetInterWithKey(JACKPOT_WIN_NOTIF, value); }
    int GetShowJackpotWinNotif() const { return GetIntegerWithKey(JACKPOT_WIN_NOTIF); }
    void SaveShowGlobalChat(int value) { SetInterWithKey(GLOBAL_CHAT, value); }
    int GetShowGlobalChat() const { return GetIntegerWithKey(GLOBAL_CHAT); }
    void SaveShowAdditionalTile(int value) { SetInterWithKey(SHOW_ADDITIONAL_TILES, value); }
    void SaveFriendRequest(int value) { SetInterWithKey(FRIEND_REQUEST, value); }
    int GetFriendRequest() const { return GetIntegerWithKey(FRIEND_REQUEST); }
    void SaveAudienceChat(int value) { SetInterWithKey(AUDIENCE_CHAT, value); }
    void SaveFacebookLogin(int value) { SetInterWithKey(FACEBOOK_LOGIN, value); }
    void SaveAppleLogin(int value) { SetInterWithKey(APPLE_LOGIN, value); }
    void SaveLang(int value) { SetInterWithKey(LANGUAGE, value); }
    // 1 Turkish, 2 English, 3 German, or 0 when not chosen yet; any other
    // stored value reads as 0 (logged).
    int GetLanguage() const;
    void SetTutorial() { SetInterWithKey(TUTORIAL, 1); }
    int GetTutorial() const { return GetIntegerWithKey(TUTORIAL); }

    void SetInterWithKey(std::string_view key, int value);
    // The stored value, 0 when absent; without a store: logged, 0.
    int GetIntegerWithKey(std::string_view key) const;

private:
    std::optional<std::string> GetText(std::string_view key) const;
    void SetText(std::string_view key, std::string_view value);

    engine::SettingsStore* store_ = nullptr;
};
