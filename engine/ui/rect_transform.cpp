/*
 * Computes UI rectangles from anchors, pivot and size delta, and keeps an object's local position
 * in step with them. Reads pull: rect() climbs through ParentRect() to the ancestors and caches
 * its result under two counters. Writes push: a setter for anchors or pivot takes the anchored
 * position and the old rectangle, stores the new value, raises the revision, places the object
 * again, then hands a changed rectangle to the children through OwnRectChanged() and
 * ParentRectChanged(). The remembered parent and its rectangle let Validate() catch changes that
 * were not pushed.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

namespace {
// Bumped by every change of an anchor, pivot or size delta (of any world):
// a rectangle depends on its own and its parents' values only.
std::atomic<uint64_t> g_rectRevision{1};
// Must run after the new value is stored and before the next rect() call, which would otherwise
// return the rectangle cached for the old values.
void RectValuesChanged() { g_rectRevision.fetch_add(1, std::memory_order_relaxed); }

constexpr Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vec2 LerpV(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

// Rectangles that only touch count as not meeting: {0, 0, 10, 10} and {10, 0, 5, 5} give x0 = x1 =
// 10, so the result is {10, 0, 0, 0}.
Rect Rect::Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return MinMax(x0, y0, x1, y1);
}

RectTransform* RectTransform::Of(const SceneObject& object) {
    // The class is final: comparing the exact type is enough, and much
    // cheaper than a dynamic cast on this hot path.
    for (const auto& c : object.components()) {
        const Component& comp = *c;
        if (typeid(comp) == typeid(RectTransform) && !comp.IsDestroyed()) return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

// The version belongs to the whole world, so a mismatch first leads to a comparison with the
// snapshot; the dynamic casts run only when this object's own list differs. The returned reference
// is to the cache, which a later call may refill.
const UiComponents& RectTransform::Components() const {
    // Every change of a component list changes the hierarchy version.
    const uint64_t version = world().hierarchyVersion();
    if (components_.hierarchyVersion == version) return components_;
    const auto& comps = sceneObject().components();
    bool same = comps.size() == components_.snapshot.size();
    for (size_t i = 0; same && i < comps.size(); ++i) {
        const Component& comp = *comps[i];
        // The type is compared along with the address because a new component can be allocated
        // where a freed one was.
        same = &comp == components_.snapshot[i] && &typeid(comp) == components_.types[i];
    }
    if (same) {
        components_.hierarchyVersion = version;
        return components_;
    }
    UiComponents fresh;
    fresh.hierarchyVersion = version;
    for (const auto& c : comps) {
        Component* raw = c.get();
        fresh.snapshot.push_back(raw);
        const Component& comp = *raw;
        fresh.types.push_back(&typeid(comp));
        // One component can enter several lists, since each cast is tried on its own; for mask and
        // canvas the first in component order wins.
        if (auto* s = dynamic_cast<ILayoutSource*>(raw)) fresh.layoutSources.push_back({raw, s});
        if (auto* e = dynamic_cast<LayoutElement*>(raw)) fresh.layoutElements.push_back(e);
        if (auto* g = dynamic_cast<Graphic*>(raw)) fresh.graphics.push_back(g);
        if (auto* g = dynamic_cast<CanvasGroup*>(raw)) fresh.groups.push_back(g);
        if (auto* m = dynamic_cast<Mask*>(raw); m && !fresh.mask) fresh.mask = m;
        if (auto* cv = dynamic_cast<Canvas*>(raw); cv && !fresh.canvas) fresh.canvas = cv;
    }
    components_ = std::move(fresh);
    return components_;
}

RectTransform& RectTransform::Ensure(SceneObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

void RectTransform::Awake() { RememberParent(); }

// Without a parent, or with one that has no RectTransform, this is a zero rectangle: anchors then
// add nothing, and the anchored position equals the local one.
Rect RectTransform::ParentRect() const {
    const SceneObject* p = sceneObject().parent();
    if (!p) return {};
    const RectTransform* prt = Of(*p);
    return prt ? prt->rect() : Rect{};
}

// With stretched anchors the pivot picks the point between them: anchors 0 and 1, pivot 0.25 and a
// parent with x = -100 and width 200 give -100 + 0.25 * 200 = -50.
Vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vec2 ref = LerpV(anchorMin_, anchorMax_, pivot_);
    return parentRect.min() + Mul(ref, parentRect.size());
}

// Equal anchors make the size delta the size itself; anchors 0 and 1 in a parent 200 wide with a
// delta of -20 give 180.
Vec2 RectTransform::SizeIn(const Rect& parentRect) const {
    return sizeDelta_ + Mul(anchorMax_ - anchorMin_, parentRect.size());
}

Rect RectTransform::rect() const {
    const uint64_t revision = g_rectRevision.load(std::memory_order_relaxed);
    const uint64_t hierarchy = world().hierarchyVersion();
    // Both keys are needed: re-parenting changes the parent rectangle without raising the
    // revision. The revision starts at 1 and the cached one at 0, so the first call computes.
    if (cachedRectRevision_ == revision && cachedRectHierarchy_ == hierarchy) return cachedRect_;
    const Vec2 s = SizeIn(ParentRect());
    // The pivot is the origin: size 100 x 40 with pivot (0.5, 0.5) gives {-50, -20, 100, 40}.
    cachedRect_ = {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
    cachedRectRevision_ = revision;
    cachedRectHierarchy_ = hierarchy;
    return cachedRect_;
}

Vec2 RectTransform::anchoredPosition() const {
    return sceneObject().localPosition().xy() - AnchorReference(ParentRect());
}

Vec3 RectTransform::anchoredPosition3D() const {
    const Vec2 a = anchoredPosition();
    return {a.x, a.y, sceneObject().localPosition().z};
}

void RectTransform::PlaceAt(Vec2 anchored, const Rect& parentRect) {
    const Vec2 p = AnchorReference(parentRect) + anchored;
    const Vec3 lp = sceneObject().localPosition();
    sceneObject().SetLocalPosition({p.x, p.y, lp.z});
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // The old placement is about to be overwritten, so the current parent rectangle simply becomes
    // the baseline, without the carrying over that Validate() does.
    RememberParent();
    PlaceAt(p, ParentRect());
}

void RectTransform::SetAnchoredPosition3D(Vec3 p) {
    SetAnchoredPosition(p.xy());
    const Vec3 lp = sceneObject().localPosition();
    sceneObject().SetLocalPosition({lp.x, lp.y, p.z});
}

void RectTransform::RememberParent() {
    seenParent_ = sceneObject().parent();
    seenParentRect_ = ParentRect();
    seen_ = true;
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // A parent change not yet applied must be settled first, or the anchored position read below
    // would mix the old placement with the new parent rectangle.
    Validate();
    // Unchanged anchors leave the placement as it is; layout groups set the
    // same anchors on every child in every pass, so this is worth skipping.
    if (min == anchorMin_ && max == anchorMax_) return;
    const Rect parent = ParentRect();
    // The anchored position and old rectangle depend on the anchors, so both are read before the
    // anchors are overwritten.
    const Vec2 anchored = anchoredPosition();
    const Rect old = rect();
    anchorMin_ = min;
    anchorMax_ = max;
    RectValuesChanged();
    PlaceAt(anchored, parent);
    if (!(rect() == old)) OwnRectChanged(old);
}

// A new pivot shifts the rectangle even at the same size: at width 100, going from 0.5 to 0 moves
// x from -50 to 0. The children's anchor references shift with it, so they have to be placed
// again.
void RectTransform::SetPivot(Vec2 v) {
    Validate();
    const Rect parent = ParentRect();
    const Vec2 anchored = anchoredPosition();
    const Rect old = rect();
    pivot_ = v;
    RectValuesChanged();
    PlaceAt(anchored, parent);
    if (!(rect() == old)) OwnRectChanged(old);
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    Validate();
    const Rect old = rect();
    sizeDelta_ = v;
    RectValuesChanged();
    // With stretched anchors the anchor reference depends on nothing that
    // changed here, so the position stays.
    if (!(rect() == old)) OwnRectChanged(old);
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_); }

// Moves the lower-left corner and leaves the upper-right one: with anchored 0, size delta 100 and
// pivot 0.5, setting -30 gives offset 20, anchored 10 and delta 80, so the corners lie at -30 and
// 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 offset = v - offsetMin();
    const Vec2 anchored = anchoredPosition() + Mul(offset, Vec2{1, 1} - pivot_);
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    const Vec2 anchored = anchoredPosition() + Mul(offset, pivot_);
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const Rect parent = ParentRect();
    Vec2 sd = sizeDelta_;
    // Inverts SizeIn(): size 150 in a parent 200 wide with anchors 0 and 1 needs a delta of -50.
    if (axis == RectAxis::Horizontal)
        sd.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

void RectTransform::SetSize(Vec2 size) {
    const Rect parent = ParentRect();
    SetSizeDelta({size.x - parent.width * (anchorMax_.x - anchorMin_.x),
                  size.y - parent.height * (anchorMax_.y - anchorMin_.y)});
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const bool vertical = edge == RectEdge::Top || edge == RectEdge::Bottom;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float a = end ? 1.f : 0.f;
    Vec2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_;
    Vec2 anchored = anchoredPosition();
    if (vertical) {
        amin.y = amax.y = a;
        sd.y = size;
        // The anchored position refers to the pivot, hence the pivot's share of the size. On the x
        // axis, Right with inset 10, size 50 and pivot 0.5 gives -10 - 25 = -35, which puts the
        // right side at -10.
        anchored.y = end ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    } else {
        amin.x = amax.x = a;
        sd.x = size;
        anchored.x = end ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    }
    // The position comes last because SetAnchors() places the object at its former anchored
    // position. The other axis keeps its values.
    SetAnchors(amin, amax);
    SetSizeDelta(sd);
    SetAnchoredPosition(anchored);
}

void RectTransform::StretchToParent() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    const Rect r = rect();
    const SceneObject& o = sceneObject();
    return {o.TransformPoint({r.xMin(), r.yMin(), 0}), o.TransformPoint({r.xMin(), r.yMax(), 0}),
            o.TransformPoint({r.xMax(), r.yMax(), 0}), o.TransformPoint({r.xMax(), r.yMin(), 0})};
}

// For a rotated object this is larger than the rectangle itself: a 100 x 100 square turned by 45
// degrees spans about 141 each way.
Rect RectTransform::WorldRect() const {
    const auto c = WorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

Vec2 RectTransform::WorldToLocal(Vec2 worldPoint) const {
    const Vec3 l = sceneObject().InverseTransformPoint({worldPoint.x, worldPoint.y, sceneObject().position().z});
    return l.xy();
}

bool RectTransform::ContainsWorldPoint(Vec2 worldPoint) const {
    const Vec3 s = sceneObject().lossyScale();
    // A zero scale has no inverse, so this test has to precede WorldToLocal(); a rectangle
    // flattened like that contains no point.
    if (s.x == 0 || s.y == 0) return false;
    return rect().Contains(WorldToLocal(worldPoint));
}

void RectTransform::OwnRectChanged(const Rect& oldRect) {
    const Rect now = rect();
    for (const auto& child : sceneObject().children()) {
        RectTransform* crt = Of(*child);
        if (!crt) continue;
        // Only a child last anchored against this object has a position that fits oldRect; another
        // one takes the present state as its baseline.
        if (crt->seen_ && crt->seenParent_ == &sceneObject())
            crt->ParentRectChanged(oldRect, now);
        else
            crt->RememberParent();
    }
}

void RectTransform::ParentRectChanged(const Rect& oldParentRect, const Rect& newParentRect) {
    // rect() and ParentRect() already give new values here, so the old state is rebuilt from the
    // parameter. A child at x = 90 anchored to the right side of a parent spanning -100 to 100 has
    // offset -10; when the parent spans -150 to 150, it moves to 140.
    const Vec2 anchored = sceneObject().localPosition().xy() - AnchorReference(oldParentRect);
    const Vec2 oldSize = SizeIn(oldParentRect);
    const Rect oldRect{-pivot_.x * oldSize.x, -pivot_.y * oldSize.y, oldSize.x, oldSize.y};
    PlaceAt(anchored, newParentRect);
    seenParent_ = sceneObject().parent();
    seenParentRect_ = newParentRect;
    seen_ = true;
    // The pivot did not change, so an equal size means an equal rectangle and the descent can
    // stop.
    if (!(SizeIn(newParentRect) == oldSize)) OwnRectChanged(oldRect);
}

void RectTransform::Validate() {
    const SceneObject* parent = sceneObject().parent();
    if (!seen_ || parent != seenParent_) {
        // New parent: re-parenting already placed the object; adopt the
        // parent's rectangle as it is now.
        RememberParent();
        return;
    }
    const Rect now = ParentRect();
    if (now == seenParentRect_) return;
    ParentRectChanged(seenParentRect_, now);
}

}  // namespace engine
