/*
 * Reads the JSON of a campaign or a cross-promotion answer into plain structs, treating every key
 * as possibly absent, null or of another type. The small readers in the unnamed namespace all go
 * through Member and return a neutral value instead of failing, so the factories reject an input
 * only when the text is not a JSON object. The factories then narrow values by range or shape, and
 * their callers need no checks of their own for those limits. ParseActionIndex and SafeTagColor do
 * the same for two pieces of outside text: a page's message and a label's colour.
 */
#include "store/campaign_record.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Store {
namespace {

using nlohmann::json;

// Null counts as absent, so the readers below test one pointer for both cases. The pointer leads
// into `j` and is valid only as long as `j` lives unchanged.
const json* Member(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

bool Bool(const json& j, const char* key) {
    const json* v = Member(j, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::string Text(const json& j, const char* key) {
    const json* v = Member(j, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Keeps "no text given" apart from an empty text, which Text folds together. The picture addresses
// need that difference.
std::optional<std::string> OptionalText(const json& j, const char* key) {
    const json* v = Member(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// A whole number within [lo, hi]; 0 when absent, not a number, fractional
// or outside.
int64_t Whole(const json& j, const char* key, int64_t lo, int64_t hi) {
    const json* v = Member(j, key);
    if (!v) return 0;
    // The JSON library stores a number written with a point or an exponent as floating point, so
    // 5.0 and 1e3 give 0 here just as 1.5 does.
    if (v->is_number_integer()) {
        // The parser stores numbers without a minus sign as unsigned. They are compared before the
        // cast, because 9223372036854775808 read as int64_t would turn negative; here it gives 0.
        // `lo` is not looked at on this path, so it must not be above zero, and `hi` must not be
        // negative.
        if (v->is_number_unsigned()) {
            const auto u = v->get<uint64_t>();
            return u <= static_cast<uint64_t>(hi) ? static_cast<int64_t>(u) : 0;
        }
        const auto i = v->get<int64_t>();
        return i >= lo && i <= hi ? i : 0;
    }
    return 0;
}

// A whole number held within [lo, hi] (0 when absent or not a number).
int ClampedWhole(const json& j, const char* key, int lo, int hi) {
    const json* v = Member(j, key);
    if (!v || !v->is_number()) return 0;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return 0;
    // The clamp is done on the double, since converting a double outside the range of int is
    // undefined. The cast then cuts the fraction: with bounds 0 and 200, 12.9 gives 12, 5000 gives
    // 200 and -3 gives 0.
    return static_cast<int>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
}

float Number(const json& j, const char* key) {
    const json* v = Member(j, key);
    if (!v || !v->is_number()) return 0;
    const double d = v->get<double>();
    return std::isfinite(d) ? static_cast<float>(d) : 0;
}

float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

// Nothing only when the object itself is missing. An object with a missing or mistyped coordinate
// still counts as a position, with 0 for that coordinate, so it does move the element.
std::optional<CampaignElementPosition> Position(const json& j, const char* key) {
    const json* v = Member(j, key);
    if (!v || !v->is_object()) return std::nullopt;
    return CampaignElementPosition{Clamp(Number(*v, "posX"), -kMaxCampaignCoordinate, kMaxCampaignCoordinate),
                                   Clamp(Number(*v, "posY"), -kMaxCampaignCoordinate, kMaxCampaignCoordinate)};
}

std::optional<CampaignElementSize> Size(const json& j, const char* key) {
    const json* v = Member(j, key);
    if (!v || !v->is_object()) return std::nullopt;
    return CampaignElementSize{Clamp(Number(*v, "width"), 0, kMaxCampaignCoordinate),
                               Clamp(Number(*v, "height"), 0, kMaxCampaignCoordinate)};
}

// Held as int64_t so that it can be negated and passed to Whole directly; a result within plus or
// minus this bound fits an int without loss.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();

}  // namespace

std::optional<Campaign> Campaign::Parse(std::string_view body) {
    // With exceptions turned off, a syntax error yields a discarded value, which is not an object
    // and so ends in the same return as a list or a bare number.
    const auto j = json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return FromJson(j);
}

std::optional<Campaign> Campaign::FromJson(const json& j) {
    if (!j.is_object()) return std::nullopt;
    Campaign c;
    c.active = Bool(j, "active");
    // The bounds are the whole int64_t range, so only an unsigned number too large for it is
    // turned down.
    c.id = Whole(j, "id", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    c.name = Text(j, "name");
    c.crossType = static_cast<int>(Whole(j, "crossType", -kIntMax, kIntMax));
    c.openUrl = Text(j, "openUrl");
    c.actionType = static_cast<int>(Whole(j, "actionType", -kIntMax, kIntMax));
    c.packetId = Whole(j, "packetId", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (const json* list = Member(j, "actions"); list && list->is_array()) {
        for (const auto& a : *list) {
            // A malformed entry keeps its place (the page picks actions by
            // index) and does nothing.
            CampaignActionModel m;
            if (a.is_object()) {
                // An action that cannot be read stays 0, which is no CampaignActionType, so
                // choosing that entry later runs no action.
                m.action = static_cast<int>(Whole(a, "action", -kIntMax, kIntMax));
                m.value = Text(a, "value");
                m.id = Whole(a, "id", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
            }
            c.actions.push_back(std::move(m));
        }
    }
    c.noPopup = Bool(j, "noPopup");
    c.popupIsOpen = Bool(j, "popupIsOpen");
    c.buttonIsOpen = Bool(j, "buttonIsOpen");
    c.afterClickPopupIsClose = Bool(j, "afterClickPopupIsClose");
    c.requestAgain = Bool(j, "requestAgain");
    c.free = Bool(j, "free");
    c.expireTime = Clamp(Number(j, "expireTime"), 0, kMaxExpireMs);
    // These three stay optional because the fetch loads pictures only when all of them were given,
    // while an empty purchase address means a campaign without a purchase button.
    c.campaignButtonImageUrl = OptionalText(j, "campaignButtonImageUrl");
    c.backgroundImageUrl = OptionalText(j, "backgroundImageUrl");
    c.purchaseButtonImageUrl = OptionalText(j, "purchaseButtonImageUrl");
    c.campaignButtonPosition = Position(j, "campaignButtonPosition");
    c.campaignButtonSize = Size(j, "campaignButtonSize");
    c.backgroundImagePosition = Position(j, "backgroundImagePosition");
    c.backgroundImageSize = Size(j, "backgroundImageSize");
    c.purchaseButtonPosition = Position(j, "purchaseButtonPosition");
    c.purchaseButtonSize = Size(j, "purchaseButtonSize");
    c.closeButtonPosition = Position(j, "closeButtonPosition");
    c.counterTextActive = Bool(j, "counterTextActive");
    c.counterTextPosition = Position(j, "counterTextPosition");
    c.counterTextSize = ClampedWhole(j, "counterTextSize", 0, kMaxCounterTextSize);
    // The colour is later pasted into a rich-text tag as it stands, so it is filtered here once
    // instead of at each label update. An absent colour becomes "white".
    c.counterTextColor = SafeTagColor(Text(j, "counterTextColor"));
    c.counterPopupTextActive = Bool(j, "counterPopupTextActive");
    c.counterPopupTextPosition = Position(j, "counterPopupTextPosition");
    c.counterPopupTextSize = ClampedWhole(j, "counterPopupTextSize", 0, kMaxCounterTextSize);
    c.counterPopupTextColor = SafeTagColor(Text(j, "counterPopupTextColor"));
    return c;
}

std::optional<size_t> ParseActionIndex(std::string_view message, size_t count) {
    // At most nine digits, so the largest value, 999999999, fits size_t even where that is 32 bits
    // wide, and an overlong message is dropped before it is converted.
    if (message.empty() || message.size() > 9) return std::nullopt;
    // Compared byte by byte with '0' to '9', independent of the locale; from_chars alone would
    // read "1e0" as 1 and stop there. Leading zeros pass, so "02" gives 2.
    for (char ch : message)
        if (ch < '0' || ch > '9') return std::nullopt;
    size_t i = 0;
    auto [end, ec] = std::from_chars(message.data(), message.data() + message.size(), i);
    if (ec != std::errc() || end != message.data() + message.size() || i >= count) return std::nullopt;
    return i;
}

std::string SafeTagColor(std::string_view color) {
    if (color.empty()) return "white";
    if (color.front() == '#') {
        const auto digits = color.substr(1);
        const bool lengthOk = digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8;
        // The cast matters: a char above 127 may be negative, and the character functions are
        // undefined for negative values other than EOF. A lone "#" passes this test with no digits
        // to check, but fails on length.
        const bool hex = std::all_of(digits.begin(), digits.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        return lengthOk && hex ? std::string(color) : "white";
    }
    // Names are checked for shape only, up to 20 letters, and not against a list of known colours.
    const bool letters = color.size() <= 20 && std::all_of(color.begin(), color.end(), [](char ch) {
                             return std::isalpha(static_cast<unsigned char>(ch));
                         });
    return letters ? std::string(color) : "white";
}

std::optional<CrossCampaign> CrossCampaign::FromAnswer(std::string_view body) {
    const auto answer = json::parse(body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const json* message = Member(answer, "message");
    if (!message || !message->is_string()) return std::nullopt;
    // The record is JSON inside a JSON string, so it takes a second parse: the first one has
    // already removed the escaping of the inner quotes.
    const auto j = json::parse(message->get<std::string>(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    CrossCampaign c;
    c.crossURL = Text(j, "crossURL");
    c.crossImage = Text(j, "crossImage");
    c.screenWidth = ClampedWhole(j, "screenWidth", 0, 1920);
    c.screenHeight = ClampedWhole(j, "screenHeight", 0, 1080);
    c.backgroundColorHex = Text(j, "backgroundColorHex");
    c.inStreamingAsset = Bool(j, "inStreamingAsset");
    c.initOpen = Bool(j, "initOpen");
    return c;
}

}  // namespace Store
