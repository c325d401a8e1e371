/*
 * Keeps one seat's hand and undo log, and chooses the moves when the seat is a robot. Play either
 * asks for a deck tile or runs a whole turn: PlanTurn turns the hand into search records, looks
 * for pairs and leaves a list of loose tiles, from which ChooseThrow picks. Play does not edit the
 * hand itself; its moves go out as requests through the owning server, so a plan is a snapshot
 * taken before those requests are handled.
 */
#include "tutorial/server/agent.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "rules/tile_utils.hpp"
#include "tutorial/server/local_game_server.hpp"

namespace Tutorial {

using Records::ActionsResponse;
using Records::TakeBackActionType;

bool Agent::ClearCard(const Tile& card) {
    auto it = std::find_if(Tiles.begin(), Tiles.end(), [&](const Tile& t) { return SameTile(t, card); });
    if (it == Tiles.end()) {
        spdlog::warn("seat {} holds no tile {}", Side, TileUtils::GenerateTileID(card.number, card.bucket, card.type));
        return false;
    }
    Tiles.erase(it);
    return true;
}

bool Agent::HasCard(const Tile& card) const {
    return std::any_of(Tiles.begin(), Tiles.end(), [&](const Tile& t) { return SameTile(t, card); });
}

bool Agent::HasPullCardAction() const {
    return std::any_of(ReverseActions.begin(), ReverseActions.end(),
                       [](const ActionsResponse& a) { return a.actionType == TakeBackActionType::PULL_CARD; });
}

std::optional<Tile> Agent::GetPullCard() const {
    for (const auto& a : ReverseActions)
        if (a.actionType == TakeBackActionType::PULL_CARD) return a.card;
    return std::nullopt;
}

bool Agent::HadUsedPulledCard() const {
    // With no pull in the log there is nothing to use up, so the answer is true. Otherwise the
    // tile counts as used once that copy has left the hand; holding its twin makes no difference.
    const auto pulled = GetPullCard();
    return !pulled || !HasCard(*pulled);
}

bool Agent::HasSubmitableActions() const {
    return std::any_of(ReverseActions.begin(), ReverseActions.end(),
                       [](const ActionsResponse& a) { return a.actionType == TakeBackActionType::ADD_PER; });
}

// Compares counts only, so the melds must come from this hand. The comparison is strict because
// one tile has to remain for the throw: 14 tiles with 14 in melds gives false, with 13 true.
bool Agent::HasThrownableCard(const std::vector<Per>& pers) const {
    std::size_t inMelds = 0;
    for (const Per& p : pers) inMelds += p.cards.size();
    return inMelds < Tiles.size();
}

void Agent::SubmitReverseActions(PerSortType ownBoardType) {
    if (PerType == PerSortType::NONE) PerType = ownBoardType;
    ReverseActions.clear();
}

std::vector<ActionsResponse> Agent::GetReversedActions() {
    // Reverses the stored log itself and returns a copy of it, so a second call hands the entries
    // back in their former order.
    std::reverse(ReverseActions.begin(), ReverseActions.end());
    return ReverseActions;
}

int Agent::GetFinalTotal(const ServerRules& rules) const {
    // An empty hand takes 101 off the penalties: none gives -101, one gives 0, two give 101.
    if (Tiles.empty()) return 101 * punishCount - 101;
    // A seat that never opened gets a flat 202, whatever its tiles or penalties.
    if (OpeningTotal == 0) return 202;
    // A hand opened with pairs counts twice: 30 points and one penalty make 30 * 2 + 101 = 161.
    const int points = rules.HandPoints(Tiles) * (PerType == PerSortType::DOUBLE ? 2 : 1);
    return points + 101 * punishCount;
}

// ------------------------------------------------------------------ robot

CardModel Agent::OkeyRecord(const Tile& okey) {
    Tile t = okey;
    t.isOkey = true;
    return TileUtils::GetCardModelFromTile(t);
}

std::vector<CardModel> Agent::RecordsOf(const std::vector<Tile>& tiles, const Tile& okey) {
    std::vector<CardModel> out;
    out.reserve(tiles.size());
    // Taken by value, so the flags are worked out afresh on a copy and the caller's hand keeps its
    // own.
    for (Tile t : tiles) {
        t.isFalseJoker = t.type == TileType::FALSE_OKEY;
        // The false joker is settled first, so it is not marked as an okey even if its number and
        // type match. The copy is left out of the comparison, so both copies of the okey's face
        // are marked.
        t.isOkey = !t.isFalseJoker && t.number == okey.number && t.type == okey.type;
        out.push_back(TileUtils::GetCardModelFromTile(t));
    }
    return out;
}

// Carries over number, bucket and type only; the search's other results, such as per, are dropped.
Tile Agent::GetTile(const CardModel& model) { return Tile(model.number, model.bucket, model.type); }

std::vector<Tile> Agent::GetTiles(const std::vector<CardModel>& models) {
    std::vector<Tile> out;
    out.reserve(models.size());
    for (const auto& m : models) out.push_back(GetTile(m));
    return out;
}

std::vector<std::array<CardModel, 2>> Agent::FindDoubles(std::vector<CardModel>& cards, const CardModel& okey) {
    // The order matters to callers as well: the second pass takes the first free record as the
    // highest, and PlanTurn reads the reordered list afterwards.
    std::stable_sort(cards.begin(), cards.end(), [](const CardModel& a, const CardModel& b) { return a.number > b.number; });
    auto isOkey = [&](const CardModel& c) {
        return c.type != TileType::FALSE_OKEY && c.number == okey.number && c.type == okey.type;
    };
    std::vector<bool> used(cards.size(), false);
    std::vector<std::array<CardModel, 2>> plain;
    std::vector<std::array<CardModel, 2>> withOkey;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Okeys are held back here so that natural pairs form first and no okey is spent on a tile
        // that has a twin.
        if (used[i] || isOkey(cards[i])) continue;
        for (std::size_t j = 0; j < cards.size(); ++j) {
            if (j == i || used[j] || isOkey(cards[j])) continue;
            // The bucket must differ, since a pair is two copies of one face and not one copy
            // twice.
            if (cards[j].number == cards[i].number && cards[j].type == cards[i].type && cards[j].bucket != cards[i].bucket) {
                plain.push_back({cards[i], cards[j]});
                used[i] = used[j] = true;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (used[i] || !isOkey(cards[i])) continue;
        for (std::size_t j = 0; j < cards.size(); ++j) {
            // Skipping okeys as partners means two okeys are not paired with each other. An okey
            // with no free plain record left stays unpaired.
            if (used[j] || isOkey(cards[j])) continue;
            withOkey.push_back({cards[i], cards[j]});
            used[i] = used[j] = true;
            break;
        }
    }
    plain.insert(plain.end(), withOkey.begin(), withOkey.end());
    return plain;
}

Tile Agent::ChooseThrow(const std::vector<Tile>& loose, int step) const {
    // The script's places in the loose list; a list too short for the place
    // falls back to the default rule.
    if ((step == 1 || step == 2) && loose.size() >= 5) return loose[4];
    if (step == 8 && loose.size() >= 2) return loose[1];
    if (loose.empty()) return Tiles.empty() ? Tile() : Tiles.front();
    // Takes the first loose tile that would bring no penalty. If each of them would, the last one
    // goes anyway, because the turn has to end with a throw. localServer must be set by this
    // point.
    for (const Tile& t : loose)
        if (localServer->IsPunisableCard(t) == PunishType::NONE) return t;
    return loose.back();
}

Agent::Plan Agent::PlanTurn() const {
    Plan plan;
    if (!localServer || Tiles.empty()) return plan;
    const LocalGameServer& server = *localServer;
    const CardModel okey = OkeyRecord(server.OkeyTile);
    // Without an opening, the loose tiles are those the run search left outside any meld, in the
    // order it returned them.
    const auto arranged = sortHelper.GetMaxSerialModels(RecordsOf(Tiles, server.OkeyTile), okey);
    for (const auto& r : arranged)
        if (r.per == SortHelper::NONE_PER) plan.loose.push_back(GetTile(r));

    std::vector<CardModel> records = arranged;
    const auto doubles = FindDoubles(records, okey);
    const int pairs = static_cast<int>(doubles.size());
    // An unopened seat needs the table's current pair limit, 5 at first. A seat already open with
    // pairs may lay a single further pair, and one open with runs lays none.
    const bool open = tryToOpen && ((!HasPlayerOpenBefore() && pairs >= server.Limits[1]) ||
                                    (PerType == PerSortType::DOUBLE && pairs >= 1));
    if (!open) return plan;
    // The loose tiles are now those in no pair, highest first.
    plan.loose.clear();
    for (const auto& r : records) {
        const Tile t = GetTile(r);
        const bool inPair = std::any_of(doubles.begin(), doubles.end(), [&](const auto& d) {
            return SameTile(GetTile(d[0]), t) || SameTile(GetTile(d[1]), t);
        });
        if (!inPair) plan.loose.push_back(t);
    }
    // Pairs that would take the whole hand are not laid.
    if (plan.loose.empty()) return plan;
    Records::AddPerRequest request;
    request.type = 0;
    for (const auto& d : doubles) {
        Per per;
        per.perType = PerSortType::DOUBLE;
        per.cards = {std::make_shared<Tile>(GetTile(d[0])), std::make_shared<Tile>(GetTile(d[1]))};
        request.pers.push_back(std::move(per));
    }
    plan.opening = std::move(request);
    return plan;
}

void Agent::Play() {
    if (!localServer) return;
    LocalGameServer& server = *localServer;
    // A draw ends the call, so the throw needs a later one; the server's clock makes both calls
    // within a turn.
    if (ShouldTakeCard) {
        server.Send(Requests::TakeCardFromDeck(), Side);
        ShouldTakeCard = false;
        return;
    }
    if (Tiles.empty()) return;
    const Plan plan = PlanTurn();
    if (plan.opening) server.Send(Requests::AddPer(*plan.opening), Side);
    // The throw is chosen after the opening has been sent, so the penalty check reads the boards
    // as they stand by then.
    server.Send(Requests::ThrowCard(ChooseThrow(plan.loose, server.TutorialStep())), Side);
}

}  // namespace Tutorial
