/*
 * Arranges a hand into runs and sets by trying fixed sequences of steps and keeping the best
 * result. SetTempNumbers prepares the working records once; each case then clears them and runs
 * its steps, which claim loose records by writing a meld identity into them. currentPers holds the
 * melds of the running case, so that later steps can extend or break them. The public entry points
 * ask the packed search first and fall back to the search on records when it does not take the
 * hand. The chosen records are finally grouped into melds of new tiles and loose tiles.
 */
#include "rules/sort_helper.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "rules/packed_search.hpp"
#include "rules/search_cases.hpp"

namespace {

constexpr std::string_view kNone = SortHelper::NONE_PER;

// Meld identities are short texts compared very often. Texts of up to 8
// characters are packed into a number whose order is their text order;
// longer ones (never made by the search) compare as text.
constexpr std::uint64_t kLongPer = ~0ull;

// The first character goes into the highest byte and missing ones count as zero, so a text sorts
// before its own extensions: "a_1", "a_10", "a_2". Every text of more than 8 characters gets the
// same key, so that key tells neither order nor equality.
constexpr std::uint64_t PerKey(std::string_view text) {
    if (text.size() > 8) return kLongPer;
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

constexpr std::uint64_t kNoneKey = PerKey(SortHelper::NONE_PER);

// Writes text and key together, since the search compares keys while the results carry the text.
// An equal short key means the text is the same already and need not be copied; the key for long
// texts proves nothing, so there the text is written regardless.
void SetPer(CardModel* r, const std::string& id, std::uint64_t key) {
    if (key == kLongPer || r->perKey != key) r->per = id;
    r->perKey = key;
}

void SetPer(CardModel* r, const CardModel* from) { SetPer(r, from->per, from->perKey); }

// Reads the key alone, so it can be relied on only after SetTempNumbers has set the keys.
bool IsLoose(const CardModel* r) { return r->perKey == kNoneKey; }

bool SamePer(const CardModel* a, const CardModel* b) {
    return a->perKey == b->perKey && (a->perKey != kLongPer || a->per == b->per);
}

// One long identity is enough to make the keys useless for ordering, so both texts are compared.
bool PerBefore(const CardModel* a, const CardModel* b) {
    if (a->perKey != kLongPer && b->perKey != kLongPer) return a->perKey < b->perKey;
    return a->per < b->per;
}

void SetLoose(CardModel* r) {
    if (r->perKey == kNoneKey) return;
    r->per = SortHelper::NONE_PER;
    r->perKey = kNoneKey;
}

// "a_12", "b_3": a prefix and the counter in decimal.
std::string MeldId(char prefix, int counter) {
    // An int takes at most 11 characters, so prefix, underscore and number fit into 16. Up to
    // 999999 the identity stays within the 8 characters of a packed key.
    char text[16] = {prefix, '_'};
    const auto end = std::to_chars(text + 2, text + sizeof text, counter).ptr;
    return std::string(text, end);
}

int Colour(const CardModel* r) { return static_cast<int>(r->tempType); }
bool InNumbers(int v) { return v >= 1 && v <= 13; }

// Every sort of the search is stable. The lists hold at most a hand, so an
// insertion sort does it without taking memory.
template <class T, class Less>
void StableSort(std::vector<T>& v, Less less) {
    // The work of an insertion sort grows with the square of the length, so longer lists go to the
    // library.
    if (v.size() > 48) {
        std::stable_sort(v.begin(), v.end(), less);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i) {
        // The strict comparison keeps equal elements in their order, here and in the loop below.
        // Changing it to "not greater" would break every sort that builds on an earlier one.
        if (!less(v[i], v[i - 1])) continue;
        T x = std::move(v[i]);
        std::size_t j = i;
        do {
            v[j] = std::move(v[j - 1]);
            --j;
        } while (j > 0 && less(x, v[j - 1]));
        v[j] = std::move(x);
    }
}

// The record sorts compare two numbers in turn, made from the keys once per
// record; a signed field keeps its order as an unsigned number this way.
constexpr std::uint64_t U(int v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

// hi decides and lo breaks its ties; records equal in both keep their order.
struct SortKey {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
};

// Sorts the pointers by keys read once at the start; the records themselves are not touched. Up to
// 64 items lie on the stack.
template <class MakeKey>
void KeyedStableSort(CardList& list, MakeKey makeKey) {
    struct Keyed {
        SortKey key;
        CardModel* record;
    };
    const std::size_t n = list.size();
    if (n < 2) return;
    constexpr std::size_t kInline = 64;
    Keyed inlineItems[kInline];
    std::vector<Keyed> heapItems;
    Keyed* items = inlineItems;
    if (n > kInline) {
        heapItems.resize(n);
        items = heapItems.data();
    }
    for (std::size_t i = 0; i < n; ++i) items[i] = {makeKey(list[i]), list[i]};
    auto less = [](const Keyed& a, const Keyed& b) {
        return a.key.hi != b.key.hi ? a.key.hi < b.key.hi : a.key.lo < b.key.lo;
    };
    if (n > kInline) {
        std::stable_sort(items, items + n, less);
    } else {
        for (std::size_t i = 1; i < n; ++i) {
            if (!less(items[i], items[i - 1])) continue;
            const Keyed x = items[i];
            std::size_t j = i;
            do {
                items[j] = items[j - 1];
                --j;
            } while (j > 0 && less(x, items[j - 1]));
            items[j] = x;
        }
    }
    for (std::size_t i = 0; i < n; ++i) list[i] = items[i].record;
}

// Most sorts see small fields (colours, numbers 0 to 14, buckets): then the
// keys and the record's place fit one number, and a plain sort of those
// numbers is the stable sort. A field outside its room sets a bit in `bad`
// and the sort takes the general way.
inline std::uint64_t Colour8(const CardModel* r, unsigned& bad) {
    // Colours from -1 to 254 fit. The sum is unsigned, so anything lower wraps to a huge number
    // and sets a high bit just as a too large one does.
    const auto f = static_cast<unsigned>(Colour(r)) + 1u;
    bad |= f >> 8;
    return f & 0xFFu;
}
inline std::uint64_t Value16(int v, unsigned& bad) {
    // Numbers from -32768 to 32767 become 0 to 65535 in the same order; an okey's 0 becomes 32768.
    const auto f = static_cast<unsigned>(v) + 32768u;
    bad |= f >> 16;
    return f & 0xFFFFu;
}
inline std::uint64_t Bucket8(const CardModel* r, unsigned& bad) {
    const auto f = static_cast<unsigned>(r->bucket) + 128u;
    bad |= f >> 8;
    return f & 0xFFu;
}

// The two key makers must describe the same order, because the length of the list and the size of
// the fields decide which one is used.
template <class Packed, class Wide>
void SortRecords(CardList& list, Packed packed, Wide wide) {
    const std::size_t n = list.size();
    if (n < 2) return;
    constexpr std::size_t kMax = 64;  // the place takes the low 6 bits
    if (n <= kMax) {
        std::uint64_t keys[kMax];
        unsigned bad = 0;
        bool sorted = true;
        for (std::size_t i = 0; i < n; ++i) {
            // With the place in the low bits no two keys are equal, and ties fall in list order.
            // The packed part has to stay below 58 bits to survive the shift; the widest one made
            // here uses 33.
            keys[i] = (packed(list[i], bad) << 6) | i;
            if (i > 0 && keys[i] < keys[i - 1]) sorted = false;
        }
        // This can be judged only after all records are read, since one field out of its room
        // spoils the comparison. The keys and the sorted flag are then dropped together.
        if (bad == 0) {
            if (sorted) return;
            for (std::size_t i = 1; i < n; ++i) {
                const std::uint64_t x = keys[i];
                std::size_t j = i;
                while (j > 0 && x < keys[j - 1]) {
                    keys[j] = keys[j - 1];
                    --j;
                }
                keys[j] = x;
            }
            // The old order is copied first, because the list is overwritten while it is read. The
            // low 6 bits of each key tell where its record stood.
            CardModel* before[kMax];
            std::copy(list.begin(), list.end(), before);
            for (std::size_t i = 0; i < n; ++i) list[i] = before[keys[i] & 63u];
            return;
        }
    }
    KeyedStableSort(list, wide);
}

// Okeys last, then colour, then value (falling with `reverse`), then bucket.
void SortOkeyColourValueBucket(CardList& list, bool reverse) {
    SortRecords(
        list,
        [reverse](const CardModel* r, unsigned& bad) {
            std::uint64_t value = Value16(r->tempNumber, bad);
            // Subtracting turns the order of the values round without touching the other fields: 5
            // becomes 32762 and 6 becomes 32761, so the 6 comes first. Colour and bucket still
            // rise.
            if (reverse) value = 0xFFFFu - value;
            return (std::uint64_t{r->okey} << 32) | (Colour8(r, bad) << 24) | (value << 8) | Bucket8(r, bad);
        },
        [reverse](const CardModel* r) {
            const std::uint64_t value = reverse ? 0xFFFFFFFFull - U(r->tempNumber) : U(r->tempNumber);
            return SortKey{(std::uint64_t{r->okey} << 32) | U(Colour(r)), (value << 32) | U(r->bucket)};
        });
}

// Okeys last, then value, then colour.
void SortOkeyValueColour(CardList& list) {
    SortRecords(
        list,
        [](const CardModel* r, unsigned& bad) {
            // The okey flag sits above the value. Without it an unplaced okey, whose number is 0,
            // would come before all tiles.
            return (std::uint64_t{r->okey} << 24) | (Value16(r->tempNumber, bad) << 8) | Colour8(r, bad);
        },
        [](const CardModel* r) { return SortKey{(std::uint64_t{r->okey} << 32) | U(r->tempNumber), U(Colour(r))}; });
}

void SortOkeysLast(CardList& list) {
    SortRecords(
        list, [](const CardModel* r, unsigned&) { return std::uint64_t{r->okey}; },
        [](const CardModel* r) { return SortKey{std::uint64_t{r->okey}, 0}; });
}

// Okeys are sorted by the number they stand for at the moment, so in a meld an okey standing for 6
// lies between the 5 and the 7.
void SortByValue(CardList& list) {
    SortRecords(
        list, [](const CardModel* r, unsigned& bad) { return Value16(r->tempNumber, bad); },
        [](const CardModel* r) { return SortKey{U(r->tempNumber), 0}; });
}

void SortByValueColour(CardList& list) {
    SortRecords(
        list, [](const CardModel* r, unsigned& bad) { return (Value16(r->tempNumber, bad) << 8) | Colour8(r, bad); },
        [](const CardModel* r) { return SortKey{(U(r->tempNumber) << 32) | U(Colour(r)), 0}; });
}

bool AnyLongPer(const CardList& list) {
    return std::any_of(list.begin(), list.end(), [](const CardModel* r) { return r->perKey == kLongPer; });
}

// By meld identity as text, then by `second`; `packedSecond` is the same
// order in a packed key, used when all identities are the same.
template <class Second, class PackedSecond>
void SortByPerThen(CardList& list, Second second, PackedSecond packedSecond) {
    // On an empty list the test is true without reading front(). Equal keys mean one identity only
    // if they are short, hence the second condition below. The steps of a case pass loose records,
    // so this quick way is the one they take.
    const bool onePer = std::all_of(list.begin(), list.end(), [&](const CardModel* r) { return r->perKey == list.front()->perKey; });
    if (onePer && !AnyLongPer(list)) {
        SortRecords(list, packedSecond, [&](const CardModel* r) { return SortKey{second(r), 0}; });
        return;
    }
    if (AnyLongPer(list)) {
        // Long identities have to be compared as texts, which the number keys of the other sorts
        // cannot do.
        StableSort(list, [&](const CardModel* a, const CardModel* b) {
            if (!SamePer(a, b)) return PerBefore(a, b);
            return second(a) < second(b);
        });
        return;
    }
    KeyedStableSort(list, [&](const CardModel* r) { return SortKey{r->perKey, second(r)}; });
}

// The loose records of `from`, in its order, into `out`. Which records are
// loose follows the hand, not a pattern a branch could learn, and every step
// of every case does this: each record is written, and the count moves only
// for a loose one.
void GatherLoose(const CardList& from, CardList& out) {
    // The copy gives `out` its full length, so writing at `kept` stays in range: it is at most the
    // number of records read so far. `from` and `out` must be different lists.
    out.assign(from.begin(), from.end());
    std::size_t kept = 0;
    for (CardModel* r : from) {
        out[kept] = r;
        kept += IsLoose(r) ? 1 : 0;
    }
    // A record that is not loose was written as well, but the next one took its place or it is cut
    // off here.
    out.resize(kept);
}

bool AllLoose(const CardList& records) {
    return std::all_of(records.begin(), records.end(), IsLoose);
}

// Needed because a run candidate may take over a preceding record by its number alone. An empty
// list counts as one colour.
bool OneColour(const CardList& records) {
    for (const CardModel* r : records) {
        if (r->tempType != records.front()->tempType) return false;
    }
    return true;
}

// The number the missing tile of a run candidate stands for.
int MissingRunValue(const PossiblePer& c, std::size_t at) {
    // For R5 R7 with the gap at 1 this gives 6, for R6 R7 at 0 it gives 5. The result may be 0 or
    // 14, so callers check it with InNumbers. The candidate must hold at least one record.
    if (at == 0) return c.cards.front()->tempNumber - 1;
    return c.cards[at - 1]->tempNumber + 1;
}

// The place may equal the number of records, which means at the end; clamping keeps the insert
// position within the list.
std::size_t InsertPlace(const PossiblePer& c) {
    return static_cast<std::size_t>(std::clamp(c.okeyIndex, 0, static_cast<int>(c.cards.size())));
}

// A result without loose records beats any total; then the higher total wins, then the smaller sum
// left loose. Equal results give false in both directions, which lets the earlier case stand.
bool Better(const PerAlignCases& a, const PerAlignCases& b) {
    if (a.noRem != b.noRem) return a.noRem;
    if (a.total != b.total) return a.total > b.total;
    return a.remCardsTotal < b.remCardsTotal;
}

}  // namespace

// ------------------------------------------------------------ records

void SortHelper::SetTempNumbers(const CardList& records, const CardModel& okey) {
    okeyCount = 0;
    for (CardModel* r : records) {
        r->okey = false;
        // False okeys are handled first: they take the okey's face and would otherwise be counted
        // as okeys themselves.
        if (r->type == TileType::FALSE_OKEY) {
            r->tempNumber = okey.number;
            r->tempType = okey.type;
        } else {
            r->tempNumber = r->number;
            r->tempType = r->type;
            if (r->number == okey.number && r->type == okey.type) {
                r->okey = true;
                // Zero marks an okey that stands for nothing yet, and adds nothing to totals. Its
                // tempType stays its own colour, even after it joins a meld of another colour.
                r->tempNumber = 0;
                ++okeyCount;
            }
        }
    }
    // From here on the search keeps perKey with per.
    for (CardModel* r : records) {
        r->persize = 0;
        r->per = SortHelper::NONE_PER;
        r->perKey = kNoneKey;
    }
}

// Lets records go, both for the whole hand at the start of a case and for a single meld that is
// being broken.
void SortHelper::ClearCards(const CardList& records) {
    for (CardModel* r : records) {
        r->perjump = false;
        r->persize = 1;
        SetLoose(r);
        r->perGroup = PerType::NONE;
        // An okey forgets the number it stood for; a plain tile keeps the one SetTempNumbers gave
        // it.
        r->tempNumber = r->okey ? 0 : r->tempNumber;
    }
}

void SortHelper::Clear(CardList& records) {
    // This comes before the sort, which reads the numbers: the okeys are back at 0 and so go to
    // the front.
    ClearCards(records);
    SortByValueColour(records);
    StartCase();
}

void SortHelper::StartCase() {
    for (auto& m : currentPers) {
        m.clear();
        // The emptied lists keep their memory for the melds of the next case; TakeList hands them
        // out again.
        spareLists_.push_back(std::move(m));
    }
    currentPers.clear();
    // Identities start anew with each case, so they compare only within one case.
    perID = 0;
}

// The list is empty either way: a spare one was cleared when it was put aside.
CardList SortHelper::TakeList() {
    if (spareLists_.empty()) return {};
    CardList list = std::move(spareLists_.back());
    spareLists_.pop_back();
    return list;
}

// Slots beyond `size` are reused with their memory, so each field is reset; one left out would
// carry over from an older candidate. The reference holds until the next Add, which may move the
// items.
PossiblePer& SortHelper::CandidateBuffer::Add(PerType kind) {
    if (size == items.size()) items.emplace_back();
    PossiblePer& c = items[size++];
    c.total = 0;
    c.cards.clear();
    c.pertype = kind;
    c.okeyIndex = 0;
    c.between = false;
    c.okeyValue = 0;
    c.okeyPerIndex = 0;
    c.locked = false;
    return c;
}

// Gives indexes, highest total first, and leaves the candidates where they are. Equal totals keep
// the order in which the candidates were made. The result lives in order_, which the next use
// overwrites.
const std::vector<std::size_t>& SortHelper::ByTotal(const CandidateBuffer& cands) {
    order_.resize(cands.size);
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    StableSort(order_, [&](std::size_t a, std::size_t b) { return cands.items[a].total > cands.items[b].total; });
    return order_;
}

CardList SortHelper::GetCardsBelongToNoPer(const CardList& records) {
    CardList loose;
    loose.reserve(records.size());
    for (CardModel* r : records) {
        if (IsLoose(r)) loose.push_back(r);
    }
    return loose;
}

int SortHelper::GetCardsTotal(const CardList& records) {
    int total = 0;
    for (const CardModel* r : records) total += r->tempNumber;
    return total;
}

// Counts records in melds only, an okey with the number it stands for. GetCardsTotal above counts
// every record it is given.
int SortHelper::GetTotal(const CardList& records) {
    int total = 0;
    for (const CardModel* r : records) total += IsLoose(r) ? 0 : r->tempNumber;
    return total;
}

// FindPerForOkey draws from the same counter with its own prefix, so identities do not repeat
// within a case: a_1, a_2, b_3.
std::string SortHelper::GeneratePerID() {
    ++perID;
    return MeldId('a', perID);
}

// The positions refer to the present order of `records`, so the list must not be sorted between
// collecting them and this call. Writing the identity ends the looseness of the records, and the
// new meld is put into currentPers for the later steps.
void SortHelper::AddPerFromArray(const CardList& records, const std::vector<int>& positions, PerType kind) {
    const std::string id = GeneratePerID();
    const std::uint64_t key = PerKey(id);
    CardList meld = TakeList();
    for (std::size_t k = 0; k < positions.size(); ++k) {
        CardModel* r = records[static_cast<std::size_t>(positions[k])];
        SetPer(r, id, key);
        // Marks the last record of the meld, and clears the mark on the others.
        r->perjump = k + 1 == positions.size();
        r->persize = static_cast<int>(positions.size());
        r->perGroup = kind;
        meld.push_back(r);
    }
    currentPers.push_back(std::move(meld));
}

// Unlike AddPerFromArray this does not touch currentPers. Its callers are walking through that
// list and put the new meld in the place of the broken one themselves; growing the list there
// would invalidate their reference.
void SortHelper::AddPerArray(const CardList& records, PerType kind) {
    const std::string id = GeneratePerID();
    const std::uint64_t key = PerKey(id);
    for (std::size_t k = 0; k < records.size(); ++k) {
        CardModel* r = records[k];
        SetPer(r, id, key);
        r->perjump = k + 1 == records.size();
        r->persize = static_cast<int>(records.size());
        r->perGroup = kind;
    }
}

// Compares the working colour, so a false okey counts with the okey's colour.
bool SortHelper::isSameType(const CardList& records, const CardModel& record) {
    return std::any_of(records.begin(), records.end(),
                       [&](const CardModel* r) { return r->tempType == record.tempType; });
}

// A meld is whole when all its records still carry one identity. A loose first record or an empty
// list means there is no meld to extend or break.
bool SortHelper::IsIntactPer(const CardList& meld) {
    if (meld.empty() || IsLoose(meld.front())) return false;
    return std::all_of(meld.begin(), meld.end(), [&](const CardModel* r) { return SamePer(r, meld.front()); });
}

// ------------------------------------------------------------ runs and sets blocks

void SortHelper::FindConsecutiveBlock(CardList& list, bool minper, bool reverse) {
    // Afterwards each colour lies together, its numbers run in the direction wanted, copies are
    // neighbours and the okeys are at the end. Whether the records are loose is not checked, so
    // the caller must pass loose ones.
    SortOkeyColourValueBucket(list, reverse);
    if (list.empty()) return;
    const int step = reverse ? -1 : 1;
    std::vector<int>& chain = positions_;
    chain.clear();
    TileType colour = list.front()->tempType;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CardModel* r = list[i];
        const CardModel* n = i + 1 < list.size() ? list[i + 1] : nullptr;
        // The okey check matters when falling: an okey's 0 would otherwise follow a 1 of its
        // colour.
        if (n && n->tempType == colour && !n->okey && n->tempNumber == r->tempNumber + step) {
            if (chain.empty()) chain.push_back(static_cast<int>(i));
            // With minper the chain stops at three but is not closed: from 5 6 7 8 9 10 it takes 5
            // 6 7, and 8 9 10 stay loose. A further step of this kind can then make a run of them.
            if (!(minper && chain.size() >= 3)) chain.push_back(static_cast<int>(i + 1));
        } else if (n && n->tempType == colour && n->tempNumber == r->tempNumber) {
            // The other copy of the tile: the chain goes on without it.
        } else {
            // The end of the list comes here too, as there is no next record, so the last chain is
            // closed like the others.
            if (chain.size() >= 3) AddPerFromArray(list, chain, PerType::CONSECUTIVE);
            chain.clear();
            if (n) colour = n->tempType;
        }
    }
}

void SortHelper::FindSameNumberBlock(CardList& list) {
    // Equal numbers become neighbours, and the bucket decides which of two copies comes first.
    SortByPerThen(
        list, [](const CardModel* r) { return (U(r->tempNumber) << 32) | U(r->bucket); },
        [](const CardModel* r, unsigned& bad) { return (Value16(r->tempNumber, bad) << 8) | Bucket8(r, bad); });
    std::vector<int>& group = positions_;
    group.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CardModel* r = list[i];
        if (!IsLoose(r)) continue;
        const CardModel* n = i + 1 < list.size() ? list[i + 1] : nullptr;
        if (n && n->tempNumber == r->tempNumber) {
            // The first record of a number enters together with its first neighbour; each later
            // one is looked at as the neighbour of the record before it.
            if (group.empty()) group.push_back(static_cast<int>(i));
            const bool colourTaken = std::any_of(group.begin(), group.end(), [&](int at) {
                return list[static_cast<std::size_t>(at)]->tempType == n->tempType;
            });
            // From R5 B5 R5 Y5 the group takes R5, B5 and Y5. Two loose okeys both read 0 but
            // share a colour, so they cannot fill a group. A fourth colour is left loose and may
            // join in FindPerForRemainings.
            if (!colourTaken && group.size() < 3) group.push_back(static_cast<int>(i + 1));
        } else {
            if (group.size() == 3) AddPerFromArray(list, group, PerType::EQUAL_NUMBERS);
            group.clear();
        }
    }
}

// ------------------------------------------------------------ candidates

void SortHelper::FindPossibleTotal(PossiblePer& c) {
    // One record and an okey make no meld; a total of 0 keeps such a candidate out of the choice.
    if (c.cards.size() < 2) {
        c.total = 0;
        return;
    }
    if (c.between) {
        bool found = false;
        for (std::size_t j = 1; j < c.cards.size(); ++j) {
            // Finds the hole inside the run: R5 R7 gives place 1 and value 6, a total of 18. With
            // several holes the last one would count, which is why RunCandidates lets a candidate
            // bridge just one.
            if (c.cards[j]->tempNumber != c.cards[j - 1]->tempNumber + 1) {
                c.okeyIndex = static_cast<int>(j);
                c.okeyValue = c.cards[j]->tempNumber - 1;
                found = true;
            }
        }
        if (!found) c.okeyValue = 0;
    } else {
        c.okeyIndex = static_cast<int>(c.cards.size());
        if (c.pertype == PerType::CONSECUTIVE) {
            // Above 13 there is no number, so the okey goes in front: R12 R13 gives 11 and a total
            // of 36. R5 R6 takes a 7 at the end. A run from 1 to 13 yields 0 here, which the users
            // of the candidate turn away.
            if (c.cards.back()->tempNumber == 13) {
                c.okeyIndex = 0;
                c.okeyValue = c.cards.front()->tempNumber - 1;
            } else {
                c.okeyValue = c.cards.back()->tempNumber + 1;
            }
        } else {
            c.okeyValue = c.cards.front()->tempNumber;
        }
    }
    // This is the score of the meld once the okey is in it, which is what candidates are ranked
    // by.
    c.total = c.okeyValue + GetCardsTotal(c.cards);
}

// Reorders the list it is given, although the method is const. The buffer is local, so its items
// can be moved out.
std::vector<PossiblePer> SortHelper::PossibleConsecutive(CardList& list) const {
    CandidateBuffer out;
    RunCandidates(list, out);
    out.items.resize(out.size);
    return std::move(out.items);
}

std::vector<PossiblePer> SortHelper::PossibleEquals(CardList& list) const {
    CandidateBuffer out;
    SetCandidates(list, out);
    out.items.resize(out.size);
    return std::move(out.items);
}

void SortHelper::RunCandidates(CardList& list, CandidateBuffer& out) const {
    SortOkeyColourValueBucket(list, false);
    // The sort puts okeys last, so leaving out okeyCount records from the end leaves them out. The
    // clamp holds the count within the list if okeyCount does not match it.
    const int taking = std::clamp(static_cast<int>(list.size()) - okeyCount, 0, static_cast<int>(list.size()));
    // One candidate is open from the start, even for an empty list, so users must expect
    // candidates without records.
    out.Add(PerType::CONSECUTIVE);
    bool gap = false;
    for (int i = 0; i < taking; ++i) {
        CardModel* r = list[static_cast<std::size_t>(i)];
        CardModel* p = i > 0 ? list[static_cast<std::size_t>(i - 1)] : nullptr;
        PossiblePer& cur = out.items[out.size - 1];
        cur.cards.push_back(r);
        // The last record closes the open candidate; without this its total would stay 0.
        if (i == taking - 1) {
            FindPossibleTotal(cur);
            break;
        }
        const CardModel* n = list[static_cast<std::size_t>(i + 1)];
        if (n->tempType != r->tempType) {
            FindPossibleTotal(cur);
            out.Add(PerType::CONSECUTIVE);
            gap = false;
            continue;
        }
        if (n->tempNumber == r->tempNumber) {
            // Of two copies the later one stays, as it is the neighbour of whatever follows.
            cur.cards.pop_back();  // its copy follows
            continue;
        }
        if (n->tempNumber == r->tempNumber + 1) continue;
        // The first hole of one number is left for the okey and the candidate goes on: R5 R7 R8
        // becomes one candidate with a total of 5 + 6 + 7 + 8 = 26.
        if (n->tempNumber == r->tempNumber + 2 && !gap) {
            gap = true;
            cur.between = true;
            continue;
        }
        // A second hole or a wider one closes the candidate. The next one starts with the record
        // before the hole, and with the one below that if it is adjacent, so two candidates may
        // share records: R3 R5 R6 R8 gives 3 5 6 and 5 6 8.
        FindPossibleTotal(cur);
        PossiblePer& fresh = out.Add(PerType::CONSECUTIVE);
        if (p && p->tempNumber == r->tempNumber - 1) fresh.cards.push_back(p);
        fresh.cards.push_back(r);
        const bool twoUp = n->tempNumber == r->tempNumber + 2;
        fresh.between = twoUp;
        gap = twoUp;
        // A wider hole cannot be bridged, so the next record begins a candidate of its own. The
        // one opened just above keeps its total of 0.
        if (!twoUp) out.Add(PerType::CONSECUTIVE);
    }
}

void SortHelper::SetCandidates(CardList& list, CandidateBuffer& out) const {
    SortOkeyValueColour(list);
    const int taking = std::clamp(static_cast<int>(list.size()) - okeyCount, 0, static_cast<int>(list.size()));
    for (int i = 0; i + 1 < taking; ++i) {
        CardModel* a = list[static_cast<std::size_t>(i)];
        CardModel* b = list[static_cast<std::size_t>(i + 1)];
        // Neighbours of one number and different colours make a pair, so B5 R5 Y5 would give two
        // pairs that share R5. Two copies of one tile are passed over.
        if (a->tempNumber == b->tempNumber && a->tempType != b->tempType) {
            PossiblePer& c = out.Add(PerType::EQUAL_NUMBERS);
            c.cards.push_back(a);
            c.cards.push_back(b);
            FindPossibleTotal(c);
        }
    }
}

// ------------------------------------------------------------ okeys

void SortHelper::FindPerForOkey(CardList& list) {
    // Counted anew, because earlier steps may have placed okeys; the list holds those still loose.
    okeyCount = static_cast<int>(std::count_if(list.begin(), list.end(), [](const CardModel* r) { return r->okey; }));
    if (okeyCount == 0) return;
    CandidateBuffer& cands = okeyCands_;
    cands.size = 0;
    // The order matters for ties: ByTotal keeps it, so a run goes before a set of the same total.
    RunCandidates(list, cands);  // run candidates first, then sets
    SortOkeysLast(list);
    // There is at least one okey, and okeys are last, so the back is one. It is picked before
    // SetCandidates sorts the list again.
    CardModel* okey = list.back();
    SetCandidates(list, cands);

    for (std::size_t at : ByTotal(cands)) {
        PossiblePer& c = cands.items[at];
        // The candidates are ordered by total; from the first empty one on,
        // none can take the okey.
        if (c.total <= 0 || c.cards.size() < 2) return;
        const std::size_t place = InsertPlace(c);
        int value = 0;
        if (c.pertype == PerType::CONSECUTIVE) {
            if (!OneColour(c.cards)) continue;
            value = MissingRunValue(c, place);
        } else {
            value = c.cards[1]->tempNumber;
        }
        // No okey stands for a number outside 1 to 13 (R1 ... R13 is full).
        if (!InNumbers(value)) continue;
        // For R5 R7 the okey goes in at 1 and stands for 6. Its own colour stays as it was.
        c.cards.insert(c.cards.begin() + static_cast<std::ptrdiff_t>(place), okey);
        okey->tempNumber = value;
        ++perID;
        const std::string id = MeldId('b', perID);
        const std::uint64_t key = PerKey(id);
        for (CardModel* r : c.cards) {
            SetPer(r, id, key);
            r->persize = 3;
            r->perGroup = c.pertype;
        }
        // Keeps the count in step with the okeys still loose, because RunCandidates uses it to
        // leave them out.
        --okeyCount;
        CardList meld = TakeList();
        meld.assign(c.cards.begin(), c.cards.end());
        currentPers.push_back(std::move(meld));
        // One call places one okey. A second okey needs a further step, which is why most cases
        // list this one twice.
        return;
    }
}

// ------------------------------------------------------------ extending melds

void SortHelper::FindPerForRemainings(CardList& list, bool withOkey) {
    // With rising values one pass can lengthen a run several times: 8 and then 9 join 5 6 7. Okeys
    // come last, so plain tiles take their places before an okey does.
    SortOkeyValueColour(list);
    // Joining a meld keeps it whole, so what counts is known for the step.
    std::vector<char>& counts = counts_;
    counts.resize(currentPers.size());
    for (std::size_t k = 0; k < currentPers.size(); ++k) {
        counts[k] = IsIntactPer(currentPers[k]);
        // Every record visits every meld and sorts it by value first; a
        // meld stays sorted as records join it at its ends, so one sort
        // at the first visit is the same.
        // Each visit also marks the first and last records; the joins below
        // keep those marks, so marking at the first visit is the same too.
        if (counts[k] && !list.empty()) {
            CardList& m = currentPers[k];
            SortByValue(m);
            m.front()->perjump = false;
            m.back()->perjump = true;
        }
    }
    CandidateBuffer& cands = remainCands_;
    for (CardModel* r : list) {
        bool placed = false;
        cands.size = 0;
        // A record that is no okey only looks for a meld to join; an okey
        // only gathers candidates, and only when okeys are placed.
        if (r->okey && !withOkey) continue;
        for (std::size_t k = 0; k < currentPers.size() && !placed; ++k) {
            CardList& m = currentPers[k];
            if (!counts[k]) continue;
            if (!r->okey) {
                CardModel* first = m.front();
                if (first->perGroup == PerType::EQUAL_NUMBERS) {
                    // A set takes one more tile of a new colour, and four is its limit.
                    if (r->tempNumber == first->tempNumber && !isSameType(m, *r) && m.size() == 3) {
                        m.back()->perjump = false;
                        r->perjump = true;
                        r->perGroup = PerType::EQUAL_NUMBERS;
                        SetPer(r, first);
                        m.push_back(r);
                        placed = true;
                    }
                } else if (r->tempType == first->tempType && !first->okey) {
                    if (r->tempNumber == m.back()->tempNumber + 1) {
                        r->perjump = true;
                        r->perGroup = PerType::CONSECUTIVE;
                        SetPer(r, first);
                        m.back()->perjump = false;
                        m.push_back(r);
                        placed = true;
                    } else if (r->tempNumber == first->tempNumber - 1) {
                        r->perGroup = PerType::CONSECUTIVE;
                        SetPer(r, first);
                        // The end of the run is unchanged, so the marks for the last record need
                        // no update.
                        m.insert(m.begin(), r);
                        placed = true;
                    }
                }
            }
            // Candidates matter only for an okey; for other records they
            // would be made and dropped.
            if (withOkey && r->okey && m.size() >= 2) {
                // Equal numbers in the first two records tell a set from a run. The index of the
                // meld goes along, because the candidates are visited in another order below.
                PossiblePer& c = cands.Add(m[0]->tempNumber == m[1]->tempNumber ? PerType::EQUAL_NUMBERS
                                                                                 : PerType::CONSECUTIVE);
                c.cards.assign(m.begin(), m.end());
                c.okeyPerIndex = static_cast<int>(k);
                FindPossibleTotal(c);
            }
        }
        if (!(withOkey && r->okey)) continue;
        std::vector<std::size_t>& order = order_;
        order.resize(cands.size);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The okey goes where it stands for the highest number; between equal numbers the earlier
        // meld comes first.
        StableSort(order, [&](std::size_t a, std::size_t b) {
            return cands.items[a].okeyValue > cands.items[b].okeyValue;
        });
        for (std::size_t at : order) {
            const PossiblePer& c = cands.items[at];
            CardList& m = currentPers[static_cast<std::size_t>(c.okeyPerIndex)];
            bool front = false;
            int value = 0;
            if (c.pertype == PerType::EQUAL_NUMBERS) {
                // An unplaced okey reads 0 and so lies below the number of the set. Once it has
                // joined, the set has four records and a second okey passes it by.
                if (m.size() != 3 || !(r->tempNumber < m.front()->tempNumber)) continue;
                value = m.front()->tempNumber;
            } else {
                // A run that ends in 13 grows downwards: 11 12 13 takes the okey in front as a 10.
                front = m.back()->tempNumber == 13;
                value = front ? m.front()->tempNumber - 1 : m.back()->tempNumber + 1;
                // A full run from 1 to 13 takes no okey.
                if (!InNumbers(value)) continue;
            }
            r->tempNumber = value;
            // Identity and kind are read from the meld before the okey enters it; afterwards
            // front() could be the okey itself.
            SetPer(r, m.front());
            r->perGroup = m.front()->perGroup;
            if (front) {
                m.insert(m.begin(), r);
            } else {
                m.back()->perjump = false;
                r->perjump = true;
                m.push_back(r);
            }
            spdlog::error("change 5");
            break;
        }
    }
}

// ------------------------------------------------------------ breaking a meld for a better one

CardModel* SortHelper::AvailableCard(const CardList& meld, const PossiblePer& c) {
    // Looks for a record that stands for the number of the pair in a colour the pair lacks. An
    // okey standing for that number fits too, and among several the last one is taken.
    CardModel* found = nullptr;
    for (CardModel* r : meld) {
        if (r->tempNumber == c.cards.front()->tempNumber && !isSameType(c.cards, *r)) found = r;
    }
    return found;
}

void SortHelper::FindBetterSameNumbers(CardList& list) {
    SortOkeyValueColour(list);
    CandidateBuffer& cands = betterCands_;
    cands.size = 0;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        CardModel* a = list[i];
        CardModel* b = list[i + 1];
        if (!a->okey && b->tempNumber == a->tempNumber && b->tempType != a->tempType) {
            PossiblePer& c = cands.Add(PerType::EQUAL_NUMBERS);
            c.cards.push_back(a);
            c.cards.push_back(b);
            // What the set will score with its third tile, so it can be weighed against the meld
            // to be broken.
            c.total = 3 * a->tempNumber;
        }
    }
    if (cands.size == 0) return;
    for (auto& m : currentPers) {
        if (!IsIntactPer(m)) continue;
        const int meldTotal = GetCardsTotal(m);
        for (std::size_t i = 0; i < cands.size; ++i) {
            PossiblePer& c = cands.items[i];
            // The set has to score strictly more than the meld it breaks. With B4 Y4 loose, R2 R3
            // R4 counts 9 against 12: R4 moves to the set, and R2 and R3 become loose.
            if (c.locked || !(c.total > meldTotal)) continue;
            // A candidate whose tiles an earlier rebuild took is gone.
            if (!AllLoose(c.cards)) continue;
            CardModel* taken = AvailableCard(m, c);
            if (taken == nullptr) continue;
            c.locked = true;
            // The meld must be let go before the set is written. The other way round the record
            // taken over would be made loose again, although it belongs to the new set.
            ClearCards(m);
            // An okey taken out of the meld stands for the set's number.
            if (taken->okey) taken->tempNumber = c.cards.front()->tempNumber;
            c.cards.push_back(taken);
            AddPerArray(c.cards, PerType::EQUAL_NUMBERS);
            // The new set takes the broken meld's place; that place is done.
            m.assign(c.cards.begin(), c.cards.end());
            break;
        }
    }
}

CardModel* SortHelper::AvailableConsecutiveCard(const CardList& meld, const PossiblePer& c) {
    const TileType colour = c.cards.front()->tempType;
    const int missing = MissingRunValue(c, InsertPlace(c));
    CardModel* found = nullptr;
    for (CardModel* r : meld) {
        // Either the very tile that is missing fits, or an okey of another colour, whatever number
        // it stands for now. The last match is taken.
        if ((r->tempType == colour && r->tempNumber == missing) || (r->okey && r->tempType != colour)) found = r;
    }
    return found;
}

void SortHelper::FindBetterConsecutive(CardList& list) {
    CandidateBuffer& cands = betterCands_;
    cands.size = 0;
    RunCandidates(list, cands);
    for (auto& m : currentPers) {
        if (!IsIntactPer(m)) continue;
        const int meldTotal = GetCardsTotal(m);
        for (std::size_t i = 0; i < cands.size; ++i) {
            PossiblePer& c = cands.items[i];
            // Here an equal total is enough, unlike in FindBetterSameNumbers: R5 R7 with a total
            // of 18 may take R6 out of B6 R6 Y6, which also counts 18.
            if (c.locked || c.cards.size() < 2 || !(c.total >= meldTotal)) continue;
            // A candidate whose tiles an earlier rebuild took is gone; one
            // that would need a number outside 1 to 13 takes nothing.
            if (!AllLoose(c.cards) || !OneColour(c.cards)) continue;
            const std::size_t place = InsertPlace(c);
            const int missing = MissingRunValue(c, place);
            if (!InNumbers(missing)) continue;
            CardModel* taken = AvailableConsecutiveCard(m, c);
            if (taken == nullptr) continue;
            c.locked = true;
            ClearCards(m);
            // An okey taken out of the meld stands for the missing number.
            if (taken->okey) taken->tempNumber = missing;
            // Inserted at its place, so the run stays in the order of its numbers.
            c.cards.insert(c.cards.begin() + static_cast<std::ptrdiff_t>(place), taken);
            AddPerArray(c.cards, PerType::CONSECUTIVE);
            // The new run stands in for the broken meld in currentPers, so later steps can extend
            // or break it in turn.
            m.assign(c.cards.begin(), c.cards.end());
            break;
        }
    }
}

// ------------------------------------------------------------ cases and choice

int SortHelper::GetTotalByCase(CardList& records, std::string_view identity) {
    Clear(records);
    const search_cases::Case* chosen = identity.size() == 1 ? search_cases::Find(identity[0]) : nullptr;
    // An unknown identity scores 0, and the records are left cleared and loose.
    if (chosen == nullptr) return 0;
    for (int i = 0; i < chosen->size; ++i) {
        const search_cases::Step& s = chosen->steps[i];
        // Gathered before each step, since the step before may have claimed or released records.
        // The steps then sort this list and leave the order of `records` alone; a step given the
        // caller's list does reorder it.
        if (!s.callersList) GatherLoose(records, loose_);
        CardList& list = s.callersList ? records : loose_;
        switch (s.op) {
            case search_cases::Op::CB: FindConsecutiveBlock(list, s.first, s.second); break;
            case search_cases::Op::SN: FindSameNumberBlock(list); break;
            case search_cases::Op::PO: FindPerForOkey(list); break;
            case search_cases::Op::PR: FindPerForRemainings(list, s.first); break;
            case search_cases::Op::BS: FindBetterSameNumbers(list); break;
            case search_cases::Op::BC: FindBetterConsecutive(list); break;
        }
    }
    return GetTotal(records);
}

// perjump and persize are working marks of the search and are not carried into the result.
CardModel PerAlignCases::Copy(const CardModel& r) {
    CardModel c;
    c.per = r.per;
    c.perKey = r.perKey;
    c.number = r.number;
    c.okey = r.okey;
    c.isFalseOkey = r.isFalseOkey;
    c.tempNumber = r.tempNumber;
    c.tempType = r.tempType;
    c.type = r.type;
    c.bucket = r.bucket;
    c.perGroup = r.perGroup;
    return c;
}

int PerAlignCases::GetTotal(CardList& records, SortHelper& search, std::string_view identity) {
    total = search.GetTotalByCase(records, identity);
    // Copied at once, because the next case run on the same records overwrites their melds.
    cards.clear();
    cards.reserve(records.size());
    for (const CardModel* r : records) cards.push_back(Copy(*r));
    return total;
}

PerAlignCases SortHelper::SearchRecords(const std::vector<CardModel>& hand, const CardModel& okey) {
    SortHelper search;
    // The search writes into its records, so it works on copies and the hand stays as given. The
    // pointers below refer to this vector, which must not grow or shrink from here on.
    std::vector<CardModel> own(hand.begin(), hand.end());
    CardList records;
    records.reserve(own.size());
    for (auto& r : own) records.push_back(&r);
    // Once is enough for all cases: each one starts by clearing the melds and setting the okeys
    // back to 0.
    search.SetTempNumbers(records, okey);

    PerAlignCases best;
    bool haveBest = false;
    for (const char id : CASES) {
        PerAlignCases result;
        result.total = search.GetTotalByCase(records, std::string_view(&id, 1));
        int looseCount = 0;
        // Tiles read from the server may carry any number.
        std::int64_t looseTotal = 0;
        for (const CardModel* r : records) {
            if (!IsLoose(r)) continue;
            ++looseCount;
            // A loose okey reads 0 and adds nothing.
            looseTotal += r->tempNumber;
        }
        result.remCardsTotal = static_cast<int>(
            std::clamp<std::int64_t>(looseTotal, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        result.noRem = looseCount == 0;
        // The results are ranked by a stable order: a later case wins only
        // when it is strictly better, so only then are its records copied.
        if (haveBest && !Better(result, best)) continue;
        haveBest = true;
        best = std::move(result);
        best.cards.reserve(records.size());
        for (const CardModel* r : records) best.cards.push_back(PerAlignCases::Copy(*r));
    }
    // By identity as text, then by value.
    std::stable_sort(best.cards.begin(), best.cards.end(), [](const CardModel& a, const CardModel& b) {
        // As text, "a_10" comes before "a_2". Within a meld the values put each okey at the place
        // it fills, and the grouping into tiles keeps that order.
        if (a.per != b.per) return a.per < b.per;
        return a.tempNumber < b.tempNumber;
    });
    return best;
}

PerAlignCases SortHelper::FindBestCase(const std::vector<CardModel>& hand, const CardModel& okey) const {
    packed_search::Outcome out;
    // False means that the packed search did not take the hand; the search on records then does
    // the whole work.
    if (!packed_search::Search(hand, okey, out)) return SearchRecords(hand, okey);
    PerAlignCases best;
    best.total = out.total;
    best.noRem = out.noRem;
    best.remCardsTotal = out.remCardsTotal;
    best.cards.resize(static_cast<std::size_t>(out.size));
    for (int j = 0; j < out.size; ++j) {
        // `order` lists places in the hand in the order of the result. The other arrays of the
        // outcome go by place in the hand, so they are read with i and the result is written with
        // j.
        const std::size_t i = out.order[static_cast<std::size_t>(j)];
        const CardModel& from = hand[i];
        CardModel& c = best.cards[static_cast<std::size_t>(j)];
        c.per = packed_search::PerText(out.per[i]);
        c.perKey = PerKey(c.per);
        c.number = from.number;
        c.okey = out.okey[i];
        c.isFalseOkey = from.isFalseOkey;
        c.tempNumber = out.value[i];
        c.tempType = out.colour[i];
        c.type = from.type;
        c.bucket = from.bucket;
        c.perGroup = out.group[i];
    }
    return best;
}

std::vector<CardModel> SortHelper::GetMaxSerialModels(const std::vector<CardModel>& hand, const CardModel& okey) const {
    return FindBestCase(hand, okey).cards;
}

namespace {

// One record of a result as the grouping reads it; `id` is the meld
// identity in any form that compares equal for one meld.
template <class Id>
struct Placed {
    TileType type;
    int number;
    int bucket;
    bool okey;
    bool isFalseOkey;
    Id id;
};

// Result records into melds of new tiles and loose tiles (identity `none`).
// The new tiles of one result share one allocation; each is still a tile of
// its own. The groups are found first, so that every list is made at its
// size.
template <class Id, class At>
std::vector<Per> Group(std::size_t n, At at, Id none, std::vector<Tile::Ptr>& looseTiles) {
    // The caller's list is replaced, not added to.
    looseTiles.clear();
    // Per record its group (or `n` when loose); per group its identity and
    // size. A hand fits the buffers on the stack.
    constexpr std::size_t kOnStack = 64;
    std::size_t groupOfStack[kOnStack];
    std::size_t sizesStack[kOnStack];
    Id idsStack[kOnStack];
    std::vector<std::size_t> groupOfHeap;
    std::vector<std::size_t> sizesHeap;
    std::vector<Id> idsHeap;
    std::size_t* groupOf = groupOfStack;
    std::size_t* sizes = sizesStack;
    Id* ids = idsStack;
    if (n > kOnStack) {
        groupOfHeap.resize(n);
        sizesHeap.resize(n);
        idsHeap.resize(n);
        groupOf = groupOfHeap.data();
        sizes = sizesHeap.data();
        ids = idsHeap.data();
    }
    std::size_t groupCount = 0;
    std::size_t looseCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Id id = at(i).id;
        if (id == none) {
            // n serves as the mark for loose, since group numbers stay below n: there cannot be
            // more groups than records.
            groupOf[i] = n;
            ++looseCount;
            continue;
        }
        // Groups by identity, in the order of their first records.
        std::size_t group = groupCount;
        for (std::size_t g = 0; g < groupCount; ++g) {
            // The identities stored are all different, so at most one matches. If none does,
            // `group` still equals groupCount and a new group is opened.
            if (ids[g] == id) group = g;
        }
        if (group == groupCount) {
            ids[groupCount] = id;
            sizes[groupCount++] = 0;
        }
        groupOf[i] = group;
        ++sizes[group];
    }
    std::vector<Per> groups(groupCount);
    for (std::size_t g = 0; g < groupCount; ++g) groups[g].cards.reserve(sizes[g]);
    looseTiles.reserve(looseCount);
    const auto tiles = std::make_shared<Tile[]>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // `at` is called a second time for each record, so it must give the same answer as in the
        // first pass.
        const Placed<Id> r = at(i);
        Tile& t = tiles[i];
        // The tile gets its own face, not the number it stands for in the meld.
        t.number = r.number;
        t.bucket = r.bucket;
        t.type = r.type;
        t.isOkey = r.okey;
        t.isFalseJoker = r.isFalseOkey;
        // Points to one tile but shares ownership of the whole block, so the block lives as long
        // as any tile of the result is held.
        Tile::Ptr tile(tiles, &t);
        if (groupOf[i] == n) {
            looseTiles.push_back(std::move(tile));
        } else {
            groups[groupOf[i]].cards.push_back(std::move(tile));
        }
    }
    return groups;
}

std::vector<Per> GroupRecords(const std::vector<CardModel>& records, std::vector<Tile::Ptr>& looseTiles) {
    return Group(
        records.size(),
        [&](std::size_t i) {
            const CardModel& r = records[i];
            // The identity is a view into the record's text, so the records must outlive the
            // grouping. The temporary result in GetMaxSerial does, as it lasts until the end of
            // that statement.
            return Placed<std::string_view>{r.type, r.number, r.bucket, r.okey, r.isFalseOkey, r.per};
        },
        kNone, looseTiles);
}

}  // namespace

std::vector<Per> SortHelper::GetMaxSerial(const std::vector<CardModel>& hand, const CardModel& okey,
                                          std::vector<Tile::Ptr>& looseTiles) const {
    packed_search::Outcome out;
    if (!packed_search::Search(hand, okey, out)) return GroupRecords(SearchRecords(hand, okey).cards, looseTiles);
    // The tiles are made straight from the hand and the outcome, without building result records
    // and their identity texts in between.
    return Group(
        static_cast<std::size_t>(out.size),
        [&](std::size_t j) {
            const std::size_t i = out.order[j];
            const CardModel& r = hand[i];
            return Placed<packed_search::PerId>{r.type, r.number, r.bucket, out.okey[i], r.isFalseOkey, out.per[i]};
        },
        packed_search::PerId{0}, looseTiles);
}

std::vector<Per> SortHelper::GroupTilesForUiPlacement(const std::vector<CardModel>& records,
                                                      std::vector<Tile::Ptr>& looseTiles) {
    // Records of one meld need not be neighbours: they are gathered by identity, and their order
    // among the records becomes the order of the tiles.
    return GroupRecords(records, looseTiles);
}
