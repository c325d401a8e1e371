// Four robots play whole hands against each other on the local game server,
// on the manual clock: the server and the robots alone, seat 0 played by a
// robot record driven from here (the client has no such mode).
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

    // The scores add up: each is the seat's total by the scoring rules, and
    // the hand ended with a finisher or with the deck used up.
    Records::GameOverResponse over;
    for (const auto& m : s.out)
        if (m.cmd == Network::Commands::GAME_OVER) over = Records::ReadRecord<Records::GameOverResponse>(m.body).value();
    int finishers = 0;
    for (int seat = 0; seat < 4; ++seat) {
        const Agent& a = s->agents[seat];
        int expected = 0;
        if (a.Tiles.empty()) {
            ++finishers;
            expected = 101 * a.punishCount - 101;
        } else if (a.OpeningTotal == 0) {
            expected = 202;
        } else {
            expected = s->Rules().HandPoints(a.Tiles) * (a.PerType == PerSortType::DOUBLE ? 2 : 1) + 101 * a.punishCount;
        }
        const auto it = std::find_if(over.scores.begin(), over.scores.end(), [&](const auto& p) { return p.id == a.Data.id; });
        if (it == over.scores.end() || it->total != expected || it->points != std::vector<int32_t>{expected})
            result.fault = "seat " + std::to_string(seat) + " scored wrong";
    }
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

}  // namespace
