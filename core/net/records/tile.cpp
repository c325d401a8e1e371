/*
 * Converts tiles, melds and usable positions to and from JSON, and carries out tile copying, list
 * sharing and meld edits. A field is read through a chain: Find looks up the key, ToInt32 checks
 * the number, an enumeration also passes its validity test, and only then is the target assigned.
 * Reading into an object already in use therefore merges, since whatever the JSON lacks keeps its
 * earlier value. Writing goes key by key in a fixed order, and a meld writes and reads its tiles
 * through the tile functions.
 */
#include "core/net/records/tile.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A whole number that fits a 32-bit int, else nothing. Whole numbers written
// as 12.0 are accepted, as everywhere else on the wire.
bool ToInt32(const Json& v, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // This test has to come first, because is_number_integer is true for unsigned values as well.
    // Read as a signed 64-bit number, 18446744073709551615 would turn into -1 and pass the range
    // check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The negated range test also rejects NaN, and it keeps the cast to 64 bits within range.
        // The second test rejects fractions: 12.5 is cut to 12, which differs from 12.5.
        if (!(d >= lo && d <= hi) || d != static_cast<double>(static_cast<std::int64_t>(d))) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// The pointer leads into j itself, so it is good only while j lives and is not changed.
const Json* Find(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

void ReadInt(const Json& j, const char* key, int& out) {
    if (const Json* v = Find(j, key)) {
        int value = 0;
        if (ToInt32(*v, value)) out = value;
    }
}

// These tests must follow the enumerations in the header. A member added there but not here would
// be ignored on reading.
bool IsTileType(int v) { return (v >= -1 && v <= 3) || v == 5; }
bool IsPerSortType(int v) { return v >= 0 && v <= 2; }
bool IsPositionType(int v) { return v >= 0 && v <= 3; }

// The number is tested before the cast, so out never receives a value without an enumerator. A
// type of 4 read into a new Tile leaves it RED.
template <class E>
void ReadEnumValue(const Json& v, E& out, bool (*valid)(int)) {
    int value = 0;
    if (ToInt32(v, value) && valid(value)) out = static_cast<E>(value);
}

template <class E>
void ReadEnum(const Json& j, const char* key, E& out, bool (*valid)(int)) {
    if (const Json* v = Find(j, key)) ReadEnumValue(*v, out, valid);
}

}  // namespace

// ------------------------------------------------------------------ Tile

Tile::Tile(const Tile& other)
    : number(other.number),
      bucket(other.bucket),
      type(other.type),
      valueInPer(other.valueInPer),
      dictID(other.dictID),
      isOkey(other.isOkey),
      isFalseJoker(other.isFalseJoker),
      usablePositions(other.usablePositions ? std::make_shared<PositionList>(*other.usablePositions) : nullptr),
      originOfTile(other.originOfTile) {}

// The copy is made in full before this tile changes, so a failed allocation leaves it as it was.
// The old position list is let go, not emptied, unlike in SetUsableCardPositions.
Tile& Tile::operator=(const Tile& other) {
    if (this != &other) {
        Tile copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The reference is to the member, so a later set shows through it. Copy the pointer to keep hold
// of one particular list.
const std::shared_ptr<Tile::PositionList>& Tile::GetUsableCardPositions() {
    if (!usablePositions) usablePositions = std::make_shared<PositionList>();
    return usablePositions;
}

// Handing in the list already held leaves it empty. A null list is accepted, and the getter then
// makes a new one.
void Tile::SetUsableCardPositions(std::shared_ptr<PositionList> list) {
    if (usablePositions) usablePositions->clear();
    usablePositions = std::move(list);
}

// Empties in place and keeps the list object, so other holders see the change.
void Tile::ClearUsablePositions() {
    if (usablePositions) usablePositions->clear();
}

void Tile::updateOriginOfTile(const std::string& origin) {
    if (origin == "RACK_TILE") {
        originOfTile = TileOrigin::RACK_TILE;
    } else if (origin == "LEFT_PLAYER_TILE") {
        originOfTile = TileOrigin::LEFT_PLAYER_TILE;
    } else if (origin == "DECK_TILE") {
        originOfTile = TileOrigin::DECK_TILE;
    } else if (origin == "SOUTH_THROWN_TILE") {
        originOfTile = TileOrigin::SOUTH_THROWN_TILE;
    }
}

// ------------------------------------------------------------------ Per

const Tile::Ptr& Per::GetCard(int position) const {
    // Both bounds are tested before the cast, which would turn a negative position into a huge
    // index.
    if (position < 0 || position >= GetSize()) throw std::out_of_range("Per::GetCard: no tile at that position");
    return cards[static_cast<std::size_t>(position)];
}

void Per::AddTile(Tile::Ptr tile, UsableCardPositionType position) {
    if (position == UsableCardPositionType::LEFT) {
        cards.insert(cards.begin(), std::move(tile));
    } else if (position == UsableCardPositionType::RIGHT) {
        cards.push_back(std::move(tile));
    }
}

// The raw pointer is taken before the erase, so the argument may be a reference into cards, such
// as one from GetCard.
void Per::RemoveTile(const Tile::Ptr& tile) { RemoveTile(tile.get()); }

void Per::RemoveTile(const Tile* tile) {
    auto it = std::find_if(cards.begin(), cards.end(), [tile](const Tile::Ptr& t) { return t.get() == tile; });
    if (it != cards.end()) cards.erase(it);
}

int Per::GetScore() const {
    // Tiles read from the server may carry any number.
    std::int64_t score = 0;
    for (const auto& t : cards) {
        // Empty slots count as nothing. The sum is kept in 64 bits and clamped at the end: two
        // tiles worth 2000000000 each give 2147483647.
        if (t) score += t->valueInPer;
    }
    return static_cast<int>(std::clamp<std::int64_t>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// ------------------------------------------------------------------ JSON

void to_json(Json& j, const TileType& v) { j = static_cast<int>(v); }
void from_json(const Json& j, TileType& v) { ReadEnumValue(j, v, IsTileType); }
void to_json(Json& j, const PerSortType& v) { j = static_cast<int>(v); }
void from_json(const Json& j, PerSortType& v) { ReadEnumValue(j, v, IsPerSortType); }
void to_json(Json& j, const UsableCardPositionType& v) { j = static_cast<int>(v); }
void from_json(const Json& j, UsableCardPositionType& v) { ReadEnumValue(j, v, IsPositionType); }

void to_json(Json& j, const UsableCardPosition& v) {
    // An ordered_json object keeps its insertion order, so the order of these assignments is the
    // order of the output.
    j = Json::object();
    j["boardIndex"] = v.boardIndex;
    j["perIndex"] = v.perIndex;
    j["cardIndex"] = v.cardIndex;
    j["type"] = static_cast<int>(v.type);
}

void from_json(const Json& j, UsableCardPosition& v) {
    ReadInt(j, "boardIndex", v.boardIndex);
    ReadInt(j, "perIndex", v.perIndex);
    ReadInt(j, "cardIndex", v.cardIndex);
    ReadEnum(j, "type", v.type, IsPositionType);
}

void to_json(Json& j, const Tile& v) {
    j = Json::object();
    j["number"] = v.number;
    j["bucket"] = v.bucket;
    j["type"] = static_cast<int>(v.type);
}

void from_json(const Json& j, Tile& v) {
    ReadInt(j, "number", v.number);
    ReadInt(j, "bucket", v.bucket);
    ReadEnum(j, "type", v.type, IsTileType);
}

void to_json(Json& j, const Per& v) {
    j = Json::object();
    Json cards = Json::array();
    for (const auto& t : v.cards) {
        Json tile;
        // An empty slot is written as a default tile, so the tiles after it keep their positions.
        to_json(tile, t ? *t : Tile{});
        cards.push_back(std::move(tile));
    }
    j["cards"] = std::move(cards);
    j["index"] = v.index;
    j["perType"] = static_cast<int>(v.perType);
    j["side"] = v.side;
    j["boardSide"] = v.boardSide;
}

void from_json(const Json& j, Per& v) {
    // An array replaces the tiles held so far, even when it is empty. Anything else under the key
    // leaves them alone.
    if (const Json* cards = Find(j, "cards"); cards && cards->is_array()) {
        v.cards.clear();
        v.cards.reserve(cards->size());
        for (const auto& item : *cards) {
            // Each item gets a new tile object. An item that is not an object still yields a
            // default tile, so the count matches the array.
            auto tile = std::make_shared<Tile>();
            from_json(item, *tile);
            v.cards.push_back(std::move(tile));
        }
    }
    ReadInt(j, "index", v.index);
    ReadEnum(j, "perType", v.perType, IsPerSortType);
    ReadInt(j, "side", v.side);
    ReadInt(j, "boardSide", v.boardSide);
}
