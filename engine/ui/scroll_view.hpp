#pragma once
// Scroll views and the scroll-snap page view.
//
// ScrollRect moves its content (a child rectangle of the viewport) with the
// pointer, with inertia and an elastic, clamped or unrestricted boundary, in
// unscaled time, in LateUpdate. Its drag hooks are virtual so that carousels
// built on it can replace them. The normalised position is 0 at the left /
// bottom end of the content and 1 at the right / top end.
//
// PageView is a horizontal scroll view whose content children are pages as
// wide as the viewport; it snaps to whole pages, reports the start, every
// change and the end of a page change, and can go or jump to a page.

#include "engine/input/pointer_events.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // empty: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 60;  // canvas units per wheel step
    Delegate<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool dragging() const { return dragging_; }

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    // The viewport's rectangle transform (the own one when none is set).
    RectTransform* viewRect() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    struct Bounds {
        Vec2 min{0, 0}, max{0, 0};
        Vec2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;
    Vec2 LocalPointer(const PointerEventData& e) const;
    // The end of LateUpdate: tells onValueChanged when anything moved.
    void ReportChanges();

    Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    Vec2 prevPosition_{0, 0};
    Vec2 velocity_{0, 0};
    Vec2 pointerStart_{0, 0};
    Vec2 contentStart_{0, 0};
    bool dragging_ = false;
    bool scrolling_ = false;
    bool hasPrev_ = false;
};

class PageView : public ScrollRect {
public:
    PageView();

    int startingPage = 0;
    // How fast the content closes in on a page (share of the way per second,
    // as an exponential rate).
    float transitionSpeed = 10;
    // A release faster than this (canvas units per second), or a drag longer
    // than swipeFraction of a page, turns the page; otherwise the nearest
    // page is kept.
    float swipeVelocityThreshold = 300;
    float swipeFraction = 0.2f;
    Delegate<int> onPageChangeStarted;  // the page being left
    Delegate<int> onPageChanged;        // each time the nearest page changes
    Delegate<int> onPageChangeEnded;    // the page the view came to rest on

    int currentPage() const { return current_; }
    int pageCount() const;
    float pageWidth() const;
    // Slides to the page.
    void GoToPage(int page);
    void NextPage() { GoToPage(targetOrCurrent() + 1); }
    void PreviousPage() { GoToPage(targetOrCurrent() - 1); }
    // Shows the page at once.
    void JumpToPage(int page);
    bool IsMoving() const { return moving_; }
    // Sizes and places the pages side by side (done when it starts and when
    // the page count or the viewport width changes).
    void DistributePages();

    void OnBeginDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // A wheel step turns one page.
    void OnScroll(PointerEventData& e) override;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    int targetOrCurrent() const { return moving_ ? target_ : current_; }
    int NearestPage() const;
    float PageX(int page) const { return -static_cast<float>(page) * pageWidth(); }
    void Begin();
    int current_ = 0;
    int target_ = 0;
    bool moving_ = false;
    bool changeStarted_ = false;
    int distributedCount_ = -1;
    float distributedWidth_ = -1;
    float dragStartX_ = 0;
};

}  // namespace engine
