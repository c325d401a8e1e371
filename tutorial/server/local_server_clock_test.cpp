// The turn clock on the main thread's scheduler, on a manual clock.
#include "tutorial/server/local_server_clock.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/testing/server_fixture.hpp"

namespace {

using namespace Tutorial;
using namespace server_testing;
using Network::Commands;
using Strings = std::vector<std::string>;

// Each test drives the clock by stepping the world by hand, so a tick comes only when a test asks
// for one. Messages pile up in the recording server until Take, which is why the tests call it
// before the part they want to check.
class ClockTest : public ::testing::Test {
public:
    engine::World world{std::make_shared<engine::ManualClock>()};
    std::unique_ptr<RecordingServer> s;
    engine::SceneObject* host = nullptr;

    void Make(bool withStep = false) {
        s = std::make_unique<RecordingServer>(TestData::Shuffled(7), withStep);
        host = &world.CreateObject("LocalServerClock");
        (*s)->AttachClock(*host);
        // A step of zero seconds lets the clock's routine start without counting any table time,
        // so the next full second gives exactly one tick.
        world.Step(0);
        s->Take();
    }
    // One second of the table's time.
    void Second() { world.Step(1.0f); }
    // The robot moves emitted during the second.
    Strings Moves() {
        // USABLE_CARDS and COUNT_DOWN_FOR_TURN accompany the moves and are dropped here, so the
        // expected lists name only what changes the game.
        Strings moves;
        for (const auto& m : s->Take())
            if (m != "USABLE_CARDS" && m != "COUNT_DOWN_FOR_TURN") moves.push_back(m);
        return moves;
    }
};

TEST_F(ClockTest, ARobotDrawsAfterOneSecondAndPlaysAfterThreeThenThePlayerWaitsWithTheClockStopped) {
    Make();
    (*s)->RestartState();
    s->Take();
    // West starts without a draw: its whole turn comes after one second.
    Second();
    EXPECT_EQ(Moves(), (Strings{"THROW_CARD"}));
    EXPECT_EQ((*s)->currentPlayer, 0);
    // The player has no time-out: the clock stops at 37.
    for (int i = 0; i < 5; ++i) Second();
    // Five seconds pass but only three are counted, from 40 down to 37, because the clock skips
    // frames while the timer is disabled.
    EXPECT_EQ((*s)->currentTime, 37);
    EXPECT_FALSE((*s)->timer.Enabled());
    EXPECT_TRUE(Moves().empty());
    (*s)->Send(Requests::TakeCardFromDeck(), 0);
    (*s)->Send(Requests::ThrowCard((*s)->agents[0].Tiles.front()), 0);
    s->Take();
    EXPECT_EQ((*s)->currentPlayer, 1);
    Second();
    EXPECT_EQ(Moves(), (Strings{"PULL_CARD_FROM_DECK"}));
    Second();
    EXPECT_TRUE(Moves().empty());
    Second();
    EXPECT_EQ(Moves(), (Strings{"THROW_CARD"}));
    EXPECT_EQ((*s)->currentPlayer, 2);
}

TEST_F(ClockTest, InTheBackgroundTicksNeitherCountNorPlay) {
    Make();
    (*s)->RestartState();
    s->Take();
    (*s)->Send(Requests::AppOnBackground(), 0);
    for (int i = 0; i < 5; ++i) Second();
    // Still the full 40, so none of the five background seconds reached the count.
    EXPECT_EQ((*s)->currentTime, 40);
    EXPECT_TRUE(Moves().empty());
    (*s)->Send(Requests::AppOnForeground(), 0);
    // The count resumes where it stood: west's first tick comes at once.
    Second();
    EXPECT_EQ(Moves(), (Strings{"THROW_CARD"}));
}

TEST_F(ClockTest, AtStepEightNorthTakesFiveAndSevenSeconds) {
    Make(true);
    (*s)->RestartState();
    Second();  // west throws
    (*s)->Send(Requests::TakeCardFromDeck(), 0);
    (*s)->Send(Requests::ThrowCard((*s)->agents[0].Tiles.front()), 0);
    Second();
    Second();
    Second();  // east draws and throws
    ASSERT_EQ((*s)->currentPlayer, 2);
    s->Take();
    // Set while north is already on turn but before its first tick, so the whole wait runs at step
    // 8.
    s->step = 8;
    Strings moves;
    for (int second = 1; second <= 7; ++second) {
        Second();
        // The second is put in front of each move, so the final comparison checks timing as well
        // as order.
        for (const auto& m : Moves()) moves.push_back(std::to_string(second) + " " + m);
    }
    EXPECT_EQ(moves, (Strings{"5 PULL_CARD_FROM_DECK", "7 THROW_CARD"}));
}

TEST_F(ClockTest, EndsWhenItsServerIsReplacedOrItsSceneObjectGoes) {
    Make();
    auto* clock = host->GetComponent<LocalServerClock>();
    ASSERT_TRUE(clock->Running());
    // The first server is still alive in s, so the clock's weak pointer still locks; it is the
    // comparison with the latest server that ends the routine on the next frame.
    RecordingServer newer{TestData::Shuffled(8)};
    Second();
    EXPECT_FALSE(clock->Running());

    auto& other = world.CreateObject("OtherClock");
    newer->AttachClock(other);
    newer->RestartState();
    world.Step(0);
    ASSERT_TRUE(other.GetComponent<LocalServerClock>()->Running());
    world.Destroy(other);
    Second();
    newer.Take();
    for (int i = 0; i < 3; ++i) Second();
    EXPECT_TRUE(newer.Take().empty());
    // The count is untouched, so no tick arrived between the destruction and this check.
    EXPECT_EQ(newer->currentTime, 40);
}

TEST_F(ClockTest, GameOverComesTwoTicksAfterTheLastThrow) {
    Make();
    (*s)->RestartState();
    Second();
    s->Take();
    // The player's last tile.
    (*s)->agents[0].Tiles = {(*s)->agents[0].Tiles.front()};
    (*s)->agents[0].CardTaken = true;
    (*s)->Send(Requests::ThrowCard((*s)->agents[0].Tiles.front()), 0);
    // The throw empties the hand, which sets the finish count to 2: the first tick is silent and
    // the second ends the game.
    EXPECT_EQ(Moves(), (Strings{"THROW_CARD"}));
    Second();
    EXPECT_TRUE(Moves().empty());
    Second();
    EXPECT_EQ(Moves(), (Strings{"GAME_OVER"}));
    for (int i = 0; i < 3; ++i) Second();
    EXPECT_TRUE(Moves().empty());
}

}  // namespace
