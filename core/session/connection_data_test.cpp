// The connection-data request's answer paths: accepted, refused with the
// server's text in an OK dialog, and transport failures; and that none of
// its secrets reaches the log.

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "core/app/constants.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/ui/ui_factory.hpp"
#include "platform/platform.hpp"

namespace {

// Planted secrets: the salt goes into the client configuration, the device id comes from the fake
// device and the token sits in accepted answers. The log test then searches the captured output
// for each.
constexpr const char* kSalt = "aa11bb22-cc33-4d44-8e55-ff6677889900";
constexpr const char* kDevice = "device-secret-0042";
constexpr const char* kToken = "session-token-secret";

// Fixed device facts, so the request form does not depend on the machine running the test. The log
// test repeats the device id and the platform name "android" when it computes its hash.
class Device final : public platform::DeviceFacts {
public:
    platform::RuntimePlatform Platform() const override { return platform::RuntimePlatform::Android; }
    std::string DeviceUniqueIdentifier() override { return kDevice; }
    platform::SystemLanguage Language() const override { return platform::SystemLanguage::Turkish; }
    std::string AppVersion() const override { return "1.0"; }
    bool OpenStorePage(std::string_view) override { return true; }
};

// Records each request and returns an operation that stays pending until the test completes it.
// The three lists grow together, so one index names the URL, the form and the operation of the
// same request.
class Http final : public engine::HttpClient {
public:
    std::vector<std::string> urls;
    std::vector<std::vector<engine::HttpField>> forms;
    std::vector<std::shared_ptr<engine::HttpOperation>> ops;
    std::shared_ptr<engine::HttpOperation> PostForm(std::string url, std::vector<engine::HttpField> form,
                                                    engine::HttpOptions) override {
        urls.push_back(std::move(url));
        forms.push_back(std::move(form));
        ops.push_back(std::make_shared<engine::HttpOperation>());
        return ops.back();
    }
    // Goes through PostForm with an empty form, so a GET also adds one entry to each list and
    // keeps them in step.
    std::shared_ptr<engine::HttpOperation> Get(std::string url, engine::HttpOptions) override {
        return PostForm(std::move(url), {}, {});
    }
    // There is no transport to drive: an answer arrives when the test calls Complete on the
    // recorded operation.
    void Poll() override {}
    size_t InFlight() const override { return 0; }
};

class ConnectionDataTest : public ::testing::Test {
protected:
    // The world runs on a manual clock, so time passes with the Step calls and not with the wall
    // clock. The settings service is set up before GameState is created, because its Awake keeps a
    // pointer to the current store.
    ConnectionDataTest() : world_(std::make_shared<engine::ManualClock>()) {
        // The process id keeps test processes running side by side out of each other's settings;
        // the directory is emptied first in case an earlier process had the same id.
        dir_ = std::filesystem::temp_directory_path() / ("okey_conn_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        world_.EmplaceService<engine::Settings>(world_, dir_ / "settings.json");
        platform::Platform::SetDevice(std::make_shared<Device>());
        DataHolders::ClientConfig config;
        config.baseDomain = "https://api.example.com";
        config.secretKey = kSalt;
        DataHolders::Constants::Configure(config);
        Utils::Reset();
        Variables::Reset();
        http_ = std::make_shared<Http>();
        Utils::SetHttpClient(http_);
        Dialogs::RegisterDialogTemplates();
        // The login scene supplies the canvas with the dialog controller, so it has to be loaded
        // before an answer can show a dialog.
        world_.RegisterScene(0, "_SCENE_LOGIN", [](engine::World& w) {
            engine::ui::CreateCanvas(w, "DialogCanvas", 10).sceneObject().AddComponent<DialogController>();
        });
        world_.CreateObject("GameState").AddComponent<Game::GameState>();
        world_.CreateObject("SceneLoaderManager").AddComponent<SceneLoad::SceneLoaderManager>();
        owner_ = &world_.CreateObject("Owner").AddComponent<Owner>();
        // The request routine is started on this component, so its object has to outlive the scene
        // load below.
        world_.DontDestroyOnLoad(owner_->sceneObject());
        world_.LoadScene(0);
        world_.Step(0.016f);
        // Counts how often an answer goes on to connect. It is set after the helpers' reset above,
        // on the instance the request will use.
        Utils::getInstance().onGatewayFetched = [this] { ++fetched_; };
    }
    ~ConnectionDataTest() override {
        // The gateway record sits in a singleton that outlives the fixture; clearing it keeps one
        // test's token out of the next.
        Network::SocketController::getInstance().SetConnectedGame(std::nullopt);
        platform::Platform::Reset();
        Utils::Reset();
        Variables::Reset();
        std::filesystem::remove_all(dir_);
    }
    class Owner : public engine::Component {};

    // Starts the request and answers it.
    void Request(int loginType, engine::HttpResponse answer) {
        world_.Service<engine::RoutineScheduler>().Start(Utils::getInstance().GetConnectionData(loginType), owner_);
        // The routine has to reach its HTTP wait within Start, otherwise there would be no
        // operation to complete on the next line.
        ASSERT_FALSE(http_->ops.empty());
        http_->ops.back()->Complete(std::move(answer));
        // Twenty steps of 0.016 s make 0.32 s.
        for (int i = 0; i < 20; ++i) world_.Step(0.016f);  // the dialog fills its labels after 0.1 s
    }
    // Leaves the error field at its default, so even a 403 or 500 counts as a delivered answer and
    // its body gets parsed.
    static engine::HttpResponse Ok(std::string body, int status = 200) {
        engine::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    // Skips dialogs already marked destroyed, so a closed one counts as gone even if the world
    // still lists it.
    YesNoDialog* Dialog() {
        for (auto* d : world_.FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed()) return d;
        return nullptr;
    }

    std::filesystem::path dir_;
    engine::World world_;
    std::shared_ptr<Http> http_;
    Owner* owner_ = nullptr;
    int fetched_ = 0;
};

TEST_F(ConnectionDataTest, AcceptedAnswerIsKeptForTheSession) {
    Request(Utils::LOGIN_FACEBOOK,
            Ok(std::string(R"({"success":true,"token":")") + kToken +
               R"(","host":"game.example.com","port":7001,"jackpot":{"value":5,"cap":9,"isReady":true}})"));
    ASSERT_EQ(http_->urls.size(), 1u);
    EXPECT_EQ(http_->urls[0], "https://api.example.com/api/auth/");
    auto gateway = Network::SocketController::getInstance().connectedGame();
    ASSERT_TRUE(gateway);
    EXPECT_EQ(gateway->host, "game.example.com");
    EXPECT_EQ(gateway->port, 7001);
    EXPECT_EQ(Utils::SessionToken(), kToken);
    // Despite its name this holds the login type, here 1 for Facebook. It is written when the
    // request starts and again on acceptance.
    EXPECT_EQ(Utils::getInstance()._isGuest, 1);
    ASSERT_TRUE(Variables::Get().jackpot);
    EXPECT_EQ(Variables::Get().jackpot->cap, 9);
    EXPECT_TRUE(Game::GameState::Instance()->IsFacebookUser.load());
    auto* store = engine::Settings::Current();
    // The trailing space belongs to the key. The key is checked first because reading 0 alone
    // would not prove that anything was saved.
    ASSERT_TRUE(store->HasKey("FACEBOOK_LOGIN "));
    EXPECT_EQ(store->GetInt("FACEBOOK_LOGIN "), 0);
    EXPECT_EQ(fetched_, 1);
    EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(ConnectionDataTest, RefusalsShowTheServerTextAndDoNotConnect) {
    // The body decides, not the HTTP status: the 403 case is handled like the 200 ones. The last
    // case has no error text, and the dialog stays empty instead of using the connection-failed
    // text, because a record was read.
    struct Case {
        int status;
        const char* body;
        const char* shown;
    } cases[] = {
        {200, R"({"success":false,"error":"x"})", "x"},
        {403, R"({"success":false,"error":"Hesap askıda"})", "Hesap askıda"},
        {200, R"({"success":false})", ""},
    };
    for (const auto& c : cases) {
        fetched_ = 0;
        Request(Utils::LOGIN_GUEST, Ok(c.body, c.status));
        auto* dialog = Dialog();
        ASSERT_NE(dialog, nullptr) << c.body;
        EXPECT_EQ(dialog->messageString, c.shown);
        EXPECT_EQ(dialog->okButtonString, "TAMAM");
        EXPECT_EQ(dialog->Type, YesNoDialog::DialogType::OK);
        EXPECT_EQ(dialog->reason, YesNoDialog::Reason::AUTH_ERROR);
        auto gateway = Network::SocketController::getInstance().connectedGame();
        ASSERT_TRUE(gateway);  // kept, also when refused
        EXPECT_FALSE(gateway->success);
        EXPECT_EQ(fetched_, 0);  // the attempt ends here: no connect
        dialog->OkButton();
        // Forty steps, 0.64 s, let the dialog finish closing, so the next case cannot find this
        // one's.
        for (int i = 0; i < 40; ++i) world_.Step(0.016f);
        EXPECT_EQ(Dialog(), nullptr);
    }
}

// The cases cover the ways to end without a record: a transport error, a body that is empty or
// cannot be read, and an accepted record dropped because its host or port is unusable. Ports 0 and
// 70000 lie just below and well above the range 1..65535.
TEST_F(ConnectionDataTest, TransportFailuresLeaveNoRecord) {
    engine::HttpResponse timedOut;
    timedOut.error = engine::HttpError::Timeout;
    struct Case {
        const char* what;
        engine::HttpResponse answer;
    } cases[] = {
        {"time-out", timedOut},
        {"empty answer", Ok("")},
        {"not JSON", Ok("<html>bakım</html>")},
        {"JSON but not a record", Ok("[1,2,3]")},
        {"wrong types", Ok(R"({"success":"yes","port":"x"})")},
        {"server error page", Ok("Internal Server Error", 500)},
        // Accepted, but naming no game server the client can reach.
        {"port past 65535", Ok(R"({"success":true,"token":"t","host":"127.0.0.1","port":70000})")},
        {"port 0", Ok(R"({"success":true,"token":"t","host":"127.0.0.1","port":0})")},
        {"negative port", Ok(R"({"success":true,"token":"t","host":"127.0.0.1","port":-1})")},
        {"no host", Ok(R"({"success":true,"token":"t","port":9000})")},
    };
    for (const auto& c : cases) {
        fetched_ = 0;
        // Plants a record first, so its absence afterwards proves that the failed answer cleared
        // it.
        Network::SocketController::getInstance().SetConnectedGame(Records::Gateway{});
        Request(Utils::LOGIN_GUEST, c.answer);
        EXPECT_FALSE(Network::SocketController::getInstance().connectedGame()) << c.what;
        auto* dialog = Dialog();
        ASSERT_NE(dialog, nullptr) << c.what;
        // The text is the client's own, not the server's, so the test asks only that there is
        // some.
        EXPECT_FALSE(dialog->messageString.empty()) << c.what;
        EXPECT_EQ(fetched_, 0) << c.what;
        EXPECT_TRUE(Utils::SessionToken().empty()) << c.what;
        dialog->OkButton();
        for (int i = 0; i < 40; ++i) world_.Step(0.016f);
    }
}

// Three requests take the three outcomes in turn: accepted, refused and failed in transport.
TEST_F(ConnectionDataTest, NoSecretReachesTheLog) {
    std::ostringstream captured;
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(captured));
    // Trace level lets even the most detailed messages into the captured text.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    Request(Utils::LOGIN_GUEST, Ok(std::string(R"({"success":true,"token":")") + kToken + R"(","host":"h","port":1})"));
    Request(Utils::LOGIN_GUEST, Ok(R"({"success":false,"error":"no"})"));
    engine::HttpResponse failed;
    failed.error = engine::HttpError::Transport;
    Request(Utils::LOGIN_GUEST, failed);

    // Put back before the checks: the capturing sink refers to the local stream, which dies with
    // this test.
    spdlog::set_default_logger(previous);
    const std::string log = captured.str();
    EXPECT_FALSE(log.empty());  // the outcomes are logged...
    // The hash of device id, platform and salt is searched for as well, since it could be logged
    // without any of its parts appearing.
    for (const std::string& secret : {std::string(kToken), std::string(kDevice), std::string(kSalt),
                                     Utils::Md5(std::string(kDevice) + "android" + kSalt), std::string("f=0&p=")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;  // ...their secrets are not
}

}  // namespace
