/*
 * Tests the slide search on plain occupancy vectors, with no scene or tile objects. Each case
 * gives a rack, a drop slot and the expected plan, and the shared test body then replays that plan
 * on a copy of the rack. The replay checks the order of moves independently of the expected list.
 */
#include "table/rack/tile_slide_manager.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Game::TileSlideManager;
using Dir = TileSlideManager::SwipeDirection;

// A rack written as 32 characters: 'x' a tile, '.' an empty slot.
std::vector<bool> Rack(const std::string& row1, const std::string& row2) {
    // Slots are numbered through both rows, so the first character of row2 is slot 16.
    std::vector<bool> out;
    for (char c : row1 + row2) out.push_back(c == 'x');
    return out;
}

struct SlideCase {
    // Becomes part of the generated test's name, so it must be unique and hold only characters
    // GoogleTest accepts there, with no spaces or dashes.
    const char* name;
    std::string row1, row2;
    int drop;
    Dir direction;
    std::vector<int> fromSlots;  // in moving order: the tile beside the gap first
};

class SlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideTest, FindsTheNearestGapOfTheDropRow) {
    const SlideCase& c = GetParam();
    const auto occupied = Rack(c.row1, c.row2);
    const auto swipe = TileSlideManager::GetSwipeDirectionAndTiles(c.drop, occupied);
    EXPECT_EQ(swipe.direction, c.direction);
    EXPECT_EQ(swipe.fromSlots, c.fromSlots);
    // Moving in this order never puts a tile into a slot that still holds one.
    auto state = occupied;
    // For NONE the step would be -1, but fromSlots is then empty and the loop doesn't run.
    const int step = swipe.direction == Dir::RIGHT ? 1 : -1;
    for (int from : swipe.fromSlots) {
        EXPECT_FALSE(state[static_cast<size_t>(from + step)]) << "slot " << from + step << " still occupied";
        // The target is filled and the source cleared at once, so the next step sees the rack as
        // it stands after this move.
        state[static_cast<size_t>(from + step)] = true;
        state[static_cast<size_t>(from)] = false;
    }
}

// In NearerLeftGap the drop on 5 has gaps at 2 and 10, distances 3 and 5, so it goes left. In
// SecondRowToItsStart the gap is slot 16, the row's very first. FullRowIgnoresTheOtherRow has
// sixteen empty slots in the other row and must still find none. The last case drops on slot 15,
// where nothing lies to the right, and moves the longest possible run of 15 tiles.
INSTANTIATE_TEST_SUITE_P(
    Rack, SlideTest,
    ::testing::Values(
        SlideCase{"NearerLeftGap", "...xxxxxxx......", "................", 5, Dir::LEFT, {3, 4, 5}},
        SlideCase{"EqualGapsGoRight", "..xxxxx.........", "................", 4, Dir::RIGHT, {6, 5, 4}},
        SlideCase{"RowFullButItsEnd", "xxxxxxxxxxxxxxx.", "................", 7, Dir::RIGHT,
                  {14, 13, 12, 11, 10, 9, 8, 7}},
        SlideCase{"SecondRowToItsStart", "................", ".xxxxxxxxxxxxxxx", 20, Dir::LEFT, {17, 18, 19, 20}},
        SlideCase{"FullRowIgnoresTheOtherRow", "xxxxxxxxxxxxxxxx", "................", 3, Dir::NONE, {}},
        SlideCase{"LastSlotWithOnlyTheFirstEmpty", ".xxxxxxxxxxxxxxx", "................", 15, Dir::LEFT,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
