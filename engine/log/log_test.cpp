/*
 * Checks that Redact gives away nothing but a length, that Capture records every level only during
 * its own lifetime, and that ParseLevel handles known and unknown names.
 */
#include "engine/log/log.hpp"

#include <gtest/gtest.h>

namespace engine::log {
namespace {

TEST(LogTest, RedactKeepsOnlyTheLength) {
    const std::string token = "c2VjcmV0LXNlc3Npb24tdG9rZW4";
    const std::string shown = Redact(token);
    EXPECT_EQ(shown.find(token), std::string::npos);
    // Even a short prefix of the token must not show.
    EXPECT_EQ(shown.find(token.substr(0, 4)), std::string::npos);
    EXPECT_NE(shown.find(std::to_string(token.size())), std::string::npos);
    EXPECT_EQ(Redact(""), "<empty>");
}

TEST(LogTest, CaptureSeesEveryLevelWhileItLives) {
    {
        Capture capture;
        spdlog::debug("debug line {}", 1);
        spdlog::error("error line");
        EXPECT_TRUE(capture.Contains("debug line 1"));
        EXPECT_EQ(capture.Lines().size(), 2u);
        spdlog::critical("critical line");
        // Critical ranks above err, so both lines pass, in the order they were logged.
        EXPECT_EQ(capture.Lines(spdlog::level::err), (std::vector<std::string>{"error line", "critical line"}));
        EXPECT_EQ(capture.Lines(spdlog::level::debug).size(), 3u);
        capture.Clear();
        EXPECT_TRUE(capture.Lines(spdlog::level::trace).empty());
        EXPECT_TRUE(capture.Lines().empty());
    }
    // A new capture starts empty; it does not take over lines from the earlier one.
    Capture later;
    EXPECT_FALSE(later.Contains("error line"));
}

TEST(LogTest, LevelNames) {
    spdlog::level::level_enum l = spdlog::level::info;
    EXPECT_TRUE(ParseLevel("warn", &l));
    EXPECT_EQ(l, spdlog::level::warn);
    EXPECT_TRUE(ParseLevel("off", &l));
    EXPECT_EQ(l, spdlog::level::off);
    // A failed parse must leave l at the value of the call before.
    EXPECT_FALSE(ParseLevel("loud", &l));
    EXPECT_EQ(l, spdlog::level::off);
}

}  // namespace
}  // namespace engine::log
