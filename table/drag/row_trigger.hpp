#pragma once
// A board row that lights up while a dragged tile is over it during the
// user's turn. The lit row is kept by the active table controller (through
// the facade's SetTriggeredRow/GetTriggeredRow); the drag handler sends a
// release over it to the row's board. A row clears itself as the lit row
// when the tile leaves it, and the drag handler clears it at the end of
// every drag, so a lit row never outlives its drag.

#include <vector>

#include "engine/physics/trigger.hpp"
#include "engine/scene/world.hpp"
#include "table/boards/hand_out_area.hpp"

namespace Game {

class SlotDraggable;
class TileObject;

// What a meld view on a board does with a tile released or moved over it.
class IMeldDropTarget {
public:
    virtual ~IMeldDropTarget() = default;
    virtual void DropTileIfUsable(TileObject& tile, engine::Vec2 pointer, SlotDraggable& draggable) = 0;
    virtual void HighlightDropArea(engine::Vec2 pointer, TileObject& tile) = 0;
};

// What a pairs board does with a tile released over it.
class IPairsDropTarget {
public:
    virtual ~IPairsDropTarget() = default;
    virtual void SwapOkeyIfEnabled(TileObject& tile, SlotDraggable& draggable) = 0;
};

class RowTrigger : public engine::Component, public engine::ITriggerHandler {
public:
    // The kind of the row's board frame.
    AreaType area = AreaType::NONE;
    // The row's meld views in order (components implementing IMeldDropTarget).
    std::vector<engine::Handle<engine::Component>> childList;
    // The pairs board of the frame (a component implementing IPairsDropTarget).
    engine::Handle<engine::Component> doublesArea;

    IMeldDropTarget* FirstMeldView() const;
    IPairsDropTarget* PairsArea() const;

    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    void OnTriggerExit2D(engine::BoxCollider2D& other) override;

protected:
    void OnDisable() override;
};

}  // namespace Game
