#pragma once
// One private conversation inside the drawer: the friend's name, the stored
// lines as bubbles (own blue, the friend's white), an input field and the
// block button. Reused for every friend; the lines live in the drawer's
// store, and the view rebuilds its bubbles from it each time it is shown.

#include <string>

#include "core/events/isubject.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"

namespace Chat {

class PrivateChatRoom : public engine::Component, public Observer::ISubject {
public:
    std::string friendID_InChatRoom;
    engine::Handle<engine::Label> friendName;
    bool isBlocked = false;
    engine::Handle<engine::Image> blockFriendButtonImage;
    std::string blockedButtonSprite = "button_red", unBlockedButtonSprite = "button_gray";
    engine::Handle<engine::InputField> chatMessageInputField;
    engine::Handle<engine::SceneObject> editTextButton;
    engine::Handle<engine::SceneObject> dynamicListContentHolderTEST;
    engine::Handle<engine::ScrollRect> scroll;
    float bubbleWidth = 760;

    void updateContainerWithFriendInfo(const std::string& friendIDRecv, const std::string& friendNameRecv,
                                       bool isFriendBlocked);
    // Showing the view (the drawer calls it once the container is shown).
    void OnShown();
    void closePrivateChatRoom();
    void sendTypedMessage();
    void onEndEdit(const std::string& text);
    void blockUnBlockFriend();
    void FriendNotOnlineEditText();
    // The server confirmed a block or unblock of this view's friend.
    void SetBlocked(bool blocked);

    int BubbleCount() const;

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

private:
    void AddBubble(bool own, const std::string& text);
    void Send(const std::string& sent, const std::string& shown);
    void ScrollToBottom();
    void DestroyBubbles();
    bool registered_ = false;
};

}  // namespace Chat
