/*
 * Shared helpers that give the store's screens localised text with a fallback and a dialog canvas
 * to build on.
 */
#include "store/store_text.hpp"

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "engine/io/resources.hpp"

namespace Store {

std::string Text(std::string_view key, std::string_view fallback) {
    auto text = LocalizationManager::Lookup(key);
    // An empty translation counts as missing, so the fallback shows.
    return text && !text->empty() ? *text : std::string(fallback);
}

engine::SceneObject* DialogCanvasObject() {
    auto* c = DialogController::OfDialogCanvas();
    return c ? &c->sceneObject() : nullptr;
}

engine::SceneObject* CreateOnDialogCanvas(std::string_view templateName) {
    auto* canvas = DialogCanvasObject();
    // Without a canvas nothing is instantiated.
    if (!canvas) return nullptr;
    return engine::Resources::Instantiate(templateName, canvas);
}

}  // namespace Store
