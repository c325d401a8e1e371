#pragma once
// The arrangement search on a packed copy of a hand: the same eight cases
// and the same choice as the building blocks of SortHelper, with the same
// result, on small fixed tables instead of lists of records.
//
// It takes the hands a table deals: distinct tiles (each face and copy at
// most once), colours and numbers in range, a real okey face, and at most
// kMaxTiles tiles. Any other hand is left to the search on the records.
//
// Every search works on its own state on the stack: no memory is taken and
// nothing is shared, so searches may run on any number of threads at once.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/tile.hpp"
#include "rules/card_model.hpp"

namespace packed_search {

constexpr int kMaxTiles = 64;

// A meld identity: 0 while loose, else the meld counter shifted left once,
// with the low bit set for a meld built around an okey ("b_"), clear for
// one made by the blocks ("a_").
using PerId = std::uint16_t;

struct Outcome {
    int total = 0;          // the values of the records in melds
    bool noRem = false;     // no record stayed loose
    int remCardsTotal = 0;  // the values of the loose records
    int size = 0;           // the hand's tiles
    // Positions in the hand, in result order: by identity as text, then by
    // value.
    std::array<std::uint8_t, kMaxTiles> order{};
    // By position in the hand: as the best case left the record.
    std::array<PerId, kMaxTiles> per{};
    std::array<std::int8_t, kMaxTiles> value{};
    std::array<PerType, kMaxTiles> group{};
    std::array<bool, kMaxTiles> okey{};  // the record is one of the okeys
    std::array<TileType, kMaxTiles> colour{};
};

// Runs the search; false (and `out` unspecified) when the hand is not one it
// takes.
bool Search(const std::vector<CardModel>& hand, const CardModel& okey, Outcome& out);

// "a_3", "b_4", "none".
std::string PerText(PerId per);

}  // namespace packed_search
