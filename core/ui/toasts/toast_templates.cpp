/*
 * Registers what the two toasts are built from: the main banner's sprite, an animator controller
 * for each toast and a template that assembles each banner. The parts are tied together by name:
 * BuildBanner gives the object's name to its animator, so that name must also be the name of a
 * registered controller. Both "Notify" states end with the event that NotifyMessage listens for.
 * BuildBanner also hands the toast its label, animator, rect and layout element, which the show
 * code then drives.
 */
#include "core/ui/toasts/toast_templates.hpp"

#include <string>

#include "core/ui/toasts/notify_message.hpp"
#include "engine/anim/animator.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Toasts {
namespace {

using engine::AnimKey;
using engine::AnimProperty;
using engine::AnimState;
using engine::AnimTrack;
using engine::SceneObject;
using engine::Vec2;
using engine::World;

// Each value is the y of the banner's top edge relative to the canvas's top edge, since
// BuildBanner puts both anchor and pivot there. kTopY is also the resting place in the slide
// animation, so the two stay in step.
constexpr float kMainY = -240;     // below the top edge
constexpr float kTopY = -26;
constexpr float kTopHiddenY = 170;  // above the top edge

// The main banner: nearly opaque, so that a red penalty text stays readable
// over a busy table, with a thin light edge.
void RegisterBannerSprite() {
    engine::SpriteRecipe recipe;
    engine::SpriteShape body;
    body.color = engine::Color::FromRgba8(12, 16, 28, 236);
    body.radius = 30;
    engine::SpriteShape edge;
    edge.color = engine::Color::FromRgba8(255, 255, 255, 70);
    edge.radius = 30;
    edge.strokeWidth = 3;
    recipe.shapes = {body, edge};
    auto sprite = engine::Sprite::FromRecipe("toast_banner", {200, 100}, std::move(recipe));
    // The border of 36 is wider than the corner radius of 30, so slicing stretches only the
    // straight parts and the corners keep their shape. Of the 200 by 100 sprite, a middle of 128
    // by 28 is left to stretch.
    for (float& b : sprite->border) b = 36;
    engine::SpriteLibrary::Instance().Register(sprite);
}

AnimTrack Track(AnimProperty property, std::vector<AnimKey> keys) {
    AnimTrack t;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

// The default state of both controllers; its single key holds alpha at 0, so a banner stays
// invisible until its first show.
AnimState Idle() {
    AnimState s;
    s.name = "Idle";
    s.duration = 0.1f;
    s.tracks = {Track(AnimProperty::Alpha, {{0, 0}})};
    return s;
}

// Pops in with a little overshoot, holds, and fades away.
void RegisterMainController() {
    const float d = kNotifySeconds;
    AnimState notify;
    notify.name = std::string(NotifyMessage::kNotifyState);
    notify.duration = d;
    // With d = 2.8 the banner has full alpha from 0.2 s to 2.4 s and is gone at 2.8 s. The scale
    // overshoots to 1.05 at 0.2 s and settles at 1 by 0.32 s.
    notify.tracks = {
        Track(AnimProperty::Alpha, {{0, 0}, {0.2f, 1}, {d - 0.4f, 1}, {d, 0}}),
        Track(AnimProperty::LocalScale, {{0, 0.8f}, {0.2f, 1.05f}, {0.32f, 1}, {d - 0.4f, 1}, {d, 0.94f}}),
    };
    // The event time is a fraction of the state's duration: 1 means the end, here 2.8 s, not one
    // second in.
    notify.events = {{1.f, "OnAnimationFinished"}};
    engine::AnimatorController c;
    c.name = "NotifyMessage";
    c.defaultState = "Idle";
    c.states = {Idle(), notify};
    engine::animator_controllers::Register(std::move(c));
}

// Slides down from above the screen's top edge, holds, and slides back.
void RegisterTopController() {
    const float d = kTopNotifySeconds;
    AnimState notify;
    notify.name = std::string(NotifyMessage::kNotifyState);
    notify.duration = d;
    // With d = 3.4 the banner drops from 170 to -38 at 0.35 s, 12 units past its resting place,
    // settles at -26 by 0.5 s, holds until 3.0 s and is back at 170 at 3.4 s. Alpha stays full
    // until 3.2 s, so the first half of the slide back is seen undimmed.
    notify.tracks = {
        Track(AnimProperty::Alpha, {{0, 0}, {0.15f, 1}, {d - 0.2f, 1}, {d, 0}}),
        Track(AnimProperty::AnchoredPositionY,
              {{0, kTopHiddenY}, {0.35f, kTopY - 12}, {0.5f, kTopY}, {d - 0.4f, kTopY}, {d, kTopHiddenY}}),
    };
    notify.events = {{1.f, "OnAnimationFinished"}};
    engine::AnimatorController c;
    c.name = "NotifyTopMessage";
    c.defaultState = "Idle";
    c.states = {Idle(), notify};
    engine::animator_controllers::Register(std::move(c));
}

// The banner: a sliced picture that fits its text (padding around a label),
// anchored to the top middle of the canvas.
template <class T>
SceneObject* BuildBanner(World& world, SceneObject* parent, const char* name, const char* sprite, float y,
                         float fontSize) {
    SceneObject* o = nullptr;
    // Without a parent the object is created directly in the world and needs a rect transform
    // ensured before the anchors can be set.
    if (parent) {
        o = &engine::ui::CreateRect(*parent, name, {400, 100});
    } else {
        o = &world.CreateObject(name);
        engine::RectTransform::Ensure(*o);
    }
    SceneObject& banner = *o;
    auto& rect = *engine::RectTransform::Of(banner);
    rect.SetAnchors({0.5f, 1}, {0.5f, 1});
    // With the pivot on the top edge, a banner made taller by wrapped text grows downward and its
    // top edge stays at y.
    rect.SetPivot({0.5f, 1});
    rect.SetAnchoredPosition({0, y});

    auto& bg = banner.AddComponent<engine::Image>();
    bg.SetSprite(sprite);
    bg.type = engine::ImageType::Sliced;
    bg.raycastTarget = false;
    auto& group = banner.AddComponent<engine::CanvasGroup>();
    // Hidden from the moment it is built, before the animator has set any alpha.
    group.alpha = 0;
    group.blocksRaycasts = false;  // a toast never blocks the screen
    group.interactable = false;

    auto& layout = banner.AddComponent<engine::HorizontalLayoutGroup>();
    layout.padding = {56, 56, 28, 30};
    layout.childAlignment = engine::TextAnchor::MiddleCenter;
    // The group sizes the label and reports that size plus padding, and the fitter makes the
    // banner as large, so the banner follows its text.
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    auto& fitter = banner.AddComponent<engine::ContentSizeFitter>();
    fitter.horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fitter.verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& cap = banner.AddComponent<engine::LayoutElement>();
    // Stays off until ShowMessage finds a text wider than the limit and sets the preferred width.
    cap.SetEnabled(false);

    auto& label = engine::ui::CreateLabel(banner, "Text", "", fontSize, {300, 60}, {0, 0}, engine::Color::White(),
                                          engine::TextAnchor::MiddleCenter);
    label.bold = true;
    label.raycastTarget = false;

    auto& animator = banner.AddComponent<engine::Animator>();
    animator.SetController(name);

    auto& toast = banner.AddComponent<T>();
    toast.msgText = label.HandleAs<engine::Label>();
    toast.animator = animator.HandleAs<engine::Animator>();
    toast.bannerRect = rect.HandleAs<engine::RectTransform>();
    toast.layoutElement = cap.HandleAs<engine::LayoutElement>();
    // Readable on the dark banner, and plainly red.
    toast.red = engine::Color::FromRgba8(255, 64, 64, 255);
    return &banner;
}

}  // namespace

// Builds no banner yet: the lambdas run when NotificationCanvas::Start instantiates the templates.
// The test fixture calls this before every test, so registering the same names again must keep
// working.
void RegisterToastTemplates() {
    RegisterBannerSprite();
    RegisterMainController();
    RegisterTopController();
    engine::Resources::RegisterTemplate("NotifyMessage", [](World& w, SceneObject* p) {
        return BuildBanner<NotifyMessage>(w, p, "NotifyMessage", "toast_banner", kMainY, 40);
    });
    engine::Resources::RegisterTemplate("NotifyTopMessage", [](World& w, SceneObject* p) {
        return BuildBanner<NotifyTopMessage>(w, p, "NotifyTopMessage", "jackpot_bg", kTopY, 38);
    });
}

}  // namespace Toasts
