/*
 * Implements two stores behind one interface: a desktop one that lists products but refuses to
 * sell, and a scripted one that plays a phone's store in memory. In the scripted store a purchase
 * takes the next queued outcome, is answered at once or held for Deliver(), and a sale enters
 * pending_ before the listener hears of it. It stays there until ConfirmPendingPurchase(), and
 * each successful Initialize() with a listener hands over what is left. Listener callbacks run
 * synchronously inside these methods and may call back into the store, which is why state is
 * updated or copied before they are made.
 */
#include "platform/in_app_store.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace platform {

const char* PurchaseFailureReasonName(PurchaseFailureReason r) {
    switch (r) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new reason is not handled.
    return "Unknown";
}

// ------------------------------------------------------------ desktop

void DesktopInAppStore::Initialize(StoreListener* listener, std::vector<ProductDefinition> products) {
    listener_ = listener;
    products_ = std::move(products);
    initialized_ = listener != nullptr;
    if (!listener_) return;
    spdlog::info("In-app store: this device has no store; {} products are listed without a price", products_.size());
    // Called last, so a listener that looks up products from inside the callback already finds the
    // new list.
    listener_->OnInitialized();
}

std::optional<StoreProduct> DesktopInAppStore::FindProduct(const std::string& productId) const {
    for (const auto& d : products_) {
        if (d.id != productId) continue;
        StoreProduct p;
        p.definition = d;
        // Listed, so that the shop shows what the game sells; buying is
        // refused (InitiatePurchase).
        p.availableToPurchase = true;
        return p;
    }
    return std::nullopt;
}

void DesktopInAppStore::InitiatePurchase(const std::string& productId) {
    spdlog::info("In-app store: purchases are not available on this device");
    if (!listener_) return;
    StoreProduct p;
    // Only the id is filled in, and it is not checked against products_, so an unregistered id
    // gets the same refusal.
    p.definition.id = productId;
    listener_->OnPurchaseFailed(p, PurchaseFailureReason::PurchasingUnavailable);
}

// ------------------------------------------------------------ scripted double

StoreProduct ScriptedInAppStore::Make(const std::string& productId) const {
    StoreProduct p;
    // Set first so that an unregistered id still yields a product carrying its id. Without an
    // offer the product stays unavailable and has no price.
    p.definition.id = productId;
    for (const auto& d : registered_)
        if (d.id == productId) p.definition = d;
    if (auto it = offers_.find(productId); it != offers_.end()) {
        p.availableToPurchase = it->second.available;
        p.localizedPriceString = it->second.localizedPriceString;
        p.localizedPrice = it->second.localizedPrice;
        p.isoCurrencyCode = it->second.isoCurrencyCode;
    }
    // The receipt comes from the pending entry alone, so a product loses it again once its
    // purchase is confirmed.
    if (auto it = pending_.find(productId); it != pending_.end()) {
        p.receipt = it->second.receipt;
        p.transactionId = it->second.transactionId;
    }
    return p;
}

void ScriptedInAppStore::Initialize(StoreListener* listener, std::vector<ProductDefinition> products) {
    listener_ = listener;
    registered_ = std::move(products);
    ++initializeCount_;
    if (!listener_) return;
    // The scripted failure stays in force for later calls until it is cleared, and pending
    // purchases are not handed over while it does.
    if (initFailure_) {
        initialized_ = false;
        listener_->OnInitializeFailed(*initFailure_);
        return;
    }
    initialized_ = true;
    listener_->OnInitialized();
    // Pending transactions are handed over again at every initialisation.
    std::vector<std::string> ids;
    // The ids are copied because ProcessPurchase may confirm a purchase, which erases from
    // pending_ during the loop. Each id is then checked again: with a and b pending, a listener
    // that confirms both while handling a is not given b. The listener is rechecked too, since a
    // callback may have detached it.
    for (const auto& [id, p] : pending_) ids.push_back(id);
    for (const auto& id : ids)
        if (pending_.count(id) && listener_) listener_->ProcessPurchase(Make(id));
}

std::optional<StoreProduct> ScriptedInAppStore::FindProduct(const std::string& productId) const {
    bool known = false;
    for (const auto& d : registered_) known = known || d.id == productId;
    // Registration decides whether a product is found, not its offer; a registered product without
    // an offer is returned as unavailable.
    if (!known) return std::nullopt;
    return Make(productId);
}

void ScriptedInAppStore::InitiatePurchase(const std::string& productId) {
    started_.push_back(productId);
    // An empty queue leaves the default outcome, which is a sale. The outcome is taken here, not
    // at delivery, so outcomes match purchases in the order they were started.
    Outcome outcome;
    if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.erase(outcomes_.begin());
    }
    if (outcome.kind == Outcome::Kind::Silent) return;
    if (deferred_) {
        // The id and outcome are captured by value, because both references would be gone by the
        // time Deliver() runs this.
        held_.push_back([this, productId, outcome] { Answer(productId, outcome); });
        return;
    }
    Answer(productId, outcome);
}

void ScriptedInAppStore::Answer(const std::string& productId, const Outcome& outcome) {
    if (!listener_) return;
    if (outcome.kind == Outcome::Kind::Fail) {
        listener_->OnPurchaseFailed(Make(productId), outcome.reason);
        return;
    }
    StoreProduct bought = Make(productId);
    // Only sales advance the counter: a sale, a failure and a sale give txn-1 and txn-2.
    bought.transactionId = "txn-" + std::to_string(++transactionCounter_);
    nlohmann::json receipt = {
        {"Store", outcome.receiptStore.value_or(store_)},
        {"TransactionID", bought.transactionId},
        {"Payload", outcome.payload.value_or("payload-of-" + productId)},
    };
    bought.receipt = receipt.dump();
    // Stored before the callback so that the listener can confirm from inside ProcessPurchase;
    // stored afterwards, the entry would outlive its confirmation. A second sale of the same
    // product replaces the first entry.
    pending_[productId] = bought;
    listener_->ProcessPurchase(Make(productId));
}

int ScriptedInAppStore::Deliver() {
    // The queue is moved out first, because an answer may start another deferred purchase and grow
    // held_. With two answers held, if the first starts a third, this call returns 2 and the third
    // waits for the next one.
    auto held = std::move(held_);
    held_.clear();
    for (auto& fn : held) fn();
    return static_cast<int>(held.size());
}

void ScriptedInAppStore::AddPendingFromEarlierRun(const std::string& productId, std::string payload) {
    StoreProduct p;
    p.definition.id = productId;
    p.transactionId = "txn-earlier-" + productId;
    nlohmann::json receipt = {{"Store", store_}, {"TransactionID", p.transactionId}, {"Payload", std::move(payload)}};
    p.receipt = receipt.dump();
    pending_[productId] = p;
}

void ScriptedInAppStore::ConfirmPendingPurchase(const std::string& productId) {
    // Recorded even when nothing is pending under this id, so repeated confirmations show up in
    // confirmed().
    confirmed_.push_back(productId);
    pending_.erase(productId);
}

SubscriptionState ScriptedInAppStore::ReadSubscription(const StoreProduct& product) const {
    auto it = subscriptionStates_.find(product.definition.id);
    return it == subscriptionStates_.end() ? SubscriptionState::NotExpired : it->second;
}

std::vector<std::string> ScriptedInAppStore::pending() const {
    std::vector<std::string> ids;
    // The ids come out in the map's sorted order, not in order of purchase.
    for (const auto& [id, p] : pending_) ids.push_back(id);
    return ids;
}

}  // namespace platform
