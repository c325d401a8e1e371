#pragma once
// The social drawer: one persistent panel per process that slides in over
// any scene with three tabs (friends, global chat, game chat), the private
// conversation view, and the client's whole in-memory social state (the
// store of social_store.hpp). It observes the friend and private-chat server
// messages; the list views, rows, badges and the conversation view read its
// data and hear of changes through its five delegates.

#include <memory>
#include <string>

#include "core/events/isubject.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "social/social_store.hpp"

class YesNoDialog;

namespace Chat {

class FriendsListAdapter;
class GlobalChatController;
class GameplayChatDialog;
class PrivateChatRoom;
class NavigationDrawerEffect;
class chatAddFriendsDialog;

// The drawer's online-friends panel: reports block and unblock answers and
// opens conversations for the drawer.
class OnlineFriendsListAdapter : public engine::Component {
public:
    engine::Handle<engine::SceneObject> contentPlacer;
    engine::Delegate<const std::string&, bool> updateFriendBlockedUnblockedRowStateDelegate;

    void OnBlockUserResult(const std::string& text);
    void OnUnBlockUserResult(const std::string& text);
    void openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked);

protected:
    void OnEnable() override { ClearRows(); }
    void OnDisable() override { ClearRows(); }

private:
    void ClearRows();
    void Report(const std::string& messageKey, const std::string& buttonKey, const std::string& text, bool blocked);
};

class PrivateChatFriendsDialog : public PopUp, public Observer::ISubject {
public:
    static constexpr std::string_view kTag = "PrivateChatDialogTag";
    static constexpr std::string_view kCanvasTag = "PrivateChatCanvasTag";
    static constexpr std::string_view kGameChatTemplate = "GameChatDialogNavigator";

    PrivateChatFriendsDialog() { animDuration = 0.4f; }

    // The drawer in use (the first one enabled); nullptr when there is none.
    static PrivateChatFriendsDialog* instance();

    // Template references.
    engine::Handle<engine::SceneObject> friendsTabRef, chatTabRef, gameChatTabRef;
    engine::Handle<engine::Label> friendsTabText, chatTabText, gameChatTabText;
    std::string friendsTabActive = "tab_selected", friendsTabDisabled = "tab_normal";
    std::string chatTabActive = "tab_selected", chatTabDisabled = "tab_normal";
    engine::Color blueColor = engine::Color::FromRgba8(51, 112, 179, 255);
    engine::Handle<FriendsListAdapter> friendsListAdapter;
    engine::Handle<GlobalChatController> globalChatControllerAdapter;
    engine::Handle<GameplayChatDialog> gamePlayChatAdapter;
    engine::Handle<engine::SceneObject> gameChatContainer;
    engine::Handle<OnlineFriendsListAdapter> onlineFriendsListAdapter;
    engine::Handle<engine::SceneObject> chatContainer;
    engine::Handle<PrivateChatRoom> privateChatRoom;
    engine::Handle<YesNoDialog> friendNotOnlineDialog;
    // The add-friends panel over the drawer (its friends tab's button).
    engine::Handle<chatAddFriendsDialog> addFriendsDialog;

    // The in-memory social state.
    SocialStore& store() { return store_; }
    const SocialStore& store() const { return store_; }

    // Delegates.
    engine::Delegate<int> notifyPrivateChatMessageGlobally;
    engine::Delegate<const std::string&> notifyPrivateChatMessage;
    engine::Delegate<> notifyGameChatMessage;
    // A single listener, assigned rather than added.
    std::function<void()> clearGameChatMessage;
    engine::Delegate<int> onlineCountChanged;

    // PopUp.
    void Show() override;
    void Dismiss() override;
    void ShowFromCampaignButton(const std::string& id);
    void ShowFromOpponentProfile(const std::string& id, const std::string& name);
    bool IsOpen() const { return open_; }

    // Tabs.
    void FriendsTab();
    void GlobalChatTab();
    void GameChatTab();
    enum class Tab { Friends, GlobalChat, GameChat };
    Tab currentTab() const { return tab_; }

    void openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked);
    // The stored lines of the friend; nullptr when there is no conversation.
    const std::deque<ChatMessageContent>* retrieveChatMessages(const std::string& friendID) const;
    void AddSentMessageToDictionary(const std::string& idOfReceiver, const std::string& message);
    void NotifyUnreadMessageStatus();
    void RequestOnlineFriends();
    void UpdateFriendsList();
    void addFriendAddedDuringGameplayToList(const Records::FriendResponse& f);
    void removeFriendRemovedDuringGameplayFromList(const std::string& id);
    void RefreshLists();
    void FacebookLoginButton();
    // The friends tab's add-friends button: the panel, with the Facebook
    // login for a player who is not logged in with Facebook.
    void ShowAddFriends();

    // Friend requests, removal (the block answers go to the online panel).
    void OnAddFriendRequest(const Records::AddFriendRequest& request);
    void SendAddFriendResponse(bool accepted, const std::string& userId);
    void OnAddFriendResponse(const Records::AddFriendResponse& answer);
    void OnRemoveFriendResponse(const std::string& id);

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    // The user's own id ("" before a login).
    static std::string OwnId();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(const std::string& sceneName);
    void SlideIn(bool clickSound);
    NavigationDrawerEffect* Effect() const;
    void SetTabLook(Tab tab);
    void OnFriends(const Observer::EventData& response);
    void OnPrivateChat(Records::FriendChatMessage message);
    void OnTableChat(const Records::ChatMessage& message);
    void CloseOpponentProfile();
    void RaiseOnlineCount();

    SocialStore store_;
    Tab tab_ = Tab::Friends;
    bool open_ = false;
    bool destroyedAsCopy_ = false;
    engine::DelegateId sceneLoadedId_ = 0;
};

// Badge of unread conversations on a chat button: its first child is shown
// while the count is above 0 and the first label below it shows the count.
class PrivateChatMessageNotifier : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnCount(int count);
    engine::DelegateId id_ = 0;
    engine::Handle<PrivateChatFriendsDialog> drawer_;
};

// A label showing the number of online friends.
class OnlineCount : public engine::Component {
protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::DelegateId id_ = 0;
    engine::Handle<PrivateChatFriendsDialog> drawer_;
};

// A chat button that opens the drawer: on every screen (all friends), or
// from an opponent profile for that profile's user.
class FriendsOnClickAssigner : public engine::Component {
public:
    enum class TypeOfFriendButton : int { PRIVATE_CHAT_ALL_FRIENDS = 0, PRIVATE_CHAT_OPPONENT_PROFILE_FRIEND = 1 };
    TypeOfFriendButton typeOfFriendButton = TypeOfFriendButton::PRIVATE_CHAT_ALL_FRIENDS;
    // The profile's user for kind 1 (the opponent profile fills it).
    std::string profileUserId, profileUserName;

protected:
    void Start() override;
};

// An empty component kept across scene changes (the first one stays).
class PrivateChatManager : public engine::Component {
public:
    static PrivateChatManager* Instance();

protected:
    void Awake() override;
};

}  // namespace Chat
