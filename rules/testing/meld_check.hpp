#pragma once
// Test aid: is a meld of search records a valid run or set of its kind?

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rules/card_model.hpp"

namespace meld_check {

// Why the meld is not a valid run or set of the kind it carries, or nothing.
inline std::string MeldFault(const std::vector<const CardModel*>& m) {
    if (m.size() < 3) return "fewer than 3 tiles";
    for (const CardModel* c : m) {
        if (c->tempNumber < 1 || c->tempNumber > 13) return "a value outside 1 to 13";
        if (c->perGroup != m.front()->perGroup) return "mixed kinds";
    }
    std::vector<int> colours;
    for (const CardModel* c : m) {
        if (!c->okey) colours.push_back(static_cast<int>(c->tempType));
    }
    if (colours.empty()) return "no plain tile";
    if (m.front()->perGroup == PerType::EQUAL_NUMBERS) {
        if (m.size() > 4) return "a set of more than 4";
        for (const CardModel* c : m) {
            if (c->tempNumber != m.front()->tempNumber) return "a set of several numbers";
        }
        std::sort(colours.begin(), colours.end());
        if (std::adjacent_find(colours.begin(), colours.end()) != colours.end()) return "a set with a colour twice";
        return {};
    }
    if (m.front()->perGroup != PerType::CONSECUTIVE) return "no kind";
    for (std::size_t i = 1; i < m.size(); ++i) {
        if (m[i]->tempNumber != m[i - 1]->tempNumber + 1) return "a run with a gap or a repeated number";
    }
    if (std::adjacent_find(colours.begin(), colours.end(), std::not_equal_to<>()) != colours.end())
        return "a run of several colours";
    return {};
}

// The faults of every meld of a search result (ordered by identity, then
// value), "a_2: fewer than 3 tiles; ...", or nothing.
inline std::string ResultFaults(const std::vector<CardModel>& cards) {
    std::map<std::string, std::vector<const CardModel*>> melds;
    for (const auto& c : cards) {
        if (c.per != "none") melds[c.per].push_back(&c);
    }
    std::string faults;
    for (const auto& [id, m] : melds) {
        const std::string fault = MeldFault(m);
        if (!fault.empty()) faults += (faults.empty() ? "" : "; ") + id + ": " + fault;
    }
    return faults;
}

}  // namespace meld_check
