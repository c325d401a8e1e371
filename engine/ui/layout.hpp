#pragma once
// Automatic layout: horizontal and vertical rows, grids, layout elements
// and content size fitters, run by the LayoutService in Phase::Layout.
//
// Every element has a minimum, preferred and flexible size per axis, given
// by its layout sources (labels measure their text, images their sprite,
// groups their children, a LayoutElement overrides with its priority). Groups
// place their active children in child order; a child whose LayoutElement
// has ignoreLayout is left where it is. Widths are settled before heights, so
// wrapped text gets its height from its final width.
//
// Like the engine the game was written for, a group only re-places its
// children when something that feeds it changed (its size, its settings, the
// set of children or their sizes), so a child moved by code or a tween stays
// where it was put until then.

#include <cstdint>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

// Values of one layout source; -1 means "not given".
struct LayoutValues {
    float minWidth = -1, preferredWidth = -1, flexibleWidth = -1;
    float minHeight = -1, preferredHeight = -1, flexibleHeight = -1;
    int priority = 0;
};

class ILayoutSource {
public:
    virtual ~ILayoutSource() = default;
    virtual LayoutValues LayoutInput() const = 0;
};

// The sizes of an element along one axis as the layout sees them.
float LayoutMinSize(const SceneObject& object, RectAxis axis);
float LayoutPreferredSize(const SceneObject& object, RectAxis axis);
float LayoutFlexibleSize(const SceneObject& object, RectAxis axis);

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutElement final : public Component, public ILayoutSource {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    LayoutValues LayoutInput() const override;
};

// Whether the object takes part in its parent's layout.
bool IgnoresLayout(const SceneObject& object);

class LayoutGroup : public Component, public ILayoutSource {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    LayoutValues LayoutInput() const override;
    // Places the children along one axis now.
    virtual void SetChildren(RectAxis axis) = 0;
    // The children that take part, in child order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Forces the next layout pass to re-place the children.
    void MarkDirty() { dirty_ = true; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void CalcAlongAxis(RectAxis axis, LayoutValues& out) const = 0;
    float StartOffset(RectAxis axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(RectAxis axis) const;
    void SetChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float size, float scaleFactor) const;
    void SetChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float scaleFactor) const;
    virtual uint64_t SettingsHash() const;

private:
    friend class LayoutService;
    uint64_t Signature() const;
    uint64_t lastSignature_ = 0;
    Vec2 lastSize_{-1, -1};
    bool dirty_ = true;
    bool applyThisPass_ = false;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

protected:
    void CalcAlongAxisImpl(RectAxis axis, bool isVertical, LayoutValues& out) const;
    void SetChildrenAlongAxisImpl(RectAxis axis, bool isVertical);
    uint64_t SettingsHash() const override;

private:
    void ChildSizes(const RectTransform& child, RectAxis axis, bool control, bool forceExpand, float& min,
                    float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void SetChildren(RectAxis axis) override { SetChildrenAlongAxisImpl(axis, false); }

protected:
    void CalcAlongAxis(RectAxis axis, LayoutValues& out) const override { CalcAlongAxisImpl(axis, false, out); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void SetChildren(RectAxis axis) override { SetChildrenAlongAxisImpl(axis, true); }

protected:
    void CalcAlongAxis(RectAxis axis, LayoutValues& out) const override { CalcAlongAxisImpl(axis, true, out); }
};

class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetChildren(RectAxis axis) override;

protected:
    void CalcAlongAxis(RectAxis axis, LayoutValues& out) const override;
    uint64_t SettingsHash() const override;
};

class ContentSizeFitter final : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Apply(RectAxis axis);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Runs layout in Phase::Layout: root canvases are fitted to the screen, then
// every enabled group and fitter settles, widths first, parents first.
class LayoutService final : public Service {
public:
    explicit LayoutService(World& world);
    bool RunsIn(Phase p) const override { return p == Phase::Layout; }
    void Run(Phase phase, World& world) override;

    // A full pass now (every group re-places its children).
    void RebuildNow();
    // Settles the layout of one subtree now.
    void ForceRebuildLayoutImmediate(RectTransform& root);

    void Add(LayoutGroup* g);
    void Remove(LayoutGroup* g);
    void Add(ContentSizeFitter* f);
    void Remove(ContentSizeFitter* f);
    size_t ControllerCount() const { return groups_.size() + fitters_.size(); }

private:
    void Pass(bool force, const SceneObject* onlyUnder);
    World& world_;
    std::vector<LayoutGroup*> groups_;
    std::vector<ContentSizeFitter*> fitters_;
    uint64_t screenRevision_ = 0;
};

}  // namespace engine
