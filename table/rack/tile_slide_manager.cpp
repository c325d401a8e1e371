/*
 * Handles a drop in two stages: HandleDrop takes a snapshot of which slots are occupied, and
 * GetSwipeDirectionAndTiles plans the moves from that snapshot alone. Only when a plan exists are
 * tiles moved, so a refused drop leaves the rack as it was. The row limits are static and shared,
 * and each search sets them anew.
 */
#include "table/rack/tile_slide_manager.hpp"

#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"

namespace Game {

// The index is not range-checked: anything below the row length, negatives included, selects the
// first row, and anything else the second.
void TileSlideManager::SetBoundaryIndexes(int index) {
    if (index < Hand::NUM_OF_SLOTS_PER_ROW) {
        firstIndexInRow = 0;
        lastIndexInRow = Hand::NUM_OF_SLOTS_PER_ROW - 1;
    } else {
        firstIndexInRow = Hand::NUM_OF_SLOTS_PER_ROW;
        lastIndexInRow = Hand::NUM_OF_SLOTS - 1;
    }
}

// Looks only at the neighbours of slot i, not at slot i itself. With tiles in 2 to 6 and a drop on
// 4, the gaps at 7 and 1 are both 3 away, so the tie goes right and the slots are 6, 5, 4.
TileSlideManager::Swipe TileSlideManager::GetSwipeDirectionAndTiles(int i, const std::vector<bool>& occupied) {
    SetBoundaryIndexes(i);
    const int n = static_cast<int>(occupied.size());
    // Positions outside the vector count as not empty, so a short vector can't yield a gap that
    // doesn't exist.
    auto empty = [&](int k) { return k >= 0 && k < n && !occupied[static_cast<size_t>(k)]; };
    int right = -1, left = -1;
    for (int k = i + 1; k <= lastIndexInRow; ++k)
        if (empty(k)) {
            right = k - i;
            break;
        }
    for (int k = i - 1; k >= firstIndexInRow; --k)
        if (empty(k)) {
            left = i - k;
            break;
        }
    Swipe s;
    // The default direction is NONE, which tells the caller that the row is full.
    if (right < 0 && left < 0) return s;
    const bool goRight = right >= 0 && (left < 0 || right <= left);
    s.direction = goRight ? SwipeDirection::RIGHT : SwipeDirection::LEFT;
    // From the tile next to the gap back to the drop slot: each tile moves
    // into a slot that is already empty.
    const int distance = goRight ? right : left;
    // The gap itself is left out, as it has no tile to move. The drop slot, at d = 0, comes last
    // and is thereby freed.
    for (int d = distance - 1; d >= 0; --d) s.fromSlots.push_back(goRight ? i + d : i - d);
    return s;
}

bool TileSlideManager::HandleDrop(SlotDraggable& draggable, TileObject& /*droppedTile*/, SlotDropZone& dropZone,
                                  TileOrigin originOfTile, bool /*isPer*/, int /*indexInPer*/, bool /*handledBefore*/) {
    auto* f = GameController::instance();
    Hand* hand = f ? f->Hand.Get() : nullptr;
    if (!hand) return false;
    const auto& slots = hand->GetSlots();
    int index = -1;
    std::vector<bool> occupied(slots.size());
    for (size_t k = 0; k < slots.size(); ++k) {
        auto* zone = slots[k].Get();
        occupied[k] = zone && !zone->IsEmpty();
        if (zone == &dropZone) index = static_cast<int>(k);
    }
    // The target is not one of the rack's slots, so there is nothing to slide.
    if (index < 0) return false;
    const Swipe swipe = GetSwipeDirectionAndTiles(index, occupied);
    if (swipe.direction == SwipeDirection::NONE) return false;
    const int step = swipe.direction == SwipeDirection::RIGHT ? 1 : -1;
    // The order of fromSlots must be kept: each move empties the slot that the next tile enters.
    for (int from : swipe.fromSlots) {
        auto* source = hand->Slot(from);
        auto* target = hand->Slot(from + step);
        if (source && target) target->PlaceTile(source->TileInSlot(), 0.2f);
    }
    hand->SetPersInHand();
    // The dragged tile lands only after the loop has moved the old occupant out of this slot.
    draggable.DropToSlot(dropZone.sceneObject(), originOfTile);
    return true;
}

}  // namespace Game
