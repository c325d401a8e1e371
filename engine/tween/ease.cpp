/*
 * Turns an ease kind and a progress from 0 to 1 into an eased progress. Each curve is a small
 * function, and one table ties it to its enumerator and its name. EaseValue clamps the progress,
 * then uses the enumerator as an index into the table, which is why a compile-time check holds the
 * table to the enumeration's order. Names are read by the same index and found again by a search
 * through the rows. Results may leave the 0 to 1 range for the back and elastic curves.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;
constexpr float kBack = 1.70158f;
// Larger than kBack because InOutBack halves each side's curve, which would otherwise shrink the
// overshoot too.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.3f * 1.5f;

float Linear(float t) { return t; }

float InSine(float t) { return 1 - std::cos(t * kHalfPi); }
float OutSine(float t) { return std::sin(t * kHalfPi); }
float InOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float InQuad(float t) { return t * t; }
float OutQuad(float t) { return -t * (t - 2); }
// The InOut curves double t and run the In shape over the first half and the Out shape over the
// second, each scaled by half so that they meet at 0.5. Here t = 0.75 becomes 1.5, then 0.5, and
// gives 0.875.
float InOutQuad(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
    t -= 1;
    return t * t * t + 1;
}
float InOutCubic(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
    t -= 1;
    // An even power of t - 1 is positive, so it is negated to rise towards 1; the odd powers in
    // OutCubic and OutQuint keep their sign and need no negation.
    return -(t * t * t * t - 1);
}
float InOutQuart(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t;
    // Shifting by 2 makes t run from -1 to 0 and reach 1 at the end. For an input of 0.75 it is
    // -0.5, which gives 0.96875.
    t -= 2;
    return -0.5f * (t * t * t * t - 2);
}

float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
float InOutQuint(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

// The power never reaches 0: at t = 0 it would still be 2^-10, about 0.001, so the start is
// returned exactly. OutExpo has the same gap at its end.
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }
float OutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.f, -10 * t); }
float InOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
}

// Needs t from 0 to 1; beyond 1 the root's argument is negative and the result is NaN.
float InCirc(float t) { return -(std::sqrt(1 - t * t) - 1); }
float OutCirc(float t) {
    t -= 1;
    return std::sqrt(1 - t * t);
}
float InOutCirc(float t) {
    t *= 2;
    if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5f * (std::sqrt(1 - t * t) + 1);
}

float InElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A quarter period of phase shift puts the sine at -1 when the shifted t is 0, so the negated
    // product arrives at exactly 1 in theory. At the other end the formula leaves about -0.0005,
    // hence the early returns.
    const float s = kElasticPeriod / 4;
    t -= 1;
    return -(std::pow(2.f, 10 * t) * std::sin((t - s) * kTwoPi / kElasticPeriod));
}
float OutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = kElasticPeriod / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * kTwoPi / kElasticPeriod) + 1;
}
float InOutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = kElasticInOutPeriod / 4;
    // Maps to -1 to 1, so the swing is strongest in the middle, where both branches give 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * std::sin((t - s) * kTwoPi / kElasticInOutPeriod);
    return 0.5f * std::pow(2.f, -10 * t) * std::sin((t - s) * kTwoPi / kElasticInOutPeriod) + 1;
}

// Negative while t is below kBack / (kBack + 1), about 0.63, with a low point near -0.1 at t =
// 0.42.
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
float OutBack(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float InOutBack(float t) {
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((kBackInOut + 1) * t - kBackInOut));
    t -= 2;
    return 0.5f * (t * t * ((kBackInOut + 1) * t + kBackInOut) + 2);
}

float OutBounce(float t) {
    // Four parabolas with one steepness n, which equals d squared, so the first reaches 1 at t = 1
    // / d. The later offsets make neighbours meet at 1: at t = 1 / d the second gives 0.25 + 0.75.
    // Changing one constant breaks these joins.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
// The Out curve turned around in both time and value, so the small bounces come first.
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float InOutBounce(float t) {
    if (t < 0.5f) return InBounce(t * 2) * 0.5f;
    return OutBounce(t * 2 - 1) * 0.5f + 0.5f;
}

// The row position is the lookup index, so a new ease must go at the same place here as in the
// enumeration.
constexpr EaseInfo kEases[] = {
    {Ease::Linear, "Linear", Linear},
    {Ease::InSine, "InSine", InSine},
    {Ease::OutSine, "OutSine", OutSine},
    {Ease::InOutSine, "InOutSine", InOutSine},
    {Ease::InQuad, "InQuad", InQuad},
    {Ease::OutQuad, "OutQuad", OutQuad},
    {Ease::InOutQuad, "InOutQuad", InOutQuad},
    {Ease::InCubic, "InCubic", InCubic},
    {Ease::OutCubic, "OutCubic", OutCubic},
    {Ease::InOutCubic, "InOutCubic", InOutCubic},
    {Ease::InQuart, "InQuart", InQuart},
    {Ease::OutQuart, "OutQuart", OutQuart},
    {Ease::InOutQuart, "InOutQuart", InOutQuart},
    {Ease::InQuint, "InQuint", InQuint},
    {Ease::OutQuint, "OutQuint", OutQuint},
    {Ease::InOutQuint, "InOutQuint", InOutQuint},
    {Ease::InExpo, "InExpo", InExpo},
    {Ease::OutExpo, "OutExpo", OutExpo},
    {Ease::InOutExpo, "InOutExpo", InOutExpo},
    {Ease::InCirc, "InCirc", InCirc},
    {Ease::OutCirc, "OutCirc", OutCirc},
    {Ease::InOutCirc, "InOutCirc", InOutCirc},
    {Ease::InElastic, "InElastic", InElastic},
    {Ease::OutElastic, "OutElastic", OutElastic},
    {Ease::InOutElastic, "InOutElastic", InOutElastic},
    {Ease::InBack, "InBack", InBack},
    {Ease::OutBack, "OutBack", OutBack},
    {Ease::InOutBack, "InOutBack", InOutBack},
    {Ease::InBounce, "InBounce", InBounce},
    {Ease::OutBounce, "OutBounce", OutBounce},
    {Ease::InOutBounce, "InOutBounce", InOutBounce},
};

constexpr bool TableInEnumOrder() {
    for (size_t i = 0; i < std::size(kEases); ++i)
        if (static_cast<size_t>(kEases[i].ease) != i) return false;
    return true;
}
static_assert(TableInEnumOrder(), "the ease table must follow the enumeration");
}  // namespace

// The span views static storage and stays valid for the whole program. Calling a row's function
// directly skips the clamping in EaseValue.
std::span<const EaseInfo> AllEases() { return kEases; }

float EaseValue(Ease ease, float t) {
    if (!(t > 0)) t = 0;  // also NaN
    if (t > 1) t = 1;
    const auto i = static_cast<size_t>(ease);
    // An enumerator value beyond the table falls back to the default curve instead of reading past
    // the end.
    if (i >= std::size(kEases)) return kEases[static_cast<size_t>(kDefaultEase)].fn(t);
    // Exact ends whatever rounding a curve has, so an eased value starts and finishes precisely on
    // its endpoints.
    if (t == 0) return 0;
    if (t == 1) return 1;
    return kEases[i].fn(t);
}

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    // An unknown value gives an empty view.
    return i < std::size(kEases) ? kEases[i].name : std::string_view{};
}

// The match is exact, including case, and a name that no row carries gives an empty optional.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& e : kEases)
        if (e.name == name) return e.ease;
    return std::nullopt;
}

}  // namespace engine
