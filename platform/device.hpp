#pragma once
// Device facts as the phone platforms give them, and their desktop versions.
//
// The desktop build is neither Android nor iPhone; the client reports it the
// way it reports any other platform (see Utils::GetPlatform); web pages and
// the store's page open in the desktop's browser. Its device id
// is a random id made on first use and kept in a file readable by the owner
// only, so that it survives restarts like a phone's id does.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class RuntimePlatform { Android, IPhonePlayer, Desktop };

enum class SystemLanguage { Turkish, English, German, Other };

class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;
    virtual RuntimePlatform Platform() const = 0;
    // The device's unique identifier; stable across runs.
    virtual std::string DeviceUniqueIdentifier() = 0;
    virtual SystemLanguage Language() const = 0;
    // The application's version text as the platform reports it.
    virtual std::string AppVersion() const = 0;
    // Opens the app's page in the device's store (a market or App Store
    // link on a phone, the store's web page elsewhere). False when nothing
    // could be opened.
    virtual bool OpenStorePage(std::string_view url) = 0;
    // Opens a web page in the device's browser; false when nothing could be
    // opened. Default: nothing (no browser to hand the page to).
    virtual bool OpenUrl(std::string_view url);
    // The separator between groups of three digits in the device's number
    // format ("1.250.000" in Turkish and German, "1,250,000" in English).
    virtual std::string NumberGroupSeparator() const { return Language() == SystemLanguage::English ? "," : "."; }
};

// The language named by a locale text such as "tr_TR.UTF-8", "de", "en_GB".
SystemLanguage LanguageFromLocale(std::string_view locale);

// Where the desktop build keeps its files: $OKEY_DATA_DIR, else the folder
// of $OKEY_SETTINGS_FILE, else $XDG_DATA_HOME/okey101, else
// $HOME/.local/share/okey101, else ./.okey101.
std::filesystem::path DefaultDataDirectory();

// Reads the id kept in `file`, or makes a new random one (32 lowercase hex
// digits) and writes it there with owner-only permissions (the folder too).
// An unreadable or damaged file is replaced. When nothing can be written the
// id still lives for this run. Never logs the id.
std::string LoadOrCreateDeviceId(const std::filesystem::path& file);

class DesktopDeviceFacts final : public DeviceFacts {
public:
    explicit DesktopDeviceFacts(std::filesystem::path dataDirectory = DefaultDataDirectory());
    RuntimePlatform Platform() const override { return RuntimePlatform::Desktop; }
    std::string DeviceUniqueIdentifier() override;
    // From LANGUAGE, LC_ALL, LC_MESSAGES or LANG, the first that is set.
    SystemLanguage Language() const override;
    std::string AppVersion() const override;
    // Both hand http and https addresses to the desktop's browser
    // (engine/io/browser.hpp) and refuse anything else: an address of
    // another scheme could start any program the desktop has for it.
    bool OpenStorePage(std::string_view url) override;
    bool OpenUrl(std::string_view url) override;

private:
    std::filesystem::path dir_;
    std::string id_;
};

}  // namespace platform
