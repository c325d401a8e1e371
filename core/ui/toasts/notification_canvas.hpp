#pragma once
// The application-wide screen-overlay canvas that holds the two toasts. It
// survives every scene change, so a toast queued in one scene still shows
// after the change. Exactly one exists: a second copy destroys itself.

#include <string_view>

#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

class NotificationCanvas : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "NotificationCanvas";
    // Drawn above every scene's canvases and dialogs.
    static constexpr int kSortingOrder = 1000;

    // The live canvas, or nullptr.
    static NotificationCanvas* instance();
    // Makes the canvas in `world` unless one is live; returns the live one.
    static NotificationCanvas& Create(engine::World& world);

protected:
    void Awake() override;
    // Makes the main toast from the template "NotifyMessage" and the top
    // toast from "NotifyTopMessage" as its children.
    void Start() override;

private:
    static inline engine::SingletonSlot<NotificationCanvas> slot_;
};
