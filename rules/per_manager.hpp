#pragma once
// Finding runs, sets and pairs on one rack row, as the tiles lie.
//
// A row is the row's slots from left to right; an empty slot holds no tile.
// The finder reads the tiles in place and writes two things into them: a
// false okey takes the okey's face, and the okeys of the melds take the
// values they stand for. The melds it returns hold those very tiles.
// It keeps no state between calls, so any thread may call it; the tiles it
// is given must not be changed by another thread meanwhile.

#include <atomic>
#include <span>
#include <vector>

#include "core/net/records/tile.hpp"

class PerManager {
public:
    using Row = std::span<const Tile::Ptr>;

    // SERIAL: the runs and sets of the row; any other type: its pairs.
    std::vector<Per> FindPersInHand(Row row, const Tile& okey, PerSortType type);
    // Runs and sets of adjacent tiles, left to right. Gives the row's false
    // okeys the okey's face. The rack always passes unique = true; with
    // false nothing is kept.
    std::vector<Per> FindSerialPers(Row row, const Tile& okey, bool unique);
    // Pairs of adjacent tiles, left to right, each tile in one pair at most.
    static std::vector<Per> FindDoublePers(Row row);
    // Gives every okey of every meld of three or more tiles the value it
    // stands for. A meld without a plain tile is left as it is.
    static void SetOkeyValuesInPers(std::vector<Per>& pers);
    static int FindPerTotal(const std::vector<Per>& pers);
    // The keep rule of the serial search (see FindSerialPers).
    void ControlAndAdd(Per& candidate, std::vector<Per>& kept) const;
    static bool IsAlreadyInPer(const Tile* tile, const std::vector<Per>& pers);
    // The meld holds a plain tile whose number is the tile's value and whose
    // colour is the tile's colour.
    static bool IsSameType(const Per& per, const Tile& tile);
    static Per& AddDoublePer(Per& per, Tile::Ptr left, Tile::Ptr right);

    // The values the okeys of a meld stand for, by position (plain tiles keep
    // their own value). False when the meld has no plain tile to go by.
    static bool ComputeOkeyValues(const Per& per, std::vector<int>& values);

private:
    static void Keep(Per& candidate, std::vector<Per>& kept, bool unique);

    // Only the mode of the search running last; each search reads its own.
    std::atomic<bool> unique{false};
};
