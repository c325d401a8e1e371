#pragma once
// What the client core calls in the social subsystem: the chat and friends
// drawer, the profile screens the session state fills, and the table's
// invite panel. Until the social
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

// The table's invite panel (InviteListAdapter with its friends and
// all-players lists). The table sends GET_ONLINES and hands the answer here.
class TableInvitePanel {
public:
    virtual ~TableInvitePanel() = default;
    static TableInvitePanel& instance() { return Services::ServiceSlot<TableInvitePanel>::Get(); }
    static void SetInstance(std::shared_ptr<TableInvitePanel> s) {
        Services::ServiceSlot<TableInvitePanel>::Install(std::move(s));
    }

    // A GET_ONLINES answer: when the running scene holds an invite panel it
    // is shown, and the list of the answer's type ("all": the all-players
    // list, anything else the friends list) takes `onlines`, refills and
    // stops its spinner. A refused or unreadable answer comes as nullptr and
    // is taken as an empty friends list. Returns whether a panel took it.
    virtual bool OnGetOnlines(const Records::OnlinesResponse*) {
        Services::NotBuilt(kFeature, "InviteListAdapter");
        return false;
    }
    // The running scene's invite panel, when it has one, is hidden (a hand
    // is about to start).
    virtual void Hide() { Services::NotBuilt(kFeature, "InviteListAdapter.Hide"); }
};

}  // namespace Social
