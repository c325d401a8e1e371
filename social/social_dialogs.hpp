#pragma once
// The social screens' dialogs of the kinds the dialog controller makes: the
// friend-request dialog and the level-required notice (the invitation
// popup's content comes with the invitations). The social screens install
// the actions behind the buttons; the dialogs themselves only show.

#include <functional>
#include <string>

#include "core/ui/dialogs/dialog_kinds.hpp"
#include "engine/ui/label.hpp"

namespace Social {

// "<name> sent you a friend request." with accept and reject buttons.
class FriendAcceptRejectDialog : public ::FriendAcceptRejectDialog {
public:
    engine::Handle<engine::Label> messageText;
    // The user who sent the request.
    std::string requesterId;

    // Answers to the request (the social screens send them to the server).
    // Default: none; the buttons then only close the dialog.
    static inline std::function<void(const std::string& userId)> onAccept;
    static inline std::function<void(const std::string& userId)> onReject;

    // Stores the requester and shows the dialog with the request's name (as
    // written: it is another player's text) and the localised
    // "friendDialogMessage".
    void updateMessageText(const Records::AddFriendRequest& request) override;

    void AcceptButton();
    void RejectButton();

private:
    void Answer(const std::function<void(const std::string&)>& action);
};

// The notice that table chat needs a higher level, with an OK button.
class MinimumLevelRequiredDialog : public ::MinimumLevelRequiredDialog {
public:
    engine::Handle<engine::Label> messageText;

    // Shows the dialog with the localised "MinimumLevelRequiredDialog_message".
    void updateMessageText() override;
    void OkButton();
};

// Registers the templates "FriendAcceptRejectDialog" and
// "MinimumLevelRequiredDialog" with the engine's resources, where the dialog
// controller makes them. Call once at start-up.
void RegisterSocialDialogTemplates();

}  // namespace Social
