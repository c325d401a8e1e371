/*
 * Runs the scripted tutorial step by step. An enabled step screen sets the manager's current step;
 * an allowed table action (checkNext) or a button press (ChangeStep) closes it, and
 * WaitAndNextState then reports it, waits and moves the state machine on to the next screen. The
 * closed step is remembered, so one step cannot be answered twice. InstallScript lets the table
 * and the local server ask the live manager for its step, and LeaveTutorial leads out to the main
 * menu or the login scene.
 */
#include "tutorial/table/tutorial_manager.hpp"

#include <array>

#include <spdlog/spdlog.h>

#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "table/tutorial_steps.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/table/game_manager_tutorial.hpp"

namespace Tutorial {

namespace {

// Each row gives a step, the action that closes it, whether its screen leaves before the wait, and
// the wait in seconds. Any other pair is refused. Steps 1, 2 and 9 have no rule because ChangeStep
// closes them.
constexpr std::array<StepRule, 11> kRules{{
    {3, Actions::PULLCARDFROMPLAYER, false, 0.5f},
    {5, Actions::PULLCARDFROMDECK, false, 0.5f},
    {10, Actions::PULLCARDFROMDECK, false, 0.5f},
    {4, Actions::RETURN_PULLFROMPLAYER, false, 0.5f},
    {6, Actions::OPEN_SERIAL, false, 0.5f},
    {11, Actions::OPEN_SERIAL, false, 0.5f},
    {15, Actions::OPEN_SERIAL, false, 0.5f},
    {7, Actions::THROW_CARD, true, 4.f},
    {16, Actions::THROW_CARD, true, -1.f},
    {13, Actions::HAND_OUT_ADDITIONALS_BUTTON, false, 1.5f},
    {14, Actions::PLACE_SERIAL, false, 0.5f},
}};
constexpr StepRule kOpenDoubleOpponent{8, Actions::OPEN_DOUBLE_OPPONENT, true, 0.5f};
constexpr StepRule kOpenDouble{12, Actions::OPEN_DOUBLE, false, 0.5f};

// The table's view of the script: the live manager's step and answers.
class ScriptSteps final : public Game::TutorialSteps {
public:
    int step() const override { return CurrentStep(); }
    bool checkNext(Action action) override {
        auto* manager = TutorialManager::instance();
        // The action crosses over by its number, so the table's Action and Actions here must keep
        // the same values.
        return manager && manager->checkNext(static_cast<Actions>(action));
    }
    std::optional<Records::TableModeResponse> TableMode() const override {
        if (auto server = LocalGameServer::Current()) return server->TableMode;
        return std::nullopt;
    }
};

}  // namespace

// Steps outside 1 to 16 become "None", including the 0 that CurrentStep gives without a manager; 7
// becomes "STEP_7".
std::string StepName(int step) {
    if (step < 1 || step > 16) return "None";
    return "STEP_" + std::to_string(step);
}

// Null means the action is not allowed in this step: step 7 accepts THROW_CARD but not
// PULLCARDFROMDECK. The pointer leads to a constant, so it stays valid.
const StepRule* RuleFor(int step, Actions action) {
    for (const auto& r : kRules)
        if (r.step == step && r.action == action) return &r;
    if (action == kOpenDoubleOpponent.action && step == kOpenDoubleOpponent.step) return &kOpenDoubleOpponent;
    if (action == kOpenDouble.action && step == kOpenDouble.step) return &kOpenDouble;
    return nullptr;
}

int CurrentStep() {
    auto* manager = TutorialManager::instance();
    return manager ? manager->Step() : 0;
}

// Changes only tutorialStep in a copy of the default hooks and puts the copy back, so the other
// hooks keep their values.
void InstallScript() {
    Game::TutorialSteps::Install(std::make_shared<ScriptSteps>());
    auto hooks = LocalGameServer::DefaultHooks();
    hooks.tutorialStep = [] { return CurrentStep(); };
    LocalGameServer::SetDefaultHooks(std::move(hooks));
}

// ------------------------------------------------------------ manager

void TutorialManager::Awake() {
    slot.Claim(*this, engine::SingletonMode::IfFree);
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    analytics.TutorialStart();
    Analytics::AttributionEvents::instance().OnTutorialStart();
    step_ = static_cast<int>(TutorialStep::STEP_1);
}

void TutorialManager::OnDestroy() { slot.Release(*this); }

// True tells the caller that the action belongs to the script now. In step 3, PULLCARDFROMPLAYER
// closes the step and starts a wait of 0.5 seconds; the same action again, or any other, gets
// false.
bool TutorialManager::checkNext(Actions action) {
    const StepRule* rule = RuleFor(step_, action);
    // A step closes once: a second answer during its wait changes nothing.
    if (!rule || closedStep_ == step_) return false;
    closedStep_ = step_;
    auto* machine = stateMachine.Get();
    if (rule->leaveAtOnce && machine) machine->LeaveState();
    // Step 16 has a negative wait: no state follows it, so it is reported here instead of in
    // WaitAndNextState.
    if (rule->wait < 0) {
        Analytics::AnalyticsDataSender::instance().TutorialStep(step_);
        return true;
    }
    StartRoutine(WaitAndNextState(rule->wait));
    return true;
}

// Closes the steps that no table action ends. It keeps the same closed-step guard as checkNext, so
// a second press during the wait of step 1 does not restart the server's state or start a second
// wait.
void TutorialManager::ChangeStep() {
    auto* machine = stateMachine.Get();
    switch (step_) {
        case 1: {
            if (closedStep_ == 1) return;
            closedStep_ = 1;
            LocalGameServer::getInstance()->RestartState();
            // Hidden at once; the machine stays on it, so the next state is step 2.
            if (machine && machine->CurrentState()) machine->CurrentState()->SetActive(false);
            StartRoutine(WaitAndNextState(2.f));
            break;
        }
        case 2:
            if (closedStep_ == 2) return;
            closedStep_ = 2;
            StartRoutine(WaitAndNextState(0.5f));
            break;
        case 9:
            if (closedStep_ == 9) return;
            closedStep_ = 9;
            // Without a running server only the timer is left out; the step still closes and goes
            // on.
            if (auto server = LocalGameServer::Current()) server->timer.Enable();
            if (machine) machine->LeaveState();
            StartRoutine(WaitAndNextState(3.f));
            break;
        default: break;
    }
}

engine::Routine TutorialManager::WaitAndNextState(float seconds) {
    // The girl fades out only on a screen that is still showing; step 1 is already hidden by now,
    // and steps 7, 8 and 9 have left their state.
    if (auto* machine = stateMachine.Get())
        if (auto* current = machine->CurrentState(); current && current->activeInHierarchy())
            if (auto* screen = current->GetComponent<TutorialSteps>()) screen->hideGirl();
    Analytics::AnalyticsDataSender::instance().TutorialStep(step_);
    co_await engine::WaitForSeconds(seconds);
    // Fetched again because the machine may have gone during the wait.
    auto* machine = stateMachine.Get();
    if (!machine) co_return;
    // Steps 7, 8 and 9 left their state before the wait, so their successor is named instead of
    // being reached from the current state. This reads step_ after the wait, so the step must not
    // change in between.
    switch (step_) {
        case 7: machine->ChangeState("Step8"); break;
        case 8: machine->ChangeState("Step9"); break;
        case 9: machine->ChangeState("Step10"); break;
        default: machine->NextState(); break;
    }
}

void TutorialManager::skipTutorial() {
    Analytics::AnalyticsDataSender::instance().TutorialSkip(StepName(step_));
    Analytics::AttributionEvents::instance().OnTutorialSkip();
    LeaveTutorial();
}

void TutorialManager::showSkipButton() {
    if (auto* b = skipButton.Get()) b->SetActive(true);
}

void TutorialManager::hideSkipButton() {
    if (auto* b = skipButton.Get()) b->SetActive(false);
}

// Used by the skip. A tutorial opened from the main menu clears the table, or just the state if no
// table manager lives, and connects to the server; otherwise the login scene follows. Both ways
// set the tutorial preference first, so a skipped tutorial is marked too.
void TutorialManager::LeaveTutorial() {
    auto prefs = PlayerPreferences::Get();
    auto* loader = SceneLoad::SceneLoaderManager::Get();
    auto* state = Game::GameState::Instance();
    if (state && state->goTutorialFromMainMenu) {
        if (auto* table = GameManagerTutorial::instance()) table->LeaveTableToMainMenu();
        else state->ClearTableState(true);
        if (loader) loader->StartLoadingAnimation();
        prefs.SetTutorial();
        Network::SocketController::getInstance().ConnectToServer();
        return;
    }
    prefs.SetTutorial();
    if (loader) loader->GoToLoginSCENE();
    else spdlog::warn("tutorial: no scene loader to leave by");
}

// ------------------------------------------------------------ step screens

void TutorialSteps::OnEnable() {
    // The screen brings its own step number. Once it differs from the closed step, the manager
    // takes answers again.
    if (auto* manager = TutorialManager::instance()) manager->SetStep(step);
    if (step == 1) {
        auto self = HandleAs<TutorialSteps>();
        // Step 1 ignores presses for its first half second. The handle lets the delayed call do
        // nothing if the screen is gone by then.
        InvokeAfter(0.5f, [self] {
            if (auto* s = self.Get()) s->BindStep1Controls();
        });
    }
    if (auto* g = girl.Get()) {
        g->color.a = 0;
        engine::tween::Fade(*g, 1.f, 1.f);
    }
    if (auto* a = arrow.Get()) {
        engine::SceneObject& o = a->sceneObject();
        // Each round squeezes the arrow one way and then the other, 0.35 seconds each, and repeats
        // until OnDisable kills it.
        arrowAnimSequence = engine::tween::NewSequence(engine::TweenTarget(o));
        arrowAnimSequence.Append(engine::tween::Scale(o, engine::Vec3{0.95f, 1.05f, 1}, 0.35f).SetEase(engine::Ease::OutBack))
            .Append(engine::tween::Scale(o, engine::Vec3{1.05f, 0.95f, 1}, 0.35f).SetEase(engine::Ease::OutBack));
        arrowAnimSequence.SetLoops(-1);
    }
    if (auto* h = hand.Get()) {
        engine::SceneObject& o = h->sceneObject();
        // The home position is taken only on the first enable, before the animation has moved the
        // hand; later enables start from it again.
        if (!handHomeKnown_) {
            handHome_ = o.localPosition();
            handHomeKnown_ = true;
        }
        o.SetLocalPosition(handHome_);
        h->color.a = 0;
        auto self = HandleAs<TutorialSteps>();
        engine::tween::Fade(*h, 1.f, 1.f).OnComplete([self] {
            auto* s = self.Get();
            // The screen may have been switched off during the one-second fade; starting now would
            // leave a loop running that OnDisable has already passed.
            if (!s || !s->handAnim || !s->hand || !s->handTarget || !s->sceneObject().activeInHierarchy()) return;
            engine::SceneObject& p = s->hand->sceneObject();
            s->handAnimSequence = engine::tween::NewSequence(engine::TweenTarget(p));
            s->handAnimSequence
                .Append(engine::tween::LocalMove(p, s->handTarget->localPosition(), s->handAnimSpeed)
                            .SetEase(engine::Ease::Linear))
                .PrependInterval(0.3f);
            // Each round waits 0.3 seconds, moves to the target and jumps back to the start, so
            // the hand shows the drag in one direction only.
            s->handAnimSequence.SetLoops(-1, engine::LoopType::Restart);
        });
    }
}

// The loops have no end of their own, so they are stopped here, and the hand goes home from
// wherever the move left it.
void TutorialSteps::OnDisable() {
    arrowAnimSequence.Kill(false);
    handAnimSequence.Kill(false);
    if (auto* h = hand.Get(); h && handHomeKnown_) h->sceneObject().SetLocalPosition(handHome_);
}

// Either control advances the step, and both lock the background's button afterwards. The continue
// button is not locked; the closed-step guard in ChangeStep absorbs its repeated presses.
void TutorialSteps::BindStep1Controls() {
    for (engine::SceneObject* control : {bg.Get(), ContinueButton.Get()}) {
        auto* button = control ? control->GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        button->onClick.Add([] {
            if (auto* manager = TutorialManager::instance()) manager->ChangeStep();
        });
        auto self = HandleAs<TutorialSteps>();
        button->onClick.Add([self] {
            auto* s = self.Get();
            auto* b = s && s->bg ? s->bg->GetComponent<engine::Button>() : nullptr;
            if (b) b->interactable = false;
        });
    }
}

void TutorialSteps::hideGirl() {
    if (auto* g = girl.Get()) {
        // Full alpha first, so the fade-out starts from a visible girl even if her fade-in had not
        // ended.
        g->color.a = 1;
        engine::tween::Fade(*g, 0.f, 1.f);
    }
}

}  // namespace Tutorial
