/*
 * Finds tile objects by identity, creates them, and runs the okey rules with the rack's okey
 * filled in. A look-up builds a key, searches the active controller's map and resolves the handle
 * found there. The rule wrappers ask Okey() at the moment of the call, so they follow the rack's
 * current okey and nothing has to be refreshed when it changes.
 */
#include "table/tiles/tile_utils.hpp"

#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"

namespace Game {

namespace {

const TileDictionary* Dictionary() {
    auto* f = GameController::instance();
    return f ? &f->GetTileDictionary() : nullptr;
}

// Null has three causes: no active table, a key that is not in the map, or a handle whose object
// is gone.
TileObject* Find(const std::string& key) {
    const TileDictionary* map = Dictionary();
    if (!map) return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : it->second.Get();
}

}  // namespace

engine::SceneObject& TileUtils::InstantiateTileObject(int number, int bucket, TileType type, const std::string& id,
                                                      engine::SceneObject* parent) {
    if (!parent)
        if (auto* f = GameController::instance()) parent = f->GetTileContainer();
    // Last resort when neither the caller nor an active table gives a parent: the new tile hangs
    // under this component's own object.
    if (!parent) parent = &sceneObject();
    TileObject& t = CreateTileObject(*parent, "Tile " + id);
    auto tile = std::make_shared<::Tile>(number, bucket, type);
    // The value in a meld starts as the printed number; TileObject::CompareTo sorts by it.
    tile->valueInPer = number;
    tile->dictID = id;
    // The mark is kept apart from the type because the type may later change to a real colour, and
    // drawing still has to recognise the false okey.
    tile->isFalseJoker = type == TileType::FALSE_OKEY;
    // Replaces the blank tile the object was born with. The object is not entered in the tile map
    // here, so look-ups will not find it through this call alone.
    t.tile = std::move(tile);
    return t.sceneObject();
}

engine::SceneObject* TileUtils::GetTileFromDictionary(int number, int bucket, TileType type, bool isFalseJoker) const {
    TileObject* t = Find(GetDictionaryKey(number, bucket, type, isFalseJoker));
    return t ? &t->sceneObject() : nullptr;
}

engine::SceneObject* TileUtils::GetTileFromDictionary(int number, int bucket, TileType type) const {
    TileObject* t = Find(GetDictionaryKey(number, bucket, type));
    return t ? &t->sceneObject() : nullptr;
}

TileObject* TileUtils::GetTileFromDictionary(const ::Tile& tile) const { return Find(GetDictionaryKey(tile)); }

// Tiles without an object are left out, so the result can be shorter than the input and positions
// need not match: three tiles with one unknown give two objects.
std::vector<TileObject*> TileUtils::GetTilesFromDictionary(std::span<const ::Tile> tiles) const {
    std::vector<TileObject*> out;
    for (const auto& t : tiles)
        if (auto* o = GetTileFromDictionary(t)) out.push_back(o);
    return out;
}

// As above, and null pointers are skipped too.
std::vector<TileObject*> TileUtils::GetTilesFromDictionary(std::span<const ::Tile::Ptr> tiles) const {
    std::vector<TileObject*> out;
    for (const auto& t : tiles)
        if (t)
            if (auto* o = GetTileFromDictionary(*t)) out.push_back(o);
    return out;
}

const ::Tile& TileUtils::Okey() const {
    // Static, so the returned reference stays valid when there is no table, no hand or no okey
    // yet.
    static const ::Tile none;
    if (auto* f = GameController::instance())
        if (auto* hand = f->Hand.Get())
            if (hand->GetOkey()) return *hand->GetOkey();
    return none;
}

::Tile& TileUtils::RestoreDataOfOkeyTile(::Tile& tile) const { return ::TileUtils::RestoreDataOfOkeyTile(tile, Okey()); }

std::vector<Per>& TileUtils::RestoreDataOfOkeyTiles(std::vector<Per>& pers) const {
    return ::TileUtils::RestoreDataOfOkeyTiles(pers, Okey());
}

// Changes the tile data the objects hold, in place; null entries are skipped. The pictures are not
// redrawn.
void TileUtils::RestoreDataOfOkeyTiles(const std::vector<TileObject*>& tiles) const {
    for (auto* t : tiles)
        if (t) ::TileUtils::RestoreDataOfOkeyTile(*t->tile, Okey());
}

void TileUtils::SetValueOfTilePulledFromDeckOrPlayer(::Tile& tile) const {
    ::TileUtils::SetValueOfTilePulledFromDeckOrPlayer(tile, Okey());
}

void TileUtils::UpdateFalseJokerValues(::Tile* tile) const { ::TileUtils::UpdateFalseJokerValues(tile, Okey()); }

void TileUtils::SetValueOfTilesComingFromServer(std::vector<Per>& pers) const {
    ::TileUtils::SetValueOfTilesComingFromServer(pers, Okey());
}

// Applies the rule for a single pulled tile to every entry that is not null.
void TileUtils::SetValueOfTiles(const std::vector<TileObject*>& tiles) const {
    for (auto* t : tiles)
        if (t) ::TileUtils::SetValueOfTilePulledFromDeckOrPlayer(*t->tile, Okey());
}

// Null entries are left out, so the reserved size is an upper bound. Okey data is not restored
// here: the models are made from the tiles as they stand.
std::vector<CardModel> TileUtils::GetTilesAsCardModels(const std::vector<TileObject*>& tiles) const {
    std::vector<CardModel> out;
    out.reserve(tiles.size());
    for (auto* t : tiles)
        if (t) out.push_back(GetCardModelFromTile(*t->tile));
    return out;
}

}  // namespace Game
