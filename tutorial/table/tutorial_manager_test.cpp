/*
 * Drives the tutorial script without the real scene: the rule table is compared pair by pair, then
 * a fixture builds a manager, a state machine and sixteen bare screens in a world whose time moves
 * by manual steps. The tests enter a screen directly, call checkNext or ChangeStep, and let frames
 * run to just before and just past the expected wait. Messages passed to the local server's emit
 * hook are kept as command names in emitted.
 */
#include "tutorial/table/tutorial_manager.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/tutorial_steps.hpp"
#include "tutorial/server/local_game_server.hpp"

namespace {

using Tutorial::Actions;
using Tutorial::TutorialManager;

// Which action each step accepts (every other pair is refused).
TEST(TutorialScriptRules, EachStepAcceptsOnlyItsAction) {
    // Steps 1, 2 and 9 are absent because a Continue control closes them, through ChangeStep and
    // not through an action.
    const std::map<int, std::vector<Actions>> accepted{
        {3, {Actions::PULLCARDFROMPLAYER}},   {4, {Actions::RETURN_PULLFROMPLAYER}},
        {5, {Actions::PULLCARDFROMDECK}},     {6, {Actions::OPEN_SERIAL}},
        {7, {Actions::THROW_CARD}},           {8, {Actions::OPEN_DOUBLE_OPPONENT}},
        {10, {Actions::PULLCARDFROMDECK}},    {11, {Actions::OPEN_SERIAL}},
        {12, {Actions::OPEN_DOUBLE}},         {13, {Actions::HAND_OUT_ADDITIONALS_BUTTON}},
        {14, {Actions::PLACE_SERIAL}},        {15, {Actions::OPEN_SERIAL}},
        {16, {Actions::THROW_CARD}},
    };
    // Steps 0 and 17 lie just outside the script, so the loop also proves that both ends refuse
    // all ten actions.
    for (int step = 0; step <= 17; ++step)
        for (int a = 0; a <= 9; ++a) {
            const auto action = static_cast<Actions>(a);
            auto it = accepted.find(step);
            const bool expected =
                it != accepted.end() && std::find(it->second.begin(), it->second.end(), action) != it->second.end();
            EXPECT_EQ(Tutorial::RuleFor(step, action) != nullptr, expected) << "step " << step << " action " << a;
        }
    EXPECT_EQ(Tutorial::StepName(5), "STEP_5");
    EXPECT_EQ(Tutorial::StepName(0), "None");
}

// A manager with sixteen step screens on a state machine, on the manual clock.
struct ScriptTest : ::testing::Test {
    engine::World world{std::make_shared<engine::ManualClock>()};
    TutorialManager* manager = nullptr;
    engine::StateMachine* machine = nullptr;
    std::vector<std::string> emitted;

    void SetUp() override {
        // The hooks go in before InstallScript, which adds the manager's step to the default
        // hooks; emit is the only one the fixture sets itself.
        Tutorial::LocalGameServer::Hooks hooks;
        hooks.emit = [this](const Network::SocketMessage& m) { emitted.push_back(std::string(Network::CommandName(m.command).value_or("?"))); };
        Tutorial::LocalGameServer::SetDefaultHooks(hooks);
        Tutorial::InstallScript();
        auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
        manager = &world.CreateObject("TutorialManager").AddComponent<TutorialManager>();
        auto& states = engine::ui::CreateStretched(canvas.sceneObject(), "TutorialSteps");
        for (int s = 1; s <= 16; ++s) {
            // Only the step number is filled in. The picture, button and label handles stay empty,
            // so the script has to run without them.
            auto& screen = engine::ui::CreateStretched(states, "Step" + std::to_string(s));
            screen.AddComponent<Tutorial::TutorialSteps>().step = s;
        }
        machine = &states.AddComponent<engine::StateMachine>();
        machine->initialState = "Step1";
        manager->stateMachine = machine->HandleAs<engine::StateMachine>();
        Run(0.1);
    }
    void TearDown() override {
        // The emit hook captures this fixture, so the default hooks must be replaced before the
        // fixture is destroyed. The table's step reader is detached for the same reason: the
        // manager dies with the world.
        Tutorial::LocalGameServer::ResetInstance();
        Tutorial::LocalGameServer::SetDefaultHooks({});
        Game::TutorialSteps::Install(nullptr);
    }
    void Run(double seconds) {
        // Frames of 0.02 s: Run(1.9) makes about 95 of them. Waits are therefore checked with a
        // margin of 0.1 s rather than to the exact frame.
        for (double t = 0; t < seconds; t += 0.02) world.Step(0.02f);
    }
    std::string Current() { return machine->CurrentState() ? machine->CurrentState()->name() : "-"; }
    // Jumps to a screen past the script's rules and waits; the short run lets the screen become
    // active, which sets the manager's step.
    void Enter(int step) {
        machine->ChangeState("Step" + std::to_string(step));
        Run(0.05);
    }
};

TEST_F(ScriptTest, TheTablesStepReaderFollowsTheScreens) {
    EXPECT_EQ(Game::TutorialSteps::Get().step(), 1);
    Enter(14);
    EXPECT_EQ(Game::TutorialSteps::Get().step(), 14);
    EXPECT_TRUE(Game::TutorialSteps::Get().checkNext(Game::TutorialSteps::PLACE_SERIAL));
    EXPECT_FALSE(Game::TutorialSteps::Get().checkNext(Game::TutorialSteps::HAND_OUT_ADDITIONALS_BUTTON));
}

TEST_F(ScriptTest, ContinueOnStepOneStartsTheHandOnceAndStepTwoFollows) {
    manager->ChangeStep();
    // The second press falls into the wait started by the first and must not start another hand.
    manager->ChangeStep();
    EXPECT_EQ(std::count(emitted.begin(), emitted.end(), "START_GAME"), 1);
    EXPECT_FALSE(machine->CurrentState()->activeSelf());  // hidden at once
    Run(1.9);
    EXPECT_EQ(manager->Step(), 1);  // the step changes with the next screen only
    Run(0.2);
    EXPECT_EQ(Current(), "Step2");
    EXPECT_EQ(manager->Step(), 2);
}

TEST_F(ScriptTest, TheThrowAtStepSevenLeavesTheScreenAndStepEightComesFourSecondsLater) {
    Enter(7);
    EXPECT_FALSE(manager->checkNext(Actions::PULLCARDFROMDECK));
    EXPECT_EQ(Current(), "Step7");
    EXPECT_TRUE(manager->checkNext(Actions::THROW_CARD));
    // Unlike step 1, whose hidden screen is still the current state, step 7 leaves the machine
    // with no state during its wait.
    EXPECT_EQ(Current(), "-");
    // A second answer during the wait closes nothing more.
    EXPECT_FALSE(manager->checkNext(Actions::THROW_CARD));
    Run(3.9);
    EXPECT_EQ(Current(), "-");
    Run(0.2);
    EXPECT_EQ(Current(), "Step8");
    // Step 8: only the opposite robot's throw, then "Step9".
    EXPECT_TRUE(manager->checkNext(Actions::OPEN_DOUBLE_OPPONENT));
    Run(0.6);
    EXPECT_EQ(Current(), "Step9");
}

TEST_F(ScriptTest, ContinueOnStepNineRunsTheServersClockAgainAndGoesToStepTen) {
    auto server = Tutorial::LocalGameServer::getInstance();
    // Stopped by hand first, so that finding the timer enabled below can only come from
    // ChangeStep.
    server->timer.Disable();
    Enter(9);
    manager->ChangeStep();
    EXPECT_TRUE(server->timer.Enabled());
    EXPECT_EQ(Current(), "-");
    Run(3.1);
    EXPECT_EQ(Current(), "Step10");
    // Continue does nothing at a step without one.
    manager->ChangeStep();
    EXPECT_EQ(Current(), "Step10");
}

TEST_F(ScriptTest, TheLastThrowEndsTheScriptWithoutAScreen) {
    Enter(16);
    EXPECT_TRUE(manager->checkNext(Actions::THROW_CARD));
    // Longer than the four seconds after step 7, so a next screen wrongly scheduled with such a
    // wait would show up here.
    Run(5);
    EXPECT_EQ(Current(), "-");
    EXPECT_EQ(manager->Step(), 16);
}

}  // namespace
