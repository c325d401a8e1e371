/*
 * Bridges the scene and the pure functions in HandRules: it gathers tiles, boards and the rack,
 * passes them on and writes the outcome back to the objects. The rack comes from the handle filled
 * in Awake, everything else from the GameController instance, and both are checked on each use
 * because either can be absent. The three okey methods share the facade's tiles: flags left from
 * an earlier hand must be reset before new okeys are set.
 */
#include "table/rack/hand_utils.hpp"

#include "engine/ui/graphic.hpp"
#include "rules/hand_rules.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {
GameController* Facade() { return GameController::instance(); }
}  // namespace

// Hand must sit on the same scene object as this component, since it is looked up there.
void HandUtils::Awake() { hand = sceneObject().GetComponentHandle<Hand>(); }

void HandUtils::SortForDoublySort(const std::vector<TileObject*>& tiles) {
    auto* rack = hand.Get();
    if (!rack) return;
    std::vector<engine::Handle<TileObject>> handles;
    // Null entries are dropped here because the sort's accessor below dereferences each handle
    // unchecked.
    for (auto* t : tiles)
        if (t) handles.push_back(t->HandleAs<TileObject>());
    rack->tilezInHand = HandRules::SortForDoublySort(handles, [](const engine::Handle<TileObject>& h) -> const ::Tile& {
        return *h->tile;
    });
}

// Without a rack, or before it has an okey, a default tile is passed, so the melds are still
// typed.
void HandUtils::FindAndSetAllPerTypes(std::vector<Per>& pers) {
    auto* rack = hand.Get();
    static const ::Tile none;
    HandRules::FindAndSetAllPerTypes(pers, rack && rack->GetOkey() ? *rack->GetOkey() : none);
}

// Clears the flag and redraws each live tile. The rack's own okey is untouched and stays until
// SetOkeysInDictionary replaces it.
void HandUtils::ResetOkeysInDictionary() {
    auto* f = Facade();
    if (!f) return;
    for (auto& [id, h] : f->GetTileDictionary())
        if (auto* t = h.Get()) {
            t->tile->isOkey = false;
            t->SetResourceImage(false, false);
        }
}

void HandUtils::InitializeGostergeTile(TileType typeOfOkey, int numberOfOkey, int bucketOfOkey) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    auto* holder = f ? f->GetGostergePlaceHolder() : nullptr;
    if (!utils || !holder) return;
    // The indicator's number is derived from the okey's: for okey 1 it is 13, in the same colour.
    engine::SceneObject* indicator =
        utils->GetTileFromDictionary(HandRules::IndicatorNumber(numberOfOkey), bucketOfOkey, typeOfOkey);
    if (!indicator) return;
    indicator->SetParent(holder, false);
    // Local scale is relative to the holder, so the tile shows at three quarters of its size
    // there.
    indicator->SetLocalScale({0.75f, 0.75f, 1});
}

void HandUtils::SetOkeysInDictionary(TileType typeOfOkey, int numberOfOkey) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    if (!utils) return;
    // Both copies are marked. The rack keeps one okey, so when both are found the bucket 1 copy,
    // set last, remains.
    for (int bucket = 0; bucket < 2; ++bucket) {
        auto* o = utils->GetTileFromDictionary(numberOfOkey, bucket, typeOfOkey);
        auto* t = o ? o->GetComponent<TileObject>() : nullptr;
        if (!t) continue;
        HandRules::MarkAsOkey(*t->tile);
        if (auto* rack = hand.Get()) rack->SetOkey(t->tile);
        t->SetResourceImage(false, true);
    }
}

// Sides are matched by value, not by position in the list, and an unknown side gives nullptr,
// which callers must check.
HandOutArea* HandUtils::GetHandOutAreaBySide(int side) const {
    auto* f = Facade();
    if (!f) return nullptr;
    for (auto* area : f->GetHandOutAreas())
        if (area && area->side == side) return area;
    return nullptr;
}

DoublesHandOutArea* HandUtils::GetDoublesHandOutAreaBySide(int side) const {
    auto* f = Facade();
    if (!f) return nullptr;
    for (auto* area : f->GetDoubleHandOutAreas())
        if (area && area->Side == side) return area;
    return nullptr;
}

std::vector<std::vector<Per>> HandUtils::SeperatePersBySide(const std::vector<Per>& pers) {
    return HandRules::SeperatePersBySide(pers);
}

// A meld counts as shown when its index equals that of a live view on the area. The caller's
// vector is changed in place: with 3 and 5 on the board, indexes 2, 3, 5, 5 shrink to 2.
std::vector<Per>& HandUtils::RemovePersAlreadyOnBoard(std::vector<Per>& pers, const HandOutArea& area) {
    std::vector<int> shown;
    for (const auto& view : area.perList)
        if (auto* v = view.Get()) shown.push_back(v->per.index);
    return HandRules::RemovePersAlreadyOnBoard(pers, shown);
}

}  // namespace Game
