/*
 * Defines the JSON mapping by field name for the subscription pack and its catalogue answer.
 */
#include "store/purchase_records.hpp"

namespace Records {

OKEY_DEFINE_RECORD_JSON(SubscriptionPack, google_play_sku, apple_sku, web_sku, text, description_text, id, period, price)
OKEY_DEFINE_RECORD_JSON(SubscriptionPacksResponse, items, descriptions, weeklyTerms, monthlyTerms, footerText)

}  // namespace Records
