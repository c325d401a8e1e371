#pragma once
// Tile identity, pictures, the okey rules every incoming and outgoing tile
// goes through, and the conversion of tiles into search records.
//
// The rules that need the okey take the rack's okey tile (only its `number`
// and `type` are read); they are used only while a game runs.

#include <span>
#include <string>
#include <vector>

#include "core/net/records/tile.hpp"
#include "rules/card_model.hpp"

class TileUtils {
public:
    // Picture indexes shared by the rack sheet and the board sheet.
    static constexpr int FALSE_JOKER_SPRITE_INDEX = 52;
    static constexpr int EMPTY_SPRITE_INDEX = 53;

    // Bucket, number and colour written one after another: "0123" is the
    // blue 12 of the first copy.
    static std::string GenerateTileID(int number, int bucket, TileType type);

    // The key of a tile in the table's tile map: the false okeys stand under
    // number 14 whatever number they carry.
    static std::string GetDictionaryKey(int number, int bucket, TileType type, bool isFalseJoker);
    static std::string GetDictionaryKey(int number, int bucket, TileType type);
    static std::string GetDictionaryKey(const Tile& tile);

    // The picture of a tile: 53 (empty face) for an okey and a colourless
    // tile, 52 for a false okey, else number + 13 x colour - 1. A face that
    // does not exist in the sheet shows the empty face.
    static int GetPictureIndex(const Tile& tile);

    // Outgoing rule, in place: an okey travels as its own face, a false okey
    // as its bucket with type FALSE_OKEY and the okey's number.
    static Tile& RestoreDataOfOkeyTile(Tile& tile, const Tile& okey);
    static std::vector<Per>& RestoreDataOfOkeyTiles(std::vector<Per>& pers, const Tile& okey);
    static void RestoreDataOfOkeyTiles(std::span<const Tile::Ptr> tiles, const Tile& okey);

    // Incoming rule: a false okey takes the okey's number and value (its type
    // stays FALSE_OKEY); any other tile counts its own number.
    static void SetValueOfTilePulledFromDeckOrPlayer(Tile& tile, const Tile& okey);
    // For a tile of type FALSE_OKEY: number and value := the okey's number.
    static void UpdateFalseJokerValues(Tile* tile, const Tile& okey);
    static void SetValueOfTilesComingFromServer(std::vector<Per>& pers, const Tile& okey);
    static void SetValueOfTiles(std::span<const Tile::Ptr> tiles, const Tile& okey);

    // Search records, in the order of the given tiles.
    static CardModel GetCardModelFromTile(const Tile& tile);
    static std::vector<CardModel> GetCardModelsFromTiles(std::span<const Tile> tiles);
    static std::vector<CardModel> GetTilesAsCardModels(std::span<const Tile::Ptr> tiles);

    // A false okey by any of its marks: the flag, number 14 or type FALSE_OKEY.
    static bool IsAnyFalseOkeyMark(const Tile& tile);
};
