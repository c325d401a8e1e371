#pragma once
// The tutorial's script: sixteen steps of one scripted hand. TutorialManager
// keeps the current step and moves a state machine of sixteen step screens
// (TutorialSteps, one state each) forward. Every move of the player counts
// only at the step that asks for it: the rack, drag and drop and table code
// refuse moves the step does not ask for (they read the step through
// Game::TutorialSteps, which InstallScript points here), and the tutorial
// table refuses to show a server answer unless checkNext accepts it, which
// also advances the script.
//
// The step value changes only when a step screen becomes active; checkNext
// and ChangeStep start the wait (WaitAndNextState) after which the next
// screen is entered. Steps 7, 8 and 9 have no screen while they wait, and
// step 16 ends the script with none (the hand's end follows).

#include <string>

#include "engine/scene/singleton.hpp"
#include "engine/scene/state_machine.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Tutorial {

enum class TutorialStep : int {
    None = 0, STEP_1, STEP_2, STEP_3, STEP_4, STEP_5, STEP_6, STEP_7, STEP_8,
    STEP_9, STEP_10, STEP_11, STEP_12, STEP_13, STEP_14, STEP_15, STEP_16
};
// "STEP_5" for 5, "None" for anything outside 1 to 16.
std::string StepName(int step);

// The moves and table events the script waits for.
enum class Actions : int {
    PULLCARDFROMPLAYER = 0,
    PULLCARDFROMDECK = 1,
    RETURN_PULLFROMPLAYER = 2,
    OPEN_SERIAL = 3,
    THROW_CARD = 4,
    OPEN_SERIAL_OPPONENT = 5,  // never accepted
    HAND_OUT_ADDITIONALS_BUTTON = 6,
    PLACE_SERIAL = 7,
    OPEN_DOUBLE_OPPONENT = 8,
    OPEN_DOUBLE = 9,
};

// What closes a step: the action it accepts, whether the current screen is
// left at once, and the wait before the next screen (negative: none follows).
struct StepRule {
    int step;
    Actions action;
    bool leaveAtOnce;
    float wait;
};
// The accepted (step, action) pair, or nullptr.
const StepRule* RuleFor(int step, Actions action);

class TutorialManager : public engine::Component {
public:
    // The manager of the loaded tutorial scene, or nullptr.
    static TutorialManager* instance() { return slot.Get(); }

    engine::Handle<engine::StateMachine> stateMachine;
    engine::Handle<engine::SceneObject> skipButton;

    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }

    // True when the current step waits for `action`; a true result starts
    // the step's wait (or, at step 16, ends the script).
    bool checkNext(Actions action);
    // The Continue handler of steps 1, 2 and 9; nothing at other steps.
    void ChangeStep();
    // Leaves the tutorial from any step (the skip control).
    void skipTutorial();
    void showSkipButton();
    void hideSkipButton();
    // Closes a step: hides the guide, reports the step, waits, enters the
    // next screen ("Step8", "Step9", "Step10" after steps 7, 8, 9).
    engine::Routine WaitAndNextState(float seconds);

    // The road out of the tutorial, shared by the skip control and the
    // game-over dialog: the "TUTORIAL" setting, then either a new game
    // connection (opened from the settings: its login answer leads to the
    // main menu) or the login scene.
    static void LeaveTutorial();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::SingletonSlot<TutorialManager> slot;
    int step_ = static_cast<int>(TutorialStep::STEP_1);
    // The step whose action was accepted and whose wait runs.
    int closedStep_ = 0;
};

// One step screen: a state of the manager's state machine.
class TutorialSteps : public engine::Component {
public:
    int step = 0;
    engine::Handle<engine::SceneObject> bg;              // background (button on step 1)
    engine::Handle<engine::SceneObject> ContinueButton;  // where the screen has one
    engine::Handle<engine::Graphic> arrow, hand, girl;   // optional pictures
    bool handAnim = false;
    engine::Handle<engine::Label> tipText;
    engine::Handle<engine::SceneObject> handTarget;
    float handAnimSpeed = 2.f;
    engine::Sequence arrowAnimSequence, handAnimSequence;

    // Fades the guide figure out over 1 s.
    void hideGirl();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void BindStep1Controls();
    engine::Vec3 handHome_{0, 0, 0};
    bool handHomeKnown_ = false;
};

// Points the table's step reader (Game::TutorialSteps) at the live manager,
// and gives the local game server's default hooks the manager's step.
void InstallScript();
// The manager's current step, 0 without a tutorial scene.
int CurrentStep();

}  // namespace Tutorial
