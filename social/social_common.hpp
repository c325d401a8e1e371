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

namespace Chat {
// Children not on their way out (destroys take effect at the end of the frame).
int LiveChildCount(const engine::SceneObject& parent);
engine::SceneObject* FirstLiveChild(const engine::SceneObject& parent);
}  // namespace Chat
