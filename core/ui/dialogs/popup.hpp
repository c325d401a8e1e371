#pragma once
// The base of the client's dialogs: a component on the dialog's top object
// whose first child is its visible body. Show puts it on the scene's dialog
// canvas and shows the body; Dismiss hides it (the dialog can be shown
// again); DismissWithScaleAnimation shrinks it away and destroys it.

#include "core/ui/dialogs/dialog_host.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

class PopUp : public engine::Component, public engine::IPointerDownHandler {
public:
    // The canvas it is shown on (set by the dialog controller that made it,
    // else the active scene's dialog canvas, found when first needed).
    engine::Handle<DialogHost> host;

    // The semi-transparent backdrop behind the dialog (optional).
    engine::Handle<engine::Image> transparentBgImage;
    // The body that subclasses scale.
    engine::Handle<engine::SceneObject> dialog;
    engine::Handle<engine::RectTransform> dialogRectTransform;
    // The backdrop's canvas group, taken from transparentBgImage when created.
    engine::Handle<engine::CanvasGroup> backgroundCanvasGroup;
    float animDuration = 0.4f;

    void OnPointerDown(engine::PointerEventData& e) override;
    virtual void Dismiss();
    virtual void Show(bool dummy);
    virtual void Show();
    virtual void DismissWithScaleAnimation();

    // Shown at once at full size.
    void ShowWithScaleAnimation();
    // Keeps the template's scale and grows to 1 over 0.5 s, then enables
    // the backdrop.
    void ShowWithScaleAnimation2();
    // Back under the scene's dialog canvas at scale 1 (the chat drawer).
    void ChangeCanvasOfPopUpForNavigationDrawer();

    // True once the dialog is on its way out (shrinking to be destroyed):
    // its buttons do nothing any more, so a second tap cannot run an action
    // twice.
    bool IsClosing() const { return closing_; }

protected:
    void Awake() override;
    // Marks the dialog as leaving; false when it already was.
    bool BeginClosing();
    // The popup's first child (its body), or nullptr.
    engine::SceneObject* FirstChild() const;
    void SetBackdropBlocks(bool blocks);
    void SetBackdropImageEnabled(bool enabled);

private:
    bool closing_ = false;
};
