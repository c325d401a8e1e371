#pragma once
// The client as a whole: the five scenes by build index, the login screen,
// the application-wide objects, the start-up sequence, and the helpers that
// drive a running client from outside (pressing a button by name). The
// executable (main.cpp) and the end-to-end tests both build on this.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace Client {

// Names of the login screen's buttons (scene objects).
inline constexpr std::string_view kGuestButton = "GuestLoginButton";
inline constexpr std::string_view kFacebookButton = "FacebookLoginButton";
inline constexpr std::string_view kAppleButton = "AppleLoginButton";

struct StartOptions {
    // The configuration file (REST base address, signing salt, ...); empty:
    // the default file of the assets folder.
    std::string configPath;
    // The scene started first (0, the login scene, for players).
    int startScene = 0;
    // The clock of the connections' delivery threads (tests share their
    // manual clock); empty: the real clock.
    std::shared_ptr<engine::Clock> networkClock;
};

// Process-wide start-up: configuration, hooks of the socket and application
// controllers, the templates. False (after a log line) when the
// configuration cannot be read.
bool Initialize(const StartOptions& options);

// Registers scenes 0 to 4 ("_SCENE_LOGIN", "_SCENE_MAINMENU", "_SCENE_ROOM",
// "_SCENE_GAME", "_SCENE_TUTORIAL") in the world.
void RegisterScenes(engine::World& world);

// Presses the active button object called `name` as a tap would (its click
// handlers run); false when there is no such button.
bool PressButton(engine::World& world, std::string_view name);

// Where a scripted drag of the object called `name` presses, in screen
// pixels: the topmost tile inside it (the tile itself, the tile in a rack
// slot "Slot (n)", a pile's top tile, the deck's tile). Nothing when the
// object holds no tile.
std::optional<engine::Vec2> DragSourcePoint(engine::World& world, std::string_view name);
// The centre of the object called `name` on screen; nothing without one.
std::optional<engine::Vec2> DropTargetPoint(engine::World& world, std::string_view name);

}  // namespace Client
