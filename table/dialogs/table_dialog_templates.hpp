#pragma once
// The table's dialogs as the table scene builds them: each builder makes the
// dialog's objects under `parent` (hidden until shown), binds its fields and
// gives the component. RegisterTableDialogAnimations registers the row
// animations of the game-over dialog ("GameOverDialogNew" and
// "GameOverDialogNewPaired") and the level-up dialog's ("LevelUpDialog");
// the builders call it.

#include "engine/scene/world.hpp"

namespace Game {

class ScoreTableDialog;
class GameOverDialog;
class StartGameInfoDialog;
class GameSettingsDialog;
class LevelUpDialog;

void RegisterTableDialogAnimations();

// The end-of-round table carries the count-down label; the score board the
// row and column highlighter.
ScoreTableDialog& BuildScoreTableDialog(engine::SceneObject& parent, const char* name, bool endOfRound);
GameOverDialog& BuildGameOverDialog(engine::SceneObject& parent);
StartGameInfoDialog& BuildStartGameInfoDialog(engine::SceneObject& parent);
GameSettingsDialog& BuildGameSettingsDialog(engine::SceneObject& parent);
LevelUpDialog& BuildLevelUpDialog(engine::SceneObject& parent);

}  // namespace Game
