/*
 * Builds and runs the profile screens: the player's own, with tabs, badge choice and logout, and
 * another player's, with friend, block and chat buttons. Both come from one builder and share the
 * statistics page and the header panel. SetShownUser copies a user model into these parts, and
 * routines that first wait for a fixed update write the labels. The badge list arrives over HTTP
 * and waits in the badge page until that page is visible. A chosen badge changes the session user
 * at once but goes to the server when the screen closes. InstallProfileScreens has to run before
 * the templates are instantiated.
 */
#include "social/profile_screens.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/services/social_services.hpp"
#include "core/services/table_services.hpp"
#include "core/session/game_state.hpp"
#include "core/session/login_controller.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/ui/widgets/loading.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/lobby_services.hpp"
#include "platform/platform.hpp"
#include "social/chat_drawer.hpp"
#include "social/port_dialog.hpp"
#include "social/social_common.hpp"

namespace Social {
namespace {

using Chat::Lookup;
using Chat::PlayClick;
using Chat::PlayClose;
using Chat::Socket;
using engine::SceneObject;
namespace ui = engine::ui;

constexpr std::string_view kOwnTag = "ProfileCanvasTag";
// Serves as the template name, the object name and the tag of the opponent's screen, so a change
// here reaches all three.
constexpr std::string_view kOpponentTag = "OpponentsProfileCanvas";

// Returned by reference, so a new badgeID written through it lands in the session user.
// LogOutButton empties it, which is why callers test it first.
std::optional<Records::UserModel>& Own() { return Variables::Get().user; }

const std::vector<engine::SpritePtr>& Sheet() { return BadgeRule::SessionSheet(); }

// Callbacks capture such a handle instead of a reference and test Get() when they run, so a click
// or answer that comes after the screen is gone does nothing.
template <class T>
engine::Handle<T> H(T& c) {
    return c.template HandleAs<T>();
}

}  // namespace

// The division drops the fraction: 2 wins in 3 games give 200 / 3 = 66, shown as "%66". The early
// return also keeps a zero out of the divisor. The product is formed in 64 bits because wins above
// 21,474,836 times 100 would overflow an int32_t.
std::string WinPercentageText(int32_t totalGames, int32_t wonGames) {
    if (totalGames == 0 || wonGames == 0) return "%0";
    return "%" + std::to_string(static_cast<int64_t>(wonGames) * 100 / totalGames);
}

// ------------------------------------------------------------ pages

engine::Routine ProfileStatistics::InitUi() {
    // The model is read after the wait, so one that SetShownUser stores in the meantime is the one
    // displayed.
    co_await engine::WaitForFixedUpdate();
    if (!UserModel) {
        if (!Own()) co_return;
        // This is a copy: later changes to the session user do not reach the page until
        // SetShownUser replaces the model.
        UserModel = Own();
    }
    const auto& u = *UserModel;
    if (auto* l = totalGames.Get()) l->SetText(std::to_string(u.totalGames));
    if (auto* l = winCount.Get()) l->SetText(std::to_string(u.wonGames));
    if (auto* l = potWinCount.Get()) l->SetText(std::to_string(u.potBreak));
    if (auto* l = winPercentage.Get()) l->SetText(WinPercentageText(u.totalGames, u.wonGames));
}

void ProfilePanel::Awake() {
    if (auto* u = user.Get()) u->userModel = UserModel;
}

// Without a model the label keeps the text it was built with.
engine::Routine ProfilePanel::InitUI() {
    co_await engine::WaitForFixedUpdate();
    if (UserModel)
        if (auto* l = kq.Get()) l->SetText(Utils::FormatMoney(UserModel->money));
}

// ------------------------------------------------------------ badge list

std::optional<VipModelResponse> ParseVipModelResponse(const std::string& body, size_t maxItems) {
    // The last argument turns exceptions off, so malformed text gives a discarded value and ends
    // as nullopt, like a body without an "items" array. An empty array is a valid answer with no
    // badges.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto it = j.find("items");
    if (it == j.end() || !it->is_array()) return std::nullopt;
    VipModelResponse r;
    for (const auto& e : *it) {
        // Only accepted entries count toward the limit. With maxItems 2 and the entries bad, good,
        // good, good, the first two good ones are kept.
        if (r.items.size() >= maxItems) break;
        if (!e.is_object()) continue;
        const auto b = e.find("badge_id");
        if (b == e.end() || !b->is_number_integer()) continue;
        const auto v = b->get<int64_t>();
        // The test is made on the 64-bit value so that the cast below cannot change it: -1 and
        // 2147483647 pass, -2 and 2147483648 are skipped.
        if (v < -1 || v > INT32_MAX) continue;
        VipBadge badge;
        badge.badge_id = static_cast<int32_t>(v);
        // The id and the name are optional; one that is missing or of another type leaves the
        // field's default and the badge is still kept.
        if (auto id = e.find("id"); id != e.end() && id->is_number_integer()) badge.id = id->get<int32_t>();
        if (auto n = e.find("name"); n != e.end() && n->is_string()) badge.name = n->get<std::string>();
        r.items.push_back(std::move(badge));
    }
    return r;
}

// Builds the badge items once and marks the current badge. A later run finds badgeItems filled,
// skips the building and only renews the marking. Without a list it ends at once;
// FetchTopListItems or OnEnable starts it again when there is one.
engine::Routine ProfileVip::InitUi() {
    co_await engine::WaitForFixedUpdate();
    if (!VipModel) co_return;
    const auto& items = VipModel->items;
    if (!items.empty() && badgeItems.empty()) {
        // Every item's first child turns by 1 degree per 0.3 s, without end,
        // while the page is shown.
        mySequence.Kill();
        mySequence = engine::tween::NewSequence(world());
        badgeSprites = Sheet();
        // Sized for the whole list up front, so index i means the same badge in items and
        // badgeItems even where no object gets created. The empty handles left over are skipped by
        // MarkBadge. A filled vector is also the sign that the page has been built.
        badgeItems.assign(items.size(), {});
        auto* content = Content.Get();
        for (size_t i = 0; i < items.size() && content; ++i) {
            // The limit applies to the position in the list, not to the badge id: 12 entries with
            // a sheet of 10 sprites give 10 items.
            if (badgeSprites.empty() || i >= badgeSprites.size()) continue;
            auto* item = engine::Resources::Instantiate("VipBadgeItem", content);
            if (!item) continue;
            badgeItems[i] = item->GetHandle();
            const int badgeId = items[i].badge_id;
            // The child numbers follow BuildVipBadgeItem: 0 is the turning picture, 1 the frame
            // that holds the player's picture, 2 the badge. Changing the order there breaks the
            // lookups here.
            if (item->ChildCount() > 1 && item->GetChild(1)->ChildCount() > 0)
                if (auto* pic = item->GetChild(1)->GetChild(0)->GetComponent<ProfileImage>())
                    pic->LoadImage(Own() ? Own()->picURL : std::string());
            if (item->ChildCount() > 2)
                if (auto* b = item->GetChild(2)->GetComponent<engine::Image>()) {
                    // The badge rule: an id outside the sheet draws the plain frame.
                    b->SetSprite(BadgeRule::SpriteFor(badgeId, badgeSprites));
                    b->SetNativeSize();
                }
            if (item->ChildCount() > 0) {
                SceneObject& turning = *item->GetChild(0);
                const engine::Vec3 to = turning.localEulerAngles() + engine::Vec3{0, 0, 1};
                mySequence.Join(engine::tween::LocalRotate(turning, to, 0.3f).SetEase(engine::Ease::Linear));
            }
            if (auto* button = item->GetComponent<engine::Button>()) {
                // The click handler keeps the id by value, because VipModel can be replaced by a
                // newer answer while the item lives on.
                const auto self = H(*this);
                button->onClick.Add([self, badgeId] {
                    if (auto* v = self.Get()) v->ChooseBadge(badgeId);
                });
            }
        }
        // Incremental starts each round from the angle where the last one ended. Rounds of 1
        // degree in 0.3 s therefore add up to a full turn in 108 s, where a plain restart would
        // jump back each time.
        mySequence.SetLoops(-1, engine::LoopType::Incremental);
        // The list can arrive while the page is hidden; the sequence then waits for OnEnable to
        // play it.
        if (!sceneObject().activeInHierarchy()) mySequence.Pause();
    }
    if (!items.empty() && !badgeSprites.empty() && Own()) {
        const int current = Own()->badgeID;
        MarkBadge(current);
        // With -1 there is no badge to draw in the header, so only the marking above is done.
        if (current != -1)
            if (auto* p = profileCanvas.Get()) p->CheckVip(Own()->isVip);
    }
}

// Paints the item with this id green and the others gray, and stores the id in the session user.
// The value -1 means no badge and turns all items gray, even one whose own badge_id is -1. Nothing
// is sent from here.
void ProfileVip::MarkBadge(int badgeId) {
    if (!VipModel) return;
    const auto& items = VipModel->items;
    // The three lists can differ in length, so the shortest sets the bound: 12 entries, 10 sprites
    // and 12 handles give 10.
    const size_t n = std::min({items.size(), badgeSprites.size(), badgeItems.size()});
    for (size_t i = 0; i < n; ++i) {
        auto* item = badgeItems[i].Get();
        if (!item) continue;
        const bool green = badgeId != -1 && items[i].badge_id == badgeId;
        if (auto* bg = item->GetComponent<engine::Image>()) bg->SetSprite(green ? greenBg : grayBg);
    }
    if (Own()) Own()->badgeID = badgeId;
}

// No flag is kept for the marking, so the state is read back from the item's picture. An index
// past the end or an item that is gone counts as not green.
bool ProfileVip::ItemIsGreen(size_t index) const {
    if (index >= badgeItems.size()) return false;
    auto* item = badgeItems[index].Get();
    auto* bg = item ? item->GetComponent<engine::Image>() : nullptr;
    return bg && bg->sprite && bg->sprite == engine::LoadSprite(greenBg);
}

// A choice goes through two steps: MarkBadge repaints the list, then the canvas redraws its header
// and notes the change for Closing to send. For -1 the second step is left out, so no request
// follows from it.
void ProfileVip::ChooseBadge(int badgeId) {
    PlayClick();
    MarkBadge(badgeId);
    if (badgeId == -1) return;
    if (auto* p = profileCanvas.Get()) {
        p->ChangeBadgeProfilePic(badgeId);
        p->selectedBadgeId = badgeId;
    }
}

void ProfileVip::OnEnable() {
    if (auto* p = profileCanvas.Get()) p->CheckVip(Own() && Own()->isVip);
    // Resumes a sequence that OnDisable paused, or one that InitUi built while the page was
    // hidden.
    if (mySequence.IsActive() && !mySequence.IsPlaying()) mySequence.Play();
    // A list that arrived while the page was hidden is built now.
    if (VipModel && badgeItems.empty()) StartRoutine(InitUi());
}

void ProfileVip::OnDisable() {
    // Paused and not killed, so that OnEnable can go on from the same angle.
    if (mySequence.IsPlaying()) mySequence.Pause();
}

// The sequence loops without end and would not finish by itself, so it has to be ended together
// with the page.
void ProfileVip::OnDestroy() { mySequence.Kill(); }

// ------------------------------------------------------------ ProfileCanvas

void ProfileCanvas::Show() { sceneObject().SetActive(true); }

// The tab is chosen before the screen becomes visible. A type that is neither of the two shows the
// screen with the page it had.
void ProfileCanvas::TypeShow(int type) {
    if (type == static_cast<int>(TabType::VIP)) VipButton();
    else if (type == static_cast<int>(TabType::STATISTICS)) StatisticsButton();
    Show();
}

// The position in both arrays is compared with the Page value, so their order has to follow that
// enum. Empty handles are skipped, which covers a screen built without tabs or with fewer pages.
void ProfileCanvas::OpenPage(Page page) {
    engine::Component* pages[] = {profileStatistics.Get(), profileVip.Get(), profileGifts.Get(), profileAchievements.Get()};
    engine::Image* tabs[] = {statistics.Get(), vip.Get(), gifts.Get(), achievements.Get()};
    // Every tab picture follows the open page, so exactly one tab looks chosen.
    for (size_t i = 0; i < std::size(pages); ++i) {
        const bool open = i == static_cast<size_t>(page);
        if (pages[i]) pages[i]->sceneObject().SetActive(open);
        if (tabs[i]) tabs[i]->SetSprite(open ? enabledSprite : disabledSprite);
    }
}

// Ignored until Start has run. The builder leaves the statistics page active and its tab orange,
// so a fresh screen shows that page without this call.
void ProfileCanvas::StatisticsButton() {
    if (started_) OpenPage(Page::STATISTICS);
}
void ProfileCanvas::VipButton() { OpenPage(Page::VIP); }
void ProfileCanvas::GiftsButton() { OpenPage(Page::GIFTS); }
void ProfileCanvas::AchievementsButton() { OpenPage(Page::ACHIEVEMENTS); }

// The guard makes a second call on a closed screen do nothing, so the sound and the badge request
// are not repeated. Closing runs while the screen is still active.
void ProfileCanvas::CloseButton() {
    if (!sceneObject().activeSelf()) return;
    Closing();
    sceneObject().SetActive(false);
}

// Closing comes first, so a badge choice that is still pending is sent before the shop opens. The
// shop hook may be unset; then the screen just closes.
void ProfileCanvas::VipButtonOnClick() {
    PlayClick();
    CloseButton();
    if (auto& open = Lobby::Ui::Services().openVipShop) open();
}

// The handle prevents a second overlay while the first one exists. The overlay goes under the
// topmost parent, so it belongs to the whole canvas and not only to this screen.
void ProfileCanvas::ShowLoadingView() {
    if (loadingView.Get()) return;
    SceneObject* root = &sceneObject();
    while (root->parent()) root = root->parent();
    auto* overlay = engine::Resources::Instantiate(Loading::kTemplate, root);
    if (!overlay) return;
    overlay->SetLocalScale({1, 1, 1});
    overlay->SetActive(true);
    loadingView = overlay->GetHandle();
}

void ProfileCanvas::LogOutButton() {
    ShowLoadingView();
    if (platform::Platform::Facebook().IsLoggedIn()) platform::Platform::Facebook().LogOut();
    // Set before the disconnect, so code that reacts to the lost connection can already tell that
    // the login is changing. The session user is emptied after it, and the scene change comes
    // last.
    if (auto* state = Game::GameState::Instance()) state->isChangingLoginState = true;
    Socket().DisconnectFromGame();
    Variables::Get().user.reset();
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToLoginSCENE();
}

void ProfileCanvas::MigrateButton() {
    auto* obj = engine::Resources::Instantiate("PortCodeDialog", &sceneObject());
    if (auto* d = obj ? obj->GetComponent<PortDialog>() : nullptr) d->Show();
    CloseButton();
}

void ProfileCanvas::FacebookLoginButton() {
    // Asked before the overlay goes up, so the loading view does not appear when the login is
    // unavailable.
    if (!Network::LoginController::CheckFacebookLoginAvailable()) return;
    ShowLoadingView();
    Chat::FacebookSwitch how;
    // The game connection is made from this callback and not directly after the switch has been
    // started.
    how.onGatewayFetched = [] { Socket().ConnectToServer(); };
    how.guestWhenRefused = true;
    Chat::SwitchToFacebookLogin(*this, std::move(how));
}

// This only ever hides: false leaves the button as it is and does not bring it back.
void ProfileCanvas::HideFacebookButton(bool hide) {
    if (auto* b = facebookButton.Get(); b && hide) b->SetActive(false);
}

// The order matters: CheckVip reads the badge from the session user, so the new id has to be
// stored before it draws. selectedBadgeId and the flag are what Closing looks at later. For a user
// who is not VIP, CheckVip hides the badge and Closing sends nothing.
void ProfileCanvas::ChangeBadgeProfilePic(int badgeId) {
    isChangeBadge = true;
    if (Own()) Own()->badgeID = badgeId;
    selectedBadgeId = badgeId;
    CheckVip(Own() && Own()->isVip);
}

// Switches the header between two looks. A VIP gets the badge frame around a picture at scale 1;
// anyone else gets the picture at 1.3, no frame, and the VIP sign. The flag comes from the caller,
// but the badge id is always that of the session user.
void ProfileCanvas::CheckVip(bool isVip) {
    auto* badge = ProfileBadge.Get();
    auto* picture = PlayerImage.Get();
    if (isVip) {
        if (badge) badge->sceneObject().SetActive(true);
        if (auto* v = VipImage.Get()) v->SetActive(false);
        if (picture) {
            picture->SetLocalScale({1, 1, 1});
            if (picture->ChildCount() > 0) picture->GetChild(0)->SetLocalScale({1, 1, 1});
        }
        const int id = Own() ? Own()->badgeID : -1;
        // The rule gets the size of the sheet and is asked before the id is used as an index. When
        // it says no, the frame keeps the sprite it had.
        if (badge && BadgeRule::ShowsBadge(id, badgeSprites.size()))
            badge->SetSprite(badgeSprites[static_cast<size_t>(id)]);
        return;
    }
    if (picture) picture->SetLocalScale({1.3f, 1.3f, 1});
    if (badge) badge->sceneObject().SetActive(false);
    if (auto* v = VipImage.Get()) v->SetActive(true);
}

// Each part receives its own copy of the model. The header is redrawn right here, but the
// statistics and the money label change only when their routines run, so an open screen also needs
// UpdateProfileFromRequest afterwards.
void ProfileCanvas::SetShownUser(const Records::UserModel& u) {
    if (auto* p = profileStatistics.Get()) p->UserModel = u;
    if (auto* p = profilePanel.Get()) p->UserModel = u;
    if (auto* h = user.Get()) {
        h->userModel = u;
        h->Refresh();
    }
}

void ProfileCanvas::UpdateProfileFromRequest() { StartPageRoutines(); }

void ProfileCanvas::StartPageRoutines() {
    if (auto* p = profileStatistics.Get()) p->StartRoutine(p->InitUi());
    if (auto* p = profilePanel.Get()) p->StartRoutine(p->InitUI());
}

void ProfileCanvas::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Observer::CustomEvents::VIP_STATUS_UPDATE, *this);
}

void ProfileCanvas::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != Observer::CustomEvents::VIP_STATUS_UPDATE) return;
    // The flag from the event only changes what is drawn; the session user's own isVip is not
    // written here.
    if (auto* r = response.As<Records::VipStatusUpdateResponse>()) CheckVip(r->isVip);
}

void ProfileCanvas::Start() {
    // From here on StatisticsButton reacts.
    started_ = true;
    FirstStart();
}

void ProfileCanvas::FirstStart() {
    // The center is initialised before AddObservers registers with it.
    Observer::ObserverCenter::init();
    AddObservers();
    // Nothing offers the migration from the profile: its button stays hidden.
    if (auto* b = migrateButton.Get()) b->SetActive(false);
    // The Facebook login is offered to a player not logged in with it, away
    // from the table (the switch closes the game connection).
    const auto* state = Game::GameState::Instance();
    HideFacebookButton((state && state->IsFacebookUser) || world().activeScene().name == "_SCENE_GAME");
    if (auto* b = logoutButton.Get())
        if (world().activeScene().name == "_SCENE_GAME") b->SetActive(true);
    StartPageRoutines();
    // A hidden badge page is left alone, because its OnEnable starts the same routine once a list
    // is there.
    if (auto* p = profileVip.Get())
        if (p->sceneObject().activeInHierarchy()) p->StartRoutine(p->InitUi());
    if (auto* self = sceneObject().GetComponent<ProfileCanvasSelf>())
        if (!self->fetched) {
            // Set before the routine starts, so the badge list is requested once for this screen
            // and not again while the answer is on its way.
            self->fetched = true;
            self->StartRoutine(self->FetchTopListItems());
        }
}

void ProfileCanvas::OnEnable() { Opened(); }

// Runs each time the screen is enabled. It forgets a badge change left from an earlier opening,
// asks the server for fresh data and redraws the header. The sprites are taken before CheckVip,
// which indexes them.
void ProfileCanvas::Opened() {
    isChangeBadge = false;
    badgeSprites = Sheet();
    if (auto* self = sceneObject().GetComponent<ProfileCanvasSelf>()) self->sendSelfProfileRequest();
    CheckVip(Own() && Own()->isVip);
}

void ProfileCanvas::Closing() {
    PlayClose();
    // A badge is sent only for a VIP who changed it in this opening to something other than -1.
    // Choosing 3 and then 5 sends one request, with 5. Clearing the flag keeps the next closing
    // from sending it again, and the event then lets the other headers redraw.
    if (Own() && Own()->isVip && isChangeBadge && selectedBadgeId != -1) {
        Socket().SendRequestSetUserBadge(Own()->id, selectedBadgeId);
        isChangeBadge = false;
        onBadgeChanged.Invoke();
    }
}

// ------------------------------------------------------------ ProfileCanvasSelf

void ProfileCanvasSelf::sendSelfProfileRequest() {
    if (Own()) Socket().SendRequestProfile(Own()->id);
}

engine::Routine ProfileCanvasSelf::FetchTopListItems() {
    // The old list is dropped before the request, so after a failure InitUi finds no list and
    // builds nothing.
    if (auto* v = ProfileVipScript.Get()) v->VipModel.reset();
    auto gateway = Socket().connectedGame();
    std::vector<engine::HttpField> form{{"t", gateway ? gateway->token : std::string()}};
    auto op = Utils::Http().PostForm(DataHolders::Constants::BADGES(), std::move(form), Utils::RestOptions());
    // The guard lives in the coroutine frame, so it ends with the routine, also when that is
    // destroyed during the wait.
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // An answer that gets past this test is judged by its body alone: without a readable "items"
    // array it ends in the warning below.
    if (r.IsNetworkError()) {
        spdlog::error("ERROR: {}", engine::HttpErrorName(r.error));
        co_return;
    }
    // More entries than sprites never get an item; the sheet bounds the list.
    auto parsed = ParseVipModelResponse(r.body, std::max<size_t>(Sheet().size(), 1));
    if (!parsed) {
        spdlog::warn("badges: unreadable answer");
        co_return;
    }
    if (auto* v = ProfileVipScript.Get()) {
        // The list is stored in either case but built at once only on a visible page; a hidden one
        // picks it up in OnEnable.
        v->VipModel = std::move(parsed);
        if (v->sceneObject().activeInHierarchy()) v->StartRoutine(v->InitUi());
    }
}

// ------------------------------------------------------------ opponent

const Records::UserModel* ProfileCanvasOpponent::Shown() const {
    // The statistics page's model decides whose profile this is. The pointer leads into that
    // model, so it must not be kept beyond a SetShownUser or the life of the page; callbacks that
    // run later copy what they need.
    auto* p = profileStatistics.Get();
    return p && p->UserModel ? &*p->UserModel : nullptr;
}

// Reads the shown user once and sets badge, texts and buttons from it. SetShownUser therefore has
// to come first, as CreateOpponentProfile does right after instantiating. Without a model the
// screen shows no badge and treats the player as not a friend.
void ProfileCanvasOpponent::FirstStart() {
    started_ = true;
    // The VIP sign invites the own user to become VIP: not on another's profile.
    if (auto* v = VipImage.Get()) v->SetActive(false);
    badgeSprites = Sheet();
    const auto* u = Shown();
    const int badgeId = u ? u->badgeID : -1;
    // Unlike CheckVip, this does not ask for isVip: the shown user's badge id alone decides
    // between the framed and the larger picture.
    if (BadgeRule::ShowsBadge(badgeId, badgeSprites.size())) {
        if (auto* b = ProfileBadge.Get()) {
            b->sceneObject().SetActive(true);
            b->SetSprite(badgeSprites[static_cast<size_t>(badgeId)]);
        }
        if (auto* p = PlayerImage.Get()) p->SetLocalScale({1, 1, 1});
    } else {
        if (auto* p = PlayerImage.Get()) p->SetLocalScale({1.3f, 1.3f, 1});
        if (auto* b = ProfileBadge.Get()) b->sceneObject().SetActive(false);
    }
    isFriend = u && u->isFriend;
    isBlocked = u && u->isBlock;
    // The two keys differ in underscore and hyphen as well as in the word, so one cannot be formed
    // from the other.
    if (auto* l = blockUnblockFriendText.Get()) l->SetText(Lookup(isBlocked ? "opponentprofile_unblock" : "opponentprofile-block"));
    if (isFriend) {
        if (auto* l = addRemoveFriendText.Get()) l->SetText(Lookup("opponentprofile_remove"));
        if (auto* b = blockFriendButton.Get()) b->SetInteractable(true);
        if (auto* b = privateChatButton.Get()) b->SetInteractable(true);
    } else {
        if (auto* l = addRemoveFriendText.Get()) l->SetText(Lookup("opponentprofile-add"));
        if (u && Game::GameState::Instance()) {
            // The game state remembers who was already asked, so a profile opened anew for such a
            // player starts with the add button disabled.
            const auto& sent = Game::GameState::Instance()->GetFriendRequestAttemptsIDList();
            if (std::find(sent.begin(), sent.end(), u->id) != sent.end())
                if (auto* b = addFriendButton.Get()) b->SetInteractable(false);
        }
        if (auto* b = privateChatButton.Get()) b->SetInteractable(false);
    }
    StartPageRoutines();
}

// Sends a friend request, or asks before removing a friend. buttonLocker is shared with
// BlockUserButton, so one of these actions locks out the other; the cancel callback below releases
// it.
void ProfileCanvasOpponent::AddFriendButton() {
    const auto* u = Shown();
    if (buttonLocker || !u) return;
    buttonLocker = true;
    if (auto* b = addFriendButton.Get()) b->SetInteractable(false);
    auto* dialogs = DialogController::instance();
    if (isFriend) {
        auto* d = dialogs ? dialogs->GetYesNoDialog() : nullptr;
        if (d) {
            const auto self = H(*this);
            // The id is copied because u points into the statistics page, which may be gone by the
            // time the dialog is answered.
            const std::string id = u->id;
            d->SetType(YesNoDialog::DialogType::YES_NO);
            d->SetMessageString(u->name + " " + Lookup("deleteFriendDialog_message"));
            // The usual roles are swapped: the yes button carries the cancel text and the no
            // button the removal, so onYes restores the buttons and onNo sends the request.
            d->SetYesButtonString(Lookup("button_cancel"));
            // Cancel gives the buttons back: the player may still act in this opening.
            d->onYes = [self] {
                if (auto* p = self.Get()) {
                    p->buttonLocker = false;
                    if (auto* b = p->addFriendButton.Get()) b->SetInteractable(true);
                }
            };
            d->SetNoButtonString(Lookup("opponentprofile_remove"));
            // Needs the copied id only, so the removal does not depend on the profile still being
            // there.
            d->onNo = [id] { Socket().SendRemoveFriendRequest(id); };
            d->Show(sceneObject());
        }
        if (auto* drawer = Chat::PrivateChatFriendsDialog::instance())
            if (auto f = drawer->store().FindFriend(u->id)) f->deleteRequested = true;
        return;
    }
    Records::AddFriendRequest request;
    request.userId = u->id;
    // The request names two people: userId is the player being asked, name is the own user who
    // asks.
    request.name = Own() ? Own()->name : std::string();
    // Recorded so that FirstStart can disable the add button the next time this player's profile
    // opens.
    if (auto* state = Game::GameState::Instance()) state->AddAttemptedFriendRequestIdToList(u->id);
    Socket().SendFriendRequest(request);
    // Only with a table facade is the sent request confirmed by a dialog; elsewhere the disabled
    // button is the only sign.
    if (Game::TableServices::instance().HasTableFacade()) {
        if (auto* d = dialogs ? dialogs->GetYesNoDialog() : nullptr) {
            d->SetType(YesNoDialog::DialogType::OK);
            d->SetMessageString(Lookup("friendRequestHasBeenSent_message"));
            d->SetOkButtonString(Lookup("button_close"));
            d->Show(sceneObject());
        }
    }
}

void ProfileCanvasOpponent::BlockUserButton() {
    const auto* u = Shown();
    if (buttonLocker || !u) return;
    buttonLocker = true;
    if (auto* b = blockFriendButton.Get()) b->SetInteractable(false);
    // isBlocked holds what FirstStart read from the model. Neither it nor the button's text
    // changes with the request.
    if (isBlocked) Socket().SendUnBlockFriendRequest(u->id);
    else Socket().SendBlockFriendRequest(u->id);
}

void ProfileCanvasOpponent::PrivateChatButton() {
    const auto* u = Shown();
    if (!u) return;
    if (auto* drawer = Chat::PrivateChatFriendsDialog::instance()) drawer->ShowFromOpponentProfile(u->id, u->name);
}

// Destroyed and not hidden, because CreateOpponentProfile instantiates a new screen for each
// opening. The own profile is kept and reused instead.
void ProfileCanvasOpponent::Dismiss() {
    PlayClose();
    world().Destroy(sceneObject());
}

// An answer can concern a player other than the one on screen, so the ids are compared first. The
// text, the chat button and the block button then all follow the same flag.
void ProfileCanvasOpponent::updateAddRemoveFriendButtonUI(const std::string& id, bool accepted) {
    const auto* u = Shown();
    if (!u || u->id != id) return;
    isFriend = accepted;
    if (auto* l = addRemoveFriendText.Get()) l->SetText(Lookup(accepted ? "opponentprofile_remove" : "opponentprofile-add"));
    if (auto* b = privateChatButton.Get()) b->SetInteractable(accepted);
    if (auto* b = blockFriendButton.Get()) b->SetInteractable(accepted);
}

// ------------------------------------------------------------ builders

namespace {

// Creates one line of the statistics page: a title at the left and a value at the right. Only the
// value is returned, since InitUi has to rewrite it later. It shrinks to as little as size 14, so
// long numbers stay in their box.
engine::Label& StatRow(SceneObject& page, std::string name, std::string title, std::string key, float y) {
    auto& t = ui::CreateLabel(page, name + "Title", std::move(title), 34, {420, 60}, {-200, y}, engine::Color::White(),
                              engine::TextAnchor::MiddleLeft);
    Dialogs::Localize(t, std::move(key));
    return ui::CreateLabel(page, std::move(name), "0", 36, {300, 60}, {260, y}, engine::Color::FromRgba8(255, 214, 92),
                           engine::TextAnchor::MiddleRight)
        .Fit(engine::TextOverflow::Shrink, 14);
}

// An empty key leaves the text unlocalized. This serves captions that are the same everywhere,
// like "VIP", and those that FirstStart writes later, like the friend and block buttons.
engine::Button& LabelledButton(SceneObject& parent, std::string name, std::string text, std::string key,
                               std::string_view sprite, engine::Vec2 size, engine::Vec2 at, std::function<void()> fn) {
    auto& b = ui::CreateButton(parent, std::move(name), std::move(text), size, sprite, at);
    if (auto* child = b.sceneObject().Find("Text"))
        if (auto* l = child->GetComponent<engine::Label>(); l && !key.empty()) Dialogs::Localize(*l, std::move(key));
    b.onClick.Add(std::move(fn));
    return b;
}

// Builds the parts both profiles share and connects them by handles. With a parent the screen
// stretches over it; without one it gets a canvas of its own. The own profile is built without a
// parent and hidden, the opponent's visible.
template <class Canvas>
Canvas& BuildProfile(engine::World& world, SceneObject* parent, std::string name, bool hidden) {
    auto& root = parent ? ui::CreateStretched(*parent, name) : ui::CreateCanvas(world, name, 40).sceneObject();
    // A hidden screen is built hidden: its opening steps run when it is shown.
    if (hidden) root.SetActive(false);
    auto& dim = ui::CreateImage(root, "Background", "white", {4000, 4000});
    dim.color = engine::Color(0, 0, 0, 0.6f);
    auto& panel = ui::CreatePanel(root, "Panel", "panel_dark", {1500, 860});
    auto& p = panel.sceneObject();
    auto& canvas = root.AddComponent<Canvas>();
    const auto h = H(canvas);
    auto& header = PlayerWidgets::CreateUserHeader(p, "User", {-400, 320});
    canvas.user = H(header);
    // The screen draws the header's picture frame and badge itself (CheckVip
    // and the opponent's badge rule); the header leaves them alone.
    canvas.PlayerImage = header.profileContainer;
    canvas.ProfileBadge = header.badge;
    // The handles are cleared only after the canvas has copied them; the other way round it would
    // receive empty ones.
    header.profileContainer = {};
    header.badge = {};
    auto& vipSign = ui::CreateImage(p, "VipImage", "crown", {90, 72}, {-640, 390});
    canvas.VipImage = vipSign.sceneObject().GetHandle();
    auto& chips = ui::CreateLabel(p, "Kq", "0", 40, {360, 60}, {400, 320}, engine::Color::FromRgba8(255, 214, 92));
    chips.Fit(engine::TextOverflow::Shrink, 14);
    auto& panelC = root.AddComponent<ProfilePanel>();
    panelC.kq = H(chips);
    panelC.user = H(header);
    canvas.profilePanel = H(panelC);

    auto& stats = ui::CreateRect(p, "ProfileStatistics", {1300, 440}, {0, -120});
    auto& s = stats.AddComponent<ProfileStatistics>();
    // The rows sit 80 apart, at 120, 40, -40 and -120, which centres the four on the page.
    s.totalGames = H(StatRow(stats, "TotalGames", "Toplam Oyun", "profile_totalGames", 120));
    s.winCount = H(StatRow(stats, "WinCount", "Kazanılan Oyun", "profile_wonGames", 40));
    s.potWinCount = H(StatRow(stats, "PotWinCount", "Pot Kırma", "profile_potBreak", -40));
    s.winPercentage = H(StatRow(stats, "WinPercentage", "Kazanma Oranı", "profile_winPercentage", -120));
    canvas.profileStatistics = H(s);

    ui::CreateButton(p, "CloseButton", "", {90, 90}, "close_button", {710, 390}).onClick.Add([h] {
        if (auto* c = h.Get()) c->CloseButton();
    });
    return canvas;
}

// One entry of the badge list. ProfileVip::InitUi finds the children by number, so Shine, Frame
// and Badge have to be created in this order. The button gets its click handler there too, because
// the badge id is not known here.
SceneObject* BuildVipBadgeItem(engine::World& world, SceneObject* parent) {
    auto& item = parent ? ui::CreateRect(*parent, "VipBadgeItem", {180, 180}) : world.CreateObject("VipBadgeItem");
    auto& bg = item.AddComponent<engine::Image>();
    bg.SetSprite("button_gray");
    item.AddComponent<engine::Button>();
    // The element that turns behind the picture.
    auto& shine = ui::CreateImage(item, "Shine", "wheel", {170, 170});
    shine.color = engine::Color(1, 1, 1, 0.22f);
    // Does not take pointer hits, so a click on the picture reaches the button of the whole item.
    // The badge on top is set the same way.
    shine.raycastTarget = false;
    auto& frame = ui::CreateRect(item, "Frame", {140, 140});
    PlayerWidgets::CreateProfileImage(frame, "Picture", 120);
    ui::CreateImage(item, "Badge", "vip_badge", {150, 150}).raycastTarget = false;
    return &item;
}

SceneObject* BuildOpponentProfile(engine::World& world, SceneObject* parent) {
    auto& c = BuildProfile<ProfileCanvasOpponent>(world, parent, std::string(kOpponentTag), false);
    c.sceneObject().SetTag(std::string(kOpponentTag));
    if (auto* u = c.user.Get()) u->type = User::ProfileType::OPPONENT;
    auto* panel = c.sceneObject().Find("Panel");
    const auto h = H(c);
    auto& add = LabelledButton(*panel, "AddFriendButton", "", "", "button_green", {380, 96}, {-420, -370}, [h] {
        if (auto* x = h.Get()) x->AddFriendButton();
    });
    c.addFriendButton = H(add);
    // The label starts empty; FirstStart fills it with the add or remove text once the friendship
    // is known.
    c.addRemoveFriendText = add.sceneObject().Find("Text")->GetComponentHandle<engine::Label>();
    auto& block = LabelledButton(*panel, "BlockFriendButton", "", "", "button_red", {380, 96}, {0, -370}, [h] {
        if (auto* x = h.Get()) x->BlockUserButton();
    });
    c.blockFriendButton = H(block);
    c.blockUnblockFriendText = block.sceneObject().Find("Text")->GetComponentHandle<engine::Label>();
    auto& chat = LabelledButton(*panel, "PrivateChatButton", "Sohbet", "profile_chat", "button_blue", {380, 96},
                                {420, -370}, [h] {
                                    if (auto* x = h.Get()) x->PrivateChatButton();
                                });
    c.privateChatButton = H(chat);
    return &c.sceneObject();
}

// The scene's own profile, shown or not.
ProfileCanvas* FindOwnProfile(engine::World& w) {
    // The search includes inactive objects, because the own profile is built hidden. It would also
    // return opponent profiles, which derive from the same class, so these are sorted out, as are
    // objects already marked as destroyed.
    for (auto* c : w.FindObjectsOfType<ProfileCanvas>(true))
        if (!dynamic_cast<ProfileCanvasOpponent*>(c) && c->sceneObject().CompareTag(kOwnTag) && !c->IsDestroyed())
            return c;
    return nullptr;
}

class ProfileScreensService final : public ProfileScreens {
public:
    void ShowOwnProfile(const Records::UserModel& u) override {
        auto* w = engine::World::Current();
        if (!w) return;
        ProfileCanvas* c = nullptr;
        if (Game::TableServices::instance().HasTableFacade()) {
            // The table scene's own profile opens with its answer (a seat's picture).
            c = FindOwnProfile(*w);
            if (c) c->Show();
        } else {
            auto* obj = w->FindWithTag(kOwnTag);  // active only: a closed screen drops it
            c = obj ? obj->GetComponent<ProfileCanvas>() : nullptr;
        }
        if (!c) return;
        // The models have to be in place before the routines start, since those read them and
        // write the labels.
        c->SetShownUser(u);
        c->UpdateProfileFromRequest();
    }
    engine::Handle<SceneObject> CreateOpponentProfile(const Records::UserModel& u) override {
        auto* w = engine::World::Current();
        if (!w) return {};
        // When there is no such canvas the parent is null, the case in which BuildProfile creates
        // one for the screen.
        auto* parent = w->Find("DialogCanvas");
        auto* obj = engine::Resources::Instantiate(kOpponentTag, parent);
        auto* c = obj ? obj->GetComponent<ProfileCanvasOpponent>() : nullptr;
        if (!c) return {};
        c->SetShownUser(u);
        return obj->GetHandle();
    }
};

}  // namespace

// Builds the own profile hidden and adds what the opponent's lacks: tabs, further pages, logout
// and the login buttons. ShowOwnProfileScreen or the profile service finds it later by its tag, so
// the tag has to be set here.
ProfileCanvas& CreateOwnProfile(engine::World& world) {
    auto& c = BuildProfile<ProfileCanvas>(world, nullptr, "ProfileCanvas", true);
    c.sceneObject().SetTag(std::string(kOwnTag));
    auto& self = c.sceneObject().AddComponent<ProfileCanvasSelf>();
    auto* panel = c.sceneObject().Find("Panel");
    const auto h = H(c);
    // The tabs.
    struct TabSpec {
        const char* name;
        const char* text;
        const char* key;
        // A member pointer, so one handler body can serve all tabs.
        void (ProfileCanvas::*open)();
        // Points at the canvas field that receives the tab's picture, which OpenPage recolours
        // later.
        engine::Handle<engine::Image>* picture;
    } tabs[] = {
        {"StatisticsTab", "İSTATİSTİK", "profile_statistics", &ProfileCanvas::StatisticsButton, &c.statistics},
        {"VipTab", "VIP", "", &ProfileCanvas::VipButton, &c.vip},
        {"GiftsTab", "HEDİYELER", "profile_gifts", &ProfileCanvas::GiftsButton, &c.gifts},
        {"AchievementsTab", "BAŞARILAR", "profile_achievements", &ProfileCanvas::AchievementsButton, &c.achievements},
    };
    for (size_t i = 0; i < std::size(tabs); ++i) {
        // Copied out of the array, because tabs is local to this function while the click handler
        // outlives it.
        const auto open = tabs[i].open;
        // The first tab starts orange to match the statistics page, the one left active. The
        // centres lie at -480, -160, 160 and 480, which leaves 20 between tabs 300 wide.
        auto& tab = LabelledButton(*panel, tabs[i].name, tabs[i].text, tabs[i].key, i == 0 ? "button_orange" : "button_gray",
                                   {300, 80}, {-480.f + 320.f * static_cast<float>(i), 180},
                                   [h, open] { if (auto* x = h.Get()) (x->*open)(); });
        *tabs[i].picture = tab.sceneObject().GetComponentHandle<engine::Image>();
    }
    // The gifts and achievements pages: what the player has of each (nothing yet).
    auto emptyPage = [&](const char* name, const char* icon, const char* text, const char* key) -> SceneObject& {
        // Same size and place as the statistics page, so OpenPage changes pages just by activating
        // one and hiding the others.
        auto& page = ui::CreateRect(*panel, name, {1300, 440}, {0, -120});
        ui::CreateImage(page, "Icon", icon, {160, 160}, {0, 70}).color = engine::Color(1, 1, 1, 0.5f);
        auto& l = ui::CreateLabel(page, "Empty", text, 36, {1100, 80}, {0, -70}, engine::Color::FromRgba8(170, 180, 196));
        Dialogs::Localize(l, key);
        page.SetActive(false);
        return page;
    };
    c.profileGifts = H(emptyPage("ProfileGifts", "coin_stack", "Henüz hediyen yok.", "profile_noGifts").AddComponent<ProfileGifts>());
    c.profileAchievements = H(emptyPage("ProfileAchievements", "star_empty", "Henüz başarın yok.", "profile_noAchievements")
                                  .AddComponent<ProfileAchievements>());
    // The badge page.
    auto& page = ui::CreateRect(*panel, "ProfileVip", {1300, 440}, {0, -120});
    auto& scroll = ui::CreateScrollView(page, "BadgeScroll", {1300, 300}, true, false, {0, 40});
    auto& v = page.AddComponent<ProfileVip>();
    if (auto* content = scroll.content.Get()) {
        v.Content = content->sceneObject().GetHandle();
        auto& row = content->sceneObject().AddComponent<engine::HorizontalLayoutGroup>();
        row.spacing = 30;
        row.childAlignment = engine::TextAnchor::MiddleCenter;
    }
    // The badge page reaches back to the canvas through this handle to redraw the header and to
    // record a choice.
    v.profileCanvas = h;
    LabelledButton(page, "BecomeVipButton", "VIP Ol", "lobby_becomeVip", "button_orange", {360, 90}, {0, -150},
                   [h] { if (auto* x = h.Get()) x->VipButtonOnClick(); });
    // Hidden until its tab is opened; its OnEnable then builds a list that has arrived in the
    // meantime.
    page.SetActive(false);
    c.profileVip = H(v);
    // The fetching component needs this handle to deliver the downloaded list to the page.
    self.ProfileVipScript = H(v);
    auto& logout = LabelledButton(*panel, "LogoutButton", "Çıkış", "profile_logout", "button_red", {300, 90},
                                  {560, -370}, [h] { if (auto* x = h.Get()) x->LogOutButton(); });
    c.logoutButton = logout.sceneObject().GetHandle();
    auto& migrate = LabelledButton(*panel, "MigrateButton", "Hesap Taşı", "portDialog_title", "button_blue", {300, 90},
                                   {220, -370}, [h] { if (auto* x = h.Get()) x->MigrateButton(); });
    c.migrateButton = migrate.sceneObject().GetHandle();
    // This button spans -200 to 360 and the migration button 70 to 370, so they would overlap if
    // both were shown; FirstStart hides the migration button.
    auto& facebook = LabelledButton(*panel, "FacebookLoginButton", "FACEBOOK İLE BAĞLAN", "profile_facebookConnect",
                                    "button_blue", {560, 90}, {80, -370}, [h] { if (auto* x = h.Get()) x->FacebookLoginButton(); });
    c.facebookButton = facebook.sceneObject().GetHandle();
    if (auto* t = facebook.sceneObject().Find("Text"))
        if (auto* l = t->GetComponent<engine::Label>()) l->fontSize = 30;  // one line in every language
    // Every header of the scene redraws its badge once a change has been sent.
    c.onBadgeChanged.Add([] {
        // The world is looked up when the event fires, so the callback holds nothing from the time
        // of building. Inactive headers are passed over.
        if (auto* w = engine::World::Current())
            for (auto* header : w->FindObjectsOfType<User>(false)) header->SetBadgeImage();
    });
    return c;
}

// Opens the screen with the data it already holds. Enabling it also sends the profile request
// through Opened, and a newer model comes in later through ShowOwnProfile.
void ShowOwnProfileScreen() {
    auto* w = engine::World::Current();
    if (!w) return;
    if (auto* c = FindOwnProfile(*w)) c->Show();
}

// The names registered here have to match those passed to Instantiate in InitUi and
// CreateOpponentProfile.
void InstallProfileScreens() {
    engine::Resources::RegisterTemplate(std::string(kOpponentTag), BuildOpponentProfile);
    engine::Resources::RegisterTemplate("VipBadgeItem", BuildVipBadgeItem);
    ProfileScreens::SetInstance(std::make_shared<ProfileScreensService>());
}

}  // namespace Social
