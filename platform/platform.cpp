/*
 * Keeps one process-wide set of platform services. A getter fills its empty slot with the desktop
 * implementation on first use and returns the same object from then on. A setter replaces what the
 * slot holds; given null it empties the slot, so the next getter call builds the default again.
 * The analytics and attribution slots, the event log behind their default versions and Reset() go
 * through one mutex.
 */
#include "platform/platform.hpp"

#include <mutex>

namespace platform {

namespace {
struct Slots {
    std::shared_ptr<DeviceFacts> device;
    std::shared_ptr<FacebookSdk> facebook;
    std::shared_ptr<AppleSignIn> apple;
    std::shared_ptr<InAppStore> store;
    std::shared_ptr<AnalyticsSdk> analytics;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<PushService> push;
    std::shared_ptr<LocalNotifications> notifications;
    WebViewFactory webViews;
    std::shared_ptr<EventLogFile> eventLog;
    std::filesystem::path eventLogPath;
};
Slots& S() {
    static Slots s;
    return s;
}
// The analytics SDK is also reached from the delivery thread: the slots are
// filled under a lock (installs happen on the main thread before use).
std::mutex& SlotMutex() {
    static std::mutex m;
    return m;
}
// The caller must already hold SlotMutex(). This function cannot take it itself, because
// std::mutex is not recursive and Analytics() and Attribution() call it with the lock held.
std::shared_ptr<EventLogFile> EventLog() {
    auto& s = S();
    if (!s.eventLog)
        s.eventLog = std::make_shared<EventLogFile>(s.eventLogPath.empty() ? DefaultEventLogPath() : s.eventLogPath);
    return s.eventLog;
}
}  // namespace

// The reference points into the object the slot owns. SetDevice() or Reset() can destroy that
// object, so callers should fetch it again rather than keep it; the other getters work the same
// way.
DeviceFacts& Platform::Device() {
    if (!S().device) S().device = std::make_shared<DesktopDeviceFacts>();
    return *S().device;
}
FacebookSdk& Platform::Facebook() {
    if (!S().facebook) S().facebook = std::make_shared<UnavailableFacebookSdk>();
    return *S().facebook;
}
AppleSignIn& Platform::Apple() {
    if (!S().apple) S().apple = std::make_shared<UnavailableAppleSignIn>();
    return *S().apple;
}
InAppStore& Platform::Store() {
    if (!S().store) S().store = std::make_shared<DesktopInAppStore>();
    return *S().store;
}
AnalyticsSdk& Platform::Analytics() {
    std::lock_guard lock(SlotMutex());
    if (!S().analytics) S().analytics = std::make_shared<FileAnalyticsSdk>(EventLog());
    return *S().analytics;
}
AttributionSdk& Platform::Attribution() {
    std::lock_guard lock(SlotMutex());
    if (!S().attribution) S().attribution = std::make_shared<FileAttributionSdk>(EventLog());
    return *S().attribution;
}
PushService& Platform::Push() {
    if (!S().push) S().push = std::make_shared<DesktopPushService>();
    return *S().push;
}
LocalNotifications& Platform::Notifications() {
    if (!S().notifications) S().notifications = std::make_shared<DesktopLocalNotifications>();
    return *S().notifications;
}
std::shared_ptr<WebView> Platform::CreateWebView(bool transparent) {
    if (!S().webViews) S().webViews = DesktopWebViewFactory();
    return S().webViews(transparent);
}
void Platform::SetWebViews(WebViewFactory factory) { S().webViews = std::move(factory); }
void Platform::SetDevice(std::shared_ptr<DeviceFacts> d) { S().device = std::move(d); }
void Platform::SetFacebook(std::shared_ptr<FacebookSdk> f) { S().facebook = std::move(f); }
void Platform::SetApple(std::shared_ptr<AppleSignIn> a) { S().apple = std::move(a); }
void Platform::SetStore(std::shared_ptr<InAppStore> s) { S().store = std::move(s); }
void Platform::SetAnalytics(std::shared_ptr<AnalyticsSdk> a) {
    std::lock_guard lock(SlotMutex());
    S().analytics = std::move(a);
}
void Platform::SetAttribution(std::shared_ptr<AttributionSdk> a) {
    std::lock_guard lock(SlotMutex());
    S().attribution = std::move(a);
}
void Platform::SetPush(std::shared_ptr<PushService> p) { S().push = std::move(p); }
void Platform::SetNotifications(std::shared_ptr<LocalNotifications> n) { S().notifications = std::move(n); }
void Platform::SetEventLogPath(std::filesystem::path path) {
    std::lock_guard lock(SlotMutex());
    S().eventLogPath = std::move(path);
    // Dropping the slot's log makes the next EventLog() call open one on the new path. An SDK
    // already in its slot is not rebuilt.
    S().eventLog.reset();
}
void Platform::Reset() {
    std::lock_guard lock(SlotMutex());
    // This clears the log path too, so logging returns to DefaultEventLogPath().
    S() = Slots{};
}

}  // namespace platform
