/*
 * Wraps a Mersenne Twister behind a mutex and turns its 32-bit draws into integers and floats.
 * Each draw or reseed holds the lock, so threads can share one source, though the order in which
 * they get their numbers is then not repeatable.
 */
#include "engine/util/random.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace engine {

namespace {
uint32_t EntropySeed() {
    std::random_device rd;
    const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return rd() ^ static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32);
}
}  // namespace

Random::Random() : engine_(EntropySeed()) {}

Random::Random(uint32_t seed) : engine_(seed) {}

void Random::Seed(uint32_t seed) {
    std::lock_guard lock(mutex_);
    engine_.seed(seed);
}

uint32_t Random::NextUint() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(engine_());
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Unbiased: reject the incomplete top block of the 32-bit range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // For a span of 5, 2^32 leaves a remainder of 1, so just the topmost draw is thrown away and
    // each result has equally many draws behind it.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    std::lock_guard lock(mutex_);
    uint64_t r;
    do {
        r = engine_();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    std::lock_guard lock(mutex_);
    return static_cast<float>(static_cast<double>(engine_()) / static_cast<double>(std::numeric_limits<uint32_t>::max()));
}

float Random::Range(float minInclusive, float maxInclusive) {
    // Value takes the lock itself; holding the mutex here as well would deadlock, since it is not
    // recursive.
    const float u = Value();
    const float v = minInclusive + (maxInclusive - minInclusive) * u;
    // Rounding must not step outside the range.
    if (minInclusive <= maxInclusive) return std::min(std::max(v, minInclusive), maxInclusive);
    // Bounds given in reverse order are accepted, and the result is clamped between them the other
    // way round.
    return std::min(std::max(v, maxInclusive), minInclusive);
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace engine
