#pragma once
// The campaign record the REST API sends (both fetch paths) and the
// cross-promotion record, read defensively: a key that is absent or of the
// wrong type leaves its field empty, zero or false; layout values are kept
// within the screen's reach, times within a year, colours to what a colour
// tag can carry, so no answer can break the layout or the labels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Store {

enum class CampaignActionType : int {
    OpenVipCanvas = 1,
    OpenPurchaseCanvas = 2,
    OpenUrl = 3,
    UpdateMoney = 4,
    Purchase = 5,
    OpenChatGlobal = 6,
    OpenChatFriend = 7,
    OptionMessages = 8,
    OptionTablePrefs = 9,
    OptionGeneralSettings = 10,
    OptionHelp = 11,
    ProfileStatistics = 12,
    ProfileVip = 13,
    LeaderBoardDaily = 14,
    LeaderBoardWeekly = 15,
    LeaderBoardMonthly = 16,
    JackpotInfoDialog = 17,
    FizzoCode = 18,
    None = 19,
};

enum class CampaignType { RoomOffer, SpecialOffer };

struct CampaignElementPosition {
    float posX = 0, posY = 0;
};
struct CampaignElementSize {
    float width = 0, height = 0;
};
struct CampaignActionModel {
    int action = 0;
    std::string value;
    int64_t id = 0;
};

struct Campaign {
    bool active = false;
    int64_t id = 0;
    std::string name;
    int crossType = 0;
    std::string openUrl;
    int actionType = 0;
    int64_t packetId = 0;
    std::vector<CampaignActionModel> actions;
    bool noPopup = false;
    bool popupIsOpen = false;
    bool buttonIsOpen = false;
    bool afterClickPopupIsClose = false;
    bool requestAgain = false;
    bool free = false;
    // Milliseconds left; 0 when absent, negative, not a number.
    float expireTime = 0;
    // Absent from the answer: nothing (the picture is then missing, and the
    // campaign is not shown); an empty text is an answer of its own.
    std::optional<std::string> campaignButtonImageUrl, backgroundImageUrl, purchaseButtonImageUrl;
    std::optional<CampaignElementPosition> campaignButtonPosition, backgroundImagePosition, purchaseButtonPosition,
        closeButtonPosition, counterTextPosition, counterPopupTextPosition;
    std::optional<CampaignElementSize> campaignButtonSize, backgroundImageSize, purchaseButtonSize;
    bool counterTextActive = false;
    int counterTextSize = 0;
    std::string counterTextColor;
    bool counterPopupTextActive = false;
    int counterPopupTextSize = 0;
    std::string counterPopupTextColor;

    // Nothing when the answer is not a JSON object.
    static std::optional<Campaign> Parse(std::string_view body);
    static std::optional<Campaign> FromJson(const nlohmann::json& j);
};

// Bounds of what an answer may ask for.
inline constexpr float kMaxCampaignCoordinate = 10000;
inline constexpr float kMaxExpireMs = 366.f * 24 * 3600 * 1000;
inline constexpr int kMaxCounterTextSize = 200;

// The index a page message names: decimal digits only (no sign, blank or
// other character), below `count`; nothing otherwise.
std::optional<size_t> ParseActionIndex(std::string_view message, size_t count);

// A colour a rich-text colour tag can carry: "#" and 3, 4, 6 or 8 hex
// digits, or a name of letters only; anything else (a text that would close
// the tag and open others) becomes "white".
std::string SafeTagColor(std::string_view color);

// The cross-promotion record, sent as JSON text inside the answer's "message".
struct CrossCampaign {
    std::string crossURL;
    std::string crossImage;
    int screenWidth = 0, screenHeight = 0;
    std::string backgroundColorHex;
    bool inStreamingAsset = false;
    bool initOpen = false;

    // From the service's answer: an object whose "message" is the record's
    // JSON text. Nothing when either level is unreadable.
    static std::optional<CrossCampaign> FromAnswer(std::string_view body);
};

}  // namespace Store
