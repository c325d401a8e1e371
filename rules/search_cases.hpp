#pragma once
// The eight fixed sequences of building blocks of the arrangement search,
// shared by the search on the records (SortHelper) and the search on a packed
// hand (packed_search).

#include <cstddef>
#include <cstdint>

namespace search_cases {

// CB runs block, SN sets block, PO okey meld, PR extending current melds,
// BS better set, BC better run.
enum class Op : std::uint8_t { CB, SN, PO, PR, BS, BC };

struct Step {
    Op op;
    bool first = false;   // minper, or withOkey
    bool second = false;  // reverse
    bool callersList = false;  // given the caller's list itself, not the loose records
};

constexpr Step CB(bool minper, bool reverse, bool star = false) { return {Op::CB, minper, reverse, star}; }
constexpr Step SN(bool star = false) { return {Op::SN, false, false, star}; }
constexpr Step PO{Op::PO};
constexpr Step PR(bool withOkey) { return {Op::PR, withOkey}; }
constexpr Step BS{Op::BS};
constexpr Step BC{Op::BC};

constexpr int kMaxSteps = 12;

struct Case {
    char id;
    int size;
    Step steps[kMaxSteps];
};

// A case of the steps listed, its size counted from the list.
template <std::size_t N>
constexpr Case MakeCase(char id, const Step (&steps)[N]) {
    static_assert(N > 0 && N <= kMaxSteps);
    Case c{id, static_cast<int>(N), {}};
    for (std::size_t i = 0; i < N; ++i) c.steps[i] = steps[i];
    return c;
}

inline constexpr Case kCases[] = {
    MakeCase('A', {CB(1, 0, true), CB(1, 0), SN(), SN(), PO, PO, PR(1), BS, SN()}),
    MakeCase('B', {SN(true), SN(), CB(1, 0), CB(0, 0), PO, PO, PR(1), PR(1)}),
    MakeCase('C', {CB(1, 0, true), SN(), SN(), CB(0, 0), PO, PO, PR(1)}),
    MakeCase('D', {SN(true), SN(), CB(1, 0), CB(0, 0), PR(0), PO, PO, PR(1), BC, PR(1)}),
    MakeCase('E', {CB(1, 0, true), CB(0, 0), SN(), SN(), PR(0), PO, PO, PR(1), BS, BC, PR(1), BS}),
    MakeCase('F', {CB(1, 1, true), CB(1, 1), SN(), SN(), PR(0), PO, PO, PR(1), BS, BC, PR(1)}),
    MakeCase('G', {SN(), SN(), PO, CB(1, 1), CB(1, 1), PO, BS, BC, PR(1)}),
    MakeCase('H', {SN(), SN(), BC, SN(), CB(1, 1), PO, PR(1)}),
};

constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

// A step given the caller's list comes first in its case, while every record
// is loose: the list it gets holds the same records as the loose ones.
constexpr bool CallersListsComeFirst() {
    for (const Case& c : kCases) {
        for (int s = 1; s < c.size; ++s) {
            if (c.steps[s].callersList) return false;
        }
    }
    return true;
}
static_assert(CallersListsComeFirst());

// The case of an identity ("A" to "H"), or nullptr.
constexpr const Case* Find(char id) {
    for (const Case& c : kCases) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

}  // namespace search_cases
