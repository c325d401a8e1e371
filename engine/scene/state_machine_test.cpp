/*
 * Drives a StateMachine over three child states and checks both the state it reports and the
 * objects that are really switched on. Build makes the tree, runs one frame so that the machine
 * starts, and zeroes the probes; a test then changes states directly. The probes count hooks,
 * which reveals a state entered or left more often than it should be.
 */
#include "engine/scene/state_machine.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"

namespace engine {
namespace {

// Counts the enables and disables of its state.
class StateProbe : public Component {
public:
    int enables = 0, disables = 0;

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

struct StateMachineTest : ::testing::Test {
    World world{std::make_shared<ManualClock>()};
    SceneObject& root = world.CreateObject("Machine");
    std::vector<StateProbe*> probes;
    StateMachine* machine = nullptr;

    void Build(std::string initial) {
        // The children must exist before the machine is added, because its Awake runs inside
        // AddComponent and switches off the children it finds.
        for (const char* name : {"A", "B", "C"})
            probes.push_back(&world.CreateObject(name, &root).AddComponent<StateProbe>());
        machine = &root.AddComponent<StateMachine>();
        // Setting this after AddComponent is early enough: Start reads it, and Start runs in the
        // Step below.
        machine->initialState = std::move(initial);
        world.Step(0.016f);
        // Count from here: the states' first enable and the machine's
        // switching them off when it wakes are not the tests' business.
        for (auto* p : probes) p->enables = p->disables = 0;
    }
    std::string Current() const { return machine->CurrentState() ? machine->CurrentState()->name() : "-"; }
    // Joins the names of the active children, so two states active together would show up as "AB".
    std::string Active() const {
        std::string out;
        for (const auto& c : root.children()) out += c->activeSelf() ? c->name() : "";
        return out;
    }
};

TEST_F(StateMachineTest, StartsInItsInitialStateWithTheOthersInactive) {
    Build("B");
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Active(), "B");
}

TEST_F(StateMachineTest, NextGoesInSiblingOrderAndStopsAtTheLast) {
    Build("");
    EXPECT_EQ(Current(), "-");
    EXPECT_EQ(Active(), "");
    EXPECT_TRUE(machine->NextState());  // none current: the first
    EXPECT_EQ(Current(), "A");
    EXPECT_TRUE(machine->NextState());
    EXPECT_TRUE(machine->NextState());
    EXPECT_EQ(Active(), "C");
    EXPECT_FALSE(machine->NextState());  // the last: no change
    EXPECT_EQ(Current(), "C");
    // One enable proves that the refused NextState did not enter C again.
    EXPECT_EQ(probes[2]->enables, 1);
}

TEST_F(StateMachineTest, ChangeLeaveAndUnknownNames) {
    Build("A");
    EXPECT_TRUE(machine->ChangeState("C"));
    EXPECT_EQ(Active(), "C");
    EXPECT_EQ(probes[0]->disables, 1);
    EXPECT_FALSE(machine->ChangeState("Nope"));
    EXPECT_EQ(Current(), "C");
    machine->LeaveState();
    EXPECT_EQ(Current(), "-");
    EXPECT_EQ(Active(), "");
    EXPECT_EQ(probes[2]->disables, 1);
    // After leaving, next starts again from the first.
    EXPECT_TRUE(machine->NextState());
    EXPECT_EQ(Current(), "A");
}

TEST_F(StateMachineTest, ADestroyedStateIsNoLongerCurrent) {
    Build("B");
    world.Destroy(*machine->CurrentState());
    // The object goes at the end of this step; from then on the machine's handle is empty and
    // NextState begins with the first child.
    world.Step(0.016f);
    EXPECT_EQ(machine->CurrentState(), nullptr);
    EXPECT_TRUE(machine->NextState());
    EXPECT_EQ(Current(), "A");
}

}  // namespace
}  // namespace engine
