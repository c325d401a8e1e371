/*
 * Runs a board of paired tiles laid into fixed grids of cells, with hidden zones where a player
 * can trade a tile for an okey lying there. AddItem fills cells along a cursor, currentGridIndex
 * with currentGridChildIndex, and RemovePersFromList winds it back. AddPer separately records the
 * pairs in persOnBoard. A drop is resolved through those records: GetDropArea goes from the tile's
 * usable positions to a pair, its card, the tile object and finally the zone in that cell. A pair
 * must therefore be recorded before its zone can be found.
 */
#include "table/boards/doubles_hand_out_area.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/tween/tween.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "core/net/socket_controller.hpp"

namespace Game {

namespace {

constexpr float kScale = PerScript::kBoardScale;

Hand* Rack() {
    auto* f = GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}

// Finds the table's tile object for a card record; null when the controller, its TileUtils or the
// record is missing.
TileObject* PoolTile(const Tile::Ptr& record) {
    auto* f = GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    return utils && record ? utils->GetTileFromDictionary(*record) : nullptr;
}

// Moves a tile into a cell: kept on screen, then shrunk to board scale and
// slid home.
void MoveIntoCell(TileObject& tile, engine::SceneObject& cell, bool animated) {
    engine::SceneObject& o = tile.sceneObject();
    if (animated) {
        // Keeping the world pose lets the slide start from where the tile is now. The slide takes
        // 0.1 s and the shrink 0.2 s, so the tile arrives before it reaches board scale.
        o.SetParent(&cell, true);
        engine::tween::Scale(o, {kScale, kScale, 1}, 0.2f).SetLink(o);
        TileGlide::Track(o.world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.1f).SetLink(o));
    } else {
        o.SetParent(&cell, false);
        engine::tween::Scale(o, {kScale, kScale, 1}, 0.2f).SetLink(o);
        o.SetLocalPosition({0, 0, 0});
    }
    // The tile must be child 0 so that the add zone is child 1: SwapOkeyIfEnabled, GetDropArea and
    // RemovePersFromList pick them by index.
    o.SetAsFirstSibling();
}

}  // namespace

void DoublesHandOutArea::Awake() { CollectGrids(); }

void DoublesHandOutArea::CollectGrids() {
    grids.clear();
    engine::SceneObject* holder = sceneObject().Find("Grids");
    // Without a "Grids" child, the board's own direct children are taken as the grids.
    if (!holder) holder = &sceneObject();
    for (int i = 0; i < holder->ChildCount(); ++i) grids.push_back(holder->GetChild(i)->GetHandle());
}

// A kind marker on this object or an ancestor wins over Side, which is only the fallback.
int DoublesHandOutArea::BoardIndex() const {
    auto* marker = KindMarkerOf(sceneObject());
    return marker ? marker->boardIndex : Side;
}

bool DoublesHandOutArea::AddItem(TileObject& tile, bool isAnimated, int perIndex) {
    if (grids.empty()) CollectGrids();
    // The cursor rolls over lazily: after 12 tiles it rests at grid 0, cell 12, and the next call
    // turns that into grid 1, cell 0. After 36 tiles the next call reaches grid 3 and is refused
    // below.
    while (currentGridChildIndex >= kCellsPerGrid) {
        ++currentGridIndex;
        currentGridChildIndex = 0;
    }
    if (currentGridIndex > kGrids - 1 || currentGridIndex >= static_cast<int>(grids.size())) return false;
    engine::SceneObject* grid = grids[static_cast<size_t>(currentGridIndex)].Get();
    engine::SceneObject* cell = grid ? grid->GetChild(currentGridChildIndex) : nullptr;
    if (!cell) return false;
    currentGrid = grid->GetHandle();
    MoveIntoCell(tile, *cell, isAnimated);
    if (auto* hand = Rack()) hand->RemoveTileFromHand(&tile);
    // Only an okey can be swapped out, so only its cell gets a zone. The zone keeps perIndex so
    // that a drop can be matched to a usable position.
    if (tile.tile->isOkey) {
        AddTileDropZone& zone = CreateAddTileDropZone(*cell);
        zone.sceneObject().SetLocalScale({kScale, kScale, 1});
        zone.perIndex = perIndex;
        dropAreas.push_back(zone.HandleAs<AddTileDropZone>());
    }
    childs.push_back(tile.HandleAs<TileObject>());
    ++currentGridChildIndex;
    return true;
}

// The cell is the tile's parent, accepted only when it lies under this board with at least two
// levels above it. A tile held elsewhere gives null.
engine::SceneObject* DoublesHandOutArea::CellOf(const TileObject& tile) const {
    engine::SceneObject* cell = tile.sceneObject().parent();
    return cell && cell->parent() && cell->parent()->parent() && cell->IsChildOf(sceneObject()) ? cell : nullptr;
}

AddTileDropZone* DoublesHandOutArea::GetDropArea(const TileObject& tile) const {
    const auto& list = tile.tile->usablePositions;
    if (!list) return nullptr;
    const int board = BoardIndex();
    auto p = std::find_if(list->begin(), list->end(), [&](const UsableCardPosition& u) { return u.boardIndex == board; });
    if (p == list->end()) return nullptr;
    auto pair = std::find_if(persOnBoard.begin(), persOnBoard.end(), [&](const Per& x) { return x.index == p->perIndex; });
    // The card index comes from the usable position, so it is checked against the recorded pair
    // before indexing: in a pair of two cards, 0 and 1 pass and 2 gives no zone.
    if (pair == persOnBoard.end() || p->cardIndex < 0 || p->cardIndex >= pair->GetSize()) return nullptr;
    TileObject* okey = PoolTile(pair->cards[static_cast<size_t>(p->cardIndex)]);
    engine::SceneObject* cell = okey ? CellOf(*okey) : nullptr;
    engine::SceneObject* zone = cell && cell->ChildCount() > 1 ? cell->GetChild(1) : nullptr;
    return zone ? zone->GetComponent<AddTileDropZone>() : nullptr;
}

// Puts the tile into the okey's cell and sends the okey to the local rack, or to the container of
// the given side. The okey leaves the board even when there is no tile or no cell; the result then
// is false.
bool DoublesHandOutArea::SwapOkey(TileObject* swappedOkey, TileObject* tile, int side) {
    if (!swappedOkey) {
        spdlog::warn("okey swap on a pairs board without the okey");
        return false;
    }
    // The cell is found through the okey's parent, so it has to be read before the okey is moved
    // to the rack or a container.
    engine::SceneObject* cell = CellOf(*swappedOkey);
    Hand* hand = Rack();
    if (tile && cell) {
        tile->SetResourceImage(false, true);
        MoveIntoCell(*tile, *cell, true);
        if (hand) hand->RemoveTileFromHand(tile);
    } else if (!tile) {
        spdlog::debug("ADDED TILE IS NULL");
    }
    auto* f = GameController::instance();
    if (f && side == f->GetPlayerSide()) {
        if (hand) {
            hand->AddTileToHand(swappedOkey);
            if (tile) hand->RemoveTileFromHand(tile);
            swappedOkey->SetResourceImage(false, false);
            swappedOkey->sceneObject().SetLocalScale({1, 1, 1});
            hand->PlaceTileOnRack(swappedOkey);
        }
    } else if (hand) {
        hand->SendTileToContainerFromSide(*swappedOkey, side);
    }
    // The okey becomes draggable again, with any drag state left from before cleared.
    if (auto* d = swappedOkey->sceneObject().GetComponent<SlotDraggable>()) {
        d->isDraggingTile = false;
        d->SetEnabled(true);
    }
    return tile && cell;
}

void DoublesHandOutArea::SwapOkeyIfEnabled(TileObject& tile, SlotDraggable& draggable) {
    if (AddTileDropZone* zone = GetDropArea(tile)) {
        engine::SceneObject* cell = zone->sceneObject().parent();
        TileObject* okey = cell && cell->GetChild(0) ? cell->GetChild(0)->GetComponent<TileObject>() : nullptr;
        const auto& list = tile.tile->usablePositions;
        const UsableCardPosition* position = nullptr;
        if (list)
            for (const auto& p : *list)
                if (p.perIndex == zone->perIndex && p.boardIndex == BoardIndex()) {
                    position = &p;
                    break;
                }
        // Both the okey and the matching position are needed to build the request. If either is
        // missing, control falls through to CancelDrag.
        if (okey && position) {
            Records::AddCardRequestNew request;
            request.card = *tile.tile;
            request.position = *position;
            Network::SocketController::getInstance().SendAddCardRequest(request);
            auto* f = GameController::instance();
            SwapOkey(okey, &tile, f ? f->GetPlayerSide() : 0);
            return;
        }
    }
    draggable.CancelDrag();
}

engine::Routine DoublesHandOutArea::EnableDroppableArea(engine::Handle<TileObject> tile) {
    auto* t = tile.Get();
    AddTileDropZone* zone = t ? GetDropArea(*t) : nullptr;
    if (!zone) co_return;
    // The zone may be destroyed during the wait, so a handle is kept and resolved again
    // afterwards.
    auto zoneHandle = zone->HandleAs<AddTileDropZone>();
    zone->sceneObject().SetActive(true);
    // Activation paints the zone red in OnEnable, and SetColorToGreen does nothing until Start has
    // run. The wait gives Start time to run before the colour changes.
    co_await engine::WaitForFixedUpdate();
    if (auto* z = zoneHandle.Get()) z->SetColorToGreen();
}

void DoublesHandOutArea::HideDroppableAreas() {
    spdlog::debug("HIDE DROPPABLE AREA DOUBLES");
    for (const auto& h : dropAreas)
        if (auto* z = h.Get()) z->sceneObject().SetActive(false);
}

// Compares by pair index alone: with 3 and 5 on the board, a list of 5 and 7 returns 7. Order is
// kept, and repeats inside the given list are not filtered.
std::vector<Per> DoublesHandOutArea::RemovePersAlreadyOnBoardFromListAndReturn(const std::vector<Per>& pairs) const {
    std::vector<Per> out;
    for (const auto& p : pairs)
        if (std::none_of(persOnBoard.begin(), persOnBoard.end(), [&](const Per& x) { return x.index == p.index; }))
            out.push_back(p);
    return out;
}

void DoublesHandOutArea::RemovePersFromList(const std::vector<Per>& pairs) {
    for (const auto& given : pairs) {
        auto it = std::find_if(persOnBoard.begin(), persOnBoard.end(), [&](const Per& x) { return x.index == given.index; });
        if (it == persOnBoard.end()) {
            spdlog::warn("e : pair {} is not on the board", given.index);
            continue;
        }
        for (const auto& card : it->cards) {
            TileObject* obj = PoolTile(card);
            engine::SceneObject* cell = obj ? CellOf(*obj) : nullptr;
            if (cell && cell->ChildCount() > 1) {
                engine::SceneObject* zone = cell->GetChild(1);
                // Drops the zone's handle before the zone is destroyed, and clears out handles
                // that no longer resolve.
                std::erase_if(dropAreas, [&](const engine::Handle<AddTileDropZone>& h) {
                    return !h.Get() || &h.Get()->sceneObject() == zone;
                });
                world().Destroy(*zone);
                // Detaching takes the zone out of the cell's child count at once, so the index
                // checks on this cell no longer see it.
                zone->SetParent(nullptr, true);
            }
        }
        persOnBoard.erase(it);
    }
    // The pairs taken off are the ones laid last: the cursor moves back two
    // cells per pair, never before the first cell.
    const int p = std::max(0, currentGridIndex * kCellsPerGrid + currentGridChildIndex -
                                  2 * static_cast<int>(pairs.size()));
    currentGridIndex = p / kCellsPerGrid;
    currentGridChildIndex = p % kCellsPerGrid;
}

// Destroys the zones and forgets the pairs and tiles, but does not move or destroy the tile
// objects themselves. The collected grids stay valid for the next AddItem.
void DoublesHandOutArea::ClearTable() {
    persOnBoard.clear();
    currentGrid.Reset();
    currentGridIndex = 0;
    currentGridChildIndex = 0;
    for (const auto& h : dropAreas)
        if (auto* z = h.Get()) world().Destroy(z->sceneObject());
    dropAreas.clear();
    childs.clear();
}

}  // namespace Game
