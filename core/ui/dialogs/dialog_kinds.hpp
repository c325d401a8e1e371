#pragma once
// Kinds of dialog the dialog controller makes for screens of other
// subsystems. The controller knows only these kinds; the subsystem that owns
// the screen derives its dialog from the kind and registers the template
// (by the kind's name) that carries it. Until it does, the controller's
// getter finds no template and gives nullptr.

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"

// The table-invitation popup "InvitePopup"; its callers fill and show it.
class InvitePopup : public PopUp {};

// The friend-request dialog "FriendAcceptRejectDialog".
class FriendAcceptRejectDialog : public PopUp {
public:
    // Stores the requester and shows the dialog with the request's name.
    virtual void updateMessageText(const Records::AddFriendRequest& request) = 0;
};

// The notice "MinimumLevelRequiredDialog" that table chat needs a higher level.
class MinimumLevelRequiredDialog : public PopUp {
public:
    // Shows the dialog with the localised "MinimumLevelRequiredDialog_message".
    virtual void updateMessageText() = 0;
};
