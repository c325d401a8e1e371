#pragma once
// Endless carousels over a few fixed children: when a child leaves the band
// covered by all children on one side it moves to the other side. The base
// snaps a released swipe to 640-unit steps with a per-frame glide; the two
// table-card variants darken the cards away from the centre and tell the
// table list (TableBoardsDisplayer) each time a card wraps around.
//
// Each component sits on the object of a ScrollRect and receives its drag
// notices; positions are the content's and children's anchored positions
// (the content is anchored at the viewport's centre, so its anchored and
// local x agree).

#include <cstdint>
#include <vector>

#include "engine/input/pointer_events.hpp"
#include "engine/math/vec.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"

namespace Lobby::Ui {

class UI_InfiniteScroll : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
public:
    bool InitByUser = false;
    engine::Handle<engine::ScrollRect> _scrollRect;
    bool _isVertical = false, _isHorizontal = false;
    float _disableMarginX = 0, _disableMarginY = 0;
    bool _hasDisabledGridComponents = false;
    std::vector<engine::Handle<engine::RectTransform>> items;
    float _treshold = 60;
    int _itemCount = 0;
    float _recordOffsetX = 0, _recordOffsetY = 0;
    int SwipeVelocityThreshold = 100;
    bool _pointerDown = false;
    bool justRetrieved = true;
    bool isLerping = false;
    engine::Vec3 targetPosition{};
    engine::Handle<engine::ScrollRect> refScrollRect;

    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    virtual void Init();
    virtual void OnScroll(engine::Vec2 position);

    // Whether set-up found a usable one-direction scroll view.
    bool ready() const { return ready_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Switches the content's layout off and records the children's spacing
    // (once, at the first position change).
    void DisableGridComponents();
    engine::RectTransform* Content() const;
    // A child's x (or y) in the scroll view's own space.
    float ViewX(const engine::RectTransform& child) const;
    float ViewY(const engine::RectTransform& child) const;
    void MoveChild(engine::RectTransform& child, engine::Vec2 delta, bool toFront);
    // Velocity of the scroll view along x (0 without one).
    float VelocityX() const;

private:
    engine::DelegateId scrollSubscription_ = 0;
    bool ready_ = false;
};

// The table-card carousel with page snapping by the swipe's length.
class UI_NewTableBoardInfinityScroll : public UI_InfiniteScroll {
public:
    static constexpr float kPage = 1368;
    static constexpr float kMediumSwipe = 200;
    bool _pointerDown2 = false;  // this variant's own drag flag
    bool _closed = false;
    int SwipeVelocityThreshold2 = 13000;
    float startMouseX = 0, endMouseX = 0, difference = 0;
    float widthOfTableBoard = 0;
    float halfWidthOfTableBoard = 200;

    // The page the content glides to after a release at content x with
    // swipe length D (pointer x at start minus at end).
    static int TargetPage(float x, float D);
    // The darkener's alpha for a card at x (scroll view space) with margin m.
    static float DarknessAt(float p, float margin);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void Init() override;
    void OnScroll(engine::Vec2 position) override;

protected:
    void Update() override;
    void Darken(int i);
};

// The simpler table-card variant: a slow release jumps to the middle card.
class UI_TableBoardDisplayerInfiniteScroll : public UI_InfiniteScroll {
public:
    bool _pointerDown2 = false;
    bool _closed = false;
    int SwipeVelocityThreshold2 = 200;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData&) override {}
    void OnScroll(engine::Vec2 position) override;

protected:
    void Update() override;
};

// The darkener of card `card` (its child 1), or nullptr.
engine::Graphic* CardDarkener(engine::SceneObject& card);

}  // namespace Lobby::Ui
