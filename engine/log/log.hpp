#pragma once
// Logging set-up. Everything logs through spdlog's default logger.
//
// Rule for every module: session tokens, passwords, receipts, signatures,
// form bodies and REST answer bodies are never logged, at any level, not even
// in part. Log that such a value was sent or received, its length, or a
// Redact()ed form; never the value.
//
// Init() installs a coloured console sink on stderr; the level comes from the
// OKEY_LOG_LEVEL environment variable (trace, debug, info, warn, error,
// critical, off), else from the argument. SetLevel changes it later.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine::log {

void Init(spdlog::level::level_enum defaultLevel = spdlog::level::info);
void SetLevel(spdlog::level::level_enum level);
// Parses a level name; nothing for an unknown one.
bool ParseLevel(std::string_view name, spdlog::level::level_enum* out);

// A secret as it may appear in a log line: its length only, e.g. "<redacted 36 chars>".
std::string Redact(std::string_view secret);

// For tests: while it lives, every line logged through the default logger is
// also kept in memory (at every level).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> Lines() const;  // the message texts, in order
    // The message texts logged at `atLeast` or a more severe level, in order.
    std::vector<std::string> Lines(spdlog::level::level_enum atLeast) const;
    bool Contains(std::string_view text) const;
    void Clear();

    struct Sink;

private:
    std::shared_ptr<Sink> sink_;
    spdlog::level::level_enum previousLevel_;
};

}  // namespace engine::log
