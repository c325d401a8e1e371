/*
 * Keeps a few children circling under a ScrollRect's content, so a short strip scrolls without
 * end. Init collects the children and subscribes OnScroll to the scroll view; the first position
 * change records their spacing and turns the layout off, and from then on a child beyond half the
 * strip's length is shifted by one full strip. Update works beside this every frame: once a drag
 * has ended and the speed is under a limit, it picks a resting place for the content. The drag
 * handlers leave the flags that Update reads. The card variants replace OnScroll and Update but
 * share the set-up and MoveChild.
 */
#include "lobby/infinite_scroll.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/ui/layout.hpp"
#include "lobby/table_boards.hpp"

namespace Lobby::Ui {

namespace {

float Distance2(engine::Vec2 a, engine::Vec2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

engine::Vec2 Lerp(engine::Vec2 a, engine::Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Nearest integer, ties to the even one.
float RoundEven(float v) { return std::nearbyint(v); }

}  // namespace

engine::Graphic* CardDarkener(engine::SceneObject& card) {
    auto* d = card.GetChild(1);
    return d ? d->GetComponent<engine::Graphic>() : nullptr;
}

// ------------------------------------------------------------------- base

void UI_InfiniteScroll::Awake() {
    // With InitByUser set, nothing is subscribed and ready_ stays false until the owner calls Init
    // itself, for instance after filling the content.
    if (!InitByUser) Init();
}

// The subscribed lambda captures this, so it has to be removed before the component goes. The
// scroll view may already be gone, hence the handle test.
void UI_InfiniteScroll::OnDestroy() {
    if (auto* s = _scrollRect.Get(); s && scrollSubscription_) s->onValueChanged.Remove(scrollSubscription_);
}

engine::RectTransform* UI_InfiniteScroll::Content() const {
    auto* s = _scrollRect.Get();
    return s ? s->content.Get() : nullptr;
}

void UI_InfiniteScroll::Init() {
    _scrollRect = sceneObject().GetComponentHandle<engine::ScrollRect>();
    auto* scroll = _scrollRect.Get();
    if (!scroll) {
        spdlog::error("UI_InfiniteScroll => No ScrollRect component found");
        return;
    }
    // Init can run again when the children change; the id test keeps OnScroll from being
    // subscribed twice, which would wrap and report cards twice.
    if (!scrollSubscription_) scrollSubscription_ = scroll->onValueChanged.Add([this](engine::Vec2 p) { OnScroll(p); });
    // Clamped or elastic movement would hold the content at its bounds, but this strip has no end
    // to stop at.
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    items.clear();
    auto* content = Content();
    if (content) {
        for (auto& child : content->sceneObject().children())
            if (auto* rt = engine::RectTransform::Of(*child)) items.push_back(rt->HandleAs<engine::RectTransform>());
    }
    _isVertical = scroll->vertical;
    _isHorizontal = scroll->horizontal;
    if (_isVertical && _isHorizontal)
        spdlog::error(
            "UI_InfiniteScroll doesn't support scrolling in both directions, plase choose one direction (horizontal or "
            "vertical)");
    // Counts all children, while items holds just those with a RectTransform; the strip length
    // used for wrapping comes from this count.
    _itemCount = content ? content->sceneObject().ChildCount() : 0;
    refScrollRect = _scrollRect;
    // Two children are the minimum because the spacing is measured between the first two. While
    // this is false, OnScroll returns at once and nothing wraps.
    ready_ = content && !(_isVertical && _isHorizontal) && _itemCount >= 2;
}

// Has to run while the layout's placement is still intact, so the OnScroll versions call it before
// they move a child. Five children 300 apart give an offset of 300 and a margin of 750, half of
// the 1500-unit strip.
void UI_InfiniteScroll::DisableGridComponents() {
    if (_hasDisabledGridComponents || items.size() < 2) return;
    auto* a = items[0].Get();
    auto* b = items[1].Get();
    if (!a || !b) return;
    // UI y grows upwards, so first minus second is positive for a list running from top to bottom;
    // x is subtracted the other way round for the same reason.
    if (_isVertical) _recordOffsetY = a->anchoredPosition().y - b->anchoredPosition().y;
    if (_isHorizontal) _recordOffsetX = b->anchoredPosition().x - a->anchoredPosition().x;
    _disableMarginX = _recordOffsetX * static_cast<float>(_itemCount) / 2;
    _disableMarginY = _recordOffsetY * static_cast<float>(_itemCount) / 2;
    if (auto* content = Content()) {
        // An active layout group would put the children back in their slots at its next rebuild
        // and undo the shifts made by MoveChild.
        for (auto* g : content->sceneObject().GetComponents<engine::LayoutGroup>()) g->SetEnabled(false);
        for (auto* f : content->sceneObject().GetComponents<engine::ContentSizeFitter>()) f->SetEnabled(false);
    }
    _hasDisabledGridComponents = true;
}

float UI_InfiniteScroll::ViewX(const engine::RectTransform& child) const {
    return sceneObject().InverseTransformPoint(child.sceneObject().position()).x;
}

float UI_InfiniteScroll::ViewY(const engine::RectTransform& child) const {
    return sceneObject().InverseTransformPoint(child.sceneObject().position()).y;
}

// Shifts the child and rotates the sibling order to match, so that the order keeps following the
// positions. The sibling moved is the outermost one, last or first, which relies on the wrapping
// child being at that end. The items list keeps its original order.
void UI_InfiniteScroll::MoveChild(engine::RectTransform& child, engine::Vec2 delta, bool toFront) {
    child.SetAnchoredPosition(child.anchoredPosition() + delta);
    auto* content = Content();
    if (!content || content->sceneObject().ChildCount() == 0) return;
    auto& c = content->sceneObject();
    if (toFront)
        c.GetChild(c.ChildCount() - 1)->SetAsFirstSibling();
    else
        c.GetChild(0)->SetAsLastSibling();
}

float UI_InfiniteScroll::VelocityX() const {
    auto* s = refScrollRect.Get();
    return s ? s->velocity().x : 0.f;
}

void UI_InfiniteScroll::OnScroll(engine::Vec2) {
    if (!ready_) return;
    DisableGridComponents();
    const float shiftX = static_cast<float>(_itemCount) * _recordOffsetX;
    const float shiftY = static_cast<float>(_itemCount) * _recordOffsetY;
    for (auto& h : items) {
        auto* child = h.Get();
        if (!child) continue;
        if (_isHorizontal) {
            const float p = ViewX(*child);
            // With a margin of 750 and _treshold 60, a child at 811 goes to -689, and one at -751
            // goes to 749. Either must then travel about 61 units further before it wraps back, so
            // it does not flicker at the edge.
            if (p > _disableMarginX + _treshold)
                MoveChild(*child, {-shiftX, 0}, true);
            else if (p < -_disableMarginX)
                MoveChild(*child, {shiftX, 0}, false);
        }
        if (_isVertical) {
            const float p = ViewY(*child);
            if (p > _disableMarginY + _treshold)
                MoveChild(*child, {0, -shiftY}, true);
            else if (p < -_disableMarginY)
                MoveChild(*child, {0, shiftY}, false);
        }
    }
}

void UI_InfiniteScroll::Update() {
    auto* content = Content();
    if (!content) return;
    if (isLerping) {
        const engine::Vec2 at = content->anchoredPosition();
        const engine::Vec2 target{targetPosition.x, targetPosition.y};
        if (Distance2(at, target) < 0.2f) {
            const float x = std::trunc(content->sceneObject().localPosition().x / 640.f) * 640.f;
            content->SetAnchoredPosition({x - content->sceneObject().localPosition().x + at.x, at.y});
            isLerping = false;
        } else {
            // Covers a fifth of the remaining distance per frame: 100 units left become 80, then
            // 64. The approach never lands exactly, which is why a distance under 0.2 counts as
            // arrival.
            content->SetAnchoredPosition(Lerp(at, target, 0.2f));
        }
    }
    const float vx = VelocityX();
    // justRetrieved starts true and is cleared by OnEndDrag, so nothing snaps before the first
    // drag and each release yields at most one snap.
    if (_pointerDown || justRetrieved || vx == 0.01f || std::isnan(vx)) return;
    if (std::abs(vx) > 0 && std::abs(vx) < static_cast<float>(SwipeVelocityThreshold)) {
        justRetrieved = true;
        // Content at 900 gives 1.41, rounds to 1 and glides to 640; at 1000 it gives 1.56 and
        // glides to 1280. A tie such as 320 goes to the even step, 0.
        const float x = RoundEven(content->sceneObject().localPosition().x / 640.f) * 640.f;
        targetPosition = {x, content->anchoredPosition().y, 0};
        isLerping = true;
        // The glide moves the content from here on.
        if (auto* s = refScrollRect.Get()) s->StopMovement();
    }
}

void UI_InfiniteScroll::OnBeginDrag(engine::PointerEventData&) {
    // Update moves a running glide before it looks at _pointerDown, so the glide must be cancelled
    // here or it would pull against the finger.
    isLerping = false;
    _pointerDown = true;
}

void UI_InfiniteScroll::OnEndDrag(engine::PointerEventData&) {
    _pointerDown = false;
    justRetrieved = false;
}

void UI_InfiniteScroll::OnDrag(engine::PointerEventData&) {}

// -------------------------------------------------------- table cards (new)

int UI_NewTableBoardInfinityScroll::TargetPage(float x, float D) {
    const float t = x / kPage;
    // Truncation goes towards zero, so between pages this is the page on the side nearer zero;
    // negative x therefore needs n - 1 to reach the page further left.
    const int n = static_cast<int>(std::trunc(t));
    // Between two pages this yields the right-hand one: t = -0.22 becomes 0.28 and rounds to 0.
    const int r = static_cast<int>(RoundEven(t + 0.5f));
    const float H = kMediumSwipe;
    // Negative D is a swipe to the right. From page 0, a 300-unit swipe leaves x = 300 and returns
    // 1, while 100 units return 0, back to the start. Beyond a full page the content has already
    // passed a page, so no extra one is added: x = 1500 gives 1.
    if (D < 0) {
        const float a = std::abs(D);
        const bool medium = a >= H && a <= kPage;
        if (medium) return x >= 0 ? n + 1 : n;
        return x >= 0 ? n : n - 1;
    }
    // The mirror case, a swipe to the left: x = -300 with D = 300 has r = 0 and returns -1.
    if (D >= H && D <= kPage) return r - 1;
    return r;
}

// Cards within half the margin of the centre stay bright; beyond that alpha rises by 1/400 per
// unit up to 0.7. With m = 750 a card at 575 is 200 past the bright band and gets 0.5.
float UI_NewTableBoardInfinityScroll::DarknessAt(float p, float m) {
    float alpha = 0;
    if (p < -m / 2)
        alpha = std::abs(p + m / 2) / 400.f;
    else if (p > m / 2)
        alpha = (p - m / 2) / 400.f;
    return std::min(alpha, 0.7f);
}

void UI_NewTableBoardInfinityScroll::Init() {
    UI_InfiniteScroll::Init();
    if (items.size() > 1)
        if (auto* second = items[1].Get()) widthOfTableBoard = second->width();
    halfWidthOfTableBoard = kMediumSwipe;
    // On a first Init the margin is still zero, so darkening starts right at the centre: a card
    // 100 units away gets 0.25 until the first scroll sets the margin.
    if (_scrollRect)
        for (size_t i = 0; i < items.size(); ++i) Darken(static_cast<int>(i));
}

void UI_NewTableBoardInfinityScroll::Darken(int i) {
    if (i < 0 || static_cast<size_t>(i) >= items.size()) return;
    auto* card = items[static_cast<size_t>(i)].Get();
    if (!card) return;
    if (auto* d = CardDarkener(card->sceneObject())) d->SetAlpha(DarknessAt(ViewX(*card), _disableMarginX));
}

void UI_NewTableBoardInfinityScroll::OnBeginDrag(engine::PointerEventData& e) {
    startMouseX = e.position.x;
    _pointerDown2 = true;
    isLerping = false;
}

void UI_NewTableBoardInfinityScroll::OnEndDrag(engine::PointerEventData& e) {
    endMouseX = e.position.x;
    // Positive when the pointer moved left: from 900 to 600 gives 300, which TargetPage treats as
    // a medium swipe.
    difference = startMouseX - endMouseX;
    _pointerDown2 = false;
    justRetrieved = false;
}

void UI_NewTableBoardInfinityScroll::OnDrag(engine::PointerEventData&) {}

void UI_NewTableBoardInfinityScroll::OnScroll(engine::Vec2) {
    if (!ready()) return;
    DisableGridComponents();
    if (!_isHorizontal) return;
    const float shift = static_cast<float>(_itemCount) * _recordOffsetX;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* child = items[i].Get();
        if (!child) continue;
        const float p = ViewX(*child);
        // Three cards 1368 apart have a margin of 2052, so a card at 2053 moves by 4104 to -2051,
        // just inside the other edge. Unlike the base, no _treshold is added.
        if (p > _disableMarginX) {
            MoveChild(*child, {-shift, 0}, true);
            if (auto* d = TableBoardsDisplayer::instance()) d->UpdateTableBoardsData(-1);
        } else if (p < -_disableMarginX) {
            spdlog::debug("PASSING THROUGH");
            MoveChild(*child, {shift, 0}, false);
            if (auto* d = TableBoardsDisplayer::instance()) d->UpdateTableBoardsData(+1);
        }
        // Comes after the wrap because the alpha depends on where the card ended up.
        Darken(static_cast<int>(i));
    }
}

void UI_NewTableBoardInfinityScroll::Update() {
    auto* content = Content();
    if (!content) return;
    if (isLerping) {
        const engine::Vec2 at = content->anchoredPosition();
        const engine::Vec2 target{targetPosition.x, targetPosition.y};
        if (Distance2(at, target) < 0.2f) {
            spdlog::debug("LERP HAS ENDED");
            isLerping = false;
        } else {
            content->SetAnchoredPosition(Lerp(at, target, 0.1f));
        }
    }
    if (_pointerDown2 || justRetrieved) return;
    const float vx = std::abs(VelocityX());
    // The limit of 13000 lets almost any release snap without waiting for the swipe to slow down.
    // Written as a negation, the test also turns away a NaN velocity.
    if (!(vx > 0 && vx < static_cast<float>(SwipeVelocityThreshold2))) return;
    justRetrieved = true;
    const int page = TargetPage(content->sceneObject().localPosition().x, difference);
    targetPosition = {static_cast<float>(page) * kPage, content->anchoredPosition().y, 0};
    isLerping = true;
    if (auto* s = refScrollRect.Get()) s->StopMovement();
}

// ---------------------------------------------------- table cards (simple)

void UI_TableBoardDisplayerInfiniteScroll::OnBeginDrag(engine::PointerEventData&) { _pointerDown2 = true; }

void UI_TableBoardDisplayerInfiniteScroll::OnEndDrag(engine::PointerEventData&) { _pointerDown2 = false; }

// Reports wraps to the table list like the paging variant, but keeps the base's _treshold on the
// right side. A vertical strip uses the base's wrapping and reports nothing.
void UI_TableBoardDisplayerInfiniteScroll::OnScroll(engine::Vec2 position) {
    if (!ready()) return;
    DisableGridComponents();
    if (_isVertical) {
        UI_InfiniteScroll::OnScroll(position);
        return;
    }
    const float shift = static_cast<float>(_itemCount) * _recordOffsetX;
    for (auto& h : items) {
        auto* child = h.Get();
        if (!child) continue;
        const float p = ViewX(*child);
        if (p > _disableMarginX + _treshold) {
            MoveChild(*child, {-shift, 0}, true);
            if (auto* d = TableBoardsDisplayer::instance()) d->UpdateTableBoardsData(-1);
        } else if (p < -_disableMarginX) {
            MoveChild(*child, {shift, 0}, false);
            if (auto* d = TableBoardsDisplayer::instance()) d->UpdateTableBoardsData(+1);
        }
        if (auto* dk = CardDarkener(child->sceneObject()))
            dk->SetAlpha(UI_NewTableBoardInfinityScroll::DarknessAt(ViewX(*child), _disableMarginX));
    }
}

// Sets the position in one step instead of gliding. No justRetrieved latch is consulted, so it
// repeats on every frame in which the pointer is up and the speed lies between 0 and 200.
void UI_TableBoardDisplayerInfiniteScroll::Update() {
    auto* content = Content();
    if (!content || _pointerDown2) return;
    const float vx = VelocityX();
    if (vx == 0.01f || std::isnan(vx)) return;
    const float a = std::abs(vx);
    if (!(a > 0 && a < static_cast<float>(SwipeVelocityThreshold2))) return;
    auto& c = content->sceneObject();
    if (c.ChildCount() < 2) return;
    auto p = c.localPosition();
    p.x = c.GetChild(1)->localPosition().x;
    c.SetLocalPosition(p);
}

}  // namespace Lobby::Ui
