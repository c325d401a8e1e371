/*
 * Loads the chip-packet and subscription catalogues, registers their products with the platform's
 * store and has the server verify purchases before the store is told they are finished. The two
 * loaders run independently and share builder_; whichever finishes last starts the store. A
 * purchase goes from PurchaseItem to the store and comes back through ProcessPurchase or
 * OnPurchaseFailed; a paid one then passes StartVerification, which holds it until login, and
 * ConfirmPurchase. m_PurchaseInProgress admits one purchase at a time, and a timeout releases it
 * when the store stays silent.
 */
#include "store/purchase_assistant.hpp"

#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/tween/tween.hpp"
#include "platform/platform.hpp"
#include "store/store_text.hpp"

namespace Store {
namespace {

using nlohmann::json;
using platform::PurchaseFailureReason;
using Reason = UIPurchaseNotify::PopupReason;
namespace Events = Observer::CustomEvents;

constexpr const char* kPurchasingDisabledText = "Cihazınızın ayarlarından satın almayı aktif etmeniz gerekmektedir.";

// A catalogue value as the text the store knows it by ("id" may come as a
// number or a text).
std::string AsText(const json& v) {
    // The number 42 and the text "42" both give 42, so an id is the same whichever form the answer
    // uses. A null gives the empty text, which LoadPackets skips.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_null()) return "";
    return v.dump();
}

// A missing key, a 1 or the text "true" all count as false, so a packet is held out of the store
// only by a real JSON true.
bool IsTrue(const json& item, const char* key) {
    auto it = item.find(key);
    return it != item.end() && it->is_boolean() && it->get<bool>();
}

// A JSON tree from a text member, or the member itself when it already is
// an object; nothing otherwise.
std::optional<json> Nested(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (it->is_object()) return *it;
    if (!it->is_string()) return std::nullopt;
    // Parsing without exceptions turns broken text into a discarded value, which the next line
    // maps to nothing.
    auto parsed = json::parse(it->get<std::string>(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A number of the answer as a 64-bit whole number: integers exactly,
// fractions cut towards zero, anything out of range or not a number as 0.
int64_t WholeNumber(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(u);
    }
    if (it->is_number_float()) {
        // -2.7 becomes -2. The bounds of 9.2e18 lie just inside the 64-bit limit of about 9.22e18,
        // because casting a double beyond that limit is undefined behaviour.
        const double d = std::trunc(it->get<double>());
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
        return static_cast<int64_t>(d);
    }
    return 0;
}

// A missing member and one of another type both give the empty text; ConfirmPurchase relies on
// this to recognise a receipt without a usable payload.
std::string TextMember(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct FailureText {
    const char* key;
    Reason reason;
};

// The numbers in the keys do not follow the order of the cases, so compare both halves of a pair
// when changing one. Reasons without a case of their own share purchase_message5, the general text
// that PurchaseItem and ConfirmPurchase use too.
FailureText TextOf(PurchaseFailureReason r) {
    switch (r) {
        case PurchaseFailureReason::PurchasingUnavailable: return {"purchase_message3", Reason::PurchasingUnavailable};
        case PurchaseFailureReason::ExistingPurchasePending: return {"purchase_message2", Reason::ExistingPurchasePending};
        case PurchaseFailureReason::UserCancelled: return {"purchase_message4", Reason::UserCancelled};
        case PurchaseFailureReason::PaymentDeclined: return {"purchase_message1", Reason::PaymentDeclined};
        default: return {"purchase_message5", Reason::Unknown};
    }
}

SceneLoad::SceneLoaderManager* Loader() { return SceneLoad::SceneLoaderManager::Get(); }

engine::SceneObject* BuildPurchasePopup(engine::World& world, engine::SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<UIPurchaseNotify>(world, parent, UIPurchaseNotify::kTemplate, 0);
    auto* popup = parts.root->GetComponent<UIPurchaseNotify>();
    const auto h = popup->HandleAs<UIPurchaseNotify>();
    Dialogs::Header(*parts.panel, "OKEY 101");
    // The text stays empty here; ShowMessage fills it through this handle once the template has
    // been created.
    popup->textMsg = Dialogs::Message(*parts.panel, "").HandleAs<engine::Label>();
    Dialogs::ButtonAt(*parts.panel, "OkButton", "TAMAM", "button_green", 0,
                      [h] { if (auto* p = h.Get()) p->Dismiss(); });
    parts.root->SetActive(true);
    return parts.root;
}

}  // namespace

// ------------------------------------------------------------ popup

void UIPurchaseNotify::SetMessage(const std::string& msg) {
    if (auto* l = textMsg.Get()) l->SetText(msg);
}

void UIPurchaseNotify::Start() {
    if (auto* d = dialog.Get()) engine::tween::Scale(*d, 1.f, 0.5f).SetEase(engine::Ease::OutBack);
}

void UIPurchaseNotify::Dismiss() {
    // Ends a repeated press here, so that onDismissed runs once and one closing tween is started.
    if (!BeginClosing()) return;
    if (onDismissed) onDismissed();
    auto* d = dialog.Get();
    if (!d) {
        world().Destroy(sceneObject());
        return;
    }
    // The popup may go away during the half second of the tween, so the callback holds a handle
    // and looks the object up again instead of keeping this.
    const auto self = sceneObject().GetHandle();
    engine::tween::Scale(*d, 0.f, 0.5f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (auto* o = self.Get()) o->world().Destroy(*o);
    });
}

// ------------------------------------------------------------ life

void PurchaseAssistant::Awake() {
    // An assistant that does not get the slot stays with live_ unset, and Start and OnDestroy then
    // leave it without observers, requests or store calls.
    if (!slot_.Claim(*this)) return;
    live_ = true;
    storeInitialized_ = false;
    itemsAsJsonArray.reset();
    subscriptionItems.reset();
    KQstatus = VIPstatus = Status::NOT_INITIALIZED;
    builder_.clear();
}

void PurchaseAssistant::Start() {
    if (!live_) return;
    // Observing comes before the two requests, so that a login during loading is not missed;
    // purchases handed over earlier wait for it.
    AddObservers();
    Init();
    InitVip();
}

void PurchaseAssistant::OnDestroy() {
    // An assistant without the slot must neither detach the store's listener nor release a slot
    // that belongs to another.
    if (!live_) return;
    // The store must not call a listener that is gone.
    auto& store = platform::Platform::Store();
    if (storeInitialized_) store.Initialize(nullptr, {});
    slot_.Release(*this);
}

void PurchaseAssistant::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Events::AUTHORIZE, *this);
}

void PurchaseAssistant::Notify(const std::string& key, const Observer::EventData&) {
    if (key != Events::AUTHORIZE) return;
    // Set before the loop below, as StartVerification would otherwise put each purchase back into
    // the waiting list.
    authorized_ = true;
    // The list is moved out and cleared first, so the loop does not walk a vector that a call
    // inside it could change, and a further AUTHORIZE finds nothing to verify twice.
    auto waiting = std::move(awaitingLogin_);
    awaitingLogin_.clear();
    for (const auto& p : waiting) StartVerification(p);
}

// ------------------------------------------------------------ catalogues

void PurchaseAssistant::Init() {
    // FINISHED alone is not enough: a failed load ends in FINISHED too, but without a catalogue,
    // and then this call loads again. A load under way is left to end, so two never run side by
    // side.
    if (KQstatus == Status::FINISHED && itemsAsJsonArray) return;
    if (KQstatus == Status::INITIALIZING) return;
    KQstatus = Status::INITIALIZING;
    world().Service<engine::RoutineScheduler>().Start(LoadPackets(), this);
}

void PurchaseAssistant::InitVip() {
    // The same rule as in Init(), kept with a status of its own so that one catalogue can be
    // reloaded without the other.
    if (VIPstatus == Status::FINISHED && subscriptionItems) return;
    if (VIPstatus == Status::INITIALIZING) return;
    VIPstatus = Status::INITIALIZING;
    world().Service<engine::RoutineScheduler>().Start(LoadSubscriptions(), this);
}

void PurchaseAssistant::SelectStore() {
    m_IsGooglePlayStoreSelected = platform::Platform::Device().Platform() == platform::RuntimePlatform::Android &&
                                  platform::Platform::Store().ConfiguredStore() == "GooglePlay";
}

// A later definition with the same id takes the place of the earlier one, so a catalogue that is
// loaded again does not list its products twice in builder_.
void PurchaseAssistant::AddProduct(platform::ProductDefinition d) {
    for (auto& existing : builder_) {
        if (existing.id == d.id) {
            existing = std::move(d);
            return;
        }
    }
    builder_.push_back(std::move(d));
}

engine::Routine PurchaseAssistant::LoadPackets() {
    itemsAsJsonArray.reset();
    auto op = Utils::Http().PostForm(DataHolders::Constants::PURCHASE_PACKETS_URL(),
                                     {{"version", std::to_string(version)}}, Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (r.Succeeded()) {
        auto root = json::parse(r.body, nullptr, false);
        if (!root.is_discarded() && root.is_object() && root.contains("items") && root["items"].is_array()) {
            json items = root["items"];
            const json types = root.contains("types") && root["types"].is_array() ? root["types"] : json::array();
            for (auto& item : items) {
                if (!item.is_object() || !item.contains("type")) continue;
                // Joins the two lists: an item with type "a" gets the whole entry of types whose
                // name is "a" in place of that text. The search must stop at the match, since
                // item["type"] is no longer the name afterwards. An item without a match keeps its
                // text.
                for (const auto& type : types) {
                    if (type.is_object() && type.contains("name") && type["name"] == item["type"]) {
                        item["type"] = type;
                        break;
                    }
                }
            }
            itemsAsJsonArray = std::move(items);
        } else {
            spdlog::warn("Purchase: the chip-packet catalogue cannot be read");
        }
    } else {
        spdlog::warn("Purchase: the chip-packet catalogue request failed ({})", engine::HttpErrorName(r.error));
    }
    if (!itemsAsJsonArray) {
        // The store still starts with the subscriptions, whichever answer came first.
        KQstatus = Status::FINISHED;
        InitializeStoreIfBothLoaded();
        co_return;
    }
    SelectStore();
    // The store is selected before its key and name are used, as the same packet can carry a
    // different sku for each store.
    const std::string skuKey = SkuKey();
    for (const auto& item : *itemsAsJsonArray) {
        // Such packets stay in itemsAsJsonArray but are not registered; GetProducts skips them by
        // the same flag and keeps them in its list.
        if (!item.is_object() || IsTrue(item, "notInListedStore")) continue;
        // The item is const here, and reading a missing key of a const JSON object with [] is
        // undefined, so contains() has to come first.
        const std::string sku = item.contains(skuKey) ? AsText(item[skuKey]) : "";
        const std::string id = item.contains("id") ? AsText(item["id"]) : "";
        if (sku.empty() || id.empty()) continue;
        AddProduct({id, platform::ProductType::Consumable, {{StoreName(), sku}}});
    }
    // The status must be set before the call below, which goes on only when both catalogues are
    // FINISHED.
    KQstatus = Status::FINISHED;
    InitializeStoreIfBothLoaded();
}

engine::Routine PurchaseAssistant::LoadSubscriptions() {
    const bool android = platform::Platform::Device().Platform() == platform::RuntimePlatform::Android;
    auto op = Utils::Http().PostForm(DataHolders::Constants::VIP_PACKETS_URL(),
                                     {{"version", std::to_string(version)}, {"platform", android ? "android" : "ios"}},
                                     Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (r.Succeeded()) {
        try {
            // The members are filled only from an answer that could be read. subscriptionItems
            // therefore also tells, further down, whether the load worked.
            if (auto answer = Records::ReadRecord<Records::SubscriptionPacksResponse>(r.body)) {
                subscriptionItems = answer->items;
                vipDescriptions = answer->descriptions;
                terms = {answer->weeklyTerms, answer->monthlyTerms};
                vipFooterText = answer->footerText;
            }
        } catch (const std::exception&) {
            // An answer that is not the catalogue counts as no catalogue: the
            // next InitVip() loads again.
            spdlog::warn("Purchase: the subscription catalogue cannot be read");
        }
    } else {
        spdlog::warn("Purchase: the subscription catalogue request failed ({})", engine::HttpErrorName(r.error));
    }
    if (!subscriptionItems) {
        // The store still starts with the chip packets, whichever answer came first.
        VIPstatus = Status::FINISHED;
        InitializeStoreIfBothLoaded();
        co_return;
    }
    SelectStore();
    for (const auto& pack : *subscriptionItems) {
        // The choice is by store, not by device: an Android device configured for another store
        // than GooglePlay reads apple_sku here.
        const std::string& sku = m_IsGooglePlayStoreSelected ? pack.google_play_sku : pack.apple_sku;
        if (sku.empty()) continue;
        AddProduct({std::to_string(pack.id), platform::ProductType::Subscription, {{StoreName(), sku}}});
    }
    VIPstatus = Status::FINISHED;
    InitializeStoreIfBothLoaded();
}

// Both loaders call this at their end, after success and failure alike. The first finds the other
// status still short of FINISHED and returns; the second starts the store with the products of
// both. With one failed catalogue, builder_ holds just the products of the other.
void PurchaseAssistant::InitializeStoreIfBothLoaded() {
    if (KQstatus != Status::FINISHED || VIPstatus != Status::FINISHED) return;
    if (builder_.empty()) return;  // neither catalogue came: nothing to sell yet
    platform::Platform::Store().Initialize(this, builder_);
}

void PurchaseAssistant::OnInitialized() {
    storeInitialized_ = true;
    spdlog::info("Purchase: the store is ready");
    // Products and prices can be asked for from here on; until storeInitialized_ is set,
    // GetProducts and GetSubscriptionProducts return nothing.
    onItemsFetched.Invoke();
}

void PurchaseAssistant::OnInitializeFailed(platform::InitializationFailureReason error) {
    storeInitialized_ = false;
    // Only this error is shown, because the player can act on it in the device's settings; the
    // others go to the log.
    if (error == platform::InitializationFailureReason::PurchasingUnavailable) {
        ShowMessage(kPurchasingDisabledText, Reason::PurchasingUnavailable, nullptr);
    } else {
        spdlog::warn("Purchase: the store cannot initialise ({})",
                     error == platform::InitializationFailureReason::NoProductsAvailable ? "no products available"
                                                                                          : "app not known");
    }
}

// Gives nothing until the store is ready and the catalogue loaded. It writes the store's prices
// into itemsAsJsonArray itself and removes what the store does not offer, so the next call starts
// from the shortened list.
std::optional<json> PurchaseAssistant::GetProducts() {
    if (!storeInitialized_ || !itemsAsJsonArray) return std::nullopt;
    auto& store = platform::Platform::Store();
    auto& items = *itemsAsJsonArray;
    // Runs from the end, because erasing entry i moves only the entries behind it, which are done.
    // With five entries, erasing number 3 leaves 2, 1 and 0 in place.
    for (size_t i = items.size(); i-- > 0;) {
        auto& item = items[i];
        if (item.is_object() && IsTrue(item, "notInListedStore")) continue;
        // An entry that is no object or has no id gets an empty id, finds no product and is erased
        // below.
        const std::string id = item.is_object() && item.contains("id") ? AsText(item["id"]) : "";
        auto product = id.empty() ? std::nullopt : store.FindProduct(id);
        if (product && product->availableToPurchase) {
            item["price"] = product->localizedPriceString;
        } else {
            items.erase(i);
        }
    }
    return items;
}

// Follows GetProducts, but collects the packs that stay in a new list, in their old order, and
// then replaces subscriptionItems with it. The price is set before the copy, so the result and the
// stored list both carry it.
std::optional<std::vector<Records::SubscriptionPack>> PurchaseAssistant::GetSubscriptionProducts() {
    if (!storeInitialized_ || !subscriptionItems) return std::nullopt;
    auto& store = platform::Platform::Store();
    std::vector<Records::SubscriptionPack> kept;
    for (auto& pack : *subscriptionItems) {
        auto product = store.FindProduct(std::to_string(pack.id));
        if (!product || !product->availableToPurchase) continue;
        pack.price = product->localizedPriceString;
        kept.push_back(pack);
    }
    *subscriptionItems = kept;
    return kept;
}

std::vector<std::string> PurchaseAssistant::GetVipDetails(std::string& footer) const {
    footer = vipFooterText;
    return vipDescriptions;
}

// ------------------------------------------------------------ purchases

void PurchaseAssistant::PurchaseItem(const std::string& id) {
    currentPacketId = id;
    // Counted ahead of the checks, so presses that are refused below count as clicks too.
    Analytics::AnalyticsDataSender::instance().PurchaseButtonClickCountLogger();
    if (m_PurchaseInProgress) {
        spdlog::info("Please wait, purchasing ...");
        return;
    }
    auto& store = platform::Platform::Store();
    if (store.ConfiguredStore().empty()) {
        ShowMessage(Text("purchase_notAvailableOnDevice", "Bu cihazda satın alma yapılamıyor."),
                    Reason::PurchasingUnavailable, nullptr);
        return;
    }
    // The store gives no answer for a product it does not sell: refuse here
    // rather than wait for nothing.
    auto product = storeInitialized_ ? store.FindProduct(id) : std::nullopt;
    if (!product || !product->availableToPurchase) {
        spdlog::warn("Purchase: the store does not offer this product");
        ShowMessage(Text("purchase_message5"), Reason::Unknown, nullptr);
        return;
    }
    // The flag, the overlay and the timeout are all in place before the store is called at the
    // end, so even an immediate answer finds them there to be released.
    m_PurchaseInProgress = true;
    if (auto* loader = Loader()) loader->StartLoadingAnimation();
    auto& scheduler = world().Service<engine::RoutineScheduler>();
    // A timer left from an earlier purchase would release this one too early.
    scheduler.CancelInvoke(purchaseTimeout_);
    purchaseTimeout_ = scheduler.InvokeAfter(this, kPurchaseTimeoutSeconds, [this] {
        // This timer has already fired, so its id is cleared first and Release does not try to
        // cancel it.
        purchaseTimeout_ = 0;
        if (!m_PurchaseInProgress) return;
        spdlog::warn("Purchase: the store did not answer in time; the purchase is released");
        Release(true);
        ShowMessage(Text("purchase_timeout", "Mağaza yanıt vermedi. Lütfen daha sonra tekrar dene."), Reason::Unknown,
                    nullptr);
    });
    store.InitiatePurchase(id);
}

// Ends the purchase for the interface and lets the next one start. ProcessPurchase passes false
// because the overlay should stay up during the server's check, and ConfirmPurchase takes it down;
// after a failure or a timeout nothing follows, so those pass true.
void PurchaseAssistant::Release(bool stopOverlay) {
    m_PurchaseInProgress = false;
    if (purchaseTimeout_) {
        world().Service<engine::RoutineScheduler>().CancelInvoke(purchaseTimeout_);
        purchaseTimeout_ = 0;
    }
    if (stopOverlay)
        if (auto* loader = Loader()) loader->StopLoadingAnimation();
}

// Answers Pending in every case: the store keeps the transaction open until ConfirmPurchase has
// the server's yes and calls ConfirmPendingPurchase. Returning a completed result here would close
// a purchase that nobody has verified.
platform::PurchaseProcessingResult PurchaseAssistant::ProcessPurchase(const platform::StoreProduct& e) {
    Release(false);
    if (e.definition.type == platform::ProductType::Subscription && CheckIfProductIsExpired(e)) {
        spdlog::info("Purchase: an expired subscription is left pending");
        return platform::PurchaseProcessingResult::Pending;
    }
    StartVerification(e);
    return platform::PurchaseProcessingResult::Pending;
}

void PurchaseAssistant::StartVerification(const platform::StoreProduct& p) {
    if (!authorized_) {
        // Handed over before the session's login: the form needs the user
        // and the session token, so it waits for the first AUTHORIZE.
        for (auto& waiting : awaitingLogin_)
            if (waiting.definition.id == p.definition.id) {
                // A product handed over again while waiting replaces its earlier entry, so the
                // newest receipt is the one sent and each product is verified once after login.
                waiting = p;
                return;
            }
        awaitingLogin_.push_back(p);
        return;
    }
    world().Service<engine::RoutineScheduler>().Start(ConfirmPurchase(p), this);
}

void PurchaseAssistant::OnPurchaseFailed(const platform::StoreProduct&, PurchaseFailureReason failureReason) {
    // Released before the popup is shown, so the player can try again as soon as it is closed.
    Release(true);
    spdlog::info("Purchase failed: {}", platform::PurchaseFailureReasonName(failureReason));
    const auto text = TextOf(failureReason);
    ShowMessage(Text(text.key), text.reason, nullptr);
    if (failureReason == PurchaseFailureReason::UserCancelled)
        Observer::ObserverCenter::Post(Events::ON_PURCHASE_USER_CANCELLED);
}

// Sends the store's receipt to the server and finishes the purchase only on its success. The
// product is taken by value, because the routine outlives the caller's object while it waits for
// the answer.
engine::Routine PurchaseAssistant::ConfirmPurchase(platform::StoreProduct p) {
    const bool isSubscription = p.definition.type == platform::ProductType::Subscription;
    const auto receipt = json::parse(p.receipt, nullptr, false);
    const std::string storeName = receipt.is_object() ? TextMember(receipt, "Store") : "";
    const std::string transactionId = receipt.is_object() ? TextMember(receipt, "TransactionID") : "";
    const std::string payload = receipt.is_object() ? TextMember(receipt, "Payload") : "";
    // Covers a receipt that is no JSON as well as one without a payload. There is nothing to send,
    // so the overlay and the shop panel are closed here, as the end of the routine is not reached.
    if (payload.empty()) {
        spdlog::warn("Purchase: the store's receipt cannot be read; the transaction stays open");
        if (auto* loader = Loader()) loader->StopLoadingAnimation();
        Observer::ObserverCenter::Post(Events::CLOSE_PURCHASE_PANEL_EVENT);
        co_return;
    }

    const auto& user = Variables::Get().user;
    const auto gateway = Network::SocketController::getInstance().connectedGame();
    std::vector<engine::HttpField> form{{"store", storeName}, {"userId", user ? user->id : ""}};
    // The receipt travels under a field name of its own for each store, chosen by the name inside
    // the receipt rather than by the device.
    if (storeName == "GooglePlay") form.push_back({"androidReceipt", payload});
    if (storeName == "AppleAppStore") form.push_back({"iosReceipt", payload});
    form.push_back({"t", gateway ? gateway->token : ""});

    const auto url = isSubscription ? DataHolders::Constants::VIP_PURCHASE_VERIFY_URL()
                                    : DataHolders::Constants::PURCHASE_VERIFY_URL();
    auto op = Utils::Http().PostForm(url, std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    // Stopped before the answer is looked at, so a refused, unreadable or failed verification ends
    // the overlay as well.
    if (auto* loader = Loader()) loader->StopLoadingAnimation();

    const auto& r = op->Response();
    bool success = false;
    int64_t amount = 0, money = 0;
    std::string title, message;
    // Tests for a network error rather than for Succeeded(), so that the body of an HTTP error is
    // read too and the server's reason can reach the player.
    if (!r.IsNetworkError() && !r.body.empty()) {
        const auto answer = json::parse(r.body, nullptr, false);
        if (!answer.is_discarded() && answer.is_object()) {
            success = answer.contains("success") && answer["success"].is_boolean() && answer["success"].get<bool>();
            amount = WholeNumber(answer, "amount");
            money = WholeNumber(answer, "money");
            if (success) title = TextMember(answer, "packetTitle");
            message = TextMember(answer, "message");
        }
    }

    const std::string productId = p.definition.id;
    if (success) {
        // Closes the transaction that ProcessPurchase left pending. It must stay inside the
        // success branch: once confirmed, the store has no reason to hand the purchase over again.
        platform::Platform::Store().ConfirmPendingPurchase(productId);
        ShowMessage(message, Reason::Success, nullptr);
        Observer::ObserverCenter::Post(Events::ON_PURCHASE_SUCCESS, Observer::EventData::Text(productId));
        if (!isSubscription) {
            Records::AdjustPurchaseEvent e{transactionId, p.isoCurrencyCode, p.localizedPrice};
            Observer::ObserverCenter::Post(Events::ON_PURCHASE_SUCCESS_ADJUST, Observer::EventData::Of(e));
        }
        // WholeNumber gives 0 for a missing or unusable balance, and that must not overwrite the
        // player's money. The value is the new balance, not an addition: 5000 sets the money to
        // 5000, whatever it was.
        if (money > 0) {
            if (auto& u = Variables::Get().user) u->money = money;
            Records::MoneyResponse m;
            m.money = money;
            m.isAward = true;
            m.type = Records::AwardType::GENERAL;
            Observer::ObserverCenter::Post(Events::UPDATE_MONEY, Observer::EventData::Of(m));
        }
        if (auto* sound = Sound::SoundManager::Instance()) sound->PlayPurchaseSuccessSound();
        Analytics::AnalyticsDataSender::instance().PurchaseSuccessCountLogger(title, amount, "TRY");
    } else {
        spdlog::warn("Purchase: the verification was refused or failed; the transaction stays open");
        // The server's reason when it gives one, else the general text; for
        // a subscription too: the store may have charged, and the player
        // must not be left without a word while the shop closes.
        ShowMessage(message.empty() ? Text("purchase_message5") : message, Reason::Unknown, nullptr);
    }
    Observer::ObserverCenter::Post(Events::CLOSE_PURCHASE_PANEL_EVENT);
}

// ------------------------------------------------------------ receipts

bool PurchaseAssistant::CheckIfProductIsAvailableForSubscriptionManager(const std::string& receipt) {
    // Tells whether a receipt has the form needed to read its subscription state. Broken JSON, a
    // missing Store or Payload and a null Payload all give false.
    const auto r = json::parse(receipt, nullptr, false);
    if (r.is_discarded() || !r.is_object() || !r.contains("Store") || !r.contains("Payload") || r["Payload"].is_null())
        return false;
    const std::string store = TextMember(r, "Store");
    // For these stores the name is enough; only a GooglePlay receipt is opened further.
    if (store == "AppleAppStore" || store == "AmazonApps" || store == "MacAppStore") return true;
    if (store != "GooglePlay") return false;
    // The receipt is JSON within JSON: Payload holds json, which holds developerPayload, each
    // possibly as text to be parsed again. A level that is missing or unreadable leaves the
    // following ones empty, and the result is false.
    auto payload = Nested(r, "Payload");
    auto inner = payload ? Nested(*payload, "json") : std::nullopt;
    auto developer = inner ? Nested(*inner, "developerPayload") : std::nullopt;
    return developer && developer->contains("is_free_trial") && developer->contains("has_introductory_price_trial");
}

bool PurchaseAssistant::CheckIfProductIsExpired(const platform::StoreProduct& item) const {
    // Without a receipt in the expected form the product counts as not expired, so ProcessPurchase
    // sends it to the server instead of holding it back. The store is asked only after this check.
    if (!item.hasReceipt() || !CheckIfProductIsAvailableForSubscriptionManager(item.receipt)) return false;
    return platform::Platform::Store().ReadSubscription(item) == platform::SubscriptionState::Expired;
}

// ------------------------------------------------------------ popups

bool PurchaseAssistant::IsActive(Reason reason) {
    auto* canvas = DialogCanvasObject();
    if (!canvas) return false;
    // Looks through the direct children of the dialog canvas, so no list of open popups has to be
    // kept. Hidden and destroyed ones do not count, else they would block later messages with
    // their reason.
    for (const auto& child : canvas->children()) {
        auto* popup = child->GetComponent<UIPurchaseNotify>();
        if (popup && child->activeInHierarchy() && !child->IsDestroyed() && popup->popupReason == reason) return true;
    }
    return false;
}

void PurchaseAssistant::ShowMessage(const std::string& message, Reason r, std::function<void()> okPressed) {
    // An empty text or the word null, as a server may send it, opens no popup. Neither does a
    // reason that is already on screen, so repeated failures do not pile up; the first text stays
    // and okPressed of the refused call is dropped.
    if (message.empty() || message == "null" || IsActive(r)) return;
    auto* o = CreateOnDialogCanvas(UIPurchaseNotify::kTemplate);
    auto* popup = o ? o->GetComponent<UIPurchaseNotify>() : nullptr;
    if (!popup) return;
    popup->onDismissed = std::move(okPressed);
    popup->SetMessage(message);
    // IsActive compares this value, so a popup left without its reason would not hold back the
    // next one of the same kind.
    popup->popupReason = r;
}

void RegisterPurchaseTemplates() { engine::Resources::RegisterTemplate(UIPurchaseNotify::kTemplate, BuildPurchasePopup); }

void CreatePurchaseAssistant(engine::World& world) {
    // Can be called repeatedly: while an assistant exists, no second one is made, and its
    // catalogues and waiting purchases are kept.
    if (PurchaseAssistant::main()) return;
    world.CreateObject(PurchaseAssistant::kObjectName).AddComponent<PurchaseAssistant>();
}

}  // namespace Store
