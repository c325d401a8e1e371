/*
 * Builds the friend-request and minimum-level pop-ups and handles their buttons. Registration ties
 * each builder to a template name; a builder lays out the panel with an empty message, and
 * updateMessageText later fills it and shows the dialog. Accept and reject share one path that
 * closes the dialog and then passes the stored requester id to the installed action.
 */
#include "social/social_dialogs.hpp"

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/rich_text.hpp"

namespace Social {
namespace {

using engine::Label;
using engine::SceneObject;
using engine::World;

std::string Localized(std::string_view key) {
    auto* texts = LocalizationManager::Get();
    return texts ? texts->GetLocalizedValue(key).value_or("") : "";
}

SceneObject* BuildFriendAcceptReject(World& world, SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<FriendAcceptRejectDialog>(world, parent, "FriendAcceptRejectDialog", 1);
    auto* dialog = parts.root->GetComponent<FriendAcceptRejectDialog>();
    // The button callbacks hold a handle rather than the raw pointer, so a press that outlives the
    // dialog does nothing.
    const auto h = dialog->HandleAs<FriendAcceptRejectDialog>();
    Dialogs::Header(*parts.panel, "ARKADAŞLIK İSTEĞİ", "friendRequestDialog_title");
    // The label starts empty because the requester's name is known only when updateMessageText
    // runs.
    dialog->messageText = Dialogs::Message(*parts.panel, "").HandleAs<Label>();
    Dialogs::ButtonAt(*parts.panel, "AcceptButton", "Kabul Et", "button_green", -200,
                      [h] { if (auto* d = h.Get()) d->AcceptButton(); }, "invitePopup_acceptButtonText");
    Dialogs::ButtonAt(*parts.panel, "RejectButton", "Reddet", "button_red", 200,
                      [h] { if (auto* d = h.Get()) d->RejectButton(); }, "invitePopup_rejectButtonText");
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildMinimumLevel(World& world, SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<MinimumLevelRequiredDialog>(world, parent, "MinimumLevelRequiredDialog", 1);
    auto* dialog = parts.root->GetComponent<MinimumLevelRequiredDialog>();
    const auto h = dialog->HandleAs<MinimumLevelRequiredDialog>();
    Dialogs::Header(*parts.panel, "OKEY 101");
    dialog->messageText = Dialogs::Message(*parts.panel, "").HandleAs<Label>();
    Dialogs::ButtonAt(*parts.panel, "OkButton", "Tamam", "button_green", 0,
                      [h] { if (auto* d = h.Get()) d->OkButton(); }, "MinimumLevelRequiredDialog_buttonText");
    parts.root->SetActive(true);
    return parts.root;
}

}  // namespace

void FriendAcceptRejectDialog::updateMessageText(const Records::AddFriendRequest& request) {
    // The id is stored before Show(), so an answer cannot be given with the id of an earlier
    // request.
    requesterId = request.userId;
    if (auto* label = messageText.Get())
        label->SetText(engine::EscapeRichText(request.name) + " " + Localized("friendDialogMessage"));
    Show();
}

void FriendAcceptRejectDialog::Answer(const std::function<void(const std::string&)>& action) {
    // A press during closing is dropped, so tapping Accept and then Reject on a closing dialog
    // does not send a second answer.
    if (IsClosing()) return;
    DismissWithScaleAnimation();
    // The action is static and may be unset; calling an empty std::function would throw.
    if (action) action(requesterId);
}

void FriendAcceptRejectDialog::AcceptButton() { Answer(onAccept); }
void FriendAcceptRejectDialog::RejectButton() { Answer(onReject); }

void MinimumLevelRequiredDialog::updateMessageText() {
    // The text is looked up on every showing, so it follows the texts loaded at that moment.
    if (auto* label = messageText.Get()) label->SetText(Localized("MinimumLevelRequiredDialog_message"));
    Show();
}

void MinimumLevelRequiredDialog::OkButton() {
    if (!IsClosing()) DismissWithScaleAnimation();
}

void RegisterSocialDialogTemplates() {
    // These strings are the lookup keys for the templates, so renaming one here means renaming it
    // wherever the dialog is requested.
    engine::Resources::RegisterTemplate("FriendAcceptRejectDialog", BuildFriendAcceptReject);
    engine::Resources::RegisterTemplate("MinimumLevelRequiredDialog", BuildMinimumLevel);
}

}  // namespace Social
