#pragma once
// The toast templates "NotifyMessage" (the main banner, in the upper part of
// the screen) and "NotifyTopMessage" (the jackpot banner at the top edge),
// with their animator controllers. Call once at start-up, before the
// NotificationCanvas first runs.

namespace Toasts {

void RegisterToastTemplates();

// Length of the "Notify" animation of each banner, in seconds.
inline constexpr float kNotifySeconds = 2.8f;
inline constexpr float kTopNotifySeconds = 3.4f;

}  // namespace Toasts
