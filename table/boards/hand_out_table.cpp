/*
 * Grows a seat's board frame while a dragged tile lies over it and shrinks it again afterwards.
 * Trigger events start the growth, which switches volumes and shows the add zones through the
 * serial rows or the pairs area, depending on the board kind. Frames reach each other through the
 * game controller, whose calls come back through the callbacks registered in Start. The flag
 * scaledUp ties this together: it decides how a frame answers those calls, so it has to change
 * before they are made.
 */
#include "table/boards/hand_out_table.hpp"

#include "engine/tween/tween.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/tiles/tile_object.hpp"

namespace Game {

AreaType HandOutTable::Kind() const {
    auto* marker = sceneObject().GetComponent<HandOutAreaType>();
    return marker ? marker->type : AreaType::NONE;
}

// The mode is tested before JoinActive, so a frame joins only in Classic or Tutorial. Tutorial
// registers no ResetScale callback because OnTriggerEnter2D never grows a frame there.
void HandOutTable::Start() {
    rowTriggers.clear();
    for (auto* row : sceneObject().GetComponentsInChildren<RowTrigger>(true)) rowTriggers.push_back(row->HandleAs<RowTrigger>());
    if (!doublesArea)
        if (auto* d = sceneObject().GetComponentInChildren<DoublesHandOutArea>(true))
            doublesArea = d->HandleAs<DoublesHandOutArea>();
    auto* f = GameController::instance();
    if (!f || (f->Mode() != GameMode::Classic && f->Mode() != GameMode::Tutorial) || !membership_.JoinActive()) return;
    // The callbacks hold a handle instead of this, so a call that comes after the frame is gone
    // does nothing.
    auto self = HandleAs<HandOutTable>();
    membership_.EnableTableTriggers([self](bool on) {
        if (auto* t = self.Get()) t->EnableTriggers(on);
    });
    membership_.EnableRowTriggers([self](bool on) {
        if (auto* t = self.Get()) t->EnableRowTriggers(on);
    });
    membership_.HideDroppableAreas([self] {
        if (auto* t = self.Get()) t->HideDroppableAreas();
    });
    if (f->Mode() == GameMode::Classic)
        membership_.ResetScale([self](float delay) {
            if (auto* t = self.Get()) t->ResetScale(delay);
        });
}

void HandOutTable::OnDestroy() { membership_.Leave(); }

// A grown frame keeps its volume on even when told to switch off, since it still has to notice the
// tile leaving.
void HandOutTable::EnableTriggers(bool enable) {
    if (auto* volume = sceneObject().GetComponent<engine::BoxCollider2D>()) volume->SetEnabled(scaledUp || enable);
}

// A call counts only when it matches the frame's state: a grown frame accepts true, a normal one
// false. A broadcast of false therefore leaves the grown frame's rows on.
void HandOutTable::EnableRowTriggers(bool enable) {
    if (enable != scaledUp) return;
    for (const auto& h : rowTriggers)
        if (auto* row = h.Get())
            if (auto* volume = row->sceneObject().GetComponent<engine::BoxCollider2D>()) volume->SetEnabled(enable);
}

void HandOutTable::ScaleUp() {
    if (auto* light = boardFrameImage.Get()) light->SetActive(true);
    engine::SceneObject& self = sceneObject();
    engine::tween::Scale(self, {scaleCoef, scaleCoef, 1}, 0.2f).SetEase(engine::Ease::OutBack).SetLink(self);
    // The grown board is drawn over whatever lies round the middle table
    // (piles, seats, the rack).
    if (auto* parent = self.parent()) parent->SetAsLastSibling();
}

// scaledUp stays true until the 0.2 s tween ends, so a tile entering during the shrink is ignored.
void HandOutTable::ResetScale(float /*delay*/) {
    if (!scaledUp) return;
    if (auto* light = boardFrameImage.Get()) light->SetActive(false);
    engine::SceneObject& self = sceneObject();
    auto me = HandleAs<HandOutTable>();
    engine::tween::Scale(self, {1, 1, 1}, 0.2f).SetEase(engine::Ease::OutBack).SetLink(self).OnComplete([me] {
        auto* t = me.Get();
        if (!t) return;
        // The frame is back to normal before the others switch on again, so
        // the facade's call reaches this frame as a normal one too.
        t->scaledUp = false;
        if (auto* f = GameController::instance()) f->EnableTableTriggers(true);
    });
}

void HandOutTable::EnableDroppableAreas(TileObject& tile) {
    switch (Kind()) {
        case AreaType::SERIAL:
            for (const auto& h : rowTriggers)
                if (auto* row = h.Get())
                    if (auto* r = row->handOutRow.Get()) r->EnableDroppableAreas(tile);
            break;
        case AreaType::DOUBLE:
            // The pairs area does this in a routine, so it gets a handle to the tile and not a
            // reference.
            if (auto* d = doublesArea.Get()) d->StartRoutine(d->EnableDroppableArea(tile.HandleAs<TileObject>()));
            break;
        case AreaType::NONE: break;
    }
}

void HandOutTable::HideDroppableAreas() {
    switch (Kind()) {
        case AreaType::SERIAL:
            for (const auto& h : rowTriggers)
                if (auto* row = h.Get())
                    if (auto* r = row->handOutRow.Get()) r->HideDroppableAreas();
            break;
        case AreaType::DOUBLE:
            if (auto* d = doublesArea.Get()) d->HideDroppableAreas();
            break;
        case AreaType::NONE: break;
    }
}

void HandOutTable::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    auto* f = GameController::instance();
    if (!f || f->Mode() == GameMode::Tutorial || !f->IsPlayersTurnNow() || !other.CompareTag("Tile") || scaledUp ||
        Kind() == AreaType::NONE)
        return;
    auto* tile = other.sceneObject().GetComponent<TileObject>();
    // Set before the calls below: EnableTriggers(false) then spares this frame's volume, and
    // EnableRowTriggers(true) is accepted here while the later false is refused.
    scaledUp = true;
    f->EnableTableTriggers(false);
    ScaleUp();
    sceneObject().SetAsLastSibling();
    EnableRowTriggers(true);
    f->EnableRowTriggers(false);
    if (tile) EnableDroppableAreas(*tile);
}

void HandOutTable::OnTriggerExit2D(engine::BoxCollider2D& /*other*/) {
    // Returns at once on a frame that never grew; the zones are hidden in either case.
    ResetScale(0);
    HideDroppableAreas();
}

}  // namespace Game
