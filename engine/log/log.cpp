/*
 * Sets up spdlog's default logger, turns level names into levels and lets tests record what is
 * logged. Capture adds a sink of its own to the default logger and opens the logger to every
 * level; its constructor notes the old levels and its destructor puts them back. Logging calls
 * fill the recorded lines while the Capture methods read them, all under one mutex in the sink.
 */
#include "engine/log/log.hpp"

#include <algorithm>
#include <cstdlib>

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::log {

// Names match exactly and in lower case, so "Warn" is unknown. An unknown name leaves *out as it
// was, and a null out merely tests the name.
bool ParseLevel(std::string_view name, spdlog::level::level_enum* out) {
    static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},   {"warning", spdlog::level::warn}, {"error", spdlog::level::err},
        {"err", spdlog::level::err},     {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
    };
    for (auto& [n, l] : kLevels)
        if (n == name) {
            if (out) *out = l;
            return true;
        }
    return false;
}

void Init(spdlog::level::level_enum defaultLevel) {
    auto logger = std::make_shared<spdlog::logger>("okey", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    spdlog::level::level_enum level = defaultLevel;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("OKEY_LOG_LEVEL"); env && *env) {
        if (!ParseLevel(env, &level)) level = defaultLevel;
    }
    logger->set_level(level);
    spdlog::set_default_logger(std::move(logger));
}

void SetLevel(spdlog::level::level_enum level) { spdlog::set_level(level); }

std::string Redact(std::string_view secret) {
    if (secret.empty()) return "<empty>";
    return "<redacted " + std::to_string(secret.size()) + " chars>";
}

// The null_mutex turns off the base class's own locking. linesMutex takes its place because the
// Capture methods read the vectors directly, without passing through the base class.
struct Capture::Sink final : spdlog::sinks::base_sink<spdlog::details::null_mutex> {
    mutable std::mutex linesMutex;
    std::vector<std::string> lines;
    std::vector<spdlog::level::level_enum> levels;  // one per line
    // The sinks that were there before, each with the level to restore.
    std::vector<std::pair<std::shared_ptr<spdlog::sinks::sink>, spdlog::level::level_enum>> others;
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(msg.payload.data(), msg.payload.size());
        levels.push_back(msg.level);
    }
    void flush_() override {}
};

Capture::Capture() : sink_(std::make_shared<Sink>()), previousLevel_(spdlog::default_logger()->level()) {
    auto& sinks = spdlog::default_logger()->sinks();
    // Every level reaches the capture; the other sinks keep showing only
    // what the logger showed before.
    for (auto& s : sinks) {
        sink_->others.emplace_back(s, s->level());
        // With the logger at info and a sink at trace, the sink goes up to info, so debug lines do
        // not start to appear in it.
        s->set_level(std::max(s->level(), previousLevel_));
    }
    // Added after the loop, so that its own level is not raised with the others.
    sinks.push_back(sink_);
    spdlog::default_logger()->set_level(spdlog::level::trace);
}

Capture::~Capture() {
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink_));
    for (auto& [s, level] : sink_->others) s->set_level(level);
    spdlog::default_logger()->set_level(previousLevel_);
}

std::vector<std::string> Capture::Lines() const {
    std::lock_guard lock(sink_->linesMutex);
    return sink_->lines;
}

std::vector<std::string> Capture::Lines(spdlog::level::level_enum atLeast) const {
    std::lock_guard lock(sink_->linesMutex);
    std::vector<std::string> out;
    // Both vectors grow and are cleared together under the lock, so one index fits both.
    for (size_t i = 0; i < sink_->lines.size(); ++i)
        if (sink_->levels[i] >= atLeast) out.push_back(sink_->lines[i]);
    return out;
}

bool Capture::Contains(std::string_view text) const {
    std::lock_guard lock(sink_->linesMutex);
    for (auto& l : sink_->lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Capture::Clear() {
    std::lock_guard lock(sink_->linesMutex);
    sink_->lines.clear();
    sink_->levels.clear();
}

}  // namespace engine::log
