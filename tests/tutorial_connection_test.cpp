// The tutorial's connection: in tutorial mode the socket controller's moves
// reach the local game server with seat 0, and the server's answers come
// back through OnLocalData into the ordinary dispatcher, as events and toasts.
#include <gtest/gtest.h>

#include "core/net/socket_controller.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "tutorial/server/local_server_clock.hpp"
#include "tutorial/server/testing/server_fixture.hpp"
#include "tutorial/server/tutorial_socket_controller.hpp"

namespace {

using namespace Tutorial;
using server_testing::T;

struct TutorialConnectionTest : ::testing::Test {
    engine::World world{std::make_shared<engine::ManualClock>()};
    std::vector<std::pair<std::string, Observer::EventData>> posts;
    std::vector<std::string> toasts;
    std::unique_ptr<Network::SocketController> controller;
    std::shared_ptr<TutorialSocketController> connection;

    void SetUp() override {
        Network::SocketController::Hooks h;
        h.post = [this](std::string_view k, Observer::EventData d) { posts.emplace_back(std::string(k), std::move(d)); };
        h.toast = [this](const std::string& t, bool) { toasts.push_back(t); };
        h.isTutorialMode = [] { return true; };
        h.currentUserId = [] { return std::string(LocalGameServer::kPlayerId); };
        controller = std::make_unique<Network::SocketController>(std::move(h));
        LocalGameServer::Hooks server;
        server.emit = [this](const Network::SocketMessage& m) { controller->OnLocalData(m); };
        server.toast = [this](const std::string& t, bool) { toasts.push_back(t); };
        // The deal: the asset "TestHands" itself.
        LocalGameServer::SetDefaultHooks(server);
        TutorialSocketController::Install();
        Network::TutorialSocketController::SetInstance(nullptr);
        connection = TutorialSocketController::getInstance();
    }
    void TearDown() override {
        Network::TutorialSocketController::SetInstance(nullptr);
        Network::TutorialSocketController::SetFactory(nullptr);
        LocalGameServer::SetDefaultHooks({});
        LocalGameServer::ResetInstance();
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& [k, d] : posts) keys.push_back(k);
        posts.clear();
        return keys;
    }
};

TEST_F(TutorialConnectionTest, MovesReachTheLocalServerAndItsAnswersTheDispatcher) {
    ASSERT_TRUE(connection);
    EXPECT_EQ(LocalGameServer::Current(), nullptr);
    connection->ConnectToServer();
    auto server = connection->gameConnection();
    ASSERT_EQ(LocalGameServer::Current(), server);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"SIT_TABLE", "TABLE_USERS"}));
    // Its clock runs on an object of the current scene.
    EXPECT_NE(world.Find("LocalServerClock"), nullptr);

    // A draw before the hand: refused, with the server's text as a toast.
    controller->SendTakeCardFromDeckRequest();
    const auto keys = Keys();
    EXPECT_EQ(keys, (std::vector<std::string>{"PULL_CARD_FROM_DECK", "USABLE_CARDS"}));
    EXPECT_EQ(toasts, (std::vector<std::string>{"Sıra sende değil!"}));
    toasts.clear();

    server->RestartState();
    // Without the tutorial script west throws by its own rule: its lowest
    // loose tile that fits nothing.
    server->OnTimedEvent();
    ASSERT_EQ(server->sideTilesDictionary[3].size(), 1u);
    EXPECT_EQ(server_testing::Name(server->sideTilesDictionary[3][0]), "R1");
    posts.clear();
    controller->SendTakeCardFromDeckRequest();
    ASSERT_FALSE(posts.empty());
    const auto* drawn = posts.front().second.As<Records::PullCardFromDeckResponse>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->side, 0);
    EXPECT_EQ(server->agents[0].Tiles.size(), 22u);
    // A refused addition: the server's own toast, and no empty one from the
    // failed ADD_CARD answer, which carries no text.
    posts.clear();
    controller->SendAddCardRequest(Records::AddCardRequestNew{server->agents[0].Tiles.front(), {}});
    EXPECT_EQ(toasts, (std::vector<std::string>{"Taş Ekleyemedin!"}));
    ASSERT_EQ(Keys(), (std::vector<std::string>{"ADD_CARD"}));
    toasts.clear();
    controller->SendThrowCardRequest(server->agents[0].Tiles.front());
    EXPECT_EQ(server->currentPlayer, 1);
    EXPECT_TRUE(toasts.empty()) << toasts.front();

    // The application's background and foreground reach the server's pause flag.
    controller->SendAppOnBackground();
    EXPECT_TRUE(server->appPaused);
    controller->SendAppOnForeground();
    EXPECT_FALSE(server->appPaused);
}

TEST_F(TutorialConnectionTest, StartGameAndSwapOkeyAndTheLeftPileAlwaysSeatZero) {
    connection->ConnectToServer();
    auto server = connection->gameConnection();
    Records::TableModeResponse mode;
    mode.bet = 77;
    connection->SendStartGame(mode);
    EXPECT_EQ(server->TableMode.bet, 77);
    posts.clear();
    connection->SendSwapOkeyRequest({}, 0);
    EXPECT_TRUE(posts.empty());
    server->RestartState();
    server->currentPlayer = 1;
    server->sideTilesDictionary[0] = {T("B9")};
    posts.clear();
    // Asked for seat 1, the left pile is taken for seat 0 (not in turn: refused).
    connection->SendPullLeftCardFromPlayerRequest(1);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"PULL_CARD_FROM_PLAYER", "USABLE_CARDS"}));
    EXPECT_EQ(server->sideTilesDictionary[0].size(), 1u);
    // A second connection call makes a new server, which becomes the instance.
    connection->ConnectToServer();
    EXPECT_NE(connection->gameConnection(), server);
    EXPECT_EQ(LocalGameServer::Current(), connection->gameConnection());
}

TEST_F(TutorialConnectionTest, AServerMadeOnFirstUseGetsItsClockAndLaterServersShareTheClockObject) {
    auto made = LocalGameServer::getInstance();
    ASSERT_TRUE(made);
    EXPECT_EQ(LocalGameServer::getInstance(), made);
    world.Step(0);
    auto* host = world.Find("LocalServerClock");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->GetComponent<LocalServerClock>()->Running());
    connection->ConnectToServer();
    world.Step(0);
    EXPECT_EQ(world.Find("LocalServerClock"), host);
    EXPECT_TRUE(host->GetComponent<LocalServerClock>()->Running());
    // The newer server's clock runs: its hand starts and west plays after a second.
    auto server = connection->gameConnection();
    server->RestartState();
    world.Step(1.0f);
    EXPECT_EQ(server->currentPlayer, 0);
}

}  // namespace
