/*
 * Turns each analytics or attribution call into one JSON object and appends it as a line to a
 * size-bounded file. The SDK methods share one path: Line() builds the common fields, the method
 * adds its own, and EventLogFile::Append() serialises, rotates when needed and writes. The mutex
 * belongs to the EventLogFile instance, so SDK objects writing to the same path must share that
 * instance to be serialised against each other.
 */
#include "platform/event_sinks.hpp"

#include <chrono>
#include <fstream>

#include <spdlog/spdlog.h>

#include "platform/device.hpp"

namespace platform {
namespace {

// Read before Append() takes its lock, so lines from two threads can be stored slightly out of
// timestamp order.
int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

nlohmann::json Line(const char* sdk, const std::string& event) {
    return nlohmann::json{{"ms", WallMs()}, {"sdk", sdk}, {"event", event}};
}

}  // namespace

EventLogFile::EventLogFile(std::filesystem::path file, uintmax_t maxBytes)
    : path_(std::move(file)), maxBytes_(maxBytes) {}

std::filesystem::path EventLogFile::PreviousFile(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + ".1");
}

void EventLogFile::Append(nlohmann::json line) {
    // Serialised before locking. Newlines inside strings come out escaped, which keeps one record
    // on one line, and invalid UTF-8 is replaced instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    const uintmax_t size = std::filesystem::file_size(path_, ec);
    // A missing file sets ec and skips rotation. With a bound of 1000, a 950-byte file takes a
    // 50-byte line as it is, while a 51-byte line rotates first.
    if (!ec && size > 0 && size + text.size() > maxBytes_) {
        // Only whole lines move: the new line starts the new file.
        std::filesystem::rename(path_, PreviousFile(path_), ec);
        if (ec) std::filesystem::remove(path_, ec);  // never let it grow past the bound
    }
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) out << text;
    if (!out && !warned_) {
        warned_ = true;
        spdlog::warn("Event log: cannot write {}; events are dropped", path_.string());
    }
}

std::vector<nlohmann::json> EventLogFile::ReadAll(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        // With exceptions off, a line that does not parse, such as one cut short, comes back
        // discarded and is skipped.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_discarded()) lines.push_back(std::move(j));
    }
    return lines;
}

std::filesystem::path DefaultEventLogPath() { return DefaultDataDirectory() / "analytics.jsonl"; }

void FileAnalyticsSdk::LogAppEvent(const std::string& name, double valueToSum) {
    auto line = Line("app", name);
    line["value"] = valueToSum;
    file_->Append(std::move(line));
}

void FileAnalyticsSdk::LogAppPurchase(double amount, const std::string& currency) {
    auto line = Line("app", "purchase");
    line["value"] = amount;
    line["currency"] = currency;
    file_->Append(std::move(line));
}

void FileAnalyticsSdk::LogEvent(const std::string& name, std::vector<EventParameter> params) {
    auto line = Line("analytics", name);
    nlohmann::json p = nlohmann::json::object();
    // A repeated parameter name keeps its last value; an empty list still writes "params" as {}.
    for (auto& param : params) p[param.name] = std::move(param.value);
    line["params"] = std::move(p);
    file_->Append(std::move(line));
}

void FileAttributionSdk::Start(const AttributionConfig& config, std::function<void(const std::string&)>) {
    auto line = Line("attribution", "start");
    line["environment"] = config.environment;
    file_->Append(std::move(line));
}

void FileAttributionSdk::TrackEvent(const std::string& eventToken, std::optional<AttributionRevenue> revenue,
                                    const std::string& transactionId) {
    auto line = Line("attribution", eventToken);
    if (revenue) line["revenue"] = {{"amount", revenue->amount}, {"currency", revenue->currency}};
    // Whether a transaction id was given, never the id.
    if (!transactionId.empty()) line["withTransaction"] = true;
    file_->Append(std::move(line));
}

void FileAttributionSdk::SetDeviceToken(const std::string&) {
    file_->Append(Line("attribution", "device_token_set"));
}

}  // namespace platform
