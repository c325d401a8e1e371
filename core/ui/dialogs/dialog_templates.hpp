#pragma once
// The dialog templates of the client core, registered by name with the
// engine's resources: "YesNoDialog", "DefaultDialog", "ConnectionLostDialog",
// "VersionUpdateDialog", "WelcomeDialog", "FriendAcceptRejectDialog" and
// "MinimumLevelRequiredDialog". ("InvitePopup" belongs to the social
// screens.) Call once at start-up, before the first dialog is made.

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
