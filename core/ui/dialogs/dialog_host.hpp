#pragma once
// What a dialog needs of the canvas it is shown on. The scene's dialog
// controller is the host; a dialog keeps a weak handle to it (set by the
// controller that made it, else looked up on the active scene's
// "DialogCanvas" when first needed), so the dialogs do not depend on the
// controller that makes them.

#include <string_view>

#include "engine/scene/handle.hpp"

namespace engine {
class SceneObject;
}

class DialogHost {
public:
    static constexpr std::string_view kCanvasName = "DialogCanvas";
    static constexpr std::string_view kContainerName = "DialogContainer";

    virtual ~DialogHost() = default;

    // The canvas object dialogs are put under.
    virtual engine::SceneObject& HostObject() = 0;
    // Under the canvas, keeping its local placement; scale set to 1.
    virtual void AddDialog(engine::SceneObject& dialog) = 0;
    // Under the canvas, keeping its local placement and scale.
    virtual void AddDialog2(engine::SceneObject& dialog) = 0;
    // Moves the dialog under the scene object "DialogContainer" (nothing when
    // there is none).
    virtual void RemoveDialog(engine::SceneObject& dialog) = 0;

    // The host of the active scene's "DialogCanvas"; empty when there is none.
    static engine::Handle<DialogHost> OfActiveScene();
    // `host` when it is still there, else the active scene's host (kept in
    // `host` for the next call); nullptr when there is none.
    static DialogHost* Resolve(engine::Handle<DialogHost>& host);
};
