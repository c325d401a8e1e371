#pragma once
// Making room on the rack: a tile dropped on an occupied slot pushes the
// tiles between that slot and the nearest empty slot of the same row one
// slot towards the gap (right when both gaps are equally near), then takes
// the slot. The tiles move starting from the gap's end, so that no tile is
// ever put into a slot that still holds another.

#include <vector>

#include "core/net/records/tile.hpp"

namespace Game {

class SlotDraggable;
class SlotDropZone;
class TileObject;

class TileSlideManager {
public:
    enum class SwipeDirection : int { NONE = 0, RIGHT = 1, LEFT = 2 };

    static inline int firstIndexInRow = 0;
    static inline int lastIndexInRow = 15;

    // Makes room and finishes the drop; false when the row has no room.
    static bool HandleDrop(SlotDraggable& draggable, TileObject& droppedTile, SlotDropZone& dropZone,
                           TileOrigin originOfTile, bool isPer, int indexInPer, bool handledBefore);
    static void SetBoundaryIndexes(int index);

    // The search: direction and the slots whose tiles move, in the order
    // they move (the one next to the gap first).
    struct Swipe {
        SwipeDirection direction = SwipeDirection::NONE;
        std::vector<int> fromSlots;
    };
    // `occupied[i]` says whether slot i holds a tile.
    static Swipe GetSwipeDirectionAndTiles(int dropIndex, const std::vector<bool>& occupied);
};

}  // namespace Game
