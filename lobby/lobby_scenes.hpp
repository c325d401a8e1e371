#pragma once
// The lobby's scenes and templates: the main menu scene's content, the room
// scene's content, and the templates they make at run time ("RoomItem",
// "BetCanvasNew", "MatchingCanvasFor4Players"). app/ calls these from its
// scene builders.

#include "engine/scene/world.hpp"

namespace Lobby::Ui {

// Registers the lobby's templates and pictures (again: replaces them).
void RegisterLobbyTemplates();

// The content of "_SCENE_MAINMENU" and "_SCENE_ROOM" (the scene's dialog
// canvas included).
void BuildMainMenuScene(engine::World& world);
void BuildRoomScene(engine::World& world);

// Names of the objects that a player (or a test) presses.
namespace Names {
inline constexpr const char* kRoomsButton = "SelectRoomButton";
inline constexpr const char* kTwoPlayerButton = "QuickPlayButton";
inline constexpr const char* kOptionsButton = "OptionsButton";
inline constexpr const char* kBackButton = "BackButton";
inline constexpr const char* kRefreshButton = "RefreshButton";
inline constexpr const char* kCreateTableButton = "CreateTableOpenButton";
inline constexpr const char* kCreateButton = "CreateButton";
inline constexpr const char* kVipButton = "VipButton";
inline constexpr const char* kCancelMatchButton = "CancelMatchButton";
inline constexpr const char* kCloseOptionsButton = "CloseOptionsButton";
inline constexpr const char* kNextLanguageButton = "NextLanguageButton";
inline constexpr const char* kFaqTabButton = "FaqTabButton";
inline constexpr const char* kSendComplaintButton = "SendComplaintButton";
inline constexpr const char* kNextRoomButton = "NextRoomButton";
inline constexpr const char* kPreviousRoomButton = "PreviousRoomButton";
// "Card<c>Sit<s>" and "Card<c>Watch" on table card c (0 to 2).
}  // namespace Names

}  // namespace Lobby::Ui
