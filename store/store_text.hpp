#pragma once
// Small helpers the store's screens share.

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Store {

// The localised text of `key`, or `fallback` when the texts lack it.
std::string Text(std::string_view key, std::string_view fallback = {});
// The active scene's "DialogCanvas" object, or nullptr.
engine::SceneObject* DialogCanvasObject();
// A template made under the dialog canvas (nullptr when either is missing).
engine::SceneObject* CreateOnDialogCanvas(std::string_view templateName);

}  // namespace Store
