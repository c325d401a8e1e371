#pragma once
// What the client core calls in the social subsystem: the chat and friends
// drawer, and the profile screens the session state fills. Until the social
// subsystem installs its own, each default does nothing and says once per
// operation in the log that the social features are not built.
//
// The social dialogs the dialog controller makes (the invitation popup, the
// friend-request dialog, the level notice) are dialog kinds of core/ui; the
// social subsystem registers their templates.

#include <memory>
#include <utility>

#include "core/net/records/records.hpp"
#include "core/services/service_slot.hpp"
#include "engine/scene/handle.hpp"

namespace engine {
class SceneObject;
}

namespace Social {

inline constexpr std::string_view kFeature = "social";

// The persistent chat and friends drawer.
class PrivateChatFriendsDialog {
public:
    virtual ~PrivateChatFriendsDialog() = default;
    static PrivateChatFriendsDialog& instance() { return Services::ServiceSlot<PrivateChatFriendsDialog>::Get(); }
    static void SetInstance(std::shared_ptr<PrivateChatFriendsDialog> s) {
        Services::ServiceSlot<PrivateChatFriendsDialog>::Install(std::move(s));
    }

    // Re-initialises the friends list (search text cleared, laid out anew),
    // when the drawer exists.
    virtual void RefreshLists() { Services::NotBuilt(kFeature, "PrivateChatFriendsDialog.RefreshLists"); }
};

// The profile screens (ProfileCanvas, ProfileCanvasOpponent).
class ProfileScreens {
public:
    virtual ~ProfileScreens() = default;
    static ProfileScreens& instance() { return Services::ServiceSlot<ProfileScreens>::Get(); }
    static void SetInstance(std::shared_ptr<ProfileScreens> s) {
        Services::ServiceSlot<ProfileScreens>::Install(std::move(s));
    }

    // The own profile canvas (the table's in the table scene, else the one
    // tagged "ProfileCanvasTag") takes the record into its statistics panel,
    // profile panel and user header, then refreshes (UpdateProfileFromRequest).
    virtual void ShowOwnProfile(const Records::UserModel&) {
        Services::NotBuilt(kFeature, "ProfileCanvas.UpdateProfileFromRequest");
    }
    // Creates the opponent profile canvas (template "OpponentsProfileCanvas")
    // filled with the record; returns its object.
    virtual engine::Handle<engine::SceneObject> CreateOpponentProfile(const Records::UserModel&) {
        Services::NotBuilt(kFeature, "ProfileCanvasOpponent");
        return {};
    }
};

}  // namespace Social
