/*
 * Turns the deployment's JSON text into a ClientConfig and hands it to the constants.
 * LoadConfiguration picks the path, LoadFile reads the file, and FromJson parses it, copies the
 * members and then tidies and checks them. Text that is not a JSON object ends in an error and no
 * configuration; a bad member only adds a warning. Messages name members, positions and paths but
 * leave out the members' values, and new code here must keep to that.
 */
#include "core/app/client_config.hpp"

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "engine/io/resources.hpp"

namespace DataHolders {
namespace {

using nlohmann::json;

// Accepts the 8-4-4-4-12 form, whose hyphens fall at indexes 8, 13, 18 and 23, with hex digits of
// either case elsewhere. The version and variant digits are not checked.
bool IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (hyphen ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// Callers may pass null when they do not want the warnings; the same goes for the error below.
void Warn(std::vector<std::string>* warnings, std::string text) {
    if (warnings) warnings->push_back(std::move(text));
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<ClientConfig> ClientConfig::FromJson(std::string_view text, std::string* error,
                                                   std::vector<std::string>* warnings) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The parser's own message quotes the text around the fault, which
        // can be the salt: give only the position.
        SetError(error, "the configuration is not valid JSON (at byte " + std::to_string(e.byte) + ")");
        return std::nullopt;
    }
    // Valid JSON such as [1, 2] parses but has no named members, so it is refused here.
    if (!root.is_object()) {
        SetError(error, "the configuration is not a JSON object");
        return std::nullopt;
    }

    ClientConfig config;
    // The pointers lead into the local config, so it must stay in place while this table is in
    // use. A new text member needs an entry here, or it is never filled and is reported as
    // unknown.
    const std::array<std::pair<const char*, std::string*>, 9> members = {{
        {"BASE_DOMAIN", &config.baseDomain},
        {"SECRET_KEY", &config.secretKey},
        {"APP_ID_IOS", &config.appIdIos},
        {"APP_ID_ANDROID", &config.appIdAndroid},
        {"PRIVACY_POLICY", &config.privacyPolicy},
        {"ATTRIBUTION_APP_TOKEN", &config.attributionAppToken},
        {"PUSH_APP_ID", &config.pushAppId},
        {"IMPRESSION_COUNTER_HOST", &config.impressionCounterHost},
        {"CROSS_PROMOTION_HOST", &config.crossPromotionHost},
    }};
    constexpr const char* kEventTokens = "ATTRIBUTION_EVENT_TOKENS";
    // A missing or mistyped member leaves its field empty and the loop goes on, so one pass
    // reports every such problem.
    for (const auto& [name, field] : members) {
        const auto it = root.find(name);
        if (it == root.end()) {
            Warn(warnings, std::string("\"") + name + "\" is missing");
        } else if (!it->is_string()) {
            Warn(warnings, std::string("\"") + name + "\" is not a text");
        } else {
            *field = it->get<std::string>();
        }
    }
    if (const auto it = root.find(kEventTokens); it == root.end()) {
        Warn(warnings, std::string("\"") + kEventTokens + "\" is missing");
    } else if (!it->is_object()) {
        Warn(warnings, std::string("\"") + kEventTokens + "\" is not an object");
    } else {
        for (const auto& [name, token] : it->items()) {
            // A bad token is dropped alone: with "GameStart" a text and "GameEnd" a number, only
            // GameStart enters the map.
            if (token.is_string())
                config.attributionEventTokens[name] = token.get<std::string>();
            else
                Warn(warnings, std::string("\"") + kEventTokens + "\" member \"" + name + "\" is not a text");
        }
    }
    for (const auto& [key, value] : root.items()) {
        bool known = key == kEventTokens;
        for (const auto& m : members) known = known || key == m.first;
        if (!known) Warn(warnings, "unknown member \"" + key + "\" ignored");
    }

    while (!config.baseDomain.empty() && config.baseDomain.back() == '/') config.baseDomain.pop_back();
    // rfind with position 0 can match only at the start, so this is a prefix test. An address that
    // fails it is kept, unlike the two hosts below.
    if (!config.baseDomain.empty() && config.baseDomain.rfind("https://", 0) != 0 &&
        config.baseDomain.rfind("http://", 0) != 0) {
        Warn(warnings, "\"BASE_DOMAIN\" is not an http(s) address");
    }
    for (auto [name, host] : {std::pair{"IMPRESSION_COUNTER_HOST", &config.impressionCounterHost},
                              std::pair{"CROSS_PROMOTION_HOST", &config.crossPromotionHost}}) {
        while (!host->empty() && host->back() == '/') host->pop_back();
        if (!host->empty() && host->rfind("https://", 0) != 0 && host->rfind("http://", 0) != 0) {
            Warn(warnings, std::string("\"") + name + "\" is not an http(s) address; not used");
            // Emptied so that later code sees the host as not configured instead of using an
            // address of another scheme, such as file.
            host->clear();
        }
    }
    if (!config.pushAppId.empty() && !IsUuid(config.pushAppId)) {
        Warn(warnings, "\"PUSH_APP_ID\" is not a 36-character UUID");
    }
    // The salt is kept even when its form is wrong; the warning gives the member's name and not
    // its value.
    if (!config.secretKey.empty() && !IsUuid(config.secretKey)) {
        Warn(warnings, "\"SECRET_KEY\" is not a 36-character UUID; the server will refuse the signature");
    }
    return config;
}

std::optional<ClientConfig> ClientConfig::LoadFile(const std::string& path, std::string* error,
                                                   std::vector<std::string>* warnings) {
    // Binary mode hands the bytes to the parser unchanged, so the byte position in an error
    // matches the file on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read the configuration file " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file puts nothing into text and is refused by FromJson as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) {
        SetError(error, "cannot read the configuration file " + path);
        return std::nullopt;
    }
    auto config = FromJson(text.str(), error, warnings);
    // FromJson does not know where its text came from, so the path is added here.
    if (!config && error) *error += " (" + path + ")";
    return config;
}

std::string DefaultConfigPath() { return (engine::Resources::AssetsRoot() / "config" / "client.json").string(); }

bool LoadConfiguration(const std::string& path) {
    const std::string file = path.empty() ? DefaultConfigPath() : path;
    std::string error;
    std::vector<std::string> warnings;
    // Warnings can be left unlogged on failure because FromJson has added none by the time it
    // gives up.
    auto config = ClientConfig::LoadFile(file, &error, &warnings);
    if (!config) {
        spdlog::error("Configuration: {}", error);
        return false;
    }
    for (const auto& w : warnings) spdlog::warn("Configuration {}: {}", file, w);
    // Reached only with a complete result, so a failed load leaves the constants untouched. The
    // configuration goes in whole: a member missing from this file arrives empty and does not keep
    // its earlier value.
    Constants::Configure(std::move(*config));
    spdlog::info("Configuration loaded from {}", file);
    return true;
}

}  // namespace DataHolders
