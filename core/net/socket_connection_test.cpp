/*
 * Checks how SocketConnection orders, paces and drops, without a real server. Most tests build a
 * Fixture, push encoded frames in through HandleReceived and run DeliveryStep by hand, so the
 * paced times can be compared exactly in clock milliseconds. The exceptions make connections
 * directly; one of them runs the real delivery thread to see that closing wakes it.
 */
#include "core/net/socket_connection.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace Network {
namespace {

constexpr int64_t kMs = 1'000'000;  // server timestamps are nanoseconds

// A connection without socket and without delivery thread: the test feeds
// received bytes and runs the delivery passes itself, on a clock that moves
// by exactly the time each pass sleeps.
struct Fixture {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(0, 1'767'225'600'000, true);
    std::atomic<bool> paused{false};
    std::shared_ptr<SocketConnection> conn;
    // timestamp is the server's value in nanoseconds, while at is the manual clock in milliseconds
    // when the callback ran.
    struct Delivery {
        int command;
        int64_t timestamp;
        int64_t at;
    };
    std::vector<Delivery> delivered;
    int disconnects = 0;

    // The callbacks capture this, so a Fixture must stay where it was built; its atomic member
    // already rules out copying and moving.
    Fixture() {
        SocketConnection::Options o;
        o.clock = clock;
        o.isAppPaused = [this] { return paused.load(); };
        o.startDeliveryThread = false;
        conn = SocketConnection::createConnection("127.0.0.1", 1, true, o);
        conn->SetOnData([this](SocketConnection&, const SocketMessage& m) {
            delivered.push_back({m.command, m.timestamp, clock->MonotonicMs()});
        });
        conn->SetOnDisconnect([this](SocketConnection&) { ++disconnects; });
    }
    // Encodes a whole frame and feeds it as received bytes, so reassembly is exercised as well as
    // the queue.
    void Receive(int cmd, int64_t timestamp, std::string body = "{}") {
        ServerFrame f;
        f.cmd = cmd;
        f.timestamp = timestamp;
        f.body = std::move(body);
        conn->HandleReceived(EncodeServerFrame(f));
    }
    // The count is checked before each pass, so stepping stops right after the pass that made the
    // nth delivery. maxPasses ends the loop when a delivery never comes, leaving the caller's
    // assertion to fail.
    void StepUntilDelivered(size_t n, int maxPasses = 1000) {
        for (int i = 0; i < maxPasses && delivered.size() < n; ++i) conn->DeliveryStep();
    }
};

TEST(Delivery, OneMessagePerHundredMillisecondsInTimestampOrder) {
    Fixture f;
    f.Receive(7, 300 * kMs);
    f.Receive(8, 100 * kMs);
    f.Receive(9, 200 * kMs);
    f.StepUntilDelivered(3);
    ASSERT_EQ(f.delivered.size(), 3u);
    EXPECT_EQ(f.delivered[0].command, 8);
    EXPECT_EQ(f.delivered[1].command, 9);
    EXPECT_EQ(f.delivered[2].command, 7);
    EXPECT_EQ(f.delivered[0].at, 0);
    EXPECT_EQ(f.delivered[1].at, 100);
    EXPECT_EQ(f.delivered[2].at, 200);
}

TEST(Delivery, BacklogBehindATimestampGapSlowsDeliveries) {
    struct Case {
        int64_t gapMs;
        int behind;  // messages still queued behind the one after the gap
        int64_t expectedWait;
    };
    // The wait is the gap divided by four, held between 100 and 500 ms, once at least four
    // messages are queued. 1000 ms gives 250, also with six behind; 60 gives 15, raised to 100;
    // 10,000 gives 2500, cut to 500. With only three behind the normal 100 ms stays.
    const std::vector<Case> cases = {
        {1000, 4, 250}, {1000, 6, 250}, {60, 4, 100}, {10'000, 4, 500}, {1000, 3, 100}, {400, 4, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gapMs) + " ms, " + std::to_string(c.behind) + " behind");
        Fixture f;
        const int64_t t0 = 1'000'000 * kMs;
        f.Receive(1, t0);
        f.Receive(2, t0 + c.gapMs * kMs);
        // One nanosecond apart: enough to fix the order, too little to count as a further gap.
        for (int i = 0; i < c.behind; ++i) f.Receive(3, t0 + c.gapMs * kMs + (i + 1));
        f.StepUntilDelivered(3);
        ASSERT_GE(f.delivered.size(), 3u);
        // The first message has no earlier timestamp to measure a gap from, so the normal wait
        // follows it despite the backlog.
        EXPECT_EQ(f.delivered[1].at - f.delivered[0].at, 100);
        EXPECT_EQ(f.delivered[2].at - f.delivered[1].at, c.expectedWait);
    }
}

TEST(Delivery, SeatingUserStatePausesThreeSeconds) {
    struct Case {
        std::string body;
        int64_t expectedWait;
    };
    const std::vector<Case> cases = {
        {R"({"tableId":7})", 3000},
        {R"({"tableId":-1})", 100},
        {R"({"tableId":"seven"})", 100},  // unreadable: logged, normal wait
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Fixture f;
        f.Receive(static_cast<int>(Commands::USER_STATE), 10 * kMs, c.body);
        f.Receive(4, 20 * kMs);
        f.StepUntilDelivered(2);
        ASSERT_EQ(f.delivered.size(), 2u);
        EXPECT_EQ(f.delivered[1].at - f.delivered[0].at, c.expectedWait);
    }
}

TEST(Delivery, NothingIsDeliveredWhileTheApplicationIsPaused) {
    Fixture f;
    f.Receive(5, 1);
    f.paused = true;
    // Longer than the 40 s drop limit, so silence wrongly counted during the pause would show up
    // as a disconnect.
    for (int i = 0; i < 500; ++i) f.conn->DeliveryStep();  // 50 s
    EXPECT_TRUE(f.delivered.empty());
    EXPECT_EQ(f.disconnects, 0);  // no delivery yet, so no silence either
    f.paused = false;
    f.StepUntilDelivered(1, 1);
    EXPECT_EQ(f.delivered.size(), 1u);
}

TEST(Delivery, SilenceDropsTheConnectionFortySecondsAfterTheLastDelivery) {
    Fixture f;
    // Before the first delivery there is no silence, however long.
    for (int i = 0; i < 1000; ++i) f.conn->DeliveryStep();
    EXPECT_EQ(f.disconnects, 0);
    EXPECT_TRUE(f.conn->IsRunning());

    f.Receive(5, 1);
    f.StepUntilDelivered(1, 1);
    const int64_t deliveredAt = f.delivered.at(0).at;
    while (f.conn->IsRunning() && f.clock->MonotonicMs() < deliveredAt + 60'000) f.conn->DeliveryStep();
    EXPECT_EQ(f.disconnects, 1);
    EXPECT_FALSE(f.conn->IsRunning());
    EXPECT_GE(f.clock->MonotonicMs() - deliveredAt, 40'000);
    // Silence is noticed once per pass, so the drop may come up to one 100 ms pass late.
    EXPECT_LE(f.clock->MonotonicMs() - deliveredAt, 40'100);
}

TEST(Delivery, KeepAliveFrameIsQueuedAsClientPing) {
    Fixture f;
    f.conn->HandleReceived(KeepAliveFrame());
    f.StepUntilDelivered(1, 1);
    ASSERT_EQ(f.delivered.size(), 1u);
    EXPECT_EQ(f.delivered[0].command, static_cast<int>(Commands::CLIENT_PING));
    // The keep-alive is stamped with the client's time of receipt; the pass that delivered it then
    // slept 100 ms.
    EXPECT_EQ(f.delivered[0].timestamp, f.clock->UtcMs() - 100);
}

TEST(Delivery, EqualTimestampsAreBothDelivered) {
    Fixture f;
    f.Receive(1, 50);
    f.Receive(2, 50);
    f.StepUntilDelivered(2);
    ASSERT_EQ(f.delivered.size(), 2u);
    // The sum accepts either order, yet a message delivered twice would give 2 or 4.
    EXPECT_EQ(f.delivered[0].command + f.delivered[1].command, 3);
}

TEST(Connection, BrokenFrameStreamDisconnects) {
    Fixture f;
    f.conn->HandleReceived(Bytes{0, 0, 0, 0});
    // No pass has run: the disconnect is reported from within HandleReceived.
    EXPECT_EQ(f.disconnects, 1);
    EXPECT_FALSE(f.conn->IsRunning());
}

TEST(Connection, WritingWithoutASocketIsDropped) {
    Fixture f;
    EXPECT_FALSE(f.conn->IsConnected());
    f.conn->Send(Request());
    f.conn->SendClientPing();
    EXPECT_FALSE(f.conn->IsConnected());
}

TEST(Connection, DeliveryThreadEndsOnCloseWithoutWaitingForTheClock) {
    auto clock = std::make_shared<engine::ManualClock>();
    SocketConnection::Options o;
    o.clock = clock;
    auto conn = SocketConnection::createConnection("127.0.0.1", 1, true, o);
    // Makes sure the thread is already asleep; nobody advances this clock, so only the close can
    // wake it.
    ASSERT_TRUE(clock->WaitForSleepers(1));
    conn->CloseConnection();
    EXPECT_TRUE(conn->WaitStopped(5000));
    EXPECT_FALSE(conn->IsRunning());
}

TEST(Connection, SerialsTellConnectionsApart) {
    auto a = SocketConnection::createConnection("h", 1, true, {});
    auto b = SocketConnection::createConnection("h", 1, true, {});
    EXPECT_NE(a->Serial(), b->Serial());
}

}  // namespace
}  // namespace Network
