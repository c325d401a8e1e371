/*
 * Builds the object trees of two lobby scenes, the main menu and the room selection, plus three
 * templates instantiated later by name. Helpers create a piece of interface, add its component,
 * fill the component's handle fields and return a reference; larger builders and the scene
 * functions stack these pieces. Press handlers reach components through handles, so a press that
 * outlives its component does nothing. Each scene keeps its root inactive while it is wired and
 * activates it last, because components wake on activation and need their fields by then.
 * RegisterLobbyTemplates has to run before one of its three names is instantiated.
 */
#include "lobby/lobby_scenes.hpp"

#include <string>

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/on_off_switch.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/create_table_dialog.hpp"
#include "lobby/infinite_scroll.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/lobby_text.hpp"
#include "lobby/main_menu_controller.hpp"
#include "lobby/matchmaking.hpp"
#include "lobby/options_dialog.hpp"
#include "lobby/room_pages.hpp"
#include "lobby/select_room_controller.hpp"
#include "lobby/support_pages.hpp"
#include "lobby/switch_menu.hpp"
#include "lobby/table_boards.hpp"

namespace Lobby::Ui {

namespace ui = engine::ui;
using engine::Color;
using engine::SceneObject;
using engine::Vec2;

namespace {

const Color kGold = Color::FromRgba8(255, 214, 92);
const Color kSoft = Color::FromRgba8(235, 245, 235);

// Creates a localized button and adds the handler as a listener. An empty onClick, such as the
// nullptr given for the complaint form's send button, adds none, so something else has to attach
// one. Callers use the returned reference to take handles to the button or to its image.
engine::Button& Btn(SceneObject& parent, std::string name, std::string key, Vec2 size, std::string_view sprite, Vec2 pos,
                    std::function<void()> onClick, float fontSize = 40) {
    auto& b = CreateLocalizedButton(parent, std::move(name), std::move(key), size, sprite, pos, fontSize);
    if (onClick) b.onClick.Add(std::move(onClick));
    return b;
}

// Turns a member function into a press handler. The lambda keeps a handle and looks the component
// up at each press, so a press that arrives after the component was destroyed is ignored instead
// of using a dangling pointer. It fits methods without arguments; buttons that pass a number, such
// as the seats, write their own lambda in the same shape.
template <class T>
std::function<void()> Call(engine::Handle<T> h, void (T::*fn)()) {
    return [h, fn] {
        if (auto* t = h.Get()) (t->*fn)();
    };
}

// A full-screen dim backdrop that stops taps reaching the scene below.
SceneObject& Overlay(SceneObject& parent, std::string name) {
    auto& o = ui::CreateStretched(parent, std::move(name));
    // The image has no size of its own and takes its extent from StretchToParent. It is the first
    // child, so whatever callers add to the returned object afterwards is drawn over the dim
    // layer.
    auto& dim = ui::CreateImage(o, "Backdrop", "", {0, 0}, {0, 0}, Color(0, 0, 0, 0.6f));
    engine::RectTransform::Of(dim.sceneObject())->StretchToParent();
    return o;
}

SceneObject& Backdrop(SceneObject& root) {
    auto& image = ui::CreateImage(root, "Backdrop", "felt_table", {1920, 1080});
    // With the anchors in opposite corners the size delta counts relative to the parent, so zero
    // makes the image fill the root at whatever size it has, and the 1920 by 1080 given at
    // creation no longer matters.
    image.rectTransform().SetAnchors({0, 0}, {1, 1});
    image.rectTransform().SetSizeDelta({0, 0});
    return image.sceneObject();
}

// ----------------------------------------------------------- switches

// A yes/no switch: the label, then child 0 holding the yes and no buttons.
SwitchMenu& YesNoSwitch(SceneObject& parent, std::string name, std::string key, Vec2 pos, bool startOnYes) {
    auto& root = ui::CreateRect(parent, std::move(name), {560, 80}, pos);
    // Creation order sets the child index, so this rect has to be created before the label at the
    // end of the function.
    auto& buttons = ui::CreateRect(root, "Buttons", {300, 70}, {130, 0});
    auto& sw = root.AddComponent<SwitchMenu>();
    // defaultValue and currentIndex describe the same choice and must agree with the order of
    // menuList: startOnYes gives "Evet" and index 1, otherwise "Hayır" and index 0. The strings
    // have to match the list entries exactly, accents included.
    sw.defaultValue = startOnYes ? "Evet" : "Hayır";
    sw.menuList = {"Hayır", "Evet"};
    sw.currentIndex = startOnYes ? 1 : 0;
    sw.enabledSprite = {engine::LoadSprite("button_green"), engine::LoadSprite("button_green")};
    sw.disabledSprite = {engine::LoadSprite("button_gray"), engine::LoadSprite("button_gray")};
    auto h = sw.HandleAs<SwitchMenu>();
    // Yes is the left button and child 0 of the buttons, although "Evet" is entry 1 of menuList,
    // so button order and list order run in opposite directions here. Both buttons are created
    // gray whatever startOnYes says; the green and gray sprites are handed to the switch.
    Btn(buttons, "Yes", "lobby_yes", {140, 64}, "button_gray", {-75, 0}, Call(h, &SwitchMenu::OnLeftClick), 30);
    Btn(buttons, "No", "lobby_no", {140, 64}, "button_gray", {75, 0}, Call(h, &SwitchMenu::OnRightClick), 30);
    CreateLocalizedLabel(root, "Label", std::move(key), 32, {250, 70}, {-150, 0}, kSoft, engine::TextAnchor::MiddleLeft);
    return sw;
}

// A numbered row: child 0 the label, child 1 one button per option.
SwitchMenu& NumberedSwitch(SceneObject& parent, std::string name, std::string key, Vec2 pos,
                           const std::vector<std::string>& options, const std::vector<std::string>& captionKeys,
                           float buttonWidth) {
    auto& root = ui::CreateRect(parent, std::move(name), {760, 80}, pos);
    // The label comes first here and the buttons second, the reverse of YesNoSwitch, so code that
    // walks the children has to know which kind of switch it holds.
    CreateLocalizedLabel(root, "Label", std::move(key), 32, {250, 70}, {-250, 0}, kSoft, engine::TextAnchor::MiddleLeft);
    auto& buttons = ui::CreateRect(root, "Buttons", {500, 70}, {130, 0});
    auto& sw = root.AddComponent<SwitchMenu>();
    sw.menuList = options;
    // The first option is the default, and an empty list gives an empty default instead of reading
    // a front element that does not exist.
    sw.defaultValue = options.empty() ? "" : options.front();
    auto h = sw.HandleAs<SwitchMenu>();
    const float step = buttonWidth + 10;
    // Centres the row of buttons on the rect. Three options 190 wide give a step of 200 and x0 =
    // -200, so the buttons sit at -200, 0 and 200. With no options the size minus one wraps round
    // to a huge number, but the loop below then never runs and x0 goes unused.
    const float x0 = -step * static_cast<float>(options.size() - 1) / 2;
    for (size_t i = 0; i < options.size(); ++i) {
        // The two sprite lists get one entry per option, so they stay as long as menuList and
        // share its index. Gray goes into the enabled list and green into the disabled one, the
        // other way round from YesNoSwitch.
        sw.enabledSprite.push_back(engine::LoadSprite("button_gray"));
        sw.disabledSprite.push_back(engine::LoadSprite("button_green"));
        const int index = static_cast<int>(i);
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on. It is a position in menuList and not the option's value: for the game counts
        // 1, 3, 5, 7, 9 the button "5" passes 2.
        std::function<void()> press = [h, index] {
            if (auto* s = h.Get()) s->roundCount(index);
        };
        const Vec2 at{x0 + step * static_cast<float>(i), 0};
        // Options without a caption key show their raw text. The table filter passes three keys
        // for its three values, while the game count passes none and so shows its numbers
        // untranslated.
        if (i < captionKeys.size())
            Btn(buttons, "Option" + std::to_string(i), captionKeys[i], {buttonWidth, 64}, "button_gray", at, press, 28);
        else
            ui::CreateButton(buttons, "Option" + std::to_string(i), options[i], {buttonWidth, 64}, "button_gray", at)
                .onClick.Add(press);
    }
    return sw;
}

// ---------------------------------------------------------- options window

OptionsDialog& BuildOptions(SceneObject& canvasRoot) {
    auto& root = Overlay(canvasRoot, "OptionsDialog");
    root.SetActive(false);  // wakes when first shown, with its fields set
    auto& panel = ui::CreatePanel(root, "Panel", "panel_dark", {1500, 900});
    auto& p = panel.sceneObject();
    auto& options = root.AddComponent<OptionsDialog>();
    auto oh = options.HandleAs<OptionsDialog>();
    options.enabledSprite = engine::LoadSprite("tab_selected");
    options.disabledSprite = engine::LoadSprite("tab_normal");

    // One entry per tab, in left-to-right order. The position in this table is also the index into
    // tabImages below, so moving an entry means moving the matching image assignment as well.
    struct Tab {
        const char* name;
        const char* key;
        void (OptionsDialog::*fn)();
    } tabs[] = {{"MessagesTabButton", "lobby_messages", &OptionsDialog::MessagesButton},
                {"TableFilterTabButton", "lobby_tableFilter", &OptionsDialog::TableFilterButton},
                {"SettingsTabButton", "lobby_settings", &OptionsDialog::OverallSettingsButton},
                {"HelpTabButton", "lobby_help", &OptionsDialog::HelpButton},
                {Names::kFaqTabButton, "lobby_faq", &OptionsDialog::SssButton}};
    std::vector<engine::Image*> tabImages;
    // The tabs are 280 apart and centred: the first sits at -560 and the fifth at -560 + 4 * 280 =
    // 560. The loop bound and the five assignments after it both have to change when a tab is
    // added.
    for (int i = 0; i < 5; ++i) {
        auto& b = Btn(p, tabs[i].name, tabs[i].key, {264, 80}, "tab_normal", {-560.f + 280.f * static_cast<float>(i), 380},
                      Call(oh, tabs[i].fn), 25);
        // The images are collected as raw pointers for the next few lines and then stored on the
        // dialog as handles.
        tabImages.push_back(b.GetComponent<engine::Image>());
    }
    options.messagesImage = tabImages[0]->HandleAs<engine::Image>();
    options.tableFilterImage = tabImages[1]->HandleAs<engine::Image>();
    options.settingsImage = tabImages[2]->HandleAs<engine::Image>();
    options.helpImage = tabImages[3]->HandleAs<engine::Image>();
    options.sssImage = tabImages[4]->HandleAs<engine::Image>();

    // Makes an empty page in the area under the tab row. Pages start hidden, and the dialog gets a
    // handle to each one so that it can switch between them. Components added to a page afterwards
    // stay asleep until that page is shown, which leaves time to set their fields.
    auto page = [&](const char* name) -> SceneObject& {
        auto& o = ui::CreateRect(p, name, {1440, 700}, {0, -50});
        o.SetActive(false);
        return o;
    };
    // Inbox (the rows belong to the inbox screen).
    auto& messages = page("MessagesPage");
    CreateLocalizedLabel(messages, "Empty", "lobby_noMessages", 36, {1200, 100}, {0, 0}, kSoft);
    options.messages = messages.GetHandle();

    // Table filter.
    auto& filter = page("TableFilterPage");
    auto& filterBody = ui::CreateRect(filter, "Body", {1400, 600}, {0, 0});
    // Values and captions pair up by index: "0" is no, "1" is yes and "2" is any. All three filter
    // rows share these lists, so a change here changes the meaning of every row.
    const std::vector<std::string> three{"0", "1", "2"};
    const std::vector<std::string> captions{"lobby_no", "lobby_yes", "lobby_any"};
    auto& qp = filter.AddComponent<QuickPlaySettingsDialog>();
    qp.paired = NumberedSwitch(filterBody, "PairedSwitch", "lobby_pairedGame", {0, 160}, three, captions, 190)
                    .HandleAs<SwitchMenu>();
    qp.raisable = NumberedSwitch(filterBody, "RaisableSwitch", "lobby_raisableGame", {0, 40}, three, captions, 190)
                      .HandleAs<SwitchMenu>();
    qp.withHelp = NumberedSwitch(filterBody, "WithHelpSwitch", "lobby_withHelpGame", {0, -80}, three, captions, 190)
                      .HandleAs<SwitchMenu>();
    CreateLocalizedLabel(filterBody, "Hint", "lobby_filterHint", 28, {1200, 80}, {0, -220}, kSoft);
    options.tableFilter = filter.GetHandle();

    // Settings.
    auto& settings = page("SettingsPage");
    auto& settingsBody = ui::CreateRect(settings, "Body", {1400, 640}, {0, 0});
    auto& sd = settings.AddComponent<SettingsDialog>();
    // Each row ties a caption to the SettingsDialog field that receives its switch. The slot
    // points straight into sd, so the loop can fill five different handles without naming them.
    struct Row {
        const char* key;
        engine::Handle<OnOffSwitch>* slot;
    } rows[] = {{"lobby_sound", &sd.audio},
                {"lobby_invitations", &sd.invite},
                {"lobby_jackpotNotices", &sd.jackpotWinNotif},
                {"lobby_friendRequests", &sd.friendRequest},
                {"lobby_globalChat", &sd.globalChat}};
    for (int i = 0; i < 5; ++i) {
        // Rows run downwards 95 apart, from 250 for the first to 250 - 4 * 95 = -130 for the last.
        const float y = 250.f - 95.f * static_cast<float>(i);
        CreateLocalizedLabel(settingsBody, std::string("Label") + std::to_string(i), rows[i].key, 32, {420, 70},
                             {-420, y}, kSoft, engine::TextAnchor::MiddleLeft);
        // The switch comes from a template looked up by name. When nothing is instantiated, or the
        // object lacks an OnOffSwitch, the row keeps its label and the handle in sd stays unset.
        if (auto* o = engine::Resources::Instantiate(OnOffSwitch::kTemplate, &settingsBody)) {
            o->SetName(std::string("Switch") + std::to_string(i));
            o->SetLocalPosition({-40, y, 0});
            if (auto* sw = o->GetComponent<OnOffSwitch>()) *rows[i].slot = sw->HandleAs<OnOffSwitch>();
        }
    }
    // Language: one caption per language, with the cycler's arrows.
    auto& lang = ui::CreateRect(settingsBody, "LanguageSwitch", {520, 80}, {420, 250});
    auto& langSwitch = lang.AddComponent<SwitchMenu>();
    // The language captions are three labels on the same spot, so they are readable only when one
    // is shown at a time. They are pushed into Options in the order of menuList: "1" goes with
    // Türkçe, "2" with English and "3" with Deutsch. A new language needs an entry in both lists
    // at the same position.
    langSwitch.defaultValue = "language";
    langSwitch.menuList = {"1", "2", "3"};
    for (const char* name : {"Türkçe", "English", "Deutsch"}) {
        auto& l = ui::CreateLabel(lang, name, name, 36, {300, 70}, {0, 0}, kGold);
        langSwitch.Options.push_back(l.sceneObject().GetHandle());
    }
    auto lh = langSwitch.HandleAs<SwitchMenu>();
    // The argument is a direction and not an index: this arrow passes 0 to go back, and the other
    // passes 1 to go forward.
    ui::CreateButton(lang, "PreviousLanguageButton", "<", {80, 70}, "button_blue", {-210, 0}).onClick.Add([lh] {
        if (auto* s = lh.Get()) s->roundCountFromOptions(0);
    });
    ui::CreateButton(lang, Names::kNextLanguageButton, ">", {80, 70}, "button_blue", {210, 0}).onClick.Add([lh] {
        if (auto* s = lh.Get()) s->roundCountFromOptions(1);
    });
    CreateLocalizedLabel(settingsBody, "LanguageLabel", "lobby_language", 30, {420, 50}, {420, 310}, kSoft);
    auto sh = sd.HandleAs<SettingsDialog>();
    Btn(settingsBody, "TutorialButton", "lobby_tutorial", {420, 90}, "button_orange", {420, 100},
        Call(sh, &SettingsDialog::playTutorial), 34);
    options.settings = settings.GetHandle();

    // Help.
    auto& help = page("HelpPage");
    help.AddComponent<HelpDialog>();
    auto& helpText = CreateLocalizedLabel(help, "HelpText", "lobby_helpText", 32, {1300, 600}, {0, 0}, kSoft,
                                          engine::TextAnchor::UpperLeft);
    helpText.wrap = true;
    options.help = help.GetHandle();

    // FAQ and complaints.
    auto& sss = page("FaqPage");
    CreateLocalizedLabel(sss, "FaqTitle", "lobby_faq", 34, {640, 60}, {-370, 300}, kGold);
    auto& faqList = ui::CreateRect(sss, "FaqList", {680, 560}, {-370, -40});
    auto& layout = faqList.AddComponent<engine::VerticalLayoutGroup>();
    layout.spacing = 8;
    // Rows keep their own height instead of being spread over the list. At 70 units a row with 8
    // between them, seven rows take 538 of the 560 units available, and an eighth would need 616.
    layout.childForceExpandHeight = false;
    auto& faq = sss.AddComponent<FaqController>();
    faq.listContainer = faqList.GetHandle();
    // The controller calls this to make one row inside the container it passes in. It captures
    // nothing, so it stays valid after this function has returned. The text is left empty and sits
    // in a child named "Text", which the caller of the factory has to fill.
    faq.listItem = [](SceneObject& container) -> SceneObject& {
        auto& row = ui::CreatePanel(container, "FaqRow", "panel_light", {680, 70});
        auto& l = ui::CreateLabel(row.sceneObject(), "Text", "", 28, {640, 64}, {0, 0}, Color::FromRgba8(30, 30, 30),
                                  engine::TextAnchor::MiddleLeft);
        l.wrap = true;
        l.Fit(engine::TextOverflow::Shrink, 18);
        return row.sceneObject();
    };
    auto& form = ui::CreateRect(sss, "ComplaintForm", {680, 640}, {370, 0});
    CreateLocalizedLabel(form, "Title", "lobby_complaintTitle", 34, {640, 60}, {0, 300}, kGold);
    auto& dropdown = ui::CreateDropdown(form, "Subjects", {600, 70}, {0, 210});
    auto& input = ui::CreateInputField(form, "ComplaintText", {600, 280}, Localize("lobby_complaintPlaceholder"), {0, 20});
    // In this mode the return key adds a line break, so a complaint is sent with the button and
    // not from the keyboard.
    input.lineType = engine::InputField::LineType::MultiLineNewline;
    input.characterLimit = 500;
    // No handler is attached here. The button is passed to ComplaintController through btnSend,
    // together with the dropdown and the input field it belongs to.
    auto& send = Btn(form, Names::kSendComplaintButton, "lobby_send", {300, 90}, "button_green", {0, -200}, nullptr, 36);
    auto& complaint = form.AddComponent<ComplaintController>();
    complaint.dropdown = dropdown.HandleAs<engine::Dropdown>();
    complaint.inputField = input.HandleAs<engine::InputField>();
    complaint.btnSend = send.HandleAs<engine::Button>();
    options.sss = sss.GetHandle();

    auto& id = ui::CreateLabel(p, "IdText", "", 26, {500, 40}, {-480, -420}, Color(1, 1, 1, 0.6f),
                               engine::TextAnchor::MiddleLeft);
    id.Fit(engine::TextOverflow::Shrink, 14);
    options.idText = id.HandleAs<engine::Label>();
    ui::CreateButton(p, Names::kCloseOptionsButton, "", {90, 90}, "close_button", {720, 420})
        .onClick.Add(Call(oh, &OptionsDialog::Close));
    return options;
}

// ------------------------------------------------------------ table card

void BuildSeat(SceneObject& players, TableBoardScript& card, int s, Vec2 pos, const std::string& prefix) {
    // One seat is a chain of Seat, Player, Info and Frame, with the sit button next to Player and
    // not inside it. Hiding Player therefore removes the name, picture and badge and leaves the
    // button alone. The button is created last and so lies on top of them.
    auto& seat = ui::CreateRect(players, "Seat" + std::to_string(s), {260, 190}, pos);
    auto& view = ui::CreateRect(seat, "Player", {260, 190});
    auto& info = ui::CreateRect(view, "Info", {260, 190});
    auto& name = ui::CreateLabel(info, "Name", "", 28, {260, 40}, {0, -75}, Color::White());
    name.wrap = false;
    name.Fit(engine::TextOverflow::Shrink, 22);
    auto& frame = ui::CreateRect(info, "Frame", {120, 120}, {0, 15});
    PlayerWidgets::CreateProfileImage(frame, "Picture", 110);
    auto& badge = ui::CreateImage(view, "Badge", "", {180, 180}, {0, 15});
    // The badge is 180 across and lies over the 120 frame of the picture, so it must not catch
    // taps meant for what is under it.
    badge.raycastTarget = false;
    auto h = card.HandleAs<TableBoardScript>();
    // The card prefix keeps names apart between the three cards: seat 2 of card 0 is "Card0Sit2".
    // The seat number is captured by value and handed back to the card script on a press.
    Btn(seat, prefix + "Sit" + std::to_string(s), "lobby_sit", {200, 90}, "button_green", {0, 0},
        [h, s] {
            if (auto* c = h.Get()) c->sitOnSide(s);
        },
        36);
    // The seat number is the index into both arrays, and BuildCard passes 0 to 3.
    card.badgeImage[static_cast<size_t>(s)] = badge.HandleAs<engine::Image>();
    card.profileImagePlacerTransform[static_cast<size_t>(s)] = frame.GetHandle();
}

SceneObject& BuildCard(SceneObject& holder, int index, float x, TableBoardsDisplayer& displayer) {
    const std::string prefix = "Card" + std::to_string(index);
    auto& card = ui::CreateRect(holder, prefix, {1240, 640}, {x, 0});
    auto& body = ui::CreateRect(card, "Body", {1240, 640});
    // The script sits on the card itself, while body holds the visible table. Body is child 0,
    // with the darkener and the cover following as children 1 and 2, so a new direct child of the
    // card must be added after those three.
    auto& script = card.AddComponent<TableBoardScript>();
    // Both backgrounds have the same sprite and size and lie on top of each other; the VIP one
    // differs by its tint. The script gets a handle to each so that it can choose between them.
    auto& normal = ui::CreatePanel(body, "NormalBg", "table_card", {1240, 640});
    auto& vip = ui::CreatePanel(body, "VipBg", "table_card", {1240, 640});
    vip.color = Color::FromRgba8(255, 220, 140);
    ui::CreateImage(body, "Felt", "felt_blue", {720, 300});
    script.normalBg = normal.sceneObject().GetHandle();
    script.vipBg = vip.sceneObject().GetHandle();
    auto& players = ui::CreateRect(body, "Players", {1240, 640});
    script.playersDisplayer = players.GetHandle();
    // Seats run anticlockwise from the bottom: 0 below, 1 right, 2 above, 3 left. Seats 0 and 2
    // face each other, as do 1 and 3.
    const Vec2 seatAt[4] = {{0, -215}, {460, 0}, {0, 215}, {-460, 0}};
    for (int s = 0; s < 4; ++s) BuildSeat(players, script, s, seatAt[s], prefix);
    // Creates an empty single-line info label on the body and returns its handle. The labels share
    // one width of 220, so long amounts shrink to fit instead of wrapping onto the felt.
    auto label = [&](const char* name, float size, Vec2 at, Color c) -> engine::Handle<engine::Label> {
        auto& l = ui::CreateLabel(body, name, "", size, {220, 44}, at, c);
        l.wrap = false;
        l.Fit(engine::TextOverflow::Shrink, 14);
        return l.HandleAs<engine::Label>();
    };
    CreateLocalizedLabel(body, "BetCaption", "lobby_bet", 26, {130, 40}, {-180, 95}, kSoft);
    CreateLocalizedLabel(body, "PotCaption", "lobby_pot", 26, {130, 40}, {180, 95}, kSoft);
    script.moneyInfoDisplayer = label("Bet", 36, {-180, 55}, kGold);
    script.potText = label("Pot", 36, {180, 55}, kGold);
    script.roundCountInfo = label("Rounds", 30, {0, 0}, Color::White());
    script.tablePairInfo = label("Paired", 24, {-230, -60}, Color::White());
    script.tableHelpInfo = label("Help", 24, {0, -60}, Color::White());
    script.tableRaisableInfo = label("Raisable", 24, {230, -60}, Color::White());
    auto sh = script.HandleAs<TableBoardScript>();
    Btn(body, prefix + "Watch", "lobby_watch", {200, 70}, "button_blue", {490, -255},
        Call(sh, &TableBoardScript::watchGameAsAudience), 28);

    // Child 1: the darkener of cards away from the centre.
    auto& dark = ui::CreateImage(card, "Darkener", "", {1240, 640}, {0, 0}, Color(0, 0, 0, 0));
    // The darkener covers the whole card and starts fully transparent. If it took taps, the sit
    // and watch buttons beneath it could not be pressed even while it is invisible.
    dark.raycastTarget = false;
    // Child 2: why the room cannot be entered.
    auto& cover = ui::CreatePanel(card, "Cover", "panel_dark", {1240, 640});
    // A second layer of the panel: the card under the cover (empty seats on
    // a card that shows no table) does not show through.
    ui::CreatePanel(cover.sceneObject(), "Shade", "panel_dark", {1240, 640}).raycastTarget = false;
    auto& title = ui::CreateLabel(cover.sceneObject(), "Title", "", 44, {1100, 80}, {0, 120}, kGold);
    auto& explanation = ui::CreateLabel(cover.sceneObject(), "Explanation", "", 32, {1100, 160}, {0, 0}, kSoft);
    // The handler captures nothing and asks for the services at the moment of the press, so it
    // does not depend on the card still being there.
    auto& buy = Btn(cover.sceneObject(), prefix + "Buy", "lobby_buyChips", {360, 90}, "button_orange", {0, -170},
                    [] { Services().openShop(); }, 34);
    cover.sceneObject().SetActive(false);
    script.cantEnterDialogCover = cover.sceneObject().GetHandle();
    // The card number is the slot in each of the displayer's arrays, so title, explanation, buy
    // button and script of one card share an index. It says nothing about where the card lies,
    // which comes from x.
    const auto i = static_cast<size_t>(index);
    displayer.cantEnterRoomTitle[i] = title.HandleAs<engine::Label>();
    displayer.cantEnterRoomExplanation[i] = explanation.HandleAs<engine::Label>();
    displayer.buyButton[i] = buy.sceneObject().GetHandle();
    displayer.tableBoardScript[i] = script.HandleAs<TableBoardScript>();
    card.SetActive(false);  // shown once a table list fills it
    return card;
}

// ------------------------------------------------------- create-table dialog

CreateTableDialog& BuildCreateTable(SceneObject& canvasRoot) {
    auto& root = Overlay(canvasRoot, "CreateTableDialog");
    root.SetActive(false);
    auto& bg = ui::CreatePanel(root, "Panel", "panel_dark", {1400, 900});
    auto& p = bg.sceneObject();
    auto& light = ui::CreatePanel(p, "Light", "rounded_rect", {1340, 120});
    light.sceneObject().SetLocalPosition({0, 370, 0});
    auto& dialog = root.AddComponent<CreateTableDialog>();
    auto dh = dialog.HandleAs<CreateTableDialog>();
    dialog.backgroundColor = bg.HandleAs<engine::Graphic>();
    dialog.backgroundLightColor = light.HandleAs<engine::Graphic>();
    CreateLocalizedLabel(p, "Title", "lobby_createTitle", 48, {1000, 80}, {0, 370}, Color::White()).bold = true;

    // A new table starts as paired, raisable and with help, but not private. The last argument is
    // the starting choice of each switch.
    dialog.pairedSwitch = YesNoSwitch(p, "PairedSwitch", "lobby_pairedGame", {-340, 240}, true).HandleAs<SwitchMenu>();
    dialog.raisableSwitch = YesNoSwitch(p, "RaisableSwitch", "lobby_raisableGame", {340, 240}, true).HandleAs<SwitchMenu>();
    dialog.withHelpSwitch = YesNoSwitch(p, "WithHelpSwitch", "lobby_withHelpGame", {-340, 140}, true).HandleAs<SwitchMenu>();
    dialog.isPrivateSwitch = YesNoSwitch(p, "PrivateSwitch", "lobby_private", {340, 140}, false).HandleAs<SwitchMenu>();
    // The empty caption list makes the buttons show the numbers themselves. Five options 90 wide
    // give a step of 100, so they sit from -200 to 200.
    dialog.roundCountSwitch =
        NumberedSwitch(p, "RoundCountSwitch", "lobby_gameCount", {0, 30}, {"1", "3", "5", "7", "9"}, {}, 90)
            .HandleAs<SwitchMenu>();

    // The bet across all rooms.
    auto& sliderRoot = ui::CreateRect(p, "BetSlider", {1200, 160}, {0, -100});
    auto& slider = ui::CreateSlider(sliderRoot, "Slider", {900, 40}, 0, 1, {0, -30});
    auto& roomName = ui::CreateLabel(sliderRoot, "RoomName", "", 34, {560, 50}, {-300, 40}, kGold,
                                     engine::TextAnchor::MiddleLeft);
    roomName.Fit(engine::TextOverflow::Shrink, 16);
    auto& betName = ui::CreateLabel(sliderRoot, "BetAmount", "", 34, {560, 50}, {300, 40}, kGold,
                                    engine::TextAnchor::MiddleRight);
    betName.Fit(engine::TextOverflow::Shrink, 16);
    auto& rs = sliderRoot.AddComponent<RoomSlider>();
    rs.betSlider = slider.HandleAs<engine::Slider>();
    rs.roomAndAmountName = roomName.HandleAs<engine::Label>();
    rs.roomAndBetName = betName.HandleAs<engine::Label>();
    // This copies the handle stored on the dialog a few lines above, so the game-count switch has
    // to be built before the slider. Otherwise the slider would receive an unset handle.
    rs.roomCountSwitch = dialog.roundCountSwitch;
    dialog.roomSlider = rs.HandleAs<RoomSlider>();

    // Table colours.
    const char* colorSprites[] = {"button_blue", "button_gray", "button_purple", "button_yellow", "button_green"};
    // The five colour buttons are 150 apart, from -300 to 300. Each pass adds one entry to four
    // lists on the dialog, so one index gives a colour's button, its two mark sprites and the
    // matching sprite for the create button. Keep the lists equally long and in the order of
    // colorSprites.
    for (int i = 0; i < 5; ++i) {
        auto& b = ui::CreateButton(p, "Color" + std::to_string(i), "", {110, 80}, colorSprites[i],
                                   {-300.f + 150.f * static_cast<float>(i), -250});
        auto& mark = ui::CreateImage(b.sceneObject(), "Mark", "checkmark", {50, 50});
        mark.raycastTarget = false;
        // The text child is not needed: the mark is the button's child 0.
        mark.sceneObject().SetAsFirstSibling();
        dialog.ColorImage.push_back(b.sceneObject().GetHandle());
        dialog.ColorEnabledSprite.push_back(engine::LoadSprite("checkmark"));
        dialog.ColorDisabledSprite.push_back(engine::LoadSprite("toggle_box"));
        dialog.CreateTableButtonSprites.push_back(engine::LoadSprite(colorSprites[i]));
    }
    auto& create = Btn(p, Names::kCreateButton, "lobby_create", {380, 100}, "button_blue", {0, -370},
                       Call(dh, &CreateTableDialog::CreateTableButton), 40);
    // The image is used without a check, so this relies on the localized button carrying an Image
    // on its own object.
    dialog.CreateTableButtonImage = create.GetComponent<engine::Image>()->HandleAs<engine::Image>();

    // The lock screen of non-VIP players.
    auto& lock = ui::CreatePanel(p, "LockScreen", "panel_dark", {1400, 760});
    // At 760 high and centred on -70, the lock reaches from -450 up to 310. That covers the
    // controls and leaves the title strip, which starts at 310, in view. It is created after the
    // controls so that it lies over them.
    lock.sceneObject().SetLocalPosition({0, -70, 0});
    lock.color = Color(0.05f, 0.05f, 0.08f, 0.94f);
    ui::CreateImage(lock.sceneObject(), "Crown", "crown", {160, 130}, {0, 170});
    CreateLocalizedLabel(lock.sceneObject(), "Text", "lobby_vipOnly", 38, {1100, 140}, {0, 20}, kSoft);
    Btn(lock.sceneObject(), Names::kVipButton, "lobby_becomeVip", {420, 100}, "button_orange", {0, -150},
        Call(dh, &CreateTableDialog::VipButton), 38);
    dialog.lockScreen = lock.sceneObject().GetHandle();
    // Created after the lock screen and placed at 400, above its upper edge, so a player who sees
    // the lock can still close the dialog.
    ui::CreateButton(p, "CloseCreateTableButton", "", {90, 90}, "close_button", {650, 400})
        .onClick.Add(Call(dh, &CreateTableDialog::Dismiss));
    return dialog;
}

// --------------------------------------------------------- header and chips

struct TopBar {
    // Borrowed pointers that carry the results of BuildTopBar to Bind, which turns them into
    // handles. They own nothing and should not be kept after the scene has been built.
    User* user = nullptr;
    SplitFlapDisplay* chips = nullptr;
    SceneObject* kqPoint = nullptr;
};

// Builds the header that both scenes share. Only the player header moves: the menu puts it at
// -620, and the room scene at -420 because its back button takes the left corner.
TopBar BuildTopBar(SceneObject& root, float headerX) {
    TopBar bar;
    bar.user = &PlayerWidgets::CreateUserHeader(root, "User", {headerX, 440});
    auto& chips = ui::CreatePanel(root, "Chips", "panel_dark", {440, 100});
    chips.sceneObject().SetLocalPosition({140, 455, 0});
    auto& icon = ui::CreateImage(chips.sceneObject(), "ChipIcon", "kq_coins", {80, 80}, {-170, 0});
    bar.kqPoint = &icon.sceneObject();
    // The rolling digits are drawn small; the counter is scaled up to the panel.
    auto& counter = ui::CreateRect(chips.sceneObject(), "Counter", {200, 40}, {40, 0});
    // Scaling by 1.5 makes the 200 by 40 counter cover 300 by 60 inside the 440 by 100 panel.
    // Centred on 40, it starts at -110, just right of the coin icon, which ends at -130.
    counter.SetLocalScale({1.5f, 1.5f, 1});
    bar.chips = &counter.AddComponent<SplitFlapDisplay>();
    return bar;
}

// Fills the fields that both scene controllers inherit from LobbySceneController. It must be
// called while the scene root is still inactive, so that the controller finds them set when it
// wakes.
void Bind(LobbySceneController& c, const TopBar& bar, OptionsDialog& options) {
    c.user = bar.user->HandleAs<User>();
    c.displayKQOfPlayer = bar.chips->HandleAs<SplitFlapDisplay>();
    c.kqPoint = bar.kqPoint->GetHandle();
    c.optionsDialog = options.HandleAs<OptionsDialog>();
}

// ------------------------------------------------------- runtime templates

SceneObject* RoomItemTemplate(engine::World& world, SceneObject* parent) {
    auto& item = world.CreateObject("RoomItem", parent);
    // The width equals that of the room page view, so one item fills one page. The 860 plate
    // leaves a margin of 20 on either side. Unlike the two dialog templates, the item is returned
    // active.
    engine::RectTransform::Ensure(item).SetSizeDelta({900, 120});
    ui::CreatePanel(item, "Plate", "panel_light", {860, 110});
    auto& name = ui::CreateLabel(item, "Name", "", 52, {800, 100}, {0, 0}, Color::FromRgba8(40, 30, 10));
    name.bold = true;
    name.Fit(engine::TextOverflow::Shrink, 24);
    return &item;
}

SceneObject* BetCanvasTemplate(engine::World& world, SceneObject* parent) {
    auto& top = world.CreateObject(QuickPlayDialog::kTemplate, parent);
    // The top object holds the dialog component and stretches over its parent, while the visible
    // parts sit in Body beneath it. It is switched off before a component is added and returned
    // that way, so it has to be activated to appear.
    engine::RectTransform::Ensure(top).StretchToParent();
    top.SetActive(false);
    auto& root = Overlay(top, "Body");
    auto& panel = ui::CreatePanel(root, "Panel", "panel_dark", {1300, 800});
    auto& p = panel.sceneObject();
    CreateLocalizedLabel(p, "Title", "lobby_chooseBet", 48, {1000, 80}, {0, 330}, kGold).bold = true;
    auto& how = ui::CreateLabel(p, "HowToPlay", "", 28, {1150, 120}, {0, 230}, kSoft);
    how.wrap = true;
    how.Fit(engine::TextOverflow::Shrink, 16);
    auto& dialog = top.AddComponent<QuickPlayDialog>();
    dialog.howToPlayText = how.HandleAs<engine::Label>();
    for (int i = 0; i < 5; ++i) {
        // Five slots 240 apart run from -480 to 480. With a width of 220 they leave gaps of 20.
        const float x = -480.f + 240.f * static_cast<float>(i);
        auto& slot = ui::CreateRect(p, "Slot" + std::to_string(i), {220, 300}, {x, -20});
        // The button's own caption stays empty, because a bet needs two texts. BetItem sits on the
        // button object and holds handles to the bet and name labels, both of which start blank.
        auto& b = ui::CreateButton(slot, "BetItem" + std::to_string(i), "", {220, 300}, "button_yellow");
        auto& item = b.sceneObject().AddComponent<BetItem>();
        auto& betText = ui::CreateLabel(b.sceneObject(), "Bet", "", 40, {200, 60}, {0, 50}, Color::FromRgba8(60, 30, 0));
        betText.bold = true;
        betText.Fit(engine::TextOverflow::Shrink, 14);
        auto& nameText = ui::CreateLabel(b.sceneObject(), "Name", "", 28, {200, 80}, {0, -50}, Color::FromRgba8(60, 30, 0));
        nameText.Fit(engine::TextOverflow::Shrink, 14);
        item.betText = betText.HandleAs<engine::Label>();
        item.nameText = nameText.HandleAs<engine::Label>();
    }
    auto h = dialog.HandleAs<QuickPlayDialog>();
    ui::CreateButton(p, "CloseBetButton", "", {90, 90}, "close_button", {600, 350}).onClick.Add(Call(h, &QuickPlayDialog::Close));
    return &top;
}

SceneObject* MatchingTemplate(engine::World& world, SceneObject* parent) {
    auto& top = world.CreateObject(MatchingCanvas::kTemplate, parent);
    // Same layout as the bet dialog: the component on a stretched, inactive top object and the
    // visible parts in Body, returned hidden.
    engine::RectTransform::Ensure(top).StretchToParent();
    top.SetActive(false);
    auto& root = Overlay(top, "Body");
    auto& panel = ui::CreatePanel(root, "Panel", "panel_dark", {1300, 760});
    auto& p = panel.sceneObject();
    CreateLocalizedLabel(p, "Title", "lobby_searching", 46, {1000, 80}, {0, 310}, kGold).bold = true;
    auto& m = top.AddComponent<MatchingCanvas>();
    auto& me = PlayerWidgets::CreateProfileImage(p, "OwnPicture", 240, {-360, 40});
    auto& name = ui::CreateLabel(p, "OwnName", "", 36, {420, 60}, {-360, -130}, Color::White());
    name.Fit(engine::TextOverflow::Shrink, 20);
    m.profileImage = me.HandleAs<ProfileImage>();
    m.playerName = name.HandleAs<engine::Label>();
    auto& red = ui::CreatePanel(p, "RedPanel", "button_red", {200, 120});
    // The red panel starts outside the dialog. Its right edge is at -900, while the dialog's left
    // edge is at -650. MatchingCanvas receives a handle to it so that it can be moved.
    red.sceneObject().SetLocalPosition({-1000, 40, 0});
    m.redPanelTransform = red.sceneObject().GetHandle();
    // The two letters are children of the red panel and move with it. They start 300 above and 300
    // below its centre, on slightly different x positions, so they stand side by side once both
    // heights are brought to the same value.
    auto& v = ui::CreateLabel(red.sceneObject(), "V", "V", 60, {80, 80}, {-35, 300}, Color::White());
    auto& s = ui::CreateLabel(red.sceneObject(), "S", "S", 60, {80, 80}, {32, -300}, Color::White());
    v.bold = s.bold = true;
    m.vIcon = v.sceneObject().GetHandle();
    m.sIcon = s.sceneObject().GetHandle();
    auto& column = ui::CreateScrollView(p, "OpponentColumn", {240, 240}, false, true, {360, 40});
    // The content is 880 high behind a window of 240, which leaves 640 units to scroll. It goes
    // into the Content list, in step with the scroll view added to scroolRect below.
    if (auto* content = column.content.Get()) {
        content->SetSizeDelta({240, 880});
        m.Content.push_back(content->sceneObject().GetHandle());
    }
    // Without inertia the column does not drift on after it has been moved, so it stays at the
    // position it was given.
    column.inertia = false;
    m.scroolRect.push_back(column.HandleAs<engine::ScrollRect>());
    for (const char* pic : {"bk_img", "avatar_frame", "crown", "star"}) m.pictures.push_back(engine::LoadSprite(pic));
    auto& time = ui::CreateRect(p, "TimeLabel", {800, 60}, {0, -230});
    auto& timeText = ui::CreateLabel(time, "Text", "", 34, {800, 60}, {0, 0}, kSoft);
    auto& timer = time.AddComponent<MatchingTimer>();
    timer.timeText = timeText.HandleAs<engine::Label>();
    // The timer component sits on this hidden object, so showing the dialog does not wake it. It
    // wakes when the label itself is activated through timeLabel.
    time.SetActive(false);
    m.timeLabel = time.GetHandle();
    m.matchingtimer = timer.HandleAs<MatchingTimer>();
    auto mh = m.HandleAs<MatchingCanvas>();
    auto& cancel = Btn(p, Names::kCancelMatchButton, "button_cancel", {320, 90}, "button_red", {0, -320},
                       Call(mh, &MatchingCanvas::Cancel), 36);
    m.cancelButton = cancel.sceneObject().GetHandle();
    return &top;
}

}  // namespace

// Stores the three builder functions under their template names. Nothing is created here: a
// builder gets its world and parent when its template is instantiated. The names must be the same
// constants that the instantiating code uses.
void RegisterLobbyTemplates() {
    engine::Resources::RegisterTemplate(RoomsAdapter::kItemTemplate, RoomItemTemplate);
    engine::Resources::RegisterTemplate(QuickPlayDialog::kTemplate, BetCanvasTemplate);
    engine::Resources::RegisterTemplate(MatchingCanvas::kTemplate, MatchingTemplate);
}

// -------------------------------------------------------------- main menu

void BuildMainMenuScene(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "SceneCanvas", 0);
    auto& root = canvas.sceneObject();
    root.SetActive(false);  // every component wakes once the scene is wired
    Backdrop(root);
    // The options live on a canvas of their own with order 20, above the scene's 0, so the dialog
    // covers the menu. This canvas is not under root and stays active; the dialog is hidden by its
    // own inactive root.
    auto& overlay = ui::CreateCanvas(world, "OptionsCanvas", 20).sceneObject();
    auto& options = BuildOptions(overlay);
    const TopBar bar = BuildTopBar(root, -620);

    // The controller is a child of the inactive root, so it sleeps through the wiring below and
    // wakes with the rest of the scene. The options and the top bar are built first because Bind
    // needs both.
    auto& controllerObject = world.CreateObject("MainMenuController", &root);
    auto& c = controllerObject.AddComponent<MainMenuController>();
    Bind(c, bar, options);
    auto h = c.HandleAs<MainMenuController>();

    ui::CreateImage(root, "Logo", "logo", {620, 240}, {0, 230});
    auto& rooms = Btn(root, Names::kRoomsButton, "lobby_rooms", {560, 170}, "button_green", {-320, -60},
                      Call(h, &MainMenuController::SelectRoomButton), 56);
    // The buttons of this scene pass -1, 0 or 2 to OptionsButton. In the tab table of BuildOptions
    // 0 is the place of messages and 2 that of settings, while -1 matches no tab.
    auto& two = Btn(root, Names::kTwoPlayerButton, "lobby_twoPlayer", {560, 170}, "button_orange", {320, -60},
                    [h] {
                        if (auto* x = h.Get()) x->OptionsButton(-1);
                    },
                    56);
    // Both ways into a game start disabled, and nothing in this function enables them. The
    // controller gets their handles and has to do so when the lobby is ready.
    rooms.SetInteractable(false);
    two.SetInteractable(false);
    c.SelectRoomBtn = rooms.HandleAs<engine::Button>();
    c.QuickPlayBtn = two.HandleAs<engine::Button>();

    // Named as the store names its own shop button, which the store then
    // leaves out of this scene: one shop button, one name for scripted runs.
    auto& store = ui::CreateButton(root, "ShopButton", "", {300, 100}, "button_yellow", {560, 455});
    store.onClick.Add([] { Services().openShop(); });
    // The caption is the child named "Text" that CreateButton makes. It starts empty and is styled
    // here, and its handle goes to the controller. If the child or its label were absent,
    // storeButtonText would stay unset.
    if (auto* t = store.sceneObject().Find("Text")) {
        if (auto* l = t->GetComponent<engine::Label>()) {
            l->fontSize = 38;
            l->bold = true;
            l->color = Color::FromRgba8(70, 40, 0);
            c.storeButtonText = l->HandleAs<engine::Label>();
        }
    }
    Btn(root, Names::kOptionsButton, "lobby_options", {220, 100}, "button_blue", {840, 455},
        [h] {
            if (auto* x = h.Get()) x->OptionsButton(2);
        },
        32);
    auto& inbox = Btn(root, "InboxButton", "lobby_messages", {260, 90}, "button_purple", {-760, -460},
                      [h] {
                          if (auto* x = h.Get()) x->OptionsButton(0);
                      },
                      32);
    // The unread badge: the count label's grandparent.
    auto& badge = ui::CreateRect(inbox.sceneObject(), "UnreadBadge", {60, 60}, {120, 40});
    auto& badgeImage = ui::CreateImage(badge, "Image", "badge_unread", {60, 60});
    auto& count = ui::CreateLabel(badgeImage.sceneObject(), "Count", "", 30, {60, 60}, {0, 0}, Color::White());
    count.bold = true;
    count.Fit(engine::TextOverflow::Shrink, 10);
    // The badge starts hidden and the count blank. The controller is given the label and not the
    // badge, so inserting or removing a level between them would change which object it finds two
    // parents up.
    badge.SetActive(false);
    c.messageCountText = count.HandleAs<engine::Label>();
    Btn(root, "LeaderboardButton", "lobby_leaderboard", {300, 90}, "button_blue", {-440, -460},
        Call(h, &MainMenuController::OpenLeaderBoardButton), 30);

    auto& online = ui::CreateLabel(root, "OnlineCount", "", 34, {600, 60}, {640, -460}, kSoft,
                                   engine::TextAnchor::MiddleRight);
    online.Fit(engine::TextOverflow::Shrink, 14);
    c.onlineCountText = online.HandleAs<engine::Label>();
    auto& bonus = ui::CreatePanel(root, "DailyBonus", "panel_dark", {560, 110});
    bonus.sceneObject().SetLocalPosition({0, -300, 0});
    CreateLocalizedLabel(bonus.sceneObject(), "Caption", "lobby_dailyBonus", 30, {300, 90}, {-110, 0}, kSoft);
    auto& bonusTime = ui::CreateLabel(bonus.sceneObject(), "Timer", "", 40, {220, 90}, {150, 0}, kGold);
    // The handle is to the whole panel, so the caption and the timer can be shown or hidden
    // together.
    c.dailyBonusContent = bonus.sceneObject().GetHandle();
    c.dailyBonusTimerText = bonusTime.HandleAs<engine::Label>();

    // The dialog canvas is created before the root is activated, so it already exists when the
    // controllers wake.
    Dialogs::CreateDialogCanvas(world);
    root.SetActive(true);
}

// --------------------------------------------------------------- the rooms

void BuildRoomScene(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "SceneCanvas", 0);
    auto& root = canvas.sceneObject();
    // Same rule as in the main menu: nothing under root wakes until the last line, when the
    // controller, the adapter, the cards and their handles are in place.
    root.SetActive(false);
    Backdrop(root);
    auto& overlay = ui::CreateCanvas(world, "OptionsCanvas", 20).sceneObject();
    auto& options = BuildOptions(overlay);
    // Both dialogs share the overlay canvas. This one is built second and so lies above the
    // options if both are open.
    auto& create = BuildCreateTable(overlay);
    const TopBar bar = BuildTopBar(root, -420);

    auto& controllerObject = world.CreateObject("SelectRoomController", &root);
    auto& c = controllerObject.AddComponent<SelectRoomController>();
    Bind(c, bar, options);
    c.createTableDialog = create.HandleAs<CreateTableDialog>();
    auto h = c.HandleAs<SelectRoomController>();

    auto& back = Btn(root, Names::kBackButton, "lobby_back", {200, 100}, "button_red", {-830, 455},
                     Call(h, &SelectRoomController::BackButton), 34);
    c.mainMenuButton = back.sceneObject().GetHandle();

    auto& jackpot = ui::CreatePanel(root, "Jackpot", "jackpot_bg", {360, 100});
    jackpot.sceneObject().SetLocalPosition({565, 455, 0});
    auto& jackpotCounter = ui::CreateRect(jackpot.sceneObject(), "Counter", {150, 40}, {0, 0});
    // Doubling the 150 by 40 counter makes it 300 by 80, which fits the 360 by 100 jackpot panel.
    jackpotCounter.SetLocalScale({2, 2, 1});
    c.displayJackpot = jackpotCounter.AddComponent<SplitFlapDisplay>().HandleAs<SplitFlapDisplay>();
    Btn(root, Names::kOptionsButton, "lobby_options", {200, 100}, "button_blue", {870, 455},
        [h] {
            if (auto* x = h.Get()) x->OptionsButton(2);
        },
        30);

    // Room pages.
    auto& pv = ui::CreatePageView(root, "RoomPages", {900, 130}, {0, 320});
    // The adapter sits on the page view and gets two things: the content object that holds the
    // room items, and the page view itself. The content handle is used unchecked, so this relies
    // on CreatePageView having made its content.
    auto& adapter = pv.sceneObject().AddComponent<RoomsAdapter>();
    adapter.container = pv.content.Get()->sceneObject().GetHandle();
    adapter.horizontalSlider = pv.HandleAs<engine::PageView>();
    // This is how the controller learns of a new room. The event passes the page number, and it is
    // raised when a page change has ended, not while the pages are still moving.
    pv.onPageChangeEnded.Add([h](int page) {
        if (auto* x = h.Get()) x->OnRoomSelectedEnd(page);
    });
    c.roomsAdapter = adapter.HandleAs<RoomsAdapter>();
    auto ph = pv.HandleAs<engine::PageView>();
    // The arrows drive the page view and do not call the controller. They hold a handle to the
    // page view, like the other press handlers.
    ui::CreateButton(root, Names::kPreviousRoomButton, "<", {110, 110}, "button_blue", {-520, 320}).onClick.Add([ph] {
        if (auto* p = ph.Get()) p->PreviousPage();
    });
    ui::CreateButton(root, Names::kNextRoomButton, ">", {110, 110}, "button_blue", {520, 320}).onClick.Add([ph] {
        if (auto* p = ph.Get()) p->NextPage();
    });

    // The table-card carousel: cards 2, 0, 1 from left to right.
    auto& scroll = ui::CreateScrollView(root, "TableBoards", {1920, 660}, true, false, {0, -90});
    auto* content = scroll.content.Get();
    // Anchors and pivot are centred, so an anchored position of zero puts the middle of the
    // content in the middle of the view. The content is three pages wide, which makes the middle
    // page the one on show at the start.
    content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    content->SetPivot({0.5f, 0.5f});
    content->SetSizeDelta({3 * UI_NewTableBoardInfinityScroll::kPage, 660});
    content->SetAnchoredPosition({0, 0});
    scroll.decelerationRate = 0.01f;
    auto& holder = content->sceneObject();
    auto& displayerObject = world.CreateObject("TableBoardsDisplayer", &root);
    auto& displayer = displayerObject.AddComponent<TableBoardsDisplayer>();
    displayer.tableBoardsHolder = holder.GetHandle();
    // The cards are created from left to right, so sibling order is 2, 0, 1, while the first
    // number is the card's slot in the displayer's arrays. Slot 0 is therefore the centre card at
    // the start, with 1 to its right and 2 to its left.
    BuildCard(holder, 2, -UI_NewTableBoardInfinityScroll::kPage, displayer);
    BuildCard(holder, 0, 0, displayer);
    BuildCard(holder, 1, UI_NewTableBoardInfinityScroll::kPage, displayer);
    // Added after the content has been sized and the three cards are in place. Its kPage is also
    // the distance between the cards, so the spacing and the scroll step come from one constant.
    scroll.sceneObject().AddComponent<UI_NewTableBoardInfinityScroll>();
    c.tableBoardsScrollRectRef = scroll.HandleAs<engine::ScrollRect>();
    c.tableBoards = displayer.HandleAs<TableBoardsDisplayer>();

    Btn(root, Names::kRefreshButton, "lobby_refresh", {340, 90}, "button_blue", {-760, -470},
        Call(h, &SelectRoomController::RefreshRoomTables), 32);
    auto& createButton = Btn(root, Names::kCreateTableButton, "lobby_createTable", {360, 90}, "button_green", {0, -470},
                             Call(h, &SelectRoomController::OpenCreateTableDialog), 32);
    c.createTableButton = createButton.HandleAs<engine::Button>();
    Btn(root, Names::kTwoPlayerButton, "lobby_twoPlayer", {300, 90}, "button_orange", {760, -470},
        [h] {
            if (auto* x = h.Get()) x->OptionsButton(-1);
        },
        32);

    // As in the main menu, the dialog canvas comes first and waking the scene is the final step.
    // Wiring added after SetActive would come too late for components that read their fields on
    // waking.
    Dialogs::CreateDialogCanvas(world);
    root.SetActive(true);
}

}  // namespace Lobby::Ui
