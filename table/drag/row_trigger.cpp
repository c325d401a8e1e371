#include "table/drag/row_trigger.hpp"

#include "table/game_controller.hpp"

namespace Game {

IMeldDropTarget* RowTrigger::FirstMeldView() const {
    for (const auto& h : childList)
        if (auto* c = h.Get()) return dynamic_cast<IMeldDropTarget*>(c);
    return nullptr;
}

IPairsDropTarget* RowTrigger::PairsArea() const {
    auto* c = doublesArea.Get();
    return c ? dynamic_cast<IPairsDropTarget*>(c) : nullptr;
}

void RowTrigger::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    auto* f = GameController::instance();
    if (!f || !other.CompareTag("Tile") || !f->IsPlayersTurnNow()) return;
    f->SetTriggeredRow(this);
}

void RowTrigger::OnTriggerExit2D(engine::BoxCollider2D& other) {
    auto* f = GameController::instance();
    if (f && other.CompareTag("Tile") && f->GetTriggeredRow() == this) f->SetTriggeredRow(nullptr);
}

void RowTrigger::OnDisable() {
    // Switched off under a tile: the row is no longer lit.
    auto* f = GameController::instance();
    if (f && f->GetTriggeredRow() == this) f->SetTriggeredRow(nullptr);
}

}  // namespace Game
