// The login end to end on loopback: a REST fake answers /api/auth/ with a
// connection record that points at the scripted game server; the client,
// headless, logs in as a guest, connects, authorises and reaches the main
// menu. Variants cover every way the road can fail (a refused or unreadable
// connection record, a REST API that errs, stalls or is not there, a game
// server that refuses, never answers, answers badly or closes) and the drops
// after the login: each ends with one dialog and a usable login screen.
//
// The world and the connection's delivery thread share one manual clock
// that the test moves 16 ms per frame; waits are bounded by real time.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/application_controller.hpp"
#include "core/app/constants.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "platform/platform.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using okeytest::FakeGameServer;
using okeytest::FakeRestApi;
using okeytest::RestAnswer;

constexpr const char* kSalt = okeytest::kTestSalt;
constexpr const char* kDeviceId = okeytest::kTestDeviceId;

std::string AuthorizeAnswer() {
    Records::AuthorizeResponse a;
    a.user.id = "user-42";
    a.user.name = "Misafir 42";
    a.user.money = 12'500'000'000LL;  // more than 32 bits hold
    a.userCount = 1234;
    Records::Room room;
    room.id = 3;
    room.name = "Acemi";
    a.rooms.push_back(room);
    a.tips = {"ipucu"};
    return Records::WriteRecord(a);
}

class LoginE2ETest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
    }

    // Writes the configuration file and starts the client in its login scene.
    void StartClient(const std::string& restBase = "") {
        okeytest::LoopbackClientTest::StartClient(ConfigFor(restBase.empty() ? rest_.BaseUrl() : restBase));
    }

    std::vector<okeytest::RestRequest> AuthRequests() const { return RequestsTo("/api/auth/"); }

    // The message of the OK dialog on the login screen, or "" when none.
    std::string OkDialogText() const {
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed()) return d->messageString;
        return "";
    }
    bool ConnectionLostShown() const {
        for (auto* d : world_->FindObjectsOfType<ConnectionLostDialog>(true))
            if (!d->IsDestroyed()) return true;
        return false;
    }
    // Dialogs of either kind that are up.
    size_t DialogCount() const {
        size_t n = 0;
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true)) n += !d->IsDestroyed();
        for (auto* d : world_->FindObjectsOfType<ConnectionLostDialog>(true)) n += !d->IsDestroyed();
        return n;
    }
    bool OverlayShown() const {
        auto* loader = SceneLoad::SceneLoaderManager::Get();
        return loader && loader->loadingView;
    }
    // Presses OK on every OK dialog and waits until they are gone.
    void DismissOkDialogs() {
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed()) d->OkButton();
        RunUntil([&] { return DialogCount() == 0; });
    }
    // After a failed attempt: one dialog saying `text`, no overlay over it,
    // still on the login screen with nobody logged in; then the dialog is
    // dismissed.
    void ExpectOneDialogOnTheLoginScreen(const std::string& text) {
        RunFrames(30);
        EXPECT_EQ(DialogCount(), 1u);
        EXPECT_EQ(OkDialogText(), text);
        EXPECT_FALSE(OverlayShown());
        EXPECT_EQ(Scene(), "_SCENE_LOGIN");
        EXPECT_FALSE(Variables::Get().user);
        DismissOkDialogs();
    }

    using okeytest::LoopbackClientTest::AnswerGateway;
    void AnswerGateway(int port, bool success = true, const std::string& error = "") {
        Records::Gateway g;
        if (success) {
            g = Gateway("session-token-1");
            g.port = port;
            g.jackpot.value = 777;
            g.jackpot.cap = 100000;
        }
        g.success = success;
        g.error = error;
        AnswerGateway(g);
    }

    // The game server accepts the session with the AUTHORIZE answer.
    void ScriptLogin() { AnswerAuthorize(AuthorizeAnswer()); }

    // How often the analytics sink has the app event `event`.
    size_t AppEvents(const std::string& event) const { return okeytest::EventsLogged(dir_ / "analytics.jsonl", event); }
};

TEST_F(LoginE2ETest, GuestLogsInConnectsAuthorisesAndReachesTheMainMenu) {
    AnswerGateway(game_.port());
    ScriptLogin();
    StartClient();
    ASSERT_EQ(Scene(), "_SCENE_LOGIN");
    EXPECT_EQ(AppEvents("guest_login"), 0u);
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    EXPECT_EQ(AppEvents("guest_login"), 1u) << "the guest login, at the analytics sink";
    EXPECT_EQ(AppEvents("FACEBOOK_LOGIN_COUNT"), 0u);

    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; })) << "still in " << Scene();

    // The REST request: fields in order, form-encoded, signed.
    // The connection-data request (the store's catalogue requests go out too).
    auto requests = AuthRequests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    std::vector<std::string> names;
    for (const auto& [k, v] : r.fields) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"f", "p", "v", "s", "t", "d", "lang", "u", "n"}));
    EXPECT_EQ(r.Field("f"), "0");
    EXPECT_EQ(r.Field("p"), "android");
    EXPECT_EQ(r.Field("v"), "13");
    EXPECT_EQ(r.Field("t"), kDeviceId);
    EXPECT_EQ(r.Field("d"), kDeviceId);
    EXPECT_EQ(r.Field("s"), Utils::Md5(std::string(kDeviceId) + "android" + kSalt));
    EXPECT_EQ(r.Field("lang"), "1");  // the phone is Turkish; stored at start
    EXPECT_EQ(r.Field("u"), "");
    EXPECT_EQ(r.Field("n"), "");

    // AUTHORIZE with the session token, as a guest, in the stored language.
    ASSERT_EQ(game_.ClientCount(), 1u);
    ASSERT_TRUE(game_.WaitForFrames(0, 1));
    const auto frames = game_.Frames(0);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].cmd, 0);
    auto login = Records::ReadRecord<Records::LoginRequest>(frames[0].body);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->token, "session-token-1");
    EXPECT_TRUE(login->isGuest);
    EXPECT_EQ(login->lang, 1);
    EXPECT_EQ(login->platform, "android");
    EXPECT_EQ(login->version, 13);

    // The answer filled the global data; the record and token are kept.
    auto& vars = Variables::Get();
    ASSERT_TRUE(vars.user);
    EXPECT_EQ(vars.user->id, "user-42");
    EXPECT_EQ(vars.user->money, 12'500'000'000LL);
    EXPECT_EQ(vars.onlineCount, 1234);
    ASSERT_EQ(vars.rooms.size(), 1u);
    EXPECT_EQ(vars.rooms[0].name, "Acemi");
    ASSERT_TRUE(vars.jackpot);
    EXPECT_EQ(vars.jackpot->value, 777);
    EXPECT_EQ(Utils::SessionToken(), "session-token-1");
    auto gateway = Network::SocketController::getInstance().connectedGame();
    ASSERT_TRUE(gateway);
    EXPECT_EQ(gateway->port, game_.port());
    ASSERT_NE(Game::GameState::Instance(), nullptr);
    EXPECT_EQ(Game::GameState::Instance()->previousScene, "_SCENE_LOGIN");
    EXPECT_EQ(Game::GameState::Instance()->currentSceneState, "_SCENE_MAINMENU");
}

TEST_F(LoginE2ETest, LanguageChosenBeforeTheConnectTravelsInAuthorize) {
    AnswerGateway(game_.port());
    ScriptLogin();
    StartClient();
    PlayerPreferences::Get().SaveLang(3);  // switched to German on the login screen
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
    EXPECT_EQ(AuthRequests().at(0).Field("lang"), "3");
    auto login = Records::ReadRecord<Records::LoginRequest>(game_.Frames(0)[0].body);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->lang, 3);
}

// The standard text of a failed attempt, in the phone's language (Turkish).
constexpr const char* kConnectionFailed = "Sunucuya ulaşılamadı. Lütfen internet bağlantını kontrol edip tekrar dene.";

TEST_F(LoginE2ETest, FailedConnectionDataEndsTheAttemptWithOneDialog) {
    restOptions_.totalTimeoutMs = 300;
    Utils::SetRestOptions(restOptions_);
    auto gateway = [](bool success, const std::string& error, int port) {
        Records::Gateway g;
        g.success = success;
        g.error = error;
        if (success) {
            g.token = "session-token-1";
            g.host = "127.0.0.1";
            g.port = port;
        }
        return Records::WriteRecord(g);
    };
    struct Case {
        const char* name;
        RestAnswer answer;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a refusal with the server's text", {200, gateway(false, "Bu cihaz engellendi", 0)}, "Bu cihaz engellendi"},
        {"an HTTP error", {500, "Internal Server Error", "text/html"}, kConnectionFailed},
        {"an answer that is not JSON", {200, "<html>bakim</html>", "text/html"}, kConnectionFailed},
        {"no answer in time", {200, "", "application/json", true}, kConnectionFailed},
        // 65536 + N would otherwise connect to port N.
        {"a port past 65535", {200, gateway(true, "", 65536 + game_.port())}, kConnectionFailed},
        {"port 0", {200, gateway(true, "", 0)}, kConnectionFailed},
    };
    StartClient();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));  // the first attempt
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        rest_.Answer("/api/auth/", c.answer);
        const auto connectionBefore = Network::SocketController::getInstance().gameConnection();
        if (i > 0) {
            ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
        }
        ASSERT_TRUE(RunUntil([&] { return !OkDialogText().empty(); }));
        RunFrames(30);
        EXPECT_EQ(DialogCount(), 1u);
        EXPECT_EQ(OkDialogText(), c.shown);
        EXPECT_FALSE(OverlayShown());
        EXPECT_EQ(Scene(), "_SCENE_LOGIN");
        EXPECT_EQ(game_.ClientCount(), 0u);
        EXPECT_EQ(Network::SocketController::getInstance().gameConnection(), connectionBefore);
        EXPECT_FALSE(Variables::Get().user);
        DismissOkDialogs();
    }
    EXPECT_EQ(rest_.RequestCount("/api/auth/"), cases.size());
}

TEST_F(LoginE2ETest, RestApiThatIsNotListeningIsATransportFailure) {
    int closedPort = 0;
    {
        FakeGameServer gone;  // a port that was bound and released
        closedPort = gone.port();
    }
    StartClient("http://127.0.0.1:" + std::to_string(closedPort));
    const auto connectionBefore = Network::SocketController::getInstance().gameConnection();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return !OkDialogText().empty(); }));
    RunFrames(30);
    EXPECT_EQ(DialogCount(), 1u);
    EXPECT_EQ(OkDialogText(), kConnectionFailed);
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(Network::SocketController::getInstance().connectedGame());
    EXPECT_EQ(Network::SocketController::getInstance().gameConnection(), connectionBefore);
}

TEST_F(LoginE2ETest, GameServerFailingTheLoginEndsTheAttemptWithOneDialog) {
    enum class Server { Refuses, ClosesOnAuthorize, RefusesTheLogin, AnswersNotJson, AnswersWithoutAUser };
    // Shared with the server's reader threads, which may outlive this body.
    auto mode = std::make_shared<std::atomic<Server>>(Server::Refuses);
    game_.SetFrameHandler([mode](FakeGameServer& server, size_t client, const okeytest::ClientFrame& f) {
        if (f.keepAlive || f.cmd != 0) return;
        using Network::Commands;
        switch (mode->load()) {
            case Server::ClosesOnAuthorize: server.CloseClient(client); break;
            case Server::RefusesTheLogin:
                server.SendFrame(client, FakeGameServer::Message(Commands::AUTHORIZE,
                                                                 R"({"code":1,"msg":"Hesabın askıya alındı"})", false));
                break;
            case Server::AnswersNotJson:
                server.SendFrame(client, FakeGameServer::Message(Commands::AUTHORIZE, "<html>"));
                break;
            case Server::AnswersWithoutAUser:
                server.SendFrame(client, FakeGameServer::Message(Commands::AUTHORIZE, R"({"userCount":5})"));
                break;
            case Server::Refuses: break;
        }
    });
    int closedPort = 0;
    {
        FakeGameServer gone;  // a port that was bound and released: connecting is refused
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        Server server;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"the connection is refused", Server::Refuses, kConnectionFailed},
        {"the server closes on AUTHORIZE", Server::ClosesOnAuthorize, kConnectionFailed},
        {"the server refuses the login", Server::RefusesTheLogin, "Hesabın askıya alındı"},
        {"the answer is not JSON", Server::AnswersNotJson, kConnectionFailed},
        {"the answer has no user", Server::AnswersWithoutAUser, kConnectionFailed},
    };
    StartClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *mode = c.server;
        AnswerGateway(c.server == Server::Refuses ? closedPort : game_.port());
        const size_t clients = game_.ClientCount();
        ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
        ASSERT_TRUE(RunUntil([&] { return !OkDialogText().empty(); }));
        ExpectOneDialogOnTheLoginScreen(c.shown);
        if (c.server != Server::Refuses) {
            ASSERT_EQ(game_.ClientCount(), clients + 1);
            EXPECT_TRUE(game_.WaitForClientClosed(clients));  // the attempt's socket is not left open
        }
        EXPECT_FALSE(Network::SocketController::getInstance().IsConnected());
    }
}

TEST_F(LoginE2ETest, DropOfAnEarlierConnectionReadDuringALoginDoesNotEndIt) {
    AnswerGateway(game_.port());  // the game server takes AUTHORIZE and waits
    StartClient();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return game_.ClientCount() == 1; }));
    ASSERT_TRUE(game_.WaitForFrames(0, 1));
    // What a replaced connection reports after this attempt opened its own.
    Observer::ObserverCenter::Get().PostMessage(Observer::CustomEvents::GAME_DISCONNECTED,
                                                Observer::EventData::Text("null"));
    RunFrames(30);
    EXPECT_TRUE(OkDialogText().empty());
    EXPECT_EQ(Scene(), "_SCENE_LOGIN");
    game_.SendFrame(0, FakeGameServer::Message(Network::Commands::AUTHORIZE, AuthorizeAnswer()));
    EXPECT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; })) << "still in " << Scene();
}

TEST_F(LoginE2ETest, LoginNeverAnsweredEndsWithADialogWithinTheSilenceLimit) {
    AnswerGateway(game_.port());  // the game server takes AUTHORIZE and says nothing
    StartClient();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return game_.ClientCount() == 1; }));
    ASSERT_TRUE(game_.WaitForFrames(0, 1));
    const int64_t connectedBy = clock_->MonotonicMs();
    // 100 ms of the manual clock per frame (each once the delivery thread
    // sleeps, so that it keeps up), up to well past the limit.
    bool shown = false;
    while (!shown && clock_->MonotonicMs() < connectedBy + 60'000) {
        WaitForDeliveryToSleep();
        Frame(100);
        world_->Service<engine::HttpService>().Client().WaitForActivity(1);
        shown = !OkDialogText().empty();
    }
    ASSERT_TRUE(shown);
    EXPECT_LE(clock_->MonotonicMs() - connectedBy, Network::SocketConnection::kDropAfterMs + 300);
    EXPECT_TRUE(game_.WaitForClientClosed(0));
    ExpectOneDialogOnTheLoginScreen(kConnectionFailed);
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    EXPECT_TRUE(RunUntil([&] { return rest_.RequestCount("/api/auth/") == 2; }));
}

TEST_F(LoginE2ETest, DropAfterTheLoginShowsTheConnectionLostDialog) {
    enum class After { Closes, SendsABrokenFrame, FallsSilent, AnswerThenCloseAtOnce };
    // Shared with the server's reader threads, which may outlive this body.
    auto mode = std::make_shared<std::atomic<After>>(After::Closes);
    game_.SetFrameHandler([mode](FakeGameServer& server, size_t client, const okeytest::ClientFrame& f) {
        if (f.keepAlive || f.cmd != 0) return;
        server.SendFrame(client, FakeGameServer::Message(Network::Commands::AUTHORIZE, AuthorizeAnswer()));
        // Received before the close: still delivered, so the login completes.
        if (*mode == After::AnswerThenCloseAtOnce) server.CloseClient(client);
    });
    AnswerGateway(game_.port());
    struct Case {
        const char* name;
        After after;
    };
    const std::vector<Case> cases = {
        {"the server closes", After::Closes},
        {"the server sends a broken frame", After::SendsABrokenFrame},
        {"the server falls silent", After::FallsSilent},
        {"the server answers the login and closes at once", After::AnswerThenCloseAtOnce},
    };
    StartClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *mode = c.after;
        const size_t client = game_.ClientCount();
        ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; })) << "still in " << Scene();
        ASSERT_TRUE(Variables::Get().user);
        if (c.after == After::Closes) game_.CloseClient(client);
        if (c.after == After::SendsABrokenFrame) game_.SendRaw(client, Network::Bytes{0, 0, 0, 0});
        const int64_t from = clock_->MonotonicMs();
        bool shown = false;
        while (!shown && clock_->MonotonicMs() < from + 60'000) {
            WaitForDeliveryToSleep();
            Frame(c.after == After::FallsSilent ? 100 : 16);
            world_->Service<engine::HttpService>().Client().WaitForActivity(1);
            shown = ConnectionLostShown();
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(DialogCount(), 1u);
        EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
        EXPECT_FALSE(Network::SocketController::getInstance().IsConnected());
        // Its button leads back to the login screen, which logs in again.
        for (auto* d : world_->FindObjectsOfType<ConnectionLostDialog>(true))
            if (!d->IsDestroyed()) d->OkButton();
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_LOGIN" && DialogCount() == 0; })) << Scene();
        RunFrames(5);
    }
}

TEST_F(LoginE2ETest, DropInTheBackgroundIsMendedByTheReconnectWithoutADialog) {
    AnswerGateway(game_.port());
    ScriptLogin();
    StartClient();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
    auto* app = ApplicationController::INSTANCE();
    ASSERT_NE(app, nullptr);
    app->OnApplicationPause(true);
    game_.CloseClient(0);
    ASSERT_TRUE(RunUntil([&] { return !Network::SocketController::getInstance().IsConnected(); }));
    RunFrames(30);
    EXPECT_FALSE(ConnectionLostShown());
    // The return reconnects and authorises; the drop needs no word then.
    app->OnApplicationPause(false);
    ASSERT_TRUE(RunUntil([&] { return game_.ClientCount() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return Network::SocketController::getInstance().IsConnected(); }));
    RunFrames(60);
    EXPECT_FALSE(ConnectionLostShown());
    EXPECT_EQ(DialogCount(), 0u);
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
}

// On a device with Facebook login, the login screen's Facebook button logs
// in with the player's Facebook token and counts a Facebook login, not a
// guest's.
TEST_F(LoginE2ETest, FacebookButtonWithFacebookOnTheDeviceLogsInAndCountsAFacebookLogin) {
    auto facebook = std::make_shared<okeytest::DeviceFacebook>();
    platform::Platform::SetFacebook(facebook);
    AnswerGateway(game_.port());
    ScriptLogin();
    StartClient();
    ASSERT_EQ(Scene(), "_SCENE_LOGIN");
    facebook->loggedIn = true;  // logged in to Facebook since the client started
    EXPECT_EQ(AppEvents("FACEBOOK_LOGIN_COUNT"), 0u);
    ASSERT_TRUE(Client::PressButton(*world_, Client::kFacebookButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; })) << "still in " << Scene();
    const auto requests = AuthRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("f"), "1");
    EXPECT_EQ(requests[0].Field("t"), "fb-access-token");
    EXPECT_EQ(AppEvents("FACEBOOK_LOGIN_COUNT"), 1u) << "the Facebook login, at the analytics sink";
    EXPECT_EQ(AppEvents("guest_login"), 0u);
}

TEST_F(LoginE2ETest, SocialLoginsSayTheyAreNotAvailableHere) {
    StartClient();
    ASSERT_TRUE(Client::PressButton(*world_, Client::kFacebookButton));
    ASSERT_TRUE(RunUntil([&] { return !OkDialogText().empty(); }));
    EXPECT_NE(OkDialogText().find("Facebook"), std::string::npos);
    ASSERT_TRUE(Client::PressButton(*world_, Client::kAppleButton));
    RunFrames(5);
    EXPECT_EQ(rest_.RequestCount("/api/auth/"), 0u);  // no made-up token goes out
}

}  // namespace
