#pragma once
// The records the best-arrangement search works on.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/tile.hpp"

// One tile of a hand as the search sees it. The caller fills the face
// (`type`, `number`, `bucket`) and the two flags; the search fills the rest.
struct CardModel {
    TileType type = TileType::RED;  // FALSE_OKEY marks a false okey
    int number = 0;
    int bucket = 0;
    bool okey = false;
    bool isFalseOkey = false;
    std::string per;  // the meld identity, or "none" while loose
    PerType perGroup = PerType::NONE;
    int tempNumber = 0;                 // the value the record counts for
    TileType tempType = TileType::RED;  // the colour the record counts for
    bool perjump = false;
    int persize = 0;
    // `per` packed for the search's many comparisons: set with `per` by the
    // search from SetTempNumbers on; results carry it too. Not for callers.
    std::uint64_t perKey = 0;
};

// The search's lists hold the records themselves: one record may stand in
// the hand, in a step's list of loose records and in a meld at once.
using CardList = std::vector<CardModel*>;

// A candidate meld of the search: a meld that lacks one tile.
struct PossiblePer {
    int total = 0;  // the value of the missing tile plus the values of `cards`
    CardList cards;
    PerType pertype = PerType::NONE;
    int okeyIndex = 0;  // where the missing tile goes in `cards`
    bool between = false;  // a run with one gap of one number inside it
    int okeyValue = 0;  // the number the missing tile stands for
    int okeyPerIndex = 0;  // the meld's place among the current melds
    bool locked = false;  // used in the current step
};
