#pragma once
// The dialog host of a scene: a component on the scene's canvas object
// "DialogCanvas". Dialogs are made from templates (registered by name with
// the engine's resources), put under the canvas and destroyed when dismissed
// or when the scene changes.

#include <string_view>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/dialog_host.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

class YesNoDialog;
class DefaultDialog;
class InvitePopup;
class FriendAcceptRejectDialog;
class MinimumLevelRequiredDialog;
class WelcomeDialog;

class DialogController : public engine::Component, public DialogHost {
public:
    // The controller of the scene (a new scene's controller takes over once
    // the previous one is destroyed); nullptr when there is none.
    static DialogController* instance();
    // The controller on the active scene's "DialogCanvas"; nullptr when
    // there is none.
    static DialogController* OfDialogCanvas();

    // DialogHost.
    engine::SceneObject& HostObject() override { return sceneObject(); }
    void AddDialog(engine::SceneObject& dialog) override;
    void AddDialog2(engine::SceneObject& dialog) override;
    void RemoveDialog(engine::SceneObject& dialog) override;

    // Made from their templates under the canvas, not yet shown; nullptr
    // when the template cannot be made.
    YesNoDialog* GetYesNoDialog();
    DefaultDialog* GetDefaultDialog();
    InvitePopup* GetinvitePopup();
    // Made, filled and shown from the request.
    FriendAcceptRejectDialog* GetFriendAcceptDeclineDialog(const Records::AddFriendRequest& request);
    MinimumLevelRequiredDialog* GetMinimumLevelRequiredDialog();
    void ShowWelcomeDialog();
    // An OK dialog with the failure's text whose button opens the store.
    void ShowNotEnoughMoneyDialog(const Records::FailedResponse& r);
    // Asks the store panel to open (OPEN_PURCHASE_PANEL_EVENT on the bus).
    void SendOpenPurhcaseEvent();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The template's top object under the canvas, and its component T (the
    // object is destroyed again when it has none); the dialog's host is this
    // controller.
    template <class T>
    T* Create(std::string_view templateName);

    static inline engine::SingletonSlot<DialogController> slot_;
};
