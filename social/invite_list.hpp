#pragma once
// The table's invite panel: two tabs, the user's online friends (with a
// name filter) and all online players the server offers for this table,
// each a list of rows with picture, badge, name and an invite button that
// sends INVITE_USER once for its user. The seat's invite button asks the
// server (GET_ONLINES); the table hands the answer to the panel through the
// core's social services, and the panel shows it. Each opening of a tab asks
// the server again; the lists keep their last answer in between.

#include <optional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"

namespace engine {
class Animator;
}

namespace Social {

// One row: the user's picture, badge and name and the invite button.
class InvitableUserRow : public engine::Component {
public:
    static constexpr const char* kTemplate = "InvitableUserRow";
    static constexpr float kInvitedAlpha = 0.6f;

    engine::Handle<ProfileImage> profile;
    engine::Handle<engine::Label> name;
    engine::Handle<engine::Button> invite;
    std::optional<Records::ShortUserDataResponse> Data;
    // Draws attention to the invite button until it is used.
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::SceneObject> playerBadgeImages;

    // Shows the user and makes the invite button usable again; nothing for
    // no entry (the row stays as the template made it).
    void updateUserRowContent(const Records::ShortUserDataResponse* data);
    // The badge rule: no badge keeps the picture frame at full scale.
    void SetBadge(int PlayerBadgeID);
    // INVITE_USER for the row's user; the button dims and does nothing more.
    void Invite();
    bool Invited() const { return invited_; }

private:
    bool invited_ = false;
};

// What both lists share: the rows under `container`, the spinner under
// `loadingParent`, the last answer and the empty-list text.
class InviteList : public engine::Component {
public:
    // Rows made for one answer at most: a server list past it is cut.
    static constexpr size_t kMaxRows = 200;

    engine::Handle<engine::ScrollRect> scroll;
    engine::Handle<engine::SceneObject> container;
    std::string rowTemplate = InvitableUserRow::kTemplate;
    engine::Handle<engine::SceneObject> loadingParent;
    engine::Handle<engine::SceneObject> loadingView;
    // The latest answer's users; none before the first answer and after a
    // refused one.
    std::optional<std::vector<Records::ShortUserDataResponse>> OnlineList;
    engine::Handle<engine::Label> emptyListText;

    // Rebuilds the rows from OnlineList; an empty or missing list shows the
    // empty-list text and keeps the rows already shown.
    virtual void UpdateWithOnlineList();
    // The spinner, unless one is shown already.
    void StartLoadingAnimation();
    void StopLoadingAnimation();
    // The rows now shown (those not on their way out).
    std::vector<InvitableUserRow*> Rows() const;

protected:
    virtual const char* EmptyText() const = 0;
    // Destroys the rows and makes one per entry, in order.
    void Refill(const std::vector<const Records::ShortUserDataResponse*>& entries);
};

class InviteListFriendsAdapter final : public InviteList {
public:
    static constexpr const char* kEmptyText = "Davet edebileceğin çevrimiçi arkadaşın bulunmuyor";
    engine::Handle<engine::InputField> searchField;

    // The name filter: the friends whose name begins with `value` (both
    // lower-cased by the rules of the current language); all of them for
    // an empty value.
    void OnInputFieldChanged(const std::string& value);

protected:
    const char* EmptyText() const override { return kEmptyText; }
};

class InviteListAllAdapter final : public InviteList {
public:
    static constexpr const char* kEmptyText = "Davet edebileceğin çevrimiçi oyuncu bulunmuyor";
    // Only while the list is shown: a hidden one keeps its rows.
    void UpdateWithOnlineList() override;

protected:
    const char* EmptyText() const override { return kEmptyText; }
};

class InviteListAdapter : public engine::Component {
public:
    enum class ONLINE_TYPE { Friends = 0, All = 1 };

    ONLINE_TYPE ActiveType = ONLINE_TYPE::Friends;
    engine::Handle<engine::Image> friendsButtonImage, allButtonImage;
    // The open tab is light, so that its label shows in the text blue.
    std::string friendsSelectedSprite = "panel_light", friendsDeselectedSprite = "tab_normal";
    std::string allSelectedSprite = "panel_light", allDeselectedSprite = "tab_normal";
    engine::Handle<engine::Label> friendButtonText, allButtonText;
    engine::Handle<InviteListFriendsAdapter> inviteFriendsAdapter;
    engine::Handle<InviteListAllAdapter> inviteAllAdapter;

    // Control entry points.
    void FriendsButton();
    void AllButton();
    void Close();
    // Shows the panel (which opens the friends tab).
    void Show();
    bool IsShown() const { return sceneObject().activeSelf(); }
    // A GET_ONLINES answer (nullptr: refused or unreadable, taken as an
    // empty friends list): shows the panel and fills the list of its type.
    void OnGetOnlines(const Records::OnlinesResponse* response);

protected:
    void OnEnable() override;

private:
    void OpenTab(ONLINE_TYPE type);
};

// Builds the invite panel, hidden, under `parent` (the table scene's dialog
// canvas) and gives it; registers the row template.
InviteListAdapter& CreateInvitePanel(engine::SceneObject& parent);
// The running scene's invite panel, or nullptr.
InviteListAdapter* FindInvitePanel();
// Installs the panel into the core's social services.
void InstallInvitePanel();

}  // namespace Social
