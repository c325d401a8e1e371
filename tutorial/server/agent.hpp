#pragma once
// One seat of the local game server: what the server keeps of the seat (its
// hand, its draw and opening state, its undo log, its penalties) and, for
// seats 1 to 3, the robot that plays it.
//
// The robot draws from the deck, opens with pairs when it has enough of them,
// and throws; it never lays runs, never adds to melds, never takes the left
// neighbour's discard and never takes back. Its requests go to the server
// exactly as the player's do, with its own seat.

#include <array>
#include <optional>
#include <vector>

#include "core/net/records/records.hpp"
#include "rules/card_model.hpp"
#include "rules/sort_helper.hpp"
#include "tutorial/server/server_rules.hpp"

namespace Tutorial {

class LocalGameServer;

class Agent {
public:
    Records::PlayerResponse Data;
    int Side = 0;
    std::vector<Tile> Tiles;
    bool CardTaken = false;
    bool ShouldTakeCard = false;
    // The seat that starts the hand holds one tile more and throws without a
    // draw on its first turn.
    bool FirstThrowWithoutDraw = false;
    PerSortType PerType = PerSortType::NONE;
    PerSortType CacheType = PerSortType::NONE;
    int OpeningTotal = 0;
    std::vector<Records::ActionsResponse> ReverseActions;
    int punishCount = 0;
    bool tryToOpen = true;
    LocalGameServer* localServer = nullptr;  // the server that owns this seat
    // The robot's own search state.
    SortHelper sortHelper;

    // Hand and undo log.
    void AddCard(const Tile& tile) { Tiles.push_back(tile); }
    // Removes the first tile of that number, colour and copy; false (and a
    // log line) when the hand holds none.
    bool ClearCard(const Tile& card);
    bool HasCard(const Tile& card) const;
    bool HasPlayerOpenBefore() const { return PerType != PerSortType::NONE; }
    bool HasPullCardAction() const;
    std::optional<Tile> GetPullCard() const;
    bool HadUsedPulledCard() const;
    bool HasSubmitableActions() const;
    bool HasThrownableCard(const std::vector<Per>& pers) const;
    // Commits an opening: an unopened seat takes its own board's kind; the log empties.
    void SubmitReverseActions(PerSortType ownBoardType);
    std::vector<Records::ActionsResponse> GetReversedActions();
    void AddReverseAction(Records::ActionsResponse action) { ReverseActions.push_back(std::move(action)); }

    // The seat's total at the end of the hand.
    int GetFinalTotal(const ServerRules& rules) const;

    // The robot's next move: a deck draw when its turn has just started,
    // otherwise its whole turn (pairs opening, throw).
    void Play();

    // The robot's turn as planned from its hand: the pairs opening to lay, if
    // any, and the loose tiles it throws from.
    struct Plan {
        std::optional<Records::AddPerRequest> opening;
        std::vector<Tile> loose;
    };
    Plan PlanTurn() const;

    // The robot's pair finder. Sorts `cards` by number, highest first (stable)
    // and returns the pairs: plain pairs (same face, other copy) first, then
    // each okey with the highest record still free. A false okey is no okey here.
    static std::vector<std::array<CardModel, 2>> FindDoubles(std::vector<CardModel>& cards, const CardModel& okey);
    static Tile GetTile(const CardModel& model);
    static std::vector<Tile> GetTiles(const std::vector<CardModel>& models);

    // Tiles as search records, the okey known by its face: what the rack
    // hands to the search for the same tiles.
    static std::vector<CardModel> RecordsOf(const std::vector<Tile>& tiles, const Tile& okey);
    static CardModel OkeyRecord(const Tile& okey);

    // The robot's throw for the current step (exposed for tests): `loose` is
    // the loose list it chose from.
    Tile ChooseThrow(const std::vector<Tile>& loose, int step) const;
};

}  // namespace Tutorial
