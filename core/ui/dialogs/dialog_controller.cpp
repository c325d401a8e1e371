/*
 * Makes dialogs from named templates under the canvas object that carries this component. The
 * getters go through Create, which instantiates the template, picks the expected component and
 * sets its host to this controller; some getters leave filling and showing to the caller, others
 * do it themselves. The controller is reached either through the singleton slot, claimed in Awake
 * and released in OnDestroy, or by finding the canvas by name in the current world.
 */
#include "core/ui/dialogs/dialog_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/events/observer_center.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "engine/io/resources.hpp"

DialogController* DialogController::instance() { return slot_.Get(); }

DialogController* DialogController::OfDialogCanvas() {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    auto* canvas = world->Find(kCanvasName);
    return canvas ? canvas->GetComponent<DialogController>() : nullptr;
}

// With IfFree, a controller that wakes while another holds the slot does not displace it.
void DialogController::Awake() { slot_.Claim(*this, engine::SingletonMode::IfFree); }

void DialogController::OnDestroy() { slot_.Release(*this); }

void DialogController::AddDialog(engine::SceneObject& dialog) {
    dialog.SetParent(&sceneObject(), /*worldPositionStays=*/false);
    // Reparenting keeps the local scale, so it is set to 1 here whatever the dialog had before;
    // AddDialog2 leaves this step out.
    dialog.SetLocalScale(engine::Vec3::One());
}

void DialogController::AddDialog2(engine::SceneObject& dialog) {
    dialog.SetParent(&sceneObject(), /*worldPositionStays=*/false);
}

void DialogController::RemoveDialog(engine::SceneObject& dialog) {
    // CreateDialogCanvas makes the container inactive, so a search of active objects alone would
    // miss it.
    auto* container = world().Find(kContainerName, /*includeInactive=*/true);
    if (!container) {
        spdlog::warn("no \"DialogContainer\" to move the dialog to");
        return;
    }
    dialog.SetParent(container, /*worldPositionStays=*/false);
}

template <class T>
T* DialogController::Create(std::string_view templateName) {
    auto* object = engine::Resources::Instantiate(templateName, &sceneObject());
    if (!object) return nullptr;  // the resources logged why
    auto* component = object->GetComponent<T>();
    if (!component) {
        spdlog::error("template '{}' has no component of the expected kind", templateName);
        // The object already sits under the canvas, so without this a template of the wrong kind
        // would leave a dialog there that nobody holds.
        world().Destroy(*object);
        return nullptr;
    }
    // With the host set here, the dialog need not look it up by canvas name.
    component->host = HandleAs<DialogController>();
    return component;
}

YesNoDialog* DialogController::GetYesNoDialog() { return Create<YesNoDialog>("YesNoDialog"); }

DefaultDialog* DialogController::GetDefaultDialog() { return Create<DefaultDialog>("DefaultDialog"); }

InvitePopup* DialogController::GetinvitePopup() { return Create<InvitePopup>("InvitePopup"); }

FriendAcceptRejectDialog* DialogController::GetFriendAcceptDeclineDialog(const Records::AddFriendRequest& request) {
    auto* dialog = Create<FriendAcceptRejectDialog>("FriendAcceptRejectDialog");
    if (!dialog) return nullptr;
    dialog->updateMessageText(request);
    // Create has already put the object under this canvas; what this call adds is the local scale
    // of 1, after updateMessageText has run.
    AddDialog(dialog->sceneObject());
    return dialog;
}

MinimumLevelRequiredDialog* DialogController::GetMinimumLevelRequiredDialog() {
    auto* dialog = Create<MinimumLevelRequiredDialog>("MinimumLevelRequiredDialog");
    if (!dialog) return nullptr;
    dialog->updateMessageText();
    AddDialog(dialog->sceneObject());
    return dialog;
}

void DialogController::ShowWelcomeDialog() {
    if (auto* dialog = Create<WelcomeDialog>("WelcomeDialog")) dialog->Show();
}

void DialogController::ShowNotEnoughMoneyDialog(const Records::FailedResponse& r) {
    auto* dialog = GetDefaultDialog();
    if (!dialog) return;
    dialog->SetType(YesNoDialog::DialogType::OK);
    dialog->SetMessageString(r.msg);
    auto* texts = LocalizationManager::Get();
    // A null localization manager and an absent "store" text end the same way, with an empty
    // button text.
    dialog->SetOkButtonString(texts ? texts->GetLocalizedValue("store").value_or("") : "");
    // The callback holds a handle instead of this, so a press after the controller is gone posts
    // no event.
    auto self = HandleAs<DialogController>();
    dialog->onOk = [self] {
        if (auto* c = self.Get()) c->SendOpenPurhcaseEvent();
    };
    dialog->Show();
}

void DialogController::SendOpenPurhcaseEvent() {
    Observer::ObserverCenter::Post(Observer::CustomEvents::OPEN_PURCHASE_PANEL_EVENT);
}
