#pragma once
// The table's tile look-ups and the okey rules in the shape the table calls
// them: the rules read the rack's okey, so callers pass only the tile. The
// rules themselves are the pure ones of rules/tile_utils.hpp.
//
// The tile map is the active table controller's (the facade's
// GetTileDictionary); without a table every look-up finds nothing.

#include <span>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "rules/tile_utils.hpp"

namespace Game {

class TileObject;

class TileUtils : public engine::Component, public ::TileUtils {
public:
    using ::TileUtils::GenerateTileID;
    using ::TileUtils::RestoreDataOfOkeyTile;
    using ::TileUtils::RestoreDataOfOkeyTiles;
    using ::TileUtils::SetValueOfTilePulledFromDeckOrPlayer;
    using ::TileUtils::SetValueOfTilesComingFromServer;
    using ::TileUtils::SetValueOfTiles;
    using ::TileUtils::UpdateFalseJokerValues;

    // One tile object from the tile template, under `parent` (the table's
    // tile container when absent): its tile has the face, value = number,
    // the identity, and the false-okey mark for type FALSE_OKEY.
    engine::SceneObject& InstantiateTileObject(int number, int bucket, TileType type, const std::string& id,
                                               engine::SceneObject* parent = nullptr);

    engine::SceneObject* GetTileFromDictionary(int number, int bucket, TileType type, bool isFalseJoker) const;
    engine::SceneObject* GetTileFromDictionary(int number, int bucket, TileType type) const;
    TileObject* GetTileFromDictionary(const ::Tile& tile) const;
    std::vector<TileObject*> GetTilesFromDictionary(std::span<const ::Tile> tiles) const;
    std::vector<TileObject*> GetTilesFromDictionary(std::span<const ::Tile::Ptr> tiles) const;

    // The okey rules with the rack's okey.
    ::Tile& RestoreDataOfOkeyTile(::Tile& tile) const;
    std::vector<Per>& RestoreDataOfOkeyTiles(std::vector<Per>& pers) const;
    void RestoreDataOfOkeyTiles(const std::vector<TileObject*>& tiles) const;
    void SetValueOfTilePulledFromDeckOrPlayer(::Tile& tile) const;
    void UpdateFalseJokerValues(::Tile* tile) const;
    void SetValueOfTilesComingFromServer(std::vector<Per>& pers) const;
    void SetValueOfTiles(const std::vector<TileObject*>& tiles) const;
    std::vector<CardModel> GetTilesAsCardModels(const std::vector<TileObject*>& tiles) const;

    // The rack's okey (a blank tile before the first hand).
    const ::Tile& Okey() const;
};

}  // namespace Game
