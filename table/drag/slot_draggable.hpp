#pragma once
// Drag and drop of tiles at the table. Every move the user makes with a tile
// is a one-finger drag: drawing the deck tile onto the rack, taking the left
// neighbour's discard, rearranging the rack, throwing onto the user's own
// discard area, and releasing over a lit board row.
//
// SlotDraggable is the drag handler on every tile object. While dragged the
// tile travels on the moving-tile layer (a canvas drawn above the resting
// tiles) with its trigger volume on; when the finger lifts, the drop target
// under it applies the drop rules (DropToSlot), a lit board row takes it, or
// it glides back to where it came from in 0.2 s.
//
// SlotDropZone is the drop target on each rack slot (tag "Rack") and on the
// user's discard area (tag "SouthPlayerThrownTileArea"); it also places
// tiles into rack slots for the rack code. HandOutDropZone forwards a drop
// on a board to the drop rules; HandOutAreaDropZone is a marker.
//
// A tile can be pressed and dragged only while the table plays and the user
// is seated. The drop rules test where the tile was dropped and where it
// came from, not whose turn it is: the server decides, and the table rolls
// back what it refuses.

#include "core/net/records/tile.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class TileObject;

class SlotDraggable : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IInitializePotentialDragHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    static constexpr float kMoveThreshold = 60;  // screen units
    static constexpr double kHoldMs = 700;
    static constexpr int kDragLayer = 10;
    static constexpr int kRestLayer = 9;

    engine::Handle<TileObject> tileObject;
    engine::Handle<engine::SceneObject> greatParent;
    engine::Handle<engine::SceneObject> parentToReturnTo, placeholderParent;
    engine::Vec2 touchOffset{0, 0};
    engine::Vec3 targetDragPosition{0, 0, 0};
    engine::Vec2 dragStartPosition{0, 0};  // zero: none
    double startTime = kMinTime;            // seconds; kMinTime: the pointer is not down
    static constexpr double kMinTime = -1;
    bool passedTreshold = false;
    bool isDraggingTile = false;
    float animDuration = 0.2f;
    float extraTouchYPoint = 0;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // Without pointer data: the cancel; the tile returns to where it came from.
    void CancelDrag();

    // The drop rules for a release on `slot` (a rack slot, the discard area
    // or a board drop zone).
    void DropToSlot(engine::SceneObject& slot, TileOrigin originOfTile);
    void HighlightDropArea(engine::Vec2 pointer);
    void ResetAddTileUI();
    // End of the return move: the handler is on again and the tile sits at
    // its parent's origin.
    void EnableTouch();
    void ClearDraggableState();

    // A drag of this tile began and has not ended.
    bool DragInProgress() const { return dragBegan_; }

protected:
    void Start() override;
    void Update() override;

private:
    void EndDrag(const engine::PointerEventData* e);
    void ReturnToPlace();
    void Throw(engine::SceneObject& area);
    TileObject* Tile() const;
    bool dragBegan_ = false;
};

class SlotDropZone : public engine::Component, public engine::IDropHandler {
public:
    void OnDrop(engine::PointerEventData& e) override;
    // Moves a tile object into this slot over `duration` seconds.
    void PlaceTile(TileObject* tile, float duration);
    // No tile object lies under the zone.
    bool IsEmpty() const;
    // The tile object under the zone, or nullptr.
    TileObject* TileInSlot() const;
};

class HandOutDropZone : public engine::Component, public engine::IDropHandler {
public:
    void OnDrop(engine::PointerEventData& e) override;
};

class HandOutAreaDropZone : public engine::Component {};

// The table plays (the session state's table state is PLAYING).
bool TableIsPlaying();

}  // namespace Game
