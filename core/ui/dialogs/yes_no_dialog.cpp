/*
 * Shows a message with yes and no buttons, an OK button or none, and runs the caller's callback on
 * a press. The Show variants differ only in the parent they choose and meet in ShowUnder, which
 * starts the grow and the delayed SetFields. Button presses meet in Press, which dismisses the
 * dialog and then runs the callback.
 */
#include "core/ui/dialogs/yes_no_dialog.hpp"

#include <spdlog/spdlog.h>

#include "engine/tween/tween.hpp"

namespace {

// Switches the label's parent, the button object, so its background disappears with the text.
void ShowButton(const engine::Handle<engine::Label>& label, bool shown) {
    auto* l = label.Get();
    if (!l) return;
    if (auto* button = l->sceneObject().parent()) button->SetActive(shown);
}

void Fill(const engine::Handle<engine::Label>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

}  // namespace

void YesNoDialog::Awake() {
    // ShowUnder invokes this by name, so both strings must match.
    RegisterOperation("SetFields", [this] { SetFields(); });
}

void YesNoDialog::Show() {
    auto* h = DialogHost::Resolve(host);
    if (!h) spdlog::warn("no \"DialogCanvas\" in the scene; the dialog stays where it is");
    ShowUnder(h ? &h->HostObject() : nullptr);
}

void YesNoDialog::Show(engine::SceneObject& parent) { ShowUnder(&parent); }

void YesNoDialog::ShowOnPrivateChatCanvas() {
    auto* canvas = world().FindWithTag("PrivateChatCanvasTag");
    if (!canvas) spdlog::warn("no object tagged \"PrivateChatCanvasTag\"; the dialog stays where it is");
    ShowUnder(canvas);
}

void YesNoDialog::ShowUnder(engine::SceneObject* parent) {
    // A null parent leaves the dialog where it is; otherwise its local placement and scale are
    // kept.
    if (parent) sceneObject().SetParent(parent, /*worldPositionStays=*/false);
    sceneObject().SetActive(true);
    // Texts, type and buttons set before the delay ends still take effect; later changes are not
    // picked up.
    Invoke("SetFields", kFillDelaySeconds);
    engine::tween::Scale(sceneObject(), 1.f, kAnimSeconds).SetEase(engine::Ease::OutBack);
}

void YesNoDialog::SetFields() {
    // TEXT_ONLY makes both flags false, which hides all three buttons.
    const bool yesNo = Type == DialogType::YES_NO;
    const bool ok = Type == DialogType::OK;
    ShowButton(yesButtonText, yesNo);
    ShowButton(noButtonText, yesNo);
    ShowButton(okButtonText, ok);
    Fill(messageText, messageString);
    Fill(okButtonText, okButtonString);
    Fill(yesButtonText, yesButtonString);
    Fill(noButtonText, noButtonString);
}

void YesNoDialog::Dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    engine::tween::Kill(world(), sceneObject());  // stop a grow that is still running
    auto self = HandleAs<YesNoDialog>();
    engine::tween::Scale(sceneObject(), 0.f, kAnimSeconds).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (auto* d = self.Get()) d->world().Destroy(d->sceneObject());
    });
}

void YesNoDialog::DetachFromCanvas() {
    if (auto* h = DialogHost::Resolve(host)) h->RemoveDialog(sceneObject());
}

void YesNoDialog::Press(const std::function<void()>& callback) {
    // Set by the first press or by Dismiss from code; either way later presses run no callback.
    if (dismissing_) return;
    Dismiss();
    if (!callback) return;
    // A copy: the callback may replace the dialog's callbacks while it runs.
    auto run = callback;
    run();
}

void YesNoDialog::YesButton() { Press(onYes); }
void YesNoDialog::NoButton() { Press(onNo); }
void YesNoDialog::OkButton() { Press(onOk); }
