#pragma once
// The client's fixed configuration: protocol and client versions, scene
// names, colours, limits and REST paths. The deployment values (REST base
// address, signing salt, store ids, privacy page) are not compiled in: they
// are read once at start-up from the configuration file (client_config.hpp)
// and handed out from here.

#include <string>
#include <string_view>

#include "core/app/client_config.hpp"
#include "engine/math/vec.hpp"

namespace DataHolders {

class Constants {
public:
    static constexpr int SOCKET_PROTOCOL_VERSION = 1;
    // The client version: "v" of the connection-data request and `version`
    // of the login request.
    static constexpr int ApplicationVersion = 13;

    static constexpr engine::Color APPLICATION_RED = engine::Color::FromRgba8(237, 34, 96, 255);
    static constexpr engine::Color APPLICATION_GREEN = engine::Color::FromRgba8(182, 237, 34, 255);
    static constexpr engine::Color APPLICATION_TEXT_BLUE = engine::Color::FromRgba8(50, 107, 178, 255);
    static constexpr engine::Color APPLICATION_RED_TRANSPARENT = engine::Color::FromRgba8(237, 34, 96, 0);

    // Scenes by build index 0 to 4.
    static constexpr std::string_view LOGIN_SCENE = "_SCENE_LOGIN";
    static constexpr std::string_view MAIN_SCENE = "_SCENE_MAINMENU";
    static constexpr std::string_view ROOM_SCENE = "_SCENE_ROOM";
    static constexpr std::string_view GAME_SCENE = "_SCENE_GAME";
    static constexpr std::string_view TUTORIAL_SCENE = "_SCENE_TUTORIAL";

    // Seconds between two chat messages.
    static constexpr int CHAT_STOP_TIME = 3;

    // REST paths; the matching operations below prefix BASE_DOMAIN().
    struct Paths {
        static constexpr std::string_view LOGIN_URL = "/api/auth/";
        static constexpr std::string_view DAILY_AWARDS_STATUS = "/api/dailyAward/status";
        static constexpr std::string_view DAILY_AWARDS_CLAIM = "/api/dailyAward/claim";
        static constexpr std::string_view DAILY_AWARDS_DOMAIN = "/api/dailyAward";
        static constexpr std::string_view RATE_US_AWARD = "/api/rate/open";
        static constexpr std::string_view RATE_US = "/api/rate/check";
        static constexpr std::string_view PURCHASE_VERIFY_URL = "/api/purchase/verify/";
        static constexpr std::string_view VIP_PURCHASE_VERIFY_URL = "/api/purchase/verify/subscription/";
        static constexpr std::string_view PURCHASE_PACKETS_URL = "/api/purchase/packets/";
        static constexpr std::string_view VIP_PACKETS_URL = "/api/purchase/subscriptions/";
        static constexpr std::string_view ACTIVE_CAMPAIGN = "/api/campaigns/v2/get/";
        static constexpr std::string_view SPECIAL_OFFER = "/api/campaigns/specialoffer/";
        static constexpr std::string_view CLAIM_OFFER = "/api/campaigns/claimoffer/";
        static constexpr std::string_view SPIN_WHEEL_REWARD = "/api/spinwheelreward";
        static constexpr std::string_view FIZZO = "/api/fizzo/redeemcode";
        static constexpr std::string_view PUSH_OPEN = "/api/push/open/";
        static constexpr std::string_view ADJUST_ID = "/api/adid/";
        static constexpr std::string_view MESSAGES_LIST = "/api/messages/list";
        static constexpr std::string_view MESSAGES_READ_STATUS = "/api/messages/read";
        static constexpr std::string_view MIGRATE = "/api/migrate";
        static constexpr std::string_view TOPLIST = "/api/toplist";
        static constexpr std::string_view BADGES = "/api/badges";
        static constexpr std::string_view SEND_COMPLAINT_URL = "/api/complaint/add";
        static constexpr std::string_view SUBJECTS_COMPLAINT_URL = "/api/subjects";
        static constexpr std::string_view FAQ_COMPLAINT_URL = "/api/faq";
        static constexpr std::string_view SEND_REPORT_URL = "/api/complaint/report";
    };

    static std::string LOGIN_URL() { return Url(Paths::LOGIN_URL); }
    static std::string DAILY_AWARDS_STATUS() { return Url(Paths::DAILY_AWARDS_STATUS); }
    static std::string DAILY_AWARDS_CLAIM() { return Url(Paths::DAILY_AWARDS_CLAIM); }
    static std::string DAILY_AWARDS_DOMAIN() { return Url(Paths::DAILY_AWARDS_DOMAIN); }
    static std::string RATE_US_AWARD() { return Url(Paths::RATE_US_AWARD); }
    static std::string RATE_US() { return Url(Paths::RATE_US); }
    static std::string PURCHASE_VERIFY_URL() { return Url(Paths::PURCHASE_VERIFY_URL); }
    static std::string VIP_PURCHASE_VERIFY_URL() { return Url(Paths::VIP_PURCHASE_VERIFY_URL); }
    static std::string PURCHASE_PACKETS_URL() { return Url(Paths::PURCHASE_PACKETS_URL); }
    static std::string VIP_PACKETS_URL() { return Url(Paths::VIP_PACKETS_URL); }
    static std::string ACTIVE_CAMPAIGN() { return Url(Paths::ACTIVE_CAMPAIGN); }
    static std::string SPECIAL_OFFER() { return Url(Paths::SPECIAL_OFFER); }
    static std::string CLAIM_OFFER() { return Url(Paths::CLAIM_OFFER); }
    static std::string SPIN_WHEEL_REWARD() { return Url(Paths::SPIN_WHEEL_REWARD); }
    static std::string FIZZO() { return Url(Paths::FIZZO); }
    static std::string PUSH_OPEN() { return Url(Paths::PUSH_OPEN); }
    static std::string ADJUST_ID() { return Url(Paths::ADJUST_ID); }
    static std::string MESSAGES_LIST() { return Url(Paths::MESSAGES_LIST); }
    static std::string MESSAGES_READ_STATUS() { return Url(Paths::MESSAGES_READ_STATUS); }
    static std::string MIGRATE() { return Url(Paths::MIGRATE); }
    static std::string TOPLIST() { return Url(Paths::TOPLIST); }
    static std::string BADGES() { return Url(Paths::BADGES); }
    static std::string SEND_COMPLAINT_URL() { return Url(Paths::SEND_COMPLAINT_URL); }
    static std::string SUBJECTS_COMPLAINT_URL() { return Url(Paths::SUBJECTS_COMPLAINT_URL); }
    static std::string FAQ_COMPLAINT_URL() { return Url(Paths::FAQ_COMPLAINT_URL); }
    static std::string SEND_REPORT_URL() { return Url(Paths::SEND_REPORT_URL); }

    // Deployment values from the configuration file ("" until it is loaded).
    static std::string BASE_DOMAIN();
    // The signing salt of the connection-data request. Never log it.
    static std::string SECRET_KEY();
    static std::string APP_ID_IOS();
    // The Android store application identifier (for the "market://" link).
    static std::string APP_ID_ANDROID();
    static std::string PRIVACY_POLICY();

    // The application's version text as the platform reports it (`appVersion`
    // of the login request); the platform layer sets it at start-up.
    static std::string AppBundleVersion();
    static void SetAppBundleVersion(std::string version);

    // Replaces the deployment values (start-up, and tests).
    static void Configure(ClientConfig config);
    static ClientConfig Configuration();

    // BASE_DOMAIN() followed by `path`.
    static std::string Url(std::string_view path);
};

}  // namespace DataHolders
