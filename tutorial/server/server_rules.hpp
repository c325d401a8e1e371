#pragma once
// The local game server's own meld rules: which tile is the okey, valid runs,
// sets and pairs as the server checks them, which kind of meld a seat may
// lay, meld points, where a tile can be added to a meld on the table, and a
// seat's points left in the hand. Pure functions of tiles and the okey.
//
// The okey is known by its face (number and colour, both copies). A false okey
// (type FALSE_OKEY) is no wildcard: it stands as a plain tile of the okey's
// colour carrying the okey's number, which is how the table sends it.

#include <vector>

#include "core/net/records/protocol.hpp"
#include "core/net/records/tile.hpp"

namespace Tutorial {

using Network::GameError;
using TileList = std::vector<Tile::Ptr>;

// Kinds of penalty; the server gives CANT_OPEN and AVAILABLE_CARD, the
// robots' discard test answers OKEY and NONE as well.
enum class PunishType : int { CANT_OPEN = 0, AVAILABLE_CARD = 1, OKEY = 2, NOT_ENOUGH_PER = 3, NONE = 4 };

// Same number, colour and copy.
bool SameTile(const Tile& a, const Tile& b);

class ServerRules {
public:
    explicit ServerRules(Tile okey = {}) : okey_(okey) {}

    const Tile& Okey() const { return okey_; }
    void SetOkey(const Tile& okey) { okey_ = okey; }

    bool IsOkey(const Tile& tile) const;
    bool IsValidConsecutivePer(const TileList& tiles) const;
    bool IsValidSameNumberPer(const TileList& tiles) const;
    bool IsValidDoublePer(const TileList& tiles) const;
    bool IsValidPer(const TileList& tiles) const { return IsValidConsecutivePer(tiles) || IsValidSameNumberPer(tiles); }
    // A tile numbered n at index i of a meld of `length` tiles leaves no room
    // for the numbers before it (down to 1) or after it (up to 13).
    static bool IsCardInWrongPositionInPer(int length, int index, int number);

    // May a seat that opened with `playerType`, laying `bufferType` in this
    // turn, lay a meld of `perType`? VALID, WRONG_PER_TYPE or
    // CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE.
    static GameError CheckPerType(PerSortType playerType, PerSortType perType, bool hasDoubleOpenedBefore,
                                  PerSortType bufferType);
    // The kind rules, then the validity of the tiles for the requested kind
    // (NOT_ORDERED when they are not a pair, or not a run or set).
    GameError CheckPer(const TileList& tiles, PerSortType type, PerSortType playerType, bool hasDoubleOpenedBefore,
                       PerSortType bufferType) const;

    // Points of one meld: a set its number times its length, a run the sum of
    // the numbers it stands for, anything else 0.
    int CalculatePerTotal(const TileList& tiles) const;
    // SERIAL: the points of the melds; any other kind: one per meld.
    int GetPersTotal(const std::vector<Per>& pers, PerSortType type) const;

    // Where `card` can go on `per` (positions carry the meld's boardSide and
    // index): RIGHT / LEFT on runs and sets, SWAP_OKEY for each okey it can
    // replace.
    std::vector<UsableCardPosition> FindUsableCardPosition(const Per& per, const Tile& card) const;

    // Points left in a hand: an okey counts 101, any other tile its number.
    int HandPoints(const std::vector<Tile>& hand) const;

private:
    bool IsPlain(const Tile& t) const { return !IsOkey(t); }
    int DistinctOkeys(const TileList& tiles) const;

    Tile okey_;
};

}  // namespace Tutorial
