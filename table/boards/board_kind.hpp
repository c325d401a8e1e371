#pragma once
// What the drag handler and the board rows need to know about a board: its
// kind marker and the two drop targets a release over a lit row goes to.

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class SlotDraggable;
class TileObject;

// Kind of a side's board; numbered the other way round from PerSortType.
enum class AreaType : int { SERIAL = 0, DOUBLE = 1, NONE = 2 };

// The kind marker of one board place, on its frame; the areas find it as
// the nearest marker among their parents.
class HandOutAreaType : public engine::Component {
public:
    AreaType type = AreaType::NONE;
    // The absolute side of the board. Usable positions name boards by
    // absolute side, so it is kept equal to the side the place shows (set
    // together with the areas' sides whenever the user's side changes).
    int boardIndex = 0;
};

// The kind marker on the object or above it, or nullptr.
HandOutAreaType* KindMarkerOf(const engine::SceneObject& object);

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

}  // namespace Game
