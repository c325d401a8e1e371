#pragma once
// A colour gradient: colour keys and alpha keys at times 0..1, blended
// linearly, evaluated at any t in 0..1 (clamped). Before the first key the
// first key holds, after the last the last.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/math/vec.hpp"

namespace engine {

class Gradient {
public:
    struct ColorKey {
        Color color;
        float time = 0;
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
    };

    Gradient() = default;
    // From colour keys that carry their own alpha.
    Gradient(std::initializer_list<ColorKey> keys) {
        for (const ColorKey& k : keys) {
            colorKeys.push_back(k);
            alphaKeys.push_back({k.color.a, k.time});
        }
    }

    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;

    Color Evaluate(float t) const {
        t = std::clamp(t, 0.f, 1.f);
        Color c = Sample(colorKeys, t, Color::White(), [](const ColorKey& k) { return k.color; });
        c.a = Sample(alphaKeys, t, 1.f, [](const AlphaKey& k) { return k.alpha; });
        return c;
    }

private:
    template <class Key, class Get, class Value>
    static Value Sample(std::vector<Key> keys, float t, Value fallback, Get get) {
        if (keys.empty()) return fallback;
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        if (t <= keys.front().time) return get(keys.front());
        for (size_t i = 1; i < keys.size(); ++i) {
            if (t > keys[i].time) continue;
            const float span = keys[i].time - keys[i - 1].time;
            if (span <= 0) return get(keys[i]);
            return Lerp(get(keys[i - 1]), get(keys[i]), (t - keys[i - 1].time) / span);
        }
        return get(keys.back());
    }
};

}  // namespace engine
