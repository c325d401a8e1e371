#pragma once
// Small helpers the social screens share: texts by key, the click and close
// sounds, the socket controller, the user's level.

#include <functional>
#include <string>
#include <string_view>

#include "core/net/socket_controller.hpp"

namespace engine {
class SceneObject;
class Component;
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

// How a Facebook button of the social screens moves the running session to
// a Facebook login.
struct FacebookSwitch {
    // What the new connection record starts: the new connection.
    std::function<void()> onGatewayFetched;
    // A player logged in to Facebook already is reported as a sign-up.
    bool reportSignUp = false;
    // A refused Facebook login logs in as a guest again (else it only logs).
    bool guestWhenRefused = false;
};
// What the drawer's and the own profile's Facebook buttons do once
// Network::LoginController::CheckFacebookLoginAvailable() has said yes (on
// the desktop it shows the login screen's dialog instead): the game
// connection closes as a change of the login state and the connection
// record of a Facebook login is fetched, after the SDK's own login when the
// player is not logged in yet; the routine runs on `owner`. The AUTHORIZE
// of the new connection reloads the main menu.
void SwitchToFacebookLogin(engine::Component& owner, FacebookSwitch how);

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
