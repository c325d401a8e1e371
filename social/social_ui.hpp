#pragma once
// The social screens' objects as the scenes use them: the persistent drawer
// on its own canvas, the chat buttons that open it, the table chat's pieces
// for the table scene, and the start-up installation of the social
// services into the core.

#include <array>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace Chat {

class PrivateChatFriendsDialog;
class GameSceneChatMessagesNotifier;
class MiniChatMessagePanel;

// Creates the drawer (with its canvas, persistent) unless one exists; gives
// the live drawer. Call in every scene that offers the social features.
PrivateChatFriendsDialog& EnsureDrawer(engine::World& world);

// A chat button (name "ChatButton") with the unread badge; a press opens the
// drawer.
engine::SceneObject& CreateChatButton(engine::SceneObject& parent, engine::Vec2 position);

// The spinner of lists that wait for an answer ("LoadingList" / "Loading").
engine::SceneObject* CreateListSpinner(engine::SceneObject& parent);

// Registers the social templates and installs the drawer's operations into
// the core's social services. Once at start-up.
void InstallSocialFeatures();

}  // namespace Chat
