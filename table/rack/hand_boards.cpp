// The rack's work on the boards: laying opened melds from board messages,
// automatic additions, usable-tile marks, and taking moves back.

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/tween/tween.hpp"
#include "rules/per_manager.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {

GameController* Facade() { return GameController::instance(); }

// Turns a record into the table's own tile object. The result is null when there is no controller,
// no TileUtils or no tile for that record, so callers must expect null.
TileObject* PoolTile(const ::Tile& record) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    return utils ? utils->GetTileFromDictionary(record) : nullptr;
}

// Switching a tile on also clears its dragging mark, so a tile handed back to the rack does not
// start out as one still being dragged. A tile without a SlotDraggable is left alone.
void SetDraggable(TileObject& tile, bool enabled) {
    if (auto* d = tile.sceneObject().GetComponent<SlotDraggable>()) {
        if (enabled) d->isDraggingTile = false;
        d->SetEnabled(enabled);
    }
}

// The parent is switched rather than the object itself, so whatever else hangs under the same
// parent is shown or hidden with it. A null object or one without a parent is passed over.
void SetParentActive(engine::SceneObject* o, bool active) {
    if (o && o->parent()) o->parent()->SetActive(active);
}

// A missing game state counts as stopped, so routines that wake up after the state is gone lay no
// tiles.
bool Stopped() {
    auto* state = GameState::Instance();
    return !state || state->_State == GameState::State::STOPPED;
}

}  // namespace

void Hand::ApplyTableOkeyFlags(std::vector<Per>& pers) {
    // Server records carry no okey flags: the table's own tiles know which
    // are okeys and false okeys, so the kinds are judged by those.
    for (auto& per : pers)
        for (auto& record : per.cards)
            if (record)
                if (auto* obj = PoolTile(*record)) {
                    // Both flags are copied even when false, which clears a stale mark on the
                    // record. A record with no tile on the table keeps the flags it came with.
                    record->isOkey = obj->tile->isOkey;
                    record->isFalseJoker = obj->tile->isFalseJoker;
                }
}

// The order matters: the flags go on before the server values are worked out, and go on again
// afterwards so that the okey values and meld types below rest on the table's flags, whatever the
// value step left in the records.
void Hand::PrepareBoardMelds(std::vector<Per>& pers) {
    auto* f = Facade();
    ApplyTableOkeyFlags(pers);
    if (auto* utils = f ? f->TileUtils.Get() : nullptr) utils->SetValueOfTilesComingFromServer(pers);
    ApplyTableOkeyFlags(pers);
    ::PerManager::SetOkeyValuesInPers(pers);
    if (auto* hu = f ? f->HandUtils.Get() : nullptr) hu->FindAndSetAllPerTypes(pers);
}

// The response is taken by value because the routine outlives its caller's frame while it waits.
// Melds are handled in groups, and a missing board skips its group without ending the others.
engine::Routine Hand::ProcessBoardCards(Records::BoardCardsResponse response, bool isAnimated) {
    auto* f = Facade();
    for (auto group : HandUtils::SeperatePersBySide(response.pers)) {
        if (group.empty()) continue;
        f = Facade();
        auto* hu = f ? f->HandUtils.Get() : nullptr;
        if (!hu) co_return;
        // The first meld speaks for its whole group: its side picks the board and its type picks
        // the branch.
        const int side = group.front().boardSide;
        const PerSortType kind = group.front().perType;
        if (kind == PerSortType::SERIAL) {
            HandOutArea* board = hu->GetHandOutAreaBySide(side);
            if (!board) continue;
            board->sceneObject().SetActive(true);
            // The board may be destroyed during the wait, so a handle is held across it, and the
            // board, the controller and HandUtils are all looked up again before use.
            auto boardHandle = board->HandleAs<HandOutArea>();
            co_await engine::WaitForFixedUpdate();
            board = boardHandle.Get();
            f = Facade();
            hu = f ? f->HandUtils.Get() : nullptr;
            if (!board || !hu) continue;
            // Melds the board already shows are dropped first, so a repeated message lays nothing
            // twice, and a group with nothing new neither claims the board nor changes the opening
            // flags.
            HandUtils::RemovePersAlreadyOnBoard(group, *board);
            if (group.empty()) continue;
            PrepareBoardMelds(group);
            const bool mine = Utils::IsMySide(side);
            // An area of type NONE has not been opened yet. The first group to arrive claims it,
            // so the opening flag and the label changes happen once, and later groups find the
            // type set and go straight to laying.
            if (auto* marker = board->Kind(); marker && marker->type == AreaType::NONE) {
                marker->type = AreaType::SERIAL;
                if (mine) {
                    handedOutSerial = true;
                    if (f->Mode() == GameMode::Classic) SetParentActive(f->GetDoubleCount() ? &f->GetDoubleCount()->sceneObject() : nullptr, false);
                    if (auto* arrow = f->GetSerialCountArrowImage()) arrow->SetActive(true);
                }
            }
            // The start position is passed only for an animated laying; otherwise the views get
            // null.
            HandOutPers(group, *board, mine, isAnimated ? Utils::GetAnimPositionBySide(side) : nullptr, isAnimated);
        } else if (kind == PerSortType::DOUBLE) {
            DoublesHandOutArea* board = hu->GetDoublesHandOutAreaBySide(side);
            if (!board) continue;
            board->sceneObject().SetActive(true);
            const bool mine = side == f->GetPlayerSide();
            // The claim comes before known pairs are filtered out, because that filtering is done
            // inside HandOutDoubles.
            if (auto* marker = KindMarkerOf(board->sceneObject()); marker && marker->type == AreaType::NONE) {
                marker->type = AreaType::DOUBLE;
                if (mine) {
                    handedOutDoubly = true;
                    SetParentActive(f->GetSerialScore() ? &f->GetSerialScore()->sceneObject() : nullptr, false);
                }
            }
            PrepareBoardMelds(group);
            // Started on the board and not awaited, so the loop moves on to the next group while
            // the pairs are still being laid. The side of the response, not that of the board,
            // decides where the tiles fly in from.
            board->StartRoutine(HandOutDoubles(group, board->HandleAs<DoublesHandOutArea>(), mine, response.side, isAnimated));
        }
    }
    SetRemainingCardsTotal();
}

// Builds one view for each meld, lets the board place it, and then lists the new views together.
// For the user's own side the old list of runs is emptied before SetPersInHand looks at the hand
// again; for another side just the meld types are set.
void Hand::HandOutPers(std::vector<Per> pers, HandOutArea& board, bool mine, engine::SceneObject* animStart,
                       bool isAnimated) {
    std::vector<engine::Handle<PerScript>> views;
    for (const auto& per : pers) {
        PerScript& view = CreatePerView(board.sceneObject());
        view.Init(per, mine, animStart);
        board.PlacePer(view, isAnimated);
        views.push_back(view.HandleAs<PerScript>());
    }
    board.perList.insert(board.perList.end(), views.begin(), views.end());
    ::PerManager::SetOkeyValuesInPers(pers);
    if (mine) {
        perListSerial.clear();
        SetPersInHand();
    } else if (auto* hu = Facade() ? Facade()->HandUtils.Get() : nullptr) {
        hu->FindAndSetAllPerTypes(pers);
    }
}

// Lays one pair per frame, so the board is fetched again from its handle after each wait, and the
// routine ends if it has gone.
engine::Routine Hand::HandOutDoubles(std::vector<Per> pairs, engine::Handle<DoublesHandOutArea> boardHandle, bool mine,
                                     int side, bool isAnimated) {
    auto* board = boardHandle.Get();
    if (!board) co_return;
    board->sceneObject().SetActive(true);
    // Pairs already on the board are taken out here. If none remain, the routine leaves before it
    // touches the hand or its lists.
    pairs = board->RemovePersAlreadyOnBoardFromListAndReturn(pairs);
    if (pairs.empty()) co_return;
    auto spawn = engine::Handle<engine::SceneObject>{};
    if (auto* s = Utils::GetAnimPositionBySide(side)) spawn = s->GetHandle();
    auto self = HandleAs<Hand>();
    for (const auto& pair : pairs) {
        co_await engine::NextFrame();
        board = boardHandle.Get();
        if (!board) co_return;
        // The pair's tile objects are gathered first and then used by both loops below. A card
        // without a tile on the table is skipped, while the pair itself is still listed on the
        // board.
        std::vector<TileObject*> tiles;
        for (const auto& record : pair.cards)
            if (auto* t = record ? PoolTile(*record) : nullptr) tiles.push_back(t);
        for (auto* t : tiles) {
            // Another player's tiles are not on this rack, so they are put at that side's start
            // position and at board size before they move. The user's own tiles set off from where
            // they lie.
            if (!mine) {
                if (auto* s = spawn.Get()) t->sceneObject().SetPosition(s->position());
                t->sceneObject().SetLocalScale({PerScript::kBoardScale, PerScript::kBoardScale, 1});
            }
            // In these methods the second argument is true for a tile laid on a board and false
            // for one going to the rack or the container.
            t->SetResourceImage(false, true);
            board->AddItem(*t, isAnimated, pair.index);
        }
        board->AddPer(pair);
        for (auto* t : tiles) {
            // A laid tile can no longer be dragged, whoever laid it, but just the user's own tiles
            // have an entry in the hand to remove.
            SetDraggable(*t, false);
            if (mine) RemoveTileFromHand(t);
        }
    }
    if (mine) {
        handedOutDoubly = true;
        SetPersInHand();
    }
    perListDouble.clear();
}

// The tutorial takes its own routine, which asks the tutorial first and sends additions to the
// pairs area. The button count is sent at once, without waiting for the tiles to be placed.
void Hand::AutoPlaceAdditionals(const Records::AutoAddCardResponse& response) {
    auto* f = Facade();
    if (f && f->Mode() == GameMode::Tutorial) StartRoutine(PlaceAdditionalsTutorial(response));
    else StartRoutine(PlaceAdditionals(response));
    Analytics::AnalyticsDataSender::instance().GameplayButtonsPressedCount("TAS_ISLE");
}

// Plays one of the user's additions on the board it names. A board that is not open for runs, or a
// set alwaysSwapOnPairs, leads to SwapOkey on the pairs area; otherwise the tile is dropped on the
// meld with the given id.
void Hand::PlaceOwnAddition(const Records::AddCardResponseNew& entry, int side, bool alwaysSwapOnPairs) {
    const UsableCardPosition& position = entry.position;
    // A position names a board by absolute side: only 0 to 3 exist, and the
    // board must be there.
    if (position.boardIndex < 0 || position.boardIndex > 3) return;
    auto* f = Facade();
    auto* hu = f ? f->HandUtils.Get() : nullptr;
    if (!hu) return;
    TileObject* tile = PoolTile(entry.card);
    if (!tile) return;
    // An okey is looked up just for a swap position. For other types it stays null and is passed
    // on as null.
    TileObject* okey = position.type == UsableCardPositionType::SWAP_OKEY ? PoolTile(entry.swappedOkey) : nullptr;
    HandOutArea* serial = hu->GetHandOutAreaBySide(position.boardIndex);
    const bool serialBoard = serial && serial->KindType() == AreaType::SERIAL;
    if (alwaysSwapOnPairs || !serialBoard) {
        if (auto* pairs = hu->GetDoublesHandOutAreaBySide(position.boardIndex)) pairs->SwapOkey(okey, tile, side);
        return;
    }
    // If the board has no meld with this id, nothing moves and the tile stays in the hand.
    if (auto* view = serial->GetPerById(position.perIndex)) {
        view->OnCustomDropWithAnimation(*tile, position, side);
        RemoveTileFromHand(tile);
    }
}

// The entry is a copy because another player's addition is marked successful and sent through
// OnAddCard. The result is false only when the controller is gone, which ends the caller's loop;
// an addition that could not be placed still gives true, so the next one is tried.
bool Hand::PlaceOneAdditional(Records::AddCardResponseNew entry, int side, bool alwaysSwapOnPairs) {
    auto* f = Facade();
    if (!f) return false;
    if (side == f->GetPlayerSide()) {
        PlaceOwnAddition(entry, side, alwaysSwapOnPairs);
    } else {
        entry.isSuccess = true;
        f->OnAddCard(entry);
    }
    return true;
}

engine::Routine Hand::PlaceAdditionals(Records::AutoAddCardResponse response) {
    for (const auto& entry : response.cards) {
        co_await engine::WaitForSeconds(0.2f);
        // A stopped game skips the entry but not the loop, so the waits go on and later entries
        // are placed if play resumes. Three entries take about 0.6 s, as each is preceded by its
        // own 0.2 s wait.
        if (Stopped()) continue;
        if (!PlaceOneAdditional(entry, response.side, false)) co_return;
    }
}

engine::Routine Hand::PlaceAdditionalsTutorial(Records::AutoAddCardResponse response) {
    // The tutorial is asked once, before the first wait. If it refuses, none of the entries is
    // placed.
    if (!TutorialSteps::Get().checkNext(TutorialSteps::HAND_OUT_ADDITIONALS_BUTTON)) co_return;
    for (const auto& entry : response.cards) {
        co_await engine::WaitForSeconds(0.2f);
        if (Stopped()) continue;
        if (!PlaceOneAdditional(entry, response.side, true)) co_return;
    }
}

engine::Routine Hand::SetUsableCards(Records::UsableCardsResponse response) {
    co_await engine::WaitForFixedUpdate();
    // Marks from the previous answer are removed before the new ones are set; otherwise a tile
    // absent from this response would keep its old positions.
    for (auto* t : TilesInHand())
        if (t->tile->usablePositions && !t->tile->usablePositions->empty()) {
            t->tile->ClearUsablePositions();
            t->SetUsableCardPositions(std::make_shared<::Tile::PositionList>());
        }
    for (const auto& entry : response.cards) {
        TileObject* obj = PoolTile(entry.card);
        if (!obj) break;
        // The tile receives its own copy of the positions, so it does not depend on the response,
        // which ends with the routine.
        obj->SetUsableCardPositions(std::make_shared<::Tile::PositionList>(entry.positions));
    }
}

// Undoes a laying: the melds return to the rack's lists, the rack is laid out again with them, and
// they are then taken off the user's board. The first meld's type decides for the whole list
// whether it is treated as pairs or as runs.
void Hand::RetrievePersFromTable(std::vector<Per> pers) {
    spdlog::info("RETRIEVE FAILED PERS FROM TABLE");
    if (pers.empty()) return;
    const std::vector<Per> given = pers;
    // Built before the given melds join the rack's lists, so this step adds them once. They also
    // come first, ahead of the pairs and runs already on the rack.
    std::vector<Per> extended = pers;
    extended.insert(extended.end(), perListDouble.begin(), perListDouble.end());
    extended.insert(extended.end(), perListSerial.begin(), perListSerial.end());
    if (given.front().perType == PerSortType::DOUBLE)
        perListDouble.insert(perListDouble.end(), given.begin(), given.end());
    else
        perListSerial.insert(perListSerial.end(), given.begin(), given.end());

    // The given melds' tiles are the table's own tile records from here on.
    std::vector<Per> laid;
    for (const auto& per : extended) {
        Per copy = per;
        for (auto& record : copy.cards)
            if (record)
                if (auto* obj = PoolTile(*record)) record = obj->tile;
        laid.push_back(std::move(copy));
    }
    // Membership is judged by the address of the record, which works because the records in the
    // melds were just replaced by the table's own. Hand tiles not found here are laid out as loose
    // ones.
    std::vector<const ::Tile*> inMelds;
    for (const auto& per : laid)
        for (const auto& record : per.cards)
            if (record) inMelds.push_back(record.get());
    std::vector<::Tile::Ptr> loose;
    for (auto* t : TilesInHand())
        if (std::find(inMelds.begin(), inMelds.end(), t->tile.get()) == inMelds.end()) loose.push_back(t->tile);

    // The tiles come back to the rack's list before the layout places them.
    AddTilesToHandBack(given);
    PlacePersOnRack(laid, loose);

    auto* f = Facade();
    auto* hu = f ? f->HandUtils.Get() : nullptr;
    const int mySide = f ? f->GetPlayerSide() : 0;
    if (hu) {
        // The board gives up its melds after the rack layout has been given their tiles.
        if (given.front().perType == PerSortType::DOUBLE) {
            if (auto* pairs = hu->GetDoublesHandOutAreaBySide(mySide)) pairs->RemovePersFromList(given);
        } else if (auto* board = hu->GetHandOutAreaBySide(mySide)) {
            for (const auto& per : given) board->RemovePerFromTable(per);
        }
    }
    SetPersInHand();
}

// Reverses what laying did to a tile: rack image, full size and dragging allowed.
void Hand::AddTilesToHandBack(const std::vector<Per>& pers) {
    for (const auto& per : pers)
        for (const auto& record : per.cards)
            if (auto* obj = record ? PoolTile(*record) : nullptr) {
                obj->SetResourceImage(false, false);
                obj->sceneObject().SetLocalScale({1, 1, 1});
                SetDraggable(*obj, true);
                // A tile may still be listed in the hand, so it is added only when no entry points
                // to it already.
                if (std::none_of(tilezInHand.begin(), tilezInHand.end(),
                                 [&](const engine::Handle<TileObject>& h) { return h.Get() == obj; }))
                    AddTileToHand(obj);
            }
}

// Takes back an okey swap after a short wait: the user's tile returns to the rack and the okey to
// its place in the meld. The arguments are copies and the board is a handle, since the caller's
// objects may be gone when the wait ends.
engine::Routine Hand::ReverseSwapAction(::Tile tile, Per per, int okeyIndex, ::Tile okey,
                                        engine::Handle<HandOutArea> board) {
    co_await engine::WaitForSeconds(0.4f);
    TileObject* own = PoolTile(tile);
    TileObject* okeyObj = PoolTile(okey);
    if (own) {
        own->SetResourceImage(false, false);
        own->sceneObject().SetLocalScale({1, 1, 1});
        SetDraggable(*own, true);
        PlaceTileOnRack(own, 0.4f);
    }
    auto* b = board.Get();
    PerScript* view = b ? b->GetPerById(per.index) : nullptr;
    // The okey goes back only to a place inside the meld, and only when it
    // is not shown there already (a refusal may name the wrong place).
    const bool shown = view && okeyObj &&
                       std::any_of(view->tileObjects.begin(), view->tileObjects.end(),
                                   [&](const engine::Handle<TileObject>& h) { return h.Get() == okeyObj; });
    if (view && okeyObj && !shown && okeyIndex >= 0 && okeyIndex <= static_cast<int>(view->tileObjects.size())) {
        // The user's tile leaves before the okey goes in, so the meld keeps its length. With R4 R5
        // R6, R5 as the user's tile and index 1, the meld becomes R4 R6 and then R4, okey, R6.
        if (own) view->RemoveTile(*own);
        okeyObj->SetResourceImage(false, true);
        SetDraggable(*okeyObj, false);
        view->AddTileToIndexWithAnimation(*okeyObj, okeyIndex);
        view->RefreshSnapShot();
    }
    // The hand list is put right even when the board or meld is gone or the okey was not moved,
    // since the user's tile is back on the rack either way.
    if (okeyObj) RemoveTileFromHand(okeyObj);
    if (own) AddTileToHand(own);
}

void Hand::PerformReturnOfLeftTile(const ::Tile& tile, int side) {
    auto* f = Facade();
    TileObject* obj = PoolTile(tile);
    if (!f || !obj) return;
    engine::SceneObject& o = obj->sceneObject();
    if (side == f->GetPlayerSide()) {
        engine::SceneObject* pile = f->GetNorthPlayerTilePlaceArea();
        // The third child of the pile is the tile's resting place; a pile without one takes the
        // tile itself.
        engine::SceneObject* home = pile && pile->GetChild(2) ? pile->GetChild(2) : pile;
        if (!home) return;
        o.SetParent(home, true);
        TileGlide::Track(world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.3f).SetLink(o));
        // The user may draw again: from the deck, or the same tile.
        f->ReopenDeck();
        f->SetLeftThrownAreaTilePickedUp(false);
        f->SetPickedUpTileFromDeck(false);
        obj->tile->originOfTile = TileOrigin::LEFT_PLAYER_TILE;
        // The tile must leave the hand before SetPersInHand runs, or it could still be counted in
        // a meld.
        RemoveTileFromHand(obj);
        SetPersInHand();
        return;
    }
    // For another player there are no draw flags or hand list to reset. The tile just appears at
    // that side's position and glides into its container, and without a container it stays where
    // it is.
    if (auto* container = Utils::GetPulledCardContainerBySide(side, {})) {
        if (auto* anim = Utils::GetAnimPositionBySide(side)) o.SetPosition(anim->position());
        o.SetParent(container, true);
        TileGlide::Track(world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.3f).SetLink(o));
    }
}

void Hand::SendTileToContainerFromSide(TileObject& tile, int side) {
    auto* f = Facade();
    if (!f) return;
    tile.SetResourceImage(false, false);
    engine::SceneObject& o = tile.sceneObject();
    // The tile hangs under the canvas during its flight and moves under the container when it
    // lands.
    if (auto* canvas = f->GetCanvas()) o.SetParent(canvas, true);
    engine::SceneObject* anim = Utils::GetAnimPositionBySide(side);
    auto handle = tile.HandleAs<TileObject>();
    // This may run 0.3 s later, so it holds a handle instead of a pointer and looks the controller
    // up again. If either is gone, it does nothing.
    auto park = [handle] {
        auto* t = handle.Get();
        auto* facade = Facade();
        if (!t || !facade) return;
        if (auto* container = facade->GetTileContainer()) {
            t->sceneObject().SetParent(container, false);
            t->sceneObject().SetLocalPosition({0, 0, 0});
        }
    };
    // With no position to fly to, the tile is parked at once.
    if (!anim) {
        park();
        return;
    }
    TileGlide::Track(world(), engine::tween::Move(o, anim->position(), 0.3f).SetLink(o).OnComplete(park));
}

}  // namespace Game
