/*
 * Runs the bus inside a real engine World stepped frame by frame on a manual clock. Recorder
 * components subscribe in Start and write each delivery to a shared log, which the tests compare
 * after a known number of frames. Since a frame hands out at most one delivery, the frame count
 * decides what may be in the log, and a test that relies on Start steps one frame before it posts.
 */
#include "core/events/observer_center.hpp"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace Observer {
namespace {

// A subscriber component that records what it receives.
class Recorder : public engine::Component, public ISubject {
public:
    // Without keys the recorder subscribes to nothing in Start, which lets a test call AddObserver
    // itself.
    explicit Recorder(std::string name, std::vector<std::string>* log, std::vector<std::string> keys = {})
        : name_(std::move(name)), log_(log), keys_(std::move(keys)) {}
    void AddObservers() override {
        for (const auto& k : keys_) ObserverCenter::Get().AddObserver(k, *this);
    }
    void Notify(const std::string& key, const EventData& response) override {
        std::string text = name_ + ":" + key;
        // Only std::string payloads add "=text"; a flag, a number or no payload leaves the bare
        // "name:key".
        if (auto* s = response.As<std::string>()) text += "=" + *s;
        // Logged before the hook runs, so a delivery whose hook throws still shows up.
        log_->push_back(text);
        if (onNotify) onNotify(key, response);
    }
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    std::function<void(const std::string&, const EventData&)> onNotify;

protected:
    void Start() override { AddObservers(); }

private:
    std::string name_;
    std::vector<std::string>* log_;
    std::vector<std::string> keys_;
};

struct BusTest : ::testing::Test {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
    std::vector<std::string> log;

    Recorder& Make(const std::string& name, std::vector<std::string> keys) {
        auto& obj = world->CreateObject(name);
        auto& r = obj.AddComponent<Recorder>(name, &log, std::move(keys));
        return r;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(1.0f / 60);
    }
};

TEST_F(BusTest, OneDeliveryPerFrameInJoiningOrder) {
    Make("a", {"THROW_CARD"});
    Make("b", {"THROW_CARD", "CCU"});
    Frames(1);  // subscribers start
    ObserverCenter::Get().PostMessage("THROW_CARD", EventData::Text("1"));
    ObserverCenter::Get().PostMessage("CCU", EventData::Text("2"));
    // The queue now holds three deliveries: a and b for THROW_CARD, then b for CCU.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:THROW_CARD=1"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:THROW_CARD=1", "b:THROW_CARD=1"}));
    // One delivery is left for five frames; the spare ones show that nothing is delivered twice.
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a:THROW_CARD=1", "b:THROW_CARD=1", "b:CCU=2"}));
}

TEST_F(BusTest, PostsWithoutSubscribersAreDropped) {
    // Get creates the bus, but CCU has no list yet, so nothing is queued for a subscriber that
    // joins later.
    ObserverCenter::Get().PostMessage("CCU", EventData::Text("early"));
    Make("late", {"CCU"});
    Frames(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ObserverCenter::Get().bus().PendingCount(), 0u);
}

TEST_F(BusTest, OneSubscriptionPerObjectAndKey) {
    auto& obj = world->CreateObject("two");
    auto& first = obj.AddComponent<Recorder>("first", &log);
    auto& second = obj.AddComponent<Recorder>("second", &log);
    auto& bus = ObserverCenter::Get();
    bus.AddObserver("CCU", first);
    bus.AddObserver("CCU", first);  // twice: still one delivery
    bus.PostMessage("CCU");
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first:CCU"}));
    log.clear();
    // Both recorders sit on one scene object, and the bus compares objects, not recorders.
    bus.AddObserver("CCU", second);  // the same object: replaces the first
    bus.PostMessage("CCU");
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"second:CCU"}));
}

TEST_F(BusTest, PostsFromNotifyQueueBehindTheWaitingOnes) {
    auto& a = Make("a", {"X"});
    Make("b", {"X", "Y"});
    Frames(1);
    // When a handles X the queue still holds b's X, so the new Y goes behind it.
    a.onNotify = [](const std::string& key, const EventData&) {
        if (key == "X") ObserverCenter::Get().PostMessage("Y", EventData::Text("from-a"));
    };
    ObserverCenter::Get().PostMessage("X");
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:X", "b:X", "b:Y=from-a"}));
}

TEST_F(BusTest, ThrowingSubscriberIsSkipped) {
    auto& a = Make("a", {"X"});
    Make("b", {"X"});
    Frames(1);
    a.onNotify = [](const std::string&, const EventData&) { throw std::runtime_error("boom"); };
    ObserverCenter::Get().PostMessage("X");
    ObserverCenter::Get().PostMessage("X");
    // Two posts for two subscribers make four deliveries, one for each of the four frames; a
    // appears twice because throwing does not unsubscribe it.
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:X", "b:X", "a:X", "b:X"}));
}

TEST_F(BusTest, DestroyedSubscriberIsDroppedAndNeverTouched) {
    auto& a = Make("a", {"X", "Y"});
    Make("b", {"X"});
    Frames(1);
    auto& bus = ObserverCenter::Get();
    bus.PostMessage("X");  // queued for a and b, twice
    bus.PostMessage("X");
    world->Destroy(a.sceneObject());  // gone at the end of this frame
    // The queue is a, b, a, b. Frame 1 still reaches a, frame 2 reaches b, frame 3 is spent on
    // discarding a's entry, frame 4 reaches b and frame 5 finds nothing.
    Frames(5);  // a's second delivery is discarded, never handed over
    EXPECT_EQ(log, (std::vector<std::string>{"a:X", "b:X", "b:X"}));
    bus.PostMessage("X");
    EXPECT_EQ(bus.bus().SubscriberCount("X"), 1u);
    EXPECT_EQ(bus.bus().SubscriberCount("Y"), 0u);
    bus.PostMessage("Y");
    EXPECT_EQ(bus.bus().PendingCount(), 1u);  // only b's X
}

TEST_F(BusTest, FrameDeliversNothingWhileAPosterHoldsTheLock) {
    Make("a", {"X"});
    Frames(1);
    auto& bus = ObserverCenter::Get();
    bus.PostMessage("X");
    {
        std::lock_guard hold(bus.bus().LockForTesting());
        Frames(1);
    }
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(BusTest, PostsFromOtherThreadsArriveOnTheMainThread) {
    auto& a = Make("a", {"X"});
    Frames(1);
    const auto mainThread = std::this_thread::get_id();
    bool onMain = true;
    // Once false it stays false, so one delivery on another thread is enough to fail.
    a.onNotify = [&](const std::string&, const EventData&) { onMain = onMain && std::this_thread::get_id() == mainThread; };
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([] {
            for (int i = 0; i < 50; ++i) ObserverCenter::Post("X", EventData::Of(i));
        });
    for (auto& p : posters) p.join();
    // 4 threads times 50 posts give 200 deliveries, so 250 frames leave 50 spare.
    Frames(250);
    EXPECT_EQ(log.size(), 200u);
    EXPECT_TRUE(onMain);
}

TEST(Bus, GetCreatesThePersistentBusOncePerWorld) {
    {
        engine::World world(std::make_shared<engine::ManualClock>());
        // Asking for the instance does not create one; only init, which Get calls, does.
        EXPECT_EQ(ObserverCenter::instance(), nullptr);
        ObserverCenter& bus = ObserverCenter::Get();
        ObserverCenter::init();
        EXPECT_EQ(&ObserverCenter::Get(), &bus);
        auto* obj = world.Find("ObserverCenter");
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(obj->IsPersistent());
    }
    // The world took its bus with it; posting now goes nowhere.
    EXPECT_EQ(ObserverCenter::instance(), nullptr);
    // Dropped silently because the weak pointer no longer leads to a bus, while Get needs a
    // running world and throws.
    ObserverCenter::Post("X");
    EXPECT_THROW(ObserverCenter::Get(), std::logic_error);
}

}  // namespace
}  // namespace Observer
