#include "core/services/service_slot.hpp"

#include <mutex>
#include <set>
#include <string>

#include <spdlog/spdlog.h>

namespace Services {

void NotBuilt(std::string_view feature, std::string_view operation) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> told;
    std::string key = std::string(feature) + '\n' + std::string(operation);
    {
        std::lock_guard lock(mutex);
        if (!told.insert(std::move(key)).second) return;
    }
    spdlog::info("{}: not built in this client, {} does nothing", feature, operation);
}

}  // namespace Services
