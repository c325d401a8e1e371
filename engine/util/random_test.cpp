/*
 * Checks that equal seeds give equal draws, for separate sources and for the shared one, and that
 * integer and float ranges keep to their bounds, empty and very wide ranges included.
 */
#include "engine/util/random.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(7);
    b.Seed(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        // Mixing both kinds of draw also shows that they use up the engine's numbers in step.
        EXPECT_EQ(a.Range(-85.f, 85.f), b.Range(-85.f, 85.f));
    }
    Random::Shared().Seed(5);
    const int first = Random::Shared().Range(0, 1 << 30);
    Random::Shared().Seed(5);
    EXPECT_EQ(Random::Shared().Range(0, 1 << 30), first);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random r(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3) << "the upper end of an integer range is excluded";
        seen.insert(v);
        const float f = r.Range(-55.f, 55.f);
        ASSERT_GE(f, -55.f);
        ASSERT_LE(f, 55.f);
        const float u = r.Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    EXPECT_EQ(seen.size(), 5u) << "every value comes up";
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    // The widest span, 2^32 - 1, does not fit an int, so this fails if the subtraction is done in
    // 32 bits.
    const int wide = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace engine
