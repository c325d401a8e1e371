/*
 * Keeps the deployment values and the bundle version in function-local statics behind one mutex
 * and hands out copies. The per-field getters go through ReadLocked, while Configure and
 * SetAppBundleVersion replace the values under the same lock. A caller therefore never holds a
 * reference that a later Configure could change.
 */
#include "core/app/constants.hpp"

#include <mutex>

namespace DataHolders {
namespace {

// Written at start-up (and by tests); read from the main thread and from the
// REST routines. The lock keeps a late Configure from tearing a read.
std::mutex& ConfigMutex() {
    static std::mutex m;
    return m;
}
ClientConfig& ConfigSlot() {
    static ClientConfig config;
    return config;
}
std::string& BundleVersionSlot() {
    static std::string version = "13.0";
    return version;
}

// Returns std::string by value, so the field is copied before the lock is released. f must not
// call another locking getter, because std::mutex is not recursive.
template <class F>
std::string ReadLocked(F f) {
    std::lock_guard lock(ConfigMutex());
    return f(ConfigSlot());
}

}  // namespace

std::string Constants::BASE_DOMAIN() {
    return ReadLocked([](const ClientConfig& c) { return c.baseDomain; });
}
std::string Constants::SECRET_KEY() {
    return ReadLocked([](const ClientConfig& c) { return c.secretKey; });
}
std::string Constants::APP_ID_IOS() {
    return ReadLocked([](const ClientConfig& c) { return c.appIdIos; });
}
std::string Constants::APP_ID_ANDROID() {
    return ReadLocked([](const ClientConfig& c) { return c.appIdAndroid; });
}
std::string Constants::PRIVACY_POLICY() {
    return ReadLocked([](const ClientConfig& c) { return c.privacyPolicy; });
}

std::string Constants::AppBundleVersion() {
    std::lock_guard lock(ConfigMutex());
    return BundleVersionSlot();
}
void Constants::SetAppBundleVersion(std::string version) {
    std::lock_guard lock(ConfigMutex());
    BundleVersionSlot() = std::move(version);
}

void Constants::Configure(ClientConfig config) {
    std::lock_guard lock(ConfigMutex());
    ConfigSlot() = std::move(config);
}
ClientConfig Constants::Configuration() {
    std::lock_guard lock(ConfigMutex());
    return ConfigSlot();
}

// Takes the lock only inside BASE_DOMAIN() and appends path as is, adding no slash.
std::string Constants::Url(std::string_view path) {
    std::string url = BASE_DOMAIN();
    url.append(path);
    return url;
}

}  // namespace DataHolders
