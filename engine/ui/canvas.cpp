/*
 * Maps between screen pixels and canvas units, stretches root canvases over the screen and works
 * out what canvas groups do to an object. Screen holds the size and the scale derived from it,
 * which both point conversions and FitToScreen rely on. The canvas and group queries keep no
 * cache: each call walks up the parents again.
 */
#include "engine/ui/canvas.hpp"


#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {

// Going through SetSize derives the scale from the default size and leaves the revision at 1.
Screen::Screen(World& /*world*/) { SetSize(width_, height_); }

void Screen::SetSize(int width, int height) {
    // At least one pixel each way keeps the scale above zero, and the conversions divide by it.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    const float sx = static_cast<float>(width_) / kReferenceResolution.x;
    const float sy = static_cast<float>(height_) / kReferenceResolution.y;
    // The geometric mean keeps the canvas area constant: 3840x1080 has ratios 2 and 1, scale 1.414
    // and a canvas of about 2715x764.
    scale_ = std::sqrt(sx * sy);
    ++revision_;
}

Vec2 Screen::canvasSize() const { return {static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_}; }

Vec3 Screen::ScreenToWorldPoint(Vec3 p) const {
    // Pixels are measured from the middle of the screen before scaling. At 1280x720 the scale is
    // 2/3, so the top right corner lies (960, 540) from the camera. Depth is added unscaled.
    return {(p.x - static_cast<float>(width_) * 0.5f) / scale_ + cameraPosition.x,
            (p.y - static_cast<float>(height_) * 0.5f) / scale_ + cameraPosition.y, cameraPosition.z + p.z};
}

Vec3 Screen::WorldToScreenPoint(Vec3 p) const {
    return {(p.x - cameraPosition.x) * scale_ + static_cast<float>(width_) * 0.5f,
            (p.y - cameraPosition.y) * scale_ + static_cast<float>(height_) * 0.5f, p.z - cameraPosition.z};
}

Screen& ScreenOf(World& world) { return world.Service<Screen>(); }
Vec3 ScreenToWorldPoint(World& world, Vec3 p) { return ScreenOf(world).ScreenToWorldPoint(p); }
Vec3 WorldToScreenPoint(World& world, Vec3 p) { return ScreenOf(world).WorldToScreenPoint(p); }

// ------------------------------------------------------------------ Canvas

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = sceneObject().parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* top = this;
    // Walks all the way up, so the last canvas found is the topmost; the result is never null.
    for (SceneObject* o = sceneObject().parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) top = c;
    return top;
}

void Canvas::FitToScreen() {
    if (!IsRootCanvas()) return;
    Screen& screen = ScreenOf(world());
    RectTransform& rt = RectTransform::Ensure(sceneObject());
    SceneObject& o = sceneObject();
    // Values are written only where they differ, because this runs again in every layout pass.
    if (rt.anchorMin() != Vec2{0.5f, 0.5f} || rt.anchorMax() != Vec2{0.5f, 0.5f}) rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (rt.pivot() != Vec2{0.5f, 0.5f}) rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta(screen.canvasSize());
    const Vec3 p = o.position();
    // Only x and y are centred; the canvas keeps its depth.
    if (p.x != 0 || p.y != 0) o.SetPosition({0, 0, p.z});
    // A root canvas may still sit below an object without a canvas; then its local scale and
    // rotation are left alone.
    if (!o.parent() && o.localScale() != Vec3::One()) o.SetLocalScale(Vec3::One());
    if (o.localEulerAngles() != Vec3::Zero() && !o.parent()) o.SetLocalEulerAngles(Vec3::Zero());
}

void Canvas::Awake() { FitToScreen(); }
void Canvas::OnEnable() { FitToScreen(); }

// ------------------------------------------------------------- CanvasGroup

namespace {
// Visits the enabled groups from the object upwards. The callback returns false to end the walk at
// once, whereas ignoreParentGroups ends it only after the remaining groups on the same object.
template <class Fn>
void WalkGroups(const SceneObject& object, Fn&& fn) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            // The class is final: the exact type says it all, far cheaper
            // than a dynamic cast for every button in every frame.
            const Component& comp = *c;
            if (typeid(comp) != typeid(CanvasGroup)) continue;
            auto* g = static_cast<const CanvasGroup*>(c.get());
            // A skipped group has no effect at all, so its ignoreParentGroups does not stop the
            // walk either.
            if (!g->enabled() || g->IsDestroyed()) continue;
            if (!fn(*g)) return;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float a = 1;
    WalkGroups(object, [&](const CanvasGroup& g) {
        // Alphas multiply: 0.5 on the object under a parent with 0.5 gives 0.25. Without groups
        // the result is 1.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool ok = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) ok = false;
        // One refusing group settles the answer, so the walk ends there; without groups the answer
        // is yes.
        return ok;
    });
    return ok;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool ok = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        if (!g.interactable) ok = false;
        return ok;
    });
    return ok;
}

}  // namespace engine
