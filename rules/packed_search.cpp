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

// The orders in which the blocks sort their lists. On distinct tiles every
// order is a strict one, so each is known from the start of the search; a
// step takes its loose records in its block's order and the block's own
// sort finds them sorted. A loose record's keys never change (a loose okey
// counts 0).
enum Order {
    COLOUR_VALUE = 0,          // okeys last, colour, value, bucket
    COLOUR_VALUE_FALLING = 1,  // okeys last, colour, value falling, bucket
    VALUE_BUCKET = 2,          // value, bucket, colour (the sets block)
    VALUE_COLOUR = 3,          // okeys last, value, colour, bucket
    AFTER_CLEAR = 4,           // value, colour, bucket (the start of a case)
    ORDERS = 5
};

Order ListOrder(const Step& s) {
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

struct Meld {
    int size = 0;
    Index at[kMeldRoom];
};

// A candidate meld: a run or a set that lacks one tile.
struct Candidate {
    int total;
    int size;
    PerType type;
    int okeyIndex;
    int okeyValue;
    bool between;
    bool locked;
    Index at[kMeldRoom];
};

// A current meld that could take an okey, as extending the melds sees it.
struct OkeyPlace {
    int meld;
    PerType type;
    int okeyValue;
};

// A number whose order is the order of the identities' texts: the first
// letter ("a", "b", "n" of "none"), then the counter's digits as text.
std::uint64_t TextOrder(PerId per) {
    if (per == 0) return std::uint64_t{'n'} << 56;
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, per >> 1).ptr;
    std::uint64_t key = static_cast<std::uint64_t>((per & 1) ? 'b' : 'a') << 56;
    int shift = 48;
    for (const char* d = digits; d != end; ++d, shift -= 8) key |= std::uint64_t{static_cast<unsigned char>(*d)} << shift;
    return key;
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
    Index order_[ORDERS][kMaxTiles];
    Index rank_[ORDERS][kMaxTiles];  // each record's place in each order

    // ---- the state of a case
    std::int8_t value_[kMaxTiles];
    PerId per_[kMaxTiles];
    PerType group_[kMaxTiles];
    // The loose records, by record and by their places in each order.
    Mask loose_ = 0;
    Mask looseIn_[ORDERS] = {};
    Meld melds_[kMaxMelds];
    int meldCount_ = 0;
    int perID_ = 0;
    // Carries from block to block and from case to case, as on the records.
    int okeyCount_ = 0;
    // A table ran out of room: the search gives up and the records run the
    // cases instead. No hand of distinct tiles does this.
    bool full_ = false;

    // ---- the list a step works on, and candidates
    Index list_[kMaxTiles];
    int listSize_ = 0;
    Candidate cands_[kMaxCandidates];
    int candCount_ = 0;

    bool Loose(Index i) const { return (loose_ >> i) & 1u; }
    void Take(Index i) {
        loose_ &= ~Bit(i);
        for (int o = 0; o < ORDERS; ++o) looseIn_[o] &= ~Bit(rank_[o][i]);
    }
    void Free(Index i) {
        loose_ |= Bit(i);
        for (int o = 0; o < ORDERS; ++o) looseIn_[o] |= Bit(rank_[o][i]);
    }
    void Gather(Order order);
    void ClearMeld(const Meld& m);
    void Mark(const Index* at, int size, PerType kind, bool okeyMeld);
    void AddMeld(const Index* at, int size);
    bool Intact(const Meld& m) const;
    int Sum(const Meld& m) const;

    Candidate* AddCandidate(PerType kind);
    void Total(Candidate& c) const;
    void RunCandidates();
    void SetCandidates();
    static int Place(const Candidate& c) { return std::clamp(c.okeyIndex, 0, c.size); }
    int MissingRunValue(const Candidate& c, int place) const {
        return place == 0 ? value_[c.at[0]] - 1 : value_[c.at[place - 1]] + 1;
    }
    bool OneColour(const Candidate& c) const;
    bool AllLoose(const Candidate& c) const;
    static void Insert(Candidate& c, int place, Index r);

    void Runs(bool minper, bool reverse);
    void Sets();
    void OkeyMeld();
    void Remainings(bool withOkey);
    void BetterSet();
    void BetterRun();
    Order RunCase(const search_cases::Case& c);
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
    int bucket[kMaxTiles];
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
        bucket[i] = c.bucket;
    }
    // Every order's key fits a byte and no two records share one: each
    // order is read off a table of the 256 keys.
    for (int o = 0; o < ORDERS; ++o) {
        std::uint64_t present[4] = {0, 0, 0, 0};
        Index byKey[256];
        for (int i = 0; i < n_; ++i) {
            const unsigned v = static_cast<unsigned>(value_[i]);
            const unsigned c = static_cast<unsigned>(colour_[i]);
            const unsigned b = static_cast<unsigned>(bucket[i]);
            const unsigned k = okey_[i] ? 1u : 0u;
            unsigned key = 0;
            switch (o) {
                case COLOUR_VALUE: key = k << 7 | c << 5 | v << 1 | b; break;
                case COLOUR_VALUE_FALLING: key = k << 7 | c << 5 | (15u - v) << 1 | b; break;
                case VALUE_BUCKET: key = v << 3 | b << 2 | c; break;
                case VALUE_COLOUR: key = k << 7 | v << 3 | c << 1 | b; break;
                default: key = v << 3 | c << 1 | b; break;
            }
            present[key >> 6] |= std::uint64_t{1} << (key & 63u);
            byKey[key] = static_cast<Index>(i);
        }
        int at = 0;
        for (unsigned w = 0; w < 4; ++w) {
            for (std::uint64_t bits = present[w]; bits != 0; bits &= bits - 1) {
                const Index i = byKey[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))];
                rank_[o][i] = static_cast<Index>(at);
                order_[o][at++] = i;
            }
        }
    }
    return true;
}

// The loose records in an order.
void Packed::Gather(Order order) {
    int kept = 0;
    const Index* from = order_[order];
    for (Mask bits = looseIn_[order]; bits != 0; bits &= bits - 1)
        list_[kept++] = from[__builtin_ctzll(bits)];
    listSize_ = kept;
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

bool Packed::Intact(const Meld& m) const {
    if (m.size == 0) return false;
    const PerId id = per_[m.at[0]];
    if (id == 0) return false;
    for (int j = 1; j < m.size; ++j) {
        if (per_[m.at[j]] != id) return false;
    }
    return true;
}

int Packed::Sum(const Meld& m) const {
    int total = 0;
    for (int j = 0; j < m.size; ++j) total += value_[m.at[j]];
    return total;
}

// ------------------------------------------------------------ runs and sets blocks

void Packed::Runs(bool minper, bool reverse) {
    if (listSize_ == 0) return;
    const int step = reverse ? -1 : 1;
    Index chain[kMaxTiles];
    int length = 0;
    TileType colour = colour_[list_[0]];
    for (int p = 0; p < listSize_; ++p) {
        const Index r = list_[p];
        const bool more = p + 1 < listSize_;
        const Index n = more ? list_[p + 1] : r;
        if (more && colour_[n] == colour && !okey_[n] && value_[n] == value_[r] + step) {
            if (length == 0) chain[length++] = r;
            if (!(minper && length >= 3)) chain[length++] = n;
        } else if (more && colour_[n] == colour && value_[n] == value_[r]) {
            // The other copy of the tile: the chain goes on without it.
        } else {
            if (length >= 3) {
                Mark(chain, length, PerType::CONSECUTIVE, false);
                AddMeld(chain, length);
            }
            length = 0;
            if (more) colour = colour_[n];
        }
    }
}

void Packed::Sets() {
    Index group[4];
    int size = 0;
    for (int p = 0; p < listSize_; ++p) {
        const Index r = list_[p];
        if (!Loose(r)) continue;
        const bool more = p + 1 < listSize_;
        const Index n = more ? list_[p + 1] : r;
        if (more && value_[n] == value_[r]) {
            if (size == 0) group[size++] = r;
            bool colourTaken = false;
            for (int j = 0; j < size; ++j) colourTaken |= colour_[group[j]] == colour_[n];
            if (!colourTaken && size < 3) group[size++] = n;
        } else {
            if (size == 3) {
                Mark(group, 3, PerType::EQUAL_NUMBERS, false);
                AddMeld(group, 3);
            }
            size = 0;
        }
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
    c.okeyValue = 0;
    c.between = false;
    c.locked = false;
    return &c;
}

void Packed::Total(Candidate& c) const {
    if (c.size < 2) {
        c.total = 0;
        return;
    }
    if (c.between) {
        bool found = false;
        for (int j = 1; j < c.size; ++j) {
            if (value_[c.at[j]] != value_[c.at[j - 1]] + 1) {
                c.okeyIndex = j;
                c.okeyValue = value_[c.at[j]] - 1;
                found = true;
            }
        }
        if (!found) c.okeyValue = 0;
    } else {
        c.okeyIndex = c.size;
        if (c.type == PerType::CONSECUTIVE) {
            if (value_[c.at[c.size - 1]] == 13) {
                c.okeyIndex = 0;
                c.okeyValue = value_[c.at[0]] - 1;
            } else {
                c.okeyValue = value_[c.at[c.size - 1]] + 1;
            }
        } else {
            c.okeyValue = value_[c.at[0]];
        }
    }
    int total = c.okeyValue;
    for (int j = 0; j < c.size; ++j) total += value_[c.at[j]];
    c.total = total;
}

// Run candidates over the list in the runs order; the last `okeyCount_`
// records take no part.
void Packed::RunCandidates() {
    const int taking = std::clamp(listSize_ - okeyCount_, 0, listSize_);
    Candidate* cur = AddCandidate(PerType::CONSECUTIVE);
    bool gap = false;
    for (int p = 0; p < taking && cur != nullptr; ++p) {
        const Index r = list_[p];
        if (cur->size == kMeldRoom) {
            full_ = true;
            return;
        }
        cur->at[cur->size++] = r;
        if (p == taking - 1) {
            Total(*cur);
            break;
        }
        const Index n = list_[p + 1];
        if (colour_[n] != colour_[r]) {
            Total(*cur);
            cur = AddCandidate(PerType::CONSECUTIVE);
            gap = false;
            continue;
        }
        if (value_[n] == value_[r]) {
            --cur->size;  // its copy follows
            continue;
        }
        if (value_[n] == value_[r] + 1) continue;
        if (value_[n] == value_[r] + 2 && !gap) {
            gap = true;
            cur->between = true;
            continue;
        }
        Total(*cur);
        cur = AddCandidate(PerType::CONSECUTIVE);
        if (cur == nullptr) return;
        if (p > 0 && value_[list_[p - 1]] == value_[r] - 1) cur->at[cur->size++] = list_[p - 1];
        cur->at[cur->size++] = r;
        const bool twoUp = value_[n] == value_[r] + 2;
        cur->between = twoUp;
        gap = twoUp;
        if (!twoUp) cur = AddCandidate(PerType::CONSECUTIVE);
    }
}

// Set candidates over the list in the order okeys last, value, colour.
void Packed::SetCandidates() {
    const int taking = std::clamp(listSize_ - okeyCount_, 0, listSize_);
    for (int p = 0; p + 1 < taking; ++p) {
        const Index a = list_[p];
        const Index b = list_[p + 1];
        if (value_[a] == value_[b] && colour_[a] != colour_[b]) {
            Candidate* c = AddCandidate(PerType::EQUAL_NUMBERS);
            if (c == nullptr) return;
            c->at[0] = a;
            c->at[1] = b;
            c->size = 2;
            Total(*c);
        }
    }
}

bool Packed::OneColour(const Candidate& c) const {
    for (int j = 1; j < c.size; ++j) {
        if (colour_[c.at[j]] != colour_[c.at[0]]) return false;
    }
    return true;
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
    for (int p = 0; p < listSize_; ++p) okeys += okey_[list_[p]] ? 1 : 0;
    okeyCount_ = okeys;
    if (okeys == 0) return;
    candCount_ = 0;
    RunCandidates();  // run candidates first, then sets
    // The okey used is the last of the list with okeys last.
    const Index okey = list_[listSize_ - 1];
    Gather(VALUE_COLOUR);
    SetCandidates();
    if (full_) return;

    // The candidates by total, highest first, in their order where totals
    // are equal: each pick is the next one in that order.
    int lastTotal = 0;
    int lastAt = -1;
    for (;;) {
        int at = -1;
        for (int k = 0; k < candCount_; ++k) {
            const int t = cands_[k].total;
            if (lastAt >= 0 && (t > lastTotal || (t == lastTotal && k <= lastAt))) continue;
            if (at < 0 || t > cands_[at].total) at = k;
        }
        if (at < 0) return;
        lastTotal = cands_[at].total;
        lastAt = at;
        Candidate& c = cands_[at];
        // From the first empty candidate on, none can take the okey.
        if (c.total <= 0 || c.size < 2) return;
        const int place = Place(c);
        int value = 0;
        if (c.type == PerType::CONSECUTIVE) {
            if (!OneColour(c)) continue;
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

void Packed::Remainings(bool withOkey) {
    // Joining a meld keeps it whole, so what counts is known for the step;
    // a meld stays sorted by value as records join it at its ends, so it is
    // sorted once, at the first visit.
    bool counts[kMaxMelds];
    for (int k = 0; k < meldCount_; ++k) {
        counts[k] = Intact(melds_[k]);
        if (!counts[k] || listSize_ == 0) continue;
        Meld& m = melds_[k];
        for (int j = 1; j < m.size; ++j) {
            const Index x = m.at[j];
            int i = j;
            while (i > 0 && value_[x] < value_[m.at[i - 1]]) {
                m.at[i] = m.at[i - 1];
                --i;
            }
            m.at[i] = x;
        }
    }
    OkeyPlace places[kMaxMelds];
    for (int p = 0; p < listSize_; ++p) {
        const Index r = list_[p];
        // A record that is no okey only looks for a meld to join; an okey
        // only gathers the melds it could go to, and only when okeys are
        // placed.
        if (okey_[r]) {
            if (!withOkey) continue;
            int count = 0;
            for (int k = 0; k < meldCount_; ++k) {
                const Meld& m = melds_[k];
                if (!counts[k] || m.size < 2) continue;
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
            int lastValue = 0;
            int lastAt = -1;
            for (;;) {
                int at = -1;
                for (int j = 0; j < count; ++j) {
                    const int v = places[j].okeyValue;
                    if (lastAt >= 0 && (v > lastValue || (v == lastValue && j <= lastAt))) continue;
                    if (at < 0 || v > places[at].okeyValue) at = j;
                }
                if (at < 0) break;
                lastValue = places[at].okeyValue;
                lastAt = at;
                Meld& m = melds_[places[at].meld];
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
            continue;
        }
        for (int k = 0; k < meldCount_; ++k) {
            if (!counts[k]) continue;
            Meld& m = melds_[k];
            const Index first = m.at[0];
            int where = -1;  // 0 in front, 1 at the end
            PerType kind = PerType::CONSECUTIVE;
            if (group_[first] == PerType::EQUAL_NUMBERS) {
                if (value_[r] == value_[first] && m.size == 3) {
                    bool colourTaken = false;
                    for (int j = 0; j < m.size; ++j) colourTaken |= colour_[m.at[j]] == colour_[r];
                    if (!colourTaken) {
                        where = 1;
                        kind = PerType::EQUAL_NUMBERS;
                    }
                }
            } else if (colour_[r] == colour_[first] && !okey_[first]) {
                if (value_[r] == value_[m.at[m.size - 1]] + 1) {
                    where = 1;
                } else if (value_[r] == value_[first] - 1) {
                    where = 0;
                }
            }
            if (where < 0) continue;
            if (m.size == kMeldRoom) {
                full_ = true;
                return;
            }
            group_[r] = kind;
            per_[r] = per_[first];
            Take(r);
            if (where == 0) {
                std::copy_backward(m.at, m.at + m.size, m.at + m.size + 1);
                m.at[0] = r;
            } else {
                m.at[m.size] = r;
            }
            ++m.size;
            break;
        }
    }
}

// ------------------------------------------------------------ breaking a meld for a better one

void Packed::BetterSet() {
    candCount_ = 0;
    for (int p = 0; p + 1 < listSize_; ++p) {
        const Index a = list_[p];
        const Index b = list_[p + 1];
        if (!okey_[a] && value_[b] == value_[a] && colour_[b] != colour_[a]) {
            Candidate* c = AddCandidate(PerType::EQUAL_NUMBERS);
            if (c == nullptr) return;
            c->at[0] = a;
            c->at[1] = b;
            c->size = 2;
            c->total = 3 * value_[a];
        }
    }
    if (candCount_ == 0) return;
    for (int k = 0; k < meldCount_; ++k) {
        Meld& m = melds_[k];
        if (!Intact(m)) continue;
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
        if (!Intact(m)) continue;
        const int meldTotal = Sum(m);
        for (int j = 0; j < candCount_; ++j) {
            Candidate& c = cands_[j];
            if (c.locked || c.size < 2 || !(c.total >= meldTotal)) continue;
            // A candidate whose tiles an earlier rebuild took is gone; one
            // that would need a number outside 1 to 13 takes nothing.
            if (!AllLoose(c) || !OneColour(c)) continue;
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

// One case from a clean start; the order the caller's list is left in.
Order Packed::RunCase(const search_cases::Case& c) {
    for (int i = 0; i < n_; ++i) {
        per_[i] = 0;
        group_[i] = PerType::NONE;
        if (okey_[i]) value_[i] = 0;
    }
    loose_ = all_;
    for (Mask& m : looseIn_) m = all_;
    meldCount_ = 0;
    perID_ = 0;
    // The start of a case sorts the caller's list; a step given that list
    // itself sorts it again.
    Order records = AFTER_CLEAR;
    for (int s = 0; s < c.size && !full_; ++s) {
        const Step& step = c.steps[s];
        const Order order = ListOrder(step);
        if (step.callersList) records = order;
        Gather(order);
        switch (step.op) {
            case Op::CB: Runs(step.first, step.second); break;
            case Op::SN: Sets(); break;
            case Op::PO: OkeyMeld(); break;
            case Op::PR: Remainings(step.first); break;
            case Op::BS: BetterSet(); break;
            case Op::BC: BetterRun(); break;
        }
    }
    return records;
}

bool Packed::Run(Outcome& out) {
    // The first case starts from the caller's order; its first step sorts
    // the whole list again, so that order never shows.
    static_assert(search_cases::kCases[0].steps[0].callersList);
    out.size = n_;
    Order bestOrder = AFTER_CLEAR;
    bool haveBest = false;
    for (const search_cases::Case& c : search_cases::kCases) {
        const Order records = RunCase(c);
        if (full_) return false;
        int total = 0;
        int looseCount = 0;
        int looseTotal = 0;
        for (int i = 0; i < n_; ++i) {
            const int loose = static_cast<int>((loose_ >> i) & 1u);
            looseCount += loose;
            looseTotal += loose * value_[i];
            total += (1 - loose) * value_[i];
        }
        const bool noRem = looseCount == 0;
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
    // case left the caller's list in.
    std::uint64_t textKey[kMaxTiles];
    for (int i = 0; i < n_; ++i) textKey[i] = TextOrder(out.per[static_cast<std::size_t>(i)]);
    auto before = [&](Index a, Index b) {
        if (textKey[a] != textKey[b]) return textKey[a] < textKey[b];
        return out.value[a] < out.value[b];
    };
    Index* order = out.order.data();
    for (int j = 0; j < n_; ++j) order[j] = order_[bestOrder][j];
    for (int j = 1; j < n_; ++j) {
        const Index x = order[j];
        int i = j;
        while (i > 0 && before(x, order[i - 1])) {
            order[i] = order[i - 1];
            --i;
        }
        order[i] = x;
    }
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
