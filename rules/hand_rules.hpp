#pragma once
// Whole-hand operations of the rack helper that need no scene: the colour
// sort before arranging by pairs, marking sets among board melds, and the
// okey set-up at the start of a hand.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/net/records/tile.hpp"

class HandRules {
public:
    // Colour groups BLACK, RED, BLUE, YELLOW, then every other type (a
    // colourless tile, a false okey still carrying FALSE_OKEY), each group by
    // value, smallest first. Equal values keep their order. `getTile` gives
    // the `Tile` of an item (a rack tile object, a tile pointer, ...).
    template <class T, class GetTile>
    static std::vector<T> SortForDoublySort(const std::vector<T>& items, GetTile getTile) {
        auto group = [](TileType t) {
            switch (t) {
                case TileType::BLACK: return 0;
                case TileType::RED: return 1;
                case TileType::BLUE: return 2;
                case TileType::YELLOW: return 3;
                default: return 4;
            }
        };
        std::vector<T> sorted(items);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const T& a, const T& b) {
            const Tile& ta = getTile(a);
            const Tile& tb = getTile(b);
            const int ga = group(ta.type);
            const int gb = group(tb.type);
            if (ga != gb) return ga < gb;
            return ta.valueInPer < tb.valueInPer;
        });
        return sorted;
    }
    static std::vector<Tile::Ptr> SortForDoublySort(const std::vector<Tile::Ptr>& tiles);

    // Marks the sets among serial melds that arrive for the boards: a meld
    // whose plain tiles are of more than one colour, or three tiles of which
    // two are okeys, becomes EQUAL_NUMBERS; other melds keep their kind.
    // Okeys are known by their flag or by the okey's face (tiles read from a
    // server message carry no flag yet); a false okey counts with the okey's
    // colour. A meld with no plain tile, or a colourless one, is skipped.
    static void FindAndSetAllPerTypes(std::vector<Per>& pers, const Tile& okey);

    // The indicator shows number - 1 of the okey's colour and bucket, and
    // 13 when the okey is a 1.
    static int IndicatorNumber(int okeyNumber);
    static std::string GetIndicatorID(TileType okeyType, int okeyNumber, int okeyBucket);
    // The identities of both okeys, bucket 0 first; the rack's okey is the
    // second (bucket 1).
    static std::array<std::string, 2> GetOkeyIDs(TileType okeyType, int okeyNumber);
    // The mark a tile of the okey's face gets at the start of a hand.
    static void MarkAsOkey(Tile& tile);

    // Board melds grouped by board: consecutive melds of one board side form
    // one group, and a board that comes again later forms another. Melds
    // with board side -1 before any other board side join no group.
    static std::vector<std::vector<Per>> SeperatePersBySide(const std::vector<Per>& pers);
    // Removes, in place, every meld whose index is among the indexes of the
    // melds a board already shows; gives the same list back.
    static std::vector<Per>& RemovePersAlreadyOnBoard(std::vector<Per>& pers, std::span<const int> shownIndexes);
};
