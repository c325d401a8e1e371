// The analytics reporter's own rules, read back from the desktop SDKs'
// JSON-lines file: event names and values made from the arguments, the
// shared names, the parameters, the balance-change rule and the app-event
// log's readiness.
#include "store/analytics.hpp"

#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "core/app/constants.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets an empty event log of its own and reads back what the reporter wrote. SetUp saves
// the client configuration, and TearDown puts it back after resetting the platform, so that no
// test leaves state to the next.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = DataHolders::Constants::Configuration();
        // The process id keeps test processes running at the same time from writing into one file.
        path_ = fs::temp_directory_path() / ("okey_analytics_" + std::to_string(::getpid()) + ".jsonl");
        // A file left by an earlier run under the same process id would add its lines to the first
        // count.
        fs::remove(path_);
        platform::Platform::SetEventLogPath(path_);
        Analytics::AnalyticsDataSender::SetInstance(std::make_shared<Store::AnalyticsReporter>());
    }
    void TearDown() override {
        Analytics::AnalyticsDataSender::SetInstance(nullptr);
        platform::Platform::Reset();
        DataHolders::Constants::Configure(saved_);
        fs::remove(path_);
    }
    std::vector<json> Lines() const { return platform::EventLogFile::ReadAll(path_); }

    DataHolders::ClientConfig saved_;
    fs::path path_;
    // The tests call this object directly, not the shared instance installed in SetUp.
    Store::AnalyticsReporter reporter_;
};

// What the reporter decides itself: names and values made from the
// arguments (64-bit amounts included), and the names several moments share
// as the dashboards have them (a leave, a win and a loss are one count; the
// friend count goes under the market button's name). Which moment raises
// which event is checked where it happens, in the end-to-end tests.
TEST_F(AnalyticsTest, NamesAndValuesFromTheArgumentsAndTheSharedNames) {
    // One row of the table: the call to make and the first line it should leave in the log. The
    // moment is only a label for failure messages.
    struct Case {
        const char* moment;
        std::function<void(Store::AnalyticsReporter&)> call;
        const char* sdk;
        std::string event;
        double value;  // for app events
    };
    // Calls without an amount expect the default value 1. The chip row uses 5,000,000,000, which a
    // 32-bit integer could not carry, and the last row goes to the analytics SDK, where the value
    // is not compared.
    const std::vector<Case> cases = {
        {"rack button", [](auto& r) { r.GameplayButtonsPressedCount("SERI_AC"); }, "app", "SERI_AC", 1},
        {"seat button", [](auto& r) { r.WayPlayerJoinsGameLogger("OTUR"); }, "app", "OTUR", 1},
        {"friends listed", [](auto& r) { r.NumberOfFriendsCountLogger(17); }, "app", "MARKET_BUTTON_PRESSED", 17},
        {"wait before a game", [](auto& r) { r.TimePassedBeforeGameStartsLogger(42); }, "app", "TIME_PASSED_BEFORE_GAME_STARTS", 42},
        {"left a table", [](auto& r) { r.LeftTableCountLogger(); }, "app", "LEFT_TABLE_COUNT", 1},
        {"game won", [](auto& r) { r.GameWonCountLogger(); }, "app", "LEFT_TABLE_COUNT", 1},
        {"game lost", [](auto& r) { r.GameLostCountLogger(); }, "app", "LEFT_TABLE_COUNT", 1},
        {"chips won", [](auto& r) { r.ChipWonAmountLogger(5'000'000'000LL); }, "app", "CHIP_WON_AMOUNT", 5e9},
        {"fifth win", [](auto& r) { r.WinsInARowLogger(5); }, "app", "win_5", 1},
        {"chips by room", [](auto& r) { r.WonChipsByRoomLogger("Acemi", 900); }, "app", "chips_won_room_Acemi", 900},
        {"jackpot by room", [](auto& r) { r.JackpotCountByRoomLogger("Usta"); }, "app", "jackpot_count_room_Usta", 1},
        {"purchase verified", [](auto& r) { r.PurchaseSuccessCountLogger("title", 19, "USD"); }, "app", "purchase", 19},
        {"local server's deal", [](auto&) { Store::AnalyticsReporter::CustomEvent("start_game"); }, "analytics",
         "start_game", 0},
    };
    for (const auto& c : cases) {
        // Starting from no file makes the first line belong to this case and not to the one
        // before.
        fs::remove(path_);
        c.call(reporter_);
        const auto lines = Lines();
        // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop
        // here.
        ASSERT_FALSE(lines.empty()) << c.moment;
        EXPECT_EQ(lines.front()["sdk"], c.sdk) << c.moment;
        EXPECT_EQ(lines.front()["event"], c.event) << c.moment;
        if (std::string(c.sdk) == "app") {
            EXPECT_DOUBLE_EQ(lines.front()["value"].get<double>(), c.value) << c.moment;
        }
    }
}

TEST_F(AnalyticsTest, EventsCarryTheirParametersAndThePurchaseIsInLira) {
    reporter_.LevelUp("Misafir 42", 4);
    reporter_.marketButtonClickLOGGER();
    reporter_.PurchaseSuccessCountLogger("500 Çip", 19, "USD");
    const auto lines = Lines();
    // Three calls leave four lines, since the market button writes two: level_up at 0, view_store
    // at 1, post_score at 2 and the purchase at 3. No AdjustManager is created here, so the button
    // adds no attribution line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["params"], (json{{"Misafir 42", 4}}));
    EXPECT_EQ(lines[2]["event"], "post_score");
    EXPECT_EQ(lines[2]["params"], (json{{"score", 42}}));
    // The call passed "USD", yet the line says "TRY": the reporter ignores its currency argument.
    EXPECT_EQ(lines[3]["currency"], "TRY");
}

TEST_F(AnalyticsTest, TheTutorialsEventsCarryTheStepAndTheSkippedStepsName) {
    reporter_.TutorialStart();
    reporter_.TutorialStep(16);
    reporter_.TutorialSkip("STEP_5");
    const auto lines = Lines();
    // TutorialStart alone accounts for two of the four lines, so the step is at index 2 and the
    // skip at index 3.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "first_interaction");
    EXPECT_EQ(lines[1]["event"], "tutorial_start");
    EXPECT_EQ(lines[2]["params"], (json{{"step_index", 16}}));
    EXPECT_EQ(lines[3]["params"], (json{{"tutorial_id", "STEP_5"}}));
}

// Covers a rise, a fall and no change. The expected amounts, 1500 and 1000, are the balances
// afterwards; the difference of 500 appears nowhere.
TEST_F(AnalyticsTest, BalanceChangesReportTheBalanceAfterTheChange) {
    struct Case {
        double before, after;
        const char* event;  // nullptr: nothing
    } cases[] = {{1000, 1500, "earn_virtual_currency"}, {1500, 1000, "spend_virtual_currency"}, {700, 700, nullptr}};
    for (const auto& c : cases) {
        fs::remove(path_);
        reporter_.UpdateMoneyNotification(c.before, c.after);
        const auto lines = Lines();
        if (!c.event) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["event"], c.event);
        if (std::string(c.event) == "earn_virtual_currency") {
            EXPECT_EQ(lines[0]["params"], (json{{"Chips", 1500.0}}));
        } else {
            EXPECT_EQ(lines[0]["params"],
                      (json{{"item_name", "chips"}, {"value", 1000.0}, {"virtual_currency_name", "Chips"}}));
        }
    }
}

TEST_F(AnalyticsTest, BalanceChangesFromManyThreadsEachWriteOneWholeLine) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            // The new balance is above the old one for every i and t, the closest being 0 to 1, so
            // no call falls into the silent equal case and each should write one line.
            for (int i = 0; i < 100; ++i) reporter_.UpdateMoneyNotification(i, i + 1 + t);
        });
    // All writers must be finished before the file is read, or the count could come up short.
    for (auto& th : threads) th.join();
    // 4 threads times 100 calls; a lost line would change the count.
    EXPECT_EQ(Lines().size(), 400u);
}

// An SDK whose app-event log never becomes ready. It counts calls instead of writing, with
// purchases counted among the app events because both depend on the same readiness check.
class NotReadySdk final : public platform::AnalyticsSdk {
public:
    bool AppEventsReady() const override { return false; }
    void LogAppEvent(const std::string&, double) override { ++appEvents; }
    void LogAppPurchase(double, const std::string&) override { ++appEvents; }
    void LogEvent(const std::string&, std::vector<platform::EventParameter>) override { ++sdkEvents; }
    int appEvents = 0, sdkEvents = 0;
};

TEST_F(AnalyticsTest, AppEventsWaitForTheAppEventLogToBeReady) {
    auto sdk = std::make_shared<NotReadySdk>();
    // Replaces the SDK for this test only, as TearDown resets the platform. The local pointer
    // stays so that the counters can be read.
    platform::Platform::SetAnalytics(sdk);
    reporter_.GameplayButtonsPressedCount("GERI_AL");
    reporter_.LeftTableCountLogger();
    reporter_.PurchaseSuccessCountLogger("", 19, "TRY");
    reporter_.Login();
    // The two app events and the purchase are all held back, while Login goes through LogEvent and
    // is the one SDK event counted.
    EXPECT_EQ(sdk->appEvents, 0);
    EXPECT_EQ(sdk->sdkEvents, 1);
}

}  // namespace
