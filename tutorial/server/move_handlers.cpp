// The move handlers of the local game server: draws, openings, additions,
// automatic additions, take-back and the throw, with the seat's undo log.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/request_body.hpp"

namespace Tutorial {

using Network::Commands;
using Records::ActionsResponse;
using Records::TakeBackActionType;
using Records::WriteRecord;

namespace {

// The card index matters only for a swap, where a meld with two okeys can offer two different
// slots. For LEFT and RIGHT the end is already clear from the type, so a differing index in the
// request is ignored.
bool SamePosition(const UsableCardPosition& a, const UsableCardPosition& b) {
    if (a.boardIndex != b.boardIndex || a.perIndex != b.perIndex || a.type != b.type) return false;
    return a.type != UsableCardPositionType::SWAP_OKEY || a.cardIndex == b.cardIndex;
}

}  // namespace

// ------------------------------------------------------------------ refusals

void LocalGameServer::RefuseThrow(GameError code, const char* text, const Tile& card) {
    // A refused throw carries the tile back with the reason, and goes out with the flag false that
    // all refusals here pass to SendData, where accepted moves pass true.
    Records::ThrowCardErrorResponse r;
    r.code = code;
    r.msg = text;
    r.card = card;
    SendData(Commands::THROW_CARD, WriteRecord(r), false);
}

void LocalGameServer::RefusePull(Commands cmd, GameError code, const char* text) {
    Records::FailedResponse r;
    r.code = code;
    r.msg = text;
    SendData(cmd, WriteRecord(r), false);
}

void LocalGameServer::RefuseAddCard(const Records::AddCardResponseNew& response) {
    Toast(Texts::ADD_CARD_FAILED);
    // The caller's response may already say success, since that field is first filled from the
    // limit check alone. The copy forces it to false whichever later check failed.
    Records::AddCardResponseNew r = response;
    r.isSuccess = false;
    SendData(Commands::ADD_CARD, WriteRecord(r), false);
}

// ------------------------------------------------------------------ usable tiles

void LocalGameServer::SendUsableCards() {
    // Always built from seat 0's hand, whichever seat has just moved, because any change of the
    // melds can change what fits. Tiles with no position are left out, and the message is sent
    // even when the list ends up empty.
    Records::UsableCardsResponse r;
    for (const Tile& t : agents[0].Tiles) {
        auto u = GetUsableCard(t);
        if (!u.positions.empty()) r.cards.push_back(std::move(u));
    }
    SendData(Commands::USABLE_CARDS, WriteRecord(r), true);
}

// ------------------------------------------------------------------ draws

void LocalGameServer::HandlePullCardRequest(int side) {
    Agent& a = agents[side];
    // The turn is checked first, then an earlier draw, then the deck, so a seat out of turn gets
    // that reason even when the deck is empty too.
    if (side != currentPlayer || HandEnded())
        return RefusePull(Commands::PULL_CARD_FROM_DECK, GameError::NOT_YOUR_TURN, Texts::NOT_YOUR_TURN_PULL);
    if (a.CardTaken) return RefusePull(Commands::PULL_CARD_FROM_DECK, GameError::ALREADY_PULLED, Texts::ALREADY_PULLED);
    if (deck.empty()) return RefusePull(Commands::PULL_CARD_FROM_DECK, GameError::NO_CARD_AT_MIDDLE, Texts::EMPTY_DECK);
    PullCardForSide(side);
}

void LocalGameServer::PullCardForSide(int side) {
    Agent& a = agents[side];
    // The deck must not be empty here; the request handler checks that before it calls. The tile
    // is copied because the erase on the next line destroys the original.
    const Tile card = deck.front();
    deck.erase(deck.begin());
    a.AddCard(card);
    // No undo entry is written for a deck draw, so a take-back leaves this tile in the hand,
    // unlike one picked up from the neighbour's pile.
    a.CardTaken = true;
    Records::PullCardFromDeckResponse r;
    r.card = card;
    r.side = side;
    r.nextSide = side;
    // Counted after the removal: a deck of 20 is reported as 19.
    r.remainedCount = static_cast<int32_t>(deck.size());
    r.usablePositions = GetUsableCard(card).positions;
    SendData(Commands::PULL_CARD_FROM_DECK, WriteRecord(r), true);
}

void LocalGameServer::HandlePullCardFromPlayer(int side) {
    Agent& a = agents[side];
    if (side != currentPlayer || HandEnded())
        return RefusePull(Commands::PULL_CARD_FROM_PLAYER, GameError::NOT_YOUR_TURN, Texts::NOT_YOUR_TURN_PULL);
    if (a.CardTaken) return RefusePull(Commands::PULL_CARD_FROM_PLAYER, GameError::ALREADY_PULLED, Texts::ALREADY_PULLED);
    // The pile belongs to the seat before this one, the one that threw last: seat 0 draws from
    // pile 3, seat 1 from pile 0.
    auto& pile = sideTilesDictionary[(side + 3) % 4];
    if (pile.empty()) return RefusePull(Commands::PULL_CARD_FROM_PLAYER, GameError::NULL_CARD, Texts::EMPTY_LEFT_PILE);
    const Tile card = pile.back();
    // The undo entry lets TakeBack return the tile to the pile. It also marks the turn as one with
    // a picked-up tile, which the throw handler looks for before it lets the seat finish.
    ActionsResponse entry;
    entry.actionType = TakeBackActionType::PULL_CARD;
    entry.card = card;
    a.AddReverseAction(entry);
    a.AddCard(card);
    a.CardTaken = true;
    pile.pop_back();
    Records::PullCardFromDeckResponse r;
    r.card = card;
    r.side = side;
    SendData(Commands::PULL_CARD_FROM_PLAYER, WriteRecord(r), true);
}

// ------------------------------------------------------------------ openings

void LocalGameServer::HandleAddPerRequest(const std::optional<std::string>& data, int side) {
    Agent& a = agents[side];
    // All the checks come before the first change, so a refused request leaves the hand, the
    // boards and the undo log as they were.
    if (!a.CardTaken) return Toast(Texts::NOT_PULLED);
    const auto request = ReadBody<Records::AddPerRequest>(data);
    if (!request) return Toast(Texts::INVALID_PERS);
    if (request->pers.empty()) return Toast(Texts::NO_PER);
    if (!a.HasThrownableCard(request->pers)) return Toast(Texts::NO_THROWABLE);
    // The raw number is checked before the cast, so the enum never holds a value from the request
    // other than 0 or 1.
    if (request->type != 0 && request->type != 1) return Toast(Texts::INVALID_PERS);
    const auto type = static_cast<PerSortType>(request->type);

    // Every meld valid for the seat, made of tiles the seat holds (each tile once).
    std::vector<Tile> remaining = a.Tiles;
    for (const Per& per : request->pers) {
        // Each meld is judged against the seat's kind as it was before this request, since nothing
        // has been laid yet.
        if (rules_.CheckPer(per.cards, type, a.PerType, HasDoubleOpenedBoard(), a.CacheType) != GameError::VALID)
            return Toast(Texts::INVALID_PERS);
        for (const auto& t : per.cards) {
            // A tile found is struck from the copy, so two melds can't both use it: a hand with
            // one copy of a tile satisfies the first meld and fails at the second. A null tile
            // matches nothing and refuses the request, so the loops below can dereference every
            // tile.
            auto it = std::find_if(remaining.begin(), remaining.end(), [&](const Tile& h) { return t && SameTile(h, *t); });
            if (it == remaining.end()) return Toast(Texts::INVALID_PERS);
            remaining.erase(it);
        }
    }

    // Melds go to the seat's own board unless the seat already has a kind, asks for the other one
    // and a double board is open. For example, a SERIAL seat 0 that lays a pair while
    // GetDoubleOpenedBoardSide gives 2 puts it on board 2.
    int target = side;
    if ((a.PerType != PerSortType::NONE || a.CacheType != PerSortType::NONE) && type != a.PerType &&
        type != a.CacheType && HasDoubleOpenedBoard())
        target = GetDoubleOpenedBoardSide();
    Records::Board& board = boards[target];
    // Only the seat's own board may take its kind from this request. Another seat's board has to
    // have the matching kind already.
    const PerSortType boardKind = (target == side && board.perType == PerSortType::NONE) ? type : board.perType;
    if (boardKind != type) return Toast(Texts::WRONG_PER_TYPE);

    const bool opened = a.HasPlayerOpenBefore();
    std::vector<Per> laid;
    for (const Per& requested : request->pers) {
        Per per;
        // The board gets tiles of its own instead of sharing the ones read from the request.
        for (const auto& t : requested.cards) per.cards.push_back(std::make_shared<Tile>(t->number, t->bucket, t->type));
        per.boardSide = target;
        per.side = side;
        // Taken before the push below, so it equals the meld's place on the board: with two melds
        // there already, the next two get 2 and 3. MeldAt and TakeBack find melds by this index.
        per.index = static_cast<int>(board.pers.size());
        per.perType = type;
        // The first meld on an empty own board fixes the kind for the board and for the seat's
        // cache. Melds laid on another board leave both alone.
        if (target == side) {
            if (board.perType == PerSortType::NONE) board.perType = type;
            if (a.CacheType == PerSortType::NONE) a.CacheType = type;
        }
        // Until the seat has opened, its melds are provisional: each is marked and logged so
        // TakeBack can lift it off again. Once opened, a meld is final and leaves no entry.
        if (!opened) {
            per.tempPer = true;
            ActionsResponse entry;
            entry.actionType = TakeBackActionType::ADD_PER;
            entry.boardPer = per;
            a.AddReverseAction(entry);
        }
        board.pers.push_back(per);
        for (const auto& t : per.cards) a.ClearCard(*t);
        laid.push_back(per);
    }
    const int total = rules_.GetPersTotal(laid, board.perType);
    // Provisional melds of seats 1 to 3 are not announced here. They go out together in
    // FIRST_OPEN_ACTIONS_FOR_OPPONENTS when the seat throws and its opening holds.
    if (opened || side == 0) {
        Records::BoardCardsResponse r;
        r.pers = laid;
        r.side = side;
        r.perTotal = total;
        r.isFirstOpen = !opened;
        SendData(Commands::BOARD_CARDS, WriteRecord(r), true);
    }
    // Only melds on the seat's own board count towards its opening. The total grows over several
    // requests, and TakeBack subtracts what it removes.
    if (!opened && target == side) a.OpeningTotal += total;
}

// ------------------------------------------------------------------ additions

Per* LocalGameServer::MeldAt(int boardSide, int perIndex) {
    // Looked up with find, so asking for an unknown board doesn't create one. The pointer returned
    // goes into the board's own list and must not be kept across a change to that list.
    auto it = boards.find(boardSide);
    if (it == boards.end() || perIndex < 0 || perIndex >= static_cast<int>(it->second.pers.size())) return nullptr;
    return &it->second.pers[static_cast<std::size_t>(perIndex)];
}

// The position comes from the request, so it is worked out again from the meld as it stands now
// and accepted only if the rules offer it.
bool LocalGameServer::IsOfferedPosition(const Tile& card, const UsableCardPosition& position) {
    Per* meld = MeldAt(position.boardIndex, position.perIndex);
    if (!meld) return false;
    const auto offered = rules_.FindUsableCardPosition(*meld, card);
    if (std::any_of(offered.begin(), offered.end(), [&](const auto& p) { return SamePosition(p, position); }))
        return true;
    // RIGHT on a set of four replaces the set's okey when the tile fits there.
    return position.type == UsableCardPositionType::RIGHT && meld->cards.size() == 4 &&
           rules_.IsValidSameNumberPer(meld->cards) &&
           std::any_of(offered.begin(), offered.end(),
                       [](const auto& p) { return p.type == UsableCardPositionType::SWAP_OKEY; });
}

// The one place where a tile is added to an existing meld, for single and automatic additions
// alike. Every return of false comes before the first change to hand or meld. The position is
// passed by reference because a RIGHT on a full set turns into a swap, and callers must report the
// place actually used.
bool LocalGameServer::AddCardToActions(int side, const Tile& card, UsableCardPosition& position, bool submit,
                                       std::optional<Tile>& swapped) {
    Agent& a = agents[side];
    swapped.reset();
    Per* meld = MeldAt(position.boardIndex, position.perIndex);
    if (!meld) return false;
    auto& cards = meld->cards;
    const auto tile = std::make_shared<Tile>(card.number, card.bucket, card.type);
    switch (position.type) {
        case UsableCardPositionType::LEFT: cards.insert(cards.begin(), tile); break;
        case UsableCardPositionType::RIGHT:
            // A set can't hold five tiles, so a tile for a full one can only take the okey's
            // place. In 7, 7, okey, 7 the index is 2: the okey goes to the hand, the new 7 into
            // slot 2, and the position becomes SWAP_OKEY at 2. A full set without an okey is
            // refused. A run of four fails the set test and simply grows.
            if (cards.size() == 4 && rules_.IsValidSameNumberPer(cards)) {
                int okeyIndex = -1;
                for (int i = 0; i < 4; ++i)
                    if (cards[static_cast<std::size_t>(i)] && IsOkey(*cards[static_cast<std::size_t>(i)])) okeyIndex = i;
                if (okeyIndex < 0) return false;
                swapped = *cards[static_cast<std::size_t>(okeyIndex)];
                a.AddCard(*swapped);
                cards[static_cast<std::size_t>(okeyIndex)] = tile;
                position.cardIndex = okeyIndex;
                position.type = UsableCardPositionType::SWAP_OKEY;
            } else {
                cards.push_back(tile);
            }
            break;
        case UsableCardPositionType::SWAP_OKEY: {
            if (position.cardIndex < 0 || position.cardIndex >= static_cast<int>(cards.size())) return false;
            auto& slot = cards[static_cast<std::size_t>(position.cardIndex)];
            if (!IsOkey(*slot)) spdlog::warn("swap okey card not okey, this shouldn't happen!!!");
            // The okey is copied out before the slot is overwritten, since the caller's message
            // and the undo entry both need it.
            swapped = *slot;
            a.AddCard(*swapped);
            slot = tile;
            break;
        }
        default: return false;
    }
    a.ClearCard(card);
    // Written after the change, so the position is the final one, swap included, and the meld is
    // stored with the new tile in it. TakeBack reads the board, the meld index and the slot from
    // here.
    if (!submit) {
        ActionsResponse entry;
        entry.actionType = TakeBackActionType::ADD_CARD;
        entry.position = position;
        entry.card = card;
        if (swapped) entry.swappedOkey = *swapped;
        entry.boardPer = *meld;
        a.AddReverseAction(entry);
    }
    return true;
}

void LocalGameServer::HandleAddCardRequest(const std::optional<std::string>& data, int side) {
    Agent& a = agents[side];
    const auto request = ReadBody<Records::AddCardRequestNew>(data);
    Records::AddCardResponseNew response;
    response.side = side;
    if (request) {
        // The request is echoed into the response before any check, so a refusal can still tell
        // which tile and place it concerns.
        response.position = request->position;
        response.card = request->card;
    }
    const bool valid = GetLimitStatus(a) == GameError::VALID;
    response.isSuccess = valid;
    // The missing request has to be tested first, because the later conditions dereference it.
    if (!request || !valid || HandEnded() || !a.HasCard(request->card) ||
        !IsOfferedPosition(request->card, request->position))
        return RefuseAddCard(response);
    std::optional<Tile> swapped;
    // A copy that AddCardToActions may rewrite; the response then carries the rewritten position
    // in place of the requested one.
    UsableCardPosition position = request->position;
    if (!AddCardToActions(side, request->card, position, a.HasPlayerOpenBefore(), swapped))
        return RefuseAddCard(response);
    response.position = position;
    if (swapped) response.swappedOkey = *swapped;
    // As with melds, additions by seats 1 to 3 before they have opened stay unannounced until the
    // throw.
    if (a.HasPlayerOpenBefore() || side == 0) {
        SendData(Commands::ADD_CARD, WriteRecord(response), true);
        SendUsableCards();
    }
}

std::vector<Records::UsableCard> LocalGameServer::FilterUsableCards(const std::vector<Records::UsableCard>& cards) const {
    std::vector<Records::UsableCard> result;
    for (const auto& u : cards) {
        // Twins share number and colour and differ only in their copy, so they fit the same
        // places. If both have places A and B, the first keeps both and the second keeps B; if A
        // is the only place, the second is dropped.
        const bool twin = std::any_of(result.begin(), result.end(), [&](const auto& r) {
            return r.card.number == u.card.number && r.card.type == u.card.type;
        });
        if (!twin) {
            result.push_back(u);
        } else if (u.positions.size() > 1) {
            auto copy = u;
            copy.positions.erase(copy.positions.begin());
            result.push_back(std::move(copy));
        }
    }
    return result;
}

void LocalGameServer::HandleAutoAddCards(int side) {
    Agent& a = agents[side];
    if (GetLimitStatus(a) != GameError::VALID || HandEnded())
        return RefusePull(Commands::AUTO_ADD_CARDS, GameError::NOT_ENOUGH_PER, Texts::ADD_CARD_FAILED);
    std::vector<Records::UsableCard> usable;
    for (const Tile& t : a.Tiles) {
        auto u = GetUsableCard(t);
        if (!u.positions.empty()) usable.push_back(std::move(u));
    }
    auto chosen = FilterUsableCards(usable);
    // When every tile in the hand would go, the first is held back so that one is left to throw:
    // of three fitting tiles, two are laid.
    if (!chosen.empty() && chosen.size() == a.Tiles.size()) chosen.erase(chosen.begin());

    Records::AutoAddCardResponse r;
    r.side = side;
    const bool submit = a.HasPlayerOpenBefore();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Tile card = chosen[i].card;
        // The tiles added before may have moved or grown the melds: each
        // tile goes where it fits now.
        const auto now = GetUsableCard(card).positions;
        // An earlier addition may have filled the place this tile was chosen for; it then stays in
        // the hand and the rest go on.
        if (now.empty() || !a.HasCard(card)) continue;
        // The first position is the rules' order of preference: the right end, then the left, then
        // an okey's place.
        UsableCardPosition position = now.front();
        std::optional<Tile> swapped;
        if (!AddCardToActions(side, card, position, submit, swapped)) continue;
        Records::AddCardResponseNew added;
        added.position = position;
        added.side = side;
        added.card = card;
        added.isSuccess = true;
        if (swapped) added.swappedOkey = *swapped;
        r.cards.push_back(std::move(added));
    }
    if (submit || side == 0) {
        // One message covers all the additions, and it is sent even when none succeeded.
        SendData(Commands::AUTO_ADD_CARDS, WriteRecord(r), true);
        SendUsableCards();
    }
}

// ------------------------------------------------------------------ take-back

void LocalGameServer::TakeBack(Agent& a) {
    // Entries hold indexes from the moment they were made, so later ones must be undone before
    // earlier ones. With melds 0 and 1 laid, erasing 0 first would leave index 1 past the end. The
    // list is a copy, because the log is cleared before the message is filled.
    const auto actions = a.GetReversedActions();
    const bool opened = a.HasPlayerOpenBefore();
    // A seat that hasn't opened is free to choose its kind again.
    if (!opened) a.CacheType = PerSortType::NONE;
    for (const auto& entry : actions) {
        switch (entry.actionType) {
            case TakeBackActionType::ADD_PER: {
                for (const auto& t : entry.boardPer.cards) a.AddCard(Tile(t->number, t->bucket, t->type));
                auto it = boards.find(entry.boardPer.boardSide);
                if (it == boards.end() || entry.boardPer.index < 0 ||
                    entry.boardPer.index >= static_cast<int>(it->second.pers.size())) {
                    spdlog::error("ERROR!!! Board Can Not Found!!!!");
                    break;
                }
                auto& board = it->second;
                board.pers.erase(board.pers.begin() + entry.boardPer.index);
                if (!opened && entry.boardPer.boardSide == a.Side) {
                    // An opening taken back no longer counts, and an own
                    // board left empty has no kind again.
                    a.OpeningTotal -= rules_.GetPersTotal({entry.boardPer}, entry.boardPer.perType);
                    if (a.OpeningTotal < 0) a.OpeningTotal = 0;
                    if (board.pers.empty()) board.perType = PerSortType::NONE;
                }
                break;
            }
            // The tile goes back on the end it was drawn from, and the seat may draw again, from
            // the pile or from the deck.
            case TakeBackActionType::PULL_CARD:
                a.ClearCard(entry.card);
                sideTilesDictionary[(a.Side + 3) % 4].push_back(entry.card);
                a.CardTaken = false;
                break;
            case TakeBackActionType::ADD_CARD: {
                Per* meld = MeldAt(entry.boardPer.boardSide, entry.boardPer.index);
                const bool hasSwapped = entry.position.type == UsableCardPositionType::SWAP_OKEY;
                if (!meld || entry.position.cardIndex < 0 || entry.position.cardIndex >= meld->GetSize()) {
                    spdlog::error("ERROR!!! Board Can Not Found!!!!");
                    break;
                }
                // The okey leaves the hand before it returns to its slot, otherwise it would exist
                // twice.
                if (hasSwapped) a.ClearCard(entry.swappedOkey);
                auto& slot = meld->cards[static_cast<std::size_t>(entry.position.cardIndex)];
                // The tile is read from the slot first, because the next step either overwrites
                // that slot with the okey or removes it from the meld.
                a.AddCard(Tile(slot->number, slot->bucket, slot->type));
                if (hasSwapped)
                    slot = std::make_shared<Tile>(entry.swappedOkey.number, entry.swappedOkey.bucket, entry.swappedOkey.type);
                else
                    meld->cards.erase(meld->cards.begin() + entry.position.cardIndex);
                break;
            }
            default: break;
        }
    }
    a.ReverseActions.clear();
    Records::TakeBackResponse r;
    r.side = a.Side;
    r.actions = actions;
    SendData(Commands::TAKE_BACK, WriteRecord(r), true);
    // Seat 0's tiles and the melds may both have changed, so the list of fitting tiles is sent
    // again.
    SendUsableCards();
}

void LocalGameServer::HandleTakeBackRequest(int side) { TakeBack(agents[side]); }

// ------------------------------------------------------------------ throw

void LocalGameServer::HandleThrowCardRequest(const std::optional<std::string>& data, int side) {
    // A throw ends the turn, so everything left provisional is settled here. The checks run from
    // the request to the turn, the hand, the draw and the use of a picked-up tile; then the
    // opening is confirmed or taken back, and only after that does the tile leave the hand.
    Agent& a = agents[side];
    const auto request = ReadBody<Records::ThrowCardSender>(data);
    if (!request) return RefuseThrow(GameError::NULL_CARD, Texts::BAD_REQUEST, Tile());
    const Tile card = request->card;
    if (side != currentPlayer || HandEnded()) return RefuseThrow(GameError::NOT_YOUR_TURN, Texts::NOT_YOUR_TURN_THROW, card);
    if (!a.HasCard(card)) return RefuseThrow(GameError::CARD_NOT_IN_HAND, Texts::CARD_NOT_IN_HAND, card);
    // A seat may throw without a draw only while FirstThrowWithoutDraw is set, and its first
    // successful throw clears that.
    if (!a.CardTaken && !a.FirstThrowWithoutDraw) return RefuseThrow(GameError::HAS_NOT_PULLED_CARD, Texts::NOT_PULLED, card);
    if (a.HasPullCardAction() && !a.HadUsedPulledCard())
        return RefuseThrow(GameError::CARD_NOT_USED, Texts::CARD_NOT_USED, card);
    if (a.HasSubmitableActions()) {
        // An opening below the limit costs a penalty and is taken back whole. The tile isn't
        // thrown, so the same seat stays on turn. Only seat 0 gets the refusal message.
        if (GetLimitStatus(a) != GameError::VALID) {
            PunishUser(a, PunishType::CANT_OPEN);
            TakeBack(a);
            if (side == 0) RefuseThrow(GameError::NOT_ENOUGH_PER, Texts::NOT_ENOUGH_PER, card);
            return;
        }
        // The opponents' opening is announced from the undo log before SubmitReverseActions works
        // on it.
        if (side != 0) {
            Records::FirstOpenActionsForOpponentsResponse r;
            r.side = side;
            r.actions = a.ReverseActions;
            r.total = a.OpeningTotal;
            SendData(Commands::FIRST_OPEN_ACTIONS_FOR_OPPONENTS, WriteRecord(r), true);
        }
        a.SubmitReverseActions(boards[side].perType);
        if (TableMode.raisable) UpdateLimits(a);
    }
    const bool deckEmpty = deck.empty();
    // Read before SendThrowCard removes the tile: a hand of one here means this throw finishes it.
    const bool lastTile = a.Tiles.size() == 1;
    // Throwing a tile that would fit a meld is penalised, except when the throw ends the hand
    // anyway through an empty deck or the last tile.
    if (!deckEmpty && !lastTile && !GetUsableCard(card).positions.empty()) PunishUser(a, PunishType::AVAILABLE_CARD);
    SendThrowCard(card, side);
    a.CardTaken = false;
    a.FirstThrowWithoutDraw = false;
    // Nothing of a finished turn can be taken back any more.
    a.ReverseActions.clear();
    // The next seat draws from this pile: for side 1 the reader is seat 2, and (2 + 3) % 4 is 1.
    sideTilesDictionary[side].push_back(card);
    // With the hand or the deck used up no further turn is counted down; the finish count takes
    // over.
    if (a.Tiles.empty() || deckEmpty)
        gameFinishedCount = 2;
    else
        SendCountDownForTurn();
    // Needed in both cases, since the countdown to the end of the game runs on the same timer as
    // the turns.
    StartTimer();
}

void LocalGameServer::SendThrowCard(const Tile& card, int playedSide) {
    // The hand is cleaned before the usable tiles are sent, so a tile thrown by seat 0 is no
    // longer offered. The caller puts it on the pile afterwards.
    const int next = FindNextSide();
    agents[playedSide].ClearCard(card);
    SendUsableCards();
    Records::ThrowCardResponse r;
    r.card = card;
    r.side = playedSide;
    r.nextSide = next;
    r.remainedCount = static_cast<int32_t>(deck.size());
    SendData(Commands::THROW_CARD, WriteRecord(r), true);
}

}  // namespace Tutorial
