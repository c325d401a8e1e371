#pragma once
// The tile and the meld as they travel in server messages, with the client's
// own bookkeeping beside the wire fields.
//
// JSON: keys are the field names, written in field order; only the wire
// fields are written or read. Reading never fails: a missing key, a JSON null,
// a value of the wrong JSON type, a number outside the field's range or an
// unknown enumeration value leaves the field at its default.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Colour of a tile. There is no member 4.
enum class TileType : int { NO_COLOR = -1, RED = 0, BLACK = 1, YELLOW = 2, BLUE = 3, FALSE_OKEY = 5 };

// Meld family on the wire and on the boards.
enum class PerSortType : int { DOUBLE = 0, SERIAL = 1, NONE = 2 };

// Kind of one meld (client side only).
enum class PerType : int { DOUBLE = 0, EQUAL_NUMBERS = 1, CONSECUTIVE = 2, NONE = 3 };

// Direction of a run as it lies on the rack, left to right (client side only).
enum class IncreaseType : int { NONE = 0, POSITIVE = 1, NEGATIVE = 2 };

// Where a tile can go on an opened meld.
enum class UsableCardPositionType : int { LEFT = 0, RIGHT = 1, SWAP_OKEY = 2, NOT_USABLE = 3 };

// Where a tile was last taken from; the on-screen tile names it
// `TileObject::TileOrigin`.
enum class TileOrigin : int { LEFT_PLAYER_TILE = 0, RACK_TILE = 1, DECK_TILE = 2, SOUTH_THROWN_TILE = 3 };

struct UsableCardPosition {
    using UsableCardPositionType = ::UsableCardPositionType;

    int boardIndex = 0;  // the absolute side whose board holds the meld
    int perIndex = 0;
    int cardIndex = 0;  // index of the okey in the meld, for an okey swap
    UsableCardPositionType type = UsableCardPositionType::LEFT;
};

class Tile {
public:
    using Ptr = std::shared_ptr<Tile>;
    using PositionList = std::vector<UsableCardPosition>;

    // The false okeys stand under this number in the table's tile map.
    static constexpr int FALSE_JOKER_NUMBER = 14;

    // On the wire.
    int number = 0;
    int bucket = 0;
    TileType type = TileType::RED;
    // Client side only.
    int valueInPer = 0;
    std::string dictID;
    bool isOkey = false;
    bool isFalseJoker = false;
    // Held as a shared list: setting a new list empties the one held so far,
    // which whoever still holds that list sees too. Empty until first used.
    std::shared_ptr<PositionList> usablePositions;
    TileOrigin originOfTile = TileOrigin::RACK_TILE;

    Tile() = default;
    Tile(int number, int bucket, TileType type) : number(number), bucket(bucket), type(type) {}
    // A copy gets its own copy of the usable positions.
    Tile(const Tile& other);
    Tile& operator=(const Tile& other);
    Tile(Tile&&) noexcept = default;
    Tile& operator=(Tile&&) noexcept = default;

    int GetNumber() const { return number; }
    void SetNumber(int n) { number = n; }
    int GetBucket() const { return bucket; }
    void SetBucket(int b) { bucket = b; }
    TileType GetTypeOfTile() const { return type; }
    TileType GetTileType() const { return type; }
    int GetTileTypeAsNumber() const { return static_cast<int>(type); }
    void SetColor(TileType t) { type = t; }
    int GetValue() const { return valueInPer; }
    int GetValueInPer() const { return valueInPer; }
    void SetValue(int v) { valueInPer = v; }
    void SetValueInPer(int v) { valueInPer = v; }
    const std::string& GetDictID() const { return dictID; }
    void SetDictID(std::string id) { dictID = std::move(id); }
    bool IsOkey() const { return isOkey; }
    void SetIsOkey(bool okey) { isOkey = okey; }
    bool IsFalseJoker() const { return isFalseJoker; }
    void SetFalseJoker(bool falseJoker) { isFalseJoker = falseJoker; }
    TileOrigin getOriginOfTile() const { return originOfTile; }

    // The held list (made empty on first use).
    const std::shared_ptr<PositionList>& GetUsableCardPositions();
    // Empties the list held so far, then keeps the given list object.
    void SetUsableCardPositions(std::shared_ptr<PositionList> list);
    void ClearUsablePositions();
    // "RACK_TILE", "LEFT_PLAYER_TILE", "DECK_TILE", "SOUTH_THROWN_TILE";
    // any other text keeps the origin.
    void updateOriginOfTile(const std::string& origin);
};

// A meld. Its tiles are shared: the tiles of rack melds are the table's own
// tiles, so a change of a tile's value shows in every meld that holds it.
class Per {
public:
    // On the wire.
    std::vector<Tile::Ptr> cards;
    int index = -1;  // the meld's number on its board; -1 while not on a board
    PerSortType perType = PerSortType::NONE;  // the family
    int side = -1;
    int boardSide = -1;
    // Client side only.
    bool tempPer = false;
    PerType perEqualConsequtiveType = PerType::NONE;  // the kind
    IncreaseType increaseType = IncreaseType::NONE;

    int GetPerId() const { return index; }
    void SetPerId(int id) { index = id; }
    const std::vector<Tile::Ptr>& GetCards() const { return cards; }
    void SetCards(std::vector<Tile::Ptr> list) { cards = std::move(list); }
    // Throws std::out_of_range for a position outside the meld.
    const Tile::Ptr& GetCard(int position) const;
    int GetSize() const { return static_cast<int>(cards.size()); }
    void AddTile(Tile::Ptr tile) { cards.push_back(std::move(tile)); }
    // LEFT puts the tile in front, RIGHT at the end; the others change nothing.
    void AddTile(Tile::Ptr tile, UsableCardPositionType position);
    // Removes the first occurrence of that very tile object.
    void RemoveTile(const Tile::Ptr& tile);
    void RemoveTile(const Tile* tile);
    // The kind (not the field named perType, which is the family).
    PerType GetPerType() const { return perEqualConsequtiveType; }
    void SetPerType(PerType kind) { perEqualConsequtiveType = kind; }
    PerSortType GetPerSortType() const { return perType; }
    void SetPerSortType(PerSortType family) { perType = family; }
    IncreaseType GetIncreaseType() const { return increaseType; }
    void SetIncreaseType(IncreaseType direction) { increaseType = direction; }
    // The sum of the tiles' values in the meld.
    int GetScore() const;
};

void to_json(nlohmann::ordered_json& j, const TileType& v);
void from_json(const nlohmann::ordered_json& j, TileType& v);
void to_json(nlohmann::ordered_json& j, const PerSortType& v);
void from_json(const nlohmann::ordered_json& j, PerSortType& v);
void to_json(nlohmann::ordered_json& j, const UsableCardPositionType& v);
void from_json(const nlohmann::ordered_json& j, UsableCardPositionType& v);
void to_json(nlohmann::ordered_json& j, const UsableCardPosition& v);
void from_json(const nlohmann::ordered_json& j, UsableCardPosition& v);
void to_json(nlohmann::ordered_json& j, const Tile& v);
void from_json(const nlohmann::ordered_json& j, Tile& v);
void to_json(nlohmann::ordered_json& j, const Per& v);
void from_json(const nlohmann::ordered_json& j, Per& v);

// For record namespaces that name these types unqualified.
#define OKEY_RECORDS_TILE_TYPES_USING \
    using ::TileType;                 \
    using ::PerSortType;              \
    using ::PerType;                  \
    using ::IncreaseType;             \
    using ::UsableCardPositionType;   \
    using ::UsableCardPosition;       \
    using ::TileOrigin;               \
    using ::Tile;                     \
    using ::Per;
