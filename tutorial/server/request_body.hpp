#pragma once
// A request body read as its record; nothing (with a log line) for a missing
// or unreadable body, which the handlers answer as a bad request.

#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "core/net/records/json_fields.hpp"

namespace Tutorial {

template <class T>
std::optional<T> ReadBody(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    try {
        return Records::ReadRecord<T>(*data);
    } catch (const std::exception& e) {
        spdlog::warn("tutorial server: unreadable request body: {}", e.what());
        return std::nullopt;
    }
}

}  // namespace Tutorial
