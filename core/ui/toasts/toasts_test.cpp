/*
 * Checks the toasts from the outside: order, timing, colour, wrapping, scene changes and adding
 * from other threads. The fixture registers the templates, loads a login scene that creates the
 * NotificationCanvas and steps a world on a manual clock at 60 frames a second, so times are
 * counted in frames. The live canvas and toasts are static state shared by all tests, so each test
 * must destroy its world before the next begins. The last test works without the fixture because
 * it needs a world that starts with no canvas.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "core/ui/toasts/notification_canvas.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/ui/toasts/toast_templates.hpp"
#include "engine/ui/canvas.hpp"

namespace {

constexpr float kFrame = 1.f / 60;

class ToastsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the scene loads and steps, since the canvas instantiates both templates
        // in its Start.
        Toasts::RegisterToastTemplates();
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        world_->RegisterScene(0, "_SCENE_LOGIN", [](engine::World& w) { NotificationCanvas::Create(w); });
        world_->RegisterScene(1, "_SCENE_MAINMENU", [](engine::World& w) { w.CreateObject("MainMenu"); });
        world_->LoadScene(0);
        // One frame lets the canvas's Start run, so both toasts exist when a test body begins.
        Step();
    }
    // Destroying the world releases the live toasts, so no queue carries over into the next test.
    void TearDown() override { world_.reset(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(kFrame);
    }
    // Rounds up to whole frames; the small subtraction keeps float error from adding one. For 1 s
    // the quotient may come out just above 60, and the result is still 60 frames, not 61.
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-3f))); }
    // Steps until the main toast shows `text` (or gives up after `seconds`);
    // returns the time it took.
    float RunUntilShown(NotifyMessage& toast, const std::string& text, float seconds = 10) {
        float t = 0;
        while (t < seconds && toast.msgText->text != text) {
            Step();
            t += kFrame;
        }
        // On a timeout this is at least `seconds`, so callers that compare the time also notice a
        // text that never came.
        return t;
    }
    NotifyMessage& Main() { return *NotifyMessage::Get(); }
    NotifyTopMessage& Top() { return *NotifyTopMessage::getInstance(); }
    static float Alpha(const NotifyMessage& t) {
        return t.sceneObject().GetComponent<engine::CanvasGroup>()->alpha;
    }

    std::unique_ptr<engine::World> world_;
};

TEST_F(ToastsTest, CanvasMakesBothToastsAndOnlyOneCanvasLives) {
    ASSERT_TRUE(NotificationCanvas::instance());
    ASSERT_TRUE(NotifyMessage::Get());
    ASSERT_TRUE(NotifyTopMessage::getInstance());
    // The cast makes the pointers comparable: the top toast is itself a NotifyMessage, yet must
    // not be the main one.
    EXPECT_NE(static_cast<NotifyMessage*>(&Top()), &Main());
    EXPECT_NE(Top().TopMessageQueue.get(), nullptr);
    EXPECT_EQ(NotificationCanvas::instance()->sceneObject().ChildCount(), 2);
    // The login scene again: its new canvas goes, the first stays.
    auto* first = NotificationCanvas::instance();
    // Loading scene 0 runs NotificationCanvas::Create a second time while the persistent canvas is
    // live.
    world_->LoadScene(0);
    Step(2);
    EXPECT_EQ(NotificationCanvas::instance(), first);
    EXPECT_EQ(world_->FindObjectsOfType<NotificationCanvas>().size(), 1u);
}

TEST_F(ToastsTest, QueuedToastsShowOneAfterAnotherInOrder) {
    auto& toast = Main();
    NotifyMessage::AddToQueue("first", false);
    NotifyMessage::AddToQueue("second", false);
    NotifyMessage::AddToQueue("third", false);
    EXPECT_EQ(toast.MessageQueue->Count(), 3u);
    // A single frame is enough for the whole start: Update fills the label, and the end of the
    // frame plays the animation and removes the head.
    Step();
    EXPECT_EQ(toast.msgText->text, "first");
    EXPECT_TRUE(toast.GetIsPlaying());
    EXPECT_EQ(toast.MessageQueue->Count(), 2u);  // left the queue when its animation started
    EXPECT_TRUE(toast.animator->IsInState("Notify"));
    Run(1);
    EXPECT_GT(Alpha(toast), 0.99f);  // fully in, holding

    // Each starts the moment the previous animation ends.
    const float second = RunUntilShown(toast, "second");
    // One second of the first show has already run, so about 1.8 s should remain of its 2.8 s; two
    // frames of slack cover the stepping.
    EXPECT_NEAR(1 + second, Toasts::kNotifySeconds, 2 * kFrame);
    EXPECT_EQ(toast.MessageQueue->Count(), 1u);
    const float third = RunUntilShown(toast, "third");
    EXPECT_NEAR(third, Toasts::kNotifySeconds, 2 * kFrame);
    EXPECT_EQ(toast.MessageQueue->Count(), 0u);
    Run(Toasts::kNotifySeconds + 0.1f);
    EXPECT_FALSE(toast.GetIsPlaying());
    EXPECT_LT(Alpha(toast), 0.01f);
}

TEST_F(ToastsTest, PenaltyToastIsRedAndTheNextIsWhite) {
    auto& toast = Main();
    NotifyMessage::AddToQueue("101 ceza", true);
    NotifyMessage::AddToQueue("plain", false);
    Step();
    EXPECT_EQ(toast.msgText->color, toast.red);
    EXPECT_GT(toast.red.r, 0.9f);
    // The template's red has a green part of 64 out of 255, about 0.25, so it passes while still
    // being plainly red.
    EXPECT_LT(toast.red.g, 0.3f);
    RunUntilShown(toast, "plain");
    EXPECT_EQ(toast.msgText->color, engine::Color::White());
}

TEST_F(ToastsTest, LongTextWrapsAtTheLimitAndTheNextShowsAtItsNaturalWidth) {
    auto& toast = Main();
    const float limit = toast.WidthLimit();
    EXPECT_FLOAT_EQ(limit, 1440);  // three quarters of 1920 canvas units
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "Masadaki oyuncu elini açtı ve yüz bir puan aldı. ";
    NotifyMessage::AddToQueue(longText, false);
    NotifyMessage::AddToQueue("Sıra sende", false);
    // The first frame measures the text and turns the cap on; the further frames let the layout
    // apply it.
    Step(3);
    auto& rect = *toast.bannerRect;
    EXPECT_TRUE(toast.layoutElement->enabled());
    EXPECT_NEAR(rect.width(), limit, 0.5f);
    EXPECT_GT(toast.msgText->Layout().lineCount, 1);
    const float wrappedHeight = rect.height();

    RunUntilShown(toast, "Sıra sende");
    Step(2);
    EXPECT_FALSE(toast.layoutElement->enabled());
    // The short text must be measured afresh: had the cap stayed on from the long text, the width
    // would not fall below 720.
    EXPECT_LT(rect.width(), limit / 2);
    EXPECT_LT(rect.height(), wrappedHeight);
    EXPECT_EQ(toast.msgText->Layout().lineCount, 1);
}

TEST_F(ToastsTest, BothToastsShowAtTheSameTime) {
    NotifyMessage::AddToQueue("main", false);
    NotifyTopMessage::AddToQueue("jackpot", false);
    Step();
    // Half a second in, both banners are in their hold: the main one has full alpha from 0.2 s to
    // 2.4 s, the top one from 0.15 s to 3.2 s.
    Run(0.5f);
    EXPECT_EQ(Main().msgText->text, "main");
    EXPECT_EQ(Top().msgText->text, "jackpot");
    EXPECT_TRUE(Main().GetIsPlaying());
    EXPECT_TRUE(Top().GetIsPlaying());
    EXPECT_GT(Alpha(Main()), 0.99f);
    EXPECT_GT(Alpha(Top()), 0.99f);
    // Separate queues and flags.
    EXPECT_EQ(Main().MessageQueue->Count(), 0u);
    EXPECT_EQ(Top().TopMessageQueue->Count(), 0u);
}

TEST_F(ToastsTest, TopToastButtonShowsAtOnceOutsideTheQueue) {
    NotifyTopMessage::AddToQueue("queued", true);
    // No frame has run since the add, so the queued toast has not started. The label can be
    // checked without a step because the show routine runs up to its first wait inside button.
    Top().button("now");
    EXPECT_EQ(Top().msgText->text, "now");
    EXPECT_EQ(Top().msgText->color, engine::Color::White());
    EXPECT_EQ(Top().TopMessageQueue->Count(), 1u);  // the queued one waits
    // The queued toast has to wait for the whole 3.4 s show of "now"; 0.1 s is allowed for
    // stepping.
    EXPECT_GT(RunUntilShown(Top(), "queued"), Toasts::kTopNotifySeconds - 0.1f);
    EXPECT_EQ(Top().msgText->color, Top().red);
}

TEST_F(ToastsTest, ToastsQueuedBeforeASceneChangeShowAfterIt) {
    NotifyMessage::AddToQueue("before the change", false);
    // The scene changes before any frame runs, so the text is still in the queue and survives only
    // because the canvas does.
    world_->LoadScene(1);
    Step();
    ASSERT_TRUE(NotifyMessage::Get());
    EXPECT_EQ(Main().msgText->text, "before the change");
}

TEST_F(ToastsTest, QueuedFromOtherThreads) {
    // Run under the thread sanitizer too: the queue and the instance are
    // reached from the delivery thread while the main thread shows.
    std::atomic<bool> go{false};
    // The threads spin on `go` so that they all start adding together, while the main thread is
    // stepping.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&go, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 20; ++i) {
                NotifyMessage::AddToQueue("t" + std::to_string(t), i == 0);
                NotifyTopMessage::AddToQueue("top", false);
            }
        });
    go = true;
    for (int i = 0; i < 30; ++i) Step();
    for (auto& th : threads) th.join();
    // If the threads added nothing until the 30 steps were over, this frame is the one that starts
    // the first show.
    Step();
    // 60 queued, at most one a show: all but those already shown wait.
    EXPECT_GE(Main().MessageQueue->Count(), 58u);
    EXPECT_TRUE(Main().GetIsPlaying());
}

TEST(ToastsWithoutCanvas, AddingDoesNothing) {
    engine::World world(std::make_shared<engine::ManualClock>());
    // With no live toast the weak queue pointer is empty and the text is dropped, not kept for a
    // toast made later; the empty queue at the end shows this.
    NotifyMessage::AddToQueue("nobody", false);
    NotifyTopMessage::AddToQueue("nobody", false);
    EXPECT_EQ(NotifyMessage::Get(), nullptr);
    Toasts::RegisterToastTemplates();
    NotificationCanvas::Create(world);
    // The toasts are made in the canvas's Start, which needs this frame to run.
    world.Step(kFrame);
    ASSERT_TRUE(NotifyMessage::Get());
    EXPECT_EQ(NotifyMessage::Get()->MessageQueue->Count(), 0u);
}

}  // namespace
