#pragma once
// A seedable random source. Random::Shared() is the process-wide default
// that game code draws from (coin scatter, shuffles, robot choices); tests
// seed it for repeatable runs. A fresh source is seeded from the real clock
// and the OS entropy. Thread safe.

#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace engine {

class Random {
public:
    Random();  // seeded from entropy
    explicit Random(uint32_t seed);

    void Seed(uint32_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive], both ends reachable.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends reachable.
    float Value();
    uint32_t NextUint();

    static Random& Shared();

private:
    std::mutex mutex_;
    std::mt19937 engine_;
};

}  // namespace engine
