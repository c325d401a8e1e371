/*
 * Computes the sizes and positions of UI objects that are governed by layout groups and content
 * size fitters. Sizes flow upwards: each object's layout sources are merged by priority, and a
 * group's own input is built from its children. Placement flows downwards: LayoutService::Pass
 * sorts the active controllers by depth and runs them all on width, then all on height. A group
 * stores a hash of its inputs and its last size after being placed, and an unforced pass leaves it
 * alone while both still match. Groups and fitters register with the service when enabled and
 * leave it when disabled.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/ui/canvas.hpp"

namespace engine {

namespace {
float Get(Vec2 v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }
// Used for localScale; z plays no part in layout.
float Get(Vec3 v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }
void Set(Vec2& v, RectAxis a, float f) { (a == RectAxis::Horizontal ? v.x : v.y) = f; }

// The result depends on the order of the calls, so the same children in another order give another
// hash. Unsigned overflow wraps and is harmless here.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
// Hashes the exact bit pattern, so the smallest change of a float counts as a change. memcpy reads
// it without breaking the aliasing rules.
uint64_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Merged values of one axis. Unlike LayoutValues, a property that no source gives is 0 here, not
// -1.
struct Combined {
    float min = 0, preferred = 0, flexible = 0;
};

// Folds the layout sources' values into one axis: per property the highest
// priority that gives a value wins; equal priorities take the largest.
struct Combiner {
    Combined out;
    // Each property keeps its own priority, so sources can share an axis. If a label gives
    // preferred 350 at priority 0 and a LayoutElement gives preferred 200 at priority 1 with its
    // minimum unset, the result is 200 with the label's minimum.
    int minPri = INT_MIN, prefPri = INT_MIN, flexPri = INT_MIN;

    void Take(const LayoutValues& v, RectAxis axis) {
        const bool h = axis == RectAxis::Horizontal;
        Take(h ? v.minWidth : v.minHeight, v.priority, out.min, minPri);
        Take(h ? v.preferredWidth : v.preferredHeight, v.priority, out.preferred, prefPri);
        Take(h ? v.flexibleWidth : v.flexibleHeight, v.priority, out.flexible, flexPri);
    }
    Combined Result() const {
        Combined r = out;
        // Keeps preferred at or above min, which the std::clamp in SetChildrenAlongAxisImpl relies
        // on. A min of 120 with a preferred of 80 gives 120 for both.
        r.preferred = std::max(r.min, r.preferred);
        return r;
    }

private:
    static void Take(float value, int priority, float& slot, int& pri) {
        // A negative value means not given and must not claim the priority, or it would shut out a
        // lower source that does give one.
        if (value < 0) return;
        if (priority > pri) {
            pri = priority;
            slot = value;
        } else if (priority == pri && value > slot) {
            slot = value;
        }
    }
};

template <class Fn>
void ForEachLayoutInput(const RectTransform& rt, Fn&& fn) {
    for (const auto& entry : rt.Components().layoutSources) {
        const Component* c = entry.component;
        // The entry holds the component for its state and the source for its values. A disabled or
        // destroyed source adds nothing, as if it were not there.
        if (!c->enabled() || c->IsDestroyed()) continue;
        fn(entry.source->LayoutInput());
    }
}

// Combines the layout sources of an object on one axis.
Combined Combine(const RectTransform& rt, RectAxis axis) {
    Combiner k;
    ForEachLayoutInput(rt, [&](const LayoutValues& v) { k.Take(v, axis); });
    return k.Result();
}
Combined Combine(const SceneObject& object, RectAxis axis) {
    const RectTransform* rt = RectTransform::Of(object);
    // An object without a RectTransform counts as zero in all three sizes.
    return rt ? Combine(*rt, axis) : Combined{};
}

// Both axes from one look at each source (a nested group's input costs a
// walk over its own children).
std::pair<Combined, Combined> CombineBoth(const RectTransform& rt) {
    Combiner h, v;
    ForEachLayoutInput(rt, [&](const LayoutValues& in) {
        h.Take(in, RectAxis::Horizontal);
        v.Take(in, RectAxis::Vertical);
    });
    return {h.Result(), v.Result()};
}

bool IgnoresLayout(const RectTransform& rt) {
    // One enabled element with the flag is enough, whatever other elements on the object say.
    for (const LayoutElement* e : rt.Components().layoutElements)
        if (e->enabled() && !e->IsDestroyed() && e->ignoreLayout) return true;
    return false;
}

// Counts the ancestors, so a root object has depth 0. Pass sorts by this to reach parents before
// their children.
int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}
}  // namespace

float LayoutMinSize(const SceneObject& o, RectAxis axis) { return Combine(o, axis).min; }
float LayoutPreferredSize(const SceneObject& o, RectAxis axis) { return Combine(o, axis).preferred; }
float LayoutFlexibleSize(const SceneObject& o, RectAxis axis) { return Combine(o, axis).flexible; }

// ------------------------------------------------------------ LayoutElement

LayoutValues LayoutElement::LayoutInput() const {
    // Unset fields are passed on as -1, so the Combiner skips them and the object's other sources
    // still supply those values.
    LayoutValues v;
    v.minWidth = minWidth;
    v.minHeight = minHeight;
    v.preferredWidth = preferredWidth;
    v.preferredHeight = preferredHeight;
    v.flexibleWidth = flexibleWidth;
    v.flexibleHeight = flexibleHeight;
    v.priority = layoutPriority;
    return v;
}

bool IgnoresLayout(const SceneObject& object) {
    const RectTransform* rt = RectTransform::Of(object);
    return rt && IgnoresLayout(*rt);
}

// -------------------------------------------------------------- LayoutGroup

void LayoutGroup::OnEnable() {
    // A group that was disabled may still match its old signature although its children were moved
    // meanwhile. The flag makes the next pass place them regardless.
    dirty_ = true;
    world().Service<LayoutService>().Add(this);
}
// The service holds raw pointers, so the group has to be taken out of its list here.
void LayoutGroup::OnDisable() { world().Service<LayoutService>().Remove(this); }

// Built anew at each call, in child order. Inactive or destroyed children, those without a
// RectTransform and those that ignore layout take up no space and get no cell.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    out.reserve(sceneObject().children().size());
    for (const auto& ch : sceneObject().children()) {
        if (!ch->activeInHierarchy() || ch->IsDestroyed()) continue;
        RectTransform* rt = RectTransform::Of(*ch);
        if (!rt || IgnoresLayout(*rt)) continue;
        out.push_back(rt);
    }
    return out;
}

LayoutValues LayoutGroup::LayoutInput() const {
    // CalcAlongAxis fills only the fields of its own axis, so the two results are merged. The
    // priority stays 0, which lets a LayoutElement on the same object, 1 by default, override the
    // group.
    LayoutValues h, v, out;
    CalcAlongAxis(RectAxis::Horizontal, h);
    CalcAlongAxis(RectAxis::Vertical, v);
    out.minWidth = h.minWidth;
    out.preferredWidth = h.preferredWidth;
    out.flexibleWidth = h.flexibleWidth;
    out.minHeight = v.minHeight;
    out.preferredHeight = v.preferredHeight;
    out.flexibleHeight = v.flexibleHeight;
    return out;
}

float LayoutGroup::AlignmentOnAxis(RectAxis axis) const {
    // Relies on TextAnchor listing its values row by row, three to a row. MiddleRight is 5: 5 % 3
    // = 2 gives 1 across (right), 5 / 3 = 1 gives 0.5 down (middle).
    const int a = static_cast<int>(childAlignment);
    if (axis == RectAxis::Horizontal) return (a % 3) * 0.5f;
    return (a / 3) * 0.5f;
}

// Gives the distance from the left or top edge to the content, padding included. With a width of
// 300, padding of 10 on both sides and content of 200, the surplus is 80, so centred content
// starts at 10 + 40 = 50. Content that is too large makes the surplus negative: centred, it sticks
// out on both sides; at the upper left, it still starts at the padding.
float LayoutGroup::StartOffset(RectAxis axis, float requiredSpaceWithoutPadding) const {
    const RectTransform* rt = RectTransform::Of(sceneObject());
    const float available = rt ? Get(rt->size(), axis) : 0;
    const float required =
        requiredSpaceWithoutPadding + (axis == RectAxis::Horizontal ? padding.horizontal() : padding.vertical());
    const float surplus = available - required;
    return (axis == RectAxis::Horizontal ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float size,
                                    float scaleFactor) const {
    child.SetAnchors({0, 1}, {0, 1});  // first: the size is meant for these anchors
    // Only the given axis is changed; the other keeps its size until its own pass. The overload
    // called below reads the new size back from sizeDelta.
    Vec2 sd = child.sizeDelta();
    Set(sd, axis, size);
    child.SetSizeDelta(sd);
    SetChildAlongAxis(child, axis, pos, scaleFactor);
}

// Turns a distance from the parent's left or top edge into an anchored position, which refers to
// the pivot and grows upwards. A child 40 high with pivot 0.5 at pos 10 gets y = -10 - 20 = -30.
// Scaling happens around the pivot, so the pivot's share of the size is scaled too: 100 wide at
// scale 2 and pos 20 gives x = 20 + 100, and its drawn left edge is at 20.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, RectAxis axis, float pos, float scaleFactor) const {
    // Children whose size is not controlled come here directly, so the anchors are set here too.
    // With both anchors on one point, sizeDelta is the child's size.
    child.SetAnchors({0, 1}, {0, 1});
    const float size = Get(child.sizeDelta(), axis);
    Vec2 ap = child.anchoredPosition();
    const Vec2 piv = child.pivot();
    if (axis == RectAxis::Horizontal)
        ap.x = pos + size * piv.x * scaleFactor;
    else
        ap.y = -pos - size * (1 - piv.y) * scaleFactor;
    child.SetAnchoredPosition(ap);
}

// Derived groups start from this hash and mix in their own settings. A new setting has to be added
// to it, or changing it will not make an unforced pass place the children again.
uint64_t LayoutGroup::SettingsHash() const {
    uint64_t h = 1469598103934665603ULL;
    h = Mix(h, Bits(padding.left));
    h = Mix(h, Bits(padding.right));
    h = Mix(h, Bits(padding.top));
    h = Mix(h, Bits(padding.bottom));
    h = Mix(h, static_cast<uint64_t>(childAlignment));
    return h;
}

// Covers what placement reads: settings, own size, and the children with their order, sizes,
// pivots and scales. A child's anchored position is left out on purpose of the rule that a child
// moved by code stays put until some input changes.
uint64_t LayoutGroup::Signature() const {
    uint64_t h = SettingsHash();
    if (const RectTransform* rt = RectTransform::Of(sceneObject())) {
        h = Mix(h, Bits(rt->width()));
        h = Mix(h, Bits(rt->height()));
    }
    for (RectTransform* c : LayoutChildren()) {
        // The address serves only as identity: adding, removing or reordering children changes the
        // hash.
        h = Mix(h, reinterpret_cast<uintptr_t>(c));
        // The pair is horizontal then vertical, whatever the direction of the group.
        const auto [along, across] = CombineBoth(*c);
        for (const Combined& v : {along, across}) {
            h = Mix(h, Bits(v.min));
            h = Mix(h, Bits(v.preferred));
            h = Mix(h, Bits(v.flexible));
        }
        h = Mix(h, Bits(c->sizeDelta().x));
        h = Mix(h, Bits(c->sizeDelta().y));
        h = Mix(h, Bits(c->pivot().x));
        h = Mix(h, Bits(c->pivot().y));
        // Hashed even when the group does not use child scale, so animating a child's scale makes
        // the group place its children again.
        const Vec3 s = c->sceneObject().localScale();
        h = Mix(h, Bits(s.x));
        h = Mix(h, Bits(s.y));
    }
    return h;
}

// ------------------------------------------- Horizontal / Vertical groups

uint64_t HorizontalOrVerticalLayoutGroup::SettingsHash() const {
    uint64_t h = LayoutGroup::SettingsHash();
    h = Mix(h, Bits(spacing));
    // Gives each flag a bit of its own, so no two combinations produce the same number.
    h = Mix(h, (childForceExpandWidth ? 1u : 0u) | (childForceExpandHeight ? 2u : 0u) | (childControlWidth ? 4u : 0u) |
                   (childControlHeight ? 8u : 0u) | (childScaleWidth ? 16u : 0u) | (childScaleHeight ? 32u : 0u) |
                   (reverseArrangement ? 64u : 0u));
    return h;
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, RectAxis axis, bool control,
                                                 bool forceExpand, float& min, float& preferred,
                                                 float& flexible) const {
    // A child that keeps its own size has min equal to preferred, so its cell is not squeezed
    // below it.
    if (!control) {
        min = Get(child.sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        const Combined v = Combine(child, axis);
        min = v.min;
        preferred = v.preferred;
        flexible = v.flexible;
    }
    // Forced expansion also applies to children of fixed size: the cell grows, and the child is
    // aligned inside it.
    if (forceExpand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxisImpl(RectAxis axis, bool isVertical, LayoutValues& out) const {
    const bool h = axis == RectAxis::Horizontal;
    const float combinedPadding = h ? padding.horizontal() : padding.vertical();
    const bool control = h ? childControlWidth : childControlHeight;
    const bool useScale = h ? childScaleWidth : childScaleHeight;
    const bool forceExpand = h ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the group's direction: the width of a vertical group or the
    // height of a horizontal one. For a vertical group's width this is true ^ false = true, for
    // its height true ^ true = false.
    const bool alongOtherAxis = isVertical ^ (axis == RectAxis::Vertical);
    const auto children = LayoutChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, control, forceExpand, min, preferred, flexible);
        if (useScale) {
            const float s = Get(child->sceneObject().localScale(), axis);
            min *= s;
            preferred *= s;
            flexible *= s;
        }
        // Across the group the largest child decides; along it the children and the gaps add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, so the last is taken off again. Padding 10 + 10,
    // spacing 5 and children of 50 and 70 give 20 + 55 + 75 - 5 = 145. An empty group has no gap
    // to remove and reports its padding alone.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    if (h) {
        out.minWidth = totalMin;
        out.preferredWidth = totalPreferred;
        out.flexibleWidth = totalFlexible;
    } else {
        out.minHeight = totalMin;
        out.preferredHeight = totalPreferred;
        out.flexibleHeight = totalFlexible;
    }
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxisImpl(RectAxis axis, bool isVertical) {
    const RectTransform* self = RectTransform::Of(sceneObject());
    if (!self) return;
    const bool h = axis == RectAxis::Horizontal;
    const float size = Get(self->size(), axis);
    const bool control = h ? childControlWidth : childControlHeight;
    const bool useScale = h ? childScaleWidth : childScaleHeight;
    const bool forceExpand = h ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == RectAxis::Vertical);
    auto children = LayoutChildren();
    // Turns round only the local list; the totals do not depend on the order.
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    if (alongOtherAxis) {
        const float innerSize = size - (h ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            ChildSizes(*child, axis, control, forceExpand, min, preferred, flexible);
            const float scale = useScale ? Get(child->sceneObject().localScale(), axis) : 1.f;
            // A flexible child fills the inner size; another stops at its preferred size; neither
            // goes below its minimum. With an inner size of 280, min 50 and preferred 120, the
            // result is 280 if flexible, else 120. The upper bound is never below min, as
            // std::clamp requires.
            const float required = std::clamp(innerSize, min, flexible > 0 ? std::max(min, size) : preferred);
            const float start = StartOffset(axis, required * scale);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required, scale);
            } else {
                // The child keeps its size and is aligned within its cell: 100 wide in a cell of
                // 280, centred, it moves by 90.
                const float offsetInCell = (required - Get(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    LayoutValues total;
    CalcAlongAxisImpl(axis, isVertical, total);
    const float totalMin = h ? total.minWidth : total.minHeight;
    const float totalPreferred = h ? total.preferredWidth : total.preferredHeight;
    const float totalFlexible = h ? total.flexibleWidth : total.flexibleHeight;
    float pos = h ? padding.left : padding.top;
    float flexibleMultiplier = 0;
    // Space left over once the children have their preferred sizes. Without flexible children the
    // whole block is aligned; otherwise the space is shared by weight. A surplus of 100 with
    // weights 1 and 3 gives a multiplier of 25, so the children gain 25 and 75. The padding is
    // subtracted for StartOffset because that adds it itself.
    const float surplus = size - totalPreferred;
    if (surplus > 0) {
        if (totalFlexible == 0)
            pos = StartOffset(axis, totalPreferred - (h ? padding.horizontal() : padding.vertical()));
        else if (totalFlexible > 0)
            flexibleMultiplier = surplus / totalFlexible;
    }
    // Between the two totals the children shrink evenly from preferred towards min: totals of 100
    // and 200 in a size of 150 give 0.5. Below the minimum it stays 0 and the children overflow.
    // The test avoids dividing by zero when the totals are equal.
    float minMaxLerp = 0;
    if (totalMin != totalPreferred) minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.f, 1.f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, control, forceExpand, min, preferred, flexible);
        const float scale = useScale ? Get(child->sceneObject().localScale(), axis) : 1.f;
        float childSize = Lerp(min, preferred, minMaxLerp);
        childSize += flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize, scale);
        } else {
            const float offsetInCell = (childSize - Get(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell, scale);
        }
        // Advances by the scaled cell, not by the child, so a smaller child of fixed size does not
        // pull the next one closer.
        pos += childSize * scale + spacing;
    }
}

// ------------------------------------------------------------- Grid group

uint64_t GridLayoutGroup::SettingsHash() const {
    uint64_t h = LayoutGroup::SettingsHash();
    h = Mix(h, Bits(cellSize.x));
    h = Mix(h, Bits(cellSize.y));
    h = Mix(h, Bits(spacing.x));
    h = Mix(h, Bits(spacing.y));
    // The factors keep the three values apart: constraint stays below 4, and together with the
    // axis it stays below 16.
    h = Mix(h, static_cast<uint64_t>(startCorner) * 16 + static_cast<uint64_t>(startAxis) * 4 +
                   static_cast<uint64_t>(constraint));
    h = Mix(h, static_cast<uint64_t>(constraintCount));
    return h;
}

void GridLayoutGroup::CalcAlongAxis(RectAxis axis, LayoutValues& out) const {
    const int n = static_cast<int>(LayoutChildren().size());
    // At least 1, because it is used as a divisor below.
    const int count = std::max(1, constraintCount);
    if (axis == RectAxis::Horizontal) {
        int minColumns = 0, preferredColumns = 0;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = count;
        } else if (constraint == Constraint::FixedRowCount) {
            // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
            minColumns = preferredColumns = (n + count - 1) / count;
        } else {
            minColumns = 1;
            // Aims at a roughly square grid: 10 children prefer ceil(3.16) = 4 columns, while a
            // single column is the minimum.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        }
        out.minWidth = padding.horizontal() + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x;
        out.preferredWidth =
            padding.horizontal() + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x;
        // The grid asks for no share of spare space; its flexible size counts as not given.
        out.flexibleWidth = -1;
    } else {
        int minRows = 0;
        if (constraint == Constraint::FixedColumnCount) {
            minRows = (n + count - 1) / count;
        } else if (constraint == Constraint::FixedRowCount) {
            minRows = count;
        } else {
            const RectTransform* rt = RectTransform::Of(sceneObject());
            const float width = rt ? rt->width() : 0;
            // Rows depend on the current width, so it has to be settled before the height is asked
            // for. One spacing is added because the last column has no gap after it: 340 wide with
            // cells of 100 and gaps of 10 gives 350 / 110, so 3 columns, and 7 children need 3
            // rows. The 0.001 keeps an exact fit from being rounded down a column.
            const int cellCountX = std::max(
                1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                               std::max(0.001f, cellSize.x + spacing.x))));
            minRows = (n + cellCountX - 1) / cellCountX;
        }
        const float space = padding.vertical() + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
        out.minHeight = space;
        out.preferredHeight = space;
        out.flexibleHeight = -1;
    }
}

// The width pass sets only the cell sizes, so nested controllers further down already see them.
// Both coordinates are set in the height pass, when the grid's own width and height are known.
void GridLayoutGroup::SetChildren(RectAxis axis) {
    const auto children = LayoutChildren();
    if (axis == RectAxis::Horizontal) {
        for (RectTransform* c : children) {
            c->SetAnchors({0, 1}, {0, 1});
            c->SetSizeDelta(cellSize);
        }
        return;
    }
    const RectTransform* self = RectTransform::Of(sceneObject());
    if (!self) return;
    const int n = static_cast<int>(children.size());
    // Besides saving work, this keeps the std::clamp calls below valid, since their upper bound
    // must be at least 1.
    if (n == 0) return;
    const float width = self->width(), height = self->height();
    const int count = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = count;
        // 7 children in 3 columns take 7 / 3 + 1 = 3 rows; when they all fit in one row, the count
        // stays 1.
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = count;
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = cellSize.x + spacing.x <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                   (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor((height - padding.vertical() + spacing.y + 0.001f) /
                                                                   (cellSize.y + spacing.y))));
    }
    // The corner's low bit means right and its high bit means bottom, so LowerRight, 3, gives 1
    // and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    // cellsPerMainAxis is where a line wraps; actualX and actualY are the columns and rows really
    // used, so that a part-filled grid is aligned by its content. 5 children with room for 3 by 4
    // cells, filled row by row, use 3 columns and (5 + 2) / 3 = 2 rows.
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1, (n + cellsPerMainAxis - 1) / cellsPerMainAxis);
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1, (n + cellsPerMainAxis - 1) / cellsPerMainAxis);
    }
    // Leaves out the padding, which StartOffset adds. There is one gap fewer than there are cells.
    const Vec2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    const Vec2 start{StartOffset(RectAxis::Horizontal, required.x), StartOffset(RectAxis::Vertical, required.y)};
    for (int i = 0; i < n; ++i) {
        int posX, posY;
        if (startAxis == Axis::Horizontal) {
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrors within the used block: with 3 columns, column 0 becomes 2, so filling starts at
        // the right edge.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        // Sets the size again along with the position, so the cells are also right when a group is
        // placed in the height pass alone. The scale factor of 1 means that a child's scale is not
        // considered.
        SetChildAlongAxis(*children[static_cast<size_t>(i)], RectAxis::Horizontal,
                          start.x + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x, 1);
        SetChildAlongAxis(*children[static_cast<size_t>(i)], RectAxis::Vertical,
                          start.y + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y, 1);
    }
}

// ------------------------------------------------------- ContentSizeFitter

void ContentSizeFitter::OnEnable() { world().Service<LayoutService>().Add(this); }
void ContentSizeFitter::OnDisable() { world().Service<LayoutService>().Remove(this); }

void ContentSizeFitter::Apply(RectAxis axis) {
    const FitMode mode = axis == RectAxis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rt = RectTransform::Of(sceneObject());
    if (!rt) return;
    // Reads the sources on the fitter's own object, such as a group beside it. With no source
    // there the target is 0 and the rectangle collapses on this axis.
    const Combined v = Combine(sceneObject(), axis);
    const float target = mode == FitMode::MinSize ? v.min : v.preferred;
    // Differences within the tolerance are left alone, so rounding noise does not cause a write at
    // each pass.
    if (std::abs(Get(rt->size(), axis) - target) > 1e-4f) rt->SetSizeWithCurrentAnchors(axis, target);
}

// ----------------------------------------------------------- LayoutService

LayoutService::LayoutService(World& world) : world_(world) {}

void LayoutService::Add(LayoutGroup* g) {
    // A repeated Add changes nothing, so a controller runs once per axis in a pass.
    if (std::find(groups_.begin(), groups_.end(), g) == groups_.end()) groups_.push_back(g);
}
void LayoutService::Remove(LayoutGroup* g) { std::erase(groups_, g); }
void LayoutService::Add(ContentSizeFitter* f) {
    if (std::find(fitters_.begin(), fitters_.end(), f) == fitters_.end()) fitters_.push_back(f);
}
void LayoutService::Remove(ContentSizeFitter* f) { std::erase(fitters_, f); }

void LayoutService::Run(Phase, World&) { Pass(false, nullptr); }

void LayoutService::RebuildNow() { Pass(true, nullptr); }

// Forces the groups under root even if nothing changed. A pending screen change is still applied
// to the canvases of the whole world.
void LayoutService::ForceRebuildLayoutImmediate(RectTransform& root) { Pass(true, &root.sceneObject()); }

void LayoutService::Pass(bool force, const SceneObject* onlyUnder) {
    Screen& screen = ScreenOf(world_);
    // Comes before the early return, so canvases follow the screen even in a world without groups
    // or fitters. The stored revision limits this to once per change.
    if (screen.revision() != screenRevision_) {
        screenRevision_ = screen.revision();
        for (Canvas* c : world_.FindObjectsOfType<Canvas>()) c->FitToScreen();
    }
    if (groups_.empty() && fitters_.empty()) return;

    // Controllers in top-down order; on one object the fitter goes first.
    struct Entry {
        int depth;
        int kind;  // 0 fitter, 1 group
        size_t index;
        // Points to a fitter or a group; kind tells which, and the casts below rely on it.
        Component* c;
    };
    std::vector<Entry> order;
    order.reserve(groups_.size() + fitters_.size());
    for (size_t i = 0; i < fitters_.size(); ++i) {
        auto* f = fitters_[i];
        if (!f->IsActiveAndEnabled()) continue;
        if (onlyUnder && !f->sceneObject().IsChildOf(*onlyUnder)) continue;
        order.push_back({Depth(f->sceneObject()), 0, i, f});
    }
    for (size_t i = 0; i < groups_.size(); ++i) {
        auto* g = groups_[i];
        if (!g->IsActiveAndEnabled()) continue;
        if (onlyUnder && !g->sceneObject().IsChildOf(*onlyUnder)) continue;
        order.push_back({Depth(g->sceneObject()), 1, i, g});
    }
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        // A parent's size has to be final on an axis before its children are handled, and a fitter
        // has to size its object before a group there divides that size up.
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.kind < b.kind;
    });

    // All widths are done before the first height, because wrapped text and flexible grids derive
    // their height from their width.
    for (RectAxis axis : {RectAxis::Horizontal, RectAxis::Vertical}) {
        for (const Entry& e : order) {
            if (e.kind == 0) {
                static_cast<ContentSizeFitter*>(e.c)->Apply(axis);
                continue;
            }
            auto* g = static_cast<LayoutGroup*>(e.c);
            // Done before the signature and the placement read this rectangle, which a parent
            // earlier in the order may just have resized.
            if (RectTransform* rt = RectTransform::Of(g->sceneObject())) rt->Validate();
            if (axis == RectAxis::Horizontal) {
                // Decided in the width pass and kept for the height pass. The signature comes last
                // because it walks the children and their sources, and a forced or dirty group
                // does not need it.
                g->applyThisPass_ = force || g->dirty_ || g->Signature() != g->lastSignature_;
            } else if (!g->applyThisPass_) {
                const RectTransform* rt = RectTransform::Of(g->sceneObject());
                // Catches a group whose inputs were unchanged in the width pass but whose parent
                // or fitter has since given it a new height. It is then placed on the vertical
                // axis only.
                if (rt && rt->size() != g->lastSize_) g->applyThisPass_ = true;
            }
            if (g->applyThisPass_) g->SetChildren(axis);
        }
    }
    // A loop of its own, because placing children changes sizes that are part of the signature. A
    // signature taken before that would differ at the next pass and make the group place its
    // children again for no reason.
    for (const Entry& e : order) {
        if (e.kind != 1) continue;
        auto* g = static_cast<LayoutGroup*>(e.c);
        if (!g->applyThisPass_) continue;
        g->applyThisPass_ = false;
        g->dirty_ = false;
        g->lastSignature_ = g->Signature();
        if (const RectTransform* rt = RectTransform::Of(g->sceneObject())) g->lastSize_ = rt->size();
    }
}

}  // namespace engine
