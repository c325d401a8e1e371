/*
 * Defines the JSON conversion of four REST answer records; the member names listed here are the
 * keys.
 */
#include "core/app/rest_records.hpp"

namespace Records {

OKEY_DEFINE_RECORD_JSON(DailyBonusResponse, awards, status, index)
OKEY_DEFINE_RECORD_JSON(GeneralResponse, success, error)
OKEY_DEFINE_RECORD_JSON(DailyBonusClaimResponse, success, error, _money)
OKEY_DEFINE_RECORD_JSON(RateUsCheckResponse, showPopup, message, success)

}  // namespace Records
