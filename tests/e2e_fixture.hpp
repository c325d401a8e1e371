#pragma once
// The shared set-up of the end-to-end tests: the client, headless, in a
// world of its own on a manual clock, with its settings in a temporary
// folder unique to the process and the test, and (LoopbackClientTest) the
// scripted game server and REST API on loopback that it talks to.
//
//   class MyE2ETest : public okeytest::LoopbackClientTest {};
//   TEST_F(MyE2ETest, ...) {
//       AnswerGateway(Gateway("session-token-1"));
//       AnswerAuthorize(Records::WriteRecord(authorizeResponse));
//       ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_)));  // login scene
//       Say({{Commands::FRIEND_ONLINE, "f-ayse"}});   // server messages
//       ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
//       ASSERT_TRUE(WaitForSent(Commands::GET_FRIENDS));
//   }
// Tests without servers (or with their own) derive from ClientTest;
// ClientTestT<::testing::TestWithParam<T>> for parameterised ones.
//
// Lessons kept here:
// - The world and the connection's delivery thread share one manual clock,
//   moved 16 ms a frame. Waiting for loopback I/O is bounded by real time
//   and must not move that clock past a time-out: WaitForSent waits with the
//   world frozen, RunUntil steps frames (use it when the client itself has
//   to act), WaitForDeliveryToSleep before moving the clock in big steps.
// - The servers are members of the fixture, so their ports stay bound for
//   the whole test, and they outlive the client: TearDown destroys the world
//   and drops the connection first. Anything a server's frame handler calls
//   must outlive the server (or be owned by the handler).
// - The temporary folder (settings, configuration, event log) has a name of
//   its own per process and test, so parallel runs never share a file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/events/isubject.hpp"
#include "core/events/observer_center.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/protocol.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_connection.hpp"
#include "core/net/socket_controller.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "platform/platform.hpp"
#include "platform/social_login.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace okeytest {

// The signing salt and device id of the test configuration.
inline constexpr const char* kTestSalt = "5b2f9c1e-3a7d-4e6b-8c0f-1d2e3f4a5b6c";
inline constexpr const char* kTestDeviceId = "0123456789abcdef0123456789abcdef";

// A phone whose facts a test sets (before the client starts).
class FakeDevice final : public platform::DeviceFacts {
public:
    platform::RuntimePlatform platform = platform::RuntimePlatform::Android;
    std::string uniqueId = kTestDeviceId;
    platform::SystemLanguage language = platform::SystemLanguage::Turkish;

    platform::RuntimePlatform Platform() const override { return platform; }
    std::string DeviceUniqueIdentifier() override { return uniqueId; }
    platform::SystemLanguage Language() const override { return language; }
    std::string AppVersion() const override { return "1.13.0"; }
    // The store pages and web pages the client asked the device to open,
    // and whether the device manages to (false: as a desktop without a
    // browser).
    std::vector<std::string> openedStorePages;
    std::vector<std::string> openedUrls;
    bool opens = true;
    bool OpenStorePage(std::string_view url) override {
        openedStorePages.emplace_back(url);
        return opens;
    }
    bool OpenUrl(std::string_view url) override {
        openedUrls.emplace_back(url);
        return opens;
    }
};

// The device's local notifications as a test sees them: what is scheduled
// (with the device's clock at scheduling time) and how often all were
// cancelled. Nothing is ever shown.
class RecordingNotifications final : public platform::LocalNotifications {
public:
    struct Scheduled {
        platform::LocalNotification n;
        int64_t nowMs;
    };
    void Schedule(const platform::LocalNotification& n, int64_t nowMs) override {
        std::lock_guard lock(mutex_);
        scheduled_.push_back({n, nowMs});
    }
    void CancelAll() override {
        std::lock_guard lock(mutex_);
        scheduled_.clear();
        ++cancels_;
    }
    void Poll(int64_t) override {}
    std::vector<Scheduled> scheduled() const {
        std::lock_guard lock(mutex_);
        return scheduled_;
    }
    int cancels() const {
        std::lock_guard lock(mutex_);
        return cancels_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Scheduled> scheduled_;
    int cancels_ = 0;
};

// A folder below the system's temporary folder named
// "okey_<suite>_<test>_<pid>" (characters other than letters and digits
// become '_'), made empty.
std::filesystem::path FreshTestFolder();

// Ends a client run in the one safe order: the world first (its components
// still talk to the connection), then the connection, then the
// application-wide state; last the run's folder.
void ShutDownClient(std::unique_ptr<engine::World>& world, const std::filesystem::path& folder);

// Writes a client configuration that points the REST calls at `restBase`.
void WriteClientConfig(const std::filesystem::path& file, const std::string& restBase);

// The frames one client sent with command `cmd`, in order (keep-alives left out).
std::vector<ClientFrame> SentFrames(const FakeGameServer& server, int cmd, size_t client = 0);

// Polls `done` in real time (never stepping a world) for at most `seconds`.
bool WaitInRealTime(const std::function<bool()>& done, double seconds = 10);

// How many lines of the analytics JSON-lines file `file` (the platform's
// sink under the installed reporter) are `event` of `sdk` ("app" for the
// app events, "analytics" for the analytics SDK's own).
size_t EventsLogged(const std::filesystem::path& file, const std::string& event, const std::string& sdk = "app");

// A device that has Facebook login (a phone's SDK); `loggedIn` says whether
// the player is logged in to it already. Asking it to log in changes
// nothing: the player closes its screen.
class DeviceFacebook final : public platform::FacebookSdk {
public:
    bool IsAvailable() const override { return true; }
    bool IsInitialized() const override { return true; }
    void Init(std::function<void()> done, std::function<void(bool)>) override {
        if (done) done();
    }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return loggedIn; }
    std::optional<std::string> CurrentAccessToken() const override {
        return loggedIn ? std::optional<std::string>("fb-access-token") : std::nullopt;
    }
    void LogInWithReadPermissions(const std::vector<std::string>&,
                                  std::function<void(const platform::FacebookLoginResult&)> done) override {
        done({});
    }
    void LogOut() override { loggedIn = false; }
    bool loggedIn = false;
};

// Records the bus events it is told to hear, across scene loads (a test
// waits on it for a message that has no effect it could see).
class BusRecorder : public engine::Component, public Observer::ISubject {
public:
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, Observer::EventData>> heard;

    void AddObservers() override {
        for (const auto& k : keys) Observer::ObserverCenter::Get().AddObserver(k, *this);
    }
    void Notify(const std::string& key, const Observer::EventData& data) override { heard.emplace_back(key, data); }
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }
    void Start() override { AddObservers(); }
    size_t Count(std::string_view key) const {
        size_t n = 0;
        for (const auto& [k, d] : heard) n += k == key;
        return n;
    }
    template <class T>
    const T* Last(std::string_view key) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->first == key) return it->second.As<T>();
        return nullptr;
    }
};

// While it lives, keeps every line logged that says a feature is "not
// built in this client" (the defaults of core/services/ and the lobby's
// hooks write one, once per run, which it makes start afresh): the client a
// test drives must reach a feature's implementation wherever it goes.
class NotBuiltWatch {
public:
    NotBuiltWatch();
    ~NotBuiltWatch();
    NotBuiltWatch(const NotBuiltWatch&) = delete;
    NotBuiltWatch& operator=(const NotBuiltWatch&) = delete;
    std::vector<std::string> Lines() const;

    struct Sink;

private:
    std::shared_ptr<Sink> sink_;
};

// How a scripted drag moves the pointer: a press, `moves` even steps to the
// target (after a small first move when `nudge`, the way a finger starts a
// drag), `holdFrames` frames held, then (Drag) the release and
// `framesAfter` frames. One pointer event a frame.
struct Gesture {
    int moves = 4;
    bool nudge = false;
    int holdFrames = 0;
    int framesAfter = 1;
};

// The client in a world of its own. Base is ::testing::Test or a
// ::testing::TestWithParam<...>.
template <class Base = ::testing::Test>
class ClientTestT : public Base {
protected:
    // Makes the temporary folder, installs device_ and resets the
    // application-wide state the client keeps.
    void SetUp() override {
        dir_ = FreshTestFolder();
        platform::Platform::SetDevice(device_);
        platform::Platform::SetNotifications(notifications_);
        Utils::Reset();
        Variables::Reset();
        notBuilt_ = std::make_unique<NotBuiltWatch>();
    }
    // Fails the test on any feature it reached that is not built, then
    // destroys the world, drops the connection and resets the
    // application-wide state; a derived TearDown that clears services of its
    // own does so before calling this.
    void TearDown() override {
        for (const auto& line : notBuilt_->Lines()) ADD_FAILURE() << "the client reached a default: " << line;
        ShutDownClient(world_, dir_);
        notBuilt_.reset();  // after the client's threads are gone
    }

    // The client's process-wide start-up, on the fixture's clock.
    void InitializeClient(Client::StartOptions options = {}) {
        options.networkClock = clock_;
        ASSERT_TRUE(Client::Initialize(options));
    }
    // A world on the fixture's clock with its settings in the temporary
    // folder and the client's scenes registered (none loaded yet).
    void CreateWorld() {
        world_ = std::make_unique<engine::World>(clock_);
        world_->EmplaceService<engine::Settings>(*world_, dir_ / "settings.json");
        Client::RegisterScenes(*world_);
    }
    // Both, then the login scene (which starts the application objects) and
    // `frames` frames.
    void StartClient(Client::StartOptions options = {}, int frames = 2) {
        ASSERT_NO_FATAL_FAILURE(InitializeClient(std::move(options)));
        CreateWorld();
        world_->LoadScene(0);
        Frames(frames);
    }

    // One frame of frameSeconds_, then the clock moves `advanceMs`.
    void Frame(int64_t advanceMs = 16) {
        world_->Step(frameSeconds_);
        clock_->Advance(advanceMs);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames that give the HTTP client up to a millisecond each to take its
    // answers in.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            WaitForHttp();
        }
    }
    // Runs frames until `done` holds or `seconds` of real time have passed.
    // While it waits for loopback I/O the game's clock may run at most
    // kClockLead times faster than real time: a frame costs microseconds, so
    // unpaced, a loaded machine's 20 ms stall of a server's answer would
    // move the clock past the connection's 40 s silence limit.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        constexpr double kClockLead = 50;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        const int64_t startMs = clock_->MonotonicMs();
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Frame();
            WaitForHttp();
            const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start;
            const double ahead = static_cast<double>(clock_->MonotonicMs() - startMs) / kClockLead - real.count();
            if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ahead));
        }
        return done();
    }
    // Waits (in real time, bounded) until the current connection's delivery
    // thread sleeps towards a time still ahead, so that moving the clock in
    // big steps never leaves it behind.
    void WaitForDeliveryToSleep() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            auto c = Network::SocketController::getInstance().gameConnection();
            if (!c || !c->IsRunning()) return;
            if (auto d = clock_->EarliestDeadline(); d && *d > clock_->MonotonicMs()) return;
            std::this_thread::yield();
        }
    }

    std::string Scene() const { return world_->activeScene().name; }

    // Presses the named button under `root` (false when it is
    // missing or not interactable).
    bool Press(engine::SceneObject& root, std::string_view name) {
        auto* o = root.FindDeep(name, false);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->IsInteractable()) return false;
        b->Press();
        return true;
    }

    // Pointer input on the screen.
    engine::Vec2 CentreOf(engine::SceneObject& o) {
        return engine::InputInjector(*world_).CenterOf(*engine::RectTransform::Of(o));
    }
    // Taps the centre of the object called `name`, then two frames.
    void Tap(std::string_view name) {
        auto* o = world_->Find(name);
        ASSERT_NE(o, nullptr) << name;
        engine::InputInjector(*world_).Tap(CentreOf(*o));
        Frames(2);
    }
    // Presses at `from` and moves to `to`; the pointer stays down.
    void Carry(engine::InputInjector& input, engine::Vec2 from, engine::Vec2 to, const Gesture& g = {}) {
        input.Press(from);
        Frames(1);
        if (g.nudge) {
            input.Move(from + engine::Vec2{0, 12});
            Frames(1);
        }
        for (int k = 1; k <= g.moves; ++k) {
            input.Move(from + (to - from) * (static_cast<float>(k) / static_cast<float>(g.moves)));
            Frames(1);
        }
        Frames(g.holdFrames);
    }
    void Drag(engine::Vec2 from, engine::Vec2 to, const Gesture& g = {}) {
        engine::InputInjector input(*world_);
        Carry(input, from, to, g);
        input.Release(to);
        Frames(g.framesAfter);
    }

    // After 40 frames (tweens and counters settle), writes the screen to
    // `folder`/`name`_<tr|en|de>.png in the client's current language.
    void ShotInLanguage(const std::filesystem::path& folder, const std::string& name);

    std::filesystem::path dir_;
    std::shared_ptr<FakeDevice> device_ = std::make_shared<FakeDevice>();
    std::shared_ptr<RecordingNotifications> notifications_ = std::make_shared<RecordingNotifications>();
    std::unique_ptr<NotBuiltWatch> notBuilt_;
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
    float frameSeconds_ = 1.f / 60.f;

private:
    void WaitForHttp() { world_->Service<engine::HttpService>().Client().WaitForActivity(1); }
};

// Writes the world's screen as PNG, named for the client's current language.
void RenderInLanguage(engine::World& world, const std::filesystem::path& folder, const std::string& name);

template <class Base>
void ClientTestT<Base>::ShotInLanguage(const std::filesystem::path& folder, const std::string& name) {
    Frames(40);
    RenderInLanguage(*world_, folder, name);
}

using ClientTest = ClientTestT<>;

// One message of a scripted conversation of the game server.
struct ServerSays {
    Network::Commands cmd;
    std::string body;
    bool ok = true;
};

// The client with the scripted game server (game_) and the REST API (rest_)
// on loopback.
template <class Base = ::testing::Test>
class LoopbackClientTestT : public ClientTestT<Base> {
protected:
    using ClientTestT<Base>::world_;

    void SetUp() override {
        ClientTestT<Base>::SetUp();
        Utils::SetRestOptions(restOptions_);
    }

    // A successful connection record pointing at game_.
    Records::Gateway Gateway(const std::string& token) const {
        Records::Gateway g;
        g.success = true;
        g.token = token;
        g.host = game_.host();
        g.port = game_.port();
        return g;
    }
    void AnswerGateway(const Records::Gateway& g) {
        rest_.Answer("/api/auth/", RestAnswer{200, Records::WriteRecord(g)});
    }
    // game_ answers the client's AUTHORIZE request (command 0) with `body`.
    void AnswerAuthorize(std::string body) {
        game_.SetFrameHandler([body = std::move(body)](FakeGameServer& server, size_t client, const ClientFrame& f) {
            if (f.keepAlive || f.cmd != 0) return;
            server.SendFrame(client, FakeGameServer::Message(Network::Commands::AUTHORIZE, body));
        });
    }
    // The start options of a client that asks rest_ (a configuration
    // written to the temporary folder).
    Client::StartOptions ConfigFor(const std::string& restBase) {
        const auto config = this->dir_ / "client.json";
        WriteClientConfig(config, restBase);
        Client::StartOptions options;
        options.configPath = config.string();
        return options;
    }
    Client::StartOptions ConfigFor(const FakeRestApi& rest) { return ConfigFor(rest.BaseUrl()); }
    // Presses the guest button on the login screen and runs until the main
    // menu is up.
    void LogInAsGuest() {
        ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
        ASSERT_TRUE(this->RunUntil([&] { return this->Scene() == "_SCENE_MAINMENU"; })) << "still in " << this->Scene();
    }

    // The frames the (first) client sent with a command.
    std::vector<ClientFrame> Sent(Network::Commands cmd) const { return Sent(static_cast<int>(cmd)); }
    std::vector<ClientFrame> Sent(int cmd) const { return SentFrames(game_, cmd); }
    // Waits in real time, without stepping the world, until the client has
    // sent `count` frames of a command: on a loaded machine the I/O may take
    // many frames' worth of time, which must not run the client's cool-downs
    // and time-outs down. For frames the client has already written.
    bool WaitForSent(Network::Commands cmd, size_t count = 1, double seconds = 10) const {
        return WaitForSent(static_cast<int>(cmd), count, seconds);
    }
    bool WaitForSent(int cmd, size_t count = 1, double seconds = 10) const {
        return WaitInRealTime([&] { return Sent(cmd).size() >= count; }, seconds);
    }
    // Runs frames until the client has sent `count` frames of a command
    // (for requests the client makes in a later frame).
    bool RunUntilSent(Network::Commands cmd, size_t count = 1) {
        return this->RunUntil([&] { return Sent(cmd).size() >= count; });
    }
    // The REST requests to one path, in order.
    std::vector<RestRequest> RequestsTo(const std::string& path) const {
        std::vector<RestRequest> out;
        for (auto& r : rest_.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Sends one message from game_ to the (first) client.
    void SendFromServer(Network::Commands cmd, const std::string& body, bool ok = true) {
        ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(cmd, body, ok)));
    }

    // The REST time-outs: generous for a loaded machine, short enough for a
    // test that waits for one (set again with Utils::SetRestOptions).
    engine::HttpOptions restOptions_ = [] {
        engine::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.totalTimeoutMs = 3000;
        return o;
    }();
    // Sends a conversation's messages from game_ to the (first) client, in order.
    void Say(const std::vector<ServerSays>& script) {
        for (const auto& m : script) ASSERT_NO_FATAL_FAILURE(SendFromServer(m.cmd, m.body, m.ok));
    }

    FakeRestApi rest_;
    FakeGameServer game_;
};

using LoopbackClientTest = LoopbackClientTestT<>;

// The name of a language parameter in the names of the screenshot tests
// ("Turkish", "English", "German").
inline std::string LanguageName(const ::testing::TestParamInfo<platform::SystemLanguage>& info) {
    static const char* kNames[] = {"Turkish", "English", "German", "Other"};
    return kNames[static_cast<int>(info.param)];
}

}  // namespace okeytest
