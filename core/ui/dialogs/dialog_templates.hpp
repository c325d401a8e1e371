#pragma once
// The dialog templates of the client core, registered by name with the
// engine's resources: "YesNoDialog", "DefaultDialog", "ConnectionLostDialog",
// "VersionUpdateDialog" and "WelcomeDialog". (The templates of the dialog
// kinds, dialog_kinds.hpp, belong to the subsystems that own those screens.)
// Call once at start-up, before the first dialog is made.

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Dialogs {

void RegisterDialogTemplates();

// A scene's "DialogCanvas" (a canvas with its DialogController) and its
// "DialogContainer", for scene builders.
engine::SceneObject& CreateDialogCanvas(engine::World& world);

}  // namespace Dialogs
