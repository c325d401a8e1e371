/*
 * Decides which melds are valid, what they are worth and where a single tile can join them, given
 * the okey of the hand. Runs, sets and pairs each have a shape test, and CheckPer puts the test of
 * the seat's kind in front of it. The totals and the search for positions reuse the same shape
 * tests, so a change to one of them also changes scoring and the places offered. The methods keep
 * no state of their own between calls and leave the melds passed to them unchanged.
 */
#include "tutorial/server/server_rules.hpp"

#include <algorithm>
#include <set>
#include <tuple>

namespace Tutorial {

namespace {

using Identity = std::tuple<int, int, int>;  // number, colour, copy

Identity IdOf(const Tile& t) { return {t.number, static_cast<int>(t.type), t.bucket}; }

}  // namespace

bool SameTile(const Tile& a, const Tile& b) {
    return a.number == b.number && a.type == b.type && a.bucket == b.bucket;
}

// A false okey is never an okey, even with the same number; the run check treats it as a plain
// tile of the okey's colour.
bool ServerRules::IsOkey(const Tile& tile) const {
    return tile.type != TileType::FALSE_OKEY && tile.number == okey_.number && tile.type == okey_.type;
}

// Counted by identity, so one okey listed twice counts once. The length checks in the run and set
// tests then fail, which is how a repeated tile is caught.
int ServerRules::DistinctOkeys(const TileList& tiles) const {
    std::set<Identity> okeys;
    for (const auto& t : tiles)
        if (t && IsOkey(*t)) okeys.insert(IdOf(*t));
    return static_cast<int>(okeys.size());
}

// There must be room below for the tiles on the left and room up to 13 for those on the right. In
// a meld of three, 11 may come first (11, 12, 13) but 12 may not, as 2 places are needed and 1 is
// left.
bool ServerRules::IsCardInWrongPositionInPer(int length, int index, int number) {
    return index > number - 1 || length - index - 1 > 13 - number;
}

bool ServerRules::IsValidConsecutivePer(const TileList& tiles) const {
    const int length = static_cast<int>(tiles.size());
    if (length < 3) return false;
    for (const auto& t : tiles)
        if (!t) return false;
    std::set<Identity> plain;
    int previous = -1;  // index of the last plain tile seen
    int okeysBetween = 0;
    for (int i = 0; i < length; ++i) {
        const Tile& b = *tiles[static_cast<std::size_t>(i)];
        if (IsOkey(b)) {
            ++okeysBetween;
            continue;
        }
        plain.insert(IdOf(b));
        // Every plain tile keeps within 1 to 13 at its place, also the only
        // plain tile of a meld (which has no neighbour to be compared with).
        if (IsCardInWrongPositionInPer(length, i, b.number)) return false;
        if (previous >= 0) {
            const Tile& a = *tiles[static_cast<std::size_t>(previous)];
            const bool aFalse = a.type == TileType::FALSE_OKEY;
            const bool bFalse = b.type == TileType::FALSE_OKEY;
            bool colour = false;
            // A false okey matches only neighbours of the okey's colour, and two of them can't
            // follow each other.
            if (aFalse && bFalse)
                colour = false;
            else if (bFalse)
                colour = a.type == okey_.type;
            else if (aFalse)
                colour = b.type == okey_.type;
            else
                colour = a.type == b.type;
            if (!colour) return false;
            // The gap must equal the okeys in between plus one: 5, okey, 7 has one okey and a
            // difference of 2. Runs therefore only rise, and 13 is not followed by 1.
            if (b.number - a.number != okeysBetween + 1) return false;
        }
        previous = i;
        okeysBetween = 0;
    }
    return static_cast<int>(plain.size()) == length - DistinctOkeys(tiles);
}

bool ServerRules::IsValidSameNumberPer(const TileList& tiles) const {
    const int length = static_cast<int>(tiles.size());
    if (length < 3 || length > 4) return false;
    std::set<int> colours;
    int number = -1;
    for (const auto& t : tiles) {
        if (!t) return false;
        if (IsOkey(*t)) continue;
        if (number >= 0 && t->number != number) return false;
        number = t->number;
        colours.insert(static_cast<int>(t->type));
    }
    // A repeated colour shrinks the set and fails here. Two 7s of different colours with one okey
    // give 2 == 3 - 1.
    return static_cast<int>(colours.size()) == length - DistinctOkeys(tiles);
}

bool ServerRules::IsValidDoublePer(const TileList& tiles) const {
    if (tiles.size() != 2 || !tiles[0] || !tiles[1]) return false;
    const Tile& a = *tiles[0];
    const Tile& b = *tiles[1];
    const bool aOkey = IsOkey(a);
    const bool bOkey = IsOkey(b);
    // One okey pairs with any plain tile, but two okeys make no pair. Without an okey the tiles
    // must be the two different copies of one tile.
    if (aOkey && bOkey) return false;
    if (aOkey || bOkey) return true;
    return a.number == b.number && a.type == b.type && a.bucket != b.bucket;
}

GameError ServerRules::CheckPerType(PerSortType playerType, PerSortType perType, bool hasDoubleOpenedBefore,
                                    PerSortType bufferType) {
    using K = PerSortType;
    // The cached kind counts only while the seat has no final one. A SERIAL seat may add pairs
    // once someone has opened with doubles, but a DOUBLE seat can never lay a serial meld.
    const bool valid = (playerType == K::DOUBLE && perType == K::DOUBLE) ||
                       (playerType == K::SERIAL && perType == K::SERIAL) ||
                       (playerType == K::SERIAL && perType == K::DOUBLE && hasDoubleOpenedBefore) ||
                       (playerType == K::NONE && bufferType == K::NONE) ||
                       (playerType == K::NONE && bufferType == perType) ||
                       (playerType == K::NONE && bufferType == K::SERIAL && perType == K::DOUBLE && hasDoubleOpenedBefore);
    if (valid) return GameError::VALID;
    if (perType == K::SERIAL && (playerType == K::DOUBLE || bufferType == K::DOUBLE))
        return GameError::CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE;
    return GameError::WRONG_PER_TYPE;
}

GameError ServerRules::CheckPer(const TileList& tiles, PerSortType type, PerSortType playerType,
                                bool hasDoubleOpenedBefore, PerSortType bufferType) const {
    const GameError kind = CheckPerType(playerType, type, hasDoubleOpenedBefore, bufferType);
    if (kind != GameError::VALID) return kind;
    if (type == PerSortType::DOUBLE && !IsValidDoublePer(tiles)) return GameError::NOT_ORDERED;
    if (type == PerSortType::SERIAL && !IsValidPer(tiles)) return GameError::NOT_ORDERED;
    return GameError::VALID;
}

int ServerRules::CalculatePerTotal(const TileList& tiles) const {
    const int n = static_cast<int>(tiles.size());
    auto firstPlain = [&](int& index) -> const Tile* {
        for (int i = 0; i < n; ++i)
            if (tiles[static_cast<std::size_t>(i)] && IsPlain(*tiles[static_cast<std::size_t>(i)])) {
                index = i;
                return tiles[static_cast<std::size_t>(i)].get();
            }
        return nullptr;
    };
    int index = 0;
    if (IsValidSameNumberPer(tiles)) {
        const Tile* t = firstPlain(index);
        // Okeys count as the set's number: 7, 7, okey gives 21.
        return t ? t->number * n : 0;
    }
    if (IsValidConsecutivePer(tiles)) {
        const Tile* t = firstPlain(index);
        // The start value is worked back from the first plain tile. For okey, 6, 7 it is 6 - 1 =
        // 5, and 3 * 5 + 3 gives 18, which is 5 + 6 + 7.
        return t ? n * (t->number - index) + n * (n - 1) / 2 : 0;
    }
    return 0;
}

int ServerRules::GetPersTotal(const std::vector<Per>& pers, PerSortType type) const {
    // Double openings are measured in number of pairs, serial ones in points.
    if (type != PerSortType::SERIAL) return static_cast<int>(pers.size());
    int total = 0;
    for (const Per& p : pers) total += CalculatePerTotal(p.cards);
    return total;
}

std::vector<UsableCardPosition> ServerRules::FindUsableCardPosition(const Per& per, const Tile& card) const {
    std::vector<UsableCardPosition> out;
    auto position = [&](int cardIndex, UsableCardPositionType type) {
        UsableCardPosition p;
        p.boardIndex = per.boardSide;
        p.perIndex = per.index;
        p.cardIndex = cardIndex;
        p.type = type;
        return p;
    };
    const auto tile = std::make_shared<Tile>(card);
    // All attempts are made on a copy, and each is undone before the next. The order of the
    // results matters, because automatic additions take the first.
    TileList trial = per.cards;
    const int length = static_cast<int>(trial.size());
    if (per.perType == PerSortType::SERIAL) {
        trial.push_back(tile);
        // Order means nothing in a set, so it is offered at the right end only; LEFT is tested for
        // runs alone.
        if (IsValidConsecutivePer(trial) || IsValidSameNumberPer(trial))
            out.push_back(position(length, UsableCardPositionType::RIGHT));
        trial.pop_back();
        trial.insert(trial.begin(), tile);
        if (IsValidConsecutivePer(trial)) out.push_back(position(0, UsableCardPositionType::LEFT));
        trial.erase(trial.begin());
    }
    if (IsOkey(card)) return out;
    int okeysTried = 0;
    for (int i = 0; i < length && okeysTried < 2; ++i) {
        auto& slot = trial[static_cast<std::size_t>(i)];
        if (!slot || !IsOkey(*slot)) continue;
        ++okeysTried;
        const Tile::Ptr okey = slot;
        slot = tile;
        const bool fits = per.perType == PerSortType::DOUBLE
                              ? IsValidDoublePer(trial)
                              : IsValidConsecutivePer(trial) || (length == 4 && IsValidSameNumberPer(trial));
        slot = okey;
        if (fits) out.push_back(position(i, UsableCardPositionType::SWAP_OKEY));
    }
    return out;
}

int ServerRules::HandPoints(const std::vector<Tile>& hand) const {
    int points = 0;
    // An okey left in the hand costs 101, other tiles their number: okey, 5 and 9 make 115.
    for (const Tile& t : hand) points += IsOkey(t) ? 101 : t.number;
    return points;
}

}  // namespace Tutorial
