#pragma once
// The dialogs and toasts that the login and the session state show, in one
// place: each is made from its template under the scene's "DialogCanvas".
// A missing template or canvas shows nothing (and returns an empty handle).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/handle.hpp"

namespace engine {
class SceneObject;
}

namespace SessionUi {

// The localised text of `key`, or `fallback` when the texts lack it.
std::string Text(std::string_view key, std::string_view fallback);

// What a login attempt that failed without a server text says: the REST API
// or the game server could not be reached or gave no readable answer.
std::string ConnectionFailedText();

// An OK dialog (YesNoDialog of type OK) whose button only dismisses it.
engine::Handle<engine::SceneObject> ShowOkDialog(const std::string& message, const std::string& okText);
// The refusal of the connection-data request: an OK dialog with reason
// AUTH_ERROR and the button "TAMAM".
engine::Handle<engine::SceneObject> ShowAuthErrorDialog(const std::string& message);
// A PopUp template shown at full size (ShowWithScaleAnimation).
engine::Handle<engine::SceneObject> ShowPopUpTemplate(std::string_view templateName);
engine::Handle<engine::SceneObject> ShowConnectionLostDialog();
engine::Handle<engine::SceneObject> ShowVersionUpdateDialog();
void ShowJackpotWinDialog(int64_t amount);
// NotifyTopMessage.AddToQueue.
void QueueTopToast(const std::string& text, bool penalty);
// NotifyMessage.AddToQueue.
void QueueToast(const std::string& text, bool penalty);

}  // namespace SessionUi
