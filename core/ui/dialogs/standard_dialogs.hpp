#pragma once
// Three stand-alone dialogs of the client core: the welcome dialog (after an
// account migration), the connection-lost dialog (its OK returns to the
// login scene) and the forced-update dialog (its button opens the store
// page, and it returns to the login scene).

#include "core/ui/dialogs/dialog_host.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/anim/particles.hpp"

class WelcomeDialog : public engine::Component {
public:
    // The canvas it is shown on (set by the dialog controller that made it,
    // else the active scene's dialog canvas, found when first needed).
    engine::Handle<DialogHost> host;

    static constexpr float kAnimSeconds = 0.5f;

    engine::Handle<engine::ParticleSystem> pS;

    // Under the scene's dialog controller (keeping local placement and
    // scale), growing to 1 over 0.5 s.
    void Show();
    // Its button: shrinks to 0 over 0.5 s, then destroys it. Only the first
    // press counts.
    void Dismiss();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool dismissing_ = false;
};

class ConnectionLostDialog : public PopUp {
public:
    static constexpr float kAnimSeconds = 0.4f;

    // PopUp's Show, then the body grows to 1 over 0.4 s.
    void Show() override;
    // Its button.
    void OkButton();
    // The body shrinks over 0.4 s; then the dialog is destroyed and, unless
    // the login scene is shown, the client returns to it. Only the first
    // call counts.
    void Dismiss() override;
};

class VersionUpdateDialog : public PopUp {
public:
    static constexpr float kAnimSeconds = 0.5f;

    // The body grows to 1 over 0.5 s (the login scene puts the dialog under
    // its canvas itself).
    void Show() override;
    // Its button: dismisses, then opens the app's store page.
    void GotoAppStore();
    // PopUp's Dismiss, the body shrinks over 0.5 s; then the dialog is
    // destroyed and, unless the login scene is shown, the client returns to
    // it. Only the first call counts.
    void Dismiss() override;
};
