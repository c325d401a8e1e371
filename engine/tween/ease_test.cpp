/*
 * Checks the easing table against a second set of formulas worked out in double precision.
 * References() pairs a curve with its closed form, and the first test samples both at the same
 * times, then checks the ends and out-of-range input exactly. The second test checks that names
 * and curves map to each other through the table and the two lookup functions. The tests share no
 * state and can run in any order.
 */
#include "engine/tween/ease.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>

namespace engine {
namespace {

// The curves in their textbook closed forms (written independently of the
// engine's step-by-step forms).
double OutBounceRef(double x) {
    // Four parabolas that meet at height 1: at x = 1 / 2.75 the first gives 7.5625 / 7.5625 = 1,
    // and the second gives 0.25 + 0.75 = 1. For x = 0.5 the second applies: 7.5625 * 0.04545^2 +
    // 0.75 = 0.765625.
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

struct Reference {
    Ease ease;
    std::function<double(double)> f;
};

// A curve added to the table needs an entry here too, or the size check in the first test stops
// it.
std::vector<Reference> References() {
    using std::cos, std::pow, std::sin, std::sqrt;
    const double pi = std::numbers::pi;
    // c2 is the overshoot for InOutBack, about 2.5949. c3 makes InBack reach 1 at x = 1, since c3
    // - c1 = 1.
    const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
    // c4 gives sin(10 * x * c4) a period of 0.3. c5 gives 0.45 measured in 2x, because
    // InOutElastic plays each half at double speed.
    const double c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;
    return {
        {Ease::Linear, [](double x) { return x; }},
        {Ease::InSine, [=](double x) { return 1 - cos(x * pi / 2); }},
        {Ease::OutSine, [=](double x) { return sin(x * pi / 2); }},
        {Ease::InOutSine, [=](double x) { return -(cos(pi * x) - 1) / 2; }},
        {Ease::InQuad, [](double x) { return x * x; }},
        {Ease::OutQuad, [](double x) { return 1 - (1 - x) * (1 - x); }},
        {Ease::InOutQuad, [](double x) { return x < 0.5 ? 2 * x * x : 1 - pow(-2 * x + 2, 2) / 2; }},
        {Ease::InCubic, [](double x) { return x * x * x; }},
        {Ease::OutCubic, [](double x) { return 1 - pow(1 - x, 3); }},
        {Ease::InOutCubic, [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - pow(-2 * x + 2, 3) / 2; }},
        {Ease::InQuart, [](double x) { return pow(x, 4); }},
        {Ease::OutQuart, [](double x) { return 1 - pow(1 - x, 4); }},
        {Ease::InOutQuart, [](double x) { return x < 0.5 ? 8 * pow(x, 4) : 1 - pow(-2 * x + 2, 4) / 2; }},
        {Ease::InQuint, [](double x) { return pow(x, 5); }},
        {Ease::OutQuint, [](double x) { return 1 - pow(1 - x, 5); }},
        {Ease::InOutQuint, [](double x) { return x < 0.5 ? 16 * pow(x, 5) : 1 - pow(-2 * x + 2, 5) / 2; }},
        {Ease::InExpo, [](double x) { return x == 0 ? 0 : pow(2, 10 * x - 10); }},
        {Ease::OutExpo, [](double x) { return x == 1 ? 1 : 1 - pow(2, -10 * x); }},
        {Ease::InOutExpo,
         [](double x) { return x < 0.5 ? pow(2, 20 * x - 10) / 2 : (2 - pow(2, -20 * x + 10)) / 2; }},
        {Ease::InCirc, [](double x) { return 1 - sqrt(1 - x * x); }},
        {Ease::OutCirc, [](double x) { return sqrt(1 - (x - 1) * (x - 1)); }},
        {Ease::InOutCirc,
         [](double x) {
             // Both halves give 0.5 at x = 0.5, where the square roots become 0.
             return x < 0.5 ? (1 - sqrt(1 - 4 * x * x)) / 2 : (sqrt(1 - pow(-2 * x + 2, 2)) + 1) / 2;
         }},
        {Ease::InElastic, [=](double x) { return -pow(2, 10 * x - 10) * sin((x * 10 - 10.75) * c4); }},
        {Ease::OutElastic, [=](double x) { return pow(2, -10 * x) * sin((x * 10 - 0.75) * c4) + 1; }},
        {Ease::InOutElastic,
         [=](double x) {
             // At x = 0.5 the second half applies: the sine of -1.125 * c5 = -pi / 2 is -1, so the
             // result is -1 / 2 + 1 = 0.5.
             return x < 0.5 ? -(pow(2, 20 * x - 10) * sin((20 * x - 11.125) * c5)) / 2
                            : (pow(2, -20 * x + 10) * sin((20 * x - 11.125) * c5)) / 2 + 1;
         }},
        {Ease::InBack, [=](double x) { return c3 * x * x * x - c1 * x * x; }},
        {Ease::OutBack, [=](double x) { return 1 + c3 * pow(x - 1, 3) + c1 * pow(x - 1, 2); }},
        {Ease::InOutBack,
         [=](double x) {
             return x < 0.5 ? (pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InBounce, [](double x) { return 1 - OutBounceRef(1 - x); }},
        {Ease::OutBounce, OutBounceRef},
        {Ease::InOutBounce,
         [](double x) { return x < 0.5 ? (1 - OutBounceRef(1 - 2 * x)) / 2 : (1 + OutBounceRef(2 * x - 1)) / 2; }},
    };
}

TEST(EaseTest, EveryCurveMatchesItsClosedForm) {
    const auto refs = References();
    ASSERT_EQ(refs.size(), AllEases().size()) << "every curve of the table has a reference";
    // 0.5 is the switch point of the InOut curves. The ends are left out because some closed forms
    // miss them slightly: InElastic gives about -0.0005 at 0, where the engine must give exactly
    // 0.
    const double ts[] = {0.05, 0.1, 0.25, 0.3, 0.5, 0.6, 0.75, 0.9, 0.97};
    for (const auto& ref : refs) {
        for (double t : ts)
            EXPECT_NEAR(EaseValue(ref.ease, static_cast<float>(t)), ref.f(t), 2e-5)
                << EaseName(ref.ease) << " at " << t;
        EXPECT_EQ(EaseValue(ref.ease, 0), 0.f) << EaseName(ref.ease);
        EXPECT_EQ(EaseValue(ref.ease, 1), 1.f) << EaseName(ref.ease);
        EXPECT_EQ(EaseValue(ref.ease, -3), 0.f) << "clamped below";
        EXPECT_EQ(EaseValue(ref.ease, 7), 1.f) << "clamped above";
        // NaN fails every ordered comparison, so a plain range check could let it through; the
        // expected result is the start of the curve.
        EXPECT_EQ(EaseValue(ref.ease, NAN), 0.f);
    }
}

TEST(EaseTest, NamesRoundTripAndTheDefaultIsOutQuad) {
    std::set<std::string> names;
    for (const auto& e : AllEases()) {
        EXPECT_EQ(EaseFromName(e.name), e.ease);
        EXPECT_EQ(EaseName(e.ease), e.name);
        names.insert(std::string(e.name));
    }
    // Two entries sharing a name would collapse in the set and make it smaller than the table.
    EXPECT_EQ(names.size(), AllEases().size());
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    // The lookup is case-sensitive.
    EXPECT_EQ(EaseFromName("outback"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace engine
