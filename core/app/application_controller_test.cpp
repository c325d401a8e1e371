/*
 * Drives a real ApplicationController inside a small engine world, with a manual clock, a
 * recording HTTP client and hooks that count their calls. The fixture wires these together,
 * AwayFor plays one trip to the background and back, and the tests then read the counters, the
 * recorded requests and the active scene. The hooks and Variables outlive a single test, so the
 * fixture resets both when it is destroyed.
 */
#include "core/app/application_controller.hpp"

#include <gtest/gtest.h>

#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "engine/io/http_client.hpp"
#include "engine/time/clock.hpp"

namespace {

// An HTTP client that records requests and completes them when told.
class RecordingHttp final : public engine::HttpClient {
public:
    // One recorded request; op is the same object the caller waits on, so completing it here
    // answers the controller's routine.
    struct Sent {
        std::string url;
        std::vector<engine::HttpField> form;
        std::shared_ptr<engine::HttpOperation> op;
    };
    std::shared_ptr<engine::HttpOperation> PostForm(std::string url, std::vector<engine::HttpField> form,
                                                    engine::HttpOptions) override {
        sent.push_back({std::move(url), std::move(form), std::make_shared<engine::HttpOperation>()});
        return sent.back().op;
    }
    std::shared_ptr<engine::HttpOperation> Get(std::string url, engine::HttpOptions) override {
        // A Get is recorded like a post with an empty form, so sent holds both kinds in call
        // order.
        return PostForm(std::move(url), {}, {});
    }
    void Poll() override {}
    size_t InFlight() const override { return 0; }
    std::vector<Sent> sent;
};

// What the hooks have seen, plus the two rate-us flags they report; assigning {} resets both sorts
// at once.
struct Calls {
    int background = 0, foreground = 0, clear = 0, disconnect = 0;
    bool rateClicked = false, requestedBefore = false;
    std::vector<std::string> toasts;
};

class ApplicationControllerTest : public ::testing::Test {
protected:
    ApplicationControllerTest() : clock_(std::make_shared<engine::ManualClock>()), world_(clock_) {
        // CheckRestart compares the active scene's name with LOGIN_SCENE, so the names matter as
        // well as the indexes. The login scene is index 0, the value the restart test expects
        // after a restart.
        const char* names[] = {"_SCENE_LOGIN", "_SCENE_MAINMENU", "_SCENE_ROOM", "_SCENE_GAME", "_SCENE_TUTORIAL"};
        for (int i = 0; i < 5; ++i) world_.RegisterScene(i, names[i], [](engine::World&) {});
        http_ = std::make_shared<RecordingHttp>();
        world_.Service<engine::HttpService>().SetClient(http_);
        ApplicationController::Hooks h;
        h.hasSocketController = [] { return true; };
        h.sendAppOnBackground = [this] { ++calls_.background; };
        h.sendAppOnForeground = [this] { ++calls_.foreground; };
        h.rateClicked = [this] { return calls_.rateClicked; };
        h.rateAwardRequestedBefore = [this] { return calls_.requestedBefore; };
        // Writes the flag that rateAwardRequestedBefore reads, which lets the controller's own
        // once-only check work across several resumes.
        h.setRateAwardRequestedBefore = [this](bool v) { calls_.requestedBefore = v; };
        h.clearTableStateExit = [this] { ++calls_.clear; };
        h.disconnectFromGame = [this] { ++calls_.disconnect; };
        h.sessionToken = [] { return std::string("session-token"); };
        h.toast = [this](const std::string& t, bool) { calls_.toasts.push_back(t); };
        ApplicationController::SetHooks(std::move(h));
        auto& o = world_.CreateObject("App");
        app_ = &o.AddComponent<ApplicationController>();
        o.AddComponent<SceneLoad::SceneLoaderManager>();
        Variables::Reset();
    }
    ~ApplicationControllerTest() override {
        // The installed hooks capture this fixture but sit in static storage. They are dropped
        // here, before the members go, so that nothing called during the world's teardown reaches
        // a destroyed calls_.
        ApplicationController::SetHooks({});
        Variables::Reset();
    }
    void Load(int index) {
        world_.LoadScene(index);
        world_.Step(0.016f);
    }
    // Background for `ms` of monotonic time, then back.
    void AwayFor(int64_t ms) {
        app_->OnApplicationPause(true);
        clock_->Advance(ms);
        app_->OnApplicationPause(false);
        // Gives the scene change or the reward routine started by the resume a frame to run in
        // before the test looks at the results.
        world_.Step(0.016f);
    }

    // Declared before world_ because members are initialised in declaration order and world_ is
    // built from the clock.
    std::shared_ptr<engine::ManualClock> clock_;
    engine::World world_;
    std::shared_ptr<RecordingHttp> http_;
    ApplicationController* app_ = nullptr;
    Calls calls_;
};

// The cases sit on both sides of the limit: 5,999,900 ms is 5999.9 s and stays, 6,000,000 ms is
// exactly 6000 s and restarts. In scene 0 even 90,000 s does not restart, because the login scene
// is checked first.
TEST_F(ApplicationControllerTest, RestartsAfter6000SecondsOutsideTheLoginScene) {
    struct Case {
        int scene;
        int64_t awayMs;
        bool restarts;
    } cases[] = {
        {1, 5'999'900, false},
        {1, 6'000'000, true},
        {3, 7'200'000, true},
        {0, 6'000'000, false},
        {0, 90'000'000, false},
    };
    for (const auto& c : cases) {
        Load(c.scene);
        // One controller serves all the cases, so the counters start again after the load and
        // before the trip away.
        calls_ = {};
        AwayFor(c.awayMs);
        // Holds for the login cases too, since the seconds are stored before the scene is checked.
        EXPECT_DOUBLE_EQ(app_->secondsPassedInBackground, static_cast<double>(c.awayMs) / 1000.0);
        EXPECT_EQ(calls_.clear, c.restarts ? 1 : 0) << c.awayMs;
        EXPECT_EQ(calls_.disconnect, c.restarts ? 1 : 0);
        EXPECT_EQ(world_.activeScene().buildIndex, c.restarts ? 0 : c.scene);
        // The presence messages go out either way, foreground before the restart.
        EXPECT_EQ(calls_.background, 1);
        EXPECT_EQ(calls_.foreground, 1);
    }
}

TEST_F(ApplicationControllerTest, WallClockJumpsDoNotCount) {
    Load(1);
    app_->OnApplicationPause(true);
    // Ten hours are 36,000 s, well past the 6000 s limit, so a restart would show if the wall
    // clock were used; the monotonic clock moves by only 1 s.
    clock_->SetUtcMs(clock_->UtcMs() + 10LL * 3600 * 1000);  // the user changes the date
    clock_->Advance(1000);
    app_->OnApplicationPause(false);
    EXPECT_EQ(calls_.clear, 0);
    EXPECT_DOUBLE_EQ(app_->secondsPassedInBackground, 1.0);
}

TEST_F(ApplicationControllerTest, PausedFlagFollowsTheApplication) {
    // The clock does not move between the two calls, so the absence is 0 s and no restart gets in
    // the way.
    app_->OnApplicationPause(true);
    EXPECT_TRUE(ApplicationController::IsAppPaused());
    app_->OnApplicationPause(false);
    EXPECT_FALSE(ApplicationController::IsAppPaused());
}

TEST_F(ApplicationControllerTest, RateUsRewardIsAskedOncePerRun) {
    Load(1);
    AwayFor(1000);
    EXPECT_TRUE(http_->sent.empty());  // the rate button was not pressed

    calls_.rateClicked = true;
    AwayFor(1000);
    ASSERT_EQ(http_->sent.size(), 1u);
    EXPECT_NE(http_->sent[0].url.find("/api/rate/open"), std::string::npos);
    ASSERT_EQ(http_->sent[0].form.size(), 1u);
    EXPECT_EQ(http_->sent[0].form[0].name, "t");
    EXPECT_EQ(http_->sent[0].form[0].value, "session-token");

    engine::HttpResponse ok;
    ok.status = 200;
    ok.body = R"({"showPopup":false,"message":"500 chips for you","success":true})";
    http_->sent[0].op->Complete(ok);
    // The routine sleeps until its operation is complete; this step lets it resume, read the
    // answer and call the toast hook.
    world_.Step(0.016f);
    ASSERT_EQ(calls_.toasts.size(), 1u);
    EXPECT_EQ(calls_.toasts[0], "500 chips for you");

    // rateClicked is still true here, so only the requestedBefore flag keeps these two returns
    // from sending again.
    AwayFor(1000);
    AwayFor(1000);
    EXPECT_EQ(http_->sent.size(), 1u);
}

TEST_F(ApplicationControllerTest, FailedRateUsRewardShowsNothing) {
    Load(1);
    calls_.rateClicked = true;
    AwayFor(1000);
    ASSERT_EQ(http_->sent.size(), 1u);
    engine::HttpResponse refused;
    refused.status = 500;
    // The body claims success on purpose: only the status of 500 can keep the toast away, which
    // shows that the status is checked before the body is read.
    refused.body = R"({"success":true,"message":"should not show"})";
    http_->sent[0].op->Complete(refused);
    world_.Step(0.016f);
    EXPECT_TRUE(calls_.toasts.empty());
}

TEST_F(ApplicationControllerTest, NoSocketControllerOnlyKeepsTheBooks) {
    ApplicationController::Hooks h;
    h.hasSocketController = [] { return false; };
    h.sendAppOnBackground = [this] { ++calls_.background; };
    // Replaces the whole set, so the hooks not named here are missing, and the controller has to
    // cope with that as well.
    ApplicationController::SetHooks(h);
    Load(1);
    AwayFor(1000);
    EXPECT_EQ(calls_.background, 0);
    EXPECT_DOUBLE_EQ(app_->secondsPassedInBackground, 1.0);
}

}  // namespace
