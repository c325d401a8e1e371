// The desktop layers of the phone SDKs and the scripted store double.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/io/settings_store.hpp"
#include "platform/event_sinks.hpp"
#include "platform/in_app_store.hpp"
#include "platform/notifications.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Counts and stores what a store reports, so a test can check which callbacks ran and with what.
// The store gets a raw pointer to it, so it has to live as long as the store may call back.
class RecordingListener final : public StoreListener {
public:
    void OnInitialized() override { ++initialized; }
    void OnInitializeFailed(InitializationFailureReason) override { ++initFailed; }
    PurchaseProcessingResult ProcessPurchase(const StoreProduct& p) override {
        bought.push_back(p);
        // Pending leaves the transaction open until ConfirmPendingPurchase(). The scripted store
        // tests need this, because they check that an unconfirmed purchase is handed over again.
        return PurchaseProcessingResult::Pending;
    }
    void OnPurchaseFailed(const StoreProduct& p, PurchaseFailureReason r) override { failed.emplace_back(p.definition.id, r); }
    int initialized = 0, initFailed = 0;
    std::vector<StoreProduct> bought;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failed;
};

TEST(DesktopInAppStore, ListsProductsButNeverSells) {
    DesktopInAppStore store;
    RecordingListener listener;
    store.Initialize(&listener, {{"kq_1", ProductType::Consumable, {{"AppleAppStore", "as.kq1"}}}});
    EXPECT_EQ(store.ConfiguredStore(), "");
    EXPECT_EQ(listener.initialized, 1);
    ASSERT_TRUE(store.FindProduct("kq_1"));
    EXPECT_EQ(store.FindProduct("kq_1")->localizedPriceString, "");
    EXPECT_FALSE(store.FindProduct("other"));
    store.InitiatePurchase("kq_1");
    EXPECT_TRUE(listener.bought.empty());
    ASSERT_EQ(listener.failed.size(), 1u);
    // The refusal must arrive as a failure callback with a reason, not as silence, or a purchase
    // flow waiting on the listener would never end.
    EXPECT_EQ(listener.failed[0].second, PurchaseFailureReason::PurchasingUnavailable);
}

TEST(ScriptedInAppStore, KeepsBoughtTransactionsPendingUntilConfirmedAndHandsThemOverAgain) {
    ScriptedInAppStore store;
    store.SetOffer("kq_1", {"₺19,99", 19.99});
    RecordingListener listener;
    store.Initialize(&listener, {{"kq_1", ProductType::Consumable, {{"GooglePlay", "gp.kq1"}}}});
    store.InitiatePurchase("kq_1");
    ASSERT_EQ(listener.bought.size(), 1u);
    EXPECT_NE(listener.bought[0].receipt.find("\"Store\":\"GooglePlay\""), std::string::npos);
    EXPECT_EQ(store.pending(), (std::vector<std::string>{"kq_1"}));

    // Not confirmed: handed over again at the next initialisation.
    store.Initialize(&listener, store.registered());
    // One entry comes from the purchase and the second from the repeated Initialize(), though
    // nothing was bought twice. Code that grants goods therefore has to cope with seeing the same
    // transaction again.
    EXPECT_EQ(listener.bought.size(), 2u);
    store.ConfirmPendingPurchase("kq_1");
    store.Initialize(&listener, store.registered());
    // The count stays at 2 because confirming removed the transaction, leaving the third
    // Initialize() nothing to hand over.
    EXPECT_EQ(listener.bought.size(), 2u);
    EXPECT_TRUE(store.pending().empty());
}

TEST(ScriptedInAppStore, DeferredAndSilentAnswers) {
    ScriptedInAppStore store;
    store.SetOffer("kq_1", {"1", 1});
    RecordingListener listener;
    store.Initialize(&listener, {{"kq_1", ProductType::Consumable, {}}});
    // In deferred mode answers wait for Deliver(), which lets a test look at the state between a
    // request and its answer.
    store.SetDeferred(true);
    ScriptedInAppStore::Outcome silent;
    silent.kind = ScriptedInAppStore::Outcome::Kind::Silent;
    store.QueueOutcome(silent);
    // This purchase and the next share one queued silent outcome. One of them never gets an
    // answer, so Deliver() reports 1 for two requests.
    store.InitiatePurchase("kq_1");
    store.InitiatePurchase("kq_1");
    EXPECT_TRUE(listener.bought.empty());
    EXPECT_EQ(store.Deliver(), 1);
    EXPECT_EQ(listener.bought.size(), 1u);
}

TEST(EventLogFile, SkipsDamagedLinesWhenRead) {
    // The process id keeps test runs going on at the same time from sharing a file. Removing any
    // leftover first matters because the log appends.
    const fs::path file = fs::temp_directory_path() / ("okey_event_log_" + std::to_string(::getpid()) + ".jsonl");
    fs::remove(file);
    EventLogFile log(file);
    log.Append({{"event", "a"}});
    // The temporary stream closes at the end of this statement, so the damaged line is on disk
    // before the next Append(). Opening with app keeps the first event.
    std::ofstream(file, std::ios::app) << "{not json\n";
    log.Append({{"event", "b"}});
    const auto lines = EventLogFile::ReadAll(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "b");
    fs::remove(file);
    // A folder that cannot be made drops the events without a crash.
    EventLogFile broken("/proc/okey/analytics.jsonl");
    broken.Append({{"event", "c"}});
}

TEST(EventLogFile, RotatesAtItsBoundKeepingOnePreviousFileOfWholeLines) {
    const fs::path file = fs::temp_directory_path() / ("okey_event_rotate_" + std::to_string(::getpid()) + ".jsonl");
    const fs::path previous = EventLogFile::PreviousFile(file);
    fs::remove(file);
    fs::remove(previous);
    // Each line is {"n":<k>} plus a newline: 8 bytes for one digit.
    EventLogFile log(file, /*maxBytes=*/20);
    // Two lines take 16 bytes and a third would make 24, over the bound of 20, so a new file
    // starts after every second line.
    for (int k = 0; k < 7; ++k) log.Append({{"n", k}});
    // 0,1 | 2,3 | 4,5 | 6: the current file and one before it; older lines are gone.
    auto numbers = [](const fs::path& f) {
        std::vector<int> out;
        for (const auto& l : EventLogFile::ReadAll(f)) out.push_back(l["n"].get<int>());
        return out;
    };
    EXPECT_EQ(numbers(file), (std::vector<int>{6}));
    EXPECT_EQ(numbers(previous), (std::vector<int>{4, 5}));
    EXPECT_LE(fs::file_size(file), 20u);
    EXPECT_LE(fs::file_size(previous), 20u);
    // A line longer than the bound still gets written, alone in its file.
    log.Append({{"n", 7}, {"pad", std::string(40, 'x')}});
    // The padded line takes 57 bytes and does not fit behind the 8 bytes already there. The file
    // holding 6 becomes the previous one, and 4 and 5 are lost.
    EXPECT_EQ(numbers(file), (std::vector<int>{7}));
    EXPECT_EQ(numbers(previous), (std::vector<int>{6}));
    fs::remove(file);
    fs::remove(previous);
}

class RecordingPresenter final : public NotificationPresenter {
public:
    // The text is recorded even when the answer is false, so shown lists attempts, not successes.
    bool Present(const LocalNotification& n) override {
        shown.push_back(n.title + ": " + n.text);
        return available;
    }
    bool available = true;
    std::vector<std::string> shown;
};

TEST(DesktopLocalNotifications, ShowsEachWhenDueAndCancelAllDropsThem) {
    auto presenter = std::make_shared<RecordingPresenter>();
    DesktopLocalNotifications n(presenter);
    // Due time is the schedule time plus the delay: 1,000 + 300,000 = 301,000 here, and 2,001,000
    // for the next one.
    n.Schedule({"101", "Bonusun Hazır!", 300'000, "clock", false, "#0000FF"}, 1000);
    n.Schedule({"101", "Sonra", 2'000'000, "clock", false, "#0000FF"}, 1000);
    // One millisecond before the first is due; the poll at 301,000 shows that the due moment
    // itself counts.
    n.Poll(300'999);
    EXPECT_TRUE(presenter->shown.empty());
    n.Poll(301'000);
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{"101: Bonusun Hazır!"}));
    n.CancelAll();
    // Well past 2,001,000, so the second notification would appear now if CancelAll() had left it.
    n.Poll(10'000'000);
    EXPECT_EQ(presenter->shown.size(), 1u);
    // Without a notification service they are only logged, and gone.
    presenter->available = false;
    n.Schedule({"101", "x", 0, "", true, ""}, 0);
    n.Poll(0);
    // A failed Present() is not retried at the next poll; the entry is removed either way.
    EXPECT_EQ(n.ScheduledCount(), 0u);
}

TEST(DesktopPushService, KeepsRegistrationAndTagsInTheSettingsAndPassesOnOpenedNotifications) {
    const fs::path file = fs::temp_directory_path() / ("okey_push_" + std::to_string(::getpid()) + ".json");
    fs::remove(file);
    // Declared before the push service, which holds a raw pointer to it, so that it is destroyed
    // after it.
    engine::SettingsStore settings(file);
    DesktopPushService push(&settings);
    int opened = 0;
    push.Initialize("8e2d4c6a-1b3f-4a59-9d7e-5c0b2a4f6e81", {}, [&](const OpenedNotification&) { ++opened; });
    push.PromptForPermission();
    push.SendTag("user_id", "user-42");
    EXPECT_EQ(settings.GetInt(DesktopPushService::kRegisteredKey), 1);
    EXPECT_EQ(settings.GetInt(DesktopPushService::kPromptedKey), 1);
    EXPECT_EQ(settings.GetString("PUSH_TAG_user_id"), "user-42");
    // The application id is not kept.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("8e2d4c6a"), std::string::npos);
    // An opened notification with no content still reaches the callback, so handlers must check
    // each optional level before reading it.
    push.InjectOpened({});
    EXPECT_EQ(opened, 1);
    fs::remove(file);
}

}  // namespace
