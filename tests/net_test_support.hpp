#pragma once
// Helpers for tests that drive the client's connection against the loopback
// game server: a thread-safe recorder of bus posts and a pump that steps a
// connection's delivery thread one pass at a time on a manual clock.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/events/event_data.hpp"
#include "core/net/socket_connection.hpp"
#include "engine/time/clock.hpp"

namespace okeytest {

class PostRecorder {
public:
    struct Post {
        std::string key;
        Observer::EventData data;
        int64_t atMs = 0;  // the clock's time when it was posted
    };
    // The clock whose time each post records (none: 0).
    void SetClock(std::shared_ptr<const engine::Clock> clock) {
        std::lock_guard lock(mutex_);
        clock_ = std::move(clock);
    }
    void Add(std::string_view key, Observer::EventData data) {
        {
            std::lock_guard lock(mutex_);
            posts_.push_back({std::string(key), std::move(data), clock_ ? clock_->MonotonicMs() : 0});
        }
        cv_.notify_all();
    }
    // When the first post under `key` was made, or -1.
    int64_t TimeOf(std::string_view key) const {
        std::lock_guard lock(mutex_);
        for (const auto& p : posts_)
            if (p.key == key) return p.atMs;
        return -1;
    }
    std::vector<Post> Posts() const {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    size_t Count(std::string_view key) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& p : posts_) n += p.key == key;
        return n;
    }
    std::vector<std::string> Keys() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> keys;
        for (const auto& p : posts_) keys.push_back(p.key);
        return keys;
    }
    bool WaitFor(std::string_view key, size_t count = 1, int timeoutMs = 5000) const {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t n = 0;
            for (const auto& p : posts_) n += p.key == key;
            return n >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<Post> posts_;
    std::shared_ptr<const engine::Clock> clock_;
};

// Runs the delivery thread of `conn` pass by pass: advances the clock by one
// pass's wait (100 ms) once the thread sleeps, and waits until it has started
// its next pass (a pass that sleeps longer gets more steps). Stops when
// `done` holds, the thread ends, or after `maxPasses`.
inline bool Pump(engine::ManualClock& clock, const Network::SocketConnection& conn, const std::function<bool()>& done,
                 int maxPasses = 100) {
    using namespace std::chrono;
    for (int i = 0; i < maxPasses; ++i) {
        if (done()) return true;
        if (!conn.IsRunning() && conn.WaitStopped(0)) return done();
        const uint64_t before = conn.PassCount();
        // Wait for the thread to go to sleep; a pass that ends the connection
        // does not sleep, so look at `done` and the thread meanwhile.
        bool asleep = false;
        for (int waited = 0; waited < 2000 && !asleep; waited += 10) {
            asleep = clock.WaitForSleepers(1, 10);
            if (!asleep && (done() || (!conn.IsRunning() && conn.WaitStopped(0)))) return done();
        }
        if (!asleep) return done();
        // Frames written by the test server reach the client's I/O thread in
        // real time: with nothing queued yet, give them a moment, so that a
        // loaded machine does not run out of passes before its input arrives.
        for (const auto until = steady_clock::now() + milliseconds(3);
             conn.QueuedCount() == 0 && !done() && steady_clock::now() < until;)
            std::this_thread::yield();
        if (done()) return true;
        clock.Advance(Network::SocketConnection::kDeliveryWaitMs);
        const auto deadline = steady_clock::now() + seconds(10);
        while (conn.PassCount() == before && steady_clock::now() < deadline) {
            if (!conn.IsRunning() && conn.WaitStopped(0)) break;
            // Still asleep in a longer wait (pacing, the seated pause): move
            // the clock exactly to its end, never past it, however slowly
            // the thread is scheduled.
            if (auto next = clock.EarliestDeadline(); next && *next > clock.MonotonicMs() && conn.PassCount() == before)
                clock.Advance(*next - clock.MonotonicMs());
            std::this_thread::yield();
        }
    }
    return done();
}

}  // namespace okeytest
