#pragma once
// Chip amounts as the widgets write them. The shared money text (groups of
// three digits separated by ".") lives with the shared utilities, which build
// on this library; the widgets use this copy with the same behaviour, kept
// behind these two functions so that it can be switched in one place.

#include <cstdint>
#include <string>

namespace WidgetMoney {

// "1.250.000", "-500"; the most negative 64-bit value has its full magnitude.
std::string FormatMoney(int64_t money);
// The amount without its sign: 1250 and -1250 both give "1.250".
std::string FormatMagnitude(int64_t money);
// Whole number with the given group separator between groups of three
// digits ("{0:n0}" of the phone's number format): 1234567 -> "1,234,567".
std::string FormatGrouped(int64_t value, const std::string& separator);

}  // namespace WidgetMoney
