#pragma once
// A scroll view that never runs out of items. The items placed in its
// content when it initialises become templates (deactivated); each is named
// after a template registered with Resources, from which copies are made
// (a child without such a template is left alone). Copies
// fill the frame in a fixed cycle, a copy is added at the end or at the
// start as the content nears either edge, and copies that have left the
// frame far enough are destroyed. The axis is abstract; the vertical case
// stacks items with the content's vertical layout group.
//
// Each frame does at most one of: add at the end, add at the start, remove
// what has scrolled out. Insertions and removals at the start move the
// content by the item's extent so the visible items stay in place; a drag
// in progress is restarted when that happens, so the pointer keeps its hold.

#include <vector>

#include "engine/ui/scroll_view.hpp"

namespace engine {

class InfiniteScroll : public ScrollRect {
public:
    // Initialise when created (else on the first frame).
    bool initOnAwake = true;

    bool initialised() const { return init_; }
    // The templates, the last active child of the content first.
    const std::vector<Handle<RectTransform>>& templates() const { return templates_; }
    int itemTypeStart() const { return itemTypeStart_; }
    int itemTypeEnd() const { return itemTypeEnd_; }
    Vec2 dragOffset() const { return dragOffset_; }

    // Takes the content's active children as templates and fills the frame.
    void Init();

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    // Extent of one item along the axis (spacing included).
    virtual float GetSize(RectTransform& item) const = 0;
    virtual float GetDimension(Vec2 v) const = 0;
    virtual Vec2 GetVector(float value) const = 0;
    // The item's position along the axis relative to the frame.
    virtual float GetPos(RectTransform& item) const = 0;
    virtual int OneOrMinusOne() const = 0;

    void Awake() override;
    void Update() override;

    RectTransform* Frame() const;
    RectTransform* Content() const { return content.Get(); }

private:
    RectTransform* Copy(int templateIndex);
    void AddAtEnd();
    void AddAtStart();
    int Next(int i) const;
    int Previous(int i) const;

    std::vector<Handle<RectTransform>> templates_;
    int itemTypeStart_ = 0, itemTypeEnd_ = 0;
    bool init_ = false;
    Vec2 dragOffset_{0, 0};
};

class InfiniteVerticalScroll final : public InfiniteScroll {
public:
    InfiniteVerticalScroll() {
        horizontal = false;
        vertical = true;
        movementType = MovementType::Unrestricted;
    }

protected:
    float GetSize(RectTransform& item) const override;
    float GetDimension(Vec2 v) const override { return v.y; }
    Vec2 GetVector(float value) const override { return {0, value}; }
    float GetPos(RectTransform& item) const override;
    int OneOrMinusOne() const override { return 1; }
};

}  // namespace engine
