/*
 * Tracks which board row a dragged tile is over, using the trigger enter and exit calls. Entering
 * makes this row the controller's triggered row, and leaving passes that role to a neighbour the
 * tile still touches, or clears it. The border is a separate state, switched on only for serial
 * boards with a HandOutRow.
 */
#include "table/drag/row_trigger.hpp"

#include "table/boards/hand_out_area.hpp"
#include "table/game_controller.hpp"

namespace Game {

AreaType RowTrigger::Area() const {
    if (auto* marker = KindMarkerOf(sceneObject())) return marker->type;
    return area;
}

// A set handOutRow decides alone: if it has no view the result is null and childList is not tried.
IMeldDropTarget* RowTrigger::FirstMeldView() const {
    if (auto* row = handOutRow.Get()) {
        for (auto* view : row->GetPerObjectsInRow())
            if (view) return view;
        return nullptr;
    }
    for (const auto& h : childList)
        if (auto* c = h.Get()) return dynamic_cast<IMeldDropTarget*>(c);
    return nullptr;
}

IPairsDropTarget* RowTrigger::PairsArea() const {
    auto* c = doublesArea.Get();
    return c ? dynamic_cast<IPairsDropTarget*>(c) : nullptr;
}

void RowTrigger::EnableImage() {
    if (auto* b = border.Get()) b->SetActive(true);
}

void RowTrigger::DisableImage() {
    if (auto* b = border.Get()) b->SetActive(false);
}

void RowTrigger::Start() {
    auto self = HandleAs<RowTrigger>();
    if (membership_.JoinActive())
        membership_.DisableRow([self] {
            if (auto* r = self.Get()) r->DisableImage();
        });
}

void RowTrigger::OnDestroy() { membership_.Leave(); }

void RowTrigger::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    auto* f = GameController::instance();
    if (!f || !other.CompareTag("Tile") || f->Mode() == GameMode::Tutorial || !f->IsPlayersTurnNow()) return;
    const AreaType kind = Area();
    // NONE from a marker refuses the tile, while NONE from the fallback field still lets the row
    // be lit.
    if (kind == AreaType::NONE && KindMarkerOf(sceneObject())) return;
    f->SetTriggeredRow(this);
    if (kind == AreaType::SERIAL && handOutRow) EnableImage();
}

// Unlike entering, leaving checks neither turn nor mode, so a row lit earlier is still cleared
// after the turn has passed.
void RowTrigger::OnTriggerExit2D(engine::BoxCollider2D& other) {
    auto* f = GameController::instance();
    if (!f || !other.CompareTag("Tile")) return;
    if (f->GetTriggeredRow() == this) {
        // Rows lie close together and move while their frame grows: a tile
        // leaving this row may still be over a neighbour, which stays lit.
        RowTrigger* still = nullptr;
        if (auto* parent = sceneObject().parent())
            for (auto* row : parent->GetComponentsInChildren<RowTrigger>())
                if (row != this)
                    if (auto* volume = row->sceneObject().GetComponent<engine::BoxCollider2D>();
                        volume && volume->IsActiveAndEnabled() && volume->IsTouching(other))
                        still = row;
        f->SetTriggeredRow(still);
        if (still && still->Area() == AreaType::SERIAL && still->handOutRow) still->EnableImage();
    }
    // Runs even when this row is not the triggered one: if the tile entered row B before leaving
    // A, B keeps its role and A just goes dark.
    if (Area() == AreaType::SERIAL) {
        DisableImage();
        if (auto* row = handOutRow.Get()) {
            auto views = row->GetPerObjectsInRow();
            if (!views.empty() && views.front()) views.front()->ResetDroppableAreaColors();
        }
    }
}

void RowTrigger::OnDisable() {
    // Switched off under a tile: the row is no longer lit.
    auto* f = GameController::instance();
    // The comparison keeps a disabled row from clearing another row's lit state.
    if (f && f->GetTriggeredRow() == this) f->SetTriggeredRow(nullptr);
}

}  // namespace Game
