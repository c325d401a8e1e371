#include "core/ui/widgets/button_intro.hpp"

#include <spdlog/spdlog.h>

void ButtonIntro::Start() {
    // The dialog controller lives on the canvas object itself.
    engine::SceneObject* canvas = world().Find("DialogCanvas");
    if (!canvas) {
        spdlog::warn("ButtonIntro: no \"DialogCanvas\" in the scene; '{}' stays where it is", sceneObject().name());
        return;
    }
    if (sceneObject().IsChildOf(*canvas) && sceneObject().parent() == canvas) return;
    sceneObject().SetParent(canvas, false);  // keeps its local layout
}
