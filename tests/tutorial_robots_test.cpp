// Four robots play whole hands against each other on the local game server,
// on the manual clock: the server and the robots alone, seat 0 played by a
// robot record driven from here (the client has no such mode).
#include <algorithm>

#include <gtest/gtest.h>

#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/testing/server_fixture.hpp"

namespace {

using namespace Tutorial;
using server_testing::RecordingServer;
using server_testing::TableTileCount;

// The starting seat's first move comes without a draw, so a pairs opening
// then would be refused; such deals are not the robots' to play.
bool StarterCouldOpenPairs(const TestData& deal) {
    std::vector<Tile> hand = deal.hand4;
    hand.push_back(deal.remTiles.front());
    auto records = Agent::RecordsOf(hand, deal.okey);
    return Agent::FindDoubles(records, Agent::OkeyRecord(deal.okey)).size() >= 5;
}

struct HandResult {
    bool ended = false;
    int ticks = 0;
    int refusals = 0;
    int openings = 0;  // robots' first openings
    std::vector<std::string> toasts;
    bool tilesKept = true;
    std::string fault;
    std::vector<int> totals;  // by seat
};

HandResult PlayHand(std::uint32_t seed) {
    HandResult result;
    RecordingServer s{TestData::Shuffled(seed)};
    // 105 on the table and the indicator.
    result.ticks = server_testing::PlayRobotHand(s, [&] {
        if (TableTileCount(*s) + 1 != 106) result.tilesKept = false;
    });
    for (const auto& m : s.out) {
        if (!m.ok) ++result.refusals;
        if (m.cmd == Network::Commands::FIRST_OPEN_ACTIONS_FOR_OPPONENTS) ++result.openings;
    }
    result.toasts = s.toasts;
    result.ended = s->gameOverSent;
    if (!result.ended) return result;

    Records::GameOverResponse over;
    for (const auto& m : s.out)
        if (m.cmd == Network::Commands::GAME_OVER) over = Records::ReadRecord<Records::GameOverResponse>(m.body).value();
    // Every seat is scored once; the hand ended with a finisher or with the
    // deck used up.
    int finishers = 0;
    for (int seat = 0; seat < 4; ++seat) {
        const Agent& a = s->agents[seat];
        if (a.Tiles.empty()) ++finishers;
        if (std::count_if(over.scores.begin(), over.scores.end(), [&](const auto& p) { return p.id == a.Data.id; }) != 1)
            result.fault = "seat " + std::to_string(seat) + " not scored once";
    }
    result.totals.clear();
    for (int seat = 0; seat < 4; ++seat)
        for (const auto& p : over.scores)
            if (p.id == s->agents[seat].Data.id) result.totals.push_back(p.total);
    for (std::size_t i = 1; i < over.scores.size(); ++i)
        if (over.scores[i - 1].total > over.scores[i].total) result.fault = "scores out of order";
    if (over.scores.size() != 4) result.fault = "not four scores";
    if (finishers == 0 && !s->deck.empty()) result.fault = "ended with neither a finisher nor an empty deck";
    return result;
}

TEST(TutorialRobots, FourRobotsPlayWholeHandsOnManySeeds) {
    int played = 0;
    int openings = 0;
    for (std::uint32_t seed = 1; played < 60 && seed < 400; ++seed) {
        if (StarterCouldOpenPairs(TestData::Shuffled(seed))) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const HandResult r = PlayHand(seed);
        ++played;
        ASSERT_TRUE(r.ended) << "after " << r.ticks << " ticks";
        EXPECT_EQ(r.refusals, 0);
        EXPECT_TRUE(r.toasts.empty()) << r.toasts.front();
        EXPECT_TRUE(r.tilesKept);
        EXPECT_EQ(r.fault, "");
        openings += r.openings;
    }
    EXPECT_EQ(played, 60);
    // The seeds cover robots that open pairs and add pairs later.
    EXPECT_GT(openings, 5);
}

// Whole hands whose scores were worked out by hand from the tiles left
// (robots open only pairs, so an opened hand counts double; a seat that
// never opened pays 202; a false okey counts as the okey's face).
TEST(TutorialRobots, HandsEndWithTheTotalsWorkedOutByHand) {
    struct Case {
        std::uint32_t seed;
        std::vector<int> totals;  // seats 0 to 3
    } cases[] = {
        // Okey B10; seat 2 kept Y10 B5 Y8' K8 F' R6 K6 R9' K9 K5' Y11':
        // 10+5+8+8+10+6+6+9+9+5+11 = 87, doubled.
        {5, {202, 202, 174, 202}},
        // Okey Y12'; seat 1 kept B10' K10 K7 Y5 B1 R10 B11 K8 B4: 66, doubled.
        {6, {202, 132, 202, 202}},
        // Okey B5; seat 2 kept B9' B3' K4 Y4' B1 Y10' B2 R9 R4: 46, doubled.
        {7, {202, 202, 92, 202}},
        // Okey K11'; seat 1 kept B10' Y5' R7 R2' Y7' Y2' K7 K2 Y9: 51, doubled.
        {11, {202, 102, 202, 202}},
        // Okey K4; seat 3 kept Y5 R8' Y10' B10 Y7 B7' Y11' R10' K6': 74, doubled.
        {26, {202, 202, 202, 148}},
    };
    for (const auto& c : cases) {
        const HandResult r = PlayHand(c.seed);
        ASSERT_TRUE(r.ended) << "seed " << c.seed;
        EXPECT_EQ(r.totals, c.totals) << "seed " << c.seed;
    }
}

}  // namespace
