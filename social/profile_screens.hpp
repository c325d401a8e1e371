#pragma once
// The own profile (ProfileCanvas with its companion ProfileCanvasSelf), the
// opponent profile (ProfileCanvasOpponent) and the VIP badge picker
// (ProfileVip). The own profile is a scene object that is shown and hidden;
// the opponent profile is made from the "OpponentsProfileCanvas" template
// and destroyed when it closes. Both show UserModel records: the own one in
// Variables.user, or the one of a USER_PROFILE answer.

#include <optional>
#include <string>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Social {

// "%" and the integer share of won games; "%0" when either count is 0.
std::string WinPercentageText(int32_t totalGames, int32_t wonGames);

class ProfileStatistics : public engine::Component {
public:
    engine::Handle<engine::Label> totalGames, winCount, potWinCount, winPercentage;
    std::optional<Records::UserModel> UserModel;
    engine::Routine InitUi();
};

class ProfilePanel : public engine::Component {
public:
    engine::Handle<engine::Label> kq;
    engine::Handle<User> user;
    std::optional<Records::UserModel> UserModel;
    engine::Routine InitUI();

protected:
    void Awake() override;
};

// One offered badge of "/api/badges".
struct VipBadge {
    int32_t id = 0;
    int32_t badge_id = -1;
    std::string name;
};
struct VipModelResponse {
    std::vector<VipBadge> items;
};
// Reads an "/api/badges" answer; nullopt for one that is not an object with
// an "items" array. Entries that are not objects or lack an integer
// "badge_id" are skipped; at most `maxItems` are kept.
std::optional<VipModelResponse> ParseVipModelResponse(const std::string& body, size_t maxItems);

// The gifts and achievements pages: plain pages of the profile.
class ProfileGifts : public engine::Component {};
class ProfileAchievements : public engine::Component {};

class ProfileCanvas;

class ProfileVip : public engine::Component {
public:
    std::optional<VipModelResponse> VipModel;
    engine::Handle<ProfileCanvas> profileCanvas;
    engine::Handle<engine::SceneObject> Content;
    std::vector<engine::SpritePtr> badgeSprites;
    // One slot per entry of items (empty where the sheet has no sprite).
    std::vector<engine::Handle<engine::SceneObject>> badgeItems;
    std::string greenBg = "button_green", grayBg = "button_gray";
    // Turns every item's first child; plays only while the page is shown.
    engine::Sequence mySequence;

    engine::Routine InitUi();
    // The item button: marks `badgeId` and hands it to the profile.
    void ChooseBadge(int badgeId);
    // Gray for every item, green for those of `badgeId`; the own record takes it.
    void MarkBadge(int badgeId);
    bool ItemIsGreen(size_t index) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class ProfileCanvas : public engine::Component, public Observer::ISubject {
public:
    enum class TabType { STATISTICS = 0, VIP = 1 };

    engine::Handle<ProfileStatistics> profileStatistics;
    engine::Handle<ProfileVip> profileVip;
    engine::Handle<ProfileGifts> profileGifts;
    engine::Handle<ProfileAchievements> profileAchievements;
    engine::Handle<ProfilePanel> profilePanel;
    // The tab pictures: enabledSprite on the open tab, disabledSprite on the others.
    engine::Handle<engine::Image> statistics, vip, gifts, achievements;
    std::string enabledSprite = "button_orange", disabledSprite = "button_gray";
    engine::Handle<engine::SceneObject> facebookButton, logoutButton, migrateButton;
    engine::Handle<engine::Image> ProfileBadge;
    engine::Handle<engine::SceneObject> PlayerImage, VipImage;
    engine::Handle<User> user;
    std::vector<engine::SpritePtr> badgeSprites;
    int selectedBadgeId = -1;
    bool isChangeBadge = false;
    // Raised when a badge change has been sent.
    engine::Delegate<> onBadgeChanged;

    void Show();
    void TypeShow(int type);
    void StatisticsButton();
    void VipButton();
    void GiftsButton();
    void AchievementsButton();
    virtual void CloseButton();
    void VipButtonOnClick();
    // Log-out: the loading overlay, the connection closed, the login scene.
    void LogOutButton();
    // The loading overlay at the root of the screen's hierarchy, unless one
    // is up already.
    void ShowLoadingView();
    engine::Handle<engine::SceneObject> loadingView;
    // The migration code dialog under the screen; the screen closes.
    void MigrateButton();
    // Moves the session to a Facebook login; where there is none (the
    // desktop) the login screen's dialog says so.
    void FacebookLoginButton();
    // true hides the Facebook button; false changes nothing.
    void HideFacebookButton(bool hide);
    void ChangeBadgeProfilePic(int badgeId);
    void CheckVip(bool isVip);
    void UpdateProfileFromRequest();
    // The record into the statistics page, the chip panel and the header.
    void SetShownUser(const Records::UserModel& u);

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;
    void OnEnable() override;
    // The own profile's opening, first-start and closing duties.
    virtual void Opened();
    virtual void FirstStart();
    virtual void Closing();
    void StartPageRoutines();
    // The four pages in tab order: statistics, VIP, gifts, achievements.
    enum class Page { STATISTICS, VIP, GIFTS, ACHIEVEMENTS };
    void OpenPage(Page page);
    bool started_ = false;
};

// The own-profile duties that the opponent profile must not perform.
class ProfileCanvasSelf : public engine::Component {
public:
    engine::Handle<ProfileVip> ProfileVipScript;
    void sendSelfProfileRequest();
    engine::Routine FetchTopListItems();
    bool fetched = false;
};

class ProfileCanvasOpponent : public ProfileCanvas {
public:
    engine::Handle<engine::Button> privateChatButton, blockFriendButton, addFriendButton;
    engine::Handle<engine::Label> addRemoveFriendText, blockUnblockFriendText;
    bool isFriend = false;
    bool isBlocked = false;
    bool buttonLocker = false;

    void AddFriendButton();
    void BlockUserButton();
    void PrivateChatButton();
    void Dismiss();
    void CloseButton() override { Dismiss(); }
    void updateAddRemoveFriendButtonUI(const std::string& id, bool friendRequestAccepted);
    const Records::UserModel* Shown() const;

protected:
    void Opened() override {}
    void FirstStart() override;
    void Closing() override {}
};

// Builds the own profile (tag "ProfileCanvasTag", hidden) on its own canvas
// in the running scene and gives it.
ProfileCanvas& CreateOwnProfile(engine::World& world);
// Registers the "OpponentsProfileCanvas" and "VipBadgeItem" templates and
// installs the profile screens into the core's social services.
void InstallProfileScreens();
// The header's profile button: shows the scene's own profile.
void ShowOwnProfileScreen();

}  // namespace Social
