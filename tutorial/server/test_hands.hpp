#pragma once
// The tutorial's deal: four hands, the okey and the deck in draw order. The
// build ships it as the JSON asset "TestHands":
//   {"hand1": [tile...], "hand2": [...], "hand3": [...], "hand4": [...],
//    "okey": tile, "remTiles": [tile...]}
// where a tile is {"number": 1-13, "bucket": 0|1, "type": 0-3 or 5}; a false
// okey (type 5) carries the okey's number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/tile.hpp"

namespace Tutorial {

struct TestData {
    std::vector<Tile> hand1, hand2, hand3, hand4;  // seats 0, 1, 2, 3
    Tile okey;
    std::vector<Tile> remTiles;

    static constexpr std::string_view kResourceName = "TestHands";

    // The hands by seat.
    const std::vector<Tile>& Hand(int seat) const;

    // Reads a deal; nothing (and `error` says why) for text that is not such
    // a deal: a tile outside the set, a tile twice, an okey that is no plain
    // tile, an empty hand.
    static std::optional<TestData> Parse(std::string_view json, std::string* error = nullptr);
    // The asset "TestHands", read and checked; nothing (with a log line) when
    // it is missing or broken.
    static std::optional<TestData> Load();
    // A deal of all 106 tiles from a seeded shuffle: 21 tiles a hand, the
    // indicator set aside, the rest as the deck. For tests, and the stand-in
    // when the asset cannot be read.
    static TestData Shuffled(std::uint32_t seed);

    // The indicator: one below the okey in its colour and copy (a 13 under a 1).
    Tile Indicator() const;
};

}  // namespace Tutorial
