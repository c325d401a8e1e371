#include "platform/device.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "engine/io/browser.hpp"
#include "platform/web_view.hpp"

namespace platform {

namespace fs = std::filesystem;

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // "tr_TR.UTF-8", "de", "en_GB:en" (LANGUAGE lists several; the first counts).
    std::string lang;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == ':' || c == '-') break;
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (lang == "tr") return SystemLanguage::Turkish;
    if (lang == "en") return SystemLanguage::English;
    if (lang == "de") return SystemLanguage::German;
    return SystemLanguage::Other;
}

fs::path DefaultDataDirectory() {
    if (const char* d = std::getenv("OKEY_DATA_DIR"); d && *d) return d;
    // Beside a settings file named for this run (tests, scripted runs).
    if (const char* f = std::getenv("OKEY_SETTINGS_FILE"); f && *f) {
        const fs::path parent = fs::path(f).parent_path();
        return parent.empty() ? fs::path(".") : parent;
    }
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "okey101";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "okey101";
    return fs::path(".okey101");
}

namespace {

bool IsValidId(const std::string& s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

std::string NewId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {  // 128 random bits
        uint32_t v = rd();
        for (int k = 0; k < 4; ++k) {
            id.push_back(hex[(v >> 4) & 15]);
            id.push_back(hex[v & 15]);
            v >>= 8;
        }
    }
    return id;
}

}  // namespace

std::string LoadOrCreateDeviceId(const fs::path& file) {
    {
        std::ifstream in(file);
        std::string s;
        if (in && std::getline(in, s) && IsValidId(s)) {
            // Tighten permissions left loose by hand.
            std::error_code ec;
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
            return s;
        }
    }
    std::string id = NewId();
    std::error_code ec;
    const fs::path dir = file.parent_path();
    // Only a folder made here gets the owner-only mode: an existing one (a
    // shared folder with its sticky bit, the current folder of a relative
    // settings name) is the user's and keeps its own.
    if (!dir.empty() && !fs::exists(dir, ec)) {
        if (fs::create_directories(dir, ec) && !ec) ::chmod(dir.c_str(), 0700);
    }
    // Written under a temporary name with mode 0600 from the start, then
    // moved over the old file, so the id is never readable by others.
    const fs::path tmp = file.string() + ".tmp";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = false;
    if (fd >= 0) {
        const std::string line = id + "\n";
        written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        written = (::fsync(fd) == 0) && written;
        ::close(fd);
        if (written) written = ::rename(tmp.c_str(), file.c_str()) == 0;
        if (!written) ::unlink(tmp.c_str());
    }
    if (!written) spdlog::warn("device id could not be stored under {}; it lasts for this run only", dir.string());
    return id;
}

DesktopDeviceFacts::DesktopDeviceFacts(fs::path dataDirectory) : dir_(std::move(dataDirectory)) {}

std::string DesktopDeviceFacts::DeviceUniqueIdentifier() {
    if (id_.empty()) id_ = LoadOrCreateDeviceId(dir_ / "device_id");
    return id_;
}

SystemLanguage DesktopDeviceFacts::Language() const {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return LanguageFromLocale(v);
    return SystemLanguage::Other;
}

std::string DesktopDeviceFacts::AppVersion() const { return "1.13.0"; }

namespace {

// An http or https address with a host and no control characters: the only
// kind the browser is given.
bool IsBrowsable(std::string_view url) {
    if (!WebAddress::IsWeb(url)) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

bool DesktopDeviceFacts::OpenStorePage(std::string_view url) { return OpenUrl(url); }

bool DesktopDeviceFacts::OpenUrl(std::string_view url) {
    if (!IsBrowsable(url)) {
        spdlog::warn("not a web address; not handed to the browser");
        return false;
    }
    return engine::browser::Open(url);
}

bool DeviceFacts::OpenUrl(std::string_view) {
    spdlog::info("This device opens no web pages from the client");
    return false;
}

}  // namespace platform
