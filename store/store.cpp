/*
 * Wires the store into the client. One call registers the templates and hands the store's services
 * to the core through their SetInstance functions; another puts the persistent objects into a
 * world. Thin entry points then add the shop and the offer banner to a scene.
 */
#include "store/store.hpp"

#include <memory>

#include "core/services/store_services.hpp"
#include "store/analytics.hpp"
#include "store/campaigns.hpp"
#include "store/ingame_banner.hpp"
#include "store/jackpot.hpp"
#include "store/loyalty.hpp"
#include "store/promotion_code.hpp"
#include "store/purchase_assistant.hpp"
#include "store/push_notifications.hpp"
#include "store/shop.hpp"

namespace Store {

// The services are set through static calls rather than on a world, so this needs no world and
// runs apart from CreateStoreObjects.
void InstallStore() {
    RegisterPurchaseTemplates();
    RegisterShopTemplates();
    RegisterRateUsTemplate();
    RegisterJackpotTemplates();
    RegisterPromotionCodeTemplate();
    Loyalty::LoyaltyController::SetInstance(std::make_shared<LoyaltyService>());
    Analytics::AnalyticsDataSender::SetInstance(std::make_shared<AnalyticsReporter>());
    Analytics::AttributionEvents::SetInstance(std::make_shared<TutorialAttribution>());
    Push::PushNotifications::SetInstance(std::make_shared<PushRegistration>());
    Shop::PurchasePanel::SetInstance(std::make_shared<ShopTabs>());
    ::IngameBanner::SetInstance(std::make_shared<OfferBannerService>());
    ::CampaignManager::SetInstance(std::make_shared<CampaignService>());
}

void CreateStoreObjects(engine::World& world) {
    CreatePurchaseAssistant(world);
    // The check makes a repeated call keep the existing object; the push controller below follows
    // the same rule.
    if (!AdjustManager::sharedInstance()) world.CreateObject(AdjustManager::kObjectName).AddComponent<AdjustManager>();
    if (!PushNotificationController::sharedInstance())
        world.CreateObject(PushNotificationController::kObjectName).AddComponent<PushNotificationController>();
}

void AddShop(engine::World& world, engine::Vec2 anchor, engine::Vec2 position) { BuildShop(world, anchor, position); }
void AddIngameBanner(engine::World& world) { BuildIngameBanner(world); }

}  // namespace Store
