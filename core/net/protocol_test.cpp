/*
 * Pins the protocol's code and name tables, the event keys tied to them, and the defaults of a
 * request. The tables are checked by scanning codes, mapping each name found back to its code, and
 * comparing the totals, so an added or dropped entry fails here until the numbers are updated.
 */
#include "core/net/records/protocol.hpp"

#include <gtest/gtest.h>

#include "core/events/custom_events.hpp"

namespace Network {
namespace {

TEST(Protocol, CodeAndNameTablesAgreeBothWays) {
    int named = 0;
    // Covers every value a two-byte command field can hold.
    for (int code = 0; code < 65536; ++code) {
        auto name = CommandName(code);
        if (!name) continue;
        ++named;
        ASSERT_EQ(CommandFromName(*name), static_cast<Commands>(code)) << *name;
    }
    EXPECT_EQ(named, 98);
    // Codes that must stay unnamed, with -1 testing a value outside the scan above.
    for (int code : {43, 44, 47, 51, 52, 53, 62, 65, 66, 77, 79, 81, 96, 109, 134, 137, 200, -1})
        EXPECT_FALSE(CommandName(code).has_value()) << code;
    EXPECT_EQ(CommandName(Commands::QUICK_PLAY_1VS1), "QUICK_PLAY_1VS1");
    EXPECT_EQ(CommandName(Commands::DAILY_AWARD), "DAILY_AWARD");
    EXPECT_FALSE(CommandFromName("NOT_A_COMMAND").has_value());

    EXPECT_EQ(RequestTypeName(3), "SOCIAL_MESSAGE");
    EXPECT_EQ(RequestTypeFromName("GENERAL_MESSAGE"), RequestType::GENERAL_MESSAGE);
    EXPECT_FALSE(RequestTypeName(5).has_value());

    int errors = 0;
    for (int code = 0; code < 100; ++code)
        if (auto name = GameErrorName(code)) {
            ++errors;
            EXPECT_EQ(GameErrorFromName(*name), static_cast<GameError>(code));
        }
    EXPECT_EQ(errors, 49);
    EXPECT_EQ(GameErrorName(50), "CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE");
    EXPECT_EQ(GameErrorName(28), "NOT_ENOUGH_MONEY");
    // 48 and 49 are gaps just below the named code 50, so the error codes are not contiguous.
    EXPECT_FALSE(GameErrorName(48).has_value());
    EXPECT_FALSE(GameErrorName(49).has_value());
}

TEST(Protocol, EveryCommandEventKeyIsACommandName) {
    namespace E = Observer::CustomEvents;
    EXPECT_EQ(E::kCommandKeys.size() + E::kClientKeys.size(), 95u);
    for (auto key : E::kCommandKeys) EXPECT_TRUE(CommandFromName(key).has_value()) << key;
    // Client keys must not match a command name, or the two kinds of event could not be told apart
    // by key.
    for (auto key : E::kClientKeys) EXPECT_FALSE(CommandFromName(key).has_value()) << key;
    EXPECT_EQ(E::GAME_CONNECTED, "GAME_CONNECTED");
}

TEST(Protocol, DefaultRequestIsAnAuthorizeWithoutBody) {
    Request r;
    EXPECT_EQ(r.protocol, 1);
    EXPECT_EQ(r.cmd, 0);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.flags, 0);
    EXPECT_FALSE(r.data.has_value());
}

}  // namespace
}  // namespace Network
