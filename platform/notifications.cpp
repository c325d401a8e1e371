/*
 * Keeps push registration in the settings and shows local notifications when they fall due.
 * Schedule() stores a notification with its due time, and nothing appears until Poll() is called
 * with a clock value at or past it. Poll() hands each due entry to the presenter and falls back to
 * the log when there is none or it reports failure. The libnotify presenter loads its library on
 * first use and remembers the result, so a desktop without it costs one attempt.
 */
#include "platform/notifications.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <spdlog/spdlog.h>

#include "engine/io/settings_store.hpp"

namespace platform {

// ------------------------------------------------------------ push

engine::SettingsStore* DesktopPushService::Store() const { return store_ ? store_ : engine::Settings::Current(); }

void DesktopPushService::Initialize(const std::string&, const PushSettings&,
                                    std::function<void(const OpenedNotification&)> onOpened) {
    // Kept for InjectOpened(), which does nothing until a callback is set here. A later call
    // replaces it.
    onOpened_ = std::move(onOpened);
    // The application id is not kept or logged: it belongs to the build.
    if (auto* s = Store()) s->SetInt(kRegisteredKey, 1);
    spdlog::info("Push: no push service on this device; registration kept in the settings");
}

void DesktopPushService::PromptForPermission() {
    if (auto* s = Store()) s->SetInt(kPromptedKey, 1);
}

void DesktopPushService::SendTag(const std::string& key, const std::string& value) {
    // The prefix keeps tags apart from the service's own keys in the same settings; without a
    // settings store the tag is dropped.
    if (auto* s = Store()) s->SetString(std::string(kTagPrefix) + key, value);
}

void DesktopPushService::InjectOpened(const OpenedNotification& notification) {
    if (onOpened_) onOpened_(notification);
}

// ------------------------------------------------------------ libnotify

namespace {

// The few entry points of libnotify, GObject and GLib, resolved at run
// time so that neither building nor testing needs them.
class LibnotifyPresenter final : public NotificationPresenter {
public:
    bool Present(const LocalNotification& n) override {
        // Held for the whole call, so it covers both the one-time load and the use of the library
        // by several threads.
        std::lock_guard lock(mutex_);
        if (!Load()) return false;
        const std::string icon = LibnotifyIconName(n.smallIcon);
        // The icon string must live until this call returns, since only its pointer is passed. An
        // unmapped icon becomes null, meaning no icon.
        void* note = new_(n.title.c_str(), n.text.c_str(), icon.empty() ? nullptr : icon.c_str());
        if (!note) return false;
        // Sound hints the desktop notification services share: a named standard
        // sound, or none at all. Services without sound ignore both.
        if (setHint_ && newString_ && newBoolean_) {
            // The new variants are floating references that the hint call takes over, so they are
            // not released here.
            if (n.silent)
                setHint_(note, "suppress-sound", newBoolean_(1));
            else
                setHint_(note, "sound-name", newString_("message-new-instant"));
        }
        const bool shown = show_(note, nullptr) != 0;
        // Drops the reference obtained from new_, whether or not showing succeeded.
        unref_(note);
        return shown;
    }

private:
    using InitFn = int (*)(const char*);
    using NewFn = void* (*)(const char*, const char*, const char*);
    using ShowFn = int (*)(void*, void**);
    using UnrefFn = void (*)(void*);
    using SetHintFn = void (*)(void*, const char*, void*);
    using NewStringFn = void* (*)(const char*);
    using NewBooleanFn = void* (*)(int);

    // Must be called with mutex_ held. Only the first call does any work; a failure is final for
    // this object, so a session bus that appears later is not noticed.
    bool Load() {
        if (tried_) return ready_;
        tried_ = true;
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!bus || !*bus) {
            spdlog::info("Notifications: no session bus; due notifications are written to the log");
            return false;
        }
        // The handle stays open because the function pointers below are valid only while the
        // library is loaded.
        lib_ = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) {
            spdlog::info("Notifications: libnotify is not installed; due notifications are written to the log");
            return false;
        }
        auto init = reinterpret_cast<InitFn>(dlsym(lib_, "notify_init"));
        new_ = reinterpret_cast<NewFn>(dlsym(lib_, "notify_notification_new"));
        show_ = reinterpret_cast<ShowFn>(dlsym(lib_, "notify_notification_show"));
        // This and the g_variant functions live in libraries that libnotify depends on; dlsym on
        // its handle searches those as well.
        unref_ = reinterpret_cast<UnrefFn>(dlsym(lib_, "g_object_unref"));
        // The hints are extras: a notification is shown without them.
        setHint_ = reinterpret_cast<SetHintFn>(dlsym(lib_, "notify_notification_set_hint"));
        newString_ = reinterpret_cast<NewStringFn>(dlsym(lib_, "g_variant_new_string"));
        newBoolean_ = reinterpret_cast<NewBooleanFn>(dlsym(lib_, "g_variant_new_boolean"));
        // The order matters: init runs only once every required pointer has been found, and it
        // must succeed before a notification is created.
        ready_ = init && new_ && show_ && unref_ && init("okey101") != 0;
        if (!ready_) spdlog::info("Notifications: the notification service cannot be reached");
        return ready_;
    }

    std::mutex mutex_;
    bool tried_ = false;
    bool ready_ = false;
    void* lib_ = nullptr;
    NewFn new_ = nullptr;
    ShowFn show_ = nullptr;
    UnrefFn unref_ = nullptr;
    SetHintFn setHint_ = nullptr;
    NewStringFn newString_ = nullptr;
    NewBooleanFn newBoolean_ = nullptr;
};

}  // namespace

std::shared_ptr<NotificationPresenter> MakeLibnotifyPresenter() { return std::make_shared<LibnotifyPresenter>(); }

std::string LibnotifyIconName(std::string_view smallIcon) {
    // The reminder's clock: the standard icon of an appointment coming up.
    if (smallIcon == "clock") return "appointment-soon";
    return "";
}

// ------------------------------------------------------------ local notifications

void DesktopLocalNotifications::Schedule(const LocalNotification& n, int64_t nowMs) {
    // A negative delay counts as zero. At nowMs 1000, a delay of 500 falls due at 1500 and one of
    // -200 at 1000, ready for the next Poll().
    scheduled_.push_back({n, nowMs + std::max<int64_t>(0, n.delayMs)});
}

void DesktopLocalNotifications::Poll(int64_t nowMs) {
    std::vector<Entry> due;
    // Entries still waiting move to the front and due ones to the back, each group keeping its
    // order. With due times 10, 30 and 5 at nowMs 10, 30 stays and 10 is shown before 5, so the
    // order is that of scheduling, not of due time.
    auto it = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                    [nowMs](const Entry& e) { return e.dueMs > nowMs; });
    due.assign(it, scheduled_.end());
    // Removed before anything is presented, so an entry is handled once even if the presenter
    // fails.
    scheduled_.erase(it, scheduled_.end());
    for (const auto& e : due) {
        if (presenter_ && presenter_->Present(e.n)) continue;
        spdlog::info("Notification: {}: {}", e.n.title, e.n.text);
    }
}

}  // namespace platform
