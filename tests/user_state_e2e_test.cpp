// Where the server says the user belongs (USER_STATE) in the assembled
// client on the loopback fakes: a record whose table colour or table type is
// none of their values says nothing sure, so it is dropped with a log line:
// the user is not seated and no scene changes; a sound one still takes the
// user to the table.
#include <gtest/gtest.h>

#include "core/net/records/records.hpp"
#include "core/session/game_state.hpp"
#include "engine/log/log.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

using Network::Commands;

class UserStateE2E : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        AnswerGateway(Gateway("session-token-9"));
        Records::AuthorizeResponse a;
        a.user.id = "user-9";
        a.user.name = "Misafir 9";
        AnswerAuthorize(Records::WriteRecord(a));
        ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_)));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    }

    // The user at table 7 of room 3, as the server sends it after a new
    // authorisation, with the colour and table type written as given.
    static std::string SeatedAt(const std::string& color, const std::string& tableType) {
        return R"({"tableId":7,"roomId":3,"lobbyId":1,"color":)" + color + R"(,"tableType":)" + tableType +
               R"(,"tableUsers":{"tableId":7,"roomId":3,"players":[{"id":"user-9","name":"Misafir 9"}]}})";
    }
};

TEST_F(UserStateE2E, AColourOrTableTypeOutsideItsValuesSeatsNobodyAndChangesNoScene) {
    engine::log::Capture log;
    struct Case {
        const char* color;
        const char* tableType;
        const char* logged;
    } cases[] = {
        {"12345", "0", "color: 12345 is not a table colour"},
        {"-1", "0", "color: -1 is not a table colour"},
        {"2", "12345", "tableType: 12345 is not a table type"},
    };
    for (const auto& c : cases) {
        log.Clear();
        ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::USER_STATE, SeatedAt(c.color, c.tableType)));
        ASSERT_TRUE(RunUntil([&] { return log.Contains(c.logged); })) << c.logged;
        Frames(30);
        EXPECT_EQ(Scene(), "_SCENE_MAINMENU") << c.color << " " << c.tableType;
        EXPECT_NE(Game::GameState::Instance()->TableId, 7) << "not seated";
    }
    // A sound record after them is read and takes the user to the table in
    // its colour.
    ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::USER_STATE, SeatedAt("2", "0")));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; })) << Scene();
    EXPECT_EQ(Game::GameState::Instance()->TableId, 7);
    EXPECT_EQ(Game::GameState::Instance()->theme, Records::Theme::PINK);
}

}  // namespace
