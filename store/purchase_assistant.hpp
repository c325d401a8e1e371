#pragma once
// The purchase manager: loads the chip-packet and subscription catalogues
// from the REST API, registers their products with the in-app store
// (platform/in_app_store.hpp), hands the catalogues with the store's prices
// to the shop and the in-game offer, starts one purchase at a time and has
// every bought product verified by the REST API before the store closes the
// transaction. The server owns the balance and the VIP status: the client
// shows the verification answer's balance and the server's own messages,
// and never credits anything itself.
//
// Besides the road the store's SDK expects, the manager:
//   - sends the session token ("t") with the verification form;
//   - releases a purchase the store never answers after
//     kPurchaseTimeoutSeconds, with a message, so the busy flag cannot stick;
//   - verifies a transaction that the store hands over before the session's
//     first AUTHORIZE (one pending from an earlier run) only after it;
//   - refuses at once, with a message, a purchase that cannot reach a store
//     (no store on this device, the store not initialised, a product it
//     does not sell);
//   - never writes a receipt, token or id to the log.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/events/isubject.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/label.hpp"
#include "platform/in_app_store.hpp"
#include "store/purchase_records.hpp"

namespace Store {

// The popup that shows the outcome of a purchase.
class UIPurchaseNotify : public PopUp {
public:
    enum class PopupReason {
        Success = 0,
        PurchasingUnavailable = 1,
        ExistingPurchasePending = 2,
        ProductUnavailable = 3,
        SignatureInvalid = 4,
        UserCancelled = 5,
        PaymentDeclined = 6,
        DuplicateTransaction = 7,
        Unknown = 8,
    };
    static constexpr const char* kTemplate = "PurchasePopupObj";

    engine::Handle<engine::Label> textMsg;
    std::function<void()> onDismissed;
    PopupReason popupReason = PopupReason::Unknown;

    void SetMessage(const std::string& msg);
    // Runs onDismissed, shrinks away and destroys the popup.
    void Dismiss() override;

protected:
    void Start() override;
};

class PurchaseAssistant : public engine::Component, public platform::StoreListener, public Observer::ISubject {
public:
    enum class Status { NOT_INITIALIZED = 0, INITIALIZING = 1, FINISHED = 2 };

    // A purchase the store has not answered within this time is released.
    static constexpr float kPurchaseTimeoutSeconds = 90;
    // The name of the scene object that carries the manager.
    static constexpr const char* kObjectName = "PurchaseAssistant";

    static PurchaseAssistant* main() { return slot_.Get(); }
    // Raised when the in-app store has initialised; the shop lists
    // subscribe while shown.
    static inline engine::Delegate<> onItemsFetched;

    int version = 1;
    std::optional<nlohmann::json> itemsAsJsonArray;
    std::optional<std::vector<Records::SubscriptionPack>> subscriptionItems;
    std::vector<std::string> vipDescriptions;
    Records::SubscriptionTerms terms;
    std::string vipFooterText;
    std::string currentPacketId;
    bool m_PurchaseInProgress = false;
    bool m_IsGooglePlayStoreSelected = false;
    Status KQstatus = Status::NOT_INITIALIZED;
    Status VIPstatus = Status::NOT_INITIALIZED;

    void Init();
    void InitVip();
    // The chip-packet catalogue with the store's prices (a JSON array), or
    // nothing before the store has initialised or the catalogue loaded.
    std::optional<nlohmann::json> GetProducts();
    std::optional<std::vector<Records::SubscriptionPack>> GetSubscriptionProducts();
    std::vector<std::string> GetVipDetails(std::string& footer) const;
    Records::SubscriptionTerms GetSubscriptionTerms() const { return terms; }
    void PurchaseItem(const std::string& id);

    static void ShowMessage(const std::string& message, UIPurchaseNotify::PopupReason r,
                            std::function<void()> okPressed);
    static bool IsActive(UIPurchaseNotify::PopupReason reason);

    bool CheckIfProductIsExpired(const platform::StoreProduct& item) const;
    static bool CheckIfProductIsAvailableForSubscriptionManager(const std::string& receipt);

    // The store's listener.
    void OnInitializeFailed(platform::InitializationFailureReason error) override;
    platform::PurchaseProcessingResult ProcessPurchase(const platform::StoreProduct& e) override;
    void OnPurchaseFailed(const platform::StoreProduct& item, platform::PurchaseFailureReason failureReason) override;
    void OnInitialized() override;

    // The bus: AUTHORIZE (the session may verify from now on).
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine LoadPackets();
    engine::Routine LoadSubscriptions();
    engine::Routine ConfirmPurchase(platform::StoreProduct p);
    void InitializeStoreIfBothLoaded();
    void AddProduct(platform::ProductDefinition d);
    void StartVerification(const platform::StoreProduct& p);
    void Release(bool stopOverlay);
    std::string SkuKey() const { return m_IsGooglePlayStoreSelected ? "google_play_sku" : "apple_sku"; }
    std::string StoreName() const { return m_IsGooglePlayStoreSelected ? "GooglePlay" : "AppleAppStore"; }
    void SelectStore();

    static inline engine::SingletonSlot<PurchaseAssistant> slot_;
    bool live_ = false;
    // The products registered with the store (the SDK's configuration
    // builder): later loads add to the same set.
    std::vector<platform::ProductDefinition> builder_;
    bool storeInitialized_ = false;
    // AUTHORIZE has been seen in this session: verifications may run.
    bool authorized_ = false;
    std::vector<platform::StoreProduct> awaitingLogin_;
    uint64_t purchaseTimeout_ = 0;
};

// Registers the template "PurchasePopupObj". Call once at start-up.
void RegisterPurchaseTemplates();

// Creates the persistent purchase manager in the current world (once).
void CreatePurchaseAssistant(engine::World& world);

}  // namespace Store
