#pragma once
// The friends tab of the drawer: the friends online first, a search box that
// filters by name on the device (Turkish case rules), and one row per friend
// with picture, name, chips, VIP badge, online colour, unread count and the
// chat, profile and join buttons. Rows are rebuilt whenever the list changes.

#include <functional>
#include <string>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"
#include "social/social_store.hpp"

namespace Chat {

class PrivateChatFriendsDialog;

class FriendRow : public engine::Component {
public:
    FriendPtr friendResponse;
    std::string friendID;
    bool isBlocked = false;
    engine::Handle<engine::Label> friendNameText, friendMoneyText;
    // The picture frame and, in it, the friend's picture.
    engine::Handle<engine::SceneObject> pictureFrame;
    engine::Handle<ProfileImage> friendProfileImage;
    engine::Handle<engine::Image> badge, isOnlineStatus;
    engine::Handle<engine::Button> chatWithFriendButton, joinFriendButton;
    engine::Handle<engine::SceneObject> menuOptions;
    engine::Handle<engine::SceneObject> notificationIcon;
    engine::Handle<engine::Label> numberOfNotificationsText;
    // The name as received (the label shows it escaped).
    std::string friendName;
    // Builders of the parts most rows never show (the VIP badge, the unread
    // badge, the menu), made when first needed so that a long list stays
    // light.
    std::function<engine::Image&(FriendRow&)> makeBadge;
    std::function<void(FriendRow&)> makeNotificationIcon;
    std::function<void(FriendRow&)> makeMenu;

    void updateFriendRowContent(const FriendPtr& f);
    void UpdateNotificationStatus(const std::string& friendIdRecv);
    void chatFriendButton();
    void ClearNotifications();
    void displayMenuOptions();
    void openFriendProfile();
    void GotoFriendsTable();
    void blockFriend() {}
    void removeFriend() {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::DelegateId id_ = 0;
    engine::Handle<PrivateChatFriendsDialog> drawer_;
};

class FriendsListAdapter : public engine::Component, public Observer::ISubject {
public:
    static constexpr std::string_view kServerSearch = "SEARCH FROM SERVER....";
    static constexpr float kBuildDelay = 0.4f;
    static constexpr const char* kLoadFailedText = "Arkadaş listeni yükleyemedik. Lütfen daha sonra tekrar dene.";

    engine::Handle<engine::InputField> typedFriend;
    std::string typedFriendString;
    engine::Handle<engine::Button> searchButton;
    engine::Handle<engine::SceneObject> contentPlacer;
    engine::Handle<engine::ScrollRect> allFriendsScrollRectRef;
    // Builds one row under the parent (the row template).
    std::function<FriendRow*(engine::SceneObject& parent)> rowTemplate;
    // Builds the loading placeholder under the parent.
    std::function<engine::SceneObject*(engine::SceneObject& parent)> loadingTemplate;
    std::vector<FriendPtr> friendsBeingDisplayedOnList;
    engine::Handle<engine::SceneObject> noSuchFriendsFound, youHaveNoFriends;
    engine::Handle<engine::Label> noFriendsFailedToLoadText;
    engine::Handle<engine::SceneObject> loadingObject;
    // The spinner of a server search; removed when its answer or a refusal
    // arrives.
    engine::Handle<engine::SceneObject> searchSpinner;

    void InitLayout();
    void InitNoFriendsFailedToLoadText(bool isLoaded);
    void updateFriendsListWithNewData(const std::vector<FriendPtr>& list);
    void OnTextChanged(const std::string& text);
    void searchFriend();
    void displayAllFriends();
    void filterFriendListWithKeySearch(const std::string& key);
    void update_RowsUI();
    void DestroyFriendRows();
    void ClearList();
    void LaunchListInvoke();
    void disableScroll();
    void activateScroll();
    void displayNoFriendsFoundWithSearch();
    void removeStateWarnings();
    void displayYouHaveNoFriends();
    void openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked);
    void joinFriend() {}

    // The rows now shown.
    std::vector<FriendRow*> Rows() const;

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void updateScrollList_UI();
    void ScheduleBuild();
    void ScrollToTop();
    std::vector<FriendPtr> HeldFriends() const;
    uint64_t buildGeneration_ = 0;
    bool started_ = false;
};

}  // namespace Chat
