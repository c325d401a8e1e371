#include "core/ui/widgets/tooltip_placement.hpp"

#include <string>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using engine::Vec2;
using engine::Vec3;
using namespace TooltipPlacement;

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

struct TapCase {
    const char* name;
    Measure in;
    Vec3 container;
    Vec3 bubble;
    Vec3 arrow;
};
// Test names stay readable in ctest listings.
inline void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TooltipTapPlacementTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TooltipTapPlacementTest, PlacesContainerBubbleAndArrow) {
    const TapCase& c = GetParam();
    const Layout out = BelowElement(c.in);
    ExpectNear(out.containerPosition, c.container, "container");
    ExpectNear(out.bubblePosition, c.bubble, "bubble");
    ExpectNear(out.arrowPosition, c.arrow, "arrow");
    ExpectNear(out.containerScale, c.in.referenceScale, "scale");
    // Whatever the shift, the arrow hangs under the container's origin.
    EXPECT_FLOAT_EQ(out.arrowPosition.x, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TooltipTapPlacementTest,
    ::testing::Values(
        // Centred element, bubble fits: hangs straight down, no shift.
        TapCase{"Centred", {{0, 100, 0}, {1, 1, 1}, {0.5f, 0.5f}, {200, 80}, {300, 100}, 30},
                {0, 30, 0}, {0, -80, 0}, {0, -20, 0}},
        // Right edge: 850 + 200 = 1050 is past 960; the bubble moves left by
        // 100 so its right edge is 10 inside; the arrow stays.
        TapCase{"ClampedRight", {{850, 0, 5}, {1, 1, 1}, {0.5f, 0.5f}, {100, 50}, {400, 60}, 20},
                {850, -50, 5}, {-100, -50, 0}, {0, -15, 0}},
        // Left edge: -900 - 150 = -1050; moved right by 100.
        TapCase{"ClampedLeft", {{-900, 0, 0}, {1, 1, 1}, {0.5f, 0.5f}, {100, 50}, {300, 60}, 20},
                {-900, -50, 0}, {100, -50, 0}, {0, -15, 0}},
        // Right edge exactly on the limit: no shift.
        TapCase{"OnTheEdge", {{810, 0, 0}, {1, 1, 1}, {0.5f, 0.5f}, {100, 50}, {300, 60}, 20},
                {810, -50, 0}, {0, -50, 0}, {0, -15, 0}},
        // Pivot at the top-left corner and a reference scale of 2: corrected
        // by half the element's size, scaled; the drop is scaled too.
        TapCase{"PivotAndScale", {{100, 200, 0}, {2, 2, 1}, {0, 1}, {200, 80}, {300, 100}, 30},
                {100 + 200, 200 - 80 - 140, 0}, {0, -80, 0}, {0, -20, 0}},
        // Scaled container pushed past the edge: the limit compares the
        // bubble's own width with the container's x.
        TapCase{"ScaledPastEdge", {{900, 0, 0}, {0.5f, 0.5f, 1}, {0.5f, 0.5f}, {100, 40}, {200, 40}, 10},
                {900, -20, 0}, {-50, -30, 0}, {0, -10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TooltipEdgeShiftTest, BubbleWiderThanTheScreenIsPushedOffTheRightEdgeFirst) {
    // The right edge wins: the left one is not looked at once the right is past.
    EXPECT_FLOAT_EQ(EdgeShift(0, 2000), -(1000 - 960 + 10));
    EXPECT_FLOAT_EQ(EdgeShift(0, 1920), 0);
}

struct TutorialCase {
    Side side;
    Vec3 bubble;
};

class TooltipTutorialPlacementTest : public ::testing::TestWithParam<TutorialCase> {};

TEST_P(TooltipTutorialPlacementTest, PlacesBesideTheElement) {
    const TutorialCase& c = GetParam();
    // Reference scale 1, bubble 120 high, arrow 30, text 400 wide.
    const Layout out = TutorialBeside(c.side, {50, 60, 0}, 1, 120, 30, 400);
    ExpectNear(out.containerPosition, {50, 60, 0}, "container");
    ExpectNear(out.bubblePosition, c.bubble, "bubble");
    ExpectNear(out.arrowPosition, {0, 1 - 30 - 20, 0}, "arrow");
}

INSTANTIATE_TEST_SUITE_P(Sides, TooltipTutorialPlacementTest,
                         ::testing::Values(TutorialCase{Side::RIGHT, {-200, 41, 0}},
                                           TutorialCase{Side::LEFT, {200, 41, 0}},
                                           TutorialCase{Side::MEDIUM, {0, 41, 0}}));

}  // namespace
