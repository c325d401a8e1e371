// The table controller's turn handlers: the turn start, draws from the deck,
// takes from the west pile, throws of all four seats and their glides onto
// the piles, the restored piles and the usable-tile marks. The user's own
// moves are started by drag and drop, which sends the request and shows the
// move at once; these handlers confirm it, show the other seats' moves, and
// undo the user's move when the server refuses it.

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/anim/animator.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

Hand* RackOf() {
    auto* f = GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}

// Looked up again at each use rather than stored, so a table that is gone gives null and the
// caller skips its step.
TileUtils* UtilsOf() {
    auto* f = GameController::instance();
    return f ? f->TileUtils.Get() : nullptr;
}

void PlayThrowSound() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayTileThrowSound();
}

// A tile without a SlotDraggable is left as it is, so callers need no test of their own.
void SetDraggable(TileObject& t, bool on) {
    if (auto* d = t.GetComponent<SlotDraggable>()) d->SetEnabled(on);
}

// Reparenting drops the old world position, and the zeroed offsets then put the object exactly on
// the new parent. With a null parent the object stays where it hangs and is still zeroed there.
void Place(engine::SceneObject& o, engine::SceneObject* parent, engine::Vec2 pivot) {
    if (parent) o.SetParent(parent, false);
    o.SetLocalPosition({0, 0, 0});
    if (auto* rt = engine::RectTransform::Of(o)) {
        rt->SetAnchoredPosition({0, 0});
        rt->SetPivot(pivot);
    }
}

// A dummy deck tile back under the deck's tile holder (local placement kept).
void BackOnDeck(TileObject* dummy, engine::SceneObject* deck) {
    engine::SceneObject* holder = deck ? deck->GetChild(1) : nullptr;
    if (!dummy || !holder) return;
    dummy->sceneObject().SetParent(holder, false);
}

}  // namespace

// The game state takes the record first, so it is up to date before the seat timer, deck and
// lights change.
void GameManager::OnCountDownForTurn(const Records::CountDownForTurnResponse& r) {
    if (auto* state = GameState::Instance()) state->OnCountDownForTurn(r);
    StartAnimationCycle(r);
}

void GameManager::StartAnimationCycle(const Records::CountDownForTurnResponse& r) {
    // A side the server names that no seat shows starts no timer.
    if (Player* seat = PlayerBySide(r.side); seat && r.count > 0) {
        seat->StartAnimation(static_cast<float>(r.count), static_cast<float>(r.total));
        // ExpandMiddleTable is also called from OnThrowCard, there with handOutTableExpanded true.
        // Test the flag before adding another call, since the two callers rely on opposite values
        // of it.
        if (hasSat && r.side == playerSide && !handOutTableExpanded) {
            ExpandMiddleTable();
            NotifyMessage::AddToQueue(
                LocalizationManager::Lookup("notification_sirasanagecti").value_or("notification_sirasanagecti"),
                false);
        }
    }
    // A watcher (side -1) never has the turn, whatever side the server names.
    playersTurn = playerSide != -1 && r.side == playerSide;
    // Three states follow from two flags. On the user's turn before a draw the deck is open and
    // the first light is on; after a draw or a west take the deck is closed and the second light
    // is on; otherwise everything is off. A repeated countdown after the draw therefore does not
    // reopen the deck. This runs even when the count is 0 and no timer starts.
    if (playersTurn && !pickedUpTileFromDeck) {
        SetDeckOpen(true);
        SetLights(true, false);
    } else if (playersTurn) {
        SetDeckOpen(false);
        SetLights(false, true);
    } else {
        SetDeckOpen(false);
        SetLights(false, false);
    }
}

// The branch for the user is picked by playersTurn and hasSat, not by the side in the record, so
// the turn state must be current when a draw arrives. StartAnimationCycle and the west throw in
// OnThrowCard set it. Draws that miss this branch show no tile face; they change the deck count
// and may play a pickup.
void GameManager::OnPullCardFromDeck(const Records::PullCardFromDeckResponse& r) {
    Hand* hand = RackOf();
    if (playersTurn && hasSat) {
        TileObject* t = PoolTile(r.card);
        if (!t || !hand) return;
        // Set only once both the tile and the rack are known, so a record that names no pool tile
        // leaves the turn as not yet drawn.
        pickedUpTileFromDeck = true;
        SetLights(false, true);
        t->tile->updateOriginOfTile("RACK_TILE");
        if (auto* utils = UtilsOf()) utils->SetValueOfTilePulledFromDeckOrPlayer(*t->tile);
        TileObject* dummy = PlayerDeckTile();
        // Whether the user dragged is read from the scene: a dummy with a drop zone among its
        // ancestors was dropped into a slot, while one still on the deck has none.
        SlotDropZone* dummySlot = dummy ? dummy->sceneObject().GetComponentInParent<SlotDropZone>() : nullptr;
        if (dummySlot) {
            // The user dragged the deck tile into this slot: the drawn tile takes its place.
            if (auto* img = dummy->GetComponent<engine::Image>()) img->SetEnabled(false);
            // The dummy leaves the slot before the drawn tile enters, so the two never share it.
            // Its image stays off until OnThrowCard turns it on again.
            BackOnDeck(dummy, tileDeckArea.Get());
            if (auto* rt = engine::RectTransform::Of(dummy->sceneObject())) rt->SetPivot({0, 1});
            dummySlot->PlaceTile(t, 0.f);
        } else {
            // Drawn for the user (no drag): from the deck into the first empty slot.
            SlotDropZone* empty = nullptr;
            // The loop condition ends the search at the first hit, so the lowest free slot index
            // wins.
            for (int i = 0; i < Hand::NUM_OF_SLOTS && !empty; ++i)
                if (auto* s = hand->Slot(i); s && s->IsEmpty()) empty = s;
            if (!empty) return;
            // Starting at the dummy's world position makes the tile appear to leave the deck on
            // its way to the rack.
            if (dummy) t->sceneObject().SetPosition(dummy->sceneObject().position());
            empty->PlaceTile(t, 0.2f);
        }
        // The positions are copied into a list of the tile's own, because the record need not
        // outlive this handler.
        t->SetUsableCardPositions(std::make_shared<::Tile::PositionList>(r.usablePositions.begin(),
                                                                          r.usablePositions.end()));
        hand->AddTileToHand(t);
        hand->SetPersInHand();
        hand->DecreaseNumberOfTilesOnDeck();
        SetDeckOpen(false);
        DisableWestTopTile();
        return;
    }
    const int a = playerSide == -1 ? 0 : playerSide;
    // Turns a server side into a seat counted from the user, who is seat 0. Adding 4 is needed
    // because % keeps the sign in C++: with playerSide 3 and side 1, -2 % 4 is -2, then 2, so seat
    // 2, the one opposite. A watcher counts from side 0, and a side outside 0 to 3 gives -1. Each
    // of the three ways out below lowers the deck count once.
    const int seat = r.side < 0 || r.side > 3 ? -1 : ((r.side - a) % 4 + 4) % 4;
    // After a return from the background the user's own draw is only counted, with no pickup
    // shown.
    if (seat == 0 && comingFromBackground) {
        playersTurn = false;
        if (hand) hand->DecreaseNumberOfTilesOnDeck();
        return;
    }
    if (seat == -1) {
        if (hand) hand->DecreaseNumberOfTilesOnDeck();
        return;
    }
    // A seated user's own seat gets no pickup here, while a watcher sees one for seat 0 as for the
    // others.
    if (!comingFromBackground && (seat != 0 || !hasSat)) PlayDeckPickup(seat);
    playersTurn = false;
    if (hand) hand->DecreaseNumberOfTilesOnDeck();
}

// Clearing the flag matters as much as returning the dummies: the next countdown of the user's
// turn opens the deck only while it is false.
void GameManager::OnPullCardFromDeckFailed() {
    for (auto& d : dummyTiles) BackOnDeck(d.Get(), tileDeckArea.Get());
    pickedUpTileFromDeck = false;
}

void GameManager::OnPullCardFromPlayer(const Records::PullCardFromDeckResponse& r) {
    TileObject* t = PoolTile(r.card);
    if (!t) return;
    engine::SceneObject& o = t->sceneObject();
    // A glide of that tile still in flight ends here, whoever took it.
    for (size_t k = 0; k < lerpingTileRef.size(); ++k)
        if (lerpingTileRef[k].Get() == &o) {
            // The two arrays run in parallel, so the handle and its flag are cleared together; a
            // flag left set would still report a glide for this pile.
            lerpingTileRef[k].Reset();
            isLerpingThrowCardTile[k] = false;
        }
    // The drag has already put the tile in the rack, so this branch only confirms it: value,
    // origin, hand membership and usable positions, with no movement.
    if (r.side == playerSide && playerSide != -1) {
        if (auto* utils = UtilsOf()) utils->SetValueOfTilePulledFromDeckOrPlayer(*t->tile);
        t->tile->updateOriginOfTile("RACK_TILE");
        Hand* hand = RackOf();
        if (hand) hand->AddTileToHand(t);
        leftThrownAreaTilePickedUp = true;
        if (hand) hand->SetPersInHand();
        SetDeckOpen(false);
        // A take from the west pile counts as the turn's draw too, which keeps StartAnimationCycle
        // from opening the deck again.
        pickedUpTileFromDeck = true;
        t->SetUsableCardPositions(std::make_shared<::Tile::PositionList>(r.usablePositions.begin(),
                                                                          r.usablePositions.end()));
        return;
    }
    const int seat = SeatOfSide(r.side);
    if (seat < 0) return;
    constexpr TableObject kAnchors[] = {TableObject::SOUTH_PLACER_AREA, TableObject::EAST_PLACER_AREA,
                                        TableObject::NORTH_PLACER_AREA, TableObject::WEST_PLACER_AREA};
    engine::SceneObject* anchor = Object(kAnchors[seat]);
    if (!anchor) return;
    // Keeping the world position lets the glide start where the tile lies; moving to local zero
    // then ends it on the seat's anchor.
    o.SetParent(anchor, true);
    SetDraggable(*t, false);
    // The callback runs 0.3 seconds later, when the tile or the container may be gone. It
    // therefore holds handles and checks both instead of keeping pointers.
    auto handle = t->HandleAs<TileObject>();
    auto container = Object(TableObject::tileContainer) ? Object(TableObject::tileContainer)->GetHandle()
                                                        : engine::Handle<engine::SceneObject>{};
    TileGlide::Track(world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.3f).OnComplete([handle, container] {
        auto* tile = handle.Get();
        auto* c = container.Get();
        if (!tile || !c) return;
        // Once it reaches the seat, the tile is parked at the container's origin, out of play on
        // the piles.
        tile->sceneObject().SetParent(c, false);
        tile->sceneObject().SetLocalPosition({0, 0, 0});
    }));
}

void GameManager::OnPullCardFromPlayerFailed() {
    if (Hand* hand = RackOf()) hand->ReturnRefusedLeftTake();
    SetDeckOpen(true);
}

// The thrower is worked out from nextSide, as the seat before the next one; the record's own side
// only stops the timer. With playerSide 2 and nextSide 3 the result is 1, so the user threw. The
// timer stops even when the tile is unknown or nextSide is out of range, but nothing moves then.
void GameManager::OnThrowCard(const Records::ThrowCardResponse& r) {
    if (Player* thrower = PlayerBySide(r.side)) thrower->StopAnimation();
    TileObject* t = PoolTile(r.card);
    if (!t) return;
    t->SetResourceImage(false, false);
    const int a = playerSide == -1 ? 0 : playerSide;
    if (r.nextSide < 0 || r.nextSide > 3) return;
    const int next = ((r.nextSide - a) % 4 + 4) % 4;
    engine::SceneObject& o = t->sceneObject();
    Hand* hand = RackOf();
    TileObject* dummy = PlayerDeckTile();
    switch (next) {
        case 0: {  // the west seat threw; the user plays next
            if (hasSat && dummy) {
                if (auto* img = dummy->GetComponent<engine::Image>()) img->SetEnabled(true);
                if (auto* an = dummy->GetComponent<engine::Animator>()) an->SetEnabled(false);
            }
            t->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
            // Of the other three seats' throws, this is the one the user may take, so the tile
            // stays draggable here and is locked in the east and north cases.
            SetDraggable(*t, true);
            Place(o, Object(TableObject::WEST_PLACER_AREA), {0.5f, 0.5f});
            StartGlide(WEST, *t);
            // A new turn begins without a draw. The countdown that follows relies on this to open
            // the deck, which is not opened here.
            pickedUpTileFromDeck = false;
            playersTurn = true;
            PlayThrowSound();
            break;
        }
        case 1: {  // the user threw (or the server threw for the user)
            if (dummy) {
                BackOnDeck(dummy, tileDeckArea.Get());
                // Undoes the hiding done when the user drew, so the next draw has a visible deck
                // tile to drag.
                if (auto* img = dummy->GetComponent<engine::Image>()) img->SetEnabled(true);
                if (auto* an = dummy->GetComponent<engine::Animator>()) an->SetEnabled(true);
            }
            if (hasSat) {
                IsFirstOpen = false;
                if (handOutTableExpanded) ExpandMiddleTable();
            }
            if (hand) hand->RemoveTileFromHand(t);
            engine::SceneObject* pile = PileTiles(Object(TableObject::southPlayerTilePlaceArea));
            // When the user made the throw, the tile has already been shown moving, so it is only
            // locked and put under the pile if it is not there yet.
            if (throwPerformedByPlayer) {
                SetDraggable(*t, false);
                if (pile && o.parent() != pile) o.SetParent(pile, true);
            } else {
                // A watcher sees no throw from a rack, so the tile starts at the south placer
                // instead.
                if (!hasSat)
                    if (auto* from = Object(TableObject::SOUTH_PLACER_AREA)) o.SetPosition(from->position());
                // The tile being dragged is this one: its drag ends first.
                if (hand)
                    if (auto* drag = hand->CurrentTileBeingDragged.Get(); drag && drag->tileObject.Get() == t)
                        drag->CancelDrag();
                if (pile) o.SetParent(pile, true);
                if (auto* img = t->GetComponent<engine::Image>()) img->SetEnabled(true);
                SetDraggable(*t, false);
                auto handle = t->HandleAs<TileObject>();
                // The sound waits for the landing, unlike the other seats' throws, where it plays
                // as the glide starts.
                TileGlide::Track(world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.5f)
                                              .SetEase(engine::Ease::InOutCirc)
                                              .OnComplete([handle] {
                                                  if (auto* tile = handle.Get()) {
                                                      engine::tween::Scale(tile->sceneObject(), 1.f, 0.3f);
                                                      PlayThrowSound();
                                                  }
                                              }));
                if (hand) hand->SetPersInHand();
            }
            // Cleared on both paths, so a later throw made by the server takes the animated
            // branch.
            throwPerformedByPlayer = false;
            DisableWestTopTile();
            SetDeckOpen(false);
            if (auto* l = throwAreaLight.Get()) l->SetActive(false);
            t->tile->updateOriginOfTile("SOUTH_THROWN_TILE");
            break;
        }
        case 2:  // the east seat threw
            SetDeckOpen(false);
            t->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
            SetDraggable(*t, false);
            Place(o, Object(TableObject::EAST_PLACER_AREA), {1, 1});
            StartGlide(EAST, *t);
            PlayThrowSound();
            break;
        case 3:  // the north seat threw
            SetDeckOpen(false);
            t->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
            SetDraggable(*t, false);
            Place(o, Object(TableObject::NORTH_PLACER_AREA), {0.5f, 0.5f});
            StartGlide(NORTH, *t);
            PlayThrowSound();
            break;
        default: break;
    }
}

// Reverses what the user's throw showed: the tile returns to the rack, regains its value and rack
// origin, and rejoins the hand. The flag is reset here because no OnThrowCard for this throw will
// do it.
void GameManager::OnThrowCardFailed(const Records::ThrowCardErrorResponse& r) {
    TileObject* t = PoolTile(r.card);
    Hand* hand = RackOf();
    if (!t || !hand) return;
    hand->PlaceTileOnRack(t);
    throwPerformedByPlayer = false;
    if (auto* utils = UtilsOf()) utils->SetValueOfTilePulledFromDeckOrPlayer(*t->tile);
    t->tile->updateOriginOfTile("RACK_TILE");
    hand->AddTileToHand(t);
}

}  // namespace Game
