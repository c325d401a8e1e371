#pragma once
// A scene for the robot discard showcase: the player's throw area in front
// with the tile to pass and east's movable part, east's, north's and west's
// throw areas, a deck of three tiles, the animators that carry the tile from
// area to area (booleans as RobotsManager sets them, an event at the end of
// each throw), and the manager bound to it all.

#include "engine/scene/world.hpp"
#include "tutorial/showcase/robots_manager.hpp"

namespace Tutorial {

// The names of the areas, and the showcase's controller names.
inline constexpr const char* kShowcaseFront = "PlayerTileThrowArea_FRONT";
inline constexpr const char* kShowcaseEast = "EastPlayerThrowArea";
inline constexpr const char* kShowcaseNorth = "NorthPlayerThrowArea";
inline constexpr const char* kShowcaseWest = "WestPlayerThrowArea";
inline constexpr const char* kShowcaseTile = "ShowcaseTile";

// Builds the showcase into the active scene; the manager it made.
RobotsManager& BuildRobotShowcase(engine::World& world);

}  // namespace Tutorial
