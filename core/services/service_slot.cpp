/*
 * Logs each feature and operation pair one time, remembering the reported pairs in a mutex-guarded
 * set until that set is cleared.
 */
#include "core/services/service_slot.hpp"

#include <mutex>
#include <set>
#include <string>

#include <spdlog/spdlog.h>

namespace Services {

namespace {
std::mutex g_mutex;
std::set<std::string, std::less<>> g_told;
}  // namespace

void NotBuilt(std::string_view feature, std::string_view operation) {
    // The newline keeps "ab" with "c" apart from "a" with "bc".
    std::string key = std::string(feature) + '\n' + std::string(operation);
    {
        std::lock_guard lock(g_mutex);
        if (!g_told.insert(std::move(key)).second) return;
    }
    spdlog::info("{}: not built in this client, {} does nothing", feature, operation);
}

void ForgetNotBuiltReports() {
    std::lock_guard lock(g_mutex);
    g_told.clear();
}

}  // namespace Services
