/*
 * Applies the server's meld messages to the table: melds go to the rack's coroutines, single tiles
 * go onto a board, and refused moves are taken back. An opponent's opening is replayed by building
 * ordinary records and passing them to OnBoardCards and OnAddCard, with pauses between them.
 * Undoing runs through UndoAddition for one tile and RetrieveFailedPers for whole melds, called
 * for a single failure or in sequence by TakeBack. The first-open flag set by the board handlers
 * decides whether a take-back also resets the opening state. The remaining handlers turn notices,
 * penalties and limits into toasts, a sound and labels.
 */
#include "table/meld_handlers.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/table_controller_base.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

GameController* Facade() { return GameController::instance(); }

HandUtils* Utilities() {
    auto* f = Facade();
    return f ? f->HandUtils.Get() : nullptr;
}

Hand* Rack() {
    auto* f = Facade();
    return f ? f->Hand.Get() : nullptr;
}

// A record counts as present when it names a real tile (the wire's default
// tile, number 0, names none).
bool Present(const Tile& t) { return t.number > 0; }

// A record with number 0 gives null without a lookup, so callers can pass a swappedOkey that was
// never filled in.
TileObject* PoolTile(const Tile& record) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    return utils && Present(record) ? utils->GetTileFromDictionary(record) : nullptr;
}

bool ValidBoard(int boardIndex) { return boardIndex >= 0 && boardIndex <= 3; }

// A missing board reads as NONE, the same as a board without a kind. Code that goes on after a
// NONE result must still test the pointer, while SERIAL or DOUBLE proves that the board exists.
AreaType KindOfBoard(HandOutArea* board) { return board ? board->KindType() : AreaType::NONE; }

// Switches the label's parent, so whatever else hangs under that parent appears and disappears
// with it.
void SetParentActive(engine::Label* label, bool active) {
    if (label && label->sceneObject().parent()) label->sceneObject().parent()->SetActive(active);
}

}  // namespace

// The melds are laid by a coroutine on the rack, and this handler does not wait for it to finish.
// The seat's total is set for any side's first opening, but the first-open flag only for the
// user's own.
void MeldHandlers::OnBoardCards(const Records::BoardCardsResponse& response) {
    if (auto* hand = Rack()) hand->StartRoutine(hand->ProcessBoardCards(response, true));
    if (response.isFirstOpen && seats_.Raisable()) seats_.SetPerTotal(response.side, response.perTotal);
    if (response.isFirstOpen && response.side == controller_.playerSide) IsFirstOpen() = true;
}

// Differs from OnBoardCards in two ways: the caller chooses whether to animate, and the seat's
// total is left untouched.
void MeldHandlers::OnPrevBoardCards(const Records::BoardCardsResponse& response, bool isAnimated) {
    if (auto* hand = Rack()) hand->StartRoutine(hand->ProcessBoardCards(response, isAnimated));
    if (response.isFirstOpen && response.side == controller_.playerSide) IsFirstOpen() = true;
}

// A refused addition goes to the undo path. An accepted one is either confirmed, when it is the
// user's own, or flown in from the seat that played it.
void MeldHandlers::OnAddCard(const Records::AddCardResponseNew& response) {
    if (!response.isSuccess) {
        OnAddCardFailed(response);
        return;
    }
    TileObject* tile = PoolTile(response.card);
    if (!tile) {
        spdlog::warn("ADD_CARD names no tile of the table");
        return;
    }
    if (response.side == controller_.playerSide) {
        // Drag and drop has placed the tile already.
        if (auto* hand = Rack()) hand->RemoveTileFromHand(tile);
        tile->SetResourceImage(false, true);
        return;
    }
    const UsableCardPosition& position = response.position;
    auto* hu = Utilities();
    if (!hu || !ValidBoard(position.boardIndex)) return;
    HandOutArea* board = hu->GetHandOutAreaBySide(position.boardIndex);
    const AreaType kind = KindOfBoard(board);
    tile->SetResourceImage(false, true);
    // The tile moves under the canvas first and is then set at the seat's starting point, so its
    // flight to the meld begins at the player who added it.
    if (auto* canvas = controller_.Object(TableObject::canvas)) tile->sceneObject().SetParent(canvas, true);
    if (auto* anim = Utils::GetAnimPositionBySide(response.side)) tile->sceneObject().SetPosition(anim->position());
    bool placed = false;
    if (kind == AreaType::DOUBLE) {
        // Only a swap has an okey to hand back; for other position types a null okey is passed,
        // and SwapOkey's result tells whether the tile found a place.
        TileObject* okey = position.type == UsableCardPositionType::SWAP_OKEY ? PoolTile(response.swappedOkey) : nullptr;
        if (auto* pairs = hu->GetDoublesHandOutAreaBySide(position.boardIndex))
            placed = pairs->SwapOkey(okey, tile, response.side);
    } else if (board) {
        // A board marked NONE while it still shows the meld is out of step
        // with its marker: the tile goes onto the meld all the same.
        if (auto* view = board->GetPerById(position.perIndex)) {
            view->AddAdditionalTile(*tile, true, position, false, response.side);
            // Taken after the tile has joined, so that the snapshot includes it.
            view->CreateSnapShot();
            placed = true;
        }
    }
    tile->SetResourceImage(false, true);
    if (placed) return;
    // No meld to take it: the tile is put away rather than left lying on
    // the table where it flew in.
    spdlog::warn("ADD_CARD of side {} names meld {} of board {}, which it does not show: the tile is put away",
                 response.side, position.perIndex, position.boardIndex);
    if (auto* container = controller_.Object(TableObject::tileContainer)) {
        tile->sceneObject().SetParent(container, false);
        tile->sceneObject().SetLocalPosition({0, 0, 0});
    }
}

// Shared by a single refused addition and by take-backs; the board's kind picks the method.
// noneIsPairs settles what a board marked NONE means. In a take-back, RetrieveFailedPers may have
// reset the marker just before, so such a board is handled as a pairs board. OnAddCardFailed
// passes false, and a NONE board is then left alone.
void MeldHandlers::UndoAddition(const Tile& card, const UsableCardPosition& position, const Tile& swappedOkey,
                                int side, bool noneIsPairs) {
    auto* hu = Utilities();
    Hand* hand = Rack();
    if (!hu || !hand || !ValidBoard(position.boardIndex)) return;
    HandOutArea* board = hu->GetHandOutAreaBySide(position.boardIndex);
    const AreaType kind = KindOfBoard(board);
    if (kind == AreaType::DOUBLE || (kind == AreaType::NONE && noneIsPairs)) {
        // The tile goes back in the okey's role, the okey in the tile's.
        // A missing pairs board, tile or okey leaves the board as it is.
        auto* pairs = hu->GetDoublesHandOutAreaBySide(position.boardIndex);
        TileObject* added = PoolTile(card);
        TileObject* okey = PoolTile(swappedOkey);
        if (pairs && added && okey) pairs->SwapOkey(added, okey, side);
        return;
    }
    // Past this test the board cannot be null, since KindOfBoard gives NONE for a null one.
    if (kind != AreaType::SERIAL) return;
    PerScript* view = board->GetPerById(position.perIndex);
    if (!view || !PoolTile(card)) return;
    switch (position.type) {
        case UsableCardPositionType::LEFT:
        case UsableCardPositionType::RIGHT:
            // The board is passed as a handle because the coroutine can outlast this call and the
            // board with it.
            view->StartRoutine(view->TakeBackFailedCard(PoolTile(card)->tile, board->HandleAs<HandOutArea>(), side));
            break;
        case UsableCardPositionType::SWAP_OKEY:
            // Without the okey there is nothing to put back in the tile's place, so the meld is
            // left unchanged.
            if (!PoolTile(swappedOkey)) return;
            hand->StartRoutine(hand->ReverseSwapAction(card, view->per, position.cardIndex, swappedOkey,
                                                       board->HandleAs<HandOutArea>()));
            view->RefreshSnapShot();
            break;
        case UsableCardPositionType::NOT_USABLE: break;
    }
}

void MeldHandlers::OnAddCardFailed(const Records::AddCardResponseNew& response) {
    UndoAddition(response.card, response.position, response.swappedOkey, response.side, false);
}

void MeldHandlers::OnAutoAddCards(const Records::AutoAddCardResponse& response) {
    if (auto* hand = Rack()) hand->AutoPlaceAdditionals(response);
}

void MeldHandlers::OnTakeBack(const Records::TakeBackResponse& response) {
    controller_.StartRoutine(TakeBack(response));
}

// The response is taken by value: the coroutine is still running after OnTakeBack returns, when a
// reference to the caller's record could dangle.
engine::Routine MeldHandlers::TakeBack(Records::TakeBackResponse response) {
    std::vector<Per> batch;
    for (size_t i = 0; i < response.actions.size(); ++i) {
        const auto& action = response.actions[i];
        // Consecutive melds are collected and returned in one call, and an action of another type
        // flushes them first to keep the server's order. For ADD_PER, ADD_PER, ADD_CARD the third
        // step returns both melds and then undoes the card.
        if (action.actionType != Records::TakeBackActionType::ADD_PER && !batch.empty()) {
            RetrieveFailedPers(batch, response.side);
            batch.clear();
        }
        switch (action.actionType) {
            case Records::TakeBackActionType::ADD_PER:
                batch.push_back(action.boardPer);
                // A meld in last place has no later action to flush the batch, so it is flushed
                // here.
                if (i + 1 == response.actions.size()) RetrieveFailedPers(batch, response.side);
                break;
            case Records::TakeBackActionType::ADD_CARD: RetrieveFailedCard(action, response.side); break;
            case Records::TakeBackActionType::PULL_CARD: ReverseFailedPullAction(action, response.side); break;
            case Records::TakeBackActionType::NONE: break;
        }
        // Follows each action, including melds that are only collected, so three actions take
        // about 0.6 seconds.
        co_await engine::WaitForSeconds(0.2f);
    }
}

// Returns melds to the rack and, if the opening itself is being taken back, first restores the
// table to its state before the opening.
void MeldHandlers::RetrieveFailedPers(std::vector<Per> pers, int side) {
    if (pers.empty()) return;
    Hand* hand = Rack();
    // The flag is cleared inside this block, so the reset happens once. With ADD_PER, ADD_CARD,
    // ADD_PER there are two batches, and the second only returns its melds.
    if (IsFirstOpen()) {
        seats_.ClearScore(side);
        auto* f = Facade();
        SetParentActive(f ? f->GetSerialLimitText() : nullptr, true);
        if (auto* arrow = f ? f->GetSerialCountArrowImage() : nullptr) arrow->SetActive(false);
        SetParentActive(f ? f->GetDoubleCount() : nullptr, true);
        if (auto* remaining = f ? f->GetRemainingTotalText() : nullptr) remaining->sceneObject().SetActive(false);
        IsFirstOpen() = false;
        if (hand) {
            hand->handedOutSerial = false;
            hand->handedOutDoubly = false;
        }
        // With its marker back at NONE, the board no longer counts as a serial or pairs board.
        if (auto* hu = Utilities())
            if (auto* board = hu->GetHandOutAreaBySide(side))
                if (auto* marker = board->Kind()) marker->type = AreaType::NONE;
    }
    if (!hand) return;
    hand->RetrievePersFromTable(pers);
    auto* f = Facade();
    // Runs after the melds have left the table and gives their tiles the values the server sent.
    if (auto* utils = f ? f->TileUtils.Get() : nullptr) utils->SetValueOfTilesComingFromServer(pers);
}

void MeldHandlers::RetrieveFailedCard(const Records::ActionsResponse& action, int side) {
    UndoAddition(action.card, action.position, action.swappedOkey, side, true);
}

// An action without a real tile is skipped, since there would be nothing to return to the left
// pile.
void MeldHandlers::ReverseFailedPullAction(const Records::ActionsResponse& action, int side) {
    if (!Present(action.card)) return;
    if (auto* hand = Rack()) hand->PerformReturnOfLeftTile(action.card, side);
}

// The seat shows the full total at once, while the melds behind it appear one by one.
void MeldHandlers::OnFirstOpenActionsForOpponents(const Records::FirstOpenActionsForOpponentsResponse& response) {
    if (seats_.Raisable()) seats_.SetPerTotal(response.side, response.total);
    controller_.StartRoutine(OnFirstOpenActions(response));
}

engine::Routine MeldHandlers::OnFirstOpenActions(Records::FirstOpenActionsForOpponentsResponse response) {
    for (size_t i = 0; i < response.actions.size(); ++i) {
        const auto& action = response.actions[i];
        // Actions of the same type follow each other quickly, and a change of type gets a longer
        // pause. Two melds and then a card wait 0.25, 0.25 and 0.8 seconds, 1.3 in all. The test
        // for i == 0 must come first, because it keeps i - 1 from wrapping below zero.
        const bool quick = i == 0 || action.actionType == response.actions[i - 1].actionType;
        co_await engine::WaitForSeconds(quick ? 0.25f : 0.8f);
        if (action.actionType == Records::TakeBackActionType::ADD_PER) {
            Records::BoardCardsResponse open;
            open.pers = {action.boardPer};
            open.isFirstOpen = true;
            // Every replayed meld carries the total of the whole opening, not its own share, so
            // repeating it leaves the seat's number unchanged.
            open.perTotal = response.total;
            open.side = response.side;
            OnBoardCards(open);
        } else if (action.actionType == Records::TakeBackActionType::ADD_CARD) {
            Records::AddCardResponseNew add;
            // Must be true, or OnAddCard would treat the replayed card as a refusal and try to
            // undo it.
            add.isSuccess = true;
            add.card = action.card;
            add.position = action.position;
            add.swappedOkey = action.swappedOkey;
            add.side = response.side;
            OnAddCard(add);
        }
    }
}

// Nothing is shown for an id that no seat has, or for the user's own opening.
void MeldHandlers::OnNotifyForOpen(const Records::NotifyForOpenResponse& response) {
    auto name = seats_.SeatName(response.id);
    if (!name || response.id == seats_.OwnUserId()) return;
    NotifyMessage::AddToQueue(*name + " " + LocalizationManager::Lookup("game_eliniAciyor").value_or(""), false);
}

// The user hears a sound for a penalty of their own, and the others' penalties appear as a toast.
// In both cases the seat's penalty is recorded at the end, but an unknown id leaves before that.
void MeldHandlers::OnNotifyForPunish(const Records::NotifyForPunish& response) {
    auto name = seats_.SeatName(response.id);
    if (!name) return;
    if (response.id == seats_.OwnUserId()) {
        if (auto* sound = Sound::SoundManager::Instance()) sound->PlayPunishSound();
    } else {
        NotifyMessage::AddToQueue(*name + " " + LocalizationManager::Lookup("game_101aldi").value_or(""), false);
    }
    seats_.AddPenalty(response.id);
}

// The two labels come from different owners and are tested separately, so a missing one does not
// keep the other from being updated.
void MeldHandlers::OnGameLimits(const Records::GameLimitsResponse& response) {
    auto* f = Facade();
    if (auto* serial = f ? f->GetSerialLimitText() : nullptr) serial->SetText(std::to_string(response.consecutiveLimit));
    if (auto* pairs = controller_.doubleLimitText.Get()) pairs->SetText(std::to_string(response.doubleLimit));
}

}  // namespace Game
