#pragma once
// Binds the table scene's themed objects to a ThemeConfig on the table
// canvas: the felt as the background, a light behind the middle table, the
// rack buttons, the serial counter's arrow, the east and south boards'
// frames and the text backgrounds of the counters and discard piles.

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class ThemeConfig;

// Made once per table canvas; a second call gives the same component.
ThemeConfig& BindTableTheme(engine::SceneObject& tableCanvas);
// Binds (when needed) and applies a theme value; a value outside 0 to 4
// keeps the colours the component has.
void ApplyTableTheme(engine::SceneObject& tableCanvas, Records::Theme theme);

}  // namespace Game
