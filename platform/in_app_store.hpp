#pragma once
// The phone's in-app purchase store. The client registers its products (by
// product id, kind and one store-specific id per store name), initialises
// the store with a listener, reads each product's availability, price and
// receipt, starts purchases and confirms them once the game's server has
// verified them. A bought product stays pending at the store (and is handed
// over again at the next initialisation) until it is confirmed.
//
// The desktop has no such store: DesktopInAppStore lists every product
// without a price and refuses every purchase as "purchasing unavailable",
// so nothing is ever charged or credited (ConfiguredStore() is empty, which
// the client takes as "not available on this device"). ScriptedInAppStore
// is the double of the tests: it sells, cancels, fails and keeps pending
// transactions as the test scripts them.
//
// All calls and callbacks are on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ProductType { Consumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    // Store name ("GooglePlay", "AppleAppStore") -> the product's id there.
    std::map<std::string, std::string> storeSpecificIds;
};

struct StoreProduct {
    ProductDefinition definition;
    bool availableToPurchase = false;
    std::string localizedPriceString;
    // The price as a decimal number in the store's currency.
    double localizedPrice = 0;
    std::string isoCurrencyCode;
    // The store's receipt (JSON with "Store", "TransactionID", "Payload"),
    // empty until the product is bought. Never log it.
    std::string receipt;
    std::string transactionId;
    bool hasReceipt() const { return !receipt.empty(); }
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

const char* PurchaseFailureReasonName(PurchaseFailureReason r);

enum class PurchaseProcessingResult { Complete, Pending };

// What the subscription reader says of a bought subscription.
enum class SubscriptionState { Expired, NotExpired, Unsupported };

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A bought product (also one handed over again from an earlier run).
    virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

class InAppStore {
public:
    virtual ~InAppStore() = default;
    // The store this build sells through: "GooglePlay", "AppleAppStore", or
    // "" when there is none.
    virtual std::string ConfiguredStore() const = 0;
    // Registers the products and initialises; the listener hears the outcome
    // (and, afterwards, every pending purchase). A later call registers the
    // new set and initialises again. The listener must outlive the store's
    // use of it, or call Initialize(nullptr, {}) first.
    virtual void Initialize(StoreListener* listener, std::vector<ProductDefinition> products) = 0;
    virtual bool IsInitialized() const = 0;
    virtual std::optional<StoreProduct> FindProduct(const std::string& productId) const = 0;
    // Starts a purchase; the listener hears ProcessPurchase or
    // OnPurchaseFailed, or nothing at all when the store never answers.
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Closes a pending transaction (after the server's verification).
    virtual void ConfirmPendingPurchase(const std::string& productId) = 0;
    virtual SubscriptionState ReadSubscription(const StoreProduct& product) const = 0;
};

// The desktop: no store. Lists every product without a price and answers a
// purchase with "purchasing unavailable".
class DesktopInAppStore final : public InAppStore {
public:
    std::string ConfiguredStore() const override { return ""; }
    void Initialize(StoreListener* listener, std::vector<ProductDefinition> products) override;
    bool IsInitialized() const override { return initialized_; }
    std::optional<StoreProduct> FindProduct(const std::string& productId) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const std::string&) override {}
    SubscriptionState ReadSubscription(const StoreProduct&) const override { return SubscriptionState::Unsupported; }

private:
    StoreListener* listener_ = nullptr;
    std::vector<ProductDefinition> products_;
    bool initialized_ = false;
};

// The test double. Products the test offers (Offer) are available with the
// given price; everything else is unknown. A purchase is answered as the
// next scripted outcome says (sell: a receipt and ProcessPurchase; fail:
// OnPurchaseFailed; silent: no answer at all), at once or when the test
// calls Deliver(). Transactions stay pending until confirmed; Initialize
// hands pending ones over again, as a phone's store does at start.
class ScriptedInAppStore final : public InAppStore {
public:
    struct Offer {
        std::string localizedPriceString;
        double localizedPrice = 0;
        std::string isoCurrencyCode = "TRY";
        bool available = true;
    };
    struct Outcome {
        enum class Kind { Sell, Fail, Silent } kind = Kind::Sell;
        PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
        // For Sell: the receipt's "Store" and "Payload" (defaults: the
        // configured store and a payload naming the product).
        std::optional<std::string> receiptStore;
        std::optional<std::string> payload;
    };

    explicit ScriptedInAppStore(std::string store = "GooglePlay") : store_(std::move(store)) {}

    void SetOffer(const std::string& productId, Offer offer) { offers_[productId] = std::move(offer); }
    void QueueOutcome(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }
    // Answers purchases only when Deliver() is called (default: at once).
    void SetDeferred(bool deferred) { deferred_ = deferred; }
    // Runs the answers held back while deferred; their number.
    int Deliver();
    // Makes the initialisation fail with `reason` (nothing: succeed).
    void FailInitialization(std::optional<InitializationFailureReason> reason) { initFailure_ = reason; }
    void SetSubscriptionState(const std::string& productId, SubscriptionState s) { subscriptionStates_[productId] = s; }
    // A transaction left pending by an earlier run, handed over at the next
    // initialisation.
    void AddPendingFromEarlierRun(const std::string& productId, std::string payload);

    std::string ConfiguredStore() const override { return store_; }
    void Initialize(StoreListener* listener, std::vector<ProductDefinition> products) override;
    bool IsInitialized() const override { return initialized_; }
    std::optional<StoreProduct> FindProduct(const std::string& productId) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const std::string& productId) override;
    SubscriptionState ReadSubscription(const StoreProduct& product) const override;

    int initializeCount() const { return initializeCount_; }
    const std::vector<ProductDefinition>& registered() const { return registered_; }
    const std::vector<std::string>& purchasesStarted() const { return started_; }
    const std::vector<std::string>& confirmed() const { return confirmed_; }
    std::vector<std::string> pending() const;

private:
    StoreProduct Make(const std::string& productId) const;
    void Answer(const std::string& productId, const Outcome& outcome);

    std::string store_;
    StoreListener* listener_ = nullptr;
    bool initialized_ = false;
    bool deferred_ = false;
    int initializeCount_ = 0;
    int transactionCounter_ = 0;
    std::optional<InitializationFailureReason> initFailure_;
    std::map<std::string, Offer> offers_;
    std::map<std::string, SubscriptionState> subscriptionStates_;
    std::vector<Outcome> outcomes_;
    std::vector<std::function<void()>> held_;
    std::vector<ProductDefinition> registered_;
    std::vector<std::string> started_;
    std::vector<std::string> confirmed_;
    // productId -> receipt of a bought, unconfirmed transaction.
    std::map<std::string, StoreProduct> pending_;
};

}  // namespace platform
