#pragma once
// Answers of the REST calls made by the shared helpers and the application
// lifecycle, read by field name like the socket records.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/json_fields.hpp"

namespace Records {

struct DailyBonusResponse {
    std::vector<int64_t> awards;  // the award of each day (chips, 64-bit)
    bool status = false;          // the daily-bonus panel is to be shown
    int32_t index = 0;            // today's position in awards
};

struct GeneralResponse {
    bool success = false;
    std::string error;
};

struct DailyBonusClaimResponse {
    bool success = false;
    std::string error;
    int64_t _money = 0;  // the claimed chips
};

struct RateUsCheckResponse {
    bool showPopup = false;
    std::string message;
    bool success = false;
};

OKEY_DECLARE_RECORD_JSON(DailyBonusResponse)
OKEY_DECLARE_RECORD_JSON(GeneralResponse)
OKEY_DECLARE_RECORD_JSON(DailyBonusClaimResponse)
OKEY_DECLARE_RECORD_JSON(RateUsCheckResponse)

}  // namespace Records
