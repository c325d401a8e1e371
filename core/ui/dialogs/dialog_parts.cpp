/*
 * Builds the pieces of a dialog template and nests them: a root that fills its parent, a backdrop
 * and a panel body under it, and the header, message and buttons on the panel. The last three take
 * the image that Panel returns and work out their size or place from its current size, so the
 * panel must have its final size first. A piece given a key also gets a LocalizedText component;
 * without a key the text passed in stays.
 */
#include "core/ui/dialogs/dialog_parts.hpp"

#include "core/app/localization_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"

namespace Dialogs {

using engine::Color;
using engine::Image;
using engine::Label;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vec2;
using engine::World;

namespace {
constexpr Color kTitleColor = Color::FromRgba8(255, 226, 140);
constexpr Color kTextColor = Color::FromRgba8(240, 244, 250);
// The last value is the alpha: 170 of 255 is about two thirds opaque, so the scene still shows
// through.
constexpr Color kBackdropColor = Color::FromRgba8(4, 8, 16, 170);
// Dialogs that grow from a small scale carry a backdrop this many times the
// screen, so that it covers the screen from the first frame of the growth.
constexpr float kGrowingBackdropScale = 3;
}  // namespace

SceneObject& Root(World& world, SceneObject* parent, std::string name) {
    if (parent) return engine::ui::CreateStretched(*parent, std::move(name));
    auto& o = world.CreateObject(std::move(name));
    engine::RectTransform::Ensure(o).StretchToParent();
    return o;
}

Image& Backdrop(SceneObject& parent, bool growing) {
    Image* img = nullptr;
    if (growing) {
        img = &engine::ui::CreateImage(parent, "Background", "", engine::kReferenceResolution * kGrowingBackdropScale,
                                       {0, 0}, kBackdropColor);
    } else {
        auto& o = engine::ui::CreateStretched(parent, "Background");
        img = &o.AddComponent<Image>();
        img->color = kBackdropColor;
    }
    img->sceneObject().AddComponent<engine::CanvasGroup>();
    return *img;
}

void Localize(Label& label, std::string key) { label.sceneObject().AddComponent<LocalizedText>(std::move(key)); }

Image& Panel(SceneObject& parent, Vec2 size) {
    // The body holds shadow and panel as siblings, so scaling the body scales both together.
    auto& body = engine::ui::CreateRect(parent, "Dialog", size);
    // For a 1040 x 600 panel the shadow is 1200 x 760, 80 more on each side, and shifted down by
    // 18.
    auto& shadow = engine::ui::CreateImage(body, "Shadow", "shadow", size + Vec2{160, 160}, {0, -18});
    // The shadow reaches past the panel and must not take clicks there.
    shadow.raycastTarget = false;
    return engine::ui::CreatePanel(body, "Panel", "dialog_bg", size);
}

// Relies on the nesting made by Panel, where the image's direct parent is the "Dialog" body.
SceneObject& BodyOf(Image& panel) { return *panel.sceneObject().parent(); }

Label& Header(Image& panel, std::string title, std::string key) {
    const Vec2 size = panel.rectTransform().size();
    // Centred on the panel's top edge: at height 600 that is y = 300, with half of the ribbon's
    // 104 above the edge.
    auto& ribbon = engine::ui::CreatePanel(panel.sceneObject(), "Header", "popup_header", {600, 104}, {0, size.y / 2});
    auto& label = engine::ui::CreateLabel(ribbon.sceneObject(), "Title", std::move(title), 46, {560, 96}, {0, 0},
                                          kTitleColor, TextAnchor::MiddleCenter);
    label.bold = true;
    label.wrap = false;
    if (!key.empty()) Localize(label, std::move(key));
    return label;
}

Label& Message(Image& panel, std::string text, std::string key, float height, float y) {
    const Vec2 size = panel.rectTransform().size();
    auto& label = engine::ui::CreateLabel(panel.sceneObject(), "Message", std::move(text), 46, {size.x - 140, height},
                                          {0, y}, kTextColor, TextAnchor::MiddleCenter);
    label.lineSpacing = 1.1f;
    label.Fit(engine::TextOverflow::Shrink, 22);  // a server's text may be longer than the dialog
    if (!key.empty()) Localize(label, std::move(key));
    return label;
}

Label& ButtonAt(Image& panel, std::string name, std::string text, std::string_view sprite, float x,
                std::function<void()> onClick, std::string key) {
    const Vec2 size = panel.rectTransform().size();
    // At panel height 600 the centre is at y = -300 + 108 = -192; the button is 116 high, which
    // leaves 50 below it.
    auto& button = engine::ui::CreateButton(panel.sceneObject(), std::move(name), std::move(text), {360, 116}, sprite,
                                            {x, -size.y / 2 + 108});
    button.onClick.Add(std::move(onClick));
    // Depends on CreateButton naming its label child "Text".
    auto* label = button.sceneObject().Find("Text")->GetComponent<Label>();
    label->fontSize = 44;
    if (!key.empty()) Localize(*label, std::move(key));
    return *label;
}

}  // namespace Dialogs
