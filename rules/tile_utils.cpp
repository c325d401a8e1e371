/*
 * Builds the string keys, picture indexes and search records of tiles, and rewrites the fields of
 * okeys and false okeys as tiles come in or go out. Each rule sits in a function for one tile, and
 * the versions for lists and groups walk their tiles and call it. Nothing is stored between calls:
 * the restoring and value-setting functions change the caller's tiles in place, while the others
 * only read them.
 */
#include "rules/tile_utils.hpp"

std::string TileUtils::GenerateTileID(int number, int bucket, TileType type) {
    // The parts have no separator, so a key is unique only while bucket and type are one digit
    // each: the first and last characters are theirs and what lies between is the number, as in
    // "0" "12" "3".
    return std::to_string(bucket) + std::to_string(number) + std::to_string(static_cast<int>(type));
}

std::string TileUtils::GetDictionaryKey(int number, int bucket, TileType type, bool isFalseJoker) {
    // Either mark is enough, because a false okey may carry an ordinary colour and only the flag.
    // The bucket stays in the key and keeps the two false okeys apart.
    if (type == TileType::FALSE_OKEY || isFalseJoker)
        return GenerateTileID(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY);
    return GenerateTileID(number, bucket, type);
}

std::string TileUtils::GetDictionaryKey(int number, int bucket, TileType type) {
    return GetDictionaryKey(number, bucket, type, false);
}

std::string TileUtils::GetDictionaryKey(const Tile& tile) {
    return GetDictionaryKey(tile.number, tile.bucket, tile.type, tile.isFalseJoker);
}

int TileUtils::GetPictureIndex(const Tile& tile) {
    if (tile.type == TileType::NO_COLOR) return EMPTY_SPRITE_INDEX;
    // Tested before isOkey, so a tile with both marks shows the false okey's picture.
    if (tile.type == TileType::FALSE_OKEY || tile.isFalseJoker) return FALSE_JOKER_SPRITE_INDEX;
    if (tile.isOkey) return EMPTY_SPRITE_INDEX;
    const int colour = static_cast<int>(tile.type);
    // Without this range check a blue 14 would give 14 + 39 - 1 = 52, the false okey's picture,
    // and a red 0 would give -1.
    if (colour < 0 || colour > 3 || tile.number < 1 || tile.number > 13) return EMPTY_SPRITE_INDEX;
    return tile.number + 13 * colour - 1;
}

bool TileUtils::IsAnyFalseOkeyMark(const Tile& tile) {
    return tile.isFalseJoker || tile.number == Tile::FALSE_JOKER_NUMBER || tile.type == TileType::FALSE_OKEY;
}

Tile& TileUtils::RestoreDataOfOkeyTile(Tile& tile, const Tile& okey) {
    if (tile.isOkey) tile.type = okey.type;
    // Runs after the okey step, so a false okey mark has the last word on the type. Number 14 may
    // be the only mark and is overwritten here, but the new type keeps the tile recognisable, so a
    // second call changes nothing.
    if (IsAnyFalseOkeyMark(tile)) {
        tile.type = TileType::FALSE_OKEY;
        tile.number = okey.number;
    }
    return tile;
}

std::vector<Per>& TileUtils::RestoreDataOfOkeyTiles(std::vector<Per>& pers, const Tile& okey) {
    for (auto& per : pers) {
        for (auto& t : per.cards) {
            if (t) RestoreDataOfOkeyTile(*t, okey);
        }
    }
    return pers;
}

void TileUtils::RestoreDataOfOkeyTiles(std::span<const Tile::Ptr> tiles, const Tile& okey) {
    for (const auto& t : tiles) {
        if (t) RestoreDataOfOkeyTile(*t, okey);
    }
}

void TileUtils::UpdateFalseJokerValues(Tile* tile, const Tile& okey) {
    if (tile == nullptr || tile->type != TileType::FALSE_OKEY) return;
    tile->number = okey.number;
    tile->valueInPer = okey.number;
}

void TileUtils::SetValueOfTilePulledFromDeckOrPlayer(Tile& tile, const Tile& okey) {
    if (tile.type == TileType::FALSE_OKEY) {
        UpdateFalseJokerValues(&tile, okey);
    } else {
        tile.valueInPer = tile.number;
    }
}

void TileUtils::SetValueOfTilesComingFromServer(std::vector<Per>& pers, const Tile& okey) {
    for (auto& per : pers) {
        for (auto& t : per.cards) {
            if (t) SetValueOfTilePulledFromDeckOrPlayer(*t, okey);
        }
    }
}

void TileUtils::SetValueOfTiles(std::span<const Tile::Ptr> tiles, const Tile& okey) {
    for (const auto& t : tiles) {
        if (t) SetValueOfTilePulledFromDeckOrPlayer(*t, okey);
    }
}

CardModel TileUtils::GetCardModelFromTile(const Tile& tile) {
    CardModel c;
    c.okey = tile.isOkey;
    c.isFalseOkey = tile.isFalseJoker;
    c.number = tile.number;
    // The flag outranks the tile's own colour: a flagged yellow 7 is recorded as a FALSE_OKEY with
    // number 7.
    c.type = tile.isFalseJoker ? TileType::FALSE_OKEY : tile.type;
    c.bucket = tile.bucket;
    return c;
}

std::vector<CardModel> TileUtils::GetCardModelsFromTiles(std::span<const Tile> tiles) {
    std::vector<CardModel> out;
    out.reserve(tiles.size());
    for (const auto& t : tiles) out.push_back(GetCardModelFromTile(t));
    return out;
}

std::vector<CardModel> TileUtils::GetTilesAsCardModels(std::span<const Tile::Ptr> tiles) {
    std::vector<CardModel> out;
    out.reserve(tiles.size());
    for (const auto& t : tiles) {
        // Null entries are dropped, so the result can be shorter than the input and its indexes
        // need not match the given positions.
        if (t) out.push_back(GetCardModelFromTile(*t));
    }
    return out;
}
