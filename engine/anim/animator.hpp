#pragma once
// The animator: state machines ("controllers") registered in code by name,
// played by Animator components.
//
// A controller has states (a length in seconds, looping or not, property
// tracks that move child objects, events at normalised times that call a
// named operation of the animator's object, see Component::RegisterOperation)
// and transitions (from a state or from any state, on triggers and booleans,
// optionally only once the state has played to its exit time). A state
// starts at once when entered (no blending).
//
// Each frame (the AnimatorService, Phase::Tweens after the tweens) an
// enabled animator on an active object advances by deltaTime × speed: the
// events passed on the way fire in time order, the tracks are applied, then
// the first transition whose conditions hold is taken (triggers it uses are
// consumed; a trigger stays set until a transition uses it or it is reset).
// A looping state wraps and fires its events again each loop; a state that
// does not loop holds its last frame. Enabling an animator starts its
// controller's default state again: an object shown anew plays from the
// start, not from where it was hidden.
//
// A controller that writes defaults puts back what its tracks moved: the
// first time a track writes a property (since the animator was enabled) the
// property's value is kept; entering a state that does not animate that
// property, and disabling the animator, write the kept value back. A short
// animation on an object that is also moved by hand (a tile that slides off
// and comes back) so leaves the object as it was, also when it is cut short.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/world.hpp"

namespace engine {

enum class AnimProperty {
    LocalPositionX, LocalPositionY,
    AnchoredPositionX, AnchoredPositionY,
    LocalScale,  // x and y together
    LocalScaleX, LocalScaleY,
    RotationZ,
    // A CanvasGroup's alpha when the object has one, else its graphic's colour alpha.
    Alpha,
    Active,  // >= 0.5 active
};

struct AnimKey {
    float time = 0;  // seconds from the state's start
    float value = 0;
};

struct AnimTrack {
    std::string path;  // child path from the animator's object ("" = itself)
    AnimProperty property = AnimProperty::LocalPositionY;
    std::vector<AnimKey> keys;  // by time; linear between keys
};

struct AnimEvent {
    float normalizedTime = 0;  // 0..1 of the state
    std::string operation;
};

struct AnimState {
    std::string name;
    float duration = 1;
    bool loop = false;
    float speed = 1;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

struct AnimCondition {
    enum class Mode { Trigger, IfTrue, IfFalse };
    Mode mode = Mode::Trigger;
    std::string parameter;
};

struct AnimTransition {
    std::string from;  // a state name, or "" for any state
    std::string to;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised
};

struct AnimatorController {
    std::string name;
    std::string defaultState;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::vector<std::pair<std::string, bool>> bools;  // default values
    bool writeDefaults = false;

    const AnimState* Find(std::string_view state) const;
};

// The process-wide registry of controllers.
namespace animator_controllers {
void Register(AnimatorController controller);
std::shared_ptr<const AnimatorController> Find(std::string_view name);
}  // namespace animator_controllers

class Animator : public Component {
public:
    float speed = 1;
    bool unscaledTime = false;

    // Loads a registered controller by name; false (and a log line) when
    // there is none.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Starts a state at a normalised time (0 = its start).
    void Play(std::string_view state, float normalizedTime = 0);
    const std::string& currentState() const { return state_; }
    bool IsInState(std::string_view state) const { return state_ == state; }
    // Time in the current state as a share of its length (grows past 1 for
    // a state that holds its end; counts loops for a looping one).
    float normalizedTime() const;

    // Moves the animation on by dt seconds (the service calls it).
    void Advance(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // A property value kept for writing back (controllers that write defaults).
    struct KeptValue {
        Handle<SceneObject> object;
        AnimProperty property;
        float value;
    };

    void Enter(const AnimState* s, float normalizedTime);
    void FireEvents(const AnimState& s, float fromNorm, float toNorm, bool includeStart);
    void ApplyTracks(const AnimState& s, float seconds);
    SceneObject* TrackObject(const AnimTrack& t);
    // Writes back every kept value the state `s` does not animate (all of
    // them for none), and forgets them.
    void RestoreDefaults(const AnimState* s);
    bool TryTransitions();

    std::shared_ptr<const AnimatorController> controller_;
    std::string state_;
    const AnimState* current_ = nullptr;
    float time_ = 0;  // seconds in the state
    bool freshState_ = false;
    std::unordered_map<std::string, bool> bools_;
    std::vector<std::string> triggers_;
    std::vector<KeptValue> kept_;
};

class AnimatorService final : public Service {
public:
    explicit AnimatorService(World& world);
    int Order() const override { return kTweensOrder + 10; }
    bool RunsIn(Phase p) const override { return p == Phase::Tweens; }
    void Run(Phase phase, World& world) override;
    void Add(Animator* a);
    void Remove(Animator* a);

private:
    std::vector<Handle<Animator>> animators_;
};

}  // namespace engine
