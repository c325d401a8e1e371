#pragma once
// Small helpers the social screens share: texts by key, the click and close
// sounds, the socket controller, the user's level.

#include <string>
#include <string_view>

#include "core/net/socket_controller.hpp"

namespace engine {
class SceneObject;
}

namespace Chat {

// The localised text of `key`, or "" when the texts lack it.
std::string Lookup(std::string_view key);
void PlayClick();
void PlayClose();
void PlayIncoming();
inline Network::SocketController& Socket() { return Network::SocketController::getInstance(); }
// The user's level (0 before a login).
int OwnLevel();
// Destroys every child of the object.
void DestroyChildren(engine::SceneObject& parent);

}  // namespace Chat

namespace engine {
class StackList;
class ScrollRect;
}

namespace Chat {
// The stacking list whose items live under `itemsParent` (nullptr when the
// parent is a plain container).
engine::StackList* ListOf(engine::SceneObject* itemsParent);
// Adds a finished bubble under the last one (a plain container lays it out
// itself); destroys the oldest.
void AppendItem(engine::SceneObject* itemsParent, engine::SceneObject& item);
void DropOldestItem(engine::SceneObject* itemsParent);
void ClearItems(engine::SceneObject* itemsParent);
// The scroll view that scrolls the items.
engine::ScrollRect* ScrollOf(engine::SceneObject* itemsParent);

// Children not on their way out (destroys take effect at the end of the frame).
int LiveChildCount(const engine::SceneObject& parent);
engine::SceneObject* FirstLiveChild(const engine::SceneObject& parent);
}  // namespace Chat
