/*
 * Draws a player's header: picture, name, level, badge and experience bar. CreateUserHeader builds
 * the parts and links them through handles; User's Start then subscribes to VIP changes and fills
 * them from its userModel or, without one, from the own user in Variables. ProfileImage pairs each
 * picture it loads with one release in the shared cache. PlayerProgressBarScript sets the bar a
 * second after its Start, using the own record's oldExperience to tell whether the experience has
 * changed since it was last shown.
 */
#include "core/ui/widgets/player/player_widgets.hpp"

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/ui/widgets/tooltips.hpp"
#include "core/util/utils.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"

// ---------------------------------------------------------------- ProfileImage

void ProfileImage::Awake() {
    image = sceneObject().GetComponentHandle<engine::Image>();
    if (!image) spdlog::error("ProfileImage doesn't have Image component");
}

// Gives the cache reference back only if one is held; clearing holding_ makes a second call
// harmless. It finds the picture by imageURL, so it must run before that field is overwritten.
void ProfileImage::Release() {
    if (holding_ && !imageURL.empty()) Utils::DestroyImage(imageURL);
    holding_ = false;
}

void ProfileImage::LoadImage(const std::string& url) {
    if (!sceneObject().activeInHierarchy()) {
        // Loaded when the widget is shown (OnEnable); the old picture's
        // reference goes now, so the widget never holds one it does not show.
        Release();
        imageURL = url;
        pending_ = true;
        return;
    }
    Release();
    imageURL = url;
    pending_ = false;
    // The address is kept but holding_ stays false, so the next OnEnable tries this address again.
    if (!image) return;
    if (url.empty()) {
        // Nothing to download: the default picture, without a request.
        image->SetSprite(Utils::getInstance().defaultProfileImage);
        return;
    }
    // The cache counts this widget once the picture is shown (download or hit).
    holding_ = true;
    StartRoutine(Utils::getInstance().DownloadImage(url, image));
}

// A picture that is already held is not requested again when the widget is hidden and shown, so
// its count stays at one.
void ProfileImage::OnEnable() {
    // An address given while hidden (an empty one too: the default picture)
    // is shown now.
    if (pending_ || (!imageURL.empty() && !holding_)) LoadImage(imageURL);
}

void ProfileImage::OnDestroy() { Release(); }

// ------------------------------------------------------------------------ User

namespace {

// Null until a user is set. The pointer leads into the global record itself, so callers use it at
// once and do not store it.
const Records::UserModel* OwnUser() {
    const auto& u = Variables::Get().user;
    return u ? &*u : nullptr;
}

// With apply false the scene has no entry and the two scales mean nothing.
struct BadgeScales {
    bool apply;
    engine::Vec3 container;
    engine::Vec3 badge;
};

// The badge is a sibling of the picture frame, not its child, so the two scales do not multiply:
// in the room the 130-unit frame shrinks to 93.6 and the 150-unit badge to 90.
BadgeScales ScalesForScene(const std::string& scene) {
    if (scene == "_SCENE_MAINMENU") return {true, {0.72f, 0.72f, 0.72f}, {1, 1, 1}};
    if (scene == "_SCENE_ROOM") return {true, {0.72f, 0.72f, 0.72f}, {0.6f, 0.6f, 0.6f}};
    if (scene == "_SCENE_GAME") return {true, {0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 1}};
    return {false, {}, {}};
}

}  // namespace

std::string User::TooltipText() {
    const auto* own = OwnUser();
    if (!own) return {};
    return "Tecrübe Puanı: <#df2c60>" + std::to_string(own->experience) + "</color>/<#444444>" +
           std::to_string(own->nextLevelExp) + "</color>";
}

void User::SetBadgeImage() {
    // The own user's badge: another player's header (an opponent's profile)
    // has its badge drawn by its screen from that player's record.
    if (type == ProfileType::OPPONENT) return;
    auto* container = profileContainer.Get();
    if (!container) return;
    const auto* own = OwnUser();
    const auto& sheet = BadgeRule::SessionSheet();
    if (own && own->isVip && BadgeRule::ShowsBadge(own->badgeID, sheet.size())) {
        const BadgeScales s = ScalesForScene(world().activeScene().name);
        // This leaves before anything is touched, so the badge's visibility, sprite and scale also
        // stay as they were.
        if (!s.apply) return;  // other scenes keep the header as it is
        container->SetLocalScale(s.container);
        if (auto* b = badge.Get()) {
            b->sceneObject().SetActive(true);
            b->sceneObject().SetLocalScale(s.badge);
            b->SetSprite(BadgeRule::SpriteFor(own->badgeID, sheet));
        }
        return;
    }
    // Reached in every scene, listed or not, when the own user is missing, is no VIP or has no
    // badge to show. It also undoes an earlier VIP drawing, for example a frame left at 0.72.
    if (auto* b = badge.Get()) b->sceneObject().SetActive(false);
    container->SetLocalScale({1, 1, 1});
}

void User::Refresh() {
    // A record given to this header wins over the own user. With neither, the parts keep what they
    // show.
    const Records::UserModel* shown = userModel ? &*userModel : OwnUser();
    if (!shown) return;
    if (auto* l = name.Get()) l->SetText(shown->firstName.empty() ? shown->name : shown->firstName);
    if (auto* l = level.Get()) l->SetText(std::to_string(shown->level));
    if (auto* p = profileImage.Get()) p->LoadImage(shown->picURL);
    SetBadgeImage();
    if (auto* t = tooltips.Get()) t->tip = TooltipText();
}

void User::Start() {
    // The centre is set up before AddObservers, which reaches it through Get.
    Observer::ObserverCenter::init();
    AddObservers();
    Refresh();
}

void User::AddObservers() { Observer::ObserverCenter::Get().AddObserver(Observer::CustomEvents::VIP_STATUS_UPDATE, *this); }

// A VIP change redraws the badge alone; labels and picture wait for the next Refresh.
void User::Notify(const std::string& key, const Observer::EventData&) {
    if (key == Observer::CustomEvents::VIP_STATUS_UPDATE) SetBadgeImage();
}

// ------------------------------------------------------ PlayerProgressBarScript

void PlayerProgressBarScript::Start() {
    InvokeAfter(1.f, [this] { Initialise(); });
}

// For the own user, oldExperience 0 counts as not yet set. With experience 40 of 100 the first
// call stores 40 and shows 0.4. If experience has become 60 by a later call, that call still shows
// 0.4 and stores 60, and the one after it shows 0.6.
void PlayerProgressBarScript::Initialise() {
    if (!user) user = sceneObject().GetComponentHandle<User>();
    auto* bar = xpBar.Get();
    auto* u = user.Get();
    if (!bar || !u) return;
    auto& own = Variables::Get().user;
    const bool self = u->type == User::ProfileType::SELF;
    const Records::UserModel* shown = u->userModel ? &*u->userModel : (own ? &*own : nullptr);
    // Dividing as double keeps large 64-bit amounts accurate until the final narrowing. A missing
    // record or a next-level value of zero or less gives an empty bar instead of a division by
    // zero.
    auto ratio = [](const Records::UserModel* m, int64_t xp) {
        return (m && m->nextLevelExp > 0) ? static_cast<float>(static_cast<double>(xp) / static_cast<double>(m->nextLevelExp))
                                          : 0.f;
    };
    if (own && self) {
        if (own->oldExperience == 0) {
            own->oldExperience = own->experience;
        } else if (own->oldExperience != own->experience) {
            bar->SetValue(ratio(shown, own->oldExperience));
            own->oldExperience = own->experience;
            return;
        }
    }
    bar->SetValue(shown ? ratio(shown, shown->experience) : 0.f);
    if (auto* t = tooltip.Get()) t->tip = User::TooltipText();
}

// The record is updated even when there is no bar to animate. The fill amounts are fixed and do
// not depend on the two values passed in.
void PlayerProgressBarScript::ExperienceUpdate(int64_t reponseExperienceOld, int64_t reponseExperienceNew) {
    if (auto& own = Variables::Get().user) {
        own->oldExperience = reponseExperienceOld;
        own->experience = reponseExperienceNew;
    }
    auto* bar = xpBar.Get();
    if (!bar) return;
    // The tween functions hold their own copy of the handle instead of this, so they stay valid
    // without the component and do nothing once the slider is gone.
    auto handle = xpBar;
    auto set = [handle](float v) {
        if (auto* b = handle.Get()) b->SetValue(v);
    };
    auto get = [handle] { return handle ? handle->value() : 0.f; };
    bar->SetValue(0.75f);
    engine::tween::To(*bar, get, set, 1.f, 1.f).SetEase(engine::Ease::Linear).OnComplete([handle, get, set] {
        auto* b = handle.Get();
        if (!b) return;
        // Back to 0 before the second tween starts, or it would run from the full bar down to 0.4.
        b->SetValue(0);
        engine::tween::To(*b, get, set, 0.4f, 1.f).SetEase(engine::Ease::Linear);
    });
}

// ----------------------------------------------------------------- builders

namespace PlayerWidgets {

ProfileImage& CreateProfileImage(engine::SceneObject& parent, std::string objectName, float size, engine::Vec2 position) {
    auto& img = engine::ui::CreateImage(parent, std::move(objectName), "avatar_frame", {size, size}, position);
    img.preserveAspect = true;
    // The widget goes on the image's own object, because Awake looks for the Image there.
    return img.sceneObject().AddComponent<ProfileImage>();
}

User& CreateUserHeader(engine::SceneObject& parent, std::string objectName, engine::Vec2 position) {
    auto& root = engine::ui::CreateRect(parent, std::move(objectName), {520, 150}, position);
    engine::ui::CreatePanel(root, "Plate", "panel_dark", {520, 150});
    auto& frame = engine::ui::CreateRect(root, "ProfileContainer", {130, 130}, {-185, 0});
    auto& picture = CreateProfileImage(frame, "Picture", 120);
    // Made after the frame and at the same x of -185, so the badge lies over the picture.
    auto& badge = engine::ui::CreateImage(root, "Badge", "vip_badge", {150, 150}, {-185, 0});
    badge.raycastTarget = false;
    auto& nameLabel = engine::ui::CreateLabel(root, "Name", "", 40, {340, 56}, {70, 36}, engine::Color::White(),
                                              engine::TextAnchor::MiddleLeft);
    nameLabel.wrap = false;
    nameLabel.Fit(engine::TextOverflow::Shrink, 24);
    engine::ui::CreateImage(root, "LevelStar", "star", {56, 56}, {-80, -30});
    auto& levelLabel = engine::ui::CreateLabel(root, "Level", "", 26, {56, 40}, {-80, -31},
                                               engine::Color::FromRgba8(60, 40, 0));
    levelLabel.bold = true;
    levelLabel.Fit(engine::TextOverflow::Shrink, 12);
    auto& bar = engine::ui::CreateSlider(root, "XpBar", {300, 22}, 0, 1, {100, -30});
    // The bar only displays progress; the player cannot drag it.
    bar.SetInteractable(false);

    auto& user = root.AddComponent<User>();
    // The handles have to be filled before User's Start runs, since Refresh silently skips a part
    // whose handle is empty.
    user.name = nameLabel.HandleAs<engine::Label>();
    user.level = levelLabel.HandleAs<engine::Label>();
    user.profileImage = picture.HandleAs<ProfileImage>();
    user.profileContainer = frame.GetHandle();
    user.badge = badge.HandleAs<engine::Image>();
    auto& tip = root.AddComponent<Tooltips>();
    user.tooltips = tip.HandleAs<Tooltips>();
    auto& progress = root.AddComponent<PlayerProgressBarScript>();
    progress.xpBar = bar.HandleAs<engine::Slider>();
    progress.user = user.HandleAs<User>();
    progress.tooltip = user.tooltips;
    user.progress = progress.HandleAs<PlayerProgressBarScript>();
    return user;
}

}  // namespace PlayerWidgets
