#pragma once
// The pairs board of one board place: tiles laid two by two into three
// grids of twelve cells (at most 18 pairs). Every okey lying in a pair gets
// an add zone beside it; the player holding the tile the okey stands for may
// drop it there: the tile takes the okey's place and the okey comes to the
// rack (an okey swap, sent as ADD_CARD with position type SWAP_OKEY).

#include <vector>

#include "core/net/records/tile.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "table/boards/board_kind.hpp"

namespace Game {

class AddTileDropZone;
class TileObject;

class DoublesHandOutArea : public engine::Component, public IPairsDropTarget {
public:
    static constexpr int kGrids = 3;
    static constexpr int kCellsPerGrid = 12;

    std::vector<engine::Handle<engine::SceneObject>> grids;
    engine::Handle<engine::SceneObject> currentGrid;
    int currentGridIndex = 0;
    int currentGridChildIndex = 0;
    int Side = -1;
    std::vector<Per> persOnBoard;
    std::vector<engine::Handle<AddTileDropZone>> dropAreas;
    std::vector<engine::Handle<TileObject>> childs;

    void AddPer(const Per& pair) { persOnBoard.push_back(pair); }
    // Lays one tile into the next free cell; false when the board is full.
    bool AddItem(TileObject& tile, bool isAnimated, int perIndex);
    // True when `tile` took the okey's place on the board.
    bool SwapOkey(TileObject* swappedOkey, TileObject* tile, int side);
    void SwapOkeyIfEnabled(TileObject& tile, SlotDraggable& draggable) override;
    AddTileDropZone* GetDropArea(const TileObject& tile) const;
    engine::Routine EnableDroppableArea(engine::Handle<TileObject> tile);
    void HideDroppableAreas();
    std::vector<Per> RemovePersAlreadyOnBoardFromListAndReturn(const std::vector<Per>& pairs) const;
    void RemovePersFromList(const std::vector<Per>& pairs);
    void ClearTable();
    // The absolute side whose boards usable positions name for this board.
    int BoardIndex() const;

protected:
    void Awake() override;

private:
    void CollectGrids();
    engine::SceneObject* CellOf(const TileObject& tile) const;
};

}  // namespace Game
