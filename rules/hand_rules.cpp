/*
 * Sorts tiles, classifies and groups board melds, and derives the indicator's and okeys'
 * identities. The methods are static and keep no game state between calls. Sorting and grouping
 * build new lists, though the sorted one still points at the caller's tiles; marking and removal
 * change their argument. Kind marking also knows an okey by its face, so MarkAsOkey need not have
 * run first.
 */
#include "rules/hand_rules.hpp"

#include "rules/tile_utils.hpp"

std::vector<Tile::Ptr> HandRules::SortForDoublySort(const std::vector<Tile::Ptr>& tiles) {
    // A null pointer sorts as this default tile; being static, it outlives the reference the
    // lambda returns.
    static const Tile none;
    return SortForDoublySort(tiles, [](const Tile::Ptr& t) -> const Tile& { return t ? *t : none; });
}

void HandRules::FindAndSetAllPerTypes(std::vector<Per>& pers, const Tile& okey) {
    auto isOkey = [&](const Tile& t) {
        if (t.isOkey) return true;
        // Must precede the face test: a false okey carrying the okey's own number and colour would
        // otherwise pass for an okey.
        if (t.isFalseJoker || t.type == TileType::FALSE_OKEY) return false;
        return t.number == okey.number && t.type == okey.type;
    };
    auto colourOf = [&](const Tile& t) {
        return (t.isFalseJoker || t.type == TileType::FALSE_OKEY) ? okey.type : t.type;
    };
    for (auto& per : pers) {
        if (per.perType != PerSortType::SERIAL) continue;
        const Tile* first = nullptr;
        int okeys = 0;
        for (const auto& t : per.cards) {
            if (!t) continue;
            if (isOkey(*t)) {
                ++okeys;
            } else if (first == nullptr) {
                first = t.get();
            }
        }
        if (first == nullptr || colourOf(*first) == TileType::NO_COLOR) continue;
        const TileType colour = colourOf(*first);
        bool mixed = false;
        for (const auto& t : per.cards) {
            if (t && !isOkey(*t) && colourOf(*t) != colour) mixed = true;
        }
        if (mixed) per.perEqualConsequtiveType = PerType::EQUAL_NUMBERS;
        // A single plain tile never looks mixed, so ok ok R5 is caught by its count; R5 ok ok R8
        // has four tiles and keeps its kind.
        if (per.cards.size() == 3 && okeys == 2) per.perEqualConsequtiveType = PerType::EQUAL_NUMBERS;
    }
}

int HandRules::IndicatorNumber(int okeyNumber) { return okeyNumber == 1 ? 13 : okeyNumber - 1; }

std::string HandRules::GetIndicatorID(TileType okeyType, int okeyNumber, int okeyBucket) {
    return TileUtils::GenerateTileID(IndicatorNumber(okeyNumber), okeyBucket, okeyType);
}

std::array<std::string, 2> HandRules::GetOkeyIDs(TileType okeyType, int okeyNumber) {
    return {TileUtils::GenerateTileID(okeyNumber, 0, okeyType), TileUtils::GenerateTileID(okeyNumber, 1, okeyType)};
}

void HandRules::MarkAsOkey(Tile& tile) {
    tile.isOkey = true;
    tile.valueInPer = tile.number;
}

std::vector<std::vector<Per>> HandRules::SeperatePersBySide(const std::vector<Per>& pers) {
    std::vector<std::vector<Per>> groups;
    int current = -1;
    for (const Per& per : pers) {
        if (per.boardSide != current) {
            groups.emplace_back();
            current = per.boardSide;
        }
        // While only melds of side -1 have come, current still matches and there is no group, so
        // back() would be undefined.
        if (!groups.empty()) groups.back().push_back(per);
    }
    return groups;
}

std::vector<Per>& HandRules::RemovePersAlreadyOnBoard(std::vector<Per>& pers, std::span<const int> shownIndexes) {
    for (int shown : shownIndexes) std::erase_if(pers, [shown](const Per& p) { return p.index == shown; });
    return pers;
}
