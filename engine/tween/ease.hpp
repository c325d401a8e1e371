#pragma once
// Easing curves by name: f(0) = 0 and f(1) = 1 for every curve, t in [0, 1].
// The family shapes are the classic ones: Sine, Quad (t^2), Cubic, Quart,
// Quint, Expo (2^(10(t-1))), Circ, Back (overshoot 1.70158; InOut 1.70158 *
// 1.525), Elastic (amplitude 1, period 0.3; InOut period 0.45) and Bounce.
// A tween that names no curve uses kDefaultEase (OutQuad).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

struct EaseInfo {
    Ease ease;
    std::string_view name;  // "OutBack"
    float (*fn)(float t);
};

// The one table of every curve, in the enumeration's order.
std::span<const EaseInfo> AllEases();

// The eased value of t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);
std::string_view EaseName(Ease ease);
// By the exact name ("InOutSine"); nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
