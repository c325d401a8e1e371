#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/trigger.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/routine.hpp"

namespace engine {
namespace {

class Listener : public Component, public ITriggerHandler {
public:
    explicit Listener(std::vector<std::string>* log) : log_(log) {}
    void OnTriggerEnter2D(BoxCollider2D& other) override {
        log_->push_back(sceneObject().name() + "+" + other.sceneObject().name());
    }
    void OnTriggerExit2D(BoxCollider2D& other) override {
        log_->push_back(sceneObject().name() + "-" + other.sceneObject().name());
    }

private:
    std::vector<std::string>* log_;
};

class TriggerTest : public ::testing::Test {
protected:
    // Before the world: volumes switched off while the world goes still report.
    std::vector<std::string> log;
    World world{std::make_shared<ManualClock>()};

    // A fixed step is 0.02 s: one frame of 0.02 s runs exactly one.
    void Step() { world.Step(0.02f); }
    BoxCollider2D& Volume(const std::string& name, Vec2 pos, Vec2 size, bool body, const std::string& tag = "Untagged") {
        SceneObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.SetLocalPosition({pos.x, pos.y, 0});
        auto& c = o.AddComponent<BoxCollider2D>();
        c.size = size;
        if (body) o.AddComponent<Rigidbody2D>();
        o.AddComponent<Listener>(&log);
        return c;
    }
};

TEST_F(TriggerTest, EnterAndLeaveReachBothPartiesInOrder) {
    BoxCollider2D& frame = Volume("Frame", {0, 0}, {300, 200}, false);
    BoxCollider2D& tile = Volume("Tile", {1000, 0}, {98, 132}, true, "Tile");
    Step();
    EXPECT_TRUE(log.empty());
    tile.sceneObject().SetLocalPosition({100, 0, 0});
    // Nothing happens until the next fixed step.
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame+Tile", "Tile+Frame"}));
    EXPECT_TRUE(frame.IsTouching(tile));
    EXPECT_EQ(frame.Contacts(), std::vector<BoxCollider2D*>{&tile});
    EXPECT_EQ(tile.sceneObject().tag(), "Tile");
    Step();  // staying inside says nothing more
    EXPECT_EQ(log.size(), 2u);
    tile.sceneObject().SetLocalPosition({1000, 0, 0});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame+Tile", "Tile+Frame", "Frame-Tile", "Tile-Frame"}));
}

TEST(TriggerTeardown, DestroyingTheWorldRaisesNoLeaves) {
    std::vector<std::string> log;
    {
        World world{std::make_shared<ManualClock>()};
        for (const char* name : {"Frame", "Tile"}) {
            SceneObject& o = world.CreateObject(name);
            o.AddComponent<BoxCollider2D>().size = {100, 100};
            if (std::string(name) == "Tile") o.AddComponent<Rigidbody2D>();
            o.AddComponent<Listener>(&log);
        }
        world.Step(0.02f);
        ASSERT_EQ(log.size(), 2u);
    }
    // Leaves would call into objects that are half torn down.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TriggerTest, TwoRestingVolumesNeverTouch) {
    Volume("Frame", {0, 0}, {300, 200}, false);
    Volume("Row", {0, 0}, {280, 60}, false);
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world.Service<Physics2D>().ContactCount(), 0u);
}

TEST_F(TriggerTest, DisablingDeactivatingOrDestroyingEndsContactsAtOnce) {
    BoxCollider2D& frame = Volume("Frame", {0, 0}, {300, 200}, false);
    BoxCollider2D& a = Volume("A", {0, 0}, {50, 50}, true);
    BoxCollider2D& b = Volume("B", {10, 0}, {50, 50}, true);
    BoxCollider2D& c = Volume("C", {20, 0}, {50, 50}, true);
    Step();
    // Frame with A, B, C; A with B, C (bodies touch each other too); B with C.
    EXPECT_EQ(log.size(), 12u);
    log.clear();

    frame.SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"Frame-A", "A-Frame", "Frame-B", "B-Frame", "Frame-C", "C-Frame"}));
    log.clear();
    a.sceneObject().SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"B-A", "C-A"}));  // A's own object is inactive now and hears nothing
    log.clear();
    world.Destroy(b.sceneObject());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"C-B"}));
    log.clear();

    // Back on: the contact starts again at the next step.
    frame.SetEnabled(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame+C", "C+Frame"}));
    (void)c;
}

TEST_F(TriggerTest, VolumesFollowScaleAndOffset) {
    SceneObject& parent = world.CreateObject("Board");
    parent.SetLocalScale({2, 2, 1});
    SceneObject& frameObj = world.CreateObject("Frame", &parent);
    auto& frame = frameObj.AddComponent<BoxCollider2D>();
    frame.size = {100, 100};
    frame.offset = {100, 0};
    frameObj.AddComponent<Listener>(&log);
    EXPECT_EQ(frame.WorldBounds(), Rect(100, -100, 200, 200));
    BoxCollider2D& coin = Volume("Coin", {250, 0}, {10, 10}, true, "Coin");
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame+Coin", "Coin+Frame"}));
    log.clear();
    parent.SetLocalScale({1, 1, 1});  // the box shrinks to x 50..150
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame-Coin", "Coin-Frame"}));
    (void)coin;
}

TEST_F(TriggerTest, NonTriggerPairsAndOneBodyDoNotReport) {
    BoxCollider2D& wall = Volume("Wall", {0, 0}, {100, 100}, false);
    BoxCollider2D& ball = Volume("Ball", {0, 0}, {10, 10}, true);
    wall.isTrigger = false;
    ball.isTrigger = false;
    Step();
    EXPECT_TRUE(log.empty());
    // Two volumes of one body.
    SceneObject& body = world.CreateObject("Body");
    body.SetLocalPosition({5000, 0, 0});
    body.AddComponent<Rigidbody2D>();
    for (const char* n : {"Part1", "Part2"}) {
        SceneObject& p = world.CreateObject(n, &body);
        p.AddComponent<BoxCollider2D>();
        p.AddComponent<Listener>(&log);
    }
    Step();
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, RoutinesWaitingForTheFixedStepSeeItsContacts) {
    // A routine that waits for the physics step runs after the trigger
    // enter of that step (the pairs board waits one step before colouring).
    struct Waiter : Component {
        std::vector<std::string>* log = nullptr;
        Routine Wait() {
            co_await WaitForFixedUpdate();
            log->push_back("after step");
        }
    };
    Volume("Frame", {0, 0}, {300, 200}, false);
    BoxCollider2D& tile = Volume("Tile", {1000, 0}, {50, 50}, true);
    Step();
    auto& w = world.CreateObject("W").AddComponent<Waiter>();
    w.log = &log;
    tile.sceneObject().SetLocalPosition({0, 0, 0});
    w.StartRoutine(w.Wait());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame+Tile", "Tile+Frame", "after step"}));
}

}  // namespace
}  // namespace engine
