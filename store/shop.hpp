#pragma once
// The shop of a scene: a canvas with two tabs, the chip-packet list
// (KQPanel) and the VIP subscription list (VipPanel), whose rows
// (PurchaseItemInScroll) buy through the purchase manager.
// TogglePurchasePanel opens and closes the shop from the scene's shop
// button and from OPEN_PURCHASE_PANEL_EVENT / CLOSE_PURCHASE_PANEL_EVENT.
// On an iPhone a VIP row first shows the subscription terms
// (ConfirmSubscriptionDialog). The welcome dialog for a new VIP
// (WelcomeVipDialog) is made by the session state from its template.
//
// The lists are built once per scene, on the first showing at which the
// catalogue and the store are ready (or at the purchase manager's
// onItemsFetched that follows); later catalogue changes do not change rows
// already built.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/events/isubject.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "engine/anim/particles.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"
#include "store/purchase_records.hpp"

namespace Store {

class PurchaseCanvas : public engine::Component {
public:
    static constexpr const char* kSpriteFolder = "purhcase";
    static PurchaseCanvas* main() { return slot_.Get(); }

    std::vector<engine::SpritePtr> purchaseSprites;
    engine::Handle<engine::SceneObject> containerKq;
    engine::Handle<engine::SceneObject> containerVip;
    // The areas the tabs show and hide (the lists with their labels).
    engine::Handle<engine::SceneObject> areaKq;
    engine::Handle<engine::SceneObject> areaVip;
    engine::Handle<engine::Toggle> kqButton;
    engine::Handle<engine::Toggle> vipButton;
    engine::Handle<engine::SceneObject> spButton;

    void KQButton();
    void VIPButton();
    void KQButtonForOtherScript();
    void VIPButtonForOtherScript();
    void SpButtonClick();
    // The first picture of the folder with that name, or nullptr.
    engine::SpritePtr GetSpriteByName(const std::string& spriteName) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowArea(bool chips);
    static inline engine::SingletonSlot<PurchaseCanvas> slot_;
    bool live_ = false;
};

class TogglePurchasePanel : public engine::Component, public Observer::ISubject {
public:
    static TogglePurchasePanel* instance() { return slot_.Get(); }
    engine::Handle<engine::SceneObject> goPurchasePanel;

    void TogglePanel();
    void Show();
    void Hide();
    bool IsShown() const;

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::SingletonSlot<TogglePurchasePanel> slot_;
    bool live_ = false;
};

// One row of either list.
class PurchaseItemInScroll : public engine::Component {
public:
    engine::Handle<engine::Label> textItem;
    engine::Handle<engine::Image> frontImage;
    engine::Handle<engine::Label> priceText;
    engine::Handle<engine::SceneObject> disableImage;  // VIP rows only
    engine::Handle<engine::Label> itemDetail;          // VIP rows only
    engine::Handle<engine::Button> button;
    std::optional<Records::SubscriptionPack> item;
    std::string period;
    std::function<void()> vipItemSelected;
    engine::Handle<engine::SceneObject> termsDialog;

    void SetProps(const nlohmann::json& props);
    void SetFields(const Records::SubscriptionPack& pack);
    void EnableVipClick(bool isVip);
    void BuyButton();
    // What the row's button does.
    void Click();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::function<void()> onClick_;
};

class KQPanel : public engine::Component {
public:
    engine::Handle<engine::SceneObject> containerKq;
    bool isReady = false;
    void Build(const std::optional<nlohmann::json>& catalogue);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::DelegateSubscription<> fetched_;
};

class VipPanel : public engine::Component, public Observer::ISubject {
public:
    engine::Handle<engine::SceneObject> containerVip;
    std::vector<engine::Handle<engine::Label>> descriptions;
    engine::Handle<engine::Label> footerText;
    bool isReady = false;
    void Build(const std::optional<std::vector<Records::SubscriptionPack>>& packs);

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::DelegateSubscription<> fetched_;
};

class ConfirmSubscriptionDialog : public PopUp {
public:
    static constexpr const char* kTemplate = "ConfirmSubscriptionDialog";
    engine::Handle<engine::Label> text;
    std::string _id;
    void Init(const std::string& id, const std::string& price, const std::string& terms);
    void ConfirmButton();
    void GoToLink();
};

class WelcomeVipDialog : public PopUp {
public:
    static constexpr const char* kTemplate = "WelcomeVipDialog";
    engine::Handle<engine::ParticleSystem> pS;
    void OkButton();

protected:
    void Start() override;
};

// The player's chips in the shop's header: a rolling counter that shows the
// balance when the shop opens and rolls to every UPDATE_MONEY.
class ShopChipCounter : public engine::Component, public Observer::ISubject {
public:
    engine::Handle<SplitFlapDisplay> display;
    // The balance the counter last rolled to, and how many rolls started.
    int64_t shownMoney = 0;
    int rolls = 0;

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;
    void OnEnable() override;
};

// Opens the scene's shop on a tab (the core's PurchasePanel service).
class ShopTabs : public Shop::PurchasePanel {
public:
    void ShowOnTab(Shop::ShopTab tab) override;
};

// Names of the shop's objects (for tests and scripted runs).
inline constexpr const char* kShopButton = "ShopButton";
inline constexpr const char* kShopPanel = "PurchasePanel";
inline constexpr const char* kCloseShopButton = "CloseShopButton";
inline constexpr const char* kChipTab = "ChipTab";
inline constexpr const char* kVipTab = "VipTab";

// Adds the shop (hidden), its toggle and (when the scene has none of its
// own) the shop button, at `position` from the screen point `anchor`, to
// the current scene.
void BuildShop(engine::World& world, engine::Vec2 anchor = {1, 1}, engine::Vec2 position = {-160, -70});

// Registers the row, terms and welcome-VIP templates and the shop's
// pictures. Call once at start-up.
void RegisterShopTemplates();

}  // namespace Store
