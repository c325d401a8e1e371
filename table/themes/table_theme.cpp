/*
 * Finds the table's themed objects by name below the canvas and hands them to a ThemeConfig
 * component on that canvas. Binding happens on the first call and fills the component's handles
 * and image lists; later calls reuse them. Applying a theme binds first and then lets the
 * component recolour and re-sprite what was found.
 */
#include "table/themes/table_theme.hpp"

#include "engine/ui/ui_factory.hpp"
#include "table/themes/theme_config.hpp"

namespace Game {

namespace {

engine::Handle<engine::Image> ImageNamed(engine::SceneObject& root, const char* name) {
    if (auto* o = root.FindDeep(name)) return o->GetComponentHandle<engine::Image>();
    return {};
}

// A name that is not found, or whose object gives no image, is left out, so the lists start with
// live images only.
void Collect(engine::SceneObject& root, std::vector<engine::Handle<engine::Image>>& list,
             std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (auto h = ImageNamed(root, n); h.Get()) list.push_back(h);
}

}  // namespace

ThemeConfig& BindTableTheme(engine::SceneObject& tableCanvas) {
    // Returning early keeps the lists from being filled twice. It also means that objects added to
    // the canvas after the first call are not picked up.
    if (auto* existing = tableCanvas.GetComponent<ThemeConfig>()) return *existing;
    auto& theme = tableCanvas.AddComponent<ThemeConfig>();
    theme.background = ImageNamed(tableCanvas, "Backdrop");
    // The light behind the middle table, just above the felt.
    engine::SceneObject* light = tableCanvas.FindDeep("TableLight");
    if (!light) {
        auto& img = engine::ui::CreateImage(tableCanvas, "TableLight", "light", {1500, 760}, {0, 95});
        // The light is decoration, so it must not catch touches meant for the table.
        img.raycastTarget = false;
        light = &img.sceneObject();
        if (auto* felt = theme.background.Get()) light->SetSiblingIndex(felt->sceneObject().GetSiblingIndex() + 1);
    }
    theme.light = light->GetComponentHandle<engine::Graphic>();
    Collect(tableCanvas, theme.buttonList, {"PlaceSerialButton", "PlaceDoublyButton", "PlaceDoubly2Button"});
    Collect(tableCanvas, theme.counterArrowList, {"serialCountArrowImage"});
    Collect(tableCanvas, theme.handoutAreaEastList, {"HandOutArea_East"});
    Collect(tableCanvas, theme.handoutAreaSouthList, {"HandOutArea_South"});
    Collect(tableCanvas, theme.textBackgroundBgList,
            {"SerialInfo", "DoubleInfo", "southPlayerTilePlaceArea", "westPlayerTilePlaceArea",
             "eastPlayerTilePlaceArea", "northPlayerTilePlaceArea"});
    return theme;
}

void ApplyTableTheme(engine::SceneObject& tableCanvas, Records::Theme theme) {
    // The record's enum is converted through its number, so both enums must keep the same values.
    BindTableTheme(tableCanvas).SetupTheme(static_cast<ThemeConfig::Theme>(static_cast<int>(theme)));
}

}  // namespace Game
