#pragma once
// The dialogs of the social screens that the dialog controller makes: the
// table-invitation popup (filled and shown by its callers), the friend
// request dialog and the level-required notice. The social screens install
// the actions behind their buttons; the dialogs themselves only show.

#include <functional>
#include <string>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/ui/label.hpp"

// The table-invitation popup; its template and its content belong to the
// social screens, which derive from this.
class InvitePopup : public PopUp {};

// "<name> sent you a friend request." with accept and reject buttons.
class FriendAcceptRejectDialog : public PopUp {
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
    virtual void updateMessageText(const Records::AddFriendRequest& request);

    void AcceptButton();
    void RejectButton();

private:
    void Answer(const std::function<void(const std::string&)>& action);
};

// The notice that table chat needs a higher level, with an OK button.
class MinimumLevelRequiredDialog : public PopUp {
public:
    engine::Handle<engine::Label> messageText;

    // Shows the dialog with the localised "MinimumLevelRequiredDialog_message".
    virtual void updateMessageText();
    void OkButton();
};
