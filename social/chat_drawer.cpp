/*
 * Runs the social drawer: it slides in and out, switches between friends, global chat and table
 * chat, and turns server events into stored data, list updates and dialogs. Awake claims the
 * single drawer slot first, and only the winner observes events and survives scene changes. Notify
 * then routes each event into store_, after which the lists are refreshed and the listeners told.
 * The badge and count components subscribe to the drawer and remove themselves again, and the
 * friend buttons look it up when pressed.
 */
#include "social/chat_drawer.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/services/social_services.hpp"
#include "core/services/table_services.hpp"
#include "core/session/game_state.hpp"
#include "core/session/login_controller.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "engine/io/resources.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "social/friends_list.hpp"
#include "social/global_chat.hpp"
#include "social/navigation_drawer.hpp"
#include "social/private_chat_room.hpp"
#include "social/social_common.hpp"
#include "social/social_dialogs.hpp"
#include "social/social_text.hpp"
#include "social/table_chat.hpp"

namespace Chat {

using DataHolders::Constants;
namespace {

engine::SingletonSlot<PrivateChatFriendsDialog> g_drawer;

// Gives null when the scene has no dialog canvas, so callers must test the result before using it.
YesNoDialog* NewYesNo() {
    auto* controller = DialogController::OfDialogCanvas();
    return controller ? controller->GetYesNoDialog() : nullptr;
}

// An OK dialog shown over the drawer when its canvas exists, else on the
// scene's dialog canvas.
YesNoDialog* ShowOk(const std::string& message, const std::string& okText, bool overDrawer) {
    auto* d = NewYesNo();
    if (!d) return nullptr;
    d->SetType(YesNoDialog::DialogType::OK);
    d->SetMessageString(message);
    d->SetOkButtonString(okText);
    // The tag is searched only when the caller wants the drawer's canvas. A missing canvas falls
    // back to the normal Show, so the message still appears.
    auto* canvas = overDrawer ? d->world().FindWithTag(PrivateChatFriendsDialog::kCanvasTag) : nullptr;
    if (canvas) {
        d->ShowOnPrivateChatCanvas();
        // Set after the dialog has been put on the drawer's canvas, since a local position counts
        // from the parent.
        d->sceneObject().SetLocalPosition({0, 0, 0});
    } else {
        d->Show();
    }
    return d;
}

}  // namespace

// ------------------------------------------------------------ online panel

void OnlineFriendsListAdapter::ClearRows() {
    if (auto* c = contentPlacer.Get()) DestroyChildren(*c);
}

void OnlineFriendsListAdapter::Report(const std::string& messageKey, const std::string& buttonKey,
                                      const std::string& text, bool blocked) {
    // The opponent's profile is closed first, then the message is shown, and last the rows learn
    // the new blocked state. The text passed on is the user's id, as Notify received it.
    if (auto* profile = world().FindWithTag("OpponentsProfileCanvas")) world().Destroy(*profile);
    ShowOk(Lookup(messageKey), Lookup(buttonKey), /*overDrawer=*/true);
    updateFriendBlockedUnblockedRowStateDelegate.Invoke(text, blocked);
}

void OnlineFriendsListAdapter::OnBlockUserResult(const std::string& text) {
    Report("blockUserDialog_message", "blockUserDialog_buttonText", text, true);
}

void OnlineFriendsListAdapter::OnUnBlockUserResult(const std::string& text) {
    Report("unBlockUserDialog_message", "MinimumLevelRequiredDialog_buttonText", text, false);
}

void OnlineFriendsListAdapter::openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked) {
    // Hands the request on to the one drawer, and does nothing while there is none.
    if (auto* d = PrivateChatFriendsDialog::instance()) d->openPrivateChatContainer(id, name, isBlocked);
}

// ------------------------------------------------------------ drawer

PrivateChatFriendsDialog* PrivateChatFriendsDialog::instance() { return g_drawer.Get(); }

// Returns an empty string while no user is held, so callers can compare ids without a null test.
std::string PrivateChatFriendsDialog::OwnId() {
    const auto& user = Variables::Get().user;
    return user ? user->id : std::string();
}

void PrivateChatFriendsDialog::Awake() {
    PopUp::Awake();
    // Exactly one drawer observes the social events: a later copy removes
    // its whole canvas again.
    if (!g_drawer.Claim(*this, engine::SingletonMode::IfFree)) {
        // Must be set before the destroy: OnEnable and OnDestroy read it, and a copy without the
        // mark would unregister the user from the global chat on its way out.
        destroyedAsCopy_ = true;
        world().Destroy(sceneObject().root());
        return;
    }
    // The whole root is kept, so the drawer and its stored conversations outlive a change of
    // scene.
    world().DontDestroyOnLoad(sceneObject().root());
    AddObservers();
    // Sent after the observers are in place, so the answer finds a listener.
    Socket().SendGetFriends();
    // The callback holds a handle instead of this, so an event that comes after the drawer is gone
    // does nothing.
    const auto self = HandleAs<PrivateChatFriendsDialog>();
    sceneLoadedId_ = world().sceneLoaded.Add([self](const engine::SceneInfo& info) {
        if (auto* d = self.Get()) d->OnSceneLoaded(info.name);
    });
    // The scene already running was loaded before the callback was added, so it is handled by hand
    // once.
    OnSceneLoaded(world().activeScene().name);
}

void PrivateChatFriendsDialog::OnEnable() {
    // Takes the slot again if it has become free. A rejected copy must stay out, or it could
    // become the drawer while being destroyed.
    if (!destroyedAsCopy_) g_drawer.Claim(*this, engine::SingletonMode::IfFree);
}

void PrivateChatFriendsDialog::OnDestroy() {
    // A copy has registered nothing and owns no slot, so it must undo nothing.
    if (destroyedAsCopy_) return;
    world().sceneLoaded.Remove(sceneLoadedId_);
    g_drawer.Release(*this);
    Socket().SendUnRegisterToGlobalChat();
}

NavigationDrawerEffect* PrivateChatFriendsDialog::Effect() const {
    auto* body = dialog.Get();
    return body ? body->GetComponent<NavigationDrawerEffect>() : nullptr;
}

void PrivateChatFriendsDialog::OnSceneLoaded(const std::string& sceneName) {
    const bool game = sceneName == Constants::GAME_SCENE;
    if (auto* tab = gameChatTabRef.Get()) tab->SetActive(game);
    // The view is built only when none is alive, so a second load of the game scene does not stack
    // another one in the container.
    if (game && !gamePlayChatAdapter.Get()) {
        if (auto* container = gameChatContainer.Get()) {
            // Made in its place under the game chat container (its
            // rectangles take their size from there).
            auto& view = CreateGameChatDialog(*container);
            gamePlayChatAdapter = view.HandleAs<GameplayChatDialog>();
            // The new view starts hidden unless the game tab is already the current one, which
            // keeps a single view visible.
            view.sceneObject().SetActive(tab_ == Tab::GameChat);
        }
    } else if (!game) {
        if (auto* view = gamePlayChatAdapter.Get()) world().Destroy(view->sceneObject());
        gamePlayChatAdapter = {};
        // The game tab has just been hidden, so the drawer may not stay on it.
        if (tab_ == Tab::GameChat) FriendsTab();
    }
}

void PrivateChatFriendsDialog::SlideIn(bool clickSound) {
    if (clickSound) PlayClick();
    // Asks again when no friends list has arrived yet, for example after a failed first request.
    if (!store_.HasFriendsList()) Socket().SendGetFriends();
    sceneObject().SetActive(true);
    if (auto* body = FirstChild()) body->SetActive(true);
    open_ = true;
    auto* effect = Effect();
    // The buttons stay off during the slide, and the completion callback switches them on again.
    if (effect) effect->SetButtonsInteractable(false);
    if (auto* rt = dialogRectTransform.Get()) {
        const auto self = HandleAs<PrivateChatFriendsDialog>();
        // The target is minus half the body's own width: a body 600 wide stops at x = -300.
        // Dismiss uses the root's width instead, which takes it further out.
        engine::tween::AnchorPosX(*rt, -0.5f * rt->width(), animDuration).OnComplete([self] {
            auto* d = self.Get();
            if (auto* e = d ? d->Effect() : nullptr) e->activateButtons();
        });
    }
    if (auto* g = backgroundCanvasGroup.Get()) {
        // Blocks input behind the drawer at once rather than when the fade ends, so a press during
        // the animation does not reach the scene.
        g->blocksRaycasts = true;
        engine::tween::Fade(*g, 1.f, animDuration);
    }
}

void PrivateChatFriendsDialog::Show() {
    // At a table (its facade lives in the game scene) the drawer opens on
    // the table's chat.
    if (Game::TableServices::instance().HasTableFacade() && world().activeScene().name == Constants::GAME_SCENE)
        GameChatTab();
    else
        GlobalChatTab();
    SlideIn(/*clickSound=*/true);
}

// An id other than these two leaves the current tab unchanged and still opens the drawer.
void PrivateChatFriendsDialog::ShowFromCampaignButton(const std::string& id) {
    if (id == "globalChatTab")
        GlobalChatTab();
    else if (id == "friendTab")
        FriendsTab();
    SlideIn(/*clickSound=*/true);
}

void PrivateChatFriendsDialog::CloseOpponentProfile() {
    if (auto* profile = world().FindWithTag("OpponentsProfileCanvas")) world().Destroy(*profile);
}

// Opens the private conversation with a user. Someone not online gets a message instead, and the
// drawer closes, which is why that message goes to the scene's canvas and not over the drawer.
void PrivateChatFriendsDialog::ShowFromOpponentProfile(const std::string& id, const std::string& name) {
    if (!store_.IsOnline(id)) {
        CloseOpponentProfile();
        Dismiss();
        auto* d = ShowOk(ShownText(name) + " " + Lookup("friendNotOnlineDialog_message"), Lookup("button_ok"),
                         /*overDrawer=*/false);
        // The handle is emptied when no dialog could be made, so it does not keep pointing to an
        // earlier one.
        friendNotOnlineDialog = d ? d->template HandleAs<YesNoDialog>() : engine::Handle<YesNoDialog>{};
        return;
    }
    SlideIn(/*clickSound=*/false);
    // The stored friend is preferred for the name and is the only source of the blocked flag. A
    // user who is not in the list counts as not blocked and keeps the name passed in.
    const auto f = store_.FindFriend(id);
    if (auto* panel = onlineFriendsListAdapter.Get())
        panel->openPrivateChatContainer(id, f ? f->name : name, f && f->isblocked);
    else
        openPrivateChatContainer(id, f ? f->name : name, f && f->isblocked);
    CloseOpponentProfile();
}

void PrivateChatFriendsDialog::Dismiss() {
    PlayClose();
    // Cleared as soon as closing begins, while the body is still sliding out.
    open_ = false;
    // The add-friends panel belongs to the drawer: it goes with it.
    if (auto* panel = addFriendsDialog.Get(); panel && panel->IsOpen()) panel->Dismiss();
    if (auto* effect = Effect()) effect->SetButtonsInteractable(false);
    if (auto* rt = dialogRectTransform.Get()) {
        auto* rootRt = sceneObject().GetComponent<engine::RectTransform>();
        // Closing moves the body to minus half the root's width, so a root of 1920 gives x = -960.
        // Without a root rectangle three body widths stand in for it: 600 x 3 gives -900.
        const float rootWidth = rootRt ? rootRt->width() : rt->width() * 3;
        const auto self = HandleAs<PrivateChatFriendsDialog>();
        engine::tween::AnchorPosX(*rt, -0.5f * rootWidth, animDuration).OnComplete([self] {
            // The background keeps blocking input until the slide is over. The switch to the
            // friends tab also waits for that moment, so the content does not change while it can
            // still be seen.
            if (auto* d = self.Get()) {
                if (auto* g = d->backgroundCanvasGroup.Get()) {
                    g->alpha = 0;
                    g->blocksRaycasts = false;
                }
                d->FriendsTab();
            }
        });
    }
}

// Sets the sprites and caption colours of the three tab buttons and records the current tab. It
// does not show or hide the views, so the callers do that first.
void PrivateChatFriendsDialog::SetTabLook(Tab tab) {
    struct TabLook {
        engine::Handle<engine::SceneObject>& ref;
        engine::Handle<engine::Label>& caption;
        const std::string& sprite;
        bool blue;
    };
    const bool f = tab == Tab::Friends, g = tab == Tab::GlobalChat, c = tab == Tab::GameChat;
    // An inactive friends tab has two looks: friendsTabDisabled while the global chat is open and
    // chatTabDisabled while the table chat is. The active table tab borrows the friends tab's
    // active sprite. The rows hold references to members, so the table must not outlive this call.
    TabLook looks[] = {
        {friendsTabRef, friendsTabText, f ? friendsTabActive : (g ? friendsTabDisabled : chatTabDisabled), f},
        {chatTabRef, chatTabText, g ? chatTabActive : chatTabDisabled, g},
        {gameChatTabRef, gameChatTabText, c ? friendsTabActive : chatTabDisabled, c},
    };
    for (auto& l : looks) {
        if (auto* o = l.ref.Get())
            if (auto* img = o->GetComponent<engine::Image>()) img->SetSprite(l.sprite);
        if (auto* label = l.caption.Get()) label->color = l.blue ? blueColor : engine::Color::White();
    }
    // OnSceneLoaded reads this to decide whether a new table view starts visible and whether
    // leaving the game must change the tab.
    tab_ = tab;
}

// Like the other two tab methods, it sets all three views, so one is on and two are off whatever
// was open before. Handles may be empty, as the table view is outside the game scene.
void PrivateChatFriendsDialog::FriendsTab() {
    if (auto* a = friendsListAdapter.Get()) a->sceneObject().SetActive(true);
    if (auto* g = globalChatControllerAdapter.Get()) g->sceneObject().SetActive(false);
    if (auto* v = gamePlayChatAdapter.Get()) v->sceneObject().SetActive(false);
    SetTabLook(Tab::Friends);
    PlayClick();
}

void PrivateChatFriendsDialog::GlobalChatTab() {
    if (auto* a = friendsListAdapter.Get()) a->sceneObject().SetActive(false);
    if (auto* g = globalChatControllerAdapter.Get()) g->sceneObject().SetActive(true);
    if (auto* v = gamePlayChatAdapter.Get()) v->sceneObject().SetActive(false);
    SetTabLook(Tab::GlobalChat);
    PlayClick();
}

// Plays no click of its own, unlike the other two. Show adds one through SlideIn.
void PrivateChatFriendsDialog::GameChatTab() {
    if (auto* a = friendsListAdapter.Get()) a->sceneObject().SetActive(false);
    if (auto* g = globalChatControllerAdapter.Get()) g->sceneObject().SetActive(false);
    if (auto* v = gamePlayChatAdapter.Get()) v->sceneObject().SetActive(true);
    SetTabLook(Tab::GameChat);
}

void PrivateChatFriendsDialog::openPrivateChatContainer(const std::string& id, const std::string& name, bool isBlocked) {
    auto* room = privateChatRoom.Get();
    // The room receives the friend's data before its container becomes visible, so the previous
    // conversation does not flash up. OnShown comes last because it belongs to a room already on
    // screen.
    if (room) room->updateContainerWithFriendInfo(id, name, isBlocked);
    if (auto* c = chatContainer.Get()) c->SetActive(true);
    if (room) room->OnShown();
}

const std::deque<ChatMessageContent>* PrivateChatFriendsDialog::retrieveChatMessages(const std::string& friendID) const {
    const auto* h = store_.Conversation(friendID);
    // Points into the store rather than to a copy, and is null when there is no conversation with
    // this friend.
    return h ? &h->chatMessages : nullptr;
}

void PrivateChatFriendsDialog::AddSentMessageToDictionary(const std::string& idOfReceiver, const std::string& message) {
    // Conversations are keyed by the other person, so a sent line is filed under its receiver and
    // a received one, in OnPrivateChat, under its sender. The record lists sender, text and
    // receiver.
    store_.StoreLine(idOfReceiver, {OwnId(), message, idOfReceiver});
}

void PrivateChatFriendsDialog::NotifyUnreadMessageStatus() {
    // The number is counted afresh from the store each time, so listeners can show it as it is
    // without adding up.
    notifyPrivateChatMessageGlobally.Invoke(store_.UnreadConversations(OwnId()));
}

void PrivateChatFriendsDialog::RequestOnlineFriends() { Socket().SendGetOnlineFriends(); }

void PrivateChatFriendsDialog::UpdateFriendsList() {
    // Without a friends list the view gets an empty one, which clears rows left from earlier data.
    if (auto* a = friendsListAdapter.Get())
        a->updateFriendsListWithNewData(store_.friendsList() ? *store_.friendsList() : std::vector<FriendPtr>{});
}

void PrivateChatFriendsDialog::addFriendAddedDuringGameplayToList(const Records::FriendResponse& f) {
    // Hidden before the store is asked, so the failure text goes away even when the friend turns
    // out to need no new row.
    if (auto* a = friendsListAdapter.Get())
        if (auto* label = a->noFriendsFailedToLoadText.Get()) label->sceneObject().SetActive(false);
    // Stops when the store took nothing new, which spares a redraw and a request to the server.
    if (!store_.AddFriend(f)) return;
    UpdateFriendsList();
    RequestOnlineFriends();
}

void PrivateChatFriendsDialog::removeFriendRemovedDuringGameplayFromList(const std::string& id) {
    // An id the store did not remove ends here, so a repeated removal has no effect on the lists.
    if (!store_.RemoveFriend(id)) return;
    UpdateFriendsList();
    RequestOnlineFriends();
}

void PrivateChatFriendsDialog::RefreshLists() {
    if (auto* a = friendsListAdapter.Get()) a->InitLayout();
}

void PrivateChatFriendsDialog::FacebookLoginButton() {
    // Facebook login is a phone SDK: on the desktop the login screen's dialog
    // says it is not available, and the drawer stays as it is.
    if (!Network::LoginController::CheckFacebookLoginAvailable()) return;
    Dismiss();
    FacebookSwitch how;
    // Runs once the gateway is known: the loading animation starts first and covers the connection
    // that follows.
    how.onGatewayFetched = [] {
        if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->StartLoadingAnimation();
        Socket().ConnectToServer();
    };
    how.reportSignUp = true;
    SwitchToFacebookLogin(*this, std::move(how));
}

void PrivateChatFriendsDialog::ShowAddFriends() {
    auto* panel = addFriendsDialog.Get();
    if (!panel) return;
    PlayClick();
    const auto* state = Game::GameState::Instance();
    // Offers the Facebook login only to users who are not logged in that way. With no game state
    // the button stays visible.
    if (auto* fb = panel->sceneObject().FindDeep("FacebookLoginButton", true)) fb->SetActive(!state || !state->IsFacebookUser);
    panel->Show();
}

void PrivateChatFriendsDialog::RaiseOnlineCount() {
    onlineCountChanged.Invoke(static_cast<int>(store_.onlineFriendsList().size()));
}

// ------------------------------------------------------------ server events

void PrivateChatFriendsDialog::AddObservers() {
    auto& bus = Observer::ObserverCenter::Get();
    // Each key here needs a branch in Notify, which compares the same strings. A key added to only
    // one of the two places has no effect.
    for (const char* key : {"GET_FRIENDS", "GET_ONLINE_FRIENDS", "FRIEND_ONLINE", "FRIEND_OFFLINE", "PRIVATE_CHAT",
                            "CHAT_MESSAGE", "ADD_FRIEND_REQUEST", "ADD_FRIEND_RESPONSE", "REMOVE_FRIEND", "BLOCK_USER",
                            "UNBLOCK_USER"})
        bus.AddObserver(key, *this);
}

void PrivateChatFriendsDialog::OnFriends(const Observer::EventData& response) {
    if (auto* r = response.As<Records::FriendsResponse>()) {
        // The list is stored before the view is redrawn from it, and the online friends are
        // requested last, when there are friends to apply the answer to.
        store_.SetFriends(r->friendsList);
        UpdateFriendsList();
        if (auto* a = friendsListAdapter.Get()) a->InitLayout();
        RequestOnlineFriends();
    } else if (response.Is<Records::FailedResponse>()) {
        if (auto* a = friendsListAdapter.Get()) a->InitNoFriendsFailedToLoadText(false);
    }
}

// Takes the message by value because the sender's id is filled in from user_id before it is
// stored.
void PrivateChatFriendsDialog::OnPrivateChat(Records::FriendChatMessage message) {
    message.idOfSender = message.user_id;
    store_.StoreLine(message.idOfSender, {message.idOfSender, message.message, OwnId()});
    // Both notices follow the storing, so a listener that reads the conversation finds the new
    // line there. The first carries the unread total, the second the sender.
    NotifyUnreadMessageStatus();
    notifyPrivateChatMessage.Invoke(message.idOfSender);
}

void PrivateChatFriendsDialog::OnTableChat(const Records::ChatMessage& message) {
    auto* view = gamePlayChatAdapter.Get();
    // A table chat that is visible needs no buffered line and no notice. A line that arrives
    // outside the game scene is dropped by the next test.
    if (view && view->sceneObject().activeInHierarchy()) return;
    if (world().activeScene().name != Constants::GAME_SCENE) return;
    store_.BufferGameChat(message);
    notifyGameChatMessage.Invoke();
}

void PrivateChatFriendsDialog::Notify(const std::string& key, const Observer::EventData& response) {
    // Null unless the payload is a plain string. The branches that expect a user id test it, so an
    // event with another payload is ignored.
    const auto* text = response.As<std::string>();
    if (key == "GET_FRIENDS") {
        OnFriends(response);
    } else if (key == "GET_ONLINE_FRIENDS") {
        auto* r = response.As<Records::OnlineFriendsResponse>();
        // The count and the list change only when the store accepts the answer.
        if (r && store_.ApplyOnlineFriends(r->friendsList)) {
            RaiseOnlineCount();
            UpdateFriendsList();
        }
    } else if (key == "FRIEND_ONLINE") {
        if (!text || !store_.HasFriendsList()) return;
        // Read before the store changes. A second online event for the same friend would otherwise
        // announce a count that did not change.
        const bool wasOnline = store_.IsOnline(*text);
        store_.FriendOnline(*text);
        if (!wasOnline) RaiseOnlineCount();
        UpdateFriendsList();
    } else if (key == "FRIEND_OFFLINE") {
        // The store's answer decides: when it reports no change, neither the list nor the count is
        // touched.
        if (!text || !store_.FriendOffline(*text)) return;
        UpdateFriendsList();
        RaiseOnlineCount();
    } else if (key == "PRIVATE_CHAT") {
        if (auto* r = response.As<Records::FriendChatMessage>()) OnPrivateChat(*r);
    } else if (key == "CHAT_MESSAGE") {
        if (auto* r = response.As<Records::ChatMessage>()) OnTableChat(*r);
    } else if (key == "ADD_FRIEND_REQUEST") {
        if (auto* r = response.As<Records::AddFriendRequest>()) OnAddFriendRequest(*r);
    } else if (key == "ADD_FRIEND_RESPONSE") {
        if (auto* r = response.As<Records::AddFriendResponse>()) OnAddFriendResponse(*r);
    } else if (key == "REMOVE_FRIEND") {
        if (text) OnRemoveFriendResponse(*text);
    } else if (key == "BLOCK_USER" || key == "UNBLOCK_USER") {
        if (!text) return;
        const bool block = key == "BLOCK_USER";
        // The answer is the server's word that the block changed: the held
        // friend and an open conversation take the new flag, so the next
        // press of the block button asks for the opposite.
        store_.SetBlocked(*text, block);
        // Only a conversation with this very user takes the flag, since the room may be holding
        // someone else.
        if (auto* room = privateChatRoom.Get(); room && room->friendID_InChatRoom == *text) room->SetBlocked(block);
        UpdateFriendsList();
        if (auto* panel = onlineFriendsListAdapter.Get()) {
            if (block)
                panel->OnBlockUserResult(*text);
            else
                panel->OnUnBlockUserResult(*text);
        }
    }
}

// ------------------------------------------------------------ friendship answers

void PrivateChatFriendsDialog::OnAddFriendRequest(const Records::AddFriendRequest& request) {
    // The friend-request switch of the settings stores 0 for on and 1 for
    // off; with it off an incoming request is not shown (the requester gets
    // no answer, as when the user ignores the dialog).
    if (PlayerPreferences::Get().GetFriendRequest() != 0) {
        spdlog::info("friend request not shown: friend requests are switched off");
        return;
    }
    auto* controller = DialogController::OfDialogCanvas();
    // Both a missing canvas and a dialog that cannot be made end in the warning, and no answer is
    // sent.
    if (!controller || !controller->GetFriendAcceptDeclineDialog(request))
        spdlog::warn("no friend-request dialog in this scene");
}

void PrivateChatFriendsDialog::SendAddFriendResponse(bool accepted, const std::string& userId) {
    Records::AddFriendResponse r;
    r.userId = userId;
    r.result = accepted;
    Socket().SendFriendResponse(r);
    // Only an accepted request can change who is online among the friends, so a refusal asks for
    // nothing.
    if (accepted) RequestOnlineFriends();
}

// Handles the other user's reply to a friend request. Acceptance offers to open the drawer and
// adds the friend, while refusal only shows a message with a close button.
void PrivateChatFriendsDialog::OnAddFriendResponse(const Records::AddFriendResponse& answer) {
    CloseOpponentProfile();
    const std::string message = ShownText(answer.friendData.name) + " " + Lookup("friendHasBeenAcceptedRejectedDialog_message");
    if (answer.result) {
        if (auto* d = NewYesNo()) {
            d->SetType(YesNoDialog::DialogType::YES_NO);
            d->SetMessageString(message);
            d->SetYesButtonString(Lookup("friendHasBeenAcceptedRejectedDialog_yesButton"));
            d->SetNoButtonString(Lookup("friendHasBeenAcceptedRejectedDialog_noButton"));
            const auto self = HandleAs<PrivateChatFriendsDialog>();
            // The dialog may still be open when the drawer is gone, so pressing yes goes through a
            // handle.
            d->onYes = [self] {
                if (auto* drawer = self.Get()) drawer->Show();
            };
            d->Show();
        }
        // Friend data with neither id nor name gives no usable row and is skipped.
        if (!answer.friendData.id.empty() || !answer.friendData.name.empty()) {
            Records::FriendResponse f;
            // The id comes from the answer itself, not from the friend data, whose id may be empty
            // when only the name is set.
            f.id = answer.userId;
            f.name = answer.friendData.name;
            f.profile_pic = answer.friendData.profile_pic;
            f.isblocked = answer.friendData.isblocked;
            f.money = answer.friendData.money;
            // These three are fixed starting values and are not read from the answer.
            f.badge_id = -1;
            f.room_id = 0;
            f.isvip = false;
            addFriendAddedDuringGameplayToList(f);
        }
        // Asked here as well, so the online list is refreshed even when no friend was added above.
        RequestOnlineFriends();
    } else {
        ShowOk(message, Lookup("button_close"), /*overDrawer=*/false);
    }
}

void PrivateChatFriendsDialog::OnRemoveFriendResponse(const std::string& id) {
    CloseOpponentProfile();
    // Looked up before the removal at the end, because the name and the request flag are needed
    // for the message.
    auto f = store_.FindFriend(id);
    // The message appears only when the removal was requested on this side. When the other user
    // ended the friendship, the row disappears without a dialog.
    if (f && id != OwnId() && f->deleteRequested) {
        // Cleared at once, so a repeated answer does not show the message twice.
        f->deleteRequested = false;
        const std::string name = ShownText(f->name);
        ShowOk(name + " arkadaş listesinden kaldırıldı.\n" + name + "'in profiline gidip tekrar arkadaş olarak ekleyebilirsin",
               Lookup("button_close"), /*overDrawer=*/true);
    }
    // Runs for every answer, with or without a dialog.
    removeFriendRemovedDuringGameplayFromList(id);
}

// ------------------------------------------------------------ badges and buttons

void PrivateChatMessageNotifier::Start() {
    // Without a drawer the badge stays as the scene made it, and the empty handle makes OnDestroy
    // do nothing.
    auto* d = PrivateChatFriendsDialog::instance();
    if (!d) return;
    drawer_ = d->HandleAs<PrivateChatFriendsDialog>();
    const auto self = HandleAs<PrivateChatMessageNotifier>();
    id_ = d->notifyPrivateChatMessageGlobally.Add([self](int c) {
        if (auto* n = self.Get()) n->OnCount(c);
    });
    // Asks for the total after subscribing, so the badge shows messages that were unread before it
    // existed. The event reaches all other badges too, with the same number.
    d->NotifyUnreadMessageStatus();
}

void PrivateChatMessageNotifier::OnDestroy() {
    // The drawer can be destroyed before the badge, so the removal goes through the handle.
    if (auto* d = drawer_.Get()) d->notifyPrivateChatMessageGlobally.Remove(id_);
}

void PrivateChatMessageNotifier::OnCount(int count) {
    // The badge must be the first child. It is hidden at zero and its old text left alone, since
    // nobody sees it.
    auto* badge = sceneObject().GetChild(0);
    if (!badge) return;
    badge->SetActive(count > 0);
    if (count > 0)
        if (auto* label = badge->GetComponentInChildren<engine::Label>(true)) label->SetText(std::to_string(count));
}

void OnlineCount::Start() {
    auto* d = PrivateChatFriendsDialog::instance();
    auto* label = sceneObject().GetComponent<engine::Label>();
    if (!d || !label) return;
    drawer_ = d->HandleAs<PrivateChatFriendsDialog>();
    // The callback needs only the label, so it holds a handle to that and not to this component.
    const auto l = label->HandleAs<engine::Label>();
    id_ = d->onlineCountChanged.Add([l](int c) {
        if (auto* x = l.Get()) x->SetText(std::to_string(c));
    });
    // The event fires only when the count is raised, so the present number is written once by
    // hand.
    label->SetText(std::to_string(d->store().onlineFriendsList().size()));
}

void OnlineCount::OnDestroy() {
    if (auto* d = drawer_.Get()) d->onlineCountChanged.Remove(id_);
}

void FriendsOnClickAssigner::Start() {
    auto* button = sceneObject().GetComponent<engine::Button>();
    if (!button) return;
    const auto self = HandleAs<FriendsOnClickAssigner>();
    button->onClick.Add([self] {
        auto* a = self.Get();
        // The drawer is looked up by tag at each press, so a button created before the drawer
        // still finds it later.
        auto* o = a ? a->world().FindWithTag(PrivateChatFriendsDialog::kTag) : nullptr;
        auto* d = o ? o->GetComponent<PrivateChatFriendsDialog>() : nullptr;
        if (!d) return;
        if (a->typeOfFriendButton == TypeOfFriendButton::PRIVATE_CHAT_ALL_FRIENDS)
            d->Show();
        else
            d->ShowFromOpponentProfile(a->profileUserId, a->profileUserName);
    });
}

namespace {
engine::SingletonSlot<PrivateChatManager> g_manager;
}

PrivateChatManager* PrivateChatManager::Instance() { return g_manager.Get(); }

// Fills the slot that Instance reads, so Instance is of use only after this has run.
void PrivateChatManager::Awake() { g_manager.Claim(*this); }

}  // namespace Chat
