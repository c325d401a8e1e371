#pragma once
// The tutorial scene "_SCENE_TUTORIAL": the table's layout with the
// tutorial's controller behind the facade, the rack's opening and take-back
// controls, the sixteen step screens under the script's state machine, the
// skip control and the tutorial's game-over dialog.
//
// Objects a scripted run or a test reaches by name (besides the table's):
//   "Step1" .. "Step16"            the step screens ("StepN/ContinueButton",
//                                  "Step1/Background" on step 1)
//   "SkipTutorialButton"           the skip control
//   "TakeBackButton", "OpenSerialButton", "OpenDoubleButton", "AutoAddButton"
//   "GameOverDialogTutorial"       the dialog; "GameOverContinueButton"
//   "StartGameInfoDialog", "EndOfRoundScoreTable", "ScoreBoard", "LevelUpDialog"
//                                  the table's dialogs, on the dialog canvas

#include "engine/scene/world.hpp"

namespace Tutorial {

// Screen places of what the step screens point at (reference 1920x1080,
// centre origin), shared with the tests that drag there.
struct StepTarget {
    float x, y;
};

// Builds the scene into the active world scene. The caller adds the scene's
// dialog canvas, then the table dialogs the tutorial uses on it
// (BuildTutorialDialogs).
void BuildTutorialScene(engine::World& world);
void BuildTutorialDialogs(engine::SceneObject& dialogCanvas);

}  // namespace Tutorial
