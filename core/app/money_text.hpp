#pragma once
// Chip amounts as text: groups of three digits separated by "." (the shared
// money text, Utils::FormatMoney) and the phone's number grouping. It stands
// low in the core so that the widgets and the utilities share one copy.

#include <cstdint>
#include <string>

namespace MoneyText {

// "1.250.000", "-500"; the most negative 64-bit value has its full magnitude.
std::string FormatMoney(int64_t money);
// The amount without its sign: 1250 and -1250 both give "1.250".
std::string FormatMagnitude(int64_t money);
// Whole number with the given group separator between groups of three
// digits ("{0:n0}" of the phone's number format): 1234567 -> "1,234,567".
std::string FormatGrouped(int64_t value, const std::string& separator);

}  // namespace MoneyText
