#pragma once
// Test and benchmark aid: fixed-seed deals of the 106 tiles, dense hands and
// a few edge hands, as records for the arrangement search.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rules/card_model.hpp"
#include "rules/testing/notation.hpp"

namespace hands {

struct Deal {
    std::vector<CardModel> cards;
    CardModel okey;
    std::string name;  // for edge hands
};

struct Face {
    TileType type;
    int number;
    int bucket;
};

// The table's 106 tiles: both copies of the four colours 1 to 13 and the
// two false okeys.
inline std::vector<Face> FullSet() {
    std::vector<Face> set;
    for (int bucket = 0; bucket < 2; ++bucket) {
        for (int colour = 0; colour < 4; ++colour) {
            for (int number = 1; number <= 13; ++number) set.push_back({static_cast<TileType>(colour), number, bucket});
        }
        set.push_back({TileType::FALSE_OKEY, Tile::FALSE_JOKER_NUMBER, bucket});
    }
    return set;
}

inline CardModel OkeyRecord(TileType type, int number) {
    CardModel okey;
    okey.type = type;
    okey.number = number;
    okey.bucket = 1;
    okey.okey = true;
    return okey;
}

// A tile as the rack hands it to the search: a false okey carries the okey's
// number and type FALSE_OKEY.
inline CardModel Record(const Face& f, const CardModel& okey) {
    CardModel c;
    c.bucket = f.bucket;
    if (f.type == TileType::FALSE_OKEY) {
        c.type = TileType::FALSE_OKEY;
        c.number = okey.number;
        c.isFalseOkey = true;
    } else {
        c.type = f.type;
        c.number = f.number;
        c.okey = f.type == okey.type && f.number == okey.number;
    }
    return c;
}

class DealMaker {
public:
    explicit DealMaker(std::uint64_t seed) : rng_(seed) {}

    // n tiles of a shuffled set, with a random okey face.
    Deal Random(int n) {
        Deal d;
        d.okey = RandomOkey();
        auto set = FullSet();
        Shuffle(set);
        for (int i = 0; i < n && i < static_cast<int>(set.size()); ++i)
            d.cards.push_back(Record(set[static_cast<std::size_t>(i)], d.okey));
        return d;
    }

    // n tiles with numbers in a window of `width` numbers, always both okeys
    // and both false okeys.
    Deal Dense(int n, int width = 7) {
        Deal d;
        d.okey = RandomOkey();
        for (int bucket = 0; bucket < 2; ++bucket) {
            d.cards.push_back(Record({d.okey.type, d.okey.number, bucket}, d.okey));
            d.cards.push_back(Record({TileType::FALSE_OKEY, Tile::FALSE_JOKER_NUMBER, bucket}, d.okey));
        }
        const int low = 1 + Below(14 - width);
        std::vector<Face> pool;
        for (const Face& f : FullSet()) {
            if (f.type == TileType::FALSE_OKEY || (f.type == d.okey.type && f.number == d.okey.number)) continue;
            if (f.number >= low && f.number < low + width) pool.push_back(f);
        }
        Shuffle(pool);
        for (std::size_t i = 0; static_cast<int>(d.cards.size()) < n && i < pool.size(); ++i)
            d.cards.push_back(Record(pool[i], d.okey));
        Shuffle(d.cards);
        return d;
    }

    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<std::size_t>(Below(static_cast<int>(i)))]);
    }

    int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

private:
    CardModel RandomOkey() { return OkeyRecord(static_cast<TileType>(Below(4)), 1 + Below(13)); }

    std::mt19937_64 rng_;
};

// Hands at the ends of the rules: full runs, okeys after 13 and before 1,
// all pairs, nothing to meld, sets of four everywhere.
inline std::vector<Deal> EdgeHands() {
    struct Text {
        const char* name;
        const char* okey;
        const char* hand;
    };
    const Text texts[] = {
        {"full run and okeys", "B7",
         "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 K1 K13 Y1 Y13 B1 B13 B7 B7 FO"},
        {"ends of the numbers", "K5",
         "R12 R13 K12 K13 Y12 Y13 B12 B13 R1 R2 K1 K2 Y1 Y2 B1 B2 K5 K5 FO FO R13 K1"},
        {"all pairs", "Y9",
         "R3 R3 K5 K5 Y7 Y7 B9 B9 R11 R11 K13 K13 Y2 Y2 B4 B4 R6 R6 K8 K8 B10 B10"},
        {"nothing to meld", "R13",
         "R1 K3 Y5 B7 R9 K11 Y13 B2 R4 K6 Y8 B10 R12 K1 Y3 B5 R7 K9 Y11 B13 R6 K13"},
        {"sets of four", "B13",
         "R4 K4 Y4 B4 R5 K5 Y5 B5 R6 K6 Y6 B6 R7 K7 Y7 B7 R8 K8 Y8 B8 B13 B13"},
        {"two colours climbing", "Y1",
         "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 K3 K4 K5 K6 K7 K8 K9 K10 K11 Y1 FO"},
        {"gaps for okeys", "K7",
         "R1 R3 R5 R7 R9 R11 R13 B2 B4 B6 B8 B10 B12 Y1 Y3 Y5 Y7 Y9 K7 K7 FO FO"},
        {"worked 113", "B1", "R8 R10 R11 R12 K1 K2 K12 K12 K13 Y8 Y13 B1 B12 B13"},
        {"worked 51", "K13", "R3 R4 R5 R6 K6 K7 K8 Y2 Y3 Y6 B6 B9 R12"},
    };
    std::vector<Deal> out;
    for (const auto& t : texts) {
        Deal d;
        d.name = t.name;
        d.okey = notation::OkeyRecord(t.okey);
        d.cards = notation::Cards(t.hand, d.okey);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace hands
