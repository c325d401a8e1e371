/*
 * Finds melds among tiles in the order they lie in a row, without moving a tile: either runs and
 * sets of three or more, or pairs. FindPersInHand picks the search; the serial one gathers groups
 * of adjacent tiles under its own keep rule, and ControlAndAdd applies the same rule to a ready
 * candidate, in the mode the last serial search stored. Melds hold handles to the row's own tiles,
 * so membership goes by tile identity, not by face. The searches leave the okeys' values as they
 * were; SetOkeyValuesInPers, run on the melds found, writes the numbers the okeys stand for.
 */
#include "rules/per_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <spdlog/spdlog.h>

namespace {

// FindSerialPers overwrites the type of a false okey with the okey's colour; from then on only
// isFalseJoker can tell it, so both tests are needed.
bool IsFalseOkey(const Tile& t) { return t.type == TileType::FALSE_OKEY || t.isFalseJoker; }

bool InNumbers(int v) { return v >= 1 && v <= 13; }

enum class Kind { None, Run, Set };
enum class Direction { None, Rising, Falling };

// Tiles of server melds may carry any number; the okey values are worked
// out wide and kept within an int.
int ToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The values a meld's okeys stand for, by position; `at(i)` gives the tile
// at position i. False when the meld has no plain tile to go by.
template <class At>
bool OkeyValues(std::size_t n, At at, std::vector<int>& values) {
    values.assign(n, 0);
    int plainCount = 0;
    int firstPlain = 0;
    int secondPlain = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Tile* t = at(i);
        if (t == nullptr) return false;
        values[i] = t->valueInPer;
        if (t->isOkey) continue;
        if (plainCount == 0) firstPlain = t->valueInPer;
        if (plainCount == 1) secondPlain = t->valueInPer;
        ++plainCount;
    }
    if (plainCount == 0) return false;
    auto okeyAt = [&](std::size_t i) { return at(i)->isOkey; };
    // One plain tile, or a first two that are equal, is read as a set: every okey takes that
    // number, so R5 ok ok gives 5, 5, 5.
    if (plainCount == 1 || firstPlain == secondPlain) {
        for (std::size_t i = 0; i < n; ++i) {
            if (okeyAt(i)) values[i] = firstPlain;
        }
        return true;
    }
    // The first two plain tiles alone give the direction. The step is 64 bits wide so that the
    // sums below cannot overflow before ToInt clamps them.
    const std::int64_t c = firstPlain < secondPlain ? 1 : -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (!okeyAt(i)) continue;
        // A plain neighbour is the first choice, left before right. In R4 ok ok R7 the first okey
        // becomes 4 + 1 = 5 from its left, the second 7 - 1 = 6 from its right.
        if (i >= 1 && !okeyAt(i - 1)) {
            values[i] = ToInt(values[i - 1] + c);
        } else if (i + 1 < n && !okeyAt(i + 1)) {
            values[i] = ToInt(values[i + 1] - c);
        } else if (i >= 1) {
            // The left neighbour is an okey too, but this left-to-right pass has already valued
            // it: R4 R5 ok ok gives 6, then 7.
            values[i] = ToInt(values[i - 1] + c);
        } else if (i + 2 < n) {
            // Two okeys open the meld, so the first counts back from the third tile, which must be
            // plain for this to work. In ok ok R5 R6 it becomes 5 - 2 = 3, and the second takes 5
            // - 1 = 4 on its own turn.
            values[i] = ToInt(values[i + 2] - 2 * c);
        } else {
            return false;
        }
    }
    return true;
}

// The part of a meld that stays once the okeys at its ends that would stand
// for a number below 1 or above 13 (ok R1 R2, R11 R12 ok ok) leave it.
template <class At>
std::pair<std::size_t, std::size_t> WithinNumbers(std::size_t n, At at, std::vector<int>& values) {
    // The full range is returned for fewer than three tiles or when no values can be worked out. A
    // plain tile stops either loop. R11 R12 ok ok has okeys of 13 and 14, so last drops from 4 to
    // 3 and one okey stays.
    std::size_t first = 0;
    std::size_t last = n;
    if (n >= 3 && OkeyValues(n, at, values)) {
        while (first < last && at(first)->isOkey && !InNumbers(values[first])) ++first;
        while (last > first && at(last - 1)->isOkey && !InNumbers(values[last - 1])) --last;
    }
    return {first, last};
}

bool InMelds(const Tile* tile, const std::vector<Per>& pers) { return PerManager::IsAlreadyInPer(tile, pers); }

// A meld being gathered by the serial search: the row's own tile handles,
// so that only the melds kept make copies of them.
struct Gathered {
    // These point at the row's slots, so the row must not be resized or replaced while a meld is
    // being gathered.
    std::vector<const Tile::Ptr*> tiles;
    PerType kind = PerType::NONE;
    IncreaseType direction = IncreaseType::NONE;

    // Every Start also clears the kind and direction, so the search sets those after calling it,
    // not before.
    void Start() {
        tiles.clear();
        kind = PerType::NONE;
        direction = IncreaseType::NONE;
    }
    void Start(const Tile::Ptr* a) {
        Start();
        tiles.push_back(a);
    }
    void Start(const Tile::Ptr* a, const Tile::Ptr* b) {
        Start(a);
        tiles.push_back(b);
    }
    std::size_t size() const { return tiles.size(); }
};

}  // namespace

std::vector<Per> PerManager::FindPersInHand(Row row, const Tile& okey, PerSortType type) {
    if (type == PerSortType::SERIAL) return FindSerialPers(row, okey, true);
    return FindDoublePers(row);
}

// Compares addresses, so the second copy of a face is not taken for the first.
bool PerManager::IsAlreadyInPer(const Tile* tile, const std::vector<Per>& pers) {
    for (const auto& per : pers) {
        for (const auto& t : per.cards) {
            if (t.get() == tile) return true;
        }
    }
    return false;
}

bool PerManager::IsSameType(const Per& per, const Tile& tile) {
    for (const auto& t : per.cards) {
        if (t && !t->isOkey && t->number == tile.valueInPer && t->type == tile.type) return true;
    }
    return false;
}

Per& PerManager::AddDoublePer(Per& per, Tile::Ptr left, Tile::Ptr right) {
    per.cards.push_back(std::move(left));
    per.cards.push_back(std::move(right));
    per.perType = PerSortType::DOUBLE;
    return per;
}

bool PerManager::ComputeOkeyValues(const Per& per, std::vector<int>& values) {
    return OkeyValues(per.cards.size(), [&](std::size_t i) { return per.cards[i].get(); }, values);
}

void PerManager::SetOkeyValuesInPers(std::vector<Per>& pers) {
    std::vector<int> values;
    for (auto& per : pers) {
        // Pairs are passed over, so an okey in a pair keeps the value it had.
        if (per.cards.size() < 3) continue;
        if (!ComputeOkeyValues(per, values)) {
            // Three okeys cannot come together in one game; a meld that holds
            // no plain tile has nothing to value its okeys by.
            spdlog::warn("meld of {} tiles without a plain tile: okeys left unvalued", per.cards.size());
            continue;
        }
        // Success above means that no tile is null, so the handles are used without a test.
        for (std::size_t i = 0; i < per.cards.size(); ++i) {
            if (per.cards[i]->isOkey) per.cards[i]->valueInPer = values[i];
        }
    }
}

int PerManager::FindPerTotal(const std::vector<Per>& pers) {
    int total = 0;
    for (const auto& per : pers) total += per.GetScore();
    return total;
}

void PerManager::ControlAndAdd(Per& candidate, std::vector<Per>& kept) const {
    Keep(candidate, kept, unique.load(std::memory_order_relaxed));
}

// The candidate is used up: it may lose its first tile and its end okeys even when it is not kept,
// and it is moved from when it is.
void PerManager::Keep(Per& candidate, std::vector<Per>& kept, bool unique) {
    if (!unique || candidate.cards.empty()) return;
    // A tile that would belong to two melds stays in the earlier one.
    if (InMelds(candidate.cards.front().get(), kept)) candidate.cards.erase(candidate.cards.begin());
    std::vector<int> values;
    const auto [first, last] = WithinNumbers(
        candidate.cards.size(), [&](std::size_t i) { return candidate.cards[i].get(); }, values);
    // The tail goes first because last counts from the present front; erasing the head first would
    // shift it.
    candidate.cards.erase(candidate.cards.begin() + static_cast<std::ptrdiff_t>(last), candidate.cards.end());
    candidate.cards.erase(candidate.cards.begin(), candidate.cards.begin() + static_cast<std::ptrdiff_t>(first));
    if (candidate.cards.size() >= 3) kept.push_back(std::move(candidate));
}

// One pass from left to right, with each tile joining the meld being gathered or closing it. rc
// and rv hold the colour and value of the last plain tile, and g is the distance from it at which
// the next tile continues a run.
std::vector<Per> PerManager::FindSerialPers(Row row, const Tile& okey, bool uniqueMode) {
    // Stored for later ControlAndAdd calls; this search goes by its own parameter.
    unique.store(uniqueMode, std::memory_order_relaxed);

    // This must come before the pass, which compares type and valueInPer. It writes to the row's
    // own tiles, so the change outlasts the call; number is left alone.
    for (const auto& slot : row) {
        if (slot && IsFalseOkey(*slot)) {
            slot->valueInPer = okey.number;
            slot->type = okey.type;
        }
    }

    std::vector<Per> kept;
    std::vector<int> values;
    Gathered b;
    b.tiles.reserve(row.size());

    // The keep rule on the meld being gathered (as ControlAndAdd).
    auto keep = [&] {
        if (!uniqueMode || b.tiles.empty()) return;
        // Only the first tile can be shared, since a new meld may begin with the last tile of the
        // one before. After R3 R4 R5 is kept, R5 B5 K5 loses its R5 and is too short, while R5 B5
        // K5 Y5 still leaves a set of three.
        std::size_t from = InMelds(b.tiles.front()->get(), kept) ? 1 : 0;
        const std::size_t n = b.tiles.size() - from;
        const auto [first, last] = WithinNumbers(n, [&](std::size_t i) { return b.tiles[from + i]->get(); }, values);
        if (last - first < 3) return;
        Per per;
        per.cards.reserve(last - first);
        // first and last count from the tile after the dropped one, hence the added from.
        for (std::size_t i = first; i < last; ++i) per.cards.push_back(*b.tiles[from + i]);
        per.perEqualConsequtiveType = b.kind;
        per.increaseType = b.direction;
        kept.push_back(std::move(per));
    };

    // Groups of adjacent tiles; an empty slot closes a group, and groups of
    // fewer than three tiles hold no meld.
    std::size_t start = 0;
    while (start < row.size()) {
        if (!row[start]) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < row.size() && row[end]) ++end;
        if (end - start >= 3) {
            b.Start();
            // Seeded from the group's first tile. If that is plain, it differs from itself by 0
            // rather than 1, so it lands in the same-colour branch below, where keep does nothing
            // on an empty meld and Start takes the tile.
            TileType rc = row[start]->type;
            int rv = row[start]->valueInPer;
            int g = 1;
            Kind k = Kind::None;
            Direction d = Direction::None;

            for (std::size_t i = start; i < end; ++i) {
                const Tile::Ptr* t = &row[i];
                const Tile::Ptr* p = i > start ? &row[i - 1] : t;
                const Tile& tt = **t;
                const bool pOkey = (*p)->isOkey;
                const int tv = tt.valueInPer;

                if (tt.isOkey) {
                    if (k == Kind::Set) {
                        // A set is full at four tiles, so a further okey opens the next meld. Sets
                        // have no step between tiles, so g stays as it is.
                        if (b.size() == 4) {
                            keep();
                            b.Start();
                        }
                    } else if (k == Kind::Run && rv == 13) {
                        // Nothing stands after 13: the okey opens a new meld.
                        keep();
                        b.Start();
                        ++g;
                    } else {
                        // Each okey widens the gap the next tile must bridge: in R5 ok R7, g
                        // becomes 2 and 7 - 2 = 5 matches rv.
                        ++g;
                    }
                    b.tiles.push_back(t);
                } else if (pOkey && static_cast<int>(b.size()) == g - 1) {
                    // The meld holds only the okeys that opened it: this tile
                    // sets its colour and value.
                    b.tiles.push_back(t);
                    rc = tt.type;
                    rv = tv;
                    b.direction = IncreaseType::NONE;
                    d = Direction::None;
                    // After ok ok R5 the gap had reached 3 with two tiles held; from here the next
                    // tile must lie one step from 5.
                    g = 1;
                } else if (tt.type == rc && (std::int64_t{tv} + g == rv || std::int64_t{tv} - g == rv)) {
                    const bool falling = std::int64_t{tv} + g == rv;
                    // The set's last tile also begins the run. If the set proves too short to
                    // keep, that tile is still free for the run: R5 K5 K6 K7 gives K5 K6 K7.
                    if (k == Kind::Set) {
                        keep();
                        b.Start(p);
                    }
                    if (falling) {
                        // A run goes one way only, so a turn closes it and its last tile begins
                        // the new one.
                        if (d == Direction::Rising) {
                            keep();
                            b.Start(p);
                        }
                        d = Direction::Falling;
                        b.direction = IncreaseType::NEGATIVE;
                    } else {
                        if (d == Direction::Falling) {
                            keep();
                            b.Start(p);
                        }
                        d = Direction::Rising;
                        b.direction = IncreaseType::POSITIVE;
                    }
                    b.tiles.push_back(t);
                    k = Kind::Run;
                    b.kind = PerType::CONSECUTIVE;
                    rv = tv;
                    g = 1;
                } else if (tt.type == rc) {
                    keep();
                    // An okey just before this tile is carried over to the new meld; if the closed
                    // meld was kept with it, keep drops it from this one later.
                    if (pOkey) b.Start(p, t);
                    else b.Start(t);
                    k = Kind::None;
                    d = Direction::None;
                    rv = tv;
                    g = 1;
                } else if (tv == rv) {
                    bool sameFace = false;
                    for (const Tile::Ptr* x : b.tiles) {
                        const Tile& xt = **x;
                        if (!xt.isOkey && xt.number == tt.valueInPer && xt.type == tt.type) sameFace = true;
                    }
                    // A set takes no face twice and at most four tiles. In R5 B5 K5 B5 the second
                    // B5 closes the set and starts again as K5 B5.
                    if (sameFace || b.size() > 3) {
                        keep();
                        b.Start(p, t);
                        b.kind = PerType::EQUAL_NUMBERS;
                    } else {
                        // The run's last tile is offered to the set as well: in R4 R5 B5 K5 the
                        // run is too short to keep, so R5 B5 K5 stands.
                        if (k == Kind::Run) {
                            keep();
                            b.Start(p);
                        }
                        b.tiles.push_back(t);
                        b.kind = PerType::EQUAL_NUMBERS;
                    }
                    k = Kind::Set;
                    rc = tt.type;
                    // A gap an okey opened before the set must not carry into a
                    // run that starts after it (K1 K2 ok Y2 Y4 Y5).
                    g = 1;
                } else {
                    keep();
                    if (pOkey) b.Start(p, t);
                    else b.Start(t);
                    k = Kind::None;
                    d = Direction::None;
                    rc = tt.type;
                    rv = tv;
                    g = 1;
                }
            }
            keep();
        }
        start = end;
    }
    return kept;
}

// Greedy from the left: each tile joins at most one pair, and an okey goes to its left neighbour
// if that is still free. B4 ok R7 R7 gives B4 ok and R7 R7.
std::vector<Per> PerManager::FindDoublePers(Row row) {
    std::vector<Per> pairs;
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
        const Tile::Ptr& l = row[i];
        const Tile::Ptr& r = row[i + 1];
        if (!l || !r) continue;
        // Needed because two okeys of the same face would otherwise pass the equal-face test
        // below.
        const bool bothOkeys = l->isOkey && r->isOkey;
        const bool oneOkey = l->isOkey != r->isOkey;
        // Two okeys are never a pair.
        const bool pair = oneOkey || (!l->isOkey && !r->isOkey && IsFalseOkey(*l) && IsFalseOkey(*r)) ||
                          (l->valueInPer == r->number && l->type == r->type && !bothOkeys);
        if (!pair) continue;
        Per per;
        pairs.push_back(std::move(AddDoublePer(per, l, r)));
        ++i;  // the right tile is taken
    }
    return pairs;
}
