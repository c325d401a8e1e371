#pragma once
// The building blocks of the dialog templates (backdrop, panel, header,
// message, buttons, the frame of a PopUp), shared by the core's templates
// and the templates other subsystems register for their dialogs, so that
// every dialog looks alike.

#include <functional>
#include <string>
#include <string_view>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Dialogs {

inline constexpr engine::Vec2 kPanelSize{1040, 600};

// The template's top object: stretched over `parent` (a root when none).
engine::SceneObject& Root(engine::World& world, engine::SceneObject* parent, std::string name);
// The dimming backdrop "Background" with its canvas group; a growing one is
// larger than the screen so that it covers it from the first frame.
engine::Image& Backdrop(engine::SceneObject& parent, bool growing);
// A localised label: the authored text stays until the key has a text.
void Localize(engine::Label& label, std::string key);
// The dialog body "Dialog": a soft shadow that lifts it off the backdrop,
// and the panel that holds the title, text and buttons.
engine::Image& Panel(engine::SceneObject& parent, engine::Vec2 size = kPanelSize);
engine::SceneObject& BodyOf(engine::Image& panel);
engine::Label& Header(engine::Image& panel, std::string title, std::string key = {});
engine::Label& Message(engine::Image& panel, std::string text, std::string key = {}, float height = 300, float y = 40);
// A button under the panel's message; its label is the child "Text".
engine::Label& ButtonAt(engine::Image& panel, std::string name, std::string text, std::string_view sprite, float x,
                        std::function<void()> onClick, std::string key = {});

struct PopUpParts {
    engine::SceneObject* root;
    engine::Image* panel;
};

// root [T] -> Content (first child) -> Background + Panel. Fields are set
// before the component wakes, as a scene would have them. T is a PopUp.
template <class T>
PopUpParts BuildPopUp(engine::World& world, engine::SceneObject* parent, const char* name, float panelStartScale,
                      engine::Vec2 panelSize = kPanelSize) {
    auto& root = Root(world, parent, name);
    root.SetActive(false);
    auto& content = engine::ui::CreateStretched(root, "Content");
    auto& backdrop = Backdrop(content, /*growing=*/false);
    auto& panel = Panel(content, panelSize);
    auto& body = BodyOf(panel);
    body.SetLocalScale({panelStartScale, panelStartScale, 1});
    auto& popup = root.AddComponent<T>();
    popup.transparentBgImage = backdrop.template HandleAs<engine::Image>();
    popup.dialog = body.GetHandle();
    popup.dialogRectTransform = body.template GetComponentHandle<engine::RectTransform>();
    return {&root, &panel};
}

}  // namespace Dialogs
