#pragma once
// The analytics and install-attribution SDKs. On a phone they deliver
// events to their services; the desktop versions write every event as one
// JSON object per line to a file in the user's data folder
// (EventLogFile), with no network. Events may come from any thread (a
// balance change arrives on the connection's delivery thread), so the file
// is written under a lock, one whole line at a time.
//
// Line format: {"ms": <wall-clock ms>, "sdk": "app"|"analytics"|"attribution",
// "event": <name or token>, ...} with "value", "currency", "params" or
// "revenue" where the event has them. No receipt, session token or
// attribution id is ever written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Appends JSON lines to a file; thread safe. A file that cannot be opened
// or written drops the events (once logged), never a crash.
//
// The file is bounded: a line that would take it past maxBytes first moves
// it to PreviousFile() (replacing the one kept before) and starts a new
// one, so the events take at most twice maxBytes on disk.
class EventLogFile {
public:
    static constexpr uintmax_t kDefaultMaxBytes = 4u * 1024u * 1024u;

    explicit EventLogFile(std::filesystem::path file, uintmax_t maxBytes = kDefaultMaxBytes);
    void Append(nlohmann::json line);
    const std::filesystem::path& path() const { return path_; }
    // "<file>.1": the file before the last rotation.
    static std::filesystem::path PreviousFile(const std::filesystem::path& file);
    // Every readable line of the file, in order (tests, tools).
    static std::vector<nlohmann::json> ReadAll(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
    uintmax_t maxBytes_;
    std::mutex mutex_;
    bool warned_ = false;
};

// <data folder>/analytics.jsonl
std::filesystem::path DefaultEventLogPath();

// A named parameter of an analytics-SDK event (text or number).
struct EventParameter {
    std::string name;
    nlohmann::json value;
};

// The social network's app-event log and the analytics SDK.
class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Whether the app-event log can take events (on a phone: the social
    // network's SDK has initialised).
    virtual bool AppEventsReady() const = 0;
    virtual void LogAppEvent(const std::string& name, double valueToSum) = 0;
    virtual void LogAppPurchase(double amount, const std::string& currency) = 0;
    // The analytics SDK's events ("level_up", "earn_virtual_currency", ...).
    virtual void LogEvent(const std::string& name, std::vector<EventParameter> params) = 0;
};

struct AttributionConfig {
    std::string appToken;  // never logged
    std::string environment = "production";
    std::string logLevel = "verbose";
};

struct AttributionRevenue {
    double amount = 0;
    std::string currency;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    // Starts tracking; `onSessionSuccess` gets the attribution id once the
    // service has tracked the app's start (never on the desktop).
    virtual void Start(const AttributionConfig& config, std::function<void(const std::string& adid)> onSessionSuccess) = 0;
    virtual void TrackEvent(const std::string& eventToken, std::optional<AttributionRevenue> revenue = std::nullopt,
                            const std::string& transactionId = {}) = 0;
    virtual void SetDeviceToken(const std::string& pushToken) = 0;
};

// Desktop versions: events into the event-log file.
class FileAnalyticsSdk final : public AnalyticsSdk {
public:
    explicit FileAnalyticsSdk(std::shared_ptr<EventLogFile> file) : file_(std::move(file)) {}
    bool AppEventsReady() const override { return true; }
    void LogAppEvent(const std::string& name, double valueToSum) override;
    void LogAppPurchase(double amount, const std::string& currency) override;
    void LogEvent(const std::string& name, std::vector<EventParameter> params) override;

private:
    std::shared_ptr<EventLogFile> file_;
};

class FileAttributionSdk final : public AttributionSdk {
public:
    explicit FileAttributionSdk(std::shared_ptr<EventLogFile> file) : file_(std::move(file)) {}
    // There is no attribution service here: no attribution id ever comes.
    void Start(const AttributionConfig& config, std::function<void(const std::string&)> onSessionSuccess) override;
    void TrackEvent(const std::string& eventToken, std::optional<AttributionRevenue> revenue,
                    const std::string& transactionId) override;
    void SetDeviceToken(const std::string& pushToken) override;

private:
    std::shared_ptr<EventLogFile> file_;
};

}  // namespace platform
