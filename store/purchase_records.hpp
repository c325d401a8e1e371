#pragma once
// The purchase REST answers read by field name: the subscription catalogue
// and its packs. The chip-packet catalogue and the verification answer are
// read as JSON trees (their items keep keys the client does not know).

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/json_fields.hpp"

namespace Records {

struct SubscriptionPack {
    std::string google_play_sku;
    std::string apple_sku;
    std::string web_sku;
    std::string text;
    std::string description_text;
    int32_t id = 0;
    std::string period;  // "1 week", "1 month"
    std::string price;   // replaced by the store's localised price
};

struct SubscriptionPacksResponse {
    std::vector<SubscriptionPack> items;
    std::vector<std::string> descriptions;
    std::string weeklyTerms;
    std::string monthlyTerms;
    std::string footerText;
};

struct SubscriptionTerms {
    std::string weeklyTerms;
    std::string monthlyTerms;
};

// The payload of ON_PURCHASE_SUCCESS_ADJUST: a verified chip packet.
struct AdjustPurchaseEvent {
    std::string transactionId;
    std::string isoCurrencyCode;
    double amount = 0;
};

OKEY_DECLARE_RECORD_JSON(SubscriptionPack)
OKEY_DECLARE_RECORD_JSON(SubscriptionPacksResponse)

}  // namespace Records
