#pragma once
// The rectangle of a UI object: anchors in the parent's rectangle, a pivot,
// a size and an anchored position, on top of the object's own transform.
//
// The object's localPosition stays the one truth for where it is (tweens and
// re-parenting move it); the anchored position is read from it: the offset of
// the pivot from the anchor reference point in the parent's rectangle. When a
// parent's rectangle changes (size, pivot, anchors, or the parent's own
// parent), its children keep their anchored positions and their stretched
// sizes follow, like the engine the game was written for.
//
// Units are canvas units (the 1920x1080 reference resolution); the y axis
// points up; corners are listed bottom-left, top-left, top-right,
// bottom-right.

#include <array>
#include <typeinfo>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    // The common part (an empty rect of zero size when they do not meet).
    Rect Intersect(const Rect& o) const;
    constexpr bool operator==(const Rect&) const = default;
};

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class ILayoutSource;
class LayoutElement;
class Graphic;
class CanvasGroup;
class Mask;
class Canvas;

// The UI components of one object, found once and looked up again only when
// the object's component list changes (layout and drawing ask every frame).
struct UiComponents {
    std::vector<const Component*> snapshot;
    std::vector<const std::type_info*> types;
    struct Source {
        const Component* component;
        const ILayoutSource* source;
    };
    std::vector<Source> layoutSources;
    std::vector<LayoutElement*> layoutElements;
    std::vector<Graphic*> graphics;
    std::vector<CanvasGroup*> groups;
    Mask* mask = nullptr;
    Canvas* canvas = nullptr;
    uint64_t hierarchyVersion = 0;  // of the world when the list was last seen unchanged
};
enum class RectEdge { Left, Right, Top, Bottom };

class RectTransform final : public Component {
public:
    RectTransform() = default;

    // The RectTransform of an object (nullptr when it has none) and the one
    // that is made when missing.
    static RectTransform* Of(const SceneObject& object);
    static RectTransform& Ensure(SceneObject& object);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    // Keep the anchored position and the size delta: the rect moves and
    // resizes with its new anchors instead of jumping to keep its corners.
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    // Keeps the anchored position: the rectangle moves around the position.
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    Vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 p);

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The rectangle in the object's own space (x, y is the lower-left corner
    // relative to the pivot).
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    Vec2 size() const { return rect().size(); }

    // Sets the width or height keeping the anchors (the size delta absorbs it).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    void SetSize(Vec2 size);
    // Anchors to one parent edge and places the rectangle `inset` inside it.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
    // Fills the parent: anchors 0..1, no offsets.
    void StretchToParent();

    // World corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    // The axis-aligned world rectangle that holds the corners.
    Rect WorldRect() const;
    // A world point inside the rectangle (rotation and scale respected).
    bool ContainsWorldPoint(Vec2 worldPoint) const;
    // A world point in this object's rectangle space (relative to the pivot).
    Vec2 WorldToLocal(Vec2 worldPoint) const;

    // Brings this rectangle's anchoring up to date with the parent's current
    // rectangle (after a change the parent could not announce). Draw, hit
    // test and layout call it top-down; it is cheap when nothing changed.
    void Validate();

    // The parent's rectangle in the parent's own space (empty without one).
    Rect ParentRect() const;

    // The UI components on this object (see UiComponents).
    const UiComponents& Components() const;

protected:
    void Awake() override;

private:
    Vec2 AnchorReference(const Rect& parentRect) const;
    Vec2 SizeIn(const Rect& parentRect) const;
    void PlaceAt(Vec2 anchored, const Rect& parentRect);
    // This rectangle changed from `oldRect`: children keep their anchoring.
    void OwnRectChanged(const Rect& oldRect);
    void ParentRectChanged(const Rect& oldParentRect, const Rect& newParentRect);
    void RememberParent();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The parent and its rectangle as this one was last anchored against.
    // The rectangle as last computed, while no rectangle anywhere and no
    // part of the hierarchy changed (hit tests and drawing ask every frame,
    // and each asks the parents up to the canvas).
    mutable Rect cachedRect_;
    mutable uint64_t cachedRectRevision_ = 0, cachedRectHierarchy_ = 0;
    const SceneObject* seenParent_ = nullptr;
    Rect seenParentRect_;
    bool seen_ = false;
    mutable UiComponents components_;
};

}  // namespace engine
