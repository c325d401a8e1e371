/*
 * Builds the social screens in code: the drawer with its tabs and chat views, the add-friends
 * panel, the chat buttons, the table chat and the seat bubbles. The builders create the widgets,
 * add the controller components and give those components handles to their parts; button presses
 * go back to the controllers through handles that are checked when the press comes. EnsureDrawer
 * builds the drawer when no instance exists, on a canvas that survives scene changes.
 * InstallSocialFeatures registers the templates and routes friend-request answers and list
 * refreshes to whichever drawer exists at that moment.
 */
#include "social/social_ui.hpp"

#include <spdlog/spdlog.h>

#include "core/services/social_services.hpp"
#include "core/ui/dialogs/dialog_host.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/widgets/countdown_manager.hpp"
#include "core/ui/widgets/loading.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/stack_list.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/invite_list.hpp"
#include "social/invite_popup.hpp"
#include "social/port_dialog.hpp"
#include "social/profile_screens.hpp"
#include "social/chat_bubbles.hpp"
#include "social/chat_drawer.hpp"
#include "social/friends_list.hpp"
#include "social/global_chat.hpp"
#include "social/navigation_drawer.hpp"
#include "social/private_chat_room.hpp"
#include "social/social_common.hpp"
#include "social/social_dialogs.hpp"
#include "social/table_chat.hpp"

namespace Chat {

using engine::Color;
using engine::Label;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Shared by the drawer, the add-friends panel and the table chat. Rows, tabs, bubble widths and
// the closed positions of the sliding panels are derived from it, but many offsets and box sizes
// below are plain numbers chosen for 1000 and need checking if it changes.
constexpr float kPanelWidth = 1000;
constexpr float kTabHeight = 110;
constexpr float kRowHeight = 130;
constexpr int kCanvasOrder = 40;
const Color kText = Color::FromRgba8(235, 240, 248);
const Color kDim = Color::FromRgba8(170, 180, 196);

// The drawer's canvas is its own dialog host: popups of the drawer stay on
// it (it survives scene changes), and dialogs shown over the drawer go there.
class PrivateChatCanvas final : public engine::Component, public DialogHost {
public:
    SceneObject& HostObject() override { return sceneObject(); }
    void AddDialog(SceneObject& dialog) override {
        dialog.SetParent(&sceneObject(), false);
        // Resets the scale after the change of parent; AddDialog2 leaves the dialog's scale as it
        // is.
        dialog.SetLocalScale({1, 1, 1});
    }
    void AddDialog2(SceneObject& dialog) override { dialog.SetParent(&sceneObject(), false); }
    // The drawer never leaves its canvas.
    void RemoveDialog(SceneObject&) override {}
};

// Anchors and offsets of a rectangle in one call.
RectTransform& Place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
    // Offsets are measured from the anchors, so the anchors are set first. Both anchors at {1, 1}
    // with offsets {-290, -116} and {-30, -30} give a box 260 wide and 86 high, 30 in from the top
    // right corner. This replaces the size and position the widget was created with.
    auto& rt = RectTransform::Ensure(o);
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetOffsetMin(offsetMin);
    rt.SetOffsetMax(offsetMax);
    return rt;
}

Label& Text(SceneObject& parent, std::string name, std::string fallback, std::string key, float size, Vec2 box,
            Vec2 pos, Color color = kText, engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    auto& l = ui::CreateLabel(parent, std::move(name), std::move(fallback), size, box, pos, color, anchor);
    // An empty key leaves the label with its fallback text, for captions that are not translated.
    if (!key.empty()) Dialogs::Localize(l, std::move(key));
    return l;
}

engine::Button& LabelledButton(SceneObject& parent, std::string name, std::string fallback, std::string key, Vec2 size,
                               std::string_view sprite, Vec2 pos, std::function<void()> onClick) {
    auto& b = ui::CreateButton(parent, std::move(name), std::move(fallback), size, sprite, pos);
    // The caption is a child named "Text". If it is missing, the button still works but gets
    // neither the style nor the translation. Callers that want a smaller caption look the child up
    // again afterwards and overwrite the font size set here.
    if (auto* t = b.sceneObject().Find("Text"))
        if (auto* l = t->GetComponent<Label>()) {
            l->fontSize = 32;
            l->bold = true;
            if (!key.empty()) Dialogs::Localize(*l, std::move(key));
        }
    b.onClick.Add(std::move(onClick));
    return b;
}

// A vertical scroll view whose content stacks its items (StackList): an
// append costs the same however many the list holds.
engine::ScrollRect& ChatList(SceneObject& parent, std::string name, float spacing) {
    auto& s = ui::CreateScrollView(parent, std::move(name), {100, 100}, false, true);
    // ChatItems looks this component up on the content and dereferences it unchecked, so pass it
    // just those scroll views that come from ChatList.
    auto& list = s.content.Get()->sceneObject().AddComponent<engine::StackList>();
    list.spacing = spacing;
    list.paddingTop = list.paddingBottom = 10;
    s.movementType = engine::ScrollRect::MovementType::Clamped;
    return s;
}

// The parent the list's bubbles go under.
SceneObject& ChatItems(engine::ScrollRect& s) { return s.content.Get()->sceneObject().GetComponent<engine::StackList>()->ItemsParent(); }

// The text of `key` now, or the Turkish fallback.
std::string Caption(std::string_view key, std::string fallback) {
    // The text is read once, at the time of the call, so it does not follow a later change of
    // language. Use it for widgets that are rebuilt anyway.
    std::string t = Lookup(key);
    return t.empty() ? fallback : t;
}

// Makes a handle of the object's own type, for callbacks and fields that may outlive the object.
// The callbacks test Get() before they use it, so a press after the object is gone does nothing.
template <class C>
engine::Handle<C> H(C& c) {
    return c.template HandleAs<C>();
}

// ------------------------------------------------------------ friend row

FriendRow* BuildFriendRow(SceneObject& parent) {
    // The row is 1000 - 60 = 940 wide and positions count from its centre, so its edges are at
    // -470 and 470. The picture is then centred at -400, the chat button at 130, the join button
    // at 305 and the menu arrow at 425.
    const float w = kPanelWidth - 60;
    auto& bg = ui::CreatePanel(parent, "FriendRow", "row_border", {w, kRowHeight});
    auto& o = bg.sceneObject();
    auto& row = o.AddComponent<FriendRow>();
    const auto h = H(row);

    auto& frame = ui::CreateRect(o, "PictureFrame", {100, 100}, {-w / 2 + 70, 0});
    auto& picture = ui::CreateImage(frame, "Picture", "default_avatar", {100, 100});
    auto& profileImage = picture.sceneObject().AddComponent<ProfileImage>();
    // A white disc: the online state's tint is its colour.
    auto& dot = ui::CreateImage(o, "OnlineStatus", "avatar_mask", {28, 28}, {-w / 2 + 115, 38});
    auto& name = ui::CreateLabel(o, "Name", "", 36, {420, 50}, {-w / 2 + 360, 22}, kText, engine::TextAnchor::MiddleLeft);
    name.wrap = false;
    name.Fit(engine::TextOverflow::Shrink, 22);
    auto& money = ui::CreateLabel(o, "Money", "", 30, {420, 44}, {-w / 2 + 360, -26}, Color::FromRgba8(255, 214, 92),
                                  engine::TextAnchor::MiddleLeft);
    money.Fit(engine::TextOverflow::Shrink, 14);
    // Rows are rebuilt on every change and every showing of the tab, so their
    // captions take the current language directly (no per-label listener).
    auto& chat = LabelledButton(o, "ChatWithFriendButton", Caption("socialDrawer_globalChatTab", "SOHBET"), "", {160, 80},
                                "button_blue", {w / 2 - 340, 0}, [h] { if (auto* r = h.Get()) r->chatFriendButton(); });
    auto& join = LabelledButton(o, "JoinFriendButton", Caption("socialDrawer_join", "KATIL"), "", {180, 80}, "button_green",
                                {w / 2 - 165, 0}, [h] { if (auto* r = h.Get()) r->GotoFriendsTable(); });
    if (auto* t = join.sceneObject().Find("Text"))
        if (auto* l = t->GetComponent<Label>()) l->fontSize = 28;
    auto& menuImage = ui::CreateImage(o, "MenuButton", "arrow_right", {60, 80}, {w / 2 - 45, 0});
    // The arrow is a plain image made clickable by adding a button component, so it has no "Text"
    // child like those of LabelledButton.
    menuImage.sceneObject().AddComponent<engine::Button>().onClick.Add([h] {
        if (auto* r = h.Get()) r->displayMenuOptions();
    });

    // The badge, the unread icon and the menu are given to the row as factories and not built
    // here, so a row has these objects only once the factory has been called. This one returns the
    // image to its caller, while the other two store handles in the row themselves.
    row.makeBadge = [](FriendRow& r) -> engine::Image& {
        // Without a picture frame the badge goes on the row itself.
        auto* frame = r.pictureFrame.Get();
        return ui::CreateImage(frame ? *frame : r.sceneObject(), "Badge", "vip_badge", {48, 48}, {38, -38});
    };
    row.makeNotificationIcon = [w](FriendRow& r) {
        auto& icon = ui::CreateImage(r.sceneObject(), "NotificationIcon", "badge_unread", {54, 54}, {-w / 2 + 30, 40});
        auto& count = ui::CreateLabel(icon.sceneObject(), "Count", "0", 28, {54, 54});
        count.Fit(engine::TextOverflow::Shrink, 10);
        // Made hidden, so creating the icon does not yet show a count; the row gets handles to the
        // icon and its number below.
        icon.sceneObject().SetActive(false);
        r.notificationIcon = icon.sceneObject().GetHandle();
        r.numberOfNotificationsText = H(count);
    };
    row.makeMenu = [w](FriendRow& r) {
        auto& menu = ui::CreateRect(r.sceneObject(), "MenuOptions", {220, 90}, {w / 2 - 200, -100});
        // The menu's button needs its own handle to the row, since it is pressed long after the
        // reference passed to the factory has ended.
        const auto rh = H(r);
        LabelledButton(menu, "ProfileButton", "PROFİL", "socialDrawer_profile", {220, 80}, "button_purple", {0, 0},
                       [rh] { if (auto* x = rh.Get()) x->openFriendProfile(); });
        r.menuOptions = menu.GetHandle();
    };

    // The row finds its parts through these handles, not by name, so a widget added above is
    // unknown to it until it is assigned here.
    row.friendNameText = H(name);
    row.friendMoneyText = H(money);
    row.pictureFrame = frame.GetHandle();
    row.friendProfileImage = H(profileImage);
    row.isOnlineStatus = H(dot);
    row.chatWithFriendButton = H(chat);
    row.joinFriendButton = H(join);
    return &row;
}

// ------------------------------------------------------------ tabs

void BuildFriendsView(SceneObject& body, PrivateChatFriendsDialog& drawer) {
    auto& view = ui::CreateStretched(body, "FriendsView");
    auto& field = ui::CreateInputField(view, "SearchFriendField", {640, 86}, "Arkadaş ara...");
    // From the top, the search line takes 30 to 116, the add button and the online count lie
    // between 124 and 180, and the list begins at 190. Making one of them taller means moving
    // those below it.
    Place(field.sceneObject(), {0, 1}, {0, 1}, {30, -116}, {670, -30});
    if (auto* ph = field.placeholder.Get())
        if (auto* l = dynamic_cast<Label*>(ph)) Dialogs::Localize(*l, "socialDrawer_searchPlaceholder");
    auto& adapter = view.AddComponent<FriendsListAdapter>();
    // The component is added before the widgets that call it, so the callbacks can capture its
    // handle. Its own fields are filled at the end, when the widgets exist.
    const auto a = H(adapter);
    auto& search = LabelledButton(view, "SearchFriendButton", "ARA", "socialDrawer_search", {240, 86}, "button_blue",
                                  {0, 0}, [a] { if (auto* x = a.Get()) x->searchFriend(); });
    Place(search.sceneObject(), {1, 1}, {1, 1}, {-290, -116}, {-30, -30});
    field.onValueChanged.Add([a](const std::string& t) { if (auto* x = a.Get()) x->OnTextChanged(t); });

    const auto d = H(drawer);
    auto& add = LabelledButton(view, "AddFriendsButton", "ARKADAŞ EKLE", "socialDrawer_addFriends", {320, 56},
                               "button_green", {0, 0}, [d] { if (auto* x = d.Get()) x->ShowAddFriends(); });
    Place(add.sceneObject(), {1, 1}, {1, 1}, {-350, -180}, {-30, -124});
    if (auto* t = add.sceneObject().Find("Text"))
        if (auto* l = t->GetComponent<Label>()) l->fontSize = 26;
    auto& online = ui::CreateLabel(view, "OnlineCount", "0", 28, {200, 40}, {0, 0}, Color::FromRgba8(83, 208, 94),
                                   engine::TextAnchor::MiddleLeft);
    online.Fit(engine::TextOverflow::Shrink, 12);
    Place(online.sceneObject(), {0, 1}, {0, 1}, {40, -166}, {240, -126});
    // The component shares the object with the label made above, so the count has its text beside
    // it.
    online.sceneObject().AddComponent<OnlineCount>();

    auto& scroll = ChatList(view, "FriendsScroll", 10);
    Place(scroll.sceneObject(), {0, 0}, {1, 1}, {0, 10}, {0, -190});
    // This notice and the next have the same place in the view, so they must not be visible
    // together. All three notices start hidden, and the adapter receives their handles.
    auto& noMatch = Text(view, "NoSuchFriendsFound", "Bu isimde arkadaşın yok.", "socialDrawer_noMatch", 34, {900, 60},
                         {0, 120}, kDim);
    auto& noFriends = Text(view, "YouHaveNoFriends", "Henüz arkadaşın yok.", "socialDrawer_noFriends", 34, {900, 60},
                           {0, 120}, kDim);
    auto& failed = ui::CreateLabel(view, "NoFriendsFailedToLoadText", "", 30, {900, 120}, {0, 20}, kDim);
    noMatch.sceneObject().SetActive(false);
    noFriends.sceneObject().SetActive(false);
    failed.sceneObject().SetActive(false);

    adapter.typedFriend = H(field);
    adapter.searchButton = H(search);
    adapter.contentPlacer = ChatItems(scroll).GetHandle();
    adapter.allFriendsScrollRectRef = H(scroll);
    // Rows and spinner are handed over as functions that build under a given parent, so the
    // adapter needs no knowledge of their layout.
    adapter.rowTemplate = BuildFriendRow;
    adapter.loadingTemplate = CreateListSpinner;
    adapter.noSuchFriendsFound = noMatch.sceneObject().GetHandle();
    adapter.youHaveNoFriends = noFriends.sceneObject().GetHandle();
    adapter.noFriendsFailedToLoadText = H(failed);
    drawer.friendsListAdapter = a;
}

// Input field and send button along the bottom of a chat view.
engine::InputField& ChatInput(SceneObject& view, std::function<void()> send, float bottom = 20) {
    // The field stretches with the view and stops 250 before its right edge, where the button
    // takes 230 to 20. In a view 1000 wide the field runs from 20 to 750 and the button from 770
    // to 980. `bottom` lifts both together, which the table chat uses to make room for its quick
    // replies.
    auto& field = ui::CreateInputField(view, "MessageInputField", {700, 90}, "Mesaj yaz...");
    Place(field.sceneObject(), {0, 0}, {1, 0}, {20, bottom}, {-250, bottom + 90});
    if (auto* ph = field.placeholder.Get())
        if (auto* l = dynamic_cast<Label*>(ph)) Dialogs::Localize(*l, "socialDrawer_typeMessage");
    auto& b = LabelledButton(view, "SendButton", "GÖNDER", "socialDrawer_send", {210, 90}, "button_green", {0, 0},
                             std::move(send));
    Place(b.sceneObject(), {1, 0}, {1, 0}, {-230, bottom}, {-20, bottom + 90});
    return field;
}

void BuildGlobalChatView(SceneObject& body, PrivateChatFriendsDialog& drawer) {
    auto& view = ui::CreateStretched(body, "GlobalChatView");
    // Deactivated before the controller is added, so the controller does not wake up with its
    // fields still empty.
    view.SetActive(false);
    auto& c = view.AddComponent<GlobalChatController>();
    const auto g = H(c);
    auto& scroll = ChatList(view, "GlobalChatScroll", 12);
    Place(scroll.sceneObject(), {0, 0}, {1, 1}, {0, 130}, {0, -10});
    auto& field = ChatInput(view, [g] { if (auto* x = g.Get()) x->SendTypedMessage(); });
    // Submitting in the field and pressing the send button reach different methods: the submit
    // passes the text along, while the button leaves the controller to read the field.
    field.onSubmit.Add([g](const std::string& t) { if (auto* x = g.Get()) x->OnEndEdit(t); });
    auto& loading = ui::CreateRect(view, "LoadingParent", {120, 120}, {0, 60});
    auto& ref = ui::CreateRect(view, "AutoScrollRef", {10, 10});
    // A marker 10 by 10 centred at y = 130, which is the bottom edge of the scroll view above.
    // Move the two together.
    Place(ref, {0.5f, 0}, {0.5f, 0}, {-5, 125}, {5, 135});
    auto& off = ui::CreateStretched(view, "SettingIsOff");
    // Over the chat view only: the tabs and the close button stay clear.
    Place(ui::CreateImage(off, "Dim", "", {kPanelWidth, 1080}, {0, 0}, Color::FromRgba8(20, 24, 34, 235)).sceneObject(),
          {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text(off, "Notice", "Genel sohbet kapalı. Ayarlardan açabilirsin.", "socialDrawer_globalChatOff", 36, {860, 200},
         {0, 80});
    LabelledButton(off, "GotoSettingsButton", "AYARLAR", "socialDrawer_settings", {400, 96}, "button_blue", {0, -80},
                   [g] { if (auto* x = g.Get()) x->GotoSettingsButton(); });
    // The notice starts hidden; the controller holds its handle, set below.
    off.SetActive(false);

    c.container = ChatItems(scroll).GetHandle();
    c.scrollRect = H(scroll);
    c._messageInputField = H(field);
    // ChatInput returns the field alone, so the button is found by its name. A different name
    // there would leave chatButton unset.
    if (auto* send = view.Find("SendButton")) c.chatButton = send->GetComponentHandle<engine::Button>();
    c.loadingParent = loading.GetHandle();
    c.autoScrollRefPos = ref.GetHandle();
    c.settingIsOffObject = off.GetHandle();
    // Bubbles may be 1000 - 80 = 920 wide here, against 800 in the private chat.
    c.bubbleWidth = kPanelWidth - 80;
    drawer.globalChatControllerAdapter = g;
}

void BuildConversationView(SceneObject& body, PrivateChatFriendsDialog& drawer) {
    // Fills the whole body with a backing of its own, so an open conversation covers the tab views
    // instead of replacing them.
    auto& container = ui::CreateStretched(body, "ChatContainer");
    ui::CreateImage(container, "Backing", "panel_dark", {kPanelWidth, 1080});
    auto& room = container.AddComponent<PrivateChatRoom>();
    const auto r = H(room);
    auto& name = ui::CreateLabel(container, "FriendName", "", 40, {560, 70}, {0, 0}, kText, engine::TextAnchor::MiddleLeft);
    name.bold = true;
    name.Fit(engine::TextOverflow::Shrink, 24);
    Place(name.sceneObject(), {0, 1}, {0, 1}, {130, -100}, {690, -30});
    auto& back = LabelledButton(container, "ClosePrivateChatButton", "<", "", {90, 80}, "button_gray", {0, 0},
                                [r] { if (auto* x = r.Get()) x->closePrivateChatRoom(); });
    Place(back.sceneObject(), {0, 1}, {0, 1}, {20, -105}, {110, -25});
    auto& block = LabelledButton(container, "BlockFriendButton", "ENGELLE", "socialDrawer_block", {250, 80}, "button_gray",
                                 {0, 0}, [r] { if (auto* x = r.Get()) x->blockUnBlockFriend(); });
    Place(block.sceneObject(), {1, 1}, {1, 1}, {-270, -105}, {-20, -25});
    auto& scroll = ChatList(container, "PrivateChatScroll", 12);
    Place(scroll.sceneObject(), {0, 0}, {1, 1}, {0, 130}, {0, -120});
    auto& field = ChatInput(container, [r] { if (auto* x = r.Get()) x->sendTypedMessage(); });
    field.onSubmit.Add([r](const std::string& t) { if (auto* x = r.Get()) x->onEndEdit(t); });
    // A button with a clear image lies over the message field, so a tap reaches the room's
    // FriendNotOnlineEditText and not the field. Its rectangle repeats the one ChatInput gives the
    // field for a bottom of 20, so change both together. The room holds its handle as
    // editTextButton.
    auto& over = ui::CreateButton(container, "EditTextButton", "", {700, 90}, "", {0, 0});
    if (auto* img = over.sceneObject().GetComponent<engine::Image>()) img->color = Color::Clear();
    Place(over.sceneObject(), {0, 0}, {1, 0}, {20, 20}, {-250, 110});
    over.onClick.Add([r] { if (auto* x = r.Get()) x->FriendNotOnlineEditText(); });

    room.friendName = H(name);
    // The room gets the button's image, not the button; the press itself is already wired above.
    room.blockFriendButtonImage = block.sceneObject().GetComponentHandle<engine::Image>();
    room.chatMessageInputField = H(field);
    room.editTextButton = over.sceneObject().GetHandle();
    room.dynamicListContentHolderTEST = ChatItems(scroll).GetHandle();
    room.scroll = H(scroll);
    room.bubbleWidth = kPanelWidth - 200;
    container.SetActive(false);
    drawer.chatContainer = container.GetHandle();
    drawer.privateChatRoom = r;
}

void BuildTabs(SceneObject& panel, PrivateChatFriendsDialog& drawer, engine::Button& close) {
    const auto d = H(drawer);
    // ref and caption point at the drawer's own handle fields, so one loop can build the three
    // tabs and store each handle where the drawer expects it. The pointers are used within this
    // function and not kept.
    struct TabSpec {
        const char* name;
        const char* text;
        const char* key;
        std::function<void()> action;
        engine::Handle<SceneObject>* ref;
        engine::Handle<Label>* caption;
    } tabs[] = {
        {"FriendsTab", "ARKADAŞLAR", "socialDrawer_friendsTab", [d] { if (auto* x = d.Get()) x->FriendsTab(); },
         &drawer.friendsTabRef, &drawer.friendsTabText},
        {"GlobalChatTab", "SOHBET", "socialDrawer_globalChatTab", [d] { if (auto* x = d.Get()) x->GlobalChatTab(); },
         &drawer.chatTabRef, &drawer.chatTabText},
        {"GameChatTab", "MASA", "socialDrawer_gameChatTab", [d] { if (auto* x = d.Get()) x->GameChatTab(); },
         &drawer.gameChatTabRef, &drawer.gameChatTabText},
    };
    // Leaves 120 at the right for the close button, which is 110 wide with 5 on either side. Each
    // tab gets (1000 - 120) / 3, about 293.
    const float tabWidth = (kPanelWidth - 120) / 3;
    for (int i = 0; i < 3; ++i) {
        auto& t = tabs[i];
        auto& b = LabelledButton(panel, t.name, t.text, t.key, {tabWidth, kTabHeight}, "tab_normal", {0, 0}, t.action);
        // Tabs hang from the top edge side by side: the second one runs from about 293 to 587 and
        // from 110 below the top up to it.
        Place(b.sceneObject(), {0, 1}, {0, 1}, {i * tabWidth, -kTabHeight}, {(i + 1) * tabWidth, 0});
        *t.ref = b.sceneObject().GetHandle();
        if (auto* l = b.sceneObject().Find("Text")) *t.caption = l->GetComponentHandle<Label>();
    }
    Place(close.sceneObject(), {1, 1}, {1, 1}, {-115, -kTabHeight + 5}, {-5, -5});
}

// A panel that slides in from the left over a backdrop, both under
// `parent`: the backdrop stretched over the parent, clear and letting taps
// through until the panel opens; the panel on the parent's left edge, as
// tall as it, at `closedX`, with the drawer effect's range from `closedX`
// to `openX` (anchored x).
struct SlidingPanel {
    // Plain references, meant for use while the panel is being put together. Whatever is kept
    // longer is stored as a handle, as AttachPopUp does.
    engine::Image& backdrop;
    engine::Button& backdropButton;
    engine::Image& panel;
    RectTransform& rect;
    NavigationDrawerEffect& effect;
};
SlidingPanel BuildSlidingPanel(SceneObject& parent, float closedX, float openX) {
    auto& backdrop = ui::CreateImage(parent, "Background", "", {1920, 1080}, {0, 0}, Color(0, 0, 0, 0.55f));
    Place(backdrop.sceneObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The image keeps its dark tint throughout; the group's alpha decides whether it is seen, and
    // blocksRaycasts whether it takes taps.
    auto& group = backdrop.sceneObject().AddComponent<engine::CanvasGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    auto& button = backdrop.sceneObject().AddComponent<engine::Button>();
    auto& panel = ui::CreatePanel(parent, "Panel", "panel_dark", {kPanelWidth, 0});
    // The anchors span the parent's full height, so vertical offsets of 0 mean as tall as the
    // parent, although the panel was created with height 0.
    auto& rect = Place(panel.sceneObject(), {0, 0}, {0, 1}, {0, 0}, {kPanelWidth, 0});
    // Has to follow Place, because the offsets set there also determine the position and would
    // undo it.
    rect.SetAnchoredPosition({closedX, 0});
    auto& effect = panel.sceneObject().AddComponent<NavigationDrawerEffect>();
    effect.backgroundImage = H(backdrop);
    // The range is given by the two arguments, so the effect must not work out one of its own at
    // start.
    effect.computeRangeOnStart = false;
    effect.maxPosition = openX;
    effect.minPosition = closedX;
    return {backdrop, button, panel, rect, effect};
}

// The popup around a sliding panel, on the drawer's canvas.
void AttachPopUp(PopUp& popup, PrivateChatCanvas& host, const SlidingPanel& s) {
    // The popup component sits on the root, but what it treats as its dialog is the sliding panel.
    // The canvas is passed as a DialogHost, which is the type of handle the popup keeps.
    popup.host = host.HandleAs<DialogHost>();
    popup.transparentBgImage = H(s.backdrop);
    popup.dialog = s.panel.sceneObject().GetHandle();
    popup.dialogRectTransform = H(s.rect);
}

// The add-friends panel on the drawer's canvas, over the drawer: how to add
// a friend, and the Facebook login (not offered to a Facebook user).
chatAddFriendsDialog& BuildAddFriendsPanel(SceneObject& canvas, PrivateChatCanvas& host, PrivateChatFriendsDialog& drawer) {
    // Twice the panel's width, so the closed position of -1000 is minus half the root's width, the
    // same relation as the drawer's -1500 in a root of 3000.
    auto& root = ui::CreateRect(canvas, "ChatAddFriendsDialog", {2 * kPanelWidth, 0});
    Place(root, {0, 0}, {0, 1}, {0, 0}, {2 * kPanelWidth, 0});
    root.SetActive(false);  // awakes once its parts are set
    // Closed one width left of the screen; open with its left edge on the screen's.
    auto parts = BuildSlidingPanel(root, -kPanelWidth, 0.5f * kPanelWidth);
    auto& panel = parts.panel;
    auto& effect = parts.effect;
    // Twice the panel's art: the drawer under it does not show through.
    Place(ui::CreatePanel(panel.sceneObject(), "Backing", "panel_dark", {kPanelWidth, 1080}).sceneObject(), {0, 0}, {1, 1},
          {0, 0}, {0, 0});

    auto& dialog = root.AddComponent<chatAddFriendsDialog>();
    AttachPopUp(dialog, host, parts);
    const auto a = H(dialog);
    // A tap on the backdrop counts only while the popup reports that it is open. The close button
    // has no such test.
    parts.backdropButton.onClick.Add([a] { if (auto* x = a.Get(); x && x->IsOpen()) x->Dismiss(); });

    auto& p = panel.sceneObject();
    auto& title = Text(p, "Title", "ARKADAŞ EKLE", "socialDrawer_addFriends", 46, {760, 90}, {-60, 0});
    title.bold = true;
    Place(title.sceneObject(), {0, 1}, {1, 1}, {40, -120}, {-160, -30});
    auto& close = LabelledButton(p, "CloseAddFriendsButton", "X", "", {110, 100}, "button_red", {0, 0},
                                 [a] { if (auto* x = a.Get()) x->Dismiss(); });
    // The same rectangle as the drawer's own close button. Both panels are 1000 wide, so the two
    // buttons lie at the same place when this panel is open over the drawer.
    Place(close.sceneObject(), {1, 1}, {1, 1}, {-115, -kTabHeight + 5}, {-5, -5});
    auto& hint = Text(p, "Hint", "Bir oyuncuyu arkadaş eklemek için masada, sohbette ya da sıralamada resmine dokun ve "
                                 "profilinde \"Arkadaş Ekle\"ye bas.",
                      "socialDrawer_addFriendsHint", 38, {860, 260}, {0, 170}, kText);
    hint.wrap = true;
    auto& fbHint = Text(p, "FacebookHint", "Facebook arkadaşlarını burada görmek için Facebook ile bağlan.",
                        "socialDrawer_facebookFriends", 34, {860, 140}, {0, -90}, kDim);
    fbHint.wrap = true;
    // The login is handled by the drawer, not by this dialog, hence the second handle.
    const auto d = H(drawer);
    auto& facebook = LabelledButton(p, "FacebookLoginButton", "FACEBOOK İLE BAĞLAN", "socialDrawer_facebookConnect",
                                    {620, 120}, "button_blue", {0, -240},
                                    [d] { if (auto* x = d.Get()) x->FacebookLoginButton(); });
    effect.closeNavigationButton = H(close);
    // This panel has no block button, so its login button takes that slot of the effect.
    effect.blockUserNavigationButton = H(facebook);
    // Active but out of sight: the panel waits at x = -1000 and the backdrop is clear.
    root.SetActive(true);
    return dialog;
}

// The drawer on its canvas: root -> Content -> Backdrop + Panel.
PrivateChatFriendsDialog& BuildDrawer(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "PrivateChatCanvas", kCanvasOrder);
    auto& canvasObject = canvas.sceneObject();
    canvasObject.SetTag(std::string(PrivateChatFriendsDialog::kCanvasTag));
    auto& host = canvasObject.AddComponent<PrivateChatCanvas>();
    // The canvas outlives scene changes, and with it the drawer and the add-friends panel built
    // under it.
    world.DontDestroyOnLoad(canvasObject);

    auto& root = ui::CreateRect(canvasObject, "PrivateChatDialogNavigator", {3 * kPanelWidth, 0});
    Place(root, {0, 0}, {0, 1}, {0, 0}, {3 * kPanelWidth, 0});
    root.SetTag(std::string(PrivateChatFriendsDialog::kTag));
    // Everything below the root is built while it is inactive, so the components wake up after
    // their handles have been filled in, not halfway through.
    root.SetActive(false);
    auto& content = ui::CreateStretched(root, "Content");
    // The panel's anchors: open with its left edge on the screen's (x = -0.5
    // of its width), closed one width further left (-0.5 of the root's).
    auto parts = BuildSlidingPanel(content, -1.5f * kPanelWidth, -0.5f * kPanelWidth);
    auto& panel = parts.panel;
    auto& effect = parts.effect;
    // With this pivot the left edge lies half a width to the right of the anchored x: -500 gives
    // -500 + 500 = 0, and -1500 gives -1000. BuildSlidingPanel leaves the pivot alone, which is
    // why the add-friends panel needs other numbers for its range.
    parts.rect.SetPivot({-0.5f, 0.5f});

    auto& drawer = root.AddComponent<PrivateChatFriendsDialog>();
    AttachPopUp(drawer, host, parts);
    const auto d = H(drawer);
    parts.backdropButton.onClick.Add([d] { if (auto* x = d.Get(); x && x->IsOpen()) x->Dismiss(); });

    auto& close = LabelledButton(panel.sceneObject(), "CloseDrawerButton", "X", "", {110, 100}, "button_red", {0, 0},
                                 [d] { if (auto* x = d.Get()) x->Dismiss(); });
    BuildTabs(panel.sceneObject(), drawer, close);
    effect.closeNavigationButton = H(close);

    auto& body = ui::CreateRect(panel.sceneObject(), "Body", {0, 0});
    // Keeps the views below the tab strip, so offsets inside them are measured from under the
    // tabs.
    Place(body, {0, 0}, {1, 1}, {0, 0}, {0, -kTabHeight});
    BuildFriendsView(body, drawer);
    BuildGlobalChatView(body, drawer);
    // Left empty here: the table chat is a separate object, made by CreateGameChatDialog.
    auto& gameChat = ui::CreateStretched(body, "GameChatContainer");
    drawer.gameChatContainer = gameChat.GetHandle();
    // This panel has no size and no visuals of its own; it carries the adapter and the parent that
    // adapter places its content under.
    auto& onlinePanel = ui::CreateRect(body, "OnlineFriendsPanel", {0, 0});
    auto& placer = ui::CreateRect(onlinePanel, "ContentPlacer", {0, 0});
    auto& online = onlinePanel.AddComponent<OnlineFriendsListAdapter>();
    online.contentPlacer = placer.GetHandle();
    drawer.onlineFriendsListAdapter = H(online);
    BuildConversationView(body, drawer);
    // Found by name because BuildConversationView does not return the button. It must run after
    // that call, and the name must match the one used there.
    if (auto* block = body.FindDeep("BlockFriendButton")) effect.blockUserNavigationButton = block->GetComponentHandle<engine::Button>();

    // Built next to the drawer's root on the same canvas, not inside it, so it does not slide with
    // the drawer's panel.
    auto& addFriends = BuildAddFriendsPanel(canvasObject, host, drawer);
    drawer.addFriendsDialog = H(addFriends);

    // The countdown service the chats' cool-downs use.
    if (!TimeKeepers::CountdownManager::Instance()) canvasObject.AddComponent<TimeKeepers::CountdownManager>();
    // Wakes the drawer now that its parts are assigned. FriendsTab follows, so the first tab is
    // chosen on components that are already awake.
    root.SetActive(true);
    drawer.FriendsTab();
    return drawer;
}

// The core's call into the drawer.
class DrawerServices final : public Social::PrivateChatFriendsDialog {
public:
    void RefreshLists() override {
        // The Chat:: prefix is required: inside this class the bare name means the base class from
        // Social, not the drawer component. Without a drawer the call does nothing.
        if (auto* d = Chat::PrivateChatFriendsDialog::instance()) d->RefreshLists();
    }
};

}  // namespace

PrivateChatFriendsDialog& EnsureDrawer(engine::World& world) {
    // Repeated calls return the same drawer as long as it exists; a new one is built when there is
    // none.
    if (auto* d = PrivateChatFriendsDialog::instance()) return *d;
    return BuildDrawer(world);
}

SceneObject* CreateListSpinner(SceneObject& parent) {
    auto& img = ui::CreateImage(parent, "LoadingList", "spinner", {110, 110});
    img.sceneObject().AddComponent<Loading>();
    return &img.sceneObject();
}

namespace {
// A round chat button with its hidden badge as first child; a press opens
// the drawer.
SceneObject& ChatButtonBase(SceneObject& parent, Vec2 position) {
    auto& b = ui::CreateButton(parent, "ChatButton", "", {130, 130}, "button_blue", position);
    // The button shows an icon, so the caption child that came with it is hidden, not removed, and
    // still counts as a child.
    if (auto* t = b.sceneObject().Find("Text")) t->SetActive(false);
    auto& badge = ui::CreateImage(b.sceneObject(), "Badge", "badge_unread", {56, 56}, {50, 50});
    ui::CreateLabel(badge.sceneObject(), "Count", "0", 28, {56, 56}).Fit(engine::TextOverflow::Shrink, 10);
    // The caption child exists already and would otherwise stay in front of the badge in the child
    // order.
    badge.sceneObject().SetSiblingIndex(0);
    badge.sceneObject().SetActive(false);
    ui::CreateImage(b.sceneObject(), "Icon", "icon_chat", {90, 75});
    b.sceneObject().AddComponent<FriendsOnClickAssigner>();
    return b.sceneObject();
}
}  // namespace

SceneObject& CreateChatButton(SceneObject& parent, Vec2 position) {
    auto& b = ChatButtonBase(parent, position);
    // Added after the base has been built, so the badge is there when the notifier wakes. The
    // table chat button uses the same base with another notifier.
    b.AddComponent<PrivateChatMessageNotifier>();
    return b;
}

// ------------------------------------------------------------ table chat objects

GameplayChatDialog& CreateGameChatDialog(SceneObject& parent) {
    auto& root = ui::CreateStretched(parent, std::string(PrivateChatFriendsDialog::kGameChatTemplate));
    // The dialog is returned inactive with its fields set; it wakes when it is activated later.
    root.SetActive(false);
    auto& content = ui::CreateStretched(root, "Content");
    auto& view = content.AddComponent<DynamicChatController>();
    const auto v = H(view);
    auto& scroll = ChatList(content, "GameChatScroll", 12);
    // Ends 10 above the input panel, which is 320 high.
    Place(scroll.sceneObject(), {0, 0}, {1, 1}, {0, 330}, {0, -10});
    auto& slide = ui::CreateRect(content, "InputPanel", {0, 0});
    Place(slide, {0, 0}, {1, 0}, {0, 0}, {0, 320});
    // The field and send button sit at 215 to 305 in the panel. The two rows of quick replies take
    // 10 to 100 and 110 to 200 beneath them.
    auto& field = ChatInput(slide, [v] { if (auto* x = v.Get()) x->SendTypedMessage(); }, 215);
    field.onSubmit.Add([v](const std::string& t) { if (auto* x = v.Get()) x->onEndEdit(t); });
    // Pairs each quick-reply button with its text key and the controller method its press calls.
    // The order of the rows decides both the place on screen and the index in quickButtons, so a
    // new row must not be slipped in without checking both.
    struct Quick {
        const char* name;
        const char* key;
        void (DynamicChatController::*fn)();
    } quick[] = {
        {"HelloButton", "chat_hello", &DynamicChatController::HelloButtonPressed},
        {"GoodLuckButton", "chat_goodLuck", &DynamicChatController::GoodLuckButtonPressed},
        {"CongratsButton", "chat_congratulations", &DynamicChatController::CongratsButtonPressed},
        {"ThanksButton", "chat_thankYou", &DynamicChatController::ThanksButtonPressed},
        {"ExcuseMeButton", "", &DynamicChatController::ImOutButtonPressed},
        {"HurryUpPleaseButton", "chat_fastPlease", &DynamicChatController::HurryUpPleaseButtonPressed},
        {"HowsTheDeckButton", "chat_elNasil", &DynamicChatController::HowsTheDeckButtonPressed},
        {"NoLuckButton", "chat_sansimYok", &DynamicChatController::NoLuckButtonPressed},
    };
    const float w = (kPanelWidth - 60) / 4;
    for (int i = 0; i < 8; ++i) {
        // Copied into the callback, because the table is local and gone by the time a button is
        // pressed.
        const auto fn = quick[i].fn;
        // Row 4 has no text key, so its fallback is what stays on the button and must be the real
        // text. The others pass their object name as a fallback and are translated by key.
        auto& b = LabelledButton(slide, quick[i].name, i == 4 ? DynamicChatController::kImOutText : quick[i].name,
                                 quick[i].key, {w - 10, 90}, "button_purple", {0, 0},
                                 [v, fn] { if (auto* x = v.Get()) (x->*fn)(); });
        if (auto* t = b.sceneObject().Find("Text"))
            if (auto* l = t->GetComponent<Label>()) l->fontSize = 24;
        // Four to a row, the first four on the upper one. With w = (1000 - 60) / 4 = 235, button 5
        // starts at x = 20 + 235 = 255 and y = 10 and is 225 wide, which leaves a gap of 10.
        const float x0 = 20 + (i % 4) * w, y0 = i < 4 ? 110 : 10;
        Place(b.sceneObject(), {0, 0}, {0, 0}, {x0, y0}, {x0 + w - 10, y0 + 90});
        view.quickButtons[static_cast<size_t>(i)] = H(b);
    }
    view.dynamicListContentHolder = ChatItems(scroll).GetHandle();
    view._messageInputField = H(field);
    // This is the panel with the input field and quick replies, not the list of lines, which is
    // set as dynamicListContentHolder above.
    view.dynamicContentHolder = slide.GetComponentHandle<RectTransform>();
    view.bubbleWidth = kPanelWidth - 80;
    auto& popup = root.AddComponent<GameplayChatDialog>();
    popup.dynamicChatController = v;
    // The popup sits on the root, while its dialog is the content under it.
    popup.dialog = content.GetHandle();
    return popup;
}

MiniChatMessagePanel& CreateSeatBubbles(SceneObject& parent, const std::array<Vec2, 4>& seatPositions) {
    auto& o = ui::CreateStretched(parent, "MiniChatMessagePanel");
    auto& panel = o.AddComponent<MiniChatMessagePanel>();
    // miniDialogs is filled in the order of seatPositions, so the same index means the same seat
    // in both.
    for (int i = 0; i < 4; ++i) {
        auto& bubble = ui::CreateRect(o, "SeatBubble" + std::to_string(i), {300, 90}, seatPositions[static_cast<size_t>(i)]);
        auto& img = ui::CreatePanel(bubble, "Bubble", "chat_bubble_white", {300, 90});
        auto& inner = ui::CreateStretched(img.sceneObject(), "Inner");
        auto& label = ui::CreateLabel(inner, "Text", "", 30, {280, 80}, {0, 0}, Color::FromRgba8(40, 40, 48));
        // One line that shrinks to fit, since the bubble has a fixed size of 300 by 90.
        label.wrap = false;
        label.Fit(engine::TextOverflow::Shrink, 16);
        bubble.SetActive(false);
        panel.miniDialogs.push_back(bubble.GetHandle());
    }
    return panel;
}

GameSceneChatMessagesNotifier& CreateTableChatButton(SceneObject& parent, Vec2 position) {
    auto& button = ChatButtonBase(parent, position);
    // Gives this button a name of its own, as the base names both kinds "ChatButton".
    button.SetName("TableChatButton");
    return button.AddComponent<GameSceneChatMessagesNotifier>();
}

void InstallSocialFeatures() {
    // The templates are registered here, while the drawer itself is not built; that is left to
    // EnsureDrawer.
    Social::RegisterSocialDialogTemplates();
    Social::InstallProfileScreens();
    Social::RegisterInvitePopupTemplate();
    Social::InstallInvitePanel();
    Social::RegisterPortDialogTemplate();
    // The accept and reject buttons of the friend-request dialog answer the
    // server through the drawer.
    Social::FriendAcceptRejectDialog::onAccept = [](const std::string& id) {
        // The drawer is looked up when the button is pressed, so these callbacks can be installed
        // before one exists. If there is none at that moment, nothing is sent. The first argument
        // tells accept from reject.
        if (auto* d = PrivateChatFriendsDialog::instance()) d->SendAddFriendResponse(true, id);
    };
    Social::FriendAcceptRejectDialog::onReject = [](const std::string& id) {
        if (auto* d = PrivateChatFriendsDialog::instance()) d->SendAddFriendResponse(false, id);
    };
    // Lets the core refresh the lists through the Social interface without depending on the
    // drawer's own type.
    Social::PrivateChatFriendsDialog::SetInstance(std::make_shared<DrawerServices>());
}

}  // namespace Chat
