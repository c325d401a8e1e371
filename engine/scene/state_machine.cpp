/*
 * Switches between child objects by deactivating the current one and activating another, with
 * Enter as the common path. Awake turns the children off before Start enters initialState.
 */
#include "engine/scene/state_machine.hpp"

namespace engine {

void StateMachine::Awake() {
    for (const auto& child : sceneObject().children())
        if (!child->IsDestroyed()) child->SetActive(false);
}

void StateMachine::Start() {
    if (!initialState.empty() && !current_.Get()) ChangeState(initialState);
}

// Naming the current state enters it again, so its components see OnDisable and then OnEnable.
bool StateMachine::ChangeState(std::string_view name) {
    for (const auto& child : sceneObject().children()) {
        if (child->IsDestroyed() || child->name() != name) continue;
        Enter(*child);
        return true;
    }
    return false;
}

bool StateMachine::NextState() {
    std::vector<SceneObject*> states;
    for (const auto& child : sceneObject().children())
        if (!child->IsDestroyed()) states.push_back(child.get());
    if (states.empty()) return false;
    SceneObject* current = current_.Get();
    if (!current) {
        Enter(*states.front());
        return true;
    }
    // Stopping one short of the end makes the last state fall through to false.
    for (std::size_t i = 0; i + 1 < states.size(); ++i)
        if (states[i] == current) {
            Enter(*states[i + 1]);
            return true;
        }
    return false;
}

void StateMachine::LeaveState() {
    if (SceneObject* current = current_.Get()) current->SetActive(false);
    current_ = {};
}

void StateMachine::Enter(SceneObject& state) {
    LeaveState();
    // Set before activation, so OnEnable hooks already read the new state from CurrentState().
    current_ = state.GetHandle();
    state.SetActive(true);
}

}  // namespace engine
