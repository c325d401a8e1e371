/*
 * Fills the social dialogs with localised text, shows them and closes them on a button. An answer
 * to a friend request goes to the installed accept or reject action with the stored requester's
 * id.
 */
#include "core/ui/dialogs/social_dialogs.hpp"

#include "core/app/localization_manager.hpp"
#include "engine/ui/rich_text.hpp"

namespace {

// Gives an empty string when there is no manager or no such key.
std::string Localized(std::string_view key) {
    auto* texts = LocalizationManager::Get();
    return texts ? texts->GetLocalizedValue(key).value_or("") : "";
}

}  // namespace

void FriendAcceptRejectDialog::updateMessageText(const Records::AddFriendRequest& request) {
    requesterId = request.userId;
    if (auto* label = messageText.Get())
        label->SetText(engine::EscapeRichText(request.name) + " " + Localized("friendDialogMessage"));
    Show();
}

void FriendAcceptRejectDialog::Answer(const std::function<void(const std::string&)>& action) {
    if (IsClosing()) return;
    // Closing comes first, so a press made from inside the action is already ignored.
    DismissWithScaleAnimation();
    if (action) action(requesterId);
}

void FriendAcceptRejectDialog::AcceptButton() { Answer(onAccept); }
void FriendAcceptRejectDialog::RejectButton() { Answer(onReject); }

void MinimumLevelRequiredDialog::updateMessageText() {
    if (auto* label = messageText.Get()) label->SetText(Localized("MinimumLevelRequiredDialog_message"));
    Show();
}

void MinimumLevelRequiredDialog::OkButton() {
    if (!IsClosing()) DismissWithScaleAnimation();
}
