// What both table controllers do with the seats, the discard piles and the
// counters beside the rack: the seat of a side and back, the seat views
// rebuilt from the table's users (penalties, owner mark, an empty seat's
// buttons), the piles restored from the server's list, the rack's usable
// marks, the limits and scores put back for a new hand, and a seat's draw
// shown on its deck tile.

#include <spdlog/spdlog.h>

#include "core/session/game_state.hpp"
#include "engine/anim/animator.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "table/table_controller_base.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

// Without a session state the table counts as not playing, so an empty seat then offers its invite
// button to a seated user.
bool TablePlays() {
    auto* s = GameState::Instance();
    return s && s->_State == GameState::State::PLAYING;
}

// Dragging is switched by enabling the SlotDraggable component; a tile that has none is left as it
// is.
void SetDraggable(TileObject& t, bool on) {
    if (auto* d = t.GetComponent<SlotDraggable>()) d->SetEnabled(on);
}

}  // namespace

// Every label, parent and arrow is tested before use, so a layout that lacks some of them still
// gets the rest reset. The runs limit and the pairs counter are shown through their parent
// objects, which brings back whatever stands beside them, while the remaining total and the arrow
// are hidden until something else shows them again.
void TableControllerBase::ClearLimitsAndScores() {
    auto* serialLimit = Text(TableLabel::serialLimitText);
    if (serialLimit && serialLimit->sceneObject().parent()) serialLimit->sceneObject().parent()->SetActive(true);
    if (auto* l = Text(TableLabel::remainingTotalText)) l->sceneObject().SetActive(false);
    if (auto* l = Text(TableLabel::serialScore)) {
        l->sceneObject().SetActive(true);
        l->SetText("0");
    }
    if (auto* o = Object(TableObject::serialCountArrowImage)) o->SetActive(false);
    if (auto* l = Text(TableLabel::doubleCount)) {
        if (auto* p = l->sceneObject().parent()) p->SetActive(true);
        l->SetText("0");
    }
    if (serialLimit) serialLimit->SetText("101");
    if (auto* l = doubleLimitText.Get()) l->SetText("5");
    if (auto* l = serialSeperatorText.Get()) l->SetText("/");
    if (auto* l = doubleSeperatorText.Get()) l->SetText("/");
}

// Seats are places on the screen and sides are the server's numbering. With playerSide 2, seat 0
// shows side 2 and seat 3 shows side (3 + 2) % 4 = 1.
int TableControllerBase::SideOfSeat(int seat) const { return playerSide == -1 ? seat : (seat + playerSide) % 4; }

int TableControllerBase::SeatOfSide(int side) const {
    if (side < 0 || side > 3) return -1;
    // The inverse of SideOfSeat. In C++ the remainder of a negative number is negative, so 4 is
    // added before the second % 4: with playerSide 2, side 1 gives -1 % 4 = -1, then 3, the west
    // seat.
    return playerSide == -1 ? side : ((side - playerSide) % 4 + 4) % 4;
}

// This relies on the side that UpdatePlayers wrote into each view. A negative side finds nobody,
// even if a view still carries a negative side of its own.
Player* TableControllerBase::PlayerBySide(int side) const {
    for (Player* p : GetPlayers())
        if (p->side == side && side >= 0) return p;
    return nullptr;
}

engine::SceneObject* TableControllerBase::PileTiles(engine::SceneObject* pile) {
    if (!pile) return nullptr;
    if (auto* tiles = pile->Find("Tiles")) return tiles;
    return pile;
}

engine::SceneObject* TableControllerBase::PileOfTaker(int side) const {
    if (side < 0 || side > 3) return nullptr;
    // A user without a seat is treated as side 0, matching SideOfSeat, where seat i then shows
    // side i.
    const int a = playerSide == -1 ? 0 : playerSide;
    constexpr TableObject kPiles[] = {TableObject::westPlayerTilePlaceArea, TableObject::southPlayerTilePlaceArea,
                                      TableObject::eastPlayerTilePlaceArea, TableObject::northPlayerTilePlaceArea};
    // The taker a takes from the west pile, a + 1 from the user's, and so on.
    return Object(kPiles[((side - a) % 4 + 4) % 4]);
}

// A missing facade or missing tile utilities gives nullptr silently; only a tile absent from the
// pool is logged. Callers have to test the result.
TileObject* TableControllerBase::PoolTile(const Records::Tile& tile) const {
    auto* f = GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    if (!utils) return nullptr;
    TileObject* t = utils->GetTileFromDictionary(tile);
    if (!t) spdlog::warn("table: no tile {} {} {} in the pool, message skipped", static_cast<int>(tile.type),
                         tile.number, tile.bucket);
    return t;
}

// An empty player list changes nothing. Otherwise up to four views are refilled, each from the
// list entry of the side it shows, so playerSide must be set before this runs.
void TableControllerBase::UpdatePlayers(const Records::TableUsersResponse& users) {
    if (users.players.empty()) return;
    const auto panels = GetPlayers();
    for (size_t i = 0; i < panels.size() && i < 4; ++i) {
        Player& panel = *panels[i];
        const int side = SideOfSeat(static_cast<int>(i));
        panel.side = side;
        const size_t s = static_cast<size_t>(side);
        if (i < users.players.size()) {
            // A side beyond the list's end keeps what the seat showed.
            if (s >= users.players.size()) continue;
            // A copy is taken because the message is const and the owner mark is worked out here.
            // The mark needs a non-empty id, so an empty seat never matches an empty tableOwnerId.
            Records::PlayerResponse p = users.players[s];
            p.isOwner = !p.id.empty() && p.id == users.tableOwnerId;
            panel.playerData = p;
            // The penalty list may be shorter than the player list; a side it does not reach gets
            // 0.
            panel.penalty = s < users.punishments.size() ? users.punishments[s] : 0;
            if (!p.id.empty()) {
                panel.HideProfileData(false);
                panel.HideSitButton(true);
                panel.HideInviteButton(true);
                panel.UpdatePlayerInfoUI();
                continue;
            }
        } else {
            panel.playerData.reset();
        }
        // Reached by a seat whose entry has an empty id and by a seat past the end of the list. An
        // occupied seat has already gone on to the next one.
        ManageButtonsForEmptySeat(panel);
        panel.penalty = 0;
    }
}

// A seated user can no longer take another seat, so the sit button goes; the invite button is
// offered only while the table is not playing. During play the empty seat shows its profile view
// instead. A user who is not seated gets the sit button alone.
void TableControllerBase::ManageButtonsForEmptySeat(Player& panel) {
    if (hasSat) {
        panel.HideSitButton(true);
        if (TablePlays()) {
            panel.HideInviteButton(true);
            panel.HideProfileData(false);
            panel.UpdatePlayerInfoUI();
        } else {
            panel.HideInviteButton(false);
            panel.HideProfileData(true);
        }
        return;
    }
    panel.HideInviteButton(true);
    panel.HideSitButton(false);
    panel.HideProfileData(true);
    panel.UpdatePlayerInfoUI();
}

void TableControllerBase::OnSideCards(const std::vector<Records::SideCardsResponse>& list) {
    // A side outside 0 to 3 gives a null pile, which SetSideCards ignores.
    for (const auto& r : list) SetSideCards(PileOfTaker(r.side), r);
}

void TableControllerBase::SetSideCards(engine::SceneObject* pile, const Records::SideCardsResponse& r) {
    engine::SceneObject* holder = PileTiles(pile);
    // An empty card list leaves the pile as it stands; tiles already lying there are not removed.
    if (!holder || r.cards.empty()) return;
    auto* state = GameState::Instance();
    const bool usersTurn = state && state->CountDownForTurn && state->CountDownForTurn->side == playerSide;
    // The turn is read from the session's countdown, not from playersTurn. The test for -1 keeps a
    // user without a seat from matching a side of -1.
    const bool userTakes = r.side == playerSide && playerSide != -1 && usersTurn && !pickedUpTileFromDeck;
    TileObject* last = nullptr;
    for (const auto& card : r.cards) {
        TileObject* t = PoolTile(card);
        if (!t) continue;
        t->sceneObject().SetParent(holder, false);
        t->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
        t->SetResourceImage(false, false);
        // Each tile is locked first, because a tile coming from elsewhere may still be draggable;
        // only the last one can be unlocked after the loop.
        SetDraggable(*t, false);
        last = t;
    }
    // The last tile found in the pool counts as the top. If the server lists three cards and the
    // third is unknown, the second is the one unlocked.
    if (last && userTakes) SetDraggable(*last, true);
}

// The marking runs as a routine on the hand itself; without a facade or a hand the message is
// dropped.
void TableControllerBase::OnUsableCards(const Records::UsableCardsResponse& r) {
    if (auto* f = GameController::instance())
        if (auto* hand = f->Hand.Get()) hand->StartRoutine(hand->SetUsableCards(r));
}


void TableControllerBase::PlayDeckPickup(int seat) {
    if (seat < 0 || seat > 3) return;
    static constexpr const char* kTriggers[] = {"Play_SOUTH_PICKUP", "Play_EAST_PICKUP", "Play_NORTH_PICKUP",
                                                "Play_WEST_PICKUP"};
    // The deck tiles are kept as _PLAYER, _WEST, _EAST, _NORTH.
    static constexpr int kDummyOfSeat[] = {0, 2, 3, 1};
    // Triggers are indexed by seat but the deck tiles by their own order, hence the second table:
    // seat 3 (west) plays Play_WEST_PICKUP on dummyTiles[1].
    TileObject* dummy = dummyTiles[static_cast<size_t>(kDummyOfSeat[seat])].Get();
    if (!dummy) return;
    if (auto* a = dummy->GetComponent<engine::Animator>()) {
        // The animator may be switched off between draws, so it is enabled before the trigger is
        // set.
        a->SetEnabled(true);
        a->SetTrigger(kTriggers[seat]);
    }
}

}  // namespace Game
