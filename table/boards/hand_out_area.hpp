#pragma once
// The opened-meld boards in the middle of the table. Every seat has one
// board place: a frame (HandOutTable) carrying the board's kind marker
// (HandOutAreaType), a serial area (HandOutArea) with its rows (HandOutRow)
// of meld views (PerScript), and a pairs area (DoublesHandOutArea, in
// doubles_hand_out_area.hpp). The boards show what the server says: where a
// tile fits is never computed here, only the server's usable positions of a
// tile are filtered for one meld.
//
// Layout of a row, left to right in the order things were added: for each
// meld an optional leading holder (one empty slot), the meld view (its tiles
// at board scale 0.36) and an optional trailing spacer (one empty slot).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/net/records/tile.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "table/drag/row_trigger.hpp"

namespace Game {

class TileObject;
class HandOutRow;
class HandOutArea;

// The board kind of a family of melds (SERIAL runs and sets, DOUBLE pairs).
AreaType AreaTypeOf(PerSortType family);

// The small zone beside a meld or on an okey where a tile can be added.
// Red whenever it is shown; green when it is the drop's target.
class AddTileDropZone : public engine::Component {
public:
    // On a pairs board: the index of the pair whose okey the zone covers.
    int perIndex = -1;

    void SetColorToGreen();
    void SetColorToRed();
    bool IsGreen() const;

protected:
    void Start() override;
    void OnEnable() override;

private:
    engine::Image* ZoneImage() const;
    bool started_ = false;
};

// Makes an add zone (the rack's add-zone template) under `parent`, hidden.
AddTileDropZone& CreateAddTileDropZone(engine::SceneObject& parent);

// The view of one opened run or set on a serial board.
class PerScript : public engine::Component, public IMeldDropTarget {
public:
    // Zone geometry in the view's own units (the view lies at scale 0.36).
    static constexpr float kSlotWidth = 107;
    static constexpr float kBoardScale = 0.36f;

    Per per;
    std::vector<engine::Handle<TileObject>> tileObjects;
    engine::Handle<HandOutRow> handOutRow;
    engine::Handle<HandOutArea> handOutArea;
    engine::Handle<engine::SceneObject> firstSlotHolder, dummySlot;
    engine::Handle<AddTileDropZone> leftDroppableArea, rightDroppableArea, swapOkeyDroppableArea;
    std::map<int, engine::Handle<AddTileDropZone>> swappableAreaDictionary;

    // Builds the view from a meld: the table's tile objects of its tiles
    // (taken off the rack when it is the user's own meld), drawn in the board
    // style, the view placed where the first tile was (own meld) or at the
    // opener's fly-in point.
    void Init(const Per& meld, bool isMySide, engine::SceneObject* animStartPos);
    // Puts the view into a row (moved over 0.2 s when animated).
    void AddToRow(engine::SceneObject& rowTransform, HandOutRow& row, bool hasAnimation);
    // Rebuilds the add zones from the current tiles.
    void CreateSnapShot();
    void RefreshSnapShot() { CreateSnapShot(); }

    // Zones for a dragged tile.
    void EnableDropIfPossible(TileObject& tile);
    void ShowDroppableAreas(TileObject* tile, const std::vector<UsableCardPosition>& positions);
    void HighlightDropArea(engine::Vec2 pointer, TileObject& tile) override;
    void ResetDroppableAreaColors();
    void DropTileIfUsable(TileObject& tile, engine::Vec2 pointer, SlotDraggable& draggable) override;
    void DropTile(TileObject& tile, const UsableCardPosition* position, SlotDraggable* draggable);

    std::vector<UsableCardPosition> FindUsableCardPositionsRelatedToPer(const TileObject& tile) const;
    const UsableCardPosition* FindUsableCardPosition(const TileObject& tile, UsableCardPositionType type) const;
    UsableCardPositionType FindNearestDropArea(engine::Vec2 pointer) const;

    // Additions.
    void AddAdditionalTile(TileObject& tile, bool hasAnim, const UsableCardPosition& info, bool sendServerRequest,
                           int side);
    void AddAdditionalTileObject(TileObject& tile, const UsableCardPosition& info, bool hasAnim,
                                 bool sendServerRequest, int side);
    void AddTileObject(TileObject* tile, const UsableCardPosition* info, bool sendServerRequest, int side);
    void OnCustomDropWithAnimation(TileObject& tile, const UsableCardPosition& info, int side);
    void SwapOkey(TileObject& tile, const UsableCardPosition& info, bool sendServerRequest, int side);
    void AddTileToIndex(TileObject& tile, int index);
    void AddTileToIndexWithAnimation(TileObject& tile, int index);
    void RemoveTile(TileObject& tile);
    // Takes a refused addition back to the rack 1 s later.
    engine::Routine TakeBackFailedCard(Tile::Ptr tile, engine::Handle<HandOutArea> area, int side);

    void SetWidth();
    engine::Vec3 GetPlacingPosition(const UsableCardPosition& info) const;
    void ResetAddTileUI();
    // Lays the tiles left to right in list order.
    void LayoutTiles();
    // Slots the view takes in its row: one per tile.
    int SlotCount() const { return static_cast<int>(tileObjects.size()); }

private:
    AddTileDropZone* MakeZone(float x);
    void DestroyZones();
    engine::Handle<engine::SceneObject> Handle() { return sceneObject().GetHandle(); }
};

// Makes an empty meld view (the rack's meld-view template) under `parent`.
PerScript& CreatePerView(engine::SceneObject& parent);

// One row of a serial area.
class HandOutRow : public engine::Component {
public:
    static constexpr int MAX_SIZE = 13;
    // Width of one slot in row units (a tile at board scale).
    static constexpr float kSlot = PerScript::kSlotWidth * PerScript::kBoardScale;

    int size = 0;
    engine::Handle<HandOutArea> handOutArea;
    std::vector<engine::Handle<PerScript>> childList;

    bool AddPer(PerScript& view, bool hasAnimation);
    void RemovePer(const Per& meld);
    void DestroyChildren();
    void IncrementSize(int by) { size += by; }
    void DecrementSize(int by) { size -= by; }
    PerScript* GetPerScript(const Per& meld) const;
    std::vector<PerScript*> GetPerObjectsInRow() const;
    bool HasMeldView() const;
    void EnableDroppableAreas(TileObject& tile);
    void HideDroppableAreas();
    // Places the row's children left to right: holders and spacers take one
    // slot, a meld view one slot per tile.
    void Relayout();
    // Where the next child of the row goes, in world units.
    engine::Vec3 NextPosition() const;

private:
    engine::SceneObject& AddEmptySlot(const char* name);
};

// The serial area of one board place.
class HandOutArea : public engine::Component {
public:
    int side = -1;
    std::vector<engine::Handle<PerScript>> perList;
    std::vector<engine::Handle<HandOutRow>> Rows;

    void PlacePer(PerScript& view, bool hasAnimation);
    PerScript* GetPerById(int id) const;
    HandOutRow* GetRowByPerId(int id) const;
    void RemovePerFromTable(const Per& meld);
    void ClearTable();
    HandOutAreaType* Kind() const { return KindMarkerOf(sceneObject()); }
    // Collects the rows among the area's children (first row first).
    void CollectRows();
    AreaType KindType() const;

protected:
    void Awake() override;
};

}  // namespace Game
