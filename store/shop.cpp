/*
 * Builds the shop in code and runs it: a hidden panel with a chip tab and a VIP tab, opened and
 * closed by a button or by bus events. RegisterShopTemplates has to run before the lists are
 * filled, because rows and dialogs are created by template name; BuildShop then links one scene's
 * objects through handles. When a tab's area is enabled, its panel asks PurchaseAssistant for
 * products, waits for onItemsFetched if there are none yet, and builds its rows once. A click on a
 * row sends the product id back to PurchaseAssistant, on iPhone through a terms dialog for VIP
 * packs. Button handlers capture handles, so a press after the target is destroyed does nothing.
 */
#include "store/shop.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/util/utils.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "platform/platform.hpp"
#include "store/purchase_assistant.hpp"
#include "store/store_text.hpp"

namespace Store {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using nlohmann::json;
namespace Events = Observer::CustomEvents;

// The height also sizes the container of the ordinary chip rows in BuildShop, so rows and
// container stay equally tall when it changes.
constexpr Vec2 kChipRowSize{300, 470};
constexpr Vec2 kVipRowSize{760, 150};
constexpr int kDescriptionLabels = 5;
const Color kGold = Color::FromRgba8(255, 214, 92);

// With no user loaded the answer is false, so VIP rows stay open for purchase until a user is
// known to be VIP.
bool OwnUserIsVip() {
    const auto& user = Variables::Get().user;
    return user && user->isVip;
}

// A missing key and a null both give an empty string. Values that are not strings come back as
// their JSON text, so an id of 12 reads "12" whether it was sent as a number or as a string, and
// callers can compare text only.
std::string TextOf(const json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A label that is gone or was never built is skipped, so callers need not know which labels a row
// has; chip rows, for one, have no detail label.
void SetLabel(const engine::Handle<engine::Label>& h, std::string text) {
    if (auto* l = h.Get()) l->SetText(std::move(text));
}

// Draws a round picture from shapes, so no image file is needed. PurchaseCanvas finds these
// pictures by name, so the name has to equal the "img" value of the catalogue entries that use it.
engine::SpritePtr Picture(std::string name, Color top, Color bottom, std::string caption) {
    engine::SpriteRecipe r;
    engine::SpriteShape disc;
    disc.kind = engine::SpriteShape::Kind::Ellipse;
    disc.fill = engine::SpriteShape::Fill::Radial;
    disc.color = top;
    disc.color2 = bottom;
    r.shapes.push_back(disc);
    // The ring starts as a copy of the disc and keeps its ellipse kind; only the fill, colour and
    // stroke width are changed.
    engine::SpriteShape ring = disc;
    ring.fill = engine::SpriteShape::Fill::Solid;
    ring.color = Color(1, 1, 1, 0.6f);
    ring.strokeWidth = 8;
    r.shapes.push_back(ring);
    engine::SpriteShape label;
    label.kind = engine::SpriteShape::Kind::Text;
    label.text = std::move(caption);
    label.color = Color::White();
    label.textHeight = 0.3f;
    r.shapes.push_back(label);
    return engine::Sprite::FromRecipe(std::move(name), {200, 200}, std::move(r));
}

// The price on a button-like plate (the whole row is the button); the
// template's text stays until the store gives a price.
engine::Handle<engine::Label> PriceTag(SceneObject& row, std::string_view sprite, Vec2 size, Vec2 position) {
    auto& plate = engine::ui::CreatePanel(row, "Price", sprite, size, position);
    auto& text = engine::ui::CreateLabel(plate.sceneObject(), "Text", "SATIN AL", 40, size, {0, 0});
    text.bold = true;
    return text.HandleAs<engine::Label>();
}

// A chip or VIP row: picture, title, price and, for VIP rows, the
// description and the grey cover.
SceneObject* BuildRow(engine::World& world, SceneObject* parent, const char* name, bool vip, bool advantage) {
    // CreateRect takes the size itself. A row without a parent is made straight in the world, so
    // the next statement has to ensure its RectTransform and size it.
    auto& root = parent ? engine::ui::CreateRect(*parent, name, vip ? kVipRowSize : kChipRowSize)
                        : world.CreateObject(name);
    if (!parent) engine::RectTransform::Ensure(root).SetSizeDelta(vip ? kVipRowSize : kChipRowSize);
    auto& bg = root.AddComponent<engine::Image>();
    bg.SetSprite(engine::SpriteLibrary::Instance().Get(advantage ? "panel_light" : "panel"));
    bg.type = engine::ImageType::Sliced;
    if (advantage) bg.color = Color::FromRgba8(255, 236, 170);
    auto& button = root.AddComponent<engine::Button>();
    auto& row = root.AddComponent<PurchaseItemInScroll>();
    row.button = button.HandleAs<engine::Button>();
    const auto h = row.HandleAs<PurchaseItemInScroll>();
    // Click reads the row's stored action at press time, so the button can be wired here, before
    // SetProps or SetFields has given the row a product.
    button.onClick.Add([h] { if (auto* r = h.Get()) r->Click(); });

    const Color ink = advantage ? Color::FromRgba8(40, 40, 60) : Color::White();
    if (!vip) {
        row.frontImage = engine::ui::CreateImage(root, "Picture", "chips_small", {190, 190}, {0, 90}).HandleAs<engine::Image>();
        row.textItem =
            engine::ui::CreateLabel(root, "Title", "", 40, {280, 60}, {0, -40}, ink).Fit(engine::TextOverflow::Shrink, 16).HandleAs<engine::Label>();
        row.priceText = PriceTag(root, "button_green", {240, 80}, {0, -170});
        if (advantage)
            engine::ui::CreateLabel(root, "AdvantageBadge", "AVANTAJLI", 30, {260, 44}, {0, 205},
                                    Color::FromRgba8(200, 40, 60)).bold = true;
    } else {
        row.frontImage = engine::ui::CreateImage(root, "Picture", "vip_crown", {120, 120}, {-300, 0}).HandleAs<engine::Image>();
        row.textItem = engine::ui::CreateLabel(root, "Title", "", 40, {380, 56}, {-20, 30}, ink,
                                               engine::TextAnchor::MiddleLeft).Fit(engine::TextOverflow::Shrink, 16).HandleAs<engine::Label>();
        row.itemDetail = engine::ui::CreateLabel(root, "Detail", "", 28, {380, 50}, {-20, -30}, ink,
                                                 engine::TextAnchor::MiddleLeft).Fit(engine::TextOverflow::Shrink, 14).HandleAs<engine::Label>();
        row.priceText = PriceTag(root, "button_orange", {200, 80}, {260, 0});
        auto& cover = engine::ui::CreateImage(root, "DisableImage", "", kVipRowSize, {0, 0}, Color(0.3f, 0.3f, 0.3f, 0.6f));
        // The cover starts hidden and EnableVipClick switches it. Chip rows get no cover, and
        // EnableVipClick relies on that to leave them alone.
        cover.sceneObject().SetActive(false);
        row.disableImage = cover.sceneObject().GetHandle();
    }
    return &root;
}

// A template builder takes just a world and a parent, so each combination of the two flags in use
// needs a function of its own.
SceneObject* BuildChipRow(engine::World& w, SceneObject* p) { return BuildRow(w, p, "PurchaseItem", false, false); }
SceneObject* BuildAdvantageRow(engine::World& w, SceneObject* p) { return BuildRow(w, p, "AdvantageItem", false, true); }
SceneObject* BuildVipRow(engine::World& w, SceneObject* p) { return BuildRow(w, p, "VipItem", true, false); }

SceneObject* BuildConfirmSubscription(engine::World& world, SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<ConfirmSubscriptionDialog>(world, parent, ConfirmSubscriptionDialog::kTemplate, 0.5f);
    auto* dialog = parts.root->GetComponent<ConfirmSubscriptionDialog>();
    const auto h = dialog->HandleAs<ConfirmSubscriptionDialog>();
    Dialogs::Header(*parts.panel, "VIP ÜYELİK", "vipPanel_title");
    // The text starts empty because price and terms are known only when a row calls Init on the
    // finished dialog.
    dialog->text = Dialogs::Message(*parts.panel, "", {}, 300, 40).HandleAs<engine::Label>();
    Dialogs::ButtonAt(*parts.panel, "ConfirmButton", "ONAYLA", "button_green", -200,
                      [h] { if (auto* d = h.Get()) d->ConfirmButton(); }, "confirmSubscription_confirm");
    Dialogs::ButtonAt(*parts.panel, "PrivacyButton", "GİZLİLİK", "button_blue", 200,
                      [h] { if (auto* d = h.Get()) d->GoToLink(); }, "confirmSubscription_privacy");
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildWelcomeVip(engine::World& world, SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<WelcomeVipDialog>(world, parent, WelcomeVipDialog::kTemplate, 1);
    auto* dialog = parts.root->GetComponent<WelcomeVipDialog>();
    const auto h = dialog->HandleAs<WelcomeVipDialog>();
    auto& body = Dialogs::BodyOf(*parts.panel);
    engine::ui::CreateImage(parts.panel->sceneObject(), "Crown", "vip_crown", {160, 160}, {0, 170});
    Dialogs::Header(*parts.panel, "VIP'E HOŞ GELDİN!", "welcomeVip_title");
    Dialogs::Message(*parts.panel, "Artık VIP üyesin: masa kurabilir ve profil rozetini seçebilirsin.",
                     "welcomeVip_message", 200, 0);
    Dialogs::ButtonAt(*parts.panel, "OkButton", "TAMAM", "button_green", 0,
                      [h] { if (auto* d = h.Get()) d->OkButton(); }, "MinimumLevelRequiredDialog_buttonText");
    auto& fx = engine::ui::CreateRect(body, "Particles", {1040, 600});
    // The particle object is built inactive and with playOnAwake off, so the effect waits for
    // WelcomeVipDialog::Start, which undoes both.
    fx.SetActive(false);
    auto& ps = fx.AddComponent<engine::ParticleSystem>();
    ps.playOnAwake = false;
    dialog->pS = ps.HandleAs<engine::ParticleSystem>();
    parts.root->SetActive(true);
    return parts.root;
}

// A tab: a panel with a toggle whose mark is a golden underline.
engine::Toggle& Tab(SceneObject& parent, const char* name, const char* text, const char* key, float x) {
    auto& bg = engine::ui::CreatePanel(parent, name, "panel_dark", {360, 90}, {x, 370});
    auto& caption = engine::ui::CreateLabel(bg.sceneObject(), "Caption", text, 44, {340, 80}, {0, 0}, Color::White());
    caption.bold = true;
    Dialogs::Localize(caption, key);
    auto& mark = engine::ui::CreateImage(bg.sceneObject(), "Mark", "", {300, 8}, {0, -40}, kGold);
    auto& toggle = bg.sceneObject().AddComponent<engine::Toggle>();
    toggle.graphic = mark.HandleAs<engine::Graphic>();
    // Also a button, so that scripted runs can press the tab by name.
    const auto th = toggle.HandleAs<engine::Toggle>();
    // A press through this button only ever turns the tab on, so pressing the open tab again
    // leaves it open. Turning the other tab off is the job of the ToggleGroup that BuildShop
    // assigns to both.
    bg.sceneObject().AddComponent<engine::Button>().onClick.Add([th] { if (auto* t = th.Get()) t->SetIsOn(true); });
    return toggle;
}

}  // namespace

// ------------------------------------------------------------ canvas

void PurchaseCanvas::Awake() {
    // A second canvas fails the claim and keeps live_ unset. Start and OnDestroy test that flag,
    // so the loser does not release the slot that belongs to the first one.
    if (!slot_.Claim(*this, engine::SingletonMode::Unique)) return;
    live_ = true;
    // RegisterShopTemplates stores the sheet under this same folder name. It has to do so before
    // this runs, or GetSpriteByName has nothing to search.
    purchaseSprites = engine::SpriteLibrary::Instance().Sheet(kSpriteFolder);
}

void PurchaseCanvas::OnDestroy() {
    if (live_) slot_.Release(*this);
}

void PurchaseCanvas::Start() {
    if (!live_) return;
    const auto gateway = Network::SocketController::getInstance().connectedGame();
    // The promotion code button is visible only when a game is connected and its sp is set;
    // without a connection it is hidden. The state is read once here, so a later connection does
    // not bring the button back.
    if (auto* sp = spButton.Get()) sp->SetActive(gateway && gateway->sp);
}

// Exactly one area ends up active. Activating an area also runs its panel's OnEnable, which is
// what loads and builds that list.
void PurchaseCanvas::ShowArea(bool chips) {
    if (auto* kq = areaKq.Get()) kq->SetActive(chips);
    if (auto* vip = areaVip.Get()) vip->SetActive(!chips);
}

void PurchaseCanvas::KQButton() { ShowArea(true); }
void PurchaseCanvas::VIPButton() { ShowArea(false); }

// For callers other than the tabs themselves. Setting the toggles without notification moves the
// marks but keeps onValueChanged from calling KQButton a second time; both toggles are set by hand
// so that the marks agree with the area shown.
void PurchaseCanvas::KQButtonForOtherScript() {
    KQButton();
    if (auto* t = kqButton.Get()) t->SetIsOnWithoutNotify(true);
    if (auto* t = vipButton.Get()) t->SetIsOnWithoutNotify(false);
}

void PurchaseCanvas::VIPButtonForOtherScript() {
    VIPButton();
    if (auto* t = kqButton.Get()) t->SetIsOnWithoutNotify(false);
    if (auto* t = vipButton.Get()) t->SetIsOnWithoutNotify(true);
}

void PurchaseCanvas::SpButtonClick() {
    auto* dialog = engine::Resources::Instantiate("FizzoDialog", &sceneObject());
    // Instantiate gives null here when no such template is registered. The shop then stays open,
    // because the line that hides it is not reached.
    if (!dialog) {
        spdlog::info("Promotion codes are not built in this client");
        return;
    }
    if (auto* popup = dialog->GetComponent<PopUp>()) popup->Show();
    if (auto* host = DialogController::OfDialogCanvas()) host->AddDialog(*dialog);
    // This component sits on the shop panel itself, so the whole shop closes, and
    // TogglePurchasePanel::IsShown, which reads the same object, reports it as hidden.
    sceneObject().SetActive(false);
}

// Linear search by exact name that skips null entries. It returns null when nothing matches, which
// SetProps takes as a sign to keep the picture the row already has.
engine::SpritePtr PurchaseCanvas::GetSpriteByName(const std::string& spriteName) const {
    for (const auto& s : purchaseSprites)
        if (s && s->name == spriteName) return s;
    return nullptr;
}

// ------------------------------------------------------------ visibility

void TogglePurchasePanel::Awake() {
    // Same claim rule as in PurchaseCanvas: the instance that loses keeps live_ unset and stays
    // passive.
    if (!slot_.Claim(*this, engine::SingletonMode::Unique)) return;
    live_ = true;
}

void TogglePurchasePanel::OnDestroy() {
    if (live_) slot_.Release(*this);
}

void TogglePurchasePanel::Start() {
    // Only the instance that owns the slot listens, so one open or close event is not handled by
    // two toggles.
    if (live_) AddObservers();
}

void TogglePurchasePanel::AddObservers() {
    auto& bus = Observer::ObserverCenter::Get();
    bus.AddObserver(Events::CLOSE_PURCHASE_PANEL_EVENT, *this);
    bus.AddObserver(Events::OPEN_PURCHASE_PANEL_EVENT, *this);
}

void TogglePurchasePanel::Notify(const std::string& key, const Observer::EventData&) {
    if (key == Events::OPEN_PURCHASE_PANEL_EVENT)
        Show();
    else if (key == Events::CLOSE_PURCHASE_PANEL_EVENT)
        Hide();
}

// Reads the panel's own active flag, not that of its parents. A panel that no longer exists counts
// as hidden.
bool TogglePurchasePanel::IsShown() const {
    auto* panel = goPurchasePanel.Get();
    return panel && panel->activeSelf();
}

// The click sound plays for opening and closing alike, but analytics are sent only on opening. Bus
// events and ShopTabs::ShowOnTab call Show directly, so those openings are not counted as button
// presses. A press in the game scene is reported by both analytics calls, elsewhere just by the
// second.
void TogglePurchasePanel::TogglePanel() {
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlayButtonClickSound();
    if (IsShown()) {
        Hide();
        return;
    }
    Show();
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    if (world().activeScene().name == DataHolders::Constants::GAME_SCENE) analytics.GameplayMarketButtonPressedCount();
    analytics.marketButtonClickLOGGER();
}

void TogglePurchasePanel::Show() {
    if (auto* panel = goPurchasePanel.Get()) panel->SetActive(true);
}

void TogglePurchasePanel::Hide() {
    if (auto* panel = goPurchasePanel.Get(); panel && panel->activeSelf()) panel->SetActive(false);
}

void ShopChipCounter::Start() { AddObservers(); }

void ShopChipCounter::AddObservers() { Observer::ObserverCenter::Get().AddObserver(Events::UPDATE_MONEY, *this); }

// Puts the current balance on the display with no roll each time the counter appears. This also
// sets shownMoney, the base from which Notify computes its next difference. Without a user the
// balance is 0.
void ShopChipCounter::OnEnable() {
    const auto& user = Variables::Get().user;
    shownMoney = user ? user->money : 0;
    if (auto* d = display.Get()) d->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, shownMoney);
}

void ShopChipCounter::Notify(const std::string& key, const Observer::EventData& response) {
    auto* m = response.As<Records::MoneyResponse>();
    // A response of another type yields null from As and is dropped, as is a balance equal to the
    // one shown, so a repeated message starts no roll.
    if (key != Events::UPDATE_MONEY || !m || m->money == shownMoney) return;
    // The difference is signed: going from 1000 to 1500 passes 1500 and 500 to UpdateKQ, going
    // from 1500 to 1200 passes 1200 and -300.
    const int64_t difference = m->money - shownMoney;
    // Updated even when the display is hidden and no roll follows. The next OnEnable then draws
    // the full balance afresh, so the skipped roll leaves no stale number.
    shownMoney = m->money;
    if (auto* d = display.Get(); d && d->sceneObject().activeInHierarchy()) {
        d->UpdateKQ(m->money, difference, 0);
        // Counts only the changes that were really animated, not those received while the display
        // was hidden.
        ++rolls;
    }
}

void ShopTabs::ShowOnTab(Shop::ShopTab tab) {
    auto* toggle = TogglePurchasePanel::instance();
    if (!toggle) {
        spdlog::info("This scene has no shop");
        return;
    }
    // Show goes first because the canvas sits on the hidden panel and claims its slot in its own
    // Awake; main() is asked for only after the panel has been activated.
    toggle->Show();
    if (auto* canvas = PurchaseCanvas::main()) {
        if (tab == Shop::ShopTab::Vip)
            canvas->VIPButtonForOtherScript();
        else
            canvas->KQButtonForOtherScript();
    }
}

// ------------------------------------------------------------ chip list

void KQPanel::OnEnable() {
    // The subscription is made before any load is started, so a fetch that finishes at once is not
    // missed. The callback captures this, which holds because OnDisable drops the subscription.
    fetched_ = engine::DelegateSubscription<>(&PurchaseAssistant::onItemsFetched, PurchaseAssistant::onItemsFetched.Add([this] {
        if (auto* m = PurchaseAssistant::main()) Build(m->GetProducts());
    }));
    auto* manager = PurchaseAssistant::main();
    if (!manager) return;
    // An empty optional means that nothing has been fetched yet. A fetched list with no entries
    // still counts as a result and goes to Build.
    if (auto products = manager->GetProducts()) {
        Build(products);
    } else {
        // Either tab starts both loads, in opposite order: the chip panel calls Init first, the
        // VIP panel InitVip first. The rows then come from the onItemsFetched callback.
        manager->Init();
        manager->InitVip();
    }
}

// Needed on every hide: the callback holds a plain this pointer, and a hidden panel should not
// build rows. OnEnable subscribes again and reads whatever arrived in between.
void KQPanel::OnDisable() { fetched_.Reset(); }

// Can be reached both from OnEnable and from each fetch, so isReady keeps the rows from being
// added twice. An absent catalogue, or one that is not an array, leaves isReady unset and a later
// fetch can try again; an empty array sets it, and later catalogues are then ignored.
void KQPanel::Build(const std::optional<json>& catalogue) {
    if (!catalogue || !catalogue->is_array() || isReady) return;
    auto* container = containerKq.Get();
    if (!container) return;
    for (size_t i = 0; i < catalogue->size(); ++i) {
        const auto& item = (*catalogue)[i];
        if (!item.is_object()) continue;
        // A number 0 and the string "0" both read as "0" and keep the item, as does an absent
        // field. Any other value hides it.
        if (item.contains("is_hidden") && TextOf(item, "is_hidden") != "0") continue;
        const auto type = item.find("type");
        if (type == item.end() || !type->is_object() || TextOf(*type, "name") != "kq_pack") continue;
        SceneObject* row;
        if (TextOf(item, "the_most") == "advantage") {
            row = engine::Resources::Instantiate("AdvantageItem", container->parent());
            // Advantage rows go beside the container, not into it, so they scroll with the
            // ordinary rows but stay ahead of them. Each new one takes the first place, which
            // reverses their order: A followed by B in the catalogue gives B, A, then the
            // container.
            if (row) row->SetAsFirstSibling();
        } else {
            row = engine::Resources::Instantiate("PurchaseItem", container);
            // The new row is already among the children, so the size is at least 1 and the
            // subtraction cannot wrap. i also counts skipped entries and therefore has to be
            // capped: if entry 0 is hidden, entry 1 gets min(1, 0) = 0 and entry 2 gets min(2, 1)
            // = 1.
            if (row) row->SetSiblingIndex(static_cast<int>(std::min(i, container->children().size() - 1)));
        }
        if (!row) continue;
        // The number is the position in the catalogue, not in the list, so names have gaps where
        // entries were skipped.
        row->SetName("kq_pack_" + std::to_string(i));
        if (auto* rt = row->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
        row->SetLocalScale({1, 1, 1});
        if (auto* r = row->GetComponent<PurchaseItemInScroll>()) r->SetProps(item);
    }
    isReady = true;
}

// ------------------------------------------------------------ VIP list

void VipPanel::Start() { AddObservers(); }

void VipPanel::AddObservers() { Observer::ObserverCenter::Get().AddObserver(Events::VIP_STATUS_UPDATE, *this); }

void VipPanel::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != Events::VIP_STATUS_UPDATE) return;
    auto* v = response.As<Records::VipStatusUpdateResponse>();
    auto* container = containerVip.Get();
    if (!v || !container) return;
    for (const auto& child : container->children())
        if (child->activeInHierarchy())
            if (auto* r = child->GetComponent<PurchaseItemInScroll>()) r->EnableVipClick(v->isVip);
}

void VipPanel::OnEnable() {
    // Works like the chip panel's subscription: made before loading starts, dropped in OnDisable
    // because it captures this.
    fetched_ = engine::DelegateSubscription<>(&PurchaseAssistant::onItemsFetched, PurchaseAssistant::onItemsFetched.Add([this] {
        if (auto* m = PurchaseAssistant::main()) Build(m->GetSubscriptionProducts());
    }));
    auto* manager = PurchaseAssistant::main();
    if (!manager) return;
    if (auto packs = manager->GetSubscriptionProducts()) {
        Build(packs);
    } else {
        manager->InitVip();
        manager->Init();
    }
}

void VipPanel::OnDisable() { fetched_.Reset(); }

void VipPanel::Build(const std::optional<std::vector<Records::SubscriptionPack>>& packs) {
    if (!packs || isReady) return;
    auto* container = containerVip.Get();
    auto* manager = PurchaseAssistant::main();
    // The manager is required here as well as the packs, because the benefit lines and the footer
    // come from it. Leaving early keeps isReady unset, so the next fetch or opening tries again.
    if (!container || !manager) return;
    std::string footer;
    // The benefit lines are the return value; the footer is written through the reference
    // argument.
    const auto lines = manager->GetVipDetails(footer);
    // Lines beyond the last label are not shown.
    for (size_t k = 0; k < lines.size() && k < descriptions.size(); ++k) SetLabel(descriptions[k], lines[k]);
    SetLabel(footerText, footer);
    for (const auto& pack : *packs) {
        auto* row = engine::Resources::Instantiate("VipItem", container);
        if (!row) continue;
        row->SetName(pack.text);
        if (auto* rt = row->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
        row->SetLocalScale({1, 1, 1});
        if (auto* r = row->GetComponent<PurchaseItemInScroll>()) r->SetFields(pack);
    }
    isReady = true;
}

// ------------------------------------------------------------ rows

void PurchaseItemInScroll::Awake() {
    // Finds the button on the row's own object, the same one whose handle BuildRow stores, so
    // either order of the two gives the same result.
    if (auto* b = sceneObject().GetComponent<engine::Button>()) button = b->HandleAs<engine::Button>();
}

// Refreshes the cover whenever the row appears, which makes up for VIP updates that arrived while
// it was hidden.
void PurchaseItemInScroll::OnEnable() { EnableVipClick(OwnUserIsVip()); }

void PurchaseItemInScroll::Click() {
    // A row that has not been given a product yet has no action, and a click on it is ignored.
    if (onClick_) onClick_();
}

// Fills a chip row from one catalogue entry. An absent text, picture or price leaves the
// template's own content in place; a text that is present but null clears the title.
void PurchaseItemInScroll::SetProps(const json& props) {
    if (props.contains("text")) SetLabel(textItem, TextOf(props, "text"));
    const std::string img = TextOf(props, "img");
    if (!img.empty()) {
        auto* canvas = PurchaseCanvas::main();
        auto sprite = canvas ? canvas->GetSpriteByName(img) : nullptr;
        // A name the folder does not have keeps the template's picture.
        if (auto* image = frontImage.Get(); image && sprite) {
            image->SetSprite(sprite);
            // Replaces the 190 by 190 box from BuildRow with the sprite's own size, so the picture
            // is not stretched.
            image->SetNativeSize();
        }
    }
    const std::string price = TextOf(props, "price");
    if (!price.empty()) SetLabel(priceText, price);
    const std::string id = TextOf(props, "id");
    // The id is copied into the action because the JSON entry need not outlive this call. The
    // assistant is looked up at click time, so a click without one does nothing.
    onClick_ = [id] {
        if (auto* m = PurchaseAssistant::main()) m->PurchaseItem(id);
    };
}

void PurchaseItemInScroll::SetFields(const Records::SubscriptionPack& pack) {
    const auto h = HandleAs<PurchaseItemInScroll>();
    // The row stores this action in itself and reaches itself through a handle. onClick_ below
    // goes through vipItemSelected at click time, so replacing that member changes what a click
    // does.
    vipItemSelected = [h] { if (auto* r = h.Get()) r->BuyButton(); };
    SetLabel(textItem, pack.text);
    // An empty price keeps the "SATIN AL" text that PriceTag put on the plate.
    if (!pack.price.empty()) SetLabel(priceText, pack.price);
    SetLabel(itemDetail, pack.description_text);
    period = pack.period;
    // OnEnable can run before the row is filled in, so the state is applied again here with the
    // current user.
    EnableVipClick(OwnUserIsVip());
    // BuyButton does nothing until this copy is set, and it takes the id and the price from it.
    item = pack;
    onClick_ = [h] { if (auto* r = h.Get(); r && r->vipItemSelected) r->vipItemSelected(); };
}

// For a VIP user the cover goes on and the button stops responding; otherwise the reverse. Chip
// rows have no cover and return early, so chips can be bought by VIP users too.
void PurchaseItemInScroll::EnableVipClick(bool isVip) {
    auto* cover = disableImage.Get();
    if (!cover) return;
    cover->SetActive(isVip);
    if (auto* b = button.Get()) b->SetInteractable(!isVip);
}

// Outside iPhone the purchase starts at once. On iPhone the price and terms are shown first, and
// the purchase is started by the dialog's ConfirmButton instead.
void PurchaseItemInScroll::BuyButton() {
    if (!item) return;
    const std::string id = std::to_string(item->id);
    if (platform::Platform::Device().Platform() != platform::RuntimePlatform::IPhonePlayer) {
        if (auto* m = PurchaseAssistant::main()) m->PurchaseItem(id);
        return;
    }
    // Keeps repeated clicks from stacking dialogs. The IsDestroyed test is there because a handle
    // may still resolve to a dialog already marked as destroyed, which must not block a new one.
    if (auto* open = termsDialog.Get(); open && !open->IsDestroyed()) return;
    auto* o = CreateOnDialogCanvas(ConfirmSubscriptionDialog::kTemplate);
    auto* dialog = o ? o->GetComponent<ConfirmSubscriptionDialog>() : nullptr;
    if (!dialog) return;
    termsDialog = o->GetHandle();
    std::string terms;
    if (auto* m = PurchaseAssistant::main()) {
        const auto t = m->GetSubscriptionTerms();
        // The period has to match one of these two texts exactly; with any other period the dialog
        // opens with empty terms.
        if (period == "1 month") terms = t.monthlyTerms;
        else if (period == "1 week") terms = t.weeklyTerms;
    }
    // Init precedes the animation so that the text and the id are in place before the dialog can
    // be seen or confirmed.
    dialog->Init(id, item->price, terms);
    dialog->ShowWithScaleAnimation2();
}

// ------------------------------------------------------------ dialogs

void ConfirmSubscriptionDialog::Init(const std::string& id, const std::string& price, const std::string& terms) {
    std::string shown = terms;
    // Replaces each "{price}" marker, which is 7 characters long. The search resumes behind the
    // inserted price, so a price that itself held the marker could not cause an endless loop. With
    // a price of "9.99" and a marker at 0, the next search starts at 4.
    for (size_t at = shown.find("{price}"); at != std::string::npos; at = shown.find("{price}", at + price.size()))
        shown.replace(at, 7, price);
    if (auto* l = text.Get()) l->SetText(shown);
    _id = id;
}

void ConfirmSubscriptionDialog::ConfirmButton() {
    // The dialog is still there while it animates out, so without this test a second press in that
    // time would start the purchase twice.
    if (IsClosing()) return;
    if (auto* m = PurchaseAssistant::main()) m->PurchaseItem(_id);
    DismissWithScaleAnimation();
}

// Opens the privacy page and leaves the dialog as it is, so the user can still confirm afterwards.
void ConfirmSubscriptionDialog::GoToLink() {
    Utils::OpenUrl(DataHolders::Constants::PRIVACY_POLICY());
}

void WelcomeVipDialog::Start() {
    auto* ps = pS.Get();
    if (!ps) return;
    // The object was built inactive and has to be activated before Play. If activation already
    // started the effect, it is not started again.
    ps->sceneObject().SetActive(true);
    if (!ps->isPlaying()) ps->Play();
}

void WelcomeVipDialog::OkButton() {
    if (!IsClosing()) DismissWithScaleAnimation();
}

// ------------------------------------------------------------ scene

void BuildShop(engine::World& world, engine::Vec2 anchor, engine::Vec2 position) {
    // The toggle lives on an object that stays active, so that it hears the
    // bus while the shop is hidden.
    auto& toggleObject = world.CreateObject("TogglePurchasePanel");
    auto& toggle = toggleObject.AddComponent<TogglePurchasePanel>();
    // The shop button and the close button both capture this handle, not a reference, since they
    // live on other objects than the toggle.
    const auto th = toggle.HandleAs<TogglePurchasePanel>();

    // A scene with a shop button of its own (the main menu's) keeps it; the
    // others get this one.
    if (!world.Find(kShopButton)) {
        auto& buttonCanvas = engine::ui::CreateCanvas(world, "ShopButtonCanvas", 30);
        auto& shopButton = engine::ui::CreateButton(buttonCanvas.sceneObject(), kShopButton, "MAĞAZA", {260, 100},
                                                    "button_orange", {0, 0});
        auto& shopRt = *shopButton.sceneObject().GetComponent<engine::RectTransform>();
        // With both anchors at the same point the button keeps its size, and position is an offset
        // from that point of the canvas.
        shopRt.SetAnchors(anchor, anchor);
        shopRt.SetAnchoredPosition(position);
        if (auto* t = shopButton.sceneObject().Find("Text")) Dialogs::Localize(*t->GetComponent<engine::Label>(), "store");
        shopButton.onClick.Add([th] { if (auto* t = th.Get()) t->TogglePanel(); });
    }

    auto& canvas = engine::ui::CreateCanvas(world, "PurchaseCanvasRoot", 40);
    auto& panel = engine::ui::CreateStretched(canvas.sceneObject(), kShopPanel);
    // Hidden before the components are added, so the lists start loading when the shop is first
    // opened, not when the scene is built.
    panel.SetActive(false);
    toggle.goPurchasePanel = panel.GetHandle();
    engine::ui::CreateImage(panel, "Backdrop", "", {4000, 3000}, {0, 0}, Color(0, 0, 0, 0.7f));
    auto& window = engine::ui::CreatePanel(panel, "ShopWindow", "panel", {1600, 920}, {0, -20});
    auto& w = window.sceneObject();
    auto& shop = panel.AddComponent<PurchaseCanvas>();

    auto& close = engine::ui::CreateButton(w, kCloseShopButton, "X", {90, 90}, "button_red", {760, 420});
    close.onClick.Add([th] {
        if (auto* sound = Sound::SoundManager::Instance()) sound->PlayCloseDialogSound();
        if (auto* t = th.Get()) t->Hide();
    });

    const auto ch = shop.HandleAs<PurchaseCanvas>();
    auto& chipTab = Tab(w, kChipTab, "ÇİP", "shop_chipTab", -220);
    auto& vipTab = Tab(w, kVipTab, "VIP", "shop_vipTab", 220);
    auto& group = w.AddComponent<engine::ToggleGroup>();
    chipTab.SetGroup(&group);
    vipTab.SetGroup(&group);
    // Matches the starting state of the areas below, where only the VIP area is switched off. No
    // notification is needed, as there is nothing to switch.
    chipTab.SetIsOnWithoutNotify(true);
    // Changing tabs turns one toggle off and the other on. Only the one turned on acts, so
    // ShowArea runs once per change.
    chipTab.onValueChanged.Add([ch](bool on) { if (auto* c = ch.Get(); c && on) c->KQButton(); });
    vipTab.onValueChanged.Add([ch](bool on) { if (auto* c = ch.Get(); c && on) c->VIPButton(); });
    shop.kqButton = chipTab.HandleAs<engine::Toggle>();
    shop.vipButton = vipTab.HandleAs<engine::Toggle>();

    auto& chips = engine::ui::CreatePanel(w, "ShopChips", "panel_dark", {300, 90}, {560, 370});
    engine::ui::CreateImage(chips.sceneObject(), "ChipIcon", "chips_small", {70, 70}, {-105, 0});
    auto& digits = engine::ui::CreateRect(chips.sceneObject(), "Digits", {150, 36}, {30, 0});
    // At double scale the 150 by 36 box takes up 300 by 72 units, which still fits the height of
    // the 90-unit plate.
    digits.SetLocalScale({2, 2, 1});
    auto& digitsLayout = digits.AddComponent<engine::HorizontalLayoutGroup>();
    digitsLayout.childAlignment = engine::TextAnchor::MiddleCenter;
    digitsLayout.childForceExpandWidth = digitsLayout.childForceExpandHeight = false;
    auto& counter = chips.sceneObject().AddComponent<ShopChipCounter>();
    counter.display = digits.AddComponent<SplitFlapDisplay>().HandleAs<SplitFlapDisplay>();

    auto& sp = engine::ui::CreateButton(w, "PromoCodeButton", "KOD GİR", {300, 80}, "button_blue", {-600, 370});
    if (auto* t = sp.sceneObject().Find("Text")) Dialogs::Localize(*t->GetComponent<engine::Label>(), "shop_promoCode");
    sp.onClick.Add([ch] { if (auto* c = ch.Get()) c->SpButtonClick(); });
    shop.spButton = sp.sceneObject().GetHandle();

    // Chips: a horizontal list; advantage rows go first, before the
    // container of the ordinary rows.
    auto& kqArea = engine::ui::CreateRect(w, "KQArea", {1520, 700}, {0, -60});
    auto& kqScroll = engine::ui::CreateScrollView(kqArea, "KqScroll", {1520, 560}, true, false, {0, 40});
    auto* kqContent = kqScroll.content.Get();
    auto& kqRow = kqContent->sceneObject();
    auto& rowLayout = kqRow.AddComponent<engine::HorizontalLayoutGroup>();
    rowLayout.spacing = 24;
    rowLayout.childForceExpandWidth = rowLayout.childForceExpandHeight = false;
    rowLayout.childAlignment = engine::TextAnchor::MiddleLeft;
    rowLayout.padding.left = 20;
    // The content has to grow with its rows, or the scroll view would have no extra width to
    // scroll through. The VIP list does the same with its height.
    kqRow.AddComponent<engine::ContentSizeFitter>().horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The width of 10 is only a start value; the fitter below replaces it with the width of the
    // rows. The height has no fitter and stays at the row height.
    auto& items = engine::ui::CreateRect(kqRow, "KqItems", {10, kChipRowSize.y});
    auto& itemsLayout = items.AddComponent<engine::HorizontalLayoutGroup>();
    itemsLayout.spacing = 24;
    itemsLayout.childForceExpandWidth = itemsLayout.childForceExpandHeight = false;
    items.AddComponent<engine::ContentSizeFitter>().horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& kq = kqArea.AddComponent<KQPanel>();
    kq.containerKq = items.GetHandle();
    shop.containerKq = items.GetHandle();
    shop.areaKq = kqArea.GetHandle();
    Dialogs::Localize(engine::ui::CreateLabel(kqArea, "KqFooter", "Fiyatlara vergiler dahildir.", 28, {1400, 50},
                                              {0, -300}, Color(1, 1, 1, 0.8f)),
                      "shop_taxNote");

    // VIP: the description lines on the left, the packs on the right.
    auto& vipArea = engine::ui::CreateRect(w, "VIPArea", {1520, 700}, {0, -60});
    // Only one area may be visible at the start, and the chip tab is the one marked as on.
    vipArea.SetActive(false);
    auto& vip = vipArea.AddComponent<VipPanel>();
    auto& vipTitle = engine::ui::CreateLabel(vipArea, "VipTitle", "VIP AYRICALIKLARI", 44, {640, 70}, {-420, 290}, kGold);
    vipTitle.bold = true;
    Dialogs::Localize(vipTitle, "vipPanel_benefits");
    // The lines sit 80 units apart, at y = 200, 120, 40, -40 and -120. They are stored from top to
    // bottom, so line k of the details lands in label k.
    for (int k = 0; k < kDescriptionLabels; ++k) {
        auto& line = engine::ui::CreateLabel(vipArea, "Description" + std::to_string(k), "", 32, {640, 60},
                                             {-400, 200 - 80.f * static_cast<float>(k)}, Color::White(),
                                             engine::TextAnchor::MiddleLeft);
        line.Fit(engine::TextOverflow::Shrink, 16);
        vip.descriptions.push_back(line.HandleAs<engine::Label>());
    }
    vip.footerText = engine::ui::CreateLabel(vipArea, "Footer", "", 26, {1440, 50}, {0, -320}, Color(1, 1, 1, 0.8f))
                         .Fit(engine::TextOverflow::Shrink, 14)
                         .HandleAs<engine::Label>();
    auto& vipScroll = engine::ui::CreateScrollView(vipArea, "VipScroll", {800, 560}, false, true, {340, 0});
    auto* vipContent = vipScroll.content.Get();
    auto& vipList = vipContent->sceneObject();
    auto& listLayout = vipList.AddComponent<engine::VerticalLayoutGroup>();
    listLayout.spacing = 20;
    listLayout.childForceExpandWidth = listLayout.childForceExpandHeight = false;
    listLayout.childAlignment = engine::TextAnchor::UpperCenter;
    vipList.AddComponent<engine::ContentSizeFitter>().verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    vip.containerVip = vipList.GetHandle();
    shop.containerVip = vipList.GetHandle();
    shop.areaVip = vipArea.GetHandle();
}

// The names are the ones that the Build methods, BuyButton and the dialogs' kTemplate pass around,
// so renaming a template means changing both ends.
void RegisterShopTemplates() {
    engine::Resources::RegisterTemplate("PurchaseItem", BuildChipRow);
    engine::Resources::RegisterTemplate("AdvantageItem", BuildAdvantageRow);
    engine::Resources::RegisterTemplate("VipItem", BuildVipRow);
    engine::Resources::RegisterTemplate(ConfirmSubscriptionDialog::kTemplate, BuildConfirmSubscription);
    engine::Resources::RegisterTemplate(WelcomeVipDialog::kTemplate, BuildWelcomeVip);

    auto& lib = engine::SpriteLibrary::Instance();
    const Color green = Color::FromRgba8(60, 170, 90), darkGreen = Color::FromRgba8(20, 90, 50);
    const Color blue = Color::FromRgba8(70, 130, 220), darkBlue = Color::FromRgba8(25, 60, 140);
    const Color red = Color::FromRgba8(230, 70, 80), darkRed = Color::FromRgba8(130, 20, 40);
    const Color gold = Color::FromRgba8(255, 210, 80), darkGold = Color::FromRgba8(170, 110, 20);
    std::vector<engine::SpritePtr> sheet = {
        Picture("chips_small", green, darkGreen, "101"),
        Picture("chips_medium", blue, darkBlue, "101"),
        Picture("chips_large", red, darkRed, "101"),
        Picture("chips_huge", gold, darkGold, "101"),
        Picture("vip_crown", gold, darkGold, "VIP"),
    };
    // The pictures are registered singly for code that asks for one by name, such as BuildRow's
    // "chips_small", and then as a sheet for PurchaseCanvas. The loop has to come first, because
    // the move below gives the vector away.
    for (const auto& s : sheet) lib.Register(s);
    lib.RegisterSheet(PurchaseCanvas::kSpriteFolder, std::move(sheet));
}

}  // namespace Store
