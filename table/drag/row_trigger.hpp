#pragma once
// A board row that lights up while a dragged tile is over it during the
// user's turn. The lit row is kept by the active table controller (through
// the facade's SetTriggeredRow/GetTriggeredRow); the drag handler sends a
// release over it to the row's board. A row clears itself as the lit row
// when the tile leaves it, and the drag handler clears it at the end of
// every drag, so a lit row never outlives its drag.
//
// The row's border shows while it is lit on a serial board; over a pairs
// board the row is lit but its border stays dark. The row joins the active
// controller's disableRowDelegate (hiding its border) when it first runs.

#include <vector>

#include "engine/physics/trigger.hpp"
#include "engine/scene/world.hpp"
#include "table/boards/board_kind.hpp"
#include "table/game_controller.hpp"

namespace Game {

class HandOutRow;

class RowTrigger : public engine::Component, public engine::ITriggerHandler {
public:
    // The kind used when no kind marker stands above the row.
    AreaType area = AreaType::NONE;
    // The row of meld views it covers (may be absent on a pairs board).
    engine::Handle<HandOutRow> handOutRow;
    // Meld views of a row without a HandOutRow (components implementing IMeldDropTarget).
    std::vector<engine::Handle<engine::Component>> childList;
    // The pairs board of the frame (a component implementing IPairsDropTarget).
    engine::Handle<engine::Component> doublesArea;
    // The lit border.
    engine::Handle<engine::SceneObject> border;

    // The board's kind: the marker above the row, else `area`.
    AreaType Area() const;
    IMeldDropTarget* FirstMeldView() const;
    IPairsDropTarget* PairsArea() const;
    void EnableImage();
    void DisableImage();

    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    void OnTriggerExit2D(engine::BoxCollider2D& other) override;

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    NotificationMembership membership_;
};

}  // namespace Game
