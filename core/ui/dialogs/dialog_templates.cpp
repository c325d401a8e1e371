/*
 * Builds the object trees of the standard dialogs and registers the builders by name, so that the
 * engine's resources can make a dialog on demand. YesNoDialog and DefaultDialog are returned
 * inactive and wait for Show, while the other dialogs are assembled inactive and switched on as
 * the last step. Button callbacks hold a handle to their dialog and do nothing once it is gone.
 * The templates must be registered before the controller's getters can find them, and
 * CreateDialogCanvas supplies the canvas and container that are looked up by name.
 */
#include "core/ui/dialogs/dialog_templates.hpp"

#include <functional>
#include <string>
#include <type_traits>

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "engine/anim/particles.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Dialogs {
namespace {

using engine::Color;
using engine::Image;
using engine::Label;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vec2;
using engine::World;

constexpr float kYesNoStartScale = 0.4f;

// ------------------------------------------------------------ YesNoDialog / DefaultDialog

template <class T>
SceneObject* BuildYesNo(World& world, SceneObject* parent, const char* name) {
    auto& root = Root(world, parent, name);
    root.SetLocalScale({kYesNoStartScale, kYesNoStartScale, 1});
    // The component is added before the labels exist and while the root has not been switched off,
    // so its waking code cannot count on the text fields set below.
    auto& dialog = root.AddComponent<T>();
    // Taken as YesNoDialog for both types, so the same button callbacks serve either.
    const auto h = dialog.template HandleAs<YesNoDialog>();
    Backdrop(root, /*growing=*/true);
    auto& panel = Panel(root);
    auto& title = Header(panel, "OKEY 101");
    // The branch is discarded at compile time for YesNoDialog, so headerText need only exist in
    // DefaultDialog.
    if constexpr (std::is_same_v<T, DefaultDialog>) dialog.headerText = title.template HandleAs<Label>();
    (void)title;
    dialog.messageText = Message(panel, "").template HandleAs<Label>();
    // The buttons are 360 wide, so Yes at -200 spans -380 to -20 and No at 200 spans 20 to 380. OK
    // at 0 overlaps both and is meant to show without them.
    dialog.yesButtonText =
        ButtonAt(panel, "YesButton", "", "button_green", -200, [h] { if (auto* d = h.Get()) d->YesButton(); })
            .template HandleAs<Label>();
    dialog.noButtonText =
        ButtonAt(panel, "NoButton", "", "button_red", 200, [h] { if (auto* d = h.Get()) d->NoButton(); })
            .template HandleAs<Label>();
    dialog.okButtonText =
        ButtonAt(panel, "OkButton", "", "button_green", 0, [h] { if (auto* d = h.Get()) d->OkButton(); })
            .template HandleAs<Label>();
    // The type decides which buttons show (0.1 s after Show); none before.
    for (const char* b : {"YesButton", "NoButton", "OkButton"}) panel.sceneObject().Find(b)->SetActive(false);
    root.SetActive(false);  // not shown until Show
    return &root;
}

SceneObject* BuildConnectionLost(World& world, SceneObject* parent) {
    // The start scale of 0 keeps the panel body invisible until something enlarges it. The
    // backdrop lies outside that body, so it has its full size at once and need not be a growing
    // one.
    auto parts = BuildPopUp<ConnectionLostDialog>(world, parent, "ConnectionLostDialog", 0);
    auto* dialog = parts.root->GetComponent<ConnectionLostDialog>();
    const auto h = dialog->HandleAs<ConnectionLostDialog>();
    Header(*parts.panel, "BAĞLANTI KOPTU", "connectionLostDialog_title");
    Message(*parts.panel, "Sunucuyla bağlantı kurulamadı. Lütfen internet bağlantını kontrol edip tekrar giriş yap.",
            "connectionLostDialog_message");
    ButtonAt(*parts.panel, "OkButton", "Tamam", "button_green", 0, [h] { if (auto* d = h.Get()) d->OkButton(); },
             "button_ok");
    // BuildPopUp leaves the root inactive; it is switched on only now, when the texts and the
    // button are in place, so the component wakes in a finished tree.
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildVersionUpdate(World& world, SceneObject* parent) {
    auto parts = BuildPopUp<VersionUpdateDialog>(world, parent, "VersionUpdateDialog", 0);
    auto* dialog = parts.root->GetComponent<VersionUpdateDialog>();
    const auto h = dialog->HandleAs<VersionUpdateDialog>();
    Header(*parts.panel, "YENİ SÜRÜM", "versionUpdateDialog_title");
    Message(*parts.panel, "Oyunun yeni bir sürümü var. Oynamaya devam etmek için lütfen güncelle.",
            "versionUpdateDialog_message");
    // The only button made here leads to GotoAppStore; there is none for closing the dialog.
    ButtonAt(*parts.panel, "UpdateButton", "GÜNCELLE", "button_green", 0,
             [h] { if (auto* d = h.Get()) d->GotoAppStore(); }, "versionUpdateDialog_button");
    parts.root->SetActive(true);
    return parts.root;
}

// ------------------------------------------------------------ WelcomeDialog

SceneObject* BuildWelcome(World& world, SceneObject* parent) {
    auto& root = Root(world, parent, "WelcomeDialog");
    // Stays inactive until the end, so that the dialog component added below wakes with its fields
    // set.
    root.SetActive(false);
    root.SetLocalScale({kYesNoStartScale, kYesNoStartScale, 1});
    Backdrop(root, /*growing=*/true);
    auto& glow = engine::ui::CreateImage(root, "Glow", "light", {1500, 1100}, {0, 30},
                                         Color::FromRgba8(255, 214, 110, 150));
    // The glow is larger than the panel, 1500 x 1100 against 1040 x 640, and must not take clicks
    // around it.
    glow.raycastTarget = false;
    auto& panel = Panel(root, {1040, 640});
    // Sparks rising from behind the panel.
    auto& sparksObject = engine::ui::CreateRect(root, "Particles", {10, 10}, {0, -120});
    auto& sparks = sparksObject.AddComponent<engine::ParticleSystem>();
    sparks.sprite = engine::LoadSprite("spark");
    sparks.startColor = Color::FromRgba8(255, 226, 120);
    sparks.startColor2 = Color::FromRgba8(255, 255, 255);
    sparks.startSize = 30;
    sparks.startSpeed = 520;
    sparks.spreadAngle = 120;
    sparks.gravity = 300;
    sparks.rateOverTime = 26;
    sparks.shapeRadius = 260;
    sparks.raycastTarget = false;
    // Inactive on its own account, so switching the root on at the end does not start the sparks
    // with it.
    sparksObject.SetActive(false);
    auto& dialog = root.AddComponent<WelcomeDialog>();
    dialog.pS = sparks.HandleAs<engine::ParticleSystem>();
    const auto h = dialog.HandleAs<WelcomeDialog>();
    Header(panel, "HOŞ GELDİN!", "welcomeDialog_title");
    Message(panel, "Hesabın başarıyla aktarıldı. Çiplerin ve seviyen seni bekliyor. İyi oyunlar!",
            "welcomeDialog_message");
    ButtonAt(panel, "OkButton", "Tamam", "button_green", 0, [h] { if (auto* d = h.Get()) d->Dismiss(); },
             "button_ok");
    root.SetActive(true);
    return &root;
}

}  // namespace

void RegisterDialogTemplates() {
    using engine::Resources;
    // The names must match the strings passed by the controller's getters and by session_ui.cpp,
    // as nothing else links a template to its users. BuildYesNo takes the object's name as a third
    // argument and so needs a lambda here; the plain builders below already have the registered
    // form.
    Resources::RegisterTemplate("YesNoDialog", [](World& w, SceneObject* p) {
        return BuildYesNo<YesNoDialog>(w, p, "YesNoDialog");
    });
    Resources::RegisterTemplate("DefaultDialog", [](World& w, SceneObject* p) {
        return BuildYesNo<DefaultDialog>(w, p, "DefaultDialog");
    });
    Resources::RegisterTemplate("ConnectionLostDialog", BuildConnectionLost);
    Resources::RegisterTemplate("VersionUpdateDialog", BuildVersionUpdate);
    Resources::RegisterTemplate("WelcomeDialog", BuildWelcome);
}

engine::SceneObject& CreateDialogCanvas(World& world) {
    auto& canvas = engine::ui::CreateCanvas(world, std::string(DialogController::kCanvasName), 100);
    // The controller has to sit on the canvas object itself, because OfDialogCanvas and
    // DialogHost::OfActiveScene look for it there.
    canvas.sceneObject().AddComponent<DialogController>();
    auto& container = world.CreateObject(std::string(DialogController::kContainerName));
    engine::RectTransform::Ensure(container);
    // Made as an object of its own beside the canvas and kept inactive, so dialogs that
    // RemoveDialog moves here are out of sight.
    container.SetActive(false);
    return canvas.sceneObject();
}

}  // namespace Dialogs
