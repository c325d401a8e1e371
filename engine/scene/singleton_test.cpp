/*
 * Checks which component a SingletonSlot hands out as scenes load, worlds come and go, and further
 * copies wake. Each test component claims its slot from Awake and stores the answer in `claimed`.
 * The slots are static and so shared by the tests in this process; they start empty because the
 * handle inside expires with the previous test's World.
 */
#include "engine/scene/singleton.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Loader : public Component {
public:
    static Loader* Get() { return slot.Get(); }
    static inline SingletonSlot<Loader> slot;
    bool claimed = false;

protected:
    void Awake() override { claimed = slot.Claim(*this); }
};

class SceneController : public Component {
public:
    static SceneController* Get() { return slot.Get(); }
    static inline SingletonSlot<SceneController> slot;
    bool claimed = false;

protected:
    void Awake() override { claimed = slot.Claim(*this, SingletonMode::IfFree); }
    void OnDestroy() override { slot.Release(*this); }
};

TEST(SingletonSlotTest, FirstCopyLivesAcrossLoadsAndLaterCopiesDestroyThemselves) {
    World world(std::make_shared<ManualClock>());
    // Registering just stores the builder. It runs inside the Step that follows LoadScene, and
    // Awake runs within AddComponent.
    world.RegisterScene(0, "login", [](World& w) { w.CreateObject("Loader").AddComponent<Loader>(); });
    world.RegisterScene(1, "menu", [](World&) {});
    world.LoadScene(0);
    world.Step(0.001f);
    Loader* first = Loader::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->claimed);
    EXPECT_TRUE(first->sceneObject().IsPersistent());

    world.LoadScene(1);
    world.Step(0.001f);
    EXPECT_EQ(Loader::Get(), first);

    world.LoadScene(0);  // the login scene again makes a second copy
    // The second copy wakes during this step, finds a live instance and queues its own object,
    // which goes when the step ends.
    world.Step(0.001f);
    EXPECT_EQ(Loader::Get(), first);
    world.Step(0.001f);
    EXPECT_EQ(world.FindObjectsOfType<Loader>().size(), 1u) << "the copy destroyed its own object";
}

TEST(SingletonSlotTest, ReadsEmptyAfterItsWorldIsDestroyedAndTakesTheNextWorldsCopy) {
    auto world = std::make_unique<World>(std::make_shared<ManualClock>());
    world->CreateObject("Loader").AddComponent<Loader>();
    ASSERT_NE(Loader::Get(), nullptr);
    world.reset();
    EXPECT_EQ(Loader::Get(), nullptr);

    World fresh(std::make_shared<ManualClock>());
    EXPECT_EQ(Loader::Get(), nullptr);
    auto& l = fresh.CreateObject("Loader").AddComponent<Loader>();
    EXPECT_EQ(Loader::Get(), &l);
}

TEST(SingletonSlotTest, AnInstanceOfAnotherWorldIsNotTheCurrentOne) {
    // Both worlds stay alive here, so the slot's handle is not expired; Get() returns null purely
    // because `a` is not current.
    World a(std::make_shared<ManualClock>());
    auto& inA = a.CreateObject("Loader").AddComponent<Loader>();
    World b(std::make_shared<ManualClock>());  // now current
    EXPECT_EQ(Loader::Get(), nullptr);
    auto& inB = b.CreateObject("Loader").AddComponent<Loader>();
    EXPECT_TRUE(inB.claimed) << "a live copy in another world does not block this one";
    EXPECT_EQ(Loader::Get(), &inB);
    (void)inA;
}

TEST(SingletonSlotTest, IfFreeWaitsForTheOldInstanceToGo) {
    World world(std::make_shared<ManualClock>());
    world.RegisterScene(0, "a", [](World& w) { w.CreateObject("Canvas").AddComponent<SceneController>(); });
    world.RegisterScene(1, "b", [](World& w) { w.CreateObject("Canvas").AddComponent<SceneController>(); });
    world.LoadScene(0);
    world.Step(0.001f);
    SceneController* first = SceneController::Get();
    ASSERT_NE(first, nullptr);
    // Belongs to the loaded scene's world as a plain root, so the next load removes it together
    // with `first`.
    auto& extra = world.CreateObject("Extra").AddComponent<SceneController>();
    EXPECT_FALSE(extra.claimed);
    EXPECT_FALSE(extra.sceneObject().IsDestroyed()) << "IfFree leaves a later copy alone";
    EXPECT_EQ(SceneController::Get(), first);

    world.LoadScene(1);  // the old scene goes before the new one wakes
    // The old controller's OnDestroy releases the slot before the builder for scene 1 runs, so the
    // new copy's claim finds it free.
    world.Step(0.001f);
    ASSERT_NE(SceneController::Get(), nullptr);
    EXPECT_TRUE(SceneController::Get()->claimed);
    EXPECT_EQ(SceneController::Get()->sceneObject().name(), "Canvas");
}

}  // namespace
}  // namespace engine
