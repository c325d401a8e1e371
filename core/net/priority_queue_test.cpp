/*
 * Exercises the heap with SocketMessage items and checks that they leave in timestamp order. One
 * test compares it with a plain list of stamps while adding and removing; the other fixes the
 * order of stamps in different units.
 */
#include "core/net/priority_queue.hpp"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "core/net/records/protocol.hpp"

namespace Network {
namespace {

TEST(PriorityQueue, DequeuesSmallestTimestampFirst) {
    std::mt19937 rng(7);
    PriorityQueue<SocketMessage> q;
    std::vector<int64_t> stamps;
    for (int i = 0; i < 500; ++i) {
        SocketMessage m;
        m.timestamp = static_cast<int64_t>(rng() % 100) - 50;  // with repeats and negatives
        stamps.push_back(m.timestamp);
        q.Enqueue(m);
        // Every fifth insert is followed by a removal, so 100 items leave early and 400 remain for
        // the final drain.
        if (i % 5 == 4) {  // interleave removals
            auto smallest = std::min_element(stamps.begin(), stamps.end());
            EXPECT_EQ(q.Dequeue().timestamp, *smallest);
            // Drops one copy only, as Dequeue does; equal stamps are interchangeable here.
            stamps.erase(smallest);
        }
    }
    std::sort(stamps.begin(), stamps.end());
    for (int64_t expected : stamps) {
        ASSERT_GT(q.Count(), 0u);
        EXPECT_EQ(q.Dequeue().timestamp, expected);
    }
    EXPECT_EQ(q.Count(), 0u);
}

TEST(PriorityQueue, KeepAliveStampsSortAheadOfServerNanoseconds) {
    PriorityQueue<SocketMessage> q;
    SocketMessage server;
    // Raw numbers are compared without regard to unit, so about 1.8e12 sorts before 1.8e18.
    server.timestamp = 1'767'225'600'000'000'000;  // ns
    server.command = 7;
    SocketMessage ping;
    ping.timestamp = 1'767'225'600'500;  // local ms, later in real time
    ping.command = static_cast<int>(Commands::CLIENT_PING);
    q.Enqueue(server);
    q.Enqueue(ping);
    EXPECT_EQ(q.Dequeue().command, static_cast<int>(Commands::CLIENT_PING));
}

}  // namespace
}  // namespace Network
