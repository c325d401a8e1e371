#pragma once
// Time sources. Everything that reads the time or sleeps goes through a Clock,
// so tests can swap the real one for a ManualClock and run minutes of game
// time in microseconds.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock with an arbitrary origin: for elapsed times.
    virtual int64_t MonotonicMs() const = 0;
    // Milliseconds since 1970-01-01 UTC: for wall-clock dates only.
    virtual int64_t UtcMs() const = 0;
    // Blocks the calling (worker) thread for `ms` milliseconds of this clock's time.
    virtual void SleepMs(int64_t ms) = 0;
    // Wakes every thread blocked in SleepMs early (used when shutting a worker down).
    virtual void WakeAll() {}
};

class RealClock final : public Clock {
public:
    int64_t MonotonicMs() const override;
    int64_t UtcMs() const override;
    void SleepMs(int64_t ms) override;
    void WakeAll() override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t wakeSerial_ = 0;
};

// A clock that only moves when told to. Thread safe.
// With autoAdvance, SleepMs moves the clock forward by the slept time and
// returns at once (a worker thread then runs as fast as it can in clock
// time); without it, SleepMs blocks until Advance has moved the clock past
// the deadline or WakeAll is called.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMonotonicMs = 0, int64_t startUtcMs = 1'767'225'600'000,
                         bool autoAdvance = false);

    int64_t MonotonicMs() const override;
    int64_t UtcMs() const override;
    void SleepMs(int64_t ms) override;
    void WakeAll() override;

    void Advance(int64_t ms);
    void SetUtcMs(int64_t utcMs);  // a wall-clock change; the monotonic time does not move
    void SetAutoAdvance(bool on);
    // Number of threads currently blocked in SleepMs (lets a test wait until a
    // worker has reached its sleep before advancing).
    int Sleepers() const;
    // Blocks until at least `n` threads sleep, or `realTimeoutMs` real milliseconds pass.
    bool WaitForSleepers(int n, int64_t realTimeoutMs = 2000) const;
    // The earliest time (monotonic ms) at which a thread blocked in SleepMs
    // is due, if any. A test that moves the clock exactly to it never lets a
    // sleeper oversleep.
    std::optional<int64_t> EarliestDeadline() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    int64_t mono_;
    int64_t utcOffset_;  // utc = mono + utcOffset_
    bool autoAdvance_;
    int sleepers_ = 0;
    std::multiset<int64_t> deadlines_;
    uint64_t wakeSerial_ = 0;
};

std::shared_ptr<Clock> MakeRealClock();

}  // namespace engine
