/*
 * Keeps the list of held tiles, a cache of the rack's slots and the counters beside the rack in
 * step with each other. The slots are the source: SetTilesInHand reads the tile list from them,
 * and SetPersInHand reads them row by row to find the melds and refresh both scores. The tile list
 * feeds the points still held, which are summed again on each add, removal or rebuild. A caller
 * that moves tiles between slots must therefore call SetPersInHand afterwards, as prepareHand and
 * ReturnRefusedLeftTake do.
 */
#include "table/rack/hand.hpp"

#include <algorithm>
#include <string>

#include "core/app/localization_manager.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {

GameController* Facade() { return GameController::instance(); }

// A missing label is skipped, so callers can pass a getter's result unchecked.
void SetText(engine::Label* label, int value) {
    if (label) label->SetText(std::to_string(value));
}

}  // namespace

void Hand::Start() { GetSlots(); }

// The cache is rebuilt when its size is not 32 or when a single handle has died. A slot's index is
// simply its place in the search result, so the order of the drop zones in the scene decides which
// slot is which. The returned reference is to the member itself, and a later rebuild changes its
// contents.
const std::vector<engine::Handle<SlotDropZone>>& Hand::GetSlots() {
    bool stale = slots.size() != NUM_OF_SLOTS;
    for (const auto& s : slots) stale = stale || !s;
    if (stale) {
        slots.clear();
        for (auto* zone : sceneObject().GetComponentsInChildren<SlotDropZone>(true))
            slots.push_back(zone->HandleAs<SlotDropZone>());
    }
    return slots;
}

SlotDropZone* Hand::Slot(int index) {
    const auto& all = GetSlots();
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<size_t>(index)].Get();
}

void Hand::setNumberOfTilesOnDeck(int count) {
    numberOfTilesLeftOnDeck = count;
    if (auto* f = Facade()) SetText(f->GetNumberOfTilesLeftOnDeckCount(), count);
}

void Hand::DecreaseNumberOfTilesOnDeck() { setNumberOfTilesOnDeck(numberOfTilesLeftOnDeck - 1); }

// Tiles are matched by dictID, not by object, so adding a listed tile again does not count its
// points twice.
void Hand::AddTileToHand(TileObject* tile) {
    if (!tile) return;
    const bool listed = std::any_of(tilezInHand.begin(), tilezInHand.end(), [&](const engine::Handle<TileObject>& h) {
        auto* t = h.Get();
        return t && t->tile->dictID == tile->tile->dictID;
    });
    if (!listed) tilezInHand.push_back(tile->HandleAs<TileObject>());
    SetRemainingCardsTotal();
}

void Hand::RemoveTileFromHand(TileObject* tile) {
    // Dead handles are swept out along with the tile.
    std::erase_if(tilezInHand, [&](const engine::Handle<TileObject>& h) { return !h || h.Get() == tile; });
    SetRemainingCardsTotal();
}

// Rebuilds the list in slot order. A tile whose origin is still DECK_TILE is left out, so its
// points are not in the total.
void Hand::SetTilesInHand() {
    tilezInHand.clear();
    for (const auto& s : GetSlots())
        if (auto* zone = s.Get())
            if (auto* t = zone->TileInSlot())
                if (t->tile->originOfTile != TileOrigin::DECK_TILE) tilezInHand.push_back(t->HandleAs<TileObject>());
    SetRemainingCardsTotal();
}

std::vector<TileObject*> Hand::TilesInHand() const {
    std::vector<TileObject*> out;
    for (const auto& h : tilezInHand)
        if (auto* t = h.Get()) out.push_back(t);
    return out;
}

void Hand::OnGameOver() {
    tilezInHand.clear();
    handedOutSerial = false;
    handedOutDoubly = false;
}

// The total stays 0 until one of the two opening flags is set. After an opening with pairs the
// points count double: tiles 5 and 9 give 14, shown as 28.
void Hand::SetRemainingCardsTotal() {
    auto* f = Facade();
    int total = 0;
    if (handedOutSerial || handedOutDoubly) {
        for (auto* t : TilesInHand()) total += t->tile->number;
        engine::Label* remaining = f ? f->GetRemainingTotalText() : nullptr;
        // The label is switched on once, at the first total after an opening, and the parent of
        // the serial limit text is hidden in the same step.
        if (remaining && !remaining->sceneObject().activeSelf()) {
            remaining->sceneObject().SetActive(true);
            if (auto* limit = f->GetSerialLimitText())
                if (auto* parent = limit->sceneObject().parent()) parent->SetActive(false);
        }
    }
    if (handedOutDoubly) total *= 2;
    if (f) SetText(f->GetRemainingTotalText(), total);
}

void Hand::SetValuesInHand() {
    for (auto* t : TilesInHand()) t->tile->valueInPer = t->tile->number;
}

// With no controller the tutorial's mode is used. An empty result means that prepareHand does not
// arrange the rack.
std::optional<Records::TableModeResponse> Hand::TableModeForHand() const {
    auto* f = Facade();
    if (!f || f->Mode() == GameMode::Tutorial) return TutorialSteps::Get().TableMode();
    auto* state = GameState::Instance();
    if (state && state->TableMode) return state->TableMode;
    return std::nullopt;
}

void Hand::prepareHand() {
    // Emptying the cache forces a fresh search for the slots, even if the old handles are still
    // alive.
    slots.clear();
    GetSlots();
    // This has to come before the false okeys are handled, because it resets every listed tile's
    // valueInPer to its own number.
    SetValuesInHand();
    if (okey) {
        okeyValue = okey->number;
        okeyType = okey->type;
        for (const auto& s : slots) {
            auto* zone = s.Get();
            auto* t = zone ? zone->TileInSlot() : nullptr;
            if (!t) continue;
            ::Tile& tile = *t->tile;
            // A false okey kept on the rack from an earlier hand still wears
            // that hand's okey face: every false okey takes the new one.
            if (tile.type == TileType::FALSE_OKEY || tile.isFalseJoker) {
                // With a blue 7 as okey, for example, a false okey becomes a blue 7 worth 7. Its
                // type no longer tells it apart afterwards, which is why the test above also looks
                // at isFalseJoker.
                tile.type = okeyType;
                tile.valueInPer = okeyValue;
                tile.number = okeyValue;
            }
        }
    }
    if (auto mode = TableModeForHand(); mode && mode->withHelp) PlaceSerial();
    SetPersInHand();
}

// Rows count from 0, so entry 3 of row 1 is slot 19. Empty slots stay as nullptr to keep positions
// intact. The slot cache is read as it stands, so GetSlots has to run first.
std::vector<::Tile::Ptr> Hand::RowTiles(int row) const {
    std::vector<::Tile::Ptr> out(NUM_OF_SLOTS_PER_ROW);
    const size_t first = static_cast<size_t>(row) * NUM_OF_SLOTS_PER_ROW;
    for (size_t i = 0; i < NUM_OF_SLOTS_PER_ROW && first + i < slots.size(); ++i)
        if (auto* zone = slots[first + i].Get())
            if (auto* t = zone->TileInSlot()) out[i] = t->tile;
    return out;
}

void Hand::SetPersInHand() {
    GetSlots();
    perListSerial.clear();
    perListDouble.clear();
    if (okey) {
        const auto row1 = RowTiles(0), row2 = RowTiles(1);
        perListSerial = perManager.FindPersInHand(row1, *okey, PerSortType::SERIAL);
        auto second = perManager.FindPersInHand(row2, *okey, PerSortType::SERIAL);
        perListSerial.insert(perListSerial.end(), std::make_move_iterator(second.begin()),
                             std::make_move_iterator(second.end()));
        // The okey values must be set before FindPerTotal adds up the melds below. Pairs need no
        // such step, since their score is just their number.
        PerManager::SetOkeyValuesInPers(perListSerial);
        perListDouble = perManager.FindPersInHand(row1, *okey, PerSortType::DOUBLE);
        auto pairs2 = perManager.FindPersInHand(row2, *okey, PerSortType::DOUBLE);
        perListDouble.insert(perListDouble.end(), std::make_move_iterator(pairs2.begin()),
                             std::make_move_iterator(pairs2.end()));
    }
    // Without an okey both lists are empty here, and the counters are set to 0.
    serialScore = PerManager::FindPerTotal(perListSerial);
    doublyScore = static_cast<int>(perListDouble.size());
    if (auto* f = Facade()) {
        SetText(f->GetSerialScore(), serialScore);
        SetText(f->GetDoubleCount(), doublyScore);
    }
}

void Hand::PlaceTileOnRack(TileObject* tile, float duration) {
    if (!tile) return;
    GetSlots();
    // The search runs from slot 31 downwards, away from the melds that the layouts start at slot
    // 0. On a full rack nothing is moved.
    for (int i = NUM_OF_SLOTS - 1; i >= 0; --i) {
        auto* zone = Slot(i);
        if (zone && zone->IsEmpty()) {
            zone->PlaceTile(tile, duration);
            return;
        }
    }
}

void Hand::PlaceTileTo(const ::Tile& tile, int index, bool /*fromHandOut*/) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    auto* zone = Slot(index);
    if (!utils || !zone) return;
    if (auto* t = utils->GetTileFromDictionary(tile)) zone->PlaceTile(t, 0.2f);
}

void Hand::ShowCannotPullCardNotif() {
    auto* f = Facade();
    if (f && f->IsPlayersTurnNow()) return;
    NotifyMessage::AddToQueue(LocalizationManager::Lookup("notification_siraSendeDegil").value_or(""), false);
}

void Hand::ReturnRefusedLeftTake() {
    GetSlots();
    for (const auto& s : slots) {
        auto* zone = s.Get();
        auto* t = zone ? zone->TileInSlot() : nullptr;
        if (!t || t->tile->originOfTile != TileOrigin::LEFT_PLAYER_TILE) continue;
        // The tile leaves the list before its new place is known, and only the first tile taken
        // from the left player is handled.
        RemoveTileFromHand(t);
        engine::SceneObject* home = nullptr;
        if (auto* d = t->GetComponent<SlotDraggable>()) home = d->parentToReturnTo.Get();
        // The pool was reset since the take: the tile still belongs on the
        // pile the user takes from.
        if (!home)
            if (auto* f = Facade())
                if (auto* pile = f->GetNorthPlayerTilePlaceArea()) home = pile->GetChild(2) ? pile->GetChild(2) : pile;
        if (!home) return;
        engine::SceneObject& o = t->sceneObject();
        o.SetParent(home, true);
        if (auto* rt = engine::RectTransform::Of(o)) rt->SetPivot({0.5f, 0.5f});
        o.SetLocalPosition({0, 0, 0});
        // The melds are searched again only after the tile has left its slot, or it would still
        // count in them.
        SetPersInHand();
        return;
    }
}

}  // namespace Game
