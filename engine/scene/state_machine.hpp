#pragma once
// A state machine whose states are the child objects of its own object.
// The current state is the one active child; the others stay inactive.
// Operations: change to the state of a given name, go to the next state in
// sibling order (the first when none is current; no change at the last),
// leave the current state (it is deactivated and none is current), and read
// the current state's object.
//
// Entering a state activates its object, so the state's components see
// OnEnable; leaving deactivates it (OnDisable). Changing states leaves the
// old one before the new one is entered.

#include <string_view>

#include "engine/scene/world.hpp"

namespace engine {

class StateMachine : public Component {
public:
    // The state (by name) entered when the machine starts; empty: none.
    // Every child is made inactive when the machine wakes.
    std::string initialState;

    // Leaves the current state and enters the child named `name`; false
    // (and nothing changes) when no child has that name.
    bool ChangeState(std::string_view name);
    // The next child after the current one (the first when none is
    // current); false at the last child or without children.
    bool NextState();
    // Leaves the current state; none is current afterwards.
    void LeaveState();
    // The current state's object, or nullptr.
    SceneObject* CurrentState() const { return current_.Get(); }

protected:
    void Awake() override;
    void Start() override;

private:
    void Enter(SceneObject& state);
    Handle<SceneObject> current_;
};

}  // namespace engine
