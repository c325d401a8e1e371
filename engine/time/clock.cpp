/*
 * Sleeping here is a wait on a condition variable, so a blocked thread can be woken before its
 * time is up. The manual clock keeps one monotonic count and a UTC offset under a mutex, and a
 * blocked sleeper compares the count with its deadline when notified. A wake raises a serial that
 * the sleeper noted on its way in, so a wake sent earlier does not cut a later sleep short.
 */
#include "engine/time/clock.hpp"

namespace engine {

int64_t RealClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::UtcMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void RealClock::SleepMs(int64_t ms) {
    if (ms <= 0) return;
    std::unique_lock lock(mutex_);
    const uint64_t serial = wakeSerial_;
    // The predicate filters out spurious wakeups: until the time is up, only a changed serial ends
    // the wait.
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return wakeSerial_ != serial; });
}

void RealClock::WakeAll() {
    {
        std::lock_guard lock(mutex_);
        ++wakeSerial_;
    }
    cv_.notify_all();
}

ManualClock::ManualClock(int64_t startMonotonicMs, int64_t startUtcMs, bool autoAdvance)
    : mono_(startMonotonicMs), utcOffset_(startUtcMs - startMonotonicMs), autoAdvance_(autoAdvance) {}

int64_t ManualClock::MonotonicMs() const {
    std::lock_guard lock(mutex_);
    return mono_;
}

int64_t ManualClock::UtcMs() const {
    std::lock_guard lock(mutex_);
    return mono_ + utcOffset_;
}

void ManualClock::SleepMs(int64_t ms) {
    std::unique_lock lock(mutex_);
    if (ms <= 0) return;
    if (autoAdvance_) {
        mono_ += ms;
        cv_.notify_all();
        return;
    }
    const int64_t deadline = mono_ + ms;
    const uint64_t serial = wakeSerial_;
    ++sleepers_;
    auto slot = deadlines_.insert(deadline);
    // WaitForSleepers waits on this same condition variable. The count and the deadline are both
    // recorded before the lock is given up, so a test that sees the sleeper also finds its
    // deadline.
    cv_.notify_all();
    cv_.wait(lock, [&] { return mono_ >= deadline || wakeSerial_ != serial || autoAdvance_; });
    deadlines_.erase(slot);
    --sleepers_;
}

void ManualClock::WakeAll() {
    {
        std::lock_guard lock(mutex_);
        ++wakeSerial_;
    }
    cv_.notify_all();
}

void ManualClock::Advance(int64_t ms) {
    {
        std::lock_guard lock(mutex_);
        mono_ += ms;
    }
    cv_.notify_all();
}

void ManualClock::SetUtcMs(int64_t utcMs) {
    std::lock_guard lock(mutex_);
    // With mono_ at 1250 and utcMs 5 the offset becomes -1245, and later advances count on from 5.
    utcOffset_ = utcMs - mono_;
}

void ManualClock::SetAutoAdvance(bool on) {
    {
        std::lock_guard lock(mutex_);
        autoAdvance_ = on;
    }
    cv_.notify_all();
}

int ManualClock::Sleepers() const {
    std::lock_guard lock(mutex_);
    return sleepers_;
}

std::optional<int64_t> ManualClock::EarliestDeadline() const {
    std::lock_guard lock(mutex_);
    if (deadlines_.empty()) return std::nullopt;
    return *deadlines_.begin();
}

bool ManualClock::WaitForSleepers(int n, int64_t realTimeoutMs) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return sleepers_ >= n; });
}

std::shared_ptr<Clock> MakeRealClock() { return std::make_shared<RealClock>(); }

}  // namespace engine
