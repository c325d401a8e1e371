#pragma once
// Builders for UI objects, so that screens and templates are put together in
// a few lines: each makes the object (with its rectangle) under a parent and
// returns its main component. Sizes and positions are in canvas units; the
// position is the anchored position (anchors and pivot in the middle unless
// said otherwise). Sprite names come from the SpriteLibrary; an empty name
// draws plain colour.

#include <string>
#include <string_view>

#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"

namespace engine::ui {

// A root canvas covering the screen.
Canvas& CreateCanvas(World& world, std::string name, int sortingOrder = 0);
// An empty rectangle.
SceneObject& CreateRect(SceneObject& parent, std::string name, Vec2 size, Vec2 position = {0, 0});
// A rectangle that fills its parent.
SceneObject& CreateStretched(SceneObject& parent, std::string name);

Image& CreateImage(SceneObject& parent, std::string name, std::string_view sprite, Vec2 size,
                   Vec2 position = {0, 0}, Color color = Color::White());
// A sliced panel (rounded corners keep their size).
Image& CreatePanel(SceneObject& parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position = {0, 0});
RawImage& CreateRawImage(SceneObject& parent, std::string name, Vec2 size, Vec2 position = {0, 0});
Label& CreateLabel(SceneObject& parent, std::string name, std::string text, float fontSize, Vec2 size,
                   Vec2 position = {0, 0}, Color color = Color::White(), TextAnchor alignment = TextAnchor::MiddleCenter);
// A button: a sliced image with a centred label child named "Text".
Button& CreateButton(SceneObject& parent, std::string name, std::string text, Vec2 size,
                     std::string_view sprite = "button_green", Vec2 position = {0, 0});
// A toggle: a box with a check mark child, and a label to its right.
Toggle& CreateToggle(SceneObject& parent, std::string name, std::string text, Vec2 size, Vec2 position = {0, 0});
// A slider: track, fill and handle.
Slider& CreateSlider(SceneObject& parent, std::string name, Vec2 size, float min, float max, Vec2 position = {0, 0});
// An input field: a panel with a text label and a placeholder.
InputField& CreateInputField(SceneObject& parent, std::string name, Vec2 size, std::string placeholder,
                             Vec2 position = {0, 0});
Dropdown& CreateDropdown(SceneObject& parent, std::string name, Vec2 size, Vec2 position = {0, 0});
// A scroll view: a masked viewport filling it and a content rectangle at the
// viewport's top left, as wide (vertical) or as high (horizontal) as it.
ScrollRect& CreateScrollView(SceneObject& parent, std::string name, Vec2 size, bool horizontal, bool vertical,
                             Vec2 position = {0, 0});
// A page view with a masked viewport and an empty content row.
PageView& CreatePageView(SceneObject& parent, std::string name, Vec2 size, Vec2 position = {0, 0});

}  // namespace engine::ui
