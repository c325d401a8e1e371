/*
 * Shows two tabs of players who can be invited to the table and sends the invitations. Opening a
 * tab starts its spinner and asks the server; the answer comes in through the TableInvitePanel
 * service, which finds the panel and passes it to OnGetOnlines. That stores the entries in the
 * matching list, which makes its rows from a registered template, and stops the spinner. A row's
 * button sends one invitation and then does nothing until the row is filled again.
 * InstallInvitePanel has to run before the service can be reached, and the template must be
 * registered before the first refill.
 */
#include "social/invite_list.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/services/social_services.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "engine/anim/animator.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_common.hpp"
#include "social/social_text.hpp"
#include "social/social_ui.hpp"
#include "table/game_manager.hpp"

namespace Social {
namespace {

using engine::SceneObject;
namespace ui = engine::ui;

constexpr const char* kPulse = "InviteButtonPulse";
// Names both the button object and the animation track that moves it; with two different names the
// pulse would find nothing to scale.
constexpr const char* kInviteButton = "InviteButton";

template <class T>
engine::Handle<T> H(T& c) {
    return c.template HandleAs<T>();
}

// The table's request for a tab; nothing away from the online table.
void AskServer(const char* type) {
    if (auto* g = Game::GameManager::instance()) g->GetOnlines(type);
}

bool ShownLanguageIsTurkish() {
    auto* texts = LocalizationManager::Get();
    return !texts || texts->currentLanguage() <= 1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ------------------------------------------------------------ row

void InvitableUserRow::updateUserRowContent(const Records::ShortUserDataResponse* data) {
    if (!data) return;
    Data = *data;
    SetBadge(data->badgeID);
    if (auto* l = name.Get()) l->SetText(Chat::ShownText(data->name));
    if (auto* p = profile.Get()) p->LoadImage(data->profile_pic);
    auto* b = invite.Get();
    if (!b) return;
    // A refill must not leave the earlier handler in place, or one press would call Invite twice.
    // The lines below undo what Invite did to the button, the animation and the flag.
    b->onClick.Clear();
    if (auto* img = b->sceneObject().GetComponent<engine::Image>()) img->color.a = 1;
    if (auto* a = animator.Get()) a->SetEnabled(true);
    invited_ = false;
    const auto self = H(*this);
    b->onClick.Add([self] {
        if (auto* r = self.Get()) r->Invite();
    });
}

void InvitableUserRow::SetBadge(int PlayerBadgeID) {
    const auto& sheet = BadgeRule::SessionSheet();
    auto* badge = playerBadgeImages.Get();
    SceneObject* frame = nullptr;
    if (auto* p = profile.Get()) frame = p->sceneObject().parent();
    // Has to come before the sheet is indexed below. Both branches set the scale and the badge, so
    // a refilled row keeps nothing of the previous player's.
    if (!BadgeRule::ShowsBadge(PlayerBadgeID, sheet.size())) {
        if (frame) frame->SetLocalScale({1, 1, 1});
        if (badge) badge->SetActive(false);
        return;
    }
    // Makes room for the badge: the picture, created at 96, shrinks to about 70.
    if (frame) frame->SetLocalScale({0.73f, 0.73f, 1});
    if (badge) {
        badge->SetActive(true);
        if (auto* img = badge->GetComponent<engine::Image>()) img->SetSprite(sheet[static_cast<size_t>(PlayerBadgeID)]);
    }
}

void InvitableUserRow::Invite() {
    // One invitation per filled row; a row left as the template made it has no Data and so nothing
    // to send.
    if (invited_ || !Data) return;
    invited_ = true;
    Records::InviteRequest request;
    request.userId = Data->id;
    request.name = Data->name;
    Chat::Socket().SendInviteUser(request);
    if (auto* b = invite.Get()) {
        if (auto* img = b->sceneObject().GetComponent<engine::Image>()) img->color.a = kInvitedAlpha;
        b->onClick.Clear();
        // The pulse may be halfway, at a scale such as 1.04, and would stay there once the
        // animator is disabled below.
        b->sceneObject().SetLocalScale({1, 1, 1});
    }
    if (auto* a = animator.Get()) a->SetEnabled(false);
}

// ------------------------------------------------------------ lists

void InviteList::UpdateWithOnlineList() {
    if (OnlineList && !OnlineList->empty()) {
        // These point into OnlineList, so they hold only while it is unchanged; Refill is done
        // with them when it returns.
        std::vector<const Records::ShortUserDataResponse*> entries;
        for (const auto& e : *OnlineList) entries.push_back(&e);
        Refill(entries);
        if (auto* l = emptyListText.Get()) l->sceneObject().SetActive(false);
        return;
    }
    if (auto* l = emptyListText.Get()) {
        l->SetText(EmptyText());
        l->sceneObject().SetActive(true);
    }
}

void InviteList::Refill(const std::vector<const Records::ShortUserDataResponse*>& entries) {
    auto* parent = container.Get();
    if (!parent) return;
    // Rows are rebuilt from nothing at each refill, so every new row starts as not yet invited.
    Chat::DestroyChildren(*parent);
    if (entries.size() > kMaxRows)
        spdlog::warn("invite list: {} users offered, the first {} shown", entries.size(), kMaxRows);
    const size_t n = std::min(entries.size(), kMaxRows);
    for (size_t i = 0; i < n; ++i) {
        auto* o = engine::Resources::Instantiate(rowTemplate, parent);
        auto* row = o ? o->GetComponent<InvitableUserRow>() : nullptr;
        if (!row) continue;
        // An entry without a user id cannot be invited: its row stays as
        // the template made it.
        if (!entries[i]->id.empty()) row->updateUserRowContent(entries[i]);
    }
    // Back to the top, since the old offset belongs to rows that are gone.
    if (auto* s = scroll.Get()) s->SetNormalizedPosition({0, 1});
}

void InviteList::StartLoadingAnimation() {
    // One spinner at most, however often the tab is opened before an answer comes.
    if (loadingView.Get()) return;
    auto* parent = loadingParent.Get();
    if (!parent) return;
    if (auto* spinner = Chat::CreateListSpinner(*parent)) {
        spinner->SetLocalScale({1, 1, 1});
        spinner->SetActive(true);
        loadingView = spinner->GetHandle();
    }
}

void InviteList::StopLoadingAnimation() {
    if (auto* o = loadingView.Get()) world().Destroy(*o);
    loadingView = {};
}

std::vector<InvitableUserRow*> InviteList::Rows() const {
    std::vector<InvitableUserRow*> out;
    auto* parent = container.Get();
    if (!parent) return out;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        auto* child = parent->GetChild(i);
        // Rows destroyed by a refill may still be among the children and must not be reported.
        if (!child || child->IsDestroyed()) continue;
        if (auto* r = child->GetComponent<InvitableUserRow>()) out.push_back(r);
    }
    return out;
}

void InviteListFriendsAdapter::OnInputFieldChanged(const std::string& value) {
    std::vector<const Records::ShortUserDataResponse*> entries;
    const bool turkish = ShownLanguageIsTurkish();
    const std::string key = Chat::LanguageLower(value, turkish);
    if (OnlineList)
        for (const auto& e : *OnlineList)
            if (key.empty() || StartsWith(Chat::LanguageLower(e.name, turkish), key)) entries.push_back(&e);
    Refill(entries);
}

void InviteListAllAdapter::UpdateWithOnlineList() {
    // OnGetOnlines has already stored the entries, but no rows are built while the list is hidden.
    // Opening its tab asks the server afresh.
    if (!sceneObject().activeInHierarchy()) return;
    InviteList::UpdateWithOnlineList();
}

// ------------------------------------------------------------ panel

void InviteListAdapter::OnEnable() { OpenTab(ONLINE_TYPE::Friends); }

void InviteListAdapter::Show() { sceneObject().SetActive(true); }

// Only hides the panel; when it is next shown, OnEnable returns to the friends tab.
void InviteListAdapter::Close() {
    Chat::PlayClose();
    sceneObject().SetActive(false);
}

void InviteListAdapter::FriendsButton() {
    if (ActiveType != ONLINE_TYPE::Friends) OpenTab(ONLINE_TYPE::Friends);
}

void InviteListAdapter::AllButton() {
    if (ActiveType != ONLINE_TYPE::All) OpenTab(ONLINE_TYPE::All);
}

void InviteListAdapter::OpenTab(ONLINE_TYPE type) {
    const bool friends = type == ONLINE_TYPE::Friends;
    if (auto* i = friendsButtonImage.Get()) i->SetSprite(friends ? friendsSelectedSprite : friendsDeselectedSprite);
    if (auto* i = allButtonImage.Get()) i->SetSprite(friends ? allDeselectedSprite : allSelectedSprite);
    const engine::Color blue = DataHolders::Constants::APPLICATION_TEXT_BLUE;
    if (auto* l = friendButtonText.Get()) l->color = friends ? blue : engine::Color::White();
    if (auto* l = allButtonText.Get()) l->color = friends ? engine::Color::White() : blue;
    ActiveType = type;
    auto* f = inviteFriendsAdapter.Get();
    auto* a = inviteAllAdapter.Get();
    // The lists are switched before the request goes out, because the list of all players builds
    // nothing from an answer that finds it hidden.
    if (f) f->sceneObject().SetActive(friends);
    if (a) a->sceneObject().SetActive(!friends);
    // The casts give both branches one type, as the two list classes do not convert to each other.
    // A null pointer stays null.
    InviteList* shown = friends ? static_cast<InviteList*>(f) : static_cast<InviteList*>(a);
    if (shown) shown->StartLoadingAnimation();
    AskServer(friends ? "friend" : "all");
}

void InviteListAdapter::OnGetOnlines(const Records::OnlinesResponse* response) {
    // An answer is what makes a hidden panel appear, and enabling it opens the friends tab before
    // the entries are stored.
    Show();
    InviteList* list = nullptr;
    // Everything but the type "all" goes to the friends list, including a null response, which
    // clears its entries and so brings up the empty-list text.
    if (response && response->type == "all")
        list = inviteAllAdapter.Get();
    else
        list = inviteFriendsAdapter.Get();
    if (!list) return;
    if (response)
        list->OnlineList = response->onlines;
    else
        list->OnlineList.reset();
    list->UpdateWithOnlineList();
    list->StopLoadingAnimation();
}

// ------------------------------------------------------------ builders

namespace {

void RegisterPulse() {
    engine::AnimatorController c;
    c.name = kPulse;
    c.defaultState = "Pulse";
    engine::AnimState s;
    s.name = "Pulse";
    s.duration = 1.2f;
    s.loop = true;
    // The first and last keys are both 1, so the loop has no jump. At 0.6 s the button, 240 wide,
    // reaches 1.06 times that, about 254.
    s.tracks.push_back({kInviteButton, engine::AnimProperty::LocalScale, {{0, 1}, {0.6f, 1.06f}, {1.2f, 1}}});
    c.states.push_back(std::move(s));
    engine::animator_controllers::Register(std::move(c));
}

SceneObject* BuildRow(engine::World& world, SceneObject* parent) {
    auto& row = parent ? ui::CreateRect(*parent, InvitableUserRow::kTemplate, {1060, 120})
                       : world.CreateObject(InvitableUserRow::kTemplate);
    auto& bg = row.AddComponent<engine::Image>();
    bg.SetSprite("score_row_gray");
    auto& r = row.AddComponent<InvitableUserRow>();
    auto& frame = ui::CreateRect(row, "PictureFrame", {100, 100}, {-450, 0});
    // SetBadge scales the picture's parent, so the picture sits in a frame of its own; the badge
    // hangs on the row and keeps its size.
    r.profile = H(PlayerWidgets::CreateProfileImage(frame, "Picture", 96));
    auto& badge = ui::CreateImage(row, "Badge", "vip_badge", {52, 52}, {-410, -36});
    badge.raycastTarget = false;
    badge.sceneObject().SetActive(false);
    r.playerBadgeImages = badge.sceneObject().GetHandle();
    auto& name = ui::CreateLabel(row, "Name", "", 36, {520, 90}, {-90, 0}, engine::Color::White(),
                                 engine::TextAnchor::MiddleLeft);
    name.wrap = false;
    name.Fit(engine::TextOverflow::Shrink, 22);
    r.name = H(name);
    auto& invite = ui::CreateButton(row, kInviteButton, "Davet Et", {240, 86}, "button_green", {380, 0});
    if (auto* t = invite.sceneObject().Find("Text"))
        if (auto* l = t->GetComponent<engine::Label>()) {
            l->fontSize = 32;
            l->bold = true;
            Dialogs::Localize(*l, "invitePanel_invite");
        }
    r.invite = H(invite);
    auto& animator = row.AddComponent<engine::Animator>();
    animator.SetController(kPulse);
    r.animator = H(animator);
    return &row;
}

// A list: its own rectangle holding the scroll view of rows (the spinner
// over it) and the empty-list text; `top` leaves room above for a filter.
template <class List>
List& BuildList(SceneObject& panel, const std::string& name, float top) {
    auto& root = ui::CreateRect(panel, name, {1100, 640}, {0, -110});
    auto& list = root.AddComponent<List>();
    // Taking top off the height and shifting by half of it leaves the lower edge in place. For 110
    // the view is 510 high at -55, from -310 to 200; for 0 it spans -310 to 310.
    auto& scroll = ui::CreateScrollView(root, "Scroll", {1100, 620 - top}, false, true, {0, -top / 2});
    list.scroll = H(scroll);
    if (auto* content = scroll.content.Get()) {
        list.container = content->sceneObject().GetHandle();
        auto& column = content->sceneObject().AddComponent<engine::VerticalLayoutGroup>();
        column.spacing = 8;
        column.childForceExpandHeight = false;
        column.childAlignment = engine::TextAnchor::UpperCenter;
    }
    // The spinner hangs on the scroll view, not on its content, since a refill destroys the
    // content's children.
    list.loadingParent = scroll.sceneObject().GetHandle();
    auto& empty = ui::CreateLabel(root, "EmptyListText", "", 36, {1000, 200}, {0, -top / 2},
                                  engine::Color::FromRgba8(220, 226, 236));
    empty.raycastTarget = false;
    empty.sceneObject().SetActive(false);
    list.emptyListText = H(empty);
    return list;
}

class InvitePanelService final : public TableInvitePanel {
public:
    bool OnGetOnlines(const Records::OnlinesResponse* response) override {
        // Looked up at each call, so no pointer to a destroyed panel is kept. False tells the
        // caller that no panel took the answer.
        auto* panel = FindInvitePanel();
        if (!panel) return false;
        panel->OnGetOnlines(response);
        return true;
    }
    void Hide() override {
        if (auto* panel = FindInvitePanel(); panel && panel->IsShown()) panel->sceneObject().SetActive(false);
    }
};

}  // namespace

InviteListAdapter& CreateInvitePanel(SceneObject& parent) {
    engine::Resources::RegisterTemplate(InvitableUserRow::kTemplate, BuildRow);
    auto& root = ui::CreateStretched(parent, "InvitePanel");
    // Inactive before the adapter is added, so that OnEnable does not open a tab while its lists
    // and images are still unset.
    root.SetActive(false);  // shown by the first answer
    auto& dim = ui::CreateImage(root, "Background", "white", {4000, 4000});
    dim.color = engine::Color(0, 0, 0, 0.6f);
    auto& panelImage = ui::CreatePanel(root, "Panel", "panel_dark", {1240, 900});
    auto& p = panelImage.sceneObject();
    auto& adapter = root.AddComponent<InviteListAdapter>();
    const auto h = H(adapter);
    auto& title = ui::CreateLabel(p, "Title", "MASANA DAVET ET", 44, {900, 80}, {0, 395});
    title.bold = true;
    title.raycastTarget = false;
    Dialogs::Localize(title, "invitePanel_title");
    struct Tab {
        const char* name;
        const char* text;
        const char* key;
        float x;
    };
    const Tab tabs[] = {{"InviteFriendsTab", "ARKADAŞLAR", "invitePanel_friendsTab", -280},
                        {"InviteAllTab", "TÜM OYUNCULAR", "invitePanel_allTab", 280}};
    // Index 0 is the friends tab and 1 the other. Each handler copies i, as the loop variable is
    // gone by the time of a press.
    for (int i = 0; i < 2; ++i) {
        const auto& t = tabs[i];
        auto& b = ui::CreateButton(p, t.name, t.text, {540, 90}, "tab_normal", {t.x, 300});
        b.onClick.Add([h, i] {
            if (auto* a = h.Get()) {
                Chat::PlayClick();
                i == 0 ? a->FriendsButton() : a->AllButton();
            }
        });
        auto image = b.sceneObject().GetComponentHandle<engine::Image>();
        engine::Handle<engine::Label> label;
        if (auto* text = b.sceneObject().Find("Text"))
            if (auto* l = text->GetComponent<engine::Label>()) {
                l->bold = true;
                Dialogs::Localize(*l, t.key);
                label = H(*l);
            }
        (i == 0 ? adapter.friendsButtonImage : adapter.allButtonImage) = image;
        (i == 0 ? adapter.friendButtonText : adapter.allButtonText) = label;
    }
    // The friends list: a name filter above its rows.
    auto& friends = BuildList<InviteListFriendsAdapter>(p, "FriendsList", 110);
    // The field spans 230 to 310, inside the strip that the 110 above leaves free over the rows.
    auto& search = ui::CreateInputField(friends.sceneObject(), "SearchField", {700, 80}, "Arkadaş ara...", {0, 270});
    if (auto* ph = search.placeholder.Get())
        if (auto* l = dynamic_cast<engine::Label*>(ph)) Dialogs::Localize(*l, "invitePanel_search");
    friends.searchField = H(search);
    const auto fh = H(friends);
    search.onValueChanged.Add([fh](const std::string& value) {
        if (auto* f = fh.Get()) f->OnInputFieldChanged(value);
    });
    adapter.inviteFriendsAdapter = fh;
    auto& all = BuildList<InviteListAllAdapter>(p, "AllList", 0);
    all.sceneObject().SetActive(false);
    adapter.inviteAllAdapter = H(all);
    ui::CreateButton(p, "CloseInvitePanelButton", "", {90, 90}, "close_button", {580, 410}).onClick.Add([h] {
        if (auto* a = h.Get()) a->Close();
    });
    return adapter;
}

InviteListAdapter* FindInvitePanel() {
    auto* w = engine::World::Current();
    if (!w) return nullptr;
    // Hidden panels are searched too: the panel is inactive until its first answer, and that
    // answer has to find it.
    for (auto* a : w->FindObjectsOfType<InviteListAdapter>(true))
        if (!a->IsDestroyed()) return a;
    return nullptr;
}

void InstallInvitePanel() {
    // Registers the controller under the name that BuildRow gives its animator. The service comes
    // last, when the pulse and the row template are already in place.
    RegisterPulse();
    engine::Resources::RegisterTemplate(InvitableUserRow::kTemplate, BuildRow);
    TableInvitePanel::SetInstance(std::make_shared<InvitePanelService>());
}

}  // namespace Social
