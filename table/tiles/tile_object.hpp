#pragma once
// The on-screen tile: one of the table's 106 tile objects (or a faceless
// deck tile). It holds the tile's data, draws its picture from the rack
// sheet or the board sheet, shows the help highlight of a tile that can be
// added to an opened meld (tables with help only, never on an okey), orders
// tiles by their value in a meld, and sends the two additions that start
// from a single tile.
//
// The tile object carries its picture (Image), the highlight as a child
// object, a canvas group (pointer hits), its drag handler (SlotDraggable)
// and a trigger volume that is on only while it is dragged.

#include <memory>
#include <string>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"

namespace Game {

class TileObject : public engine::Component {
public:
    using TileOrigin = ::TileOrigin;

    static constexpr int TILE_WIDTH = 98;
    static constexpr int TILE_HEIGHT = 132;

    // The tile this object shows (shared with the rack's melds).
    ::Tile::Ptr tile = std::make_shared<::Tile>();

    // The help highlight (a child object), may be absent.
    engine::Handle<engine::SceneObject> islekImage;
    int falseJokerSpriteIndex = 52;
    int emptySpriteIndex = 53;
    bool isUsable = false;

    // Draws the tile: with `isIslek` as usable (highlight), from the board
    // sheet with `boardTile`.
    void SetResourceImage(bool isIslek, bool boardTile);
    // Keeps the positions as the tile's usable positions and draws it as
    // usable when there is at least one.
    void SetUsableCardPositions(std::shared_ptr<::Tile::PositionList> positions);
    // A new tile of that type (one of -1, 0, 1, 2, 3, 5; else 0), number and
    // bucket; not drawn.
    void InitTile(int type, int value, int bucket);
    // Positive when this tile's value is lower: sorting puts the highest first.
    int CompareTo(const TileObject& other) const;

    // ADD_CARD with this tile (okey data restored) at the given position.
    void SendAddCardRequest(const Per* per, const UsableCardPosition& position);
    void SendSwapOkeyRequest(int index, PerSortType type, const UsableCardPosition& addInfo, TileObject* okey,
                             int sIndex);

    // The picture index the last drawing chose, and whether it used the
    // board sheet (for tests and tools).
    int shownSpriteIndex() const { return shownIndex_; }
    bool shownBoardSheet() const { return shownBoard_; }

protected:
    void Start() override;

private:
    int shownIndex_ = -1;
    bool shownBoard_ = false;
};

// Makes a tile object under `parent`: picture, highlight child "Islek",
// canvas group, drag handler, trigger volume and body, tag "Tile".
TileObject& CreateTileObject(engine::SceneObject& parent, std::string name);

}  // namespace Game
