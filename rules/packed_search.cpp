#include "rules/packed_search.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <spdlog/spdlog.h>

#include "rules/search_cases.hpp"

namespace packed_search {
namespace {

using search_cases::Op;
using search_cases::Step;

using Index = std::uint8_t;
using Mask = std::uint64_t;
static_assert(kMaxTiles <= 64, "the loose records are one bit each in a Mask");

// A run holds at most the numbers 1 to 13 and a set four colours; the room
// is checked all the same (see Packed::full_).
constexpr int kMeldRoom = 16;
// Each meld holds three or more records no other meld holds.
constexpr int kMaxMelds = kMaxTiles / 3 + 1;
// The run candidates start at most two per record and one more, the set
// candidates one per record.
constexpr int kMaxCandidates = 3 * kMaxTiles + 2;

constexpr Mask Bit(int i) { return Mask{1} << i; }
bool InNumbers(int v) { return v >= 1 && v <= 13; }

// The orders in which the blocks sort their lists. Each block works on the
// loose records in its order. On distinct tiles every order is a strict one
// on the faces and buckets, so no list is made: the blocks read the loose
// records off masks of their faces (see FaceBit), in their order. A loose
// record's face never changes (a loose okey counts 0).
enum Order {
    COLOUR_VALUE = 0,          // okeys last, colour, value, bucket
    VALUE_COLOUR = 1,          // okeys last, value, colour, bucket
    COLOUR_VALUE_FALLING = 2,  // okeys last, colour, value falling, bucket
    VALUE_BUCKET = 3,          // value, bucket, colour (the sets block)
    AFTER_CLEAR = 4,           // value, colour, bucket (the start of a case)
};

// A record's key in an order: a byte, the same for no two records of a hand
// of distinct tiles.
template <int kOrder>
unsigned OrderKey(int value, TileType colour, int bucket, bool okey) {
    const unsigned v = static_cast<unsigned>(value);
    const unsigned c = static_cast<unsigned>(colour);
    const unsigned b = static_cast<unsigned>(bucket);
    const unsigned k = okey ? 1u : 0u;
    if constexpr (kOrder == COLOUR_VALUE) return k << 7 | c << 5 | v << 1 | b;
    if constexpr (kOrder == COLOUR_VALUE_FALLING) return k << 7 | c << 5 | (15u - v) << 1 | b;
    if constexpr (kOrder == VALUE_BUCKET) return v << 3 | b << 2 | c;
    if constexpr (kOrder == VALUE_COLOUR) return k << 7 | v << 3 | c << 1 | b;
    return v << 3 | c << 1 | b;
}

// A face as a bit of a 64-bit mask: 16 per colour, one per value 0 to 15 (a
// loose okey counts 0). In bit order the faces stand by colour, then value.
int FaceBit(TileType colour, int value) { return 16 * static_cast<int>(colour) + value; }
constexpr Mask kLane = 0xFFFF;
constexpr Mask kNumbers = 0x3FFE3FFE3FFE3FFEull;  // the values 1 to 13: no okey

// The colours of a number in a mask of faces, bit per colour.
unsigned Colours(Mask faces, int value) {
    const Mask column = (faces >> value) & 0x0001000100010001ull;
    return static_cast<unsigned>((column | column >> 15 | column >> 30 | column >> 45) & 0xFu);
}

// The faces of a mask by value, then colour: bit 4 * value + colour.
Mask ByValue(Mask faces) {
    auto spread = [](Mask x) {  // bit i to bit 4 * i
        x &= kLane;
        x = (x | x << 24) & 0x000000FF000000FFull;
        x = (x | x << 12) & 0x000F000F000F000Full;
        x = (x | x << 6) & 0x0303030303030303ull;
        return (x | x << 3) & 0x1111111111111111ull;
    };
    return spread(faces) | spread(faces >> 16) << 1 | spread(faces >> 32) << 2 | spread(faces >> 48) << 3;
}

constexpr Order ListOrder(const Step& s) {
    switch (s.op) {
        case Op::CB: return s.second ? COLOUR_VALUE_FALLING : COLOUR_VALUE;
        case Op::SN: return VALUE_BUCKET;
        case Op::PO:
        case Op::BC: return COLOUR_VALUE;
        case Op::PR:
        case Op::BS: return VALUE_COLOUR;
    }
    return VALUE_COLOUR;
}

// Cases that begin with the same steps reach the same state after them, as
// long as those steps neither read nor set the okey count (which carries from
// case to case): a case starts from the state an earlier one had there.
struct Resume {
    int from = -1;  // the earlier case, or -1 to start clean
    int steps = 0;  // the steps they share
};

constexpr bool SameEffect(const Step& a, const Step& b) {
    return a.op == b.op && a.first == b.first && a.second == b.second;
}

constexpr bool LeavesOkeyCount(const Step& s) { return s.op != Op::PO && s.op != Op::BC; }

constexpr int kCases = search_cases::kCaseCount;

// Of the earlier cases sharing the most steps, the first: that one ran those
// steps itself.
constexpr std::array<Resume, kCases> Resumes() {
    std::array<Resume, kCases> out{};
    for (int c = 0; c < kCases; ++c) {
        const search_cases::Case& mine = search_cases::kCases[c];
        for (int e = 0; e < c; ++e) {
            const search_cases::Case& other = search_cases::kCases[e];
            int shared = 0;
            while (shared < mine.size && shared < other.size && SameEffect(mine.steps[shared], other.steps[shared]) &&
                   LeavesOkeyCount(mine.steps[shared]))
                ++shared;
            if (shared > out[static_cast<std::size_t>(c)].steps) out[static_cast<std::size_t>(c)] = {e, shared};
        }
    }
    return out;
}

constexpr std::array<Resume, kCases> kResumes = Resumes();

// After each step of each case, the later cases that start there.
constexpr std::array<std::array<unsigned, search_cases::kMaxSteps>, kCases> SavePoints() {
    std::array<std::array<unsigned, search_cases::kMaxSteps>, kCases> out{};
    for (int c = 0; c < kCases; ++c) {
        const Resume r = kResumes[static_cast<std::size_t>(c)];
        if (r.from >= 0) out[static_cast<std::size_t>(r.from)][static_cast<std::size_t>(r.steps - 1)] |= 1u << c;
    }
    return out;
}

constexpr auto kSavePoints = SavePoints();

// The order each case leaves the caller's list in: the start of a case sorts
// it, and a step given that list itself sorts it again.
constexpr std::array<Order, kCases> CallersOrders() {
    std::array<Order, kCases> out{};
    for (int c = 0; c < kCases; ++c) {
        out[static_cast<std::size_t>(c)] = AFTER_CLEAR;
        const search_cases::Case& mine = search_cases::kCases[c];
        for (int s = 0; s < mine.size; ++s) {
            if (mine.steps[s].callersList) out[static_cast<std::size_t>(c)] = ListOrder(mine.steps[s]);
        }
    }
    return out;
}

constexpr auto kCallersOrders = CallersOrders();

// A current meld: its records, lowest number first. The blocks build every
// meld in that order (a set's numbers are all one; a run falling from the
// runs block is turned around, which the blocks on the records do at the
// first extension, and nothing reads a run's order before that) and keep
// it when records join at either end. Every meld holds records of its own
// identity only: one broken for a better one is at once replaced by the
// new one, and a loose record is in no meld.
struct Meld {
    int size;  // set when the meld is made (AddMeld)
    Index at[kMeldRoom];
};

// A candidate meld: a run or a set that lacks one tile.
struct Candidate {
    int total;
    int size;
    PerType type;
    int okeyIndex;
    bool locked;
    Index at[kMeldRoom];
};

// Goes through the places 0 to count - 1 as a stable sort by a key, highest
// first, would order them, one at a time and without sorting: the users
// mostly stop at the first.
class Falling {
public:
    // The next place, or -1 after the last.
    template <class Key>
    int Next(int count, Key key) {
        int at = -1;
        for (int k = 0; k < count; ++k) {
            const int v = key(k);
            if (lastAt_ >= 0 && (v > lastKey_ || (v == lastKey_ && k <= lastAt_))) continue;
            if (at < 0 || v > key(at)) at = k;
        }
        if (at >= 0) {
            lastKey_ = key(at);
            lastAt_ = at;
        }
        return at;
    }

private:
    int lastKey_ = 0;
    int lastAt_ = -1;
};

// A current meld that could take an okey, as extending the melds sees it.
struct OkeyPlace {
    int meld;
    PerType type;
    int okeyValue;
};

// A number below 2^13 whose order is the order of the identities' texts:
// the first letter ("a", "b", "n" of "none"), then the counter's digits as
// text, a missing digit before any digit (counters below 1000, see Mark).
std::uint32_t TextOrder(PerId per) {
    if (per == 0) return 2u << 11;
    const unsigned k = per >> 1;
    unsigned digits = 0;
    if (k < 10) {
        digits = (k + 1) * 121;
    } else if (k < 100) {
        digits = (k / 10 + 1) * 121 + (k % 10 + 1) * 11;
    } else {
        digits = (k / 100 + 1) * 121 + (k / 10 % 10 + 1) * 11 + (k % 10 + 1);
    }
    return (per & 1u) << 11 | digits;
}

std::size_t WriteText(PerId per, char (&text)[16]) {
    if (per == 0) {
        std::memcpy(text, "none", 4);
        return 4;
    }
    text[0] = (per & 1) ? 'b' : 'a';
    text[1] = '_';
    return static_cast<std::size_t>(std::to_chars(text + 2, text + sizeof text, per >> 1).ptr - text);
}

class Packed {
public:
    bool Load(const std::vector<CardModel>& hand, const CardModel& okey);
    // False when a table ran out of room.
    bool Run(Outcome& out);

private:
    // ---- the hand, fixed for the search
    int n_ = 0;
    Mask all_ = 0;
    TileType colour_[kMaxTiles];
    bool okey_[kMaxTiles];
    Index bucket_[kMaxTiles];
    Index face_[kMaxTiles];  // FaceBit as loose
    Mask okeys_ = 0;
    Mask startFaces_[2] = {};  // the faces while every record is loose
    int plainTotal_ = 0;  // the values of the records that are no okeys
    // The record of a face by bucket (valid where the face is in the hand).
    Index byFace_[2][64];

    // ---- the state of a case
    std::int8_t value_[kMaxTiles];
    PerId per_[kMaxTiles];
    PerType group_[kMaxTiles];
    // The loose records, by record and by face in each bucket.
    Mask loose_ = 0;
    Mask looseFaces_[2] = {};
    Meld melds_[kMaxMelds];
    int meldCount_ = 0;
    int perID_ = 0;
    // Carries from block to block and from case to case, as on the records.
    int okeyCount_ = 0;
    // A table ran out of room: the search gives up and the records run the
    // cases instead. No hand of distinct tiles does this.
    bool full_ = false;

    // ---- candidates
    Candidate cands_[kMaxCandidates];
    int candCount_ = 0;

    bool Loose(Index i) const { return (loose_ >> i) & 1u; }
    void Take(Index i) {
        loose_ &= ~Bit(i);
        looseFaces_[bucket_[i]] &= ~Bit(face_[i]);
    }
    void Free(Index i) {
        loose_ |= Bit(i);
        looseFaces_[bucket_[i]] |= Bit(face_[i]);
    }
    // Of the copies of a face in the masks, the first or the last in bucket
    // order.
    Index FirstCopy(Mask first, int face) const { return byFace_[(first >> face) & 1u ? 0 : 1][face]; }
    Index LastCopy(Mask second, int face) const { return byFace_[(second >> face) & 1u ? 1 : 0][face]; }
    void ClearMeld(const Meld& m);
    void Mark(const Index* at, int size, PerType kind, bool okeyMeld);
    void AddMeld(const Index* at, int size);
    int Sum(const Meld& m) const;

    Candidate* AddCandidate(PerType kind);
    void RunCandidates();
    void SetCandidates(Mask first, Mask second);
    static int Place(const Candidate& c) { return std::clamp(c.okeyIndex, 0, c.size); }
    int MissingRunValue(const Candidate& c, int place) const {
        return place == 0 ? value_[c.at[0]] - 1 : value_[c.at[place - 1]] + 1;
    }
    bool AllLoose(const Candidate& c) const;
    static void Insert(Candidate& c, int place, Index r);

    void Runs(bool minper, bool reverse);
    void Sets();
    void OkeyMeld();
    Mask JoiningFaces(const Meld& m) const;
    void Remainings(bool withOkey);
    void BetterSet();
    void BetterRun();
    // The state of a case after some of its steps, for the cases that
    // start from it (see Resume).
    struct Saved {
        std::int8_t value[kMaxTiles];
        PerId per[kMaxTiles];
        PerType group[kMaxTiles];
        Mask loose;
        Mask looseFaces[2];
        Meld melds[kMaxMelds];
        int meldCount;
        int perID;
    };
    Saved saved_[kCases];
    void Save(Saved& to) const;
    void Restore(const Saved& from);
    void StartClean();
    Order RunCase(int index);
};

bool Packed::Load(const std::vector<CardModel>& hand, const CardModel& okey) {
    const int okeyColour = static_cast<int>(okey.type);
    if (okeyColour < 0 || okeyColour > 3 || okey.number < 1 || okey.number > 13) return false;
    if (hand.size() > static_cast<std::size_t>(kMaxTiles)) return false;
    n_ = static_cast<int>(hand.size());
    all_ = n_ == 64 ? ~Mask{0} : Bit(n_) - 1;
    okeyCount_ = 0;
    // Per bucket: bit colour * 13 + number - 1, bit 52 the false okey.
    std::uint64_t seen[2] = {0, 0};
    for (int i = 0; i < n_; ++i) {
        const CardModel& c = hand[static_cast<std::size_t>(i)];
        if (c.bucket != 0 && c.bucket != 1) return false;
        int bit = 52;
        if (c.type == TileType::FALSE_OKEY) {
            value_[i] = static_cast<std::int8_t>(okey.number);
            colour_[i] = okey.type;
            okey_[i] = false;
        } else {
            const int colour = static_cast<int>(c.type);
            if (colour < 0 || colour > 3 || c.number < 1 || c.number > 13) return false;
            bit = colour * 13 + c.number - 1;
            colour_[i] = c.type;
            okey_[i] = c.number == okey.number && c.type == okey.type;
            value_[i] = static_cast<std::int8_t>(okey_[i] ? 0 : c.number);
            okeyCount_ += okey_[i] ? 1 : 0;
        }
        const std::uint64_t face = std::uint64_t{1} << bit;
        if (seen[c.bucket] & face) return false;
        seen[c.bucket] |= face;
        bucket_[i] = static_cast<Index>(c.bucket);
        face_[i] = static_cast<Index>(FaceBit(colour_[i], value_[i]));
        byFace_[c.bucket][face_[i]] = static_cast<Index>(i);
    }
    plainTotal_ = 0;
    okeys_ = 0;
    startFaces_[0] = startFaces_[1] = 0;
    for (int i = 0; i < n_; ++i) {
        startFaces_[bucket_[i]] |= Bit(face_[i]);
        if (okey_[i]) {
            okeys_ |= Bit(i);
        } else {
            plainTotal_ += value_[i];
        }
    }
    return true;
}

void Packed::ClearMeld(const Meld& m) {
    for (int j = 0; j < m.size; ++j) {
        const Index i = m.at[j];
        per_[i] = 0;
        group_[i] = PerType::NONE;
        Free(i);
        if (okey_[i]) value_[i] = 0;
    }
}

void Packed::Mark(const Index* at, int size, PerType kind, bool okeyMeld) {
    ++perID_;
    if (perID_ >= 1000) full_ = true;
    const PerId id = static_cast<PerId>(perID_ << 1 | (okeyMeld ? 1 : 0));
    for (int j = 0; j < size; ++j) {
        const Index i = at[j];
        per_[i] = id;
        group_[i] = kind;
        Take(i);
    }
}

void Packed::AddMeld(const Index* at, int size) {
    if (meldCount_ == kMaxMelds || size > kMeldRoom) {
        full_ = true;
        return;
    }
    Meld& m = melds_[meldCount_++];
    m.size = size;
    std::copy(at, at + size, m.at);
}

int Packed::Sum(const Meld& m) const {
    int total = 0;
    for (int j = 0; j < m.size; ++j) total += value_[m.at[j]];
    return total;
}

// ------------------------------------------------------------ runs and sets blocks

// The runs block reads its chains off the loose faces. In the list by
// colour and value (falling with `reverse`) a chain is a row of consecutive
// numbers of one colour without okeys, the other copy of a tile passed
// over; it starts at the last copy of its first number and takes the first
// copy of every other. With `minper` a chain gives its first three tiles.
void Packed::Runs(bool minper, bool reverse) {
    // Numbers 1 to 13 of every colour: a loose okey counts 0 and stands in
    // no chain. Bits 0, 14 and 15 of each colour stay clear, so shifts by one
    // or two carry nothing from one colour into the next.
    const Mask faces = (looseFaces_[0] | looseFaces_[1]) & kNumbers;
    const Mask threes = faces & (faces >> 1) & (faces >> 2);  // lowest of three in a row
    if (threes == 0) return;
    // Chains of three or more, by their first numbers in walk order.
    const Mask starts = reverse ? (threes << 2) & ~(faces >> 1) : threes & ~(faces << 1);
    for (int colour = 0; colour < 4; ++colour) {
        unsigned lane = static_cast<unsigned>((starts >> (16 * colour)) & kLane);
        const unsigned numbers = static_cast<unsigned>((faces >> (16 * colour)) & kLane);
        while (lane != 0) {
            int low = 0;
            int high = 0;
            if (reverse) {
                high = 31 - __builtin_clz(lane);
                lane &= ~(1u << high);
                low = high - __builtin_clz(~(numbers << (31 - high))) + 1;
            } else {
                low = __builtin_ctz(lane);
                lane &= lane - 1;
                high = low + __builtin_ctz(~(numbers >> low)) - 1;
            }
            // Kept lowest number first, as every meld of the search (see
            // Meld).
            Index chain[16];
            const int size = minper ? 3 : high - low + 1;
            for (int j = 0; j < size; ++j) {
                const int value = reverse ? high - size + 1 + j : low + j;
                const int face = 16 * colour + value;
                chain[j] = value == (reverse ? high : low) ? LastCopy(looseFaces_[1], face)
                                                           : FirstCopy(looseFaces_[0], face);
            }
            Mark(chain, size, PerType::CONSECUTIVE, false);
            AddMeld(chain, size);
        }
    }
}

// The sets block reads its sets off the loose faces. In the list by value,
// bucket and colour, a number's set is its first three colours: those of
// the first copies, then those found only among the second.
void Packed::Sets() {
    // A loose okey counts 0; okeys are of one colour and make no set.
    const Mask faces = (looseFaces_[0] | looseFaces_[1]) & kNumbers;
    const Mask c0 = faces & kLane;
    const Mask c1 = (faces >> 16) & kLane;
    const Mask c2 = (faces >> 32) & kLane;
    const Mask c3 = (faces >> 48) & kLane;
    // The numbers with three colours or more.
    for (Mask numbers = (c0 & c1 & (c2 | c3)) | (c2 & c3 & (c0 | c1)); numbers != 0; numbers &= numbers - 1) {
        const int value = __builtin_ctzll(numbers);
        const unsigned firsts = Colours(looseFaces_[0], value);
        const unsigned seconds = Colours(looseFaces_[1], value) & ~firsts;
        Index group[3];
        int size = 0;
        for (unsigned colours = firsts; colours != 0 && size < 3; colours &= colours - 1)
            group[size++] = byFace_[0][16 * __builtin_ctz(colours) + value];
        for (unsigned colours = seconds; colours != 0 && size < 3; colours &= colours - 1)
            group[size++] = byFace_[1][16 * __builtin_ctz(colours) + value];
        Mark(group, 3, PerType::EQUAL_NUMBERS, false);
        AddMeld(group, 3);
    }
}

// ------------------------------------------------------------ candidates

Candidate* Packed::AddCandidate(PerType kind) {
    if (candCount_ == kMaxCandidates) {
        full_ = true;
        return nullptr;
    }
    Candidate& c = cands_[candCount_++];
    c.total = 0;
    c.size = 0;
    c.type = kind;
    c.okeyIndex = 0;
    c.locked = false;
    return &c;
}

// The run candidates over the loose records by colour and value (okeys
// last), of which the last `okeyCount_` take no part. The walk starts a
// candidate at every colour and at every break of the numbers, and every
// candidate gets its place for the missing tile and its total. Of those,
// only the ones of one colour with two records or more can take a tile (the
// others count 0 or are turned down by both users), so only those are kept,
// in the walk's order.
//
// Okeys that take part (the count carries from an earlier step) stand at
// the end and make candidates of one record only, so the walk leaves them
// out. Two copies of a number stand one after the other and a candidate
// keeps the second: the walk goes by faces.
void Packed::RunCandidates() {
    Mask first = looseFaces_[0] & kNumbers;
    Mask second = looseFaces_[1] & kNumbers;
    // The records that take no part, from the end of the list.
    int looseOkeys = 0;
    for (Mask bits = loose_ & okeys_; bits != 0; bits &= bits - 1) ++looseOkeys;
    for (int out = okeyCount_ - looseOkeys; out > 0 && (first | second) != 0; --out) {
        const int face = 63 - __builtin_clzll(first | second);
        if ((second >> face) & 1u) {
            second &= ~Bit(face);
        } else {
            first &= ~Bit(face);
        }
    }
    const Mask both = first & second;
    // The candidate being walked, in locals; kept ones are copied out.
    Index at[kMeldRoom];
    int size = 0;
    int sum = 0;
    int gapAt = 0;       // where the number after the gap stands
    bool between = false;
    bool mixed = false;  // holds records of two colours
    bool gap = false;
    int before = -1;     // the face before, in the list
    for (Mask bits = first | second; bits != 0;) {
        const int face = __builtin_ctzll(bits);
        bits &= bits - 1;
        const int v = face & 15;
        const Index r = LastCopy(second, face);
        if (size == kMeldRoom) {
            full_ = true;
            return;
        }
        at[size++] = r;
        sum += v;
        // The candidate ends with the list, at another colour or at a break
        // of the numbers.
        const bool last = bits == 0;
        const int after = last ? 0 : __builtin_ctzll(bits);
        const bool newColour = !last && (after >> 4) != (face >> 4);
        const int next = after & 15;
        if (!last && !newColour) {
            if (next == v + 1) {
                before = face;
                continue;
            }
            if (next == v + 2 && !gap) {
                gap = true;
                between = true;
                gapAt = size;
                before = face;
                continue;
            }
        }
        if (size >= 2 && !mixed) {
            if (candCount_ == kMaxCandidates) {
                full_ = true;
                return;
            }
            Candidate& c = cands_[candCount_++];
            std::memcpy(c.at, at, sizeof at);
            c.size = size;
            c.type = PerType::CONSECUTIVE;
            c.locked = false;
            int okeyValue;  // what the missing tile is worth
            if (between) {
                c.okeyIndex = gapAt;
                okeyValue = value_[at[gapAt]] - 1;
            } else if (value_[at[size - 1]] == 13) {
                c.okeyIndex = 0;
                okeyValue = value_[at[0]] - 1;
            } else {
                c.okeyIndex = size;
                okeyValue = value_[at[size - 1]] + 1;
            }
            c.total = okeyValue + sum;
        }
        if (last) return;
        size = 0;
        sum = 0;
        between = false;
        mixed = false;
        if (newColour) {
            gap = false;
            before = face;
            continue;
        }
        // At a break a new one starts with the tile and the one before it
        // in the list, when that one is its number less one (not when it is
        // its own first copy).
        if (!((both >> face) & 1u) && before >= 0 && (before & 15) == v - 1) {
            at[size++] = LastCopy(second, before);
            sum += v - 1;
            mixed = (before >> 4) != (face >> 4);
        }
        at[size++] = r;
        sum += v;
        const bool twoUp = next == v + 2;
        between = twoUp;
        gap = twoUp;
        gapAt = size;
        if (!twoUp) {
            // Without a gap to fill it ends at once, with nothing.
            size = 0;
            sum = 0;
            between = false;
            mixed = false;
        }
        before = face;
    }
}

// Set candidates over the loose records of the masks by value, colour and
// bucket: two neighbours of one number in two colours, which are the last
// copy of one colour and the first copy of the next colour of that number.
// The okey's place is after them.
void Packed::SetCandidates(Mask first, Mask second) {
    const Mask faces = (first | second) & kNumbers;
    const Mask c0 = faces & kLane;
    const Mask c1 = (faces >> 16) & kLane;
    const Mask c2 = (faces >> 32) & kLane;
    const Mask c3 = (faces >> 48) & kLane;
    // The numbers with two colours or more.
    for (Mask numbers = (c0 & (c1 | c2 | c3)) | (c1 & (c2 | c3)) | (c2 & c3); numbers != 0; numbers &= numbers - 1) {
        const int value = __builtin_ctzll(numbers);
        unsigned colours = Colours(faces, value);
        int previous = 16 * __builtin_ctz(colours) + value;
        for (colours &= colours - 1; colours != 0; colours &= colours - 1) {
            const int face = 16 * __builtin_ctz(colours) + value;
            Candidate* c = AddCandidate(PerType::EQUAL_NUMBERS);
            if (c == nullptr) return;
            c->at[0] = LastCopy(second, previous);
            c->at[1] = FirstCopy(first, face);
            c->size = 2;
            c->okeyIndex = 2;
            c->total = 3 * value;
            previous = face;
        }
    }
}

bool Packed::AllLoose(const Candidate& c) const {
    for (int j = 0; j < c.size; ++j) {
        if (!Loose(c.at[j])) return false;
    }
    return true;
}

void Packed::Insert(Candidate& c, int place, Index r) {
    std::copy_backward(c.at + place, c.at + c.size, c.at + c.size + 1);
    c.at[place] = r;
    ++c.size;
}

// ------------------------------------------------------------ okeys

void Packed::OkeyMeld() {
    int okeys = 0;
    Index okey = 0;
    for (Mask bits = loose_ & okeys_; bits != 0; bits &= bits - 1) {
        const Index i = static_cast<Index>(__builtin_ctzll(bits));
        // The okey used is the last of the list, okeys last: the one of the
        // higher bucket.
        if (okeys == 0 || bucket_[i] > bucket_[okey]) okey = i;
        ++okeys;
    }
    okeyCount_ = okeys;
    if (okeys == 0) return;
    candCount_ = 0;
    RunCandidates();  // run candidates first, then sets
    SetCandidates(looseFaces_[0], looseFaces_[1]);
    if (full_) return;

    // The candidates by total, highest first, in their order where totals
    // are equal.
    Falling byTotal;
    for (int at; (at = byTotal.Next(candCount_, [&](int k) { return cands_[k].total; })) >= 0;) {
        Candidate& c = cands_[at];
        // From the first empty candidate on, none can take the okey.
        if (c.total <= 0) return;
        const int place = Place(c);
        int value = 0;
        if (c.type == PerType::CONSECUTIVE) {
            value = MissingRunValue(c, place);
        } else {
            value = value_[c.at[1]];
        }
        // No okey stands for a number outside 1 to 13 (R1 ... R13 is full).
        if (!InNumbers(value)) continue;
        if (c.size == kMeldRoom) {
            full_ = true;
            return;
        }
        Insert(c, place, okey);
        value_[okey] = static_cast<std::int8_t>(value);
        Mark(c.at, c.size, c.type, true);
        --okeyCount_;
        AddMeld(c.at, c.size);
        return;
    }
}

// ------------------------------------------------------------ extending melds

// The faces of the records that join a meld when it is extended: for a set
// of three, its number in the colours it lacks; for a run whose first record
// is no okey, its colour one below its first number and one above its last.
Mask Packed::JoiningFaces(const Meld& m) const {
    const Index first = m.at[0];
    if (group_[first] == PerType::EQUAL_NUMBERS) {
        if (m.size != 3) return 0;
        Mask colours = 0;  // bit 16 * colour
        for (int j = 0; j < 3; ++j) colours |= Bit(FaceBit(colour_[m.at[j]], 0));
        return (~colours & 0x0001000100010001ull) << value_[first];
    }
    if (okey_[first]) return 0;
    return Bit(FaceBit(colour_[first], value_[first] - 1)) | Bit(FaceBit(colour_[first], value_[m.at[m.size - 1]] + 1));
}

// The list of the step is the loose records by value, colour and bucket,
// okeys last; it is read off the loose faces the melds take, since the other
// records that are no okeys join nothing.
void Packed::Remainings(bool withOkey) {
    if (loose_ == 0) return;
    // A record that is no okey joins the first meld that takes its face.
    Mask joins[kMaxMelds];
    Mask taken = 0;  // the faces some meld takes
    for (int k = 0; k < meldCount_; ++k) {
        joins[k] = JoiningFaces(melds_[k]);
        taken |= joins[k];
    }
    // Okeys are left out here (kNumbers). The state changes only when a
    // record joins: then the rest is read again.
    for (Mask todo = ByValue((looseFaces_[0] | looseFaces_[1]) & taken & kNumbers); todo != 0;) {
        const int at = __builtin_ctzll(todo);
        const int face = 16 * (at & 3) + (at >> 2);
        bool joined = false;
        for (int bucket = 0; bucket < 2; ++bucket) {
            if (!((looseFaces_[bucket] >> face) & 1u)) continue;
            int k = 0;
            while (k < meldCount_ && !((joins[k] >> face) & 1u)) ++k;
            if (k == meldCount_) continue;
            const Index r = byFace_[bucket][face];
            Meld& m = melds_[k];
            if (m.size == kMeldRoom) {
                full_ = true;
                return;
            }
            const Index first = m.at[0];
            const bool set = group_[first] == PerType::EQUAL_NUMBERS;
            group_[r] = set ? PerType::EQUAL_NUMBERS : PerType::CONSECUTIVE;
            per_[r] = per_[first];
            Take(r);
            if (!set && value_[r] == value_[first] - 1) {
                std::copy_backward(m.at, m.at + m.size, m.at + m.size + 1);
                m.at[0] = r;
            } else {
                m.at[m.size] = r;
            }
            ++m.size;
            joins[k] = JoiningFaces(m);
            joined = true;
        }
        if (!joined) {
            todo &= todo - 1;
            continue;
        }
        taken = 0;
        for (int k = 0; k < meldCount_; ++k) taken |= joins[k];
        todo = ByValue((looseFaces_[0] | looseFaces_[1]) & taken & kNumbers) & ~((Mask{2} << at) - 1);
    }
    if (!withOkey) return;
    // Then the okeys, by bucket.
    Index okeys[kMaxTiles];
    int okeyCount = 0;
    for (Mask bits = loose_ & okeys_; bits != 0; bits &= bits - 1) okeys[okeyCount++] = static_cast<Index>(__builtin_ctzll(bits));
    std::sort(okeys, okeys + okeyCount, [&](Index a, Index b) { return bucket_[a] < bucket_[b]; });
    OkeyPlace places[kMaxMelds];
    for (int p = 0; p < okeyCount; ++p) {
        const Index r = okeys[p];
        // An okey gathers the melds it could go to.
        int count = 0;
        for (int k = 0; k < meldCount_; ++k) {
            const Meld& m = melds_[k];
            if (m.size < 2) continue;
            OkeyPlace& place = places[count++];
            place.meld = k;
            const int first = value_[m.at[0]];
            const int last = value_[m.at[m.size - 1]];
            if (first == value_[m.at[1]]) {
                place.type = PerType::EQUAL_NUMBERS;
                place.okeyValue = first;
            } else {
                place.type = PerType::CONSECUTIVE;
                place.okeyValue = last == 13 ? first - 1 : last + 1;
            }
        }
        // By the okey's value, highest first; equal ones in meld order.
        Falling byValue;
        for (int at; (at = byValue.Next(count, [&](int j) { return places[j].okeyValue; })) >= 0;) {
            const int k = places[at].meld;
            Meld& m = melds_[k];
            bool front = false;
            int value = 0;
            if (places[at].type == PerType::EQUAL_NUMBERS) {
                if (m.size != 3 || !(value_[r] < value_[m.at[0]])) continue;
                value = value_[m.at[0]];
            } else {
                front = value_[m.at[m.size - 1]] == 13;
                value = front ? value_[m.at[0]] - 1 : value_[m.at[m.size - 1]] + 1;
                // A full run from 1 to 13 takes no okey.
                if (!InNumbers(value)) continue;
            }
            if (m.size == kMeldRoom) {
                full_ = true;
                return;
            }
            value_[r] = static_cast<std::int8_t>(value);
            per_[r] = per_[m.at[0]];
            group_[r] = group_[m.at[0]];
            Take(r);
            if (front) {
                std::copy_backward(m.at, m.at + m.size, m.at + m.size + 1);
                m.at[0] = r;
            } else {
                m.at[m.size] = r;
            }
            ++m.size;
            spdlog::error("change 5");
            break;
        }
    }
}

// ------------------------------------------------------------ breaking a meld for a better one

// Its candidates are the neighbours of one number in two colours in the list
// by value and colour, okeys last: the set candidates of the loose records.
void Packed::BetterSet() {
    candCount_ = 0;
    SetCandidates(looseFaces_[0], looseFaces_[1]);
    if (candCount_ == 0 || full_) return;
    for (int k = 0; k < meldCount_; ++k) {
        Meld& m = melds_[k];
        const int meldTotal = Sum(m);
        for (int j = 0; j < candCount_; ++j) {
            Candidate& c = cands_[j];
            if (c.locked || !(c.total > meldTotal)) continue;
            // A candidate whose tiles an earlier rebuild took is gone.
            if (!AllLoose(c)) continue;
            // The tile the set lacks: the meld's last of its number in a
            // colour the set does not have.
            const int number = value_[c.at[0]];
            int taken = -1;
            for (int q = 0; q < m.size; ++q) {
                const Index x = m.at[q];
                if (value_[x] != number) continue;
                bool colourTaken = false;
                for (int s = 0; s < c.size; ++s) colourTaken |= colour_[c.at[s]] == colour_[x];
                if (!colourTaken) taken = x;
            }
            if (taken < 0) continue;
            c.locked = true;
            ClearMeld(m);
            // An okey taken out of the meld stands for the set's number.
            if (okey_[taken]) value_[taken] = static_cast<std::int8_t>(number);
            c.at[c.size++] = static_cast<Index>(taken);
            Mark(c.at, c.size, PerType::EQUAL_NUMBERS, false);
            // The new set takes the broken meld's place; that place is done.
            m.size = c.size;
            std::copy(c.at, c.at + c.size, m.at);
            break;
        }
    }
}

void Packed::BetterRun() {
    candCount_ = 0;
    RunCandidates();
    if (full_) return;
    for (int k = 0; k < meldCount_; ++k) {
        Meld& m = melds_[k];
        const int meldTotal = Sum(m);
        for (int j = 0; j < candCount_; ++j) {
            Candidate& c = cands_[j];
            if (c.locked || !(c.total >= meldTotal)) continue;
            // A candidate whose tiles an earlier rebuild took is gone; one
            // that would need a number outside 1 to 13 takes nothing.
            if (!AllLoose(c)) continue;
            const int place = Place(c);
            const int missing = MissingRunValue(c, place);
            if (!InNumbers(missing)) continue;
            // The tile the run lacks: the meld's last of its colour and the
            // missing number, or okey of another colour.
            const TileType colour = colour_[c.at[0]];
            int taken = -1;
            for (int q = 0; q < m.size; ++q) {
                const Index x = m.at[q];
                if ((colour_[x] == colour && value_[x] == missing) || (okey_[x] && colour_[x] != colour)) taken = x;
            }
            if (taken < 0) continue;
            if (c.size == kMeldRoom) {
                full_ = true;
                return;
            }
            c.locked = true;
            ClearMeld(m);
            // An okey taken out of the meld stands for the missing number.
            if (okey_[taken]) value_[taken] = static_cast<std::int8_t>(missing);
            Insert(c, place, static_cast<Index>(taken));
            Mark(c.at, c.size, PerType::CONSECUTIVE, false);
            m.size = c.size;
            std::copy(c.at, c.at + c.size, m.at);
            break;
        }
    }
}

// ------------------------------------------------------------ cases and choice

void Packed::Save(Saved& to) const {
    std::copy(value_, value_ + n_, to.value);
    std::copy(per_, per_ + n_, to.per);
    std::copy(group_, group_ + n_, to.group);
    to.loose = loose_;
    std::copy(looseFaces_, looseFaces_ + 2, to.looseFaces);
    std::copy(melds_, melds_ + meldCount_, to.melds);
    to.meldCount = meldCount_;
    to.perID = perID_;
}

void Packed::Restore(const Saved& from) {
    std::copy(from.value, from.value + n_, value_);
    std::copy(from.per, from.per + n_, per_);
    std::copy(from.group, from.group + n_, group_);
    loose_ = from.loose;
    std::copy(from.looseFaces, from.looseFaces + 2, looseFaces_);
    std::copy(from.melds, from.melds + from.meldCount, melds_);
    meldCount_ = from.meldCount;
    perID_ = from.perID;
}

void Packed::StartClean() {
    for (int i = 0; i < n_; ++i) {
        per_[i] = 0;
        group_[i] = PerType::NONE;
        if (okey_[i]) value_[i] = 0;
    }
    loose_ = all_;
    looseFaces_[0] = startFaces_[0];
    looseFaces_[1] = startFaces_[1];
    meldCount_ = 0;
    perID_ = 0;
}

// One case; the order the caller's list is left in.
Order Packed::RunCase(int index) {
    const search_cases::Case& c = search_cases::kCases[index];
    const Resume resume = kResumes[static_cast<std::size_t>(index)];
    int first = 0;
    if (resume.from < 0) {
        StartClean();
    } else {
        Restore(saved_[index]);
        first = resume.steps;
    }
    for (int s = first; s < c.size && !full_; ++s) {
        const Step& step = c.steps[s];
        switch (step.op) {
            case Op::CB: Runs(step.first, step.second); break;
            case Op::SN: Sets(); break;
            case Op::PO: OkeyMeld(); break;
            case Op::PR: Remainings(step.first); break;
            case Op::BS: BetterSet(); break;
            case Op::BC: BetterRun(); break;
        }
        // Later cases that share these steps start from here.
        for (unsigned later = kSavePoints[static_cast<std::size_t>(index)][static_cast<std::size_t>(s)]; later != 0;
             later &= later - 1)
            Save(saved_[__builtin_ctz(later)]);
    }
    return kCallersOrders[static_cast<std::size_t>(index)];
}

bool Packed::Run(Outcome& out) {
    // The first case starts from the caller's order; its first step sorts
    // the whole list again, so that order never shows.
    static_assert(search_cases::kCases[0].steps[0].callersList);
    out.size = n_;
    int bestOrder = AFTER_CLEAR;
    bool haveBest = false;
    for (int c = 0; c < kCases; ++c) {
        const Order records = RunCase(c);
        if (full_) return false;
        // A loose okey counts 0.
        int looseTotal = 0;
        for (Mask bits = loose_; bits != 0; bits &= bits - 1) looseTotal += value_[__builtin_ctzll(bits)];
        int total = plainTotal_ - looseTotal;
        for (Mask bits = okeys_; bits != 0; bits &= bits - 1) total += value_[__builtin_ctzll(bits)];
        const bool noRem = loose_ == 0;
        // The results are ranked by a stable order: a later case wins only
        // when it is strictly better, so only then is its state kept.
        if (haveBest) {
            bool better = false;
            if (noRem != out.noRem) {
                better = noRem;
            } else if (total != out.total) {
                better = total > out.total;
            } else {
                better = looseTotal < out.remCardsTotal;
            }
            if (!better) continue;
        }
        haveBest = true;
        out.total = total;
        out.noRem = noRem;
        out.remCardsTotal = looseTotal;
        bestOrder = records;
        std::copy(per_, per_ + n_, out.per.begin());
        std::copy(value_, value_ + n_, out.value.begin());
        std::copy(group_, group_ + n_, out.group.begin());
    }
    for (int i = 0; i < n_; ++i) {
        out.okey[static_cast<std::size_t>(i)] = okey_[i];
        out.colour[static_cast<std::size_t>(i)] = colour_[i];
    }
    // By identity as text, then by value, stably from the order the best
    // case left the caller's list in: that order's key breaks the ties.
    std::uint32_t keys[kMaxTiles];
    auto makeKeys = [&]<int kOrder>() {
        for (int i = 0; i < n_; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            // The order's key is the one of the loose record: a loose okey
            // counts 0.
            const unsigned tie = OrderKey<kOrder>(okey_[i] ? 0 : value_[i], colour_[i], bucket_[i], okey_[i]);
            const std::uint32_t key = TextOrder(out.per[at]) << 12 | static_cast<std::uint32_t>(out.value[at]) << 8 | tie;
            keys[i] = key << 6 | static_cast<std::uint32_t>(i);
        }
    };
    switch (bestOrder) {
        case COLOUR_VALUE: makeKeys.template operator()<COLOUR_VALUE>(); break;
        case VALUE_COLOUR: makeKeys.template operator()<VALUE_COLOUR>(); break;
        case COLOUR_VALUE_FALLING: makeKeys.template operator()<COLOUR_VALUE_FALLING>(); break;
        case VALUE_BUCKET: makeKeys.template operator()<VALUE_BUCKET>(); break;
        default: makeKeys.template operator()<AFTER_CLEAR>(); break;
    }
    for (int j = 1; j < n_; ++j) {
        const std::uint32_t x = keys[j];
        int i = j;
        while (i > 0 && x < keys[i - 1]) {
            keys[i] = keys[i - 1];
            --i;
        }
        keys[i] = x;
    }
    for (int j = 0; j < n_; ++j) out.order[static_cast<std::size_t>(j)] = static_cast<Index>(keys[j] & 63u);
    return true;
}

}  // namespace

bool Search(const std::vector<CardModel>& hand, const CardModel& okey, Outcome& out) {
    Packed search;
    return search.Load(hand, okey) && search.Run(out);
}

std::string PerText(PerId per) {
    char text[16];
    return std::string(text, WriteText(per, text));
}

}  // namespace packed_search
