#pragma once
// Test aid: plays the tutorial's sixteen steps on the local game server with
// a given deal, the player's moves made as the script asks for them and the
// robots deciding for themselves, and reports every step that does not come
// out. Empty when the deal fits the script.
//
// The player's melds are the ones the rack would send: the arrangement
// search's melds of the hand (steps 6, 11, 15) and its pairs (step 12).

#include <algorithm>
#include <string>
#include <vector>

#include "rules/sort_helper.hpp"
#include "tutorial/server/testing/server_fixture.hpp"

namespace server_testing {

struct Arrangement {
    std::vector<Per> melds;
    std::vector<Tile> loose;
};

inline Arrangement Arrange(const std::vector<Tile>& hand, const Tile& okey) {
    SortHelper search;
    std::vector<Tile::Ptr> loose;
    Arrangement a;
    a.melds = search.GetMaxSerial(Tutorial::Agent::RecordsOf(hand, okey), Tutorial::Agent::OkeyRecord(okey), loose);
    for (auto& p : a.melds) {
        std::vector<Tile::Ptr> plain;
        for (const auto& t : p.cards) plain.push_back(std::make_shared<Tile>(t->number, t->bucket, t->type));
        p.cards = plain;
        p.perType = PerSortType::SERIAL;
    }
    for (const auto& t : loose) a.loose.emplace_back(t->number, t->bucket, t->type);
    return a;
}

inline bool Holds(const std::vector<Tile>& tiles, const Tile& t) {
    return std::any_of(tiles.begin(), tiles.end(), [&](const Tile& h) { return Tutorial::SameTile(h, t); });
}

inline std::string CheckTutorialDeal(const Tutorial::TestData& deal) {
    using namespace Tutorial;
    using Network::Commands;
    std::string faults;
    auto fault = [&](const std::string& f) { faults += (faults.empty() ? "" : "; ") + f; };
    // A step that leaves the script unable to go on: the faults so far and this one.
    auto stop = [&](const std::string& f) {
        fault(f);
        return faults;
    };
    const Tile yellow5(5, 0, TileType::YELLOW), blue1(1, 0, TileType::BLUE), red7(7, 0, TileType::RED);
    auto sameFace = [](const Tile& a, const Tile& b) { return a.number == b.number && a.type == b.type; };

    // The deal itself.
    if (deal.remTiles.size() < 6) return "fewer than 6 tiles in the deck";
    if (sameFace(deal.okey, yellow5) || sameFace(deal.okey, blue1) || sameFace(deal.okey, red7))
        fault("the okey is a tile the script names");
    const Tile indicator = deal.Indicator();
    for (int seat = 0; seat < 4; ++seat)
        if (Holds(deal.Hand(seat), indicator)) fault("the indicator is in a hand");
    if (Holds(deal.remTiles, indicator)) fault("the indicator is in the deck");

    RecordingServer s{deal, true};
    LocalGameServer& server = *s;
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) server.OnTimedEvent();
    };
    auto pairsOf = [&](const std::vector<Tile>& hand) {
        auto records = Agent::RecordsOf(hand, deal.okey);
        return static_cast<int>(Agent::FindDoubles(records, Agent::OkeyRecord(deal.okey)).size());
    };
    // Every message taken is checked for refusals; toasts stay recorded.
    bool anyRefusal = false;
    auto take = [&] {
        for (const auto& m : s.out)
            if (!m.ok) anyRefusal = true;
        return s.Take();
    };
    auto refused = [&] {
        take();
        return anyRefusal || !s.toasts.empty();
    };

    // Step 1: the player's arrangement and the hand's start.
    const Arrangement first = Arrange(deal.hand1, deal.okey);
    if (first.melds.size() != 4 || first.loose.size() != 9 ||
        std::any_of(first.melds.begin(), first.melds.end(), [](const Per& p) { return p.cards.size() != 3; }))
        return stop("step 1: the arrangement is not four melds of three and nine loose tiles");
    auto extended = [&](const Per& meld, const Tile& t) {
        auto cards = meld.cards;
        cards.push_back(std::make_shared<Tile>(t));
        return server.Rules().IsValidPer(cards);
    };
    if (!extended(first.melds[1], yellow5)) fault("step 3: the yellow 5 does not extend the second meld");
    if (!extended(first.melds[0], deal.remTiles[1])) fault("step 5: the drawn tile does not extend the first meld");
    // The step-1 layout puts the loose tiles at positions 4 and 5 of the
    // search's list (lowest value first) into slots 20 and 21, and leaves
    // "Slot (22)" empty for the draw of step 10: the three make a run.
    {
        std::vector<Tile::Ptr> before22{std::make_shared<Tile>(first.loose[3]), std::make_shared<Tile>(first.loose[4]),
                                        std::make_shared<Tile>(deal.remTiles[5])};
        if (!server.Rules().IsValidPer(before22)) fault("step 10: the drawn tile makes no run in slots 20 to 22");
    }

    s.step = 1;
    std::vector<Tile> west = deal.hand4;
    west.push_back(deal.remTiles[0]);
    if (pairsOf(west) >= 5) fault("step 1: west could open pairs without a draw");
    server.RestartState();
    tick(1);
    {
        const auto thrown = server.sideTilesDictionary[3];
        if (thrown.size() != 1 || !SameTile(thrown[0], yellow5)) return stop("step 1: west does not throw the yellow 5");
    }
    // Steps 3 to 5: the left tile, taken back, then the deck's tile.
    s.step = 3;
    server.Send(Requests::PullLeftCardFromPlayer(), 0);
    s.step = 4;
    server.Send(Requests::TakeBack(), 0);
    s.step = 5;
    server.Send(Requests::TakeCardFromDeck(), 0);
    if (refused()) return stop("steps 3 to 5: a move was refused");

    // Step 6: the runs, worth the limit, the blue 1 left out of them.
    s.step = 6;
    Records::AddPerRequest runs;
    runs.type = 1;
    runs.pers = first.melds;
    runs.pers[0].cards.push_back(std::make_shared<Tile>(deal.remTiles[1]));
    server.Send(Requests::AddPer(runs), 0);
    take();
    if (server.GetLimitStatus(server.agents[0]) != Network::GameError::VALID) fault("step 6: the runs are short of 101");
    if (!Holds(server.agents[0].Tiles, blue1)) return stop("step 6: the blue 1 is not left in the hand");
    if (!server.GetUsableCard(blue1).positions.empty()) fault("step 7: the blue 1 fits a meld");
    s.step = 7;
    server.Send(Requests::ThrowCard(blue1), 0);
    if (refused()) return stop("step 7: the throw was refused");
    for (const auto& m : s.last)
        if (m.cmd == Commands::NOTIFY_FOR_PUNISH) fault("step 7: the blue 1 is penalised");

    // East draws and throws during step 7's wait, north during step 8.
    tick(1);
    if (pairsOf(server.agents[1].Tiles) >= 5) fault("step 7: east could open pairs");
    tick(2);
    if (server.currentPlayer != 2) return stop("step 7: east did not end its turn");
    s.step = 8;
    tick(5);
    const int northPairs = pairsOf(server.agents[2].Tiles);
    if (northPairs < 5) fault("step 8: north has fewer than 5 pairs");
    if (static_cast<int>(server.agents[2].Tiles.size()) - 2 * northPairs < 2)
        fault("step 8: north keeps fewer than 2 other tiles");
    tick(2);
    bool opened = false;
    for (const auto& m : s.out) {
        if (m.cmd == Commands::FIRST_OPEN_ACTIONS_FOR_OPPONENTS) opened = true;
        if (m.cmd == Commands::NOTIFY_FOR_PUNISH) fault("step 8: north's throw fits a meld");
    }
    if (!opened || server.currentPlayer != 3) return stop("step 8: north does not open pairs and throw");
    take();

    // Step 9: west plays on.
    server.timer.Disable();
    s.step = 9;
    server.timer.Enable();
    tick(1);
    if (pairsOf(server.agents[3].Tiles) >= server.Limits[1]) fault("step 9: west could open pairs");
    tick(2);
    if (server.currentPlayer != 0) return stop("step 9: west does not end its turn");

    // Steps 10 to 12: the deck's tile, one more run, the pairs.
    s.step = 10;
    server.Send(Requests::TakeCardFromDeck(), 0);
    if (!Holds(server.agents[0].Tiles, deal.remTiles[5])) return stop("step 10: not the expected draw");
    s.step = 11;
    const Arrangement more = Arrange(server.agents[0].Tiles, deal.okey);
    if (more.melds.size() != 1) fault("step 11: not exactly one more run");
    Records::AddPerRequest runs2;
    runs2.type = 1;
    runs2.pers = more.melds;
    take();
    server.Send(Requests::AddPer(runs2), 0);
    if (const auto laid = take(); laid.empty() || laid.front() != "BOARD_CARDS") fault("step 11: the run is not laid");
    s.step = 12;
    auto records = Agent::RecordsOf(server.agents[0].Tiles, deal.okey);
    const auto pairs = Agent::FindDoubles(records, Agent::OkeyRecord(deal.okey));
    if (pairs.empty()) return stop("step 12: no pair");
    Records::AddPerRequest pairsRequest;
    pairsRequest.type = 0;
    for (const auto& p : pairs) {
        Per per;
        per.perType = PerSortType::DOUBLE;
        per.cards = {std::make_shared<Tile>(Agent::GetTile(p[0])), std::make_shared<Tile>(Agent::GetTile(p[1]))};
        pairsRequest.pers.push_back(per);
    }
    server.Send(Requests::AddPer(pairsRequest), 0);
    take();
    if (s.Body<Records::BoardCardsResponse>(Commands::BOARD_CARDS).pers.empty() ||
        s.Body<Records::BoardCardsResponse>(Commands::BOARD_CARDS).pers[0].boardSide != 2)
        fault("step 12: the pairs do not go onto north's board");

    // Step 13: the additions, all okey swaps on pairs.
    s.step = 13;
    server.Send(Requests::AutoPlaceAdditionals(), 0);
    take();
    const auto added = s.Body<Records::AutoAddCardResponse>(Commands::AUTO_ADD_CARDS);
    if (added.cards.empty()) fault("step 13: nothing is added");
    for (const auto& c : added.cards) {
        const auto* board = &server.boards[c.position.boardIndex];
        if (c.position.type != UsableCardPositionType::SWAP_OKEY || board->perType != PerSortType::DOUBLE)
            fault("step 13: an addition that is no okey swap on pairs");
    }

    // Steps 14 to 16: everything but the red 7 opened, the red 7 thrown.
    s.step = 15;
    const Arrangement last = Arrange(server.agents[0].Tiles, deal.okey);
    if (last.loose.size() != 1 || !SameTile(last.loose[0], red7)) return stop("step 15: more than the red 7 left");
    Records::AddPerRequest runs3;
    runs3.type = 1;
    runs3.pers = last.melds;
    server.Send(Requests::AddPer(runs3), 0);
    s.step = 16;
    server.Send(Requests::ThrowCard(red7), 0);
    tick(2);
    if (!server.gameOverSent || !server.agents[0].Tiles.empty()) fault("step 16: the hand does not end");
    if (refused()) fault("a move of the script was refused");
    return faults;
}

}  // namespace server_testing
