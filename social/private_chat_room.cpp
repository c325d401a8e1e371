/*
 * Fills and drives one chat view that serves different friends in turn. The drawer hands over a
 * friend's data, then OnShown rebuilds the bubbles from the drawer's store. Typed text passes
 * through Send to the socket, the store and a new bubble, while incoming lines arrive through
 * Notify. The friend's id has to be set before OnShown, because it selects the stored lines, the
 * unread count and the recipient. The drawer can be absent, so its pointer is tested before use.
 */
#include "social/private_chat_room.hpp"

#include "core/events/observer_center.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "social/chat_bubbles.hpp"
#include "social/chat_drawer.hpp"
#include "social/social_common.hpp"
#include "social/social_text.hpp"

namespace Chat {

namespace {
PrivateChatFriendsDialog* Drawer() { return PrivateChatFriendsDialog::instance(); }
}  // namespace

void PrivateChatRoom::updateContainerWithFriendInfo(const std::string& friendIDRecv, const std::string& friendNameRecv,
                                                    bool isFriendBlocked) {
    friendID_InChatRoom = friendIDRecv;
    if (auto* l = friendName.Get()) l->SetText(ShownText(friendNameRecv));
    isBlocked = isFriendBlocked;
    if (auto* img = blockFriendButtonImage.Get()) img->SetSprite(isBlocked ? blockedButtonSprite : unBlockedButtonSprite);
    auto* d = Drawer();
    // Without a drawer the friend counts as offline: the input field is locked and editTextButton
    // is shown.
    const bool online = d && d->store().IsOnline(friendIDRecv);
    if (auto* f = chatMessageInputField.Get()) f->SetInteractable(online);
    if (auto* b = editTextButton.Get()) b->SetActive(!online);
}

void PrivateChatRoom::OnShown() {
    // The view is shown many times, so registered_ keeps it from registering again.
    if (!registered_) AddObservers();
    DestroyBubbles();
    auto* d = Drawer();
    if (d) {
        if (const auto* lines = d->retrieveChatMessages(friendID_InChatRoom)) {
            const std::string own = PrivateChatFriendsDialog::OwnId();
            for (const auto& line : *lines) AddBubble(line.idOfSender == own, line.chatMessage);
        }
        // The count is cleared before the notice goes out, so whoever reacts to it finds the new
        // count.
        d->store().ClearCount(friendID_InChatRoom);
        d->NotifyUnreadMessageStatus();
    }
    ScrollToBottom();
}

void PrivateChatRoom::closePrivateChatRoom() {
    sceneObject().SetActive(false);
    DestroyBubbles();
}

void PrivateChatRoom::DestroyBubbles() { ClearItems(dynamicListContentHolderTEST.Get()); }

int PrivateChatRoom::BubbleCount() const {
    auto* c = dynamicListContentHolderTEST.Get();
    return c ? LiveChildCount(*c) : 0;
}

void PrivateChatRoom::AddBubble(bool own, const std::string& text) {
    auto* content = dynamicListContentHolderTEST.Get();
    if (!content) return;
    // Both branches of the conditional need one common type, hence the cast of the white bubble to
    // the blue type.
    BlueChatBubbleMessage& b = own ? CreateBlueBubble(*content, bubbleWidth)
                                   : static_cast<BlueChatBubbleMessage&>(CreateWhiteBubble(*content, bubbleWidth));
    b.SetText(text);
    AppendItem(content, b.sceneObject());
}

void PrivateChatRoom::ScrollToBottom() {
    if (auto* s = scroll.Get()) s->SetNormalizedPosition({0, 0});
}


// The server and the store get the first text, the bubble on screen the second. After onEndEdit
// has stripped a character, the current bubble still shows it, but a rebuild in OnShown uses the
// stored, stripped line.
void PrivateChatRoom::Send(const std::string& sent, const std::string& shown) {
    Records::FriendChatMessage m;
    m.user_id = friendID_InChatRoom;
    m.message = sent;
    Socket().SendPrivateChatMessage(m);
    if (auto* d = Drawer()) d->AddSentMessageToDictionary(friendID_InChatRoom, sent);
    AddBubble(true, shown);
    // Cleared without notifying, so emptying the field does not count as typing.
    if (auto* f = chatMessageInputField.Get()) f->SetTextWithoutNotify("");
    ScrollToBottom();
}

void PrivateChatRoom::sendTypedMessage() {
    auto* f = chatMessageInputField.Get();
    const std::string text = f ? f->text() : "";
    if (text.empty()) return;
    Send(text, text);
}

void PrivateChatRoom::onEndEdit(const std::string& text) {
    if (text.empty()) return;
    const std::string stripped = StripOutsideBmp(text);
    // A text made only of characters outside the plane leaves nothing to
    // send: nothing goes to the server, as for an empty field.
    if (stripped.empty()) {
        if (auto* f = chatMessageInputField.Get()) f->SetTextWithoutNotify("");
        return;
    }
    auto* f = chatMessageInputField.Get();
    Send(stripped, f ? f->text() : text);
}

void PrivateChatRoom::SetBlocked(bool blocked) {
    isBlocked = blocked;
    if (auto* img = blockFriendButtonImage.Get()) img->SetSprite(isBlocked ? blockedButtonSprite : unBlockedButtonSprite);
}

// isBlocked stays as it is here; it changes with the picture in SetBlocked.
void PrivateChatRoom::blockUnBlockFriend() {
    if (isBlocked)
        Socket().SendUnBlockFriendRequest(friendID_InChatRoom);
    else
        Socket().SendBlockFriendRequest(friendID_InChatRoom);
}

void PrivateChatRoom::FriendNotOnlineEditText() { NotifyMessage::AddToQueue(Lookup("notification_onlineError"), false); }

void PrivateChatRoom::AddObservers() {
    registered_ = true;
    Observer::ObserverCenter::Get().AddObserver("PRIVATE_CHAT", *this);
}

void PrivateChatRoom::Notify(const std::string& key, const Observer::EventData& response) {
    // A hidden view skips the message, since OnShown rebuilds the bubbles from the store anyway.
    if (key != "PRIVATE_CHAT" || !sceneObject().activeInHierarchy()) return;
    auto* m = response.As<Records::FriendChatMessage>();
    if (!m) return;
    if (m->user_id == friendID_InChatRoom) {
        AddBubble(false, m->message);
        PlayIncoming();
    }
    ScrollToBottom();
}

}  // namespace Chat
