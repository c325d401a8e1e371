#pragma once
// Values that belong to a deployment and must not be compiled into the
// client: the REST base address, the signing salt shared with the server, the
// store identifiers and the privacy-policy page. They come from a JSON file,
// by default config/client.json in the assets folder, or the file given with --config.
//
// File format: one JSON object whose members are texts:
//   "BASE_DOMAIN"     REST API origin, e.g. "https://api.example.com" (a
//                     trailing "/" is dropped); plain http only for loopback
//   "SECRET_KEY"      signing salt, 36 characters in UUID form
//   "APP_ID_IOS"      iOS store id (digits)
//   "APP_ID_ANDROID"  Android store application identifier
//   "PRIVACY_POLICY"  address of the privacy-policy page
//   "ATTRIBUTION_APP_TOKEN"     the install-attribution app token (12
//                               lowercase letters and digits)
//   "ATTRIBUTION_EVENT_TOKENS"  object: event name -> its 6-character token
//                               (GameStart, GameEnd, PurchaseComplete,
//                               PurchaseCancelled, LevelAchieved, IAPScreen,
//                               IAPPackageClick, LoginGuest, LoginFacebook,
//                               TutorialStart, TutorialSkip, TutorialCompleted)
//   "PUSH_APP_ID"     the push service's application id (36-character UUID)
//   "IMPRESSION_COUNTER_HOST"  origin of the campaigns' impression counter
//   "CROSS_PROMOTION_HOST"     origin of the cross-promotion service
// A missing member reads as empty (with a warning); unknown members are
// ignored with a warning. The salt's, the tokens' and the ids' values never
// appear in a log line or an error text.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DataHolders {

struct ClientConfig {
    std::string baseDomain;
    std::string secretKey;
    std::string appIdIos;
    std::string appIdAndroid;
    std::string privacyPolicy;
    std::string attributionAppToken;
    std::map<std::string, std::string> attributionEventTokens;
    std::string pushAppId;
    std::string impressionCounterHost;
    std::string crossPromotionHost;

    // Reads the configuration text. Problems that leave a usable
    // configuration (a missing or malformed member) go to `warnings`; a text
    // that is not a JSON object gives nothing and the reason in `error`.
    static std::optional<ClientConfig> FromJson(std::string_view text, std::string* error = nullptr,
                                                std::vector<std::string>* warnings = nullptr);
    // The same for a file; an unreadable file gives nothing and `error`.
    static std::optional<ClientConfig> LoadFile(const std::string& path, std::string* error = nullptr,
                                                std::vector<std::string>* warnings = nullptr);
};

// <assets>/config/client.json, in the engine's assets folder.
std::string DefaultConfigPath();

// Loads the file at `path` (the default file when empty) into the constants
// and logs what happened (never the salt). On failure the constants keep
// what they had and false is returned.
bool LoadConfiguration(const std::string& path = {});

}  // namespace DataHolders
