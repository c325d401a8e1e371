/*
 * Puts a popup on its dialog canvas, shows or hides it, and can shrink it away for good. Show and
 * Dismiss switch the first child and the backdrop's raycast blocking together, so the popup can be
 * reused; the shrink sets closing_, which is not reset here. Missing parts are skipped.
 */
#include "core/ui/dialogs/popup.hpp"

#include "engine/tween/tween.hpp"

void PopUp::Awake() {
    // The backdrop handle must be set before the popup wakes, or the canvas group stays empty.
    if (auto* bg = transparentBgImage.Get())
        backgroundCanvasGroup = bg->sceneObject().GetComponentHandle<engine::CanvasGroup>();
}

void PopUp::OnPointerDown(engine::PointerEventData& /*e*/) {}

engine::SceneObject* PopUp::FirstChild() const { return sceneObject().GetChild(0); }

void PopUp::SetBackdropBlocks(bool blocks) {
    if (auto* group = backgroundCanvasGroup.Get()) group->blocksRaycasts = blocks;
}

void PopUp::SetBackdropImageEnabled(bool enabled) {
    if (auto* bg = transparentBgImage.Get()) bg->SetEnabled(enabled);
}

bool PopUp::BeginClosing() {
    if (closing_) return false;
    closing_ = true;
    return true;
}

// The qualified call runs the base version even where a subclass overrides Show().
void PopUp::Show(bool /*dummy*/) { PopUp::Show(); }

void PopUp::Show() {
    if (auto* h = DialogHost::Resolve(host)) h->AddDialog(sceneObject());
    if (auto* body = FirstChild()) body->SetActive(true);
    SetBackdropBlocks(true);
}

void PopUp::Dismiss() {
    if (auto* body = FirstChild()) body->SetActive(false);
    SetBackdropBlocks(false);
}

void PopUp::ShowWithScaleAnimation() {
    if (auto* h = DialogHost::Resolve(host)) h->AddDialog(sceneObject());
}

void PopUp::ShowWithScaleAnimation2() {
    if (auto* h = DialogHost::Resolve(host)) h->AddDialog2(sceneObject());
    // The callback keeps a handle, as the popup may be destroyed before the tween ends.
    auto self = HandleAs<PopUp>();
    engine::tween::Scale(sceneObject(), 1.f, 0.5f).SetEase(engine::Ease::OutBack).OnComplete([self] {
        if (auto* p = self.Get()) p->SetBackdropImageEnabled(true);
    });
}

void PopUp::DismissWithScaleAnimation() {
    // A repeated call would otherwise restart the shrink and delay the destruction.
    if (!BeginClosing()) return;
    SetBackdropImageEnabled(false);
    engine::tween::Kill(world(), sceneObject());  // a grow still running must not fight the shrink
    auto self = HandleAs<PopUp>();
    engine::tween::Scale(sceneObject(), 0.f, 0.5f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (auto* p = self.Get()) p->world().Destroy(p->sceneObject());
    });
}

void PopUp::ChangeCanvasOfPopUpForNavigationDrawer() {
    if (auto* h = DialogHost::Resolve(host)) h->AddDialog(sceneObject());
}
