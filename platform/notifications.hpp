#pragma once
// Push notifications and local notifications.
//
// The push service registers the device under an application id, tags it
// (key and value) and calls back when the player opens a notification,
// with the notification's additional data. The desktop has no push
// service: DesktopPushService keeps the registration and the tags in the
// settings store and lets a caller (a tool, a test) inject an opened
// notification.
//
// Local notifications are scheduled with a delay. The desktop version shows
// them through the desktop's notification service (libnotify, loaded when
// first needed) once they are due, when such a service runs; otherwise it
// writes them to the log. Due notifications fire from Poll(), which the
// client calls once per frame, so no thread and no real sleep is involved.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class SettingsStore;
}

namespace platform {

struct PushSettings {
    bool autoPrompt = false;
    bool openLinksInApp = true;
    bool foregroundAsSystemNotifications = true;
};

// What the push service hands over for an opened notification; each level
// may be missing.
struct OpenedNotification {
    struct Payload {
        // The "additional data": an object of keys and values (in order), or
        // nothing.
        std::optional<nlohmann::ordered_json> additionalData;
    };
    struct Notification {
        std::optional<Payload> payload;
    };
    std::optional<Notification> notification;
};

class PushService {
public:
    virtual ~PushService() = default;
    virtual void Initialize(const std::string& appId, const PushSettings& settings,
                            std::function<void(const OpenedNotification&)> onOpened) = 0;
    virtual void PromptForPermission() = 0;
    virtual void SendTag(const std::string& key, const std::string& value) = 0;
    // Calls back with the device's push token when there is one.
    virtual void GetPushToken(std::function<void(const std::string& token)> callback) = 0;
};

class DesktopPushService final : public PushService {
public:
    // The settings store to keep the registration in; nothing: the live
    // world's store at each call (engine::Settings::Current()).
    explicit DesktopPushService(engine::SettingsStore* store = nullptr) : store_(store) {}
    void Initialize(const std::string& appId, const PushSettings& settings,
                    std::function<void(const OpenedNotification&)> onOpened) override;
    void PromptForPermission() override;
    void SendTag(const std::string& key, const std::string& value) override;
    // No push token on the desktop: the callback is not called.
    void GetPushToken(std::function<void(const std::string&)>) override {}
    // As if the player had opened a notification.
    void InjectOpened(const OpenedNotification& notification);

    // Settings keys.
    static constexpr const char* kRegisteredKey = "PUSH_REGISTERED";
    static constexpr const char* kPromptedKey = "PUSH_PERMISSION_ASKED";
    static constexpr const char* kTagPrefix = "PUSH_TAG_";

private:
    engine::SettingsStore* Store() const;
    engine::SettingsStore* store_;
    std::function<void(const OpenedNotification&)> onOpened_;
};

struct LocalNotification {
    std::string title;
    std::string text;
    int64_t delayMs = 0;
    // The small icon by its name in the platform's set ("clock"), whether
    // it plays no sound, and the icon's colour ("#RRGGBB"; the desktop's
    // notification service has no colour for it).
    std::string smallIcon;
    bool silent = false;
    std::string smallIconColor;
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    virtual void Schedule(const LocalNotification& n, int64_t nowMs) = 0;
    virtual void CancelAll() = 0;
    // Shows what is due at `nowMs` (monotonic milliseconds).
    virtual void Poll(int64_t nowMs) = 0;
};

// Where a due desktop notification goes.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // False when no notification service could show it.
    virtual bool Present(const LocalNotification& n) = 0;
};

// libnotify over the session bus, loaded on first use; false (once logged)
// when the library or a session bus is missing. The small icon becomes the
// desktop's icon of that meaning (LibnotifyIconName), and the sound a
// standard sound hint (a silent one asks for no sound).
std::shared_ptr<NotificationPresenter> MakeLibnotifyPresenter();
// The desktop icon name (freedesktop naming) for a small icon of the
// platform's set; "" for one it has none for.
std::string LibnotifyIconName(std::string_view smallIcon);

class DesktopLocalNotifications final : public LocalNotifications {
public:
    explicit DesktopLocalNotifications(std::shared_ptr<NotificationPresenter> presenter = MakeLibnotifyPresenter())
        : presenter_(std::move(presenter)) {}
    void Schedule(const LocalNotification& n, int64_t nowMs) override;
    void CancelAll() override { scheduled_.clear(); }
    void Poll(int64_t nowMs) override;
    size_t ScheduledCount() const { return scheduled_.size(); }

private:
    struct Entry {
        LocalNotification n;
        int64_t dueMs;
    };
    std::shared_ptr<NotificationPresenter> presenter_;
    std::vector<Entry> scheduled_;
};

}  // namespace platform
