#pragma once
// The store subsystem as the client's start-up installs it: the templates
// and pictures it registers, the core services it implements, the
// persistent objects it keeps (purchase manager, attribution, push) and
// what it adds to the scenes (the shop, the in-game offer banner).

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace Store {

// Registers the templates and installs the store's implementations of the
// core's services. Once at start-up.
void InstallStore();
// The persistent purchase manager, attribution manager and push
// controller (once per world; later calls keep the first).
void CreateStoreObjects(engine::World& world);
// The shop of a scene with one (main menu, rooms, table) and, at the
// table, the in-game offer banner. The shop button (when the scene has none
// of its own) stands where the scene leaves room: `anchor` is a point of
// the screen (0..1 on each axis), `position` the offset from it.
void AddShop(engine::World& world, engine::Vec2 anchor = {1, 1}, engine::Vec2 position = {-160, -70});
void AddIngameBanner(engine::World& world);
// The main menu's reward wheel (fetched when the scene starts) and pot display.
void AddMainMenuRewards(engine::World& world);
// The table's pot: presses open the jackpot information. Returns the
// sparkles made over it (hidden) for the table's full pot, or nothing.
engine::SceneObject* AddTableJackpot(engine::World& world);

}  // namespace Store
