/*
 * Turns 64-bit amounts into grouped text in two steps: the sign is split off into an unsigned
 * magnitude, then its decimal digits are grouped from the right.
 */
#include "core/app/money_text.hpp"

namespace MoneyText {

namespace {
// As unsigned, so that the most negative value has a magnitude too.
uint64_t Magnitude(int64_t v) { return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1u : static_cast<uint64_t>(v); }

std::string Group(uint64_t magnitude, const std::string& separator) {
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size());
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: 1250 gets one at i = 1;
        // i > 0 keeps 500 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out.push_back(digits[i]);
    }
    return out;
}
}  // namespace

std::string FormatMoney(int64_t money) { return (money < 0 ? "-" : "") + Group(Magnitude(money), "."); }

std::string FormatMagnitude(int64_t money) { return Group(Magnitude(money), "."); }

std::string FormatGrouped(int64_t value, const std::string& separator) {
    return (value < 0 ? "-" : "") + Group(Magnitude(value), separator);
}

}  // namespace MoneyText
