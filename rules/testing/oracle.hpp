#pragma once
// Test and benchmark aid, not part of the client: the highest number of
// points a hand can lay in runs and sets, found by exhaustive search.
//
// Independent of the arrangement search on purpose: it knows only the meld
// rules. A run is three or more consecutive numbers of one colour within
// 1 to 13; a set is three or four tiles of one number in different colours;
// an okey stands for any tile and counts as the number it stands for; a false
// okey is a plain tile of the okey's face. The points are the values of the
// tiles in melds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "rules/card_model.hpp"

class MeldOracle {
public:
    // Face counts by (number - 1) * 4 + colour, colours RED 0 to BLUE 3, and
    // the number of okeys.
    struct Hand {
        std::array<std::uint8_t, 52> counts{};
        int okeys = 0;
    };

    // A hand as the search sees it: a FALSE_OKEY record is the okey's face,
    // a record of the okey's face is an okey.
    static Hand FromCards(const std::vector<CardModel>& cards, const CardModel& okey) {
        Hand hand;
        for (const CardModel& c : cards) {
            int number = c.number;
            int colour = static_cast<int>(c.type);
            if (c.type == TileType::FALSE_OKEY) {
                number = okey.number;
                colour = static_cast<int>(okey.type);
            } else if (c.number == okey.number && c.type == okey.type) {
                ++hand.okeys;
                continue;
            }
            if (number < 1 || number > 13 || colour < 0 || colour > 3) continue;
            ++hand.counts[static_cast<std::size_t>((number - 1) * 4 + colour)];
        }
        return hand;
    }

    int Best(const Hand& hand) {
        memo_.clear();
        auto counts = hand.counts;
        return Solve(counts, hand.okeys);
    }

private:
    struct Key {
        std::uint64_t lo = 0;
        std::uint64_t hi = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t x = k.lo ^ (k.hi * 0x9E3779B97F4A7C15ull);
            x ^= x >> 31;
            x *= 0xBF58476D1CE4E5B9ull;
            x ^= x >> 29;
            return static_cast<std::size_t>(x);
        }
    };

    static Key Pack(const std::array<std::uint8_t, 52>& c, int okeys) {
        Key k;
        for (std::size_t f = 0; f < 32; ++f) k.lo |= static_cast<std::uint64_t>(c[f] & 3u) << (2 * f);
        for (std::size_t f = 32; f < 52; ++f) k.hi |= static_cast<std::uint64_t>(c[f] & 3u) << (2 * (f - 32));
        k.hi |= static_cast<std::uint64_t>(okeys & 3) << 40;
        return k;
    }

    static std::size_t Face(int number, int colour) { return static_cast<std::size_t>((number - 1) * 4 + colour); }

    // The lowest remaining tile (by number, then colour) is either loose or
    // in a meld made now: a set of its number, or a run through it whose
    // lower places can only be okeys (no lower tile is left).
    int Solve(std::array<std::uint8_t, 52>& c, int okeys) {
        std::size_t f = 0;
        while (f < 52 && c[f] == 0) ++f;
        if (f == 52) return 0;
        const Key key = Pack(c, okeys);
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;

        const int number = static_cast<int>(f) / 4 + 1;
        const int colour = static_cast<int>(f) % 4;
        --c[f];
        int best = Solve(c, okeys);

        int others[3];
        int k = 0;
        for (int oc = 0; oc < 4; ++oc) {
            if (oc != colour) others[k++] = oc;
        }
        // Each other colour: 0 absent, 1 its own tile, 2 an okey.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                for (int d = 0; d < 3; ++d) {
                    const int choice[3] = {a, b, d};
                    int present = 0;
                    int used = 0;
                    bool possible = true;
                    for (int i = 0; i < 3; ++i) {
                        if (choice[i] == 0) continue;
                        ++present;
                        if (choice[i] == 2) ++used;
                        if (choice[i] == 1 && c[Face(number, others[i])] == 0) possible = false;
                    }
                    if (!possible || present < 2 || used > okeys) continue;
                    for (int i = 0; i < 3; ++i) {
                        if (choice[i] == 1) --c[Face(number, others[i])];
                    }
                    best = std::max(best, number * (present + 1) + Solve(c, okeys - used));
                    for (int i = 0; i < 3; ++i) {
                        if (choice[i] == 1) ++c[Face(number, others[i])];
                    }
                }
            }
        }

        for (int start = number; start >= 1 && number - start <= okeys; --start) {
            int points = 0;
            for (int v = start; v <= number; ++v) points += v;
            Extend(c, okeys, colour, start, number, number - start, points, best);
        }

        ++c[f];
        memo_.emplace(key, best);
        return best;
    }

    void Extend(std::array<std::uint8_t, 52>& c, int okeys, int colour, int start, int end, int used, int points,
                int& best) {
        if (end - start + 1 >= 3) best = std::max(best, points + Solve(c, okeys - used));
        if (end == 13) return;
        const std::size_t next = Face(end + 1, colour);
        if (c[next] > 0) {
            --c[next];
            Extend(c, okeys, colour, start, end + 1, used, points + end + 1, best);
            ++c[next];
        }
        if (used < okeys) Extend(c, okeys, colour, start, end + 1, used + 1, points + end + 1, best);
    }

    std::unordered_map<Key, int, KeyHash> memo_;
};
