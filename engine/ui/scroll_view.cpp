/*
 * Moves a content rectangle under a viewport by drag, wheel, inertia and spring, and builds a page
 * snapper on top of that. UpdateBounds measures view and content in the viewport's local space,
 * and CalculateOffset turns those bounds into the shift that brings content back to its edges, so
 * bounds must be fresh before offsets are taken. Pointer handlers move the content directly, while
 * LateUpdate applies spring and inertia, samples the drag velocity and then reports changes.
 * PageView reuses the drag and its velocity, but replaces the motion after release with its own
 * slide towards a target page.
 */
#include "engine/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

namespace {
float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vec2& v, int axis, float f) { (axis == 0 ? v.x : v.y) = f; }

// Turns the distance past an edge into a smaller one that approaches viewSize but does not reach
// it, keeping the sign. With a view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float s = overStretching < 0 ? -1.f : 1.f;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * s;
}

// Critically damped spring step towards target. The caller keeps velocity between frames, as it is
// both read and updated here.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // A cheap approximation of exp(-x) that stays between 0 and 1 for non-negative x, so long
    // frames do not blow up.
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step has passed the target: it then stops there with zero velocity instead of
    // swinging back.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0;
    }
    return output;
}
}  // namespace

// -------------------------------------------------------------- ScrollRect

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return RectTransform::Of(sceneObject());
}

void ScrollRect::OnEnable() {
    // Makes the next ReportChanges record a baseline without calling the listeners.
    hasPrev_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::OnDisable() {
    // With the flag cleared, further OnDrag calls are ignored until a new OnBeginDrag.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::UpdateBounds() {
    RectTransform* vr = viewRect();
    if (!vr) return;
    const Rect v = vr->rect();
    viewBounds_ = {v.min(), v.max()};
    RectTransform* c = content.Get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // Going through world corners takes the content's scale and rotation into account; the result
    // is the axis-aligned box around them in view space.
    const auto corners = c->WorldCorners();
    Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 mx{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const Vec3& w : corners) {
        const Vec2 p = vr->WorldToLocal(w.xy());
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by the
    // content's pivot.
    Vec2 size = mx - mn;
    Vec2 centre = (mn + mx) * 0.5f;
    const Vec2 excess = viewBounds_.size() - size;
    const Vec2 pivot = c->pivot();
    // Widening keeps the pivot's side in place. For a view of -100 to 100 and content of -100 to 0
    // with pivot 0, the centre moves from -50 to 0 and the box becomes -100 to 100, so no
    // correction is asked for.
    if (excess.x > 0) {
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewBounds_.size().x;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewBounds_.size().y;
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the shift that would bring the content back to the view's edges after a move by delta,
// or zero where it still covers the view. For a view of 0 to 100 and content of 0 to 300, a delta
// of 20 opens a gap on the left and gives -20, while -250 leaves the right edge at 50 and gives
// 50.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 mn = contentBounds_.min, mx = contentBounds_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = viewBounds_.max.x - mx.x;
        const float minOffset = viewBounds_.min.x - mn.x;
        // The small tolerance keeps rounding noise from counting as a gap, which would keep the
        // spring in LateUpdate working at rest.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = viewBounds_.max.y - mx.y;
        const float minOffset = viewBounds_.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vec2 now = c->anchoredPosition();
    // A disabled axis keeps its present value, whatever the caller computed for it.
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (p != now) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

// The pointer is measured against the viewport and not the content, because the content moves
// during the drag and would shift its own reference.
Vec2 ScrollRect::LocalPointer(const PointerEventData& e) const {
    RectTransform* vr = viewRect();
    if (!vr) return {0, 0};
    const Vec3 w = ScreenToWorldPoint(world(), {e.position.x, e.position.y, 0});
    return vr->WorldToLocal(w.xy());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content) return;
    UpdateBounds();
    // Both starting points are stored so that OnDrag can work from the total pointer movement;
    // adding up steps would accumulate the rubber band's reduction.
    pointerStart_ = LocalPointer(e);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !IsActiveAndEnabled() || !content) return;
    UpdateBounds();
    const Vec2 delta = LocalPointer(e) - pointerStart_;
    Vec2 position = contentStart_ + delta;
    // The bounds describe the content where it is now, so the offset needs the move from there and
    // not from the drag's start.
    const Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // Adding offset has put the content exactly on the edge. Subtracting the damped distance lets
    // it pass the edge by that much.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity is left as it is, so LateUpdate can coast on from it.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vec2 delta = e.scrollDelta;
    delta.y *= -1;
    // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel also
    // scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may pass the edge here and is pulled back by LateUpdate.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    scrolling_ = true;
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    UpdateBounds();
    const float dt = world().time().unscaledDeltaTime;
    const Vec2 offset = CalculateOffset({0, 0});
    if (!dragging_ && (offset != Vec2{0, 0} || velocity_ != Vec2{0, 0}) && dt > 0) {
        Vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                float speed = Axis(velocity_, axis);
                // A wheel step in this frame triples the smoothing time, which softens the spring
                // against the scroll.
                const float smooth = elasticity * (scrolling_ ? 3.f : 1.f);
                SetAxis(position, axis,
                        SmoothDamp(Axis(c->anchoredPosition(), axis), Axis(c->anchoredPosition(), axis) + Axis(offset, axis),
                                   speed, smooth, dt));
                if (std::abs(speed) < 1) speed = 0;
                SetAxis(velocity_, axis, speed);
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 falls to 135 after one second. Speeds under 1 become 0 so
                // that the motion ends.
                float v = Axis(velocity_, axis) * std::pow(decelerationRate, dt);
                if (std::abs(v) < 1) v = 0;
                SetAxis(velocity_, axis, v);
                SetAxis(position, axis, Axis(position, axis) + v * dt);
            } else {
                SetAxis(velocity_, axis, 0);
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    // Blends towards the speed of this frame, by about a sixth at 60 frames per second, so holding
    // still before release lets the velocity fade. This has to precede ReportChanges, which
    // overwrites prevPosition_.
    if (dragging_ && inertia && dt > 0) {
        const Vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = {Lerp(velocity_.x, newVelocity.x, std::min(1.f, dt * 10)),
                     Lerp(velocity_.y, newVelocity.y, std::min(1.f, dt * 10))};
    }
    ReportChanges();
    scrolling_ = false;
}

void ScrollRect::ReportChanges() {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vec2 pos = c->anchoredPosition();
    const bool changed = !hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
                         pos != prevPosition_;
    // The state is saved before listeners run, so a move made by one of them counts as a change on
    // the next call.
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = pos;
    const bool first = !hasPrev_;
    hasPrev_ = true;
    if (changed && !first) onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::Normalized(int axis) const {
    const float contentSize = Axis(contentBounds_.size(), axis);
    const float viewSize = Axis(viewBounds_.size(), axis);
    const float viewMin = Axis(viewBounds_.min, axis), contentMin = Axis(contentBounds_.min, axis);
    // Nothing is hidden when the sizes match, so the division is skipped and the result is one end
    // or the other.
    if (std::abs(contentSize - viewSize) < 1e-4f) return viewMin > contentMin ? 1.f : 0.f;
    // With 200 units hidden and the content starting 50 below the view's minimum, this gives 0.25.
    // Content pulled past an edge gives values outside 0 to 1.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

Vec2 ScrollRect::normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

float ScrollRect::horizontalNormalizedPosition() const {
    const_cast<ScrollRect*>(this)->UpdateBounds();
    return Normalized(0);
}

float ScrollRect::verticalNormalizedPosition() const {
    const_cast<ScrollRect*>(this)->UpdateBounds();
    return Normalized(1);
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    // Pending layout has to be applied first, otherwise the hidden length would come from an
    // outdated content size.
    world().Service<LayoutService>().Run(Phase::Layout, world());
    UpdateBounds();
    const float hidden = Axis(contentBounds_.size(), axis) - Axis(viewBounds_.size(), axis);
    // The inverse of Normalized: 0.25 of 200 hidden units puts the content's minimum 50 below the
    // view's. The value is not clamped.
    const float contentMinTarget = Axis(viewBounds_.min, axis) - value * hidden;
    Vec3 lp = c->sceneObject().localPosition();
    const float current = axis == 0 ? lp.x : lp.y;
    const float next = current + contentMinTarget - Axis(contentBounds_.min, axis);
    if (std::abs(current - next) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = next;
        c->sceneObject().SetLocalPosition(lp);
        SetAxis(velocity_, axis, 0);
        UpdateBounds();
    }
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

// ---------------------------------------------------------------- PageView

PageView::PageView() {
    horizontal = true;
    vertical = false;
    inertia = true;  // for the release velocity; the page view moves itself
    movementType = MovementType::Elastic;
}

// Uses the same filter as the loop in DistributePages, so that page numbers and positions agree.
int PageView::pageCount() const {
    const RectTransform* c = content.Get();
    if (!c) return 0;
    int n = 0;
    for (const auto& ch : c->sceneObject().children())
        if (!ch->IsDestroyed() && RectTransform::Of(*ch)) ++n;
    return n;
}

float PageView::pageWidth() const {
    const RectTransform* v = viewRect();
    return v ? v->width() : 0;
}

void PageView::DistributePages() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float w = pageWidth();
    const int n = pageCount();
    if (n == distributedCount_ && w == distributedWidth_) return;
    distributedCount_ = n;
    distributedWidth_ = w;
    c->SetAnchors({0, 0}, {0, 1});
    // With the pivot on the left edge, page i is in view when the content's x is -i times the page
    // width, which is what PageX returns.
    c->SetPivot({0, 0.5f});
    c->SetSizeDelta({w * static_cast<float>(n), 0});
    int i = 0;
    for (const auto& ch : c->sceneObject().children()) {
        RectTransform* rt = RectTransform::Of(*ch);
        if (!rt || ch->IsDestroyed()) continue;
        rt->SetAnchors({0, 0}, {0, 1});
        rt->SetSizeDelta({w, 0});
        // Adding the pivot's share puts the page's left edge at i * w: page 2 of width 400 with
        // pivot 0.5 is placed at 1000 and starts at 800.
        rt->SetAnchoredPosition({static_cast<float>(i) * w + w * rt->pivot().x, 0});
        ++i;
    }
    const int page = std::clamp(moving_ ? target_ : current_, 0, std::max(0, n - 1));
    // A drag or slide in progress keeps its position; at rest the content is realigned, since a
    // new width moves the pages.
    if (!moving_ && !dragging_) {
        Vec2 p = c->anchoredPosition();
        p.x = PageX(page);
        c->SetAnchoredPosition(p);
    }
}

void PageView::Start() {
    // Forces a full placement even if the count and width were already handled.
    distributedCount_ = -1;
    DistributePages();
    const int n = pageCount();
    current_ = n > 0 ? std::clamp(startingPage, 0, n - 1) : 0;
    if (RectTransform* c = content.Get()) {
        Vec2 p = c->anchoredPosition();
        p.x = PageX(current_);
        c->SetAnchoredPosition(p);
    }
    UpdateBounds();
}

int PageView::NearestPage() const {
    const RectTransform* c = content.Get();
    const int n = pageCount();
    const float w = pageWidth();
    if (!c || n == 0 || w <= 0) return 0;
    // Rounds to the closest page: x = -620 with width 400 is 1.55, so page 2. The clamp covers
    // content pulled past the ends.
    const int p = static_cast<int>(std::lround(-c->anchoredPosition().x / w));
    return std::clamp(p, 0, n - 1);
}

// Opens a page change once: a drag followed by its slide, or a new target on the way, stays one
// change until changeStarted_ is cleared.
void PageView::Begin() {
    if (changeStarted_) return;
    changeStarted_ = true;
    onPageChangeStarted.Invoke(current_);
}

void PageView::GoToPage(int page) {
    const int n = pageCount();
    if (n == 0) return;
    DistributePages();
    // Going to the current page still slides and reports a start and an end, as after a drag that
    // falls back.
    target_ = std::clamp(page, 0, n - 1);
    Begin();
    moving_ = true;
    velocity_ = {0, 0};
}

void PageView::JumpToPage(int page) {
    const int n = pageCount();
    if (n == 0) return;
    DistributePages();
    page = std::clamp(page, 0, n - 1);
    moving_ = false;
    velocity_ = {0, 0};
    if (RectTransform* c = content.Get()) {
        Vec2 p = c->anchoredPosition();
        p.x = PageX(page);
        c->SetAnchoredPosition(p);
    }
    UpdateBounds();
    // Nothing to report when already at rest on the page. If a drag or slide had opened a change,
    // the jump goes on to close it.
    if (page == current_ && !changeStarted_) return;
    Begin();
    if (page != current_) {
        current_ = page;
        onPageChanged.Invoke(current_);
    }
    changeStarted_ = false;
    onPageChangeEnded.Invoke(current_);
}

void PageView::OnBeginDrag(PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    // The base class may refuse the drag, and dragging_ tells whether it did.
    if (!dragging_) return;
    moving_ = false;
    target_ = current_;
    dragStartX_ = content->anchoredPosition().x;
    Begin();
}

void PageView::OnEndDrag(PointerEventData& e) {
    // Read before the base call clears it, so the end of a refused drag turns no page.
    const bool was = dragging_;
    ScrollRect::OnEndDrag(e);
    if (!was || !content) return;
    const float w = pageWidth();
    const float dx = content->anchoredPosition().x - dragStartX_;
    const int startPage = static_cast<int>(std::lround(-dragStartX_ / std::max(1.f, w)));
    int page = startPage;
    // The order matters: past half a page the nearest page wins, then a fast release turns one
    // page, then a slow drag beyond swipeFraction. Content moving left means the next page. At
    // width 400, a slow drag of -100 from page 1 exceeds 80 and goes to page 2, while -50 returns
    // to page 1.
    if (std::abs(dx) > w * 0.5f)
        page = NearestPage();
    else if (std::abs(velocity_.x) > swipeVelocityThreshold)
        page = startPage + (velocity_.x < 0 ? 1 : -1);
    else if (std::abs(dx) > w * swipeFraction)
        page = startPage + (dx < 0 ? 1 : -1);
    GoToPage(page);
}

void PageView::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || dragging_) return;
    const float step = std::abs(e.scrollDelta.x) > std::abs(e.scrollDelta.y) ? e.scrollDelta.x : -e.scrollDelta.y;
    if (step > 0)
        NextPage();
    else if (step < 0)
        PreviousPage();
}

void PageView::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    DistributePages();
    if (dragging_) {
        ScrollRect::LateUpdate();
    } else if (moving_) {
        UpdateBounds();
        const float dt = world().time().unscaledDeltaTime;
        Vec2 p = c->anchoredPosition();
        const float target = PageX(target_);
        // The share of the remaining way covered in this frame, about 15% at rate 10 and 60 frames
        // per second, independent of how time is split into frames.
        const float a = 1 - std::exp(-transitionSpeed * std::max(0.f, dt));
        float x = p.x + (target - p.x) * a;
        // The exponential approach would not arrive by itself, so the last half unit is skipped.
        if (std::abs(target - x) < 0.5f) {
            x = target;
            moving_ = false;
        }
        p.x = x;
        c->SetAnchoredPosition(p);
        UpdateBounds();
        velocity_ = {0, 0};
        ReportChanges();
    } else {
        UpdateBounds();
        ReportChanges();
    }
    // At rest the target is taken as the page, so rounding of the position plays no part.
    const int nearest = moving_ || dragging_ ? NearestPage() : target_;
    if (!moving_ && !dragging_ && changeStarted_) {
        if (nearest != current_) {
            current_ = nearest;
            onPageChanged.Invoke(current_);
        }
        // Cleared before the call so that a listener can start the next change from it.
        changeStarted_ = false;
        onPageChangeEnded.Invoke(current_);
    } else if ((moving_ || dragging_) && nearest != current_) {
        current_ = nearest;
        onPageChanged.Invoke(current_);
    }
}

}  // namespace engine
