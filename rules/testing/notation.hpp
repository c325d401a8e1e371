#pragma once
// Test aid: hands and rack rows written as text, "R5 K12 ok FO _".
// R, K, Y, B are RED, BLACK, YELLOW, BLUE; "ok" is an okey, "FO" a false
// okey, "_" an empty slot. A face written twice is its two copies (bucket 0,
// then bucket 1).

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net/records/tile.hpp"
#include "rules/card_model.hpp"

namespace notation {

inline TileType Colour(char c) {
    switch (c) {
        case 'R': return TileType::RED;
        case 'K': return TileType::BLACK;
        case 'Y': return TileType::YELLOW;
        case 'B': return TileType::BLUE;
        default: throw std::invalid_argument(std::string("no colour ") + c);
    }
}

inline char Letter(TileType t) {
    switch (t) {
        case TileType::RED: return 'R';
        case TileType::BLACK: return 'K';
        case TileType::YELLOW: return 'Y';
        case TileType::BLUE: return 'B';
        case TileType::FALSE_OKEY: return 'F';
        default: return '?';
    }
}

inline std::vector<std::string> Tokens(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

inline std::pair<TileType, int> Face(std::string_view token) {
    return {Colour(token.at(0)), std::stoi(std::string(token.substr(1)))};
}

inline std::string Name(TileType type, int number) { return std::string(1, Letter(type)) + std::to_string(number); }

// ------------------------------------------------------------ rack tiles

// The okey of a row, as the rack holds it.
inline Tile OkeyTile(std::string_view face) {
    auto [type, number] = Face(face);
    Tile t(number, 1, type);
    t.isOkey = true;
    t.valueInPer = number;
    return t;
}

// Tiles of a row as the rack holds them: values set, okeys marked, false
// okeys as dealt (type FALSE_OKEY, marked).
inline std::vector<Tile::Ptr> Row(std::string_view text, const Tile& okey) {
    std::vector<Tile::Ptr> row;
    std::map<std::string, int> seen;
    for (const auto& token : Tokens(text)) {
        if (token == "_") {
            row.push_back(nullptr);
            continue;
        }
        const int bucket = seen[token]++;
        Tile::Ptr t;
        if (token == "ok") {
            t = std::make_shared<Tile>(okey.number, bucket, okey.type);
            t->isOkey = true;
            t->valueInPer = okey.number;
        } else if (token == "FO") {
            t = std::make_shared<Tile>(okey.number, bucket, TileType::FALSE_OKEY);
            t->isFalseJoker = true;
            t->valueInPer = okey.number;
        } else {
            auto [type, number] = Face(token);
            t = std::make_shared<Tile>(number, bucket, type);
            t->valueInPer = number;
        }
        row.push_back(std::move(t));
    }
    return row;
}

inline std::string Describe(const Per& per) {
    std::string s;
    for (const auto& t : per.cards) {
        if (!s.empty()) s += ' ';
        if (t->isOkey) s += "ok";
        else if (t->isFalseJoker) s += "FO";
        else s += Name(t->type, t->number);
    }
    return s;
}

inline std::string Values(const Per& per) {
    std::string s;
    for (const auto& t : per.cards) {
        if (!s.empty()) s += ' ';
        s += std::to_string(t->valueInPer);
    }
    return s;
}

// ------------------------------------------------------------ search records

inline CardModel OkeyRecord(std::string_view face) {
    auto [type, number] = Face(face);
    CardModel c;
    c.type = type;
    c.number = number;
    c.okey = true;
    c.bucket = 1;
    return c;
}

// Records of a hand: an okey is written as its face; "FO" is a false okey.
inline std::vector<CardModel> Cards(std::string_view text, const CardModel& okey) {
    std::vector<CardModel> out;
    std::map<std::string, int> seen;
    for (const auto& token : Tokens(text)) {
        CardModel c;
        c.bucket = seen[token]++;
        if (token == "FO") {
            c.type = TileType::FALSE_OKEY;
            c.number = okey.number;
            c.isFalseOkey = true;
        } else {
            auto [type, number] = Face(token);
            c.type = type;
            c.number = number;
            c.okey = type == okey.type && number == okey.number;
        }
        out.push_back(c);
    }
    return out;
}

inline std::string Describe(const CardModel& c) {
    if (c.okey) return "ok";
    if (c.type == TileType::FALSE_OKEY) return "FO";
    return Name(c.type, c.number);
}

// The melds of a result, "R10 R11 R12 | K13 Y13 B13 | ...", loose records
// after a final "/".
inline std::string DescribeResult(const std::vector<CardModel>& cards) {
    std::string melds;
    std::string loose;
    std::string last;
    for (const auto& c : cards) {
        if (c.per == "none") {
            loose += (loose.empty() ? "" : " ") + Describe(c);
            continue;
        }
        if (!melds.empty()) melds += c.per == last ? " " : " | ";
        melds += Describe(c);
        last = c.per;
    }
    return melds + " / " + loose;
}

}  // namespace notation
