/*
 * Turns pointer events on a tile into a drag and settles where the tile ends up. A press starts
 * the clock, the begin event lifts the tile onto the moving layer, drag events only compute a
 * target, and the per-frame update moves the tile there. On release the zone under the pointer
 * applies the drop rules; this must come before the end event, because the zone checks dragBegan_
 * and the end clears it. When no lit row takes the tile, the end compares its parent with the
 * moving layer: a tile still there glides home.
 */
#include "table/drag/slot_draggable.hpp"

#include <cmath>

#include <spdlog/spdlog.h>

#include "core/app/sound_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "engine/input/input_system.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/tile_slide_manager.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {

GameController* Facade() { return GameController::instance(); }

Hand* Rack() {
    auto* f = Facade();
    return f ? f->Hand.Get() : nullptr;
}

void CentrePivot(engine::SceneObject& o) {
    if (auto* rt = engine::RectTransform::Of(o)) {
        rt->SetPivot({0.5f, 0.5f});
    }
}

void SetBlocksRaycasts(engine::SceneObject& o, bool blocks) {
    if (auto* g = o.GetComponent<engine::CanvasGroup>()) g->blocksRaycasts = blocks;
}

void SetVolume(engine::SceneObject& o, bool on) {
    if (auto* c = o.GetComponent<engine::BoxCollider2D>()) c->SetEnabled(on);
}

double NowSeconds(engine::World& w) { return static_cast<double>(w.clock().MonotonicMs()) / 1000.0; }

engine::Vec2 PointerNow(engine::World& w) { return w.Service<engine::InputSystem>().PointerPosition(); }

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The tile glides to its new parent's origin (and scales to 1) over
// `duration`; both moves can be finished at once on a resume.
void GlideHome(engine::SceneObject& tile, float duration, bool scale, std::function<void()> done = {}) {
    auto& w = tile.world();
    auto move = engine::tween::LocalMove(tile, {0, 0, 0}, duration);
    // The callback hangs on one tween only, so it runs once: on the move when there is no scaling,
    // otherwise on the scale tween of equal duration.
    if (done && !scale) move.OnComplete(std::move(done));
    TileGlide::Track(w, move);
    if (scale) {
        auto grow = engine::tween::Scale(tile, 1.f, duration);
        if (done) grow.OnComplete(std::move(done));
        TileGlide::Track(w, grow);
    }
}

}  // namespace

bool TableIsPlaying() {
    auto* state = GameState::Instance();
    return state && state->_State == GameState::State::PLAYING;
}

// Falls back to a component look-up, so it also works before Start has run. The result can be
// null.
TileObject* SlotDraggable::Tile() const {
    if (auto* t = tileObject.Get()) return t;
    return GetComponent<TileObject>();
}

void SlotDraggable::Start() {
    if (!tileObject) tileObject = sceneObject().GetComponentHandle<TileObject>();
}

void SlotDraggable::OnPointerDown(engine::PointerEventData& e) {
    auto* f = Facade();
    // Only a seated player moves tiles, and only while the table plays.
    if (!TableIsPlaying() || !f || !f->PlayerHasSat()) return;
    startTime = NowSeconds(world());
    // Zero stands for no press point, so a second press before the release keeps the first point
    // and distances are still measured from there.
    if (dragStartPosition.x == 0 && dragStartPosition.y == 0) dragStartPosition = e.position;
}

void SlotDraggable::OnPointerUp(engine::PointerEventData&) {
    startTime = kMinTime;
    dragStartPosition = {0, 0};
    passedTreshold = false;
}

void SlotDraggable::OnInitializePotentialDrag(engine::PointerEventData& e) { e.useDragThreshold = true; }

void SlotDraggable::Update() {
    if (startTime == kMinTime || !TableIsPlaying()) return;
    engine::Vec2 p = PointerNow(world());
    p.y += extraTouchYPoint;
    // A press at (100, 100) with the pointer now at (136, 148) gives 60, which is not above
    // kMoveThreshold; only a longer way passes it.
    const float d = Distance(dragStartPosition, p);
    if (d > kMoveThreshold) {
        passedTreshold = true;
        isDraggingTile = true;
    }
    const double heldMs = (NowSeconds(world()) - startTime) * 1000.0;
    // A long press freezes the tile: held 800 ms with 20 units of movement it stays put, while at
    // 500 ms the same movement goes on to the next line. passedTreshold lasts until the release,
    // so moving back near the press point does not freeze it.
    if (d < kMoveThreshold && heldMs > kHoldMs && !passedTreshold) return;  // the tile holds its place
    // Distance alone can set isDraggingTile, so dragBegan_ is needed too; without it a tile whose
    // drag was refused would jump to an old target.
    if (isDraggingTile && dragBegan_) sceneObject().SetPosition(targetDragPosition);
}

void SlotDraggable::OnBeginDrag(engine::PointerEventData& e) {
    auto* f = Facade();
    if (!TableIsPlaying() || !f || !f->PlayerHasSat()) return;
    engine::SceneObject& self = sceneObject();
    const engine::Vec3 screen = engine::WorldToScreenPoint(world(), self.position());
    // Where the finger holds the tile, in screen units. Pointer (210, 320) on a tile at (200, 300)
    // gives (10, 20); OnDrag subtracts it, so a pointer at (260, 320) puts the tile at (250, 300).
    touchOffset = {e.position.x - screen.x, e.position.y - screen.y};
    isDraggingTile = true;
    dragBegan_ = true;
    // Read before the tile changes parent below; ReturnToPlace uses it as the way home.
    parentToReturnTo = self.parent() ? self.parent()->GetHandle() : engine::Handle<engine::SceneObject>{};
    placeholderParent = parentToReturnTo;
    // Starts the target at the tile's own place, so an update before the first drag event does not
    // use the target of an earlier drag.
    targetDragPosition = self.position();
    // The dragged tile lies under the pointer and must let raycasts through, or the drop zone
    // beneath would not get the release.
    SetBlocksRaycasts(self, false);
    if (auto* layer = f->GetMovingTileCanvas()) {
        greatParent = layer->GetHandle();
        self.SetParent(layer, true);
    }
    SetVolume(self, true);
}

void SlotDraggable::OnDrag(engine::PointerEventData& e) {
    if (!dragBegan_) return;
    engine::SceneObject& self = sceneObject();
    auto* f = Facade();
    // The table stopped playing in mid-drag: the tile is parked in the container, and the drag
    // stays open until it is ended or cancelled.
    if (!TableIsPlaying()) {
        if (auto* container = f ? f->GetTileContainer() : nullptr) {
            self.SetParent(container, true);
            self.SetLocalPosition({0, 0, 0});
        }
        return;
    }
    if (auto* hand = Rack()) hand->CurrentTileBeingDragged = HandleAs<SlotDraggable>();
    self.layer = kDragLayer;
    const engine::Vec3 world = engine::ScreenToWorldPoint(
        this->world(), {e.position.x - touchOffset.x, e.position.y - touchOffset.y, self.position().z});
    // Only stored here; Update writes it to the tile, which lets a long press hold the tile still.
    targetDragPosition = world;
    HighlightDropArea(e.position);
}

void SlotDraggable::HighlightDropArea(engine::Vec2 pointer) {
    auto* f = Facade();
    RowTrigger* row = f ? f->GetTriggeredRow() : nullptr;
    if (!row || row->Area() != AreaType::SERIAL) return;
    auto* tile = Tile();
    if (auto* meld = row->FirstMeldView(); meld && tile) meld->HighlightDropArea(pointer, *tile);
}

void SlotDraggable::ResetAddTileUI() {
    if (auto* f = Facade()) {
        f->ResetTableScale(1);
        f->HideDroppableAreas();
        f->DisableRow();
    }
}

void SlotDraggable::EnableTouch() {
    SetEnabled(true);
    sceneObject().SetLocalPosition({0, 0, 0});
}

// Drops the drag without moving the tile. With dragBegan_ cleared, a later OnEndDrag or CancelDrag
// returns at once, so parent, layer and raycasts are left to the caller.
void SlotDraggable::ClearDraggableState() {
    isDraggingTile = false;
    dragBegan_ = false;
    parentToReturnTo.Reset();
    placeholderParent.Reset();
}

void SlotDraggable::OnEndDrag(engine::PointerEventData& e) {
    if (!dragBegan_) return;
    EndDrag(&e);
}

void SlotDraggable::CancelDrag() {
    if (!dragBegan_) return;
    EndDrag(nullptr);
}

// Also runs after a slot has taken the tile, if no row is lit. Layer, raycasts and table
// highlights are restored either way, but only a tile still on the moving layer glides back.
void SlotDraggable::ReturnToPlace() {
    engine::SceneObject& self = sceneObject();
    self.layer = kRestLayer;
    auto* tile = Tile();
    const bool thrown = tile && tile->tile->originOfTile == TileOrigin::SOUTH_THROWN_TILE;
    SetBlocksRaycasts(self, !thrown);
    if (greatParent && self.parent() == greatParent.Get()) {
        engine::SceneObject* home = placeholderParent.Get();
        // The old parent can be gone by now; the tile container then serves as home.
        if (!home)
            if (auto* f = Facade()) home = f->GetTileContainer();
        if (home) {
            // The handler stays off during the glide, and EnableTouch turns it on at the end. The
            // callback holds a handle, so a tile destroyed in mid-glide is skipped.
            SetEnabled(false);
            self.SetParent(home, true);
            auto self_ = HandleAs<SlotDraggable>();
            GlideHome(self, animDuration, true, [self_] {
                if (auto* d = self_.Get()) d->EnableTouch();
            });
        }
    }
    ResetAddTileUI();
}

void SlotDraggable::EndDrag(const engine::PointerEventData* e) {
    engine::SceneObject& self = sceneObject();
    auto* f = Facade();
    if (!TableIsPlaying()) {
        if (auto* container = f ? f->GetTileContainer() : nullptr) {
            self.SetParent(container, true);
            self.SetLocalPosition({0, 0, 0});
        }
        ResetAddTileUI();
    } else {
        // A cancel has no pointer data and so no row, which sends it to ReturnToPlace. It follows
        // that e is not null wherever row is set, and the release position below relies on that.
        RowTrigger* row = e && f ? f->GetTriggeredRow() : nullptr;
        auto* tile = Tile();
        if (row && tile) {
            switch (row->Area()) {
                case AreaType::SERIAL:
                    if (auto* meld = row->FirstMeldView()) meld->DropTileIfUsable(*tile, e->position, *this);
                    else ReturnToPlace();
                    break;
                case AreaType::DOUBLE:
                    if (auto* pairs = row->PairsArea()) pairs->SwapOkeyIfEnabled(*tile, *this);
                    ResetAddTileUI();
                    break;
                case AreaType::NONE: ReturnToPlace(); break;
            }
        } else {
            ReturnToPlace();
        }
        if (auto* hand = Rack()) {
            hand->CurrentTileBeingDragged.Reset();
            hand->CurrentPerBeingDragged.Reset();
        }
    }
    isDraggingTile = false;
    dragBegan_ = false;
    // The lit row belongs to this drag only.
    if (f) f->SetTriggeredRow(nullptr);
    SetVolume(self, false);
}

void SlotDraggable::Throw(engine::SceneObject& area) {
    auto* f = Facade();
    auto* tile = Tile();
    if (!f || !tile) return;
    f->SetThrowPerformedByPlayer(true);
    engine::SceneObject& self = sceneObject();
    // The pile is the area's child at index 2; an area without one holds the tile directly.
    engine::SceneObject* pile = area.GetChild(2);
    if (!pile) pile = &area;
    self.SetParent(pile, false);
    self.SetLocalPosition({0, 0, 0});
    TileGlide::Track(world(), engine::tween::Scale(self, 1.f, 0.1f));
    // Has to come before the request, which sends the same tile record.
    if (auto* utils = f->TileUtils.Get()) utils->RestoreDataOfOkeyTile(*tile->tile);
    Network::SocketController::getInstance().SendThrowCardRequest(*tile->tile);
    if (auto* hand = Rack()) hand->RemoveTileFromHand(tile);
}

// A move is accepted by giving the tile a new parent. A refused one leaves it on the moving layer,
// from where EndDrag sends it home unless a lit row takes it.
void SlotDraggable::DropToSlot(engine::SceneObject& slot, TileOrigin originOfTile) {
    auto* f = Facade();
    auto* tile = Tile();
    if (!f || !tile) return;
    engine::SceneObject& self = sceneObject();
    const bool rack = slot.CompareTag("Rack");
    const bool throwArea = slot.CompareTag("SouthPlayerThrownTileArea");
    auto& socket = Network::SocketController::getInstance();
    auto take = [&](bool scale) {
        CentrePivot(self);
        self.SetParent(&slot, true);
        GlideHome(self, 0.1f, scale);
    };
    auto throwHere = [&] {
        Throw(slot);
        if (auto* sound = Sound::SoundManager::Instance()) sound->PlayTileThrowSound();
    };

    // The tutorial accepts only the scripted move of the current step; other drops reach the
    // return below without a request.
    if (f->Mode() == GameMode::Tutorial) {
        const int step = TutorialSteps::Get().step();
        const ::Tile& t = *tile->tile;
        const bool deckTile = originOfTile == TileOrigin::DECK_TILE;
        const bool drawn = f->GetPickedUpTileFromDeck();
        auto face = [&](TileType type, int number) { return t.type == type && t.number == number; };
        switch (step) {
            case TutorialSteps::STEP_3:
                if (rack && slot.name() == "Slot (9)" && face(TileType::YELLOW, 5)) {
                    if (originOfTile == TileOrigin::RACK_TILE) {
                        CentrePivot(self);
                        if (auto* zone = slot.GetComponent<SlotDropZone>()) zone->PlaceTile(tile, 0.2f);
                    } else if (originOfTile == TileOrigin::LEFT_PLAYER_TILE) {
                        take(true);
                        socket.SendPullLeftCardFromPlayerRequest();
                    }
                }
                break;
            case TutorialSteps::STEP_5:
            case TutorialSteps::STEP_10:
                // Both steps draw from the deck and differ in the target slot: 14 in STEP_5, 22 in
                // STEP_10.
                if (rack && slot.name() == (step == TutorialSteps::STEP_5 ? "Slot (14)" : "Slot (22)") && deckTile &&
                    !drawn) {
                    take(false);
                    socket.SendTakeCardFromDeckRequest();
                }
                break;
            case TutorialSteps::STEP_7:
            case TutorialSteps::STEP_16:
                if (throwArea && !deckTile &&
                    (step == TutorialSteps::STEP_7 ? face(TileType::BLUE, 1) : face(TileType::RED, 7)))
                    throwHere();
                break;
            default: break;
        }
        return;
    }

    if (rack) {
        switch (originOfTile) {
            case TileOrigin::RACK_TILE:
                CentrePivot(self);
                if (auto* zone = slot.GetComponent<SlotDropZone>()) zone->PlaceTile(tile, 0.2f);
                break;
            case TileOrigin::LEFT_PLAYER_TILE:
                take(true);
                socket.SendPullLeftCardFromPlayerRequest();
                break;
            case TileOrigin::DECK_TILE:
                // Once a tile was picked up from the deck, another deck tile is not taken and no
                // second request goes out.
                if (!f->GetPickedUpTileFromDeck()) {
                    take(false);
                    socket.SendTakeCardFromDeckRequest();
                }
                break;
            case TileOrigin::SOUTH_THROWN_TILE: break;
        }
    } else if (throwArea && originOfTile != TileOrigin::DECK_TILE) {
        throwHere();
    }
    // Reached after refused drops too, but not in the tutorial, which has returned by then.
    if (auto* hand = Rack()) hand->SetPersInHand();
}

// ------------------------------------------------------------ drop zones

TileObject* SlotDropZone::TileInSlot() const {
    // Looks at direct children only. A destroyed child can still be listed, and counting it would
    // make a freed slot look occupied.
    for (const auto& child : sceneObject().children())
        if (!child->IsDestroyed())
            if (auto* t = child->GetComponent<TileObject>()) return t;
    return nullptr;
}

bool SlotDropZone::IsEmpty() const { return TileInSlot() == nullptr; }

void SlotDropZone::OnDrop(engine::PointerEventData& e) {
    if (!TableIsPlaying() || !e.pointerDrag) return;
    auto* draggable = e.pointerDrag->GetComponent<SlotDraggable>();
    auto* tile = e.pointerDrag->GetComponent<TileObject>();
    // A press that never became a drag of the tile (not seated) drops nothing.
    if (!draggable || !tile || !draggable->DragInProgress()) return;
    const TileOrigin origin = tile->tile->originOfTile;
    // Anything not tagged Rack goes to the drop rules even when it holds tiles, so the discard
    // area can fill up. An occupied rack slot goes to the slide manager instead, except in the
    // tutorial, where the drop is ignored.
    if (IsEmpty() || !sceneObject().CompareTag("Rack")) {
        draggable->DropToSlot(sceneObject(), origin);
        return;
    }
    auto* f = GameController::instance();
    if (f && f->Mode() != GameMode::Tutorial) TileSlideManager::HandleDrop(*draggable, *tile, *this, origin, false, 0, false);
}

void SlotDropZone::PlaceTile(TileObject* tile, float duration) {
    if (!tile) return;
    engine::SceneObject& t = tile->sceneObject();
    // A tile caught in its return glide has the handler off; this turns it on again.
    if (auto* d = t.GetComponent<SlotDraggable>()) d->SetEnabled(true);
    CentrePivot(t);
    t.SetParent(&sceneObject(), true);
    auto& w = world();
    // The move aims at the slot's world position of this moment; the callback below then sets
    // local zero, so the tile sits right even if the slot has moved meanwhile.
    TileGlide::Track(w, engine::tween::Move(t, sceneObject().position(), duration));
    auto handle = tile->HandleAs<TileObject>();
    TileGlide::Track(w, engine::tween::Scale(t, 1.f, duration).OnComplete([handle] {
        if (auto* o = handle.Get()) {
            o->sceneObject().SetLocalScale({1, 1, 1});
            o->sceneObject().SetLocalPosition({0, 0, 0});
        }
    }));
    t.layer = SlotDraggable::kRestLayer;
    if (auto* d = t.GetComponent<SlotDraggable>()) d->isDraggingTile = false;
    SetBlocksRaycasts(t, true);
    if (auto* image = t.GetComponent<engine::Image>()) image->SetEnabled(true);
}

void HandOutDropZone::OnDrop(engine::PointerEventData& e) {
    if (!e.pointerDrag) return;
    spdlog::debug("{} was dropped on {}", e.pointerDrag->name(), sceneObject().name());
    // RACK_TILE is passed whatever the tile's own origin is, so this path cannot send a draw or a
    // pull request.
    if (auto* draggable = e.pointerDrag->GetComponent<SlotDraggable>())
        if (draggable->DragInProgress()) draggable->DropToSlot(sceneObject(), TileOrigin::RACK_TILE);
}

}  // namespace Game
