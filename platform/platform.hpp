#pragma once
// The platform services of this process. Each slot starts with the desktop
// version on first use; tests and other front ends put their own in and
// Reset() brings the defaults back.

#include <memory>

#include "platform/device.hpp"
#include "platform/event_sinks.hpp"
#include "platform/in_app_store.hpp"
#include "platform/notifications.hpp"
#include "platform/social_login.hpp"
#include "platform/web_view.hpp"

namespace platform {

class Platform {
public:
    static DeviceFacts& Device();
    static FacebookSdk& Facebook();
    static AppleSignIn& Apple();
    static InAppStore& Store();
    static AnalyticsSdk& Analytics();
    static AttributionSdk& Attribution();
    static PushService& Push();
    static LocalNotifications& Notifications();
    // A new in-app web view (the desktop's: DesktopWebViewFactory()).
    static std::shared_ptr<WebView> CreateWebView(bool transparent);

    static void SetDevice(std::shared_ptr<DeviceFacts> d);
    static void SetFacebook(std::shared_ptr<FacebookSdk> f);
    static void SetApple(std::shared_ptr<AppleSignIn> a);
    static void SetStore(std::shared_ptr<InAppStore> s);
    static void SetAnalytics(std::shared_ptr<AnalyticsSdk> a);
    static void SetAttribution(std::shared_ptr<AttributionSdk> a);
    static void SetPush(std::shared_ptr<PushService> p);
    static void SetNotifications(std::shared_ptr<LocalNotifications> n);
    static void SetWebViews(WebViewFactory factory);
    // The desktop analytics and attribution SDKs write here (default:
    // DefaultEventLogPath()); takes effect for SDKs made after the call.
    static void SetEventLogPath(std::filesystem::path path);
    static void Reset();
};

}  // namespace platform
