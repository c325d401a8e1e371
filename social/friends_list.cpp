#include "social/friends_list.hpp"

#include <algorithm>

#include "core/events/observer_center.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/time/routine.hpp"
#include "table/seats/seat_picture.hpp"
#include "social/chat_drawer.hpp"
#include "social/social_common.hpp"
#include "social/social_text.hpp"
#include "engine/ui/font.hpp"

namespace Chat {

namespace {

PrivateChatFriendsDialog* Drawer() { return PrivateChatFriendsDialog::instance(); }

void SetShown(const engine::Handle<engine::SceneObject>& o, bool shown) {
    if (auto* x = o.Get()) x->SetActive(shown);
}

size_t BadgeCount() {
    auto* state = Game::GameState::Instance();
    return state ? state->badgeSprites.size() : 0;
}

}  // namespace

// ------------------------------------------------------------ row

void FriendRow::Start() {
    auto* d = Drawer();
    if (!d) return;
    drawer_ = d->HandleAs<PrivateChatFriendsDialog>();
    const auto self = HandleAs<FriendRow>();
    id_ = d->notifyPrivateChatMessage.Add([self](const std::string& id) {
        if (auto* r = self.Get()) r->UpdateNotificationStatus(id);
    });
}

void FriendRow::OnDestroy() {
    if (auto* d = drawer_.Get()) d->notifyPrivateChatMessage.Remove(id_);
}

void FriendRow::updateFriendRowContent(const FriendPtr& f) {
    if (!f) return;
    friendResponse = f;
    friendID = f->id;
    friendName = f->name;
    if (auto* l = friendNameText.Get()) l->SetText(ShownText(f->name));
    if (auto* l = friendMoneyText.Get()) l->SetText(Utils::FormatMoney(f->money));
    const size_t badges = BadgeCount();
    const bool showBadge = f->isvip && f->badge_id >= 0 && static_cast<size_t>(f->badge_id) + 1 < badges;
    if (showBadge && !badge.Get() && makeBadge) badge = makeBadge(*this).HandleAs<engine::Image>();
    if (auto* b = badge.Get()) {
        b->sceneObject().SetActive(showBadge);
        if (showBadge) b->SetSprite(Game::GameState::Instance()->badgeSprites[static_cast<size_t>(f->badge_id)]);
    }
    if (auto* frame = pictureFrame.Get()) {
        const float s = showBadge ? 0.82f : 1.f;
        frame->SetLocalScale({s, s, 1});
    }
    isBlocked = f->isblocked;
    // The table's rule for players' pictures: web addresses only, any other
    // shows the default picture.
    if (!f->profile_pic.empty())
        if (auto* p = friendProfileImage.Get()) Game::LoadPlayerPicture(f->profile_pic, p->image);
    const bool online = f->room_id != -1;
    if (auto* dot = isOnlineStatus.Get())
        dot->color = online ? engine::Color::FromRgba8(83, 208, 94, 255) : engine::Color::FromRgba8(161, 161, 161, 240);
    if (auto* b = chatWithFriendButton.Get()) b->SetInteractable(online);
    if (auto* b = joinFriendButton.Get()) b->SetInteractable(online);
    UpdateNotificationStatus(friendID);
}

void FriendRow::UpdateNotificationStatus(const std::string& friendIdRecv) {
    if (friendIdRecv != friendID) return;
    auto* d = Drawer();
    const int count = d ? d->store().UnreadFrom(friendID) : 0;
    if (count != 0 && !notificationIcon.Get() && makeNotificationIcon) makeNotificationIcon(*this);
    if (auto* l = numberOfNotificationsText.Get()) l->SetText(std::to_string(count));
    if (count != 0) SetShown(notificationIcon, true);
}

void FriendRow::ClearNotifications() {
    auto* d = Drawer();
    if (!d) return;
    if (d->store().ClearCount(friendID)) {
        if (auto* l = numberOfNotificationsText.Get()) l->SetText("0");
        SetShown(notificationIcon, false);
    }
    d->NotifyUnreadMessageStatus();
}

void FriendRow::chatFriendButton() {
    ClearNotifications();
    PlayClick();
    if (auto* d = Drawer()) d->openPrivateChatContainer(friendID, friendName, isBlocked);
}

void FriendRow::displayMenuOptions() {
    PlayClick();
    if (!menuOptions.Get() && makeMenu) {
        makeMenu(*this);
        return;  // made shown
    }
    if (auto* m = menuOptions.Get()) m->SetActive(!m->activeSelf());
}

void FriendRow::openFriendProfile() {
    PlayClick();
    Socket().SendRequestProfile(friendID);
}

void FriendRow::GotoFriendsTable() {
    PlayClick();
    Socket().SendGotoFriendsTable(friendID);
}

// ------------------------------------------------------------ adapter

void FriendsListAdapter::Awake() {
    if (auto* b = searchButton.Get()) b->SetInteractable(false);
}

void FriendsListAdapter::Start() {
    started_ = true;
    AddObservers();
}

void FriendsListAdapter::OnEnable() {
    // The tab is re-initialised whenever it is shown; rows of changes made
    // while it was hidden are built now.
    if (!started_) return;
    InitLayout();
    updateScrollList_UI();
}

void FriendsListAdapter::OnDisable() {
    if (auto* f = typedFriend.Get()) f->SetTextWithoutNotify("");
    typedFriendString.clear();
}

void FriendsListAdapter::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver("SEARCH_USERS", *this);
}

void FriendsListAdapter::Notify(const std::string& key, const Observer::EventData&) {
    // A server search's answer (or its refusal) ends the search: its spinner
    // goes, whatever the answer holds.
    if (key != "SEARCH_USERS") return;
    if (auto* s = searchSpinner.Get()) world().Destroy(*s);
    searchSpinner = {};
}

std::vector<FriendPtr> FriendsListAdapter::HeldFriends() const {
    auto* d = Drawer();
    if (!d || !d->store().friendsList()) return {};
    return *d->store().friendsList();
}

void FriendsListAdapter::InitLayout() {
    if (auto* f = typedFriend.Get()) f->SetTextWithoutNotify("");
    typedFriendString.clear();
    InitNoFriendsFailedToLoadText(true);
}

void FriendsListAdapter::InitNoFriendsFailedToLoadText(bool isLoaded) {
    auto* label = noFriendsFailedToLoadText.Get();
    if (!isLoaded) {
        if (label) {
            label->SetText(kLoadFailedText);
            label->sceneObject().SetActive(true);
        }
        return;
    }
    if (friendsBeingDisplayedOnList.empty()) {
        if (label) label->sceneObject().SetActive(true);
        displayYouHaveNoFriends();
        return;
    }
    if (label) label->sceneObject().SetActive(false);
    Analytics::AnalyticsDataSender::instance().NumberOfFriendsCountLogger(static_cast<int>(friendsBeingDisplayedOnList.size()));
    Socket().SendGetOnlineFriends();
}

void FriendsListAdapter::updateFriendsListWithNewData(const std::vector<FriendPtr>& list) {
    DestroyFriendRows();
    friendsBeingDisplayedOnList = list;
    std::stable_sort(friendsBeingDisplayedOnList.begin(), friendsBeingDisplayedOnList.end(),
                     [](const FriendPtr& a, const FriendPtr& b) { return a->room_id > b->room_id; });
    if (sceneObject().activeInHierarchy()) updateScrollList_UI();
}

void FriendsListAdapter::ScrollToTop() {
    if (auto* s = allFriendsScrollRectRef.Get()) s->SetNormalizedPosition({0, 1});
}

void FriendsListAdapter::ScheduleBuild() {
    if (auto* old = loadingObject.Get()) world().Destroy(*old);
    loadingObject = {};
    if (loadingTemplate)
        if (auto* l = loadingTemplate(sceneObject())) loadingObject = l->GetHandle();
    const uint64_t generation = ++buildGeneration_;
    StartRoutine([](engine::Handle<FriendsListAdapter> self, uint64_t gen) -> engine::Routine {
        co_await engine::WaitForSeconds(kBuildDelay);
        // Only the latest request builds; one overtaken by a later change
        // (or by a build done at once) does nothing.
        if (auto* a = self.Get(); a && a->buildGeneration_ == gen) a->LaunchListInvoke();
    }(HandleAs<FriendsListAdapter>(), generation));
}

void FriendsListAdapter::updateScrollList_UI() {
    DestroyFriendRows();
    if (!friendsBeingDisplayedOnList.empty()) SetShown(youHaveNoFriends, false);
    ScrollToTop();
    if (friendsBeingDisplayedOnList.empty()) return;
    SetShown(contentPlacer, true);
    ScheduleBuild();
}

void FriendsListAdapter::LaunchListInvoke() {
    ++buildGeneration_;
    DestroyFriendRows();
    update_RowsUI();
    if (auto* l = loadingObject.Get()) world().Destroy(*l);
    loadingObject = {};
}

void FriendsListAdapter::update_RowsUI() {
    auto* parent = contentPlacer.Get();
    if (parent && rowTemplate)
        for (const auto& f : friendsBeingDisplayedOnList)
            if (auto* row = rowTemplate(*parent)) {
                row->updateFriendRowContent(f);
                AppendItem(parent, row->sceneObject());
            }
    SetShown(noSuchFriendsFound, friendsBeingDisplayedOnList.empty());
}

void FriendsListAdapter::DestroyFriendRows() { ClearItems(contentPlacer.Get()); }

void FriendsListAdapter::ClearList() {
    friendsBeingDisplayedOnList.clear();
    DestroyFriendRows();
}

std::vector<FriendRow*> FriendsListAdapter::Rows() const {
    std::vector<FriendRow*> rows;
    if (auto* c = contentPlacer.Get())
        for (const auto& child : c->children())
            if (!child->IsDestroyed())
                if (auto* r = child->GetComponent<FriendRow>()) rows.push_back(r);
    return rows;
}

void FriendsListAdapter::OnTextChanged(const std::string& text) {
    typedFriendString = text;
    const size_t n = engine::utf8::CountCodepoints(text);
    if (auto* b = searchButton.Get()) b->SetInteractable(n > 2 || n == 0);
    if (n == 0) displayAllFriends();
}

void FriendsListAdapter::searchFriend() {
    const size_t n = engine::utf8::CountCodepoints(typedFriendString);
    if (n > 2 && typedFriendString == kServerSearch) {
        if (loadingTemplate && !searchSpinner.Get())
            if (auto* l = loadingTemplate(sceneObject())) searchSpinner = l->GetHandle();
        friendsBeingDisplayedOnList.clear();
        Records::SearchUserResponse r;
        r.search = typedFriend.Get() ? typedFriend.Get()->text() : typedFriendString;
        Socket().SendSearchUserRequest(r);
    } else if (n > 2) {
        filterFriendListWithKeySearch(typedFriendString);
        DestroyFriendRows();
        ScheduleBuild();
    } else if (n == 0) {
        displayAllFriends();
    }
}

void FriendsListAdapter::filterFriendListWithKeySearch(const std::string& key) {
    friendsBeingDisplayedOnList.clear();
    const std::string k = TurkishLower(key);
    for (const auto& f : HeldFriends())
        if (TurkishLower(f->name).find(k) != std::string::npos) friendsBeingDisplayedOnList.push_back(f);
}

void FriendsListAdapter::displayAllFriends() {
    ScrollToTop();
    friendsBeingDisplayedOnList = HeldFriends();
    std::stable_sort(friendsBeingDisplayedOnList.begin(), friendsBeingDisplayedOnList.end(),
                     [](const FriendPtr& a, const FriendPtr& b) { return a->room_id > b->room_id; });
    DestroyFriendRows();
    ScheduleBuild();
}

void FriendsListAdapter::disableScroll() {
    if (auto* s = allFriendsScrollRectRef.Get()) s->SetEnabled(false);
}
void FriendsListAdapter::activateScroll() {
    if (auto* s = allFriendsScrollRectRef.Get()) s->SetEnabled(true);
}
void FriendsListAdapter::displayNoFriendsFoundWithSearch() {
    SetShown(noSuchFriendsFound, true);
    SetShown(youHaveNoFriends, false);
}
void FriendsListAdapter::removeStateWarnings() {
    SetShown(noSuchFriendsFound, false);
    SetShown(youHaveNoFriends, false);
}
void FriendsListAdapter::displayYouHaveNoFriends() {
    SetShown(youHaveNoFriends, true);
    SetShown(noSuchFriendsFound, false);
}
void FriendsListAdapter::openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked) {
    if (auto* d = Drawer()) d->openPrivateChatContainer(id, name, isBlocked);
}

}  // namespace Chat
