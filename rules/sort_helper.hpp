#pragma once
// The best-arrangement search: arranges a whole hand into runs and sets so
// that as many points as possible lie in melds.
//
// Eight fixed sequences of greedy building blocks (cases "A" to "H") run on
// the same records, each from a clean start; the best case wins. The entry
// points (GetMaxSerialModels, GetMaxSerial, FindBestCase) run on a working
// state of their own (the packed search of rules/packed_search.hpp for the
// hands a table deals, the building blocks on copies of the records for any
// other), so one instance may serve the rack and the tutorial's robots on
// different threads at once. The building blocks work on the instance's
// fields (`okeyCount`, `currentPers`, `perID`) and on the records they are
// given.
//
// So that every meld returned is a run or a set: a meld of currentPers counts
// only while its records share one identity; breaking a meld for a better
// one uses a candidate only while all its records are loose, and the new meld
// takes the broken meld's place; an okey taken into a meld stands for the
// number it fills; no okey stands for a number outside 1 to 13.

#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/tile.hpp"
#include "rules/card_model.hpp"

struct PerAlignCases;

class SortHelper {
public:
    static constexpr const char* NONE_PER = "none";
    static constexpr std::string_view CASES = "ABCDEFGH";

    // The number of okeys among the records of the current step, as last
    // counted; it carries from block to block and from case to case.
    int okeyCount = 0;
    // The current melds of the case, each the very records of one meld.
    std::vector<CardList> currentPers;
    int perID = 0;

    // The search. Returns copies of the best case's records, ordered by meld
    // identity as text, then by value. The given records are not changed.
    std::vector<CardModel> GetMaxSerialModels(const std::vector<CardModel>& hand, const CardModel& okey) const;
    // The same search, as melds of new tiles; the loose tiles go to
    // `looseTiles` (made empty first), lowest value first.
    std::vector<Per> GetMaxSerial(const std::vector<CardModel>& hand, const CardModel& okey,
                                  std::vector<Tile::Ptr>& looseTiles) const;
    // The best case itself, its `cards` in the order GetMaxSerialModels
    // returns them.
    PerAlignCases FindBestCase(const std::vector<CardModel>& hand, const CardModel& okey) const;
    // Result records into melds and loose tiles, melds in the order of their
    // first records.
    static std::vector<Per> GroupTilesForUiPlacement(const std::vector<CardModel>& records,
                                                     std::vector<Tile::Ptr>& looseTiles);

    // One case on the records (after SetTempNumbers); its total. An unknown
    // identity runs nothing and gives 0.
    int GetTotalByCase(CardList& records, std::string_view identity);

    // Building blocks.
    void SetTempNumbers(const CardList& records, const CardModel& okey);
    void Clear(CardList& records);
    static void ClearCards(const CardList& records);
    static CardList GetCardsBelongToNoPer(const CardList& records);
    static int GetCardsTotal(const CardList& records);
    static int GetTotal(const CardList& records);
    std::string GeneratePerID();
    void AddPerFromArray(const CardList& records, const std::vector<int>& positions, PerType kind);
    void AddPerArray(const CardList& records, PerType kind);
    static bool isSameType(const CardList& records, const CardModel& record);
    void FindConsecutiveBlock(CardList& list, bool minper, bool reverse);
    void FindSameNumberBlock(CardList& list);
    void FindPerForOkey(CardList& list);
    std::vector<PossiblePer> PossibleConsecutive(CardList& list) const;
    std::vector<PossiblePer> PossibleEquals(CardList& list) const;
    static void FindPossibleTotal(PossiblePer& candidate);
    void FindPerForRemainings(CardList& list, bool withOkey);
    void FindBetterSameNumbers(CardList& list);
    static CardModel* AvailableCard(const CardList& meld, const PossiblePer& candidate);
    void FindBetterConsecutive(CardList& list);
    static CardModel* AvailableConsecutiveCard(const CardList& meld, const PossiblePer& candidate);

    // A meld of currentPers counts only while all its records carry one
    // meld identity.
    static bool IsIntactPer(const CardList& meld);

private:
    // Candidates kept from step to step so that their lists are not made
    // anew every time: the first `size` entries are the current ones.
    struct CandidateBuffer {
        std::vector<PossiblePer> items;
        std::size_t size = 0;
        PossiblePer& Add(PerType kind);
    };

    // The search on the records themselves, for the hands the packed search
    // does not take.
    static PerAlignCases SearchRecords(const std::vector<CardModel>& hand, const CardModel& okey);

    // Empties currentPers, keeping its lists for reuse, and resets perID.
    void StartCase();
    void RunCandidates(CardList& list, CandidateBuffer& out) const;
    void SetCandidates(CardList& list, CandidateBuffer& out) const;
    // A meld list for currentPers, reusing one a finished case left.
    CardList TakeList();
    const std::vector<std::size_t>& ByTotal(const CandidateBuffer& cands);

    CandidateBuffer okeyCands_;
    CandidateBuffer betterCands_;
    CandidateBuffer remainCands_;
    std::vector<CardList> spareLists_;
    std::vector<std::size_t> order_;
    std::vector<char> counts_;
    std::vector<int> positions_;
    CardList loose_;
};

// The result of one case.
struct PerAlignCases {
    int total = 0;          // the values of the records in melds
    bool noRem = false;     // no record stayed loose
    int remCardsTotal = 0;  // the values of the loose records
    std::vector<CardModel> cards;  // copies of all records as the case left them

    // Runs the case on the search, then copies the records in their order.
    int GetTotal(CardList& records, SortHelper& search, std::string_view identity);

    // A copy as the results keep it: the search fields without perjump and
    // persize.
    static CardModel Copy(const CardModel& record);
};
