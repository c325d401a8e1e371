/*
 * Holds the scene side of a table: it builds the tile pool, deals hands from it and returns the
 * tiles between games. Initialize comes first, since it fills the tile dictionary that resetting
 * walks through. DealHand then puts tiles on the rack, SetBoardSides matches boards to sides as
 * seen from the user's seat, and ClearBoards takes everything off again. Other methods switch
 * controls, lights and layout. Services such as the hand and the tile utilities are reached
 * through the shared GameController, and the steps that need them do nothing when they are absent.
 */
#include "table/table_controller_base.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/anim/animator.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/scene/table_scene.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

constexpr TileType kPoolColours[] = {TileType::BLACK, TileType::RED, TileType::YELLOW, TileType::BLUE};
// Indexed like dummyTiles; entry 0 is the user's own.
constexpr const char* kDummyNames[] = {"dummyTileDeckCardOnDeck_PLAYER", "dummyTileDeckCardOnDeck_WEST",
                                       "dummyTileDeckCardOnDeck_EAST", "dummyTileDeckCardOnDeck_NORTH"};

// Keeps the order but drops objects that are gone, so a position in the result need not match the
// position in the handle list.
template <class T>
std::vector<T*> Live(const std::vector<engine::Handle<T>>& handles) {
    std::vector<T*> out;
    for (const auto& h : handles)
        if (auto* t = h.Get()) out.push_back(t);
    return out;
}

}  // namespace

void TableControllerBase::SetObject(TableObject which, engine::SceneObject* o) {
    objects[static_cast<size_t>(which)] = o ? o->GetHandle() : engine::Handle<engine::SceneObject>{};
}

void TableControllerBase::SetLabel(TableLabel which, engine::Label* l) {
    // Null clears the entry, and Text then gives null for it.
    labels[static_cast<size_t>(which)] = l ? l->HandleAs<engine::Label>() : engine::Handle<engine::Label>{};
}

engine::SceneObject* TableControllerBase::Object(TableObject which) const {
    return objects[static_cast<size_t>(which)].Get();
}

engine::Label* TableControllerBase::Text(TableLabel which) const { return labels[static_cast<size_t>(which)].Get(); }

std::vector<Player*> TableControllerBase::GetPlayers() const { return Live(players); }
std::vector<HandOutArea*> TableControllerBase::GetHandOutAreas() const { return Live(handOutAreas); }
std::vector<DoublesHandOutArea*> TableControllerBase::GetDoubleHandOutAreas() const { return Live(doubleHandOutAreas); }

RowTrigger* TableControllerBase::GetTriggeredRow() const { return triggeredRow.Get(); }
void TableControllerBase::SetTriggeredRow(RowTrigger* row) {
    triggeredRow = row ? row->HandleAs<RowTrigger>() : engine::Handle<RowTrigger>{};
}

void TableControllerBase::Initialize() {
    // The table claims the controller before any tile is made, because InitTiles takes its tile
    // utilities from that same controller.
    if (auto* f = GameController::instance()) f->Claim(*this, mode_);
    InitTiles();
    SetDeckDummyTile();
}

// A toggle despite its name: each call flips handOutTableExpanded. Expanding hides the seat
// images, the options button and the scores; the next call brings them back, the scores last.
void TableControllerBase::ExpandMiddleTable() {
    auto show = [](const engine::Handle<engine::SceneObject>& h, bool on) {
        if (auto* o = h.Get()) o->SetActive(on);
    };
    show(openPerButtonsParent, true);
    const bool expand = !handOutTableExpanded;
    if (auto* a = handOutTableAnimator.Get()) a->SetBool("handOutTableExpanded", expand);
    for (auto& images : seatImages) show(images, !expand);
    show(optionsButton, !expand);
    handOutTableExpanded = expand;
    if (expand) {
        show(gameScoresDisplayer, false);
        return;
    }
    show(openPerButtonsParent, false);
    // The flag is read again when the wait ends, since the table may have been expanded anew
    // within those 0.2 s. The scores return only in a game of more than one hand.
    InvokeAfter(0.2f, [this] {
        if (!handOutTableExpanded && numberOfHandsToBePlayed > 1)
            if (auto* o = gameScoresDisplayer.Get()) o->SetActive(true);
    });
}

void TableControllerBase::ShowSeatedControls(bool seated) {
    for (auto* h : {&sortButtonsParent, &handOutButtonsParent, &counterParent})
        if (auto* o = h->Get()) o->SetActive(seated);
    // Only the image component is switched here; the rack's object itself stays active.
    if (auto* image = rackBackground.Get()) image->SetEnabled(seated);
}

// Moves the pieces of one side by 200 and those of the other by -200, relative to where they are.
// It must therefore run once per layout: a piece at x -500 goes to -300, and a second call would
// take it to -100.
void TableControllerBase::SetPaddingForWideScreen() {
    constexpr float kPadding = 200;
    auto shift = [](engine::SceneObject* o, float dx) {
        if (o) o->SetLocalPosition(o->localPosition() + engine::Vec3{dx, 0, 0});
    };
    auto seat = [this](size_t i) -> engine::SceneObject* {
        Player* p = i < players.size() ? players[i].Get() : nullptr;
        return p ? &p->sceneObject() : nullptr;
    };
    // The user's pile moves with its holder (never the table's canvas).
    engine::SceneObject* southPile = Object(TableObject::southPlayerTilePlaceArea);
    engine::SceneObject* southHolder = southPile ? southPile->parent() : nullptr;
    // A pile lying directly on a canvas has no holder of its own, so nothing is moved for it.
    if (southHolder && southHolder->GetComponent<engine::Canvas>()) southHolder = nullptr;
    for (engine::SceneObject* o : {Object(TableObject::westPlayerTilePlaceArea), Object(TableObject::northPlayerTilePlaceArea),
                                   seat(3), sortButtonsParent.Get()})
        shift(o, kPadding);
    for (engine::SceneObject* o : {seat(1), southHolder,
                                   Object(TableObject::eastPlayerTilePlaceArea), optionsButtonsParent.Get()})
        shift(o, -kPadding);
}

// Builds the whole pool: two buckets, each with one false joker and 4 colours of 13 numbers, so 2
// x (1 + 52) = 106 tiles. The dictionary is emptied first, and stays empty when the utilities or
// the container are missing.
void TableControllerBase::InitTiles() {
    tileDictionary.clear();
    auto* f = GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    engine::SceneObject* container = Object(TableObject::tileContainer);
    if (!utils || !container) return;
    container->SetName("TileContainer");
    auto add = [&](int number, int bucket, TileType type) {
        // The id is made from number, bucket and type, so the two copies of a face differ by their
        // bucket.
        const std::string id = ::TileUtils::GenerateTileID(number, bucket, type);
        engine::SceneObject& o = utils->InstantiateTileObject(number, bucket, type, id, container);
        o.SetLocalPosition({0, 0, 0});
        tileDictionary[id] = o.GetComponentHandle<TileObject>();
    };
    for (int bucket = 0; bucket < 2; ++bucket) {
        add(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY);
        for (TileType colour : kPoolColours)
            for (int number = 1; number <= 13; ++number) add(number, bucket, colour);
    }
}

void TableControllerBase::SetDeckDummyTile() {
    engine::SceneObject* deck = tileDeckArea.Get();
    // The dummies hang under the deck's second child; a deck without one gets none.
    engine::SceneObject* holder = deck ? deck->GetChild(1) : nullptr;
    if (!holder) return;
    // The user's tile last, so that it lies on top and takes the touch.
    for (int k = 3; k >= 0; --k) {
        TileObject& t = CreateTileObject(*holder, kDummyNames[k]);
        t.InitTile(-1, 0, 0);
        t.tile->updateOriginOfTile("DECK_TILE");
        // Only the user's dummy can be dragged; the other three merely show draws.
        if (k != 0)
            if (auto* d = t.GetComponent<SlotDraggable>()) d->SetEnabled(false);
        // Each shows a seat's draw from the deck (registered with the layout).
        if (engine::animator_controllers::Find(kDeckTilePickupAnimation))
            t.sceneObject().AddComponent<engine::Animator>().SetController(kDeckTilePickupAnimation);
        // Stored by seat index, not by order of creation: the user's tile is made last yet sits at
        // 0.
        dummyTiles[static_cast<size_t>(k)] = t.HandleAs<TileObject>();
    }
}

// Takes each living tile back to the container and undoes what play may have changed: origin,
// scale, drag state, anchors, size and visibility. The tile objects are reused for the next deal,
// not made again.
void TableControllerBase::ResetTilesInDictionary() {
    engine::SceneObject* container = Object(TableObject::tileContainer);
    for (auto& [id, h] : tileDictionary) {
        auto* t = h.Get();
        if (!t) continue;
        engine::SceneObject& o = t->sceneObject();
        if (container) o.SetParent(container, false);
        t->tile->updateOriginOfTile("RACK_TILE");
        o.SetLocalScale({1, 1, 1});
        if (auto* d = o.GetComponent<SlotDraggable>()) {
            d->SetEnabled(true);
            d->ClearDraggableState();
        }
        if (auto* rt = engine::RectTransform::Of(o)) {
            rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rt->SetPivot({0.5f, 0.5f});
            rt->SetSizeDelta({TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
        }
        // Set after the parent, anchors and pivot, as changing those can shift where a tile lies.
        o.SetLocalPosition({0, 0, 0});
        if (auto* image = o.GetComponent<engine::Image>()) image->SetEnabled(true);
    }
}

void TableControllerBase::SetDeckOpen(bool open) {
    // The counter's overlay lies in the way of touches: while the deck is closed it catches them,
    // and while open it lets them through.
    if (auto* overlay = numberOfTilesLeftOnDeckDisplayer.Get())
        if (auto* group = overlay->GetComponent<engine::CanvasGroup>()) group->blocksRaycasts = !open;
}

void TableControllerBase::ReopenDeck() {
    SetDeckOpen(true);
    // The lights belong to the classic mode; in the other modes reopening only lets touches
    // through.
    if (mode_ != GameMode::Classic) return;
    if (auto* o = deckLight.Get()) o->SetActive(true);
    if (auto* o = throwAreaLight.Get()) o->SetActive(false);
}

// Lays out a new hand: clears the old one, marks the okeys, then fills the rack from slot 0 in the
// order dealt. Nothing at all is changed unless the hand and both helpers exist.
void TableControllerBase::DealHand(const Records::StartGameResponse& start, bool prepare) {
    auto* f = GameController::instance();
    Hand* hand = f ? f->Hand.Get() : nullptr;
    HandUtils* handUtils = f ? f->HandUtils.Get() : nullptr;
    TileUtils* utils = f ? f->TileUtils.Get() : nullptr;
    if (!hand || !handUtils || !utils) return;
    hand->OnGameOver();
    // Runs even for a deal without an okey, so that marks from the last game do not carry over.
    handUtils->ResetOkeysInDictionary();
    // A deal without an okey (left out, or not a face of the pool) shows no
    // indicator and marks no okeys.
    const bool okeyGiven = start.okey.number >= 1 && start.okey.number <= 13 &&
                           start.okey.type != TileType::FALSE_OKEY && start.okey.bucket >= 0 && start.okey.bucket <= 1;
    if (okeyGiven) {
        handUtils->InitializeGostergeTile(start.okey.type, start.okey.number, start.okey.bucket);
        handUtils->SetOkeysInDictionary(start.okey.type, start.okey.number);
    } else {
        spdlog::warn("table: a deal without an okey");
    }
    if (start.hand.size() > static_cast<size_t>(Hand::NUM_OF_SLOTS))
        spdlog::warn("table: a deal of {} tiles, only {} fit on the rack", start.hand.size(), Hand::NUM_OF_SLOTS);
    // Advances only when a tile is taken, so skipped entries leave no gap: a deal of A, A, B puts
    // A in slot 0 and B in slot 1.
    int slot = 0;
    std::vector<TileObject*> dealtTiles;
    for (const auto& dealt : start.hand) {
        if (slot >= Hand::NUM_OF_SLOTS) break;
        TileObject* t = utils->GetTileFromDictionary(dealt);
        // A tile the deal names twice keeps its first slot.
        if (!t || std::find(dealtTiles.begin(), dealtTiles.end(), t) != dealtTiles.end()) continue;
        dealtTiles.push_back(t);
        // A missing slot view only skips the placing; the tile still joins the hand and uses up
        // the slot number.
        if (auto* zone = hand->Slot(slot)) zone->PlaceTile(t, 0.f);
        hand->AddTileToHand(t);
        ++slot;
    }
    // The deck count comes from the message and is not worked out from the tiles dealt.
    hand->setNumberOfTilesOnDeck(start.remainingCardCount);
    if (hasSat && prepare) hand->prepareHand();
}

void TableControllerBase::SetBoardSides() {
    for (size_t i = 0; i < 4; ++i) {
        // Board 0 is the user's and the rest follow in turn: with playerSide 2, boards 0 to 3 get
        // sides 2, 3, 0 and 1. While nobody has sat (a negative side), each board keeps its own
        // index.
        const int side = playerSide < 0 ? static_cast<int>(i) : (static_cast<int>(i) + playerSide) % 4;
        // The lists may be shorter than four or hold dead handles, so each is checked on its own.
        if (i < handOutAreas.size())
            if (auto* a = handOutAreas[i].Get()) a->side = side;
        if (i < doubleHandOutAreas.size())
            if (auto* d = doubleHandOutAreas[i].Get()) d->Side = side;
        if (i < areaTypes.size())
            if (auto* m = areaTypes[i].Get()) m->boardIndex = side;
    }
}

void TableControllerBase::ClearBoards() {
    // The tiles come off the boards first: the meld views go with the rows.
    ResetTilesInDictionary();
    for (auto& h : handOutAreas)
        if (auto* a = h.Get()) {
            a->ClearTable();
            a->sceneObject().SetActive(false);
        }
    for (auto& h : doubleHandOutAreas)
        if (auto* d = h.Get()) {
            d->ClearTable();
            d->sceneObject().SetActive(false);
        }
    // Only the kind of area is forgotten; the sides given by SetBoardSides stay.
    for (auto& h : areaTypes)
        if (auto* m = h.Get()) m->type = AreaType::NONE;
}

void TableControllerBase::SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) {
    if (auto* d = GameOverDialog::instance()) d->setupSpawnCoinAnimation(startObjRef, endObjRef);
}

// Without a dialog the answer is false, the same as for a user who did not come first.
bool TableControllerBase::IsPlayerFirstPlace() const {
    auto* d = GameOverDialog::instance();
    return d && d->isPlayerFirstPlace;
}

void TableControllerBase::GameOverPlayCoinAnimation() {
    if (auto* d = GameOverDialog::instance()) d->playCoinAnimation();
}

}  // namespace Game
