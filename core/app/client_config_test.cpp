/*
 * Checks the configuration reader from three sides: the file in the assets folder, small JSON
 * texts that each hold chosen faults, and a temporary file loaded all the way into the constants.
 * The fault tests look at both the resulting fields and the messages, since a message must name
 * the member without showing its value. Tests that change the process-wide constants use a fixture
 * that puts the earlier configuration back.
 */
#include "core/app/client_config.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "core/app/constants.hpp"
#include "engine/io/resources.hpp"

namespace {

using DataHolders::ClientConfig;
using DataHolders::Constants;

// Made up for the tests, but in the 36-character UUID form, so loading it gives no warning about
// its form.
const char* kSalt = "0123abcd-4567-89ef-0123-456789abcdef";

// The constants are shared by the whole test program, so the configuration is copied before each
// test and restored after it, even when an assertion ends the test early.
class ConstantsFixture : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Constants::Configuration(); }
    void TearDown() override { Constants::Configure(saved_); }
    ClientConfig saved_;
};

TEST(ClientConfig, ShippedDefaultsAreComplete) {
    // Set only when empty, so a root chosen by the test program's own start-up is respected.
    if (engine::Resources::AssetsRoot().empty()) engine::Resources::SetAssetsRoot(OKEY_SOURCE_DIR "/assets");
    std::string error;
    std::vector<std::string> warnings;
    auto config = ClientConfig::LoadFile(DataHolders::DefaultConfigPath(), &error, &warnings);
    ASSERT_TRUE(config) << error;
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(config->baseDomain.rfind("https://", 0), 0u);
    EXPECT_EQ(config->secretKey.size(), 36u);
    EXPECT_FALSE(config->appIdIos.empty());
    EXPECT_FALSE(config->appIdAndroid.empty());
    EXPECT_FALSE(config->privacyPolicy.empty());
    EXPECT_EQ(config->attributionAppToken.size(), 12u);
    EXPECT_EQ(config->pushAppId.size(), 36u);
    // One token for each of the twelve event names the header lists; adding an event means
    // changing this count.
    EXPECT_EQ(config->attributionEventTokens.size(), 12u);
    for (const auto& [name, token] : config->attributionEventTokens) EXPECT_EQ(token.size(), 6u) << name;
}

TEST(ClientConfig, EventTokensAreReadByNameAndBadOnesWarnWithoutTheirValue) {
    std::vector<std::string> warnings;
    // Two faults in one text: GameEnd is a number and is dropped, while the push id has the wrong
    // form but is kept. The other members are absent and add warnings of their own, so the loop
    // searches by name and does not count.
    auto config = ClientConfig::FromJson(
        R"({"ATTRIBUTION_EVENT_TOKENS": {"GameStart": "abc123", "GameEnd": 7}, "PUSH_APP_ID": "push-id-secret"})",
        nullptr, &warnings);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->attributionEventTokens, (std::map<std::string, std::string>{{"GameStart", "abc123"}}));
    EXPECT_EQ(config->pushAppId, "push-id-secret");
    bool sawGameEnd = false, sawPushForm = false;
    for (const auto& w : warnings) {
        // Runs over every warning, so the value may not leak through an unrelated message either.
        EXPECT_EQ(w.find("push-id-secret"), std::string::npos) << w;
        sawGameEnd = sawGameEnd || w.find("GameEnd") != std::string::npos;
        sawPushForm = sawPushForm || w.find("PUSH_APP_ID") != std::string::npos;
    }
    EXPECT_TRUE(sawGameEnd);
    EXPECT_TRUE(sawPushForm);
}

TEST(ClientConfig, MissingAndWrongMembersWarnAndReadEmpty) {
    std::vector<std::string> warnings;
    auto config = ClientConfig::FromJson(R"({"BASE_DOMAIN": "https://a.example/", "SECRET_KEY": 12, "extra": 1})",
                                         nullptr, &warnings);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->baseDomain, "https://a.example");  // trailing "/" dropped
    // The number 12 is not converted to text. The field stays empty, and an empty salt skips the
    // UUID check, so this member gives one warning and not two.
    EXPECT_EQ(config->secretKey, "");
    EXPECT_EQ(config->appIdIos, "");
    // SECRET_KEY wrong type, eight members missing, one unknown.
    EXPECT_EQ(warnings.size(), 10u);
}

TEST(ClientConfig, ErrorsNeverQuoteTheSalt) {
    std::string error;
    std::vector<std::string> warnings;
    // Broken right after the salt: the JSON parser's own message would quote it.
    std::string text = std::string(R"({"SECRET_KEY": ")") + kSalt + R"(" ,,})";
    EXPECT_FALSE(ClientConfig::FromJson(text, &error, &warnings));
    EXPECT_FALSE(error.empty());
    // Searching for the first eight characters also catches a message that quotes only part of the
    // salt.
    EXPECT_EQ(error.find("0123abcd"), std::string::npos) << error;

    // A salt of the wrong form is kept, with a warning that does not show it.
    warnings.clear();
    auto config = ClientConfig::FromJson(R"({"SECRET_KEY": "not-a-uuid-secret"})", &error, &warnings);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->secretKey, "not-a-uuid-secret");
    for (const auto& w : warnings) EXPECT_EQ(w.find("not-a-uuid-secret"), std::string::npos) << w;
}

TEST(ClientConfig, NotAnObjectOrUnreadableFile) {
    std::string error;
    // Well-formed JSON that fails the object check, whereas the empty text below already fails in
    // the parser.
    EXPECT_FALSE(ClientConfig::FromJson("[1, 2]", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ClientConfig::FromJson("", &error));
    EXPECT_FALSE(ClientConfig::LoadFile("/nonexistent/okey/client.json", &error));
    // The path may be shown, and it is what tells the user which file to look for.
    EXPECT_NE(error.find("/nonexistent/okey/client.json"), std::string::npos);
}

TEST_F(ConstantsFixture, LoadConfigurationFillsTheConstants) {
    const std::string path = ::testing::TempDir() + "okey_client_config_test.json";
    {
        // The inner block closes the stream, which flushes the file before LoadConfiguration opens
        // it.
        std::ofstream out(path);
        // The salt is spliced in between two raw strings, so the quotes around it come from the
        // end of the first and the start of the second. The members left out only cause warnings
        // and do not fail the load.
        out << R"({"BASE_DOMAIN": "http://127.0.0.1:8080", "SECRET_KEY": ")" << kSalt
            << R"(", "APP_ID_IOS": "42", "APP_ID_ANDROID": "com.x", "PRIVACY_POLICY": "http://p"})";
    }
    ASSERT_TRUE(DataHolders::LoadConfiguration(path));
    EXPECT_EQ(Constants::BASE_DOMAIN(), "http://127.0.0.1:8080");
    EXPECT_EQ(Constants::SECRET_KEY(), kSalt);
    EXPECT_EQ(Constants::APP_ID_IOS(), "42");
    EXPECT_EQ(Constants::APP_ID_ANDROID(), "com.x");
    EXPECT_EQ(Constants::PRIVACY_POLICY(), "http://p");
    // Shows that the service addresses are built from the loaded base domain and not from a fixed
    // one.
    EXPECT_EQ(Constants::LOGIN_URL(), "http://127.0.0.1:8080/api/auth/");
    EXPECT_EQ(Constants::DAILY_AWARDS_CLAIM(), "http://127.0.0.1:8080/api/dailyAward/claim");

    // A failed load keeps what was there.
    EXPECT_FALSE(DataHolders::LoadConfiguration("/nonexistent/okey/client.json"));
    EXPECT_EQ(Constants::SECRET_KEY(), kSalt);
    std::remove(path.c_str());
}

TEST(Constants, FixedValues) {
    EXPECT_EQ(Constants::SOCKET_PROTOCOL_VERSION, 1);
    EXPECT_EQ(Constants::ApplicationVersion, 13);
    EXPECT_EQ(Constants::APPLICATION_RED, engine::Color::FromRgba8(237, 34, 96, 255));
    EXPECT_EQ(Constants::APPLICATION_RED_TRANSPARENT.a, 0.f);
    EXPECT_EQ(Constants::TUTORIAL_SCENE, "_SCENE_TUTORIAL");
    EXPECT_EQ(Constants::Paths::VIP_PURCHASE_VERIFY_URL, "/api/purchase/verify/subscription/");
}

TEST(ClientConfig, ServiceHostsAreWebOriginsOrUnused) {
    std::vector<std::string> warnings;
    auto config = ClientConfig::FromJson(
        R"({"IMPRESSION_COUNTER_HOST": "https://counter.example/", "CROSS_PROMOTION_HOST": "file:///etc"})", nullptr,
        &warnings);
    ASSERT_TRUE(config);
    // The trailing slash goes before the scheme is checked, and the host is kept.
    EXPECT_EQ(config->impressionCounterHost, "https://counter.example");
    EXPECT_EQ(config->crossPromotionHost, "");
    // CROSS_PROMOTION_HOST is present and a text, so a warning that names it can come only from
    // the scheme check.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("CROSS_PROMOTION_HOST") != std::string::npos; }));
}

}  // namespace
