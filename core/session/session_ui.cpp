/*
 * Puts the login and session dialogs on the scene's dialog canvas and passes toasts on to their
 * queues. The template dialogs go through Instantiate, which makes the object, and are then shown
 * through the component found on it. The OK dialogs go through the canvas's DialogController
 * instead, which also sets their host. Nothing is cached: world and canvas are looked up again on
 * each call, and callers get handles instead of pointers.
 */
#include "core/session/session_ui.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/io/resources.hpp"
#include "core/services/store_services.hpp"

namespace SessionUi {

namespace {
engine::SceneObject* Canvas() {
    // The second argument includes inactive objects, so a canvas that is switched off is found
    // too.
    auto* world = engine::World::Current();
    return world ? world->Find(DialogController::kCanvasName, true) : nullptr;
}

engine::SceneObject* Instantiate(std::string_view name) {
    engine::SceneObject* canvas = Canvas();
    // Both conditions are tested before the engine is called so that the log can name the cause;
    // when both fail, the absent canvas is the one reported.
    if (!canvas || !engine::Resources::HasTemplate(name)) {
        spdlog::warn("dialog {} not shown: {}", name, canvas ? "no template" : "no dialog canvas");
        return nullptr;
    }
    return engine::Resources::Instantiate(name, canvas);
}

engine::Handle<engine::SceneObject> ShowOk(const std::string& message, const std::string& okText,
                                           YesNoDialog::Reason reason) {
    DialogController* controller = DialogController::OfDialogCanvas();
    YesNoDialog* dialog = controller ? controller->GetYesNoDialog() : nullptr;
    if (!dialog) {
        spdlog::warn("OK dialog not shown: no dialog controller or template");
        return {};
    }
    // Type, reason and texts go in before Show, because the type decides which buttons appear.
    dialog->SetType(YesNoDialog::DialogType::OK);
    dialog->SetReason(reason);
    dialog->SetMessageString(message);
    dialog->SetOkButtonString(okText);
    dialog->onOk = nullptr;  // the button dismisses it; nothing more
    dialog->Show();
    return dialog->sceneObject().GetHandle();
}
}  // namespace

std::string Text(std::string_view key, std::string_view fallback) {
    // Returns an owned string in both cases, so the result does not depend on how long the
    // caller's view lives.
    return LocalizationManager::Lookup(key).value_or(std::string(fallback));
}

std::string ConnectionFailedText() {
    return Text("connection_failed", "Sunucuya ulaşılamadı. Lütfen internet bağlantını kontrol edip tekrar dene.");
}

engine::Handle<engine::SceneObject> ShowOkDialog(const std::string& message, const std::string& okText) {
    // Uses the same reason as ShowAuthErrorDialog; the two differ only in who chooses the button
    // text.
    return ShowOk(message, okText, YesNoDialog::Reason::AUTH_ERROR);
}

engine::Handle<engine::SceneObject> ShowAuthErrorDialog(const std::string& message) {
    return ShowOk(message, "TAMAM", YesNoDialog::Reason::AUTH_ERROR);
}

engine::Handle<engine::SceneObject> ShowPopUpTemplate(std::string_view templateName) {
    engine::SceneObject* o = Instantiate(templateName);
    if (!o) return {};
    // An object without a PopUp component is not animated here, but its handle is still returned.
    if (auto* popup = o->GetComponent<PopUp>()) popup->ShowWithScaleAnimation();
    return o->GetHandle();
}

engine::Handle<engine::SceneObject> ShowConnectionLostDialog() {
    engine::SceneObject* o = Instantiate("ConnectionLostDialog");
    if (!o) return {};
    if (auto* d = o->GetComponent<ConnectionLostDialog>()) d->Show();
    return o->GetHandle();
}

engine::Handle<engine::SceneObject> ShowVersionUpdateDialog() {
    engine::SceneObject* o = Instantiate("VersionUpdateDialog");
    if (!o) return {};
    if (auto* d = o->GetComponent<VersionUpdateDialog>()) d->Show();
    return o->GetHandle();
}

void ShowJackpotWinDialog(int64_t amount) {
    engine::SceneObject* o = Instantiate("JackpotWinDialog");
    if (!o) return;
    if (auto* d = o->GetComponent<JackpotWinDialog>()) {
        // Set before Show, so the amount is in place when the dialog opens.
        d->Amount = amount;
        d->Show();
    }
}

void QueueTopToast(const std::string& text, bool penalty) { NotifyTopMessage::AddToQueue(text, penalty); }

void QueueToast(const std::string& text, bool penalty) { NotifyMessage::AddToQueue(text, penalty); }

}  // namespace SessionUi
