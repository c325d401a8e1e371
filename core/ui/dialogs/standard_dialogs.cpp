/*
 * Runs the welcome, connection-lost and forced-update dialogs: each grows with OutBack, shrinks
 * with InBack and is destroyed when the shrink ends. The latter two use PopUp's closing mark and
 * leave through CloseAndLeave; the welcome dialog is no PopUp and keeps its own flag.
 */
#include "core/ui/dialogs/standard_dialogs.hpp"

#include "core/app/constants.hpp"
#include "core/ui/dialogs/dialog_services.hpp"
#include "engine/tween/tween.hpp"

namespace {

// Destroys the dialog and, unless the login scene is shown, returns to it.
void CloseAndLeave(engine::Component& dialog) {
    // Taken before Destroy, so the scene check does not have to go through the dialog.
    auto& world = dialog.world();
    world.Destroy(dialog.sceneObject());
    if (world.activeScene().name != DataHolders::Constants::LOGIN_SCENE) Dialogs::Services().goToLoginScene();
}

}  // namespace

// ------------------------------------------------------------ WelcomeDialog

void WelcomeDialog::OnEnable() {
    // Follows the dialog's own activity: the particle object is switched on before it plays, and
    // stopped before it is switched off.
    if (auto* ps = pS.Get()) {
        ps->sceneObject().SetActive(true);
        if (!ps->isPlaying()) ps->Play();
    }
}

void WelcomeDialog::OnDisable() {
    if (auto* ps = pS.Get()) {
        if (ps->isPlaying()) ps->Stop();
        ps->sceneObject().SetActive(false);
    }
}

void WelcomeDialog::Show() {
    if (auto* h = DialogHost::Resolve(host)) h->AddDialog2(sceneObject());
    engine::tween::Scale(sceneObject(), 1.f, kAnimSeconds).SetEase(engine::Ease::OutBack);
}

void WelcomeDialog::Dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    // Ends a grow still in progress, so two tweens do not set the same scale.
    engine::tween::Kill(world(), sceneObject());
    auto self = HandleAs<WelcomeDialog>();
    engine::tween::Scale(sceneObject(), 0.f, kAnimSeconds).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (auto* d = self.Get()) d->world().Destroy(d->sceneObject());
    });
}

// ------------------------------------------------------------ ConnectionLostDialog

void ConnectionLostDialog::Show() {
    PopUp::Show();
    if (auto* body = dialog.Get())
        engine::tween::Scale(*body, 1.f, kAnimSeconds).SetEase(engine::Ease::OutBack);
}

void ConnectionLostDialog::OkButton() { Dismiss(); }

void ConnectionLostDialog::Dismiss() {
    if (!BeginClosing()) return;
    auto* body = dialog.Get();
    auto self = HandleAs<ConnectionLostDialog>();
    auto done = [self] {
        auto* d = self.Get();
        // If something else destroyed the dialog during the shrink, neither the return to login
        // nor the closed notice happens.
        if (!d) return;
        CloseAndLeave(*d);
        Dialogs::Services().connectionLostDialogClosed();
    };
    // With no body there is nothing to animate, so the closing steps run at once.
    if (!body) {
        done();
        return;
    }
    engine::tween::Kill(world(), *body);
    engine::tween::Scale(*body, 0.f, kAnimSeconds).SetEase(engine::Ease::InBack).OnComplete(done);
}

// ------------------------------------------------------------ VersionUpdateDialog

void VersionUpdateDialog::Show() {
    if (auto* body = dialog.Get())
        engine::tween::Scale(*body, 1.f, kAnimSeconds).SetEase(engine::Ease::OutBack);
}

void VersionUpdateDialog::GotoAppStore() {
    if (IsClosing()) return;
    // Marks the dialog as closing before the store opens, so a second press cannot open it again.
    Dismiss();
    Dialogs::Services().openAppStore();
}

void VersionUpdateDialog::Dismiss() {
    if (!BeginClosing()) return;
    // Hides the first child and unblocks the backdrop immediately; destruction still waits for the
    // 0.5 s tween.
    PopUp::Dismiss();
    auto* body = dialog.Get();
    auto self = HandleAs<VersionUpdateDialog>();
    auto done = [self] {
        if (auto* d = self.Get()) CloseAndLeave(*d);
    };
    if (!body) {
        done();
        return;
    }
    engine::tween::Kill(world(), *body);
    engine::tween::Scale(*body, 0.f, kAnimSeconds).SetEase(engine::Ease::InBack).OnComplete(done);
}
