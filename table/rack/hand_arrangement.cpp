// The rack's arrangements: by series (the best-arrangement search) and the
// two pairs forms, all laid out by one layout rule.

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/app/sound_manager.hpp"
#include "rules/hand_rules.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {

GameController* Facade() { return GameController::instance(); }

// Without a controller this is false, so PlaceSerial then takes the ordinary path.
bool InTutorial() {
    auto* f = Facade();
    return f && f->Mode() == GameMode::Tutorial;
}

// The bucket is left out, so two copies of the same tile match.
bool SameFace(const ::Tile& a, const ::Tile& b) { return a.number == b.number && a.type == b.type; }

}  // namespace

::Tile::Ptr Hand::GetRefTile(const ::Tile& tile) {
    // prepareHand gives a false okey the okey's type, so the copy puts FALSE_OKEY back. The bucket
    // is carried along so that Apply can look up this very copy and not its twin.
    auto copy = std::make_shared<::Tile>(tile.number, tile.bucket, tile.isFalseJoker ? TileType::FALSE_OKEY : tile.type);
    return copy;
}

void Hand::PlaySortSound() const {
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlaySortTilesSound();
}

// The search works on the tile list, not on the slots, so the list must be current before an
// arrangement. It also returns false when there is no controller.
bool Hand::SearchSeries(std::vector<Per>& melds, std::vector<::Tile::Ptr>& loose) const {
    auto* f = Facade();
    if (!okey || !f) return false;
    CardModel okeyModel;
    okeyModel.number = okey->number;
    okeyModel.bucket = okey->bucket;
    okeyModel.type = okey->type;
    okeyModel.okey = true;
    std::vector<CardModel> records;
    for (auto* t : TilesInHand()) records.push_back(::TileUtils::GetCardModelFromTile(*t->tile));
    melds = f->SortHelper().GetMaxSerial(records, okeyModel, loose);
    return true;
}

void Hand::PlaceSerial() {
    if (InTutorial()) PlaceSerialInTutorial();
    else PlaceSerialOutsideTutorial();
}

void Hand::PlaceSerialOutsideTutorial() {
    PlaySortSound();
    std::vector<Per> melds;
    std::vector<::Tile::Ptr> loose;
    if (!SearchSeries(melds, loose)) return;
    PlacePersOnRack(std::move(melds), loose);
    // The melds are read back from the slots, so this must follow the moves. It replaces the list
    // that PlacePersOnRack stored.
    SetPersInHand();
}

void Hand::PlaceSerialInTutorial() {
    auto& tutorial = TutorialSteps::Get();
    const int step = tutorial.step();
    if ((step != TutorialSteps::STEP_1 && step != TutorialSteps::STEP_2 && step != TutorialSteps::STEP_14) ||
        sendPlaceSerial)
        return;
    // The flag is set before the search, so a search that fails still blocks the next two seconds.
    // The timer holds a handle because the rack may be gone when it fires.
    sendPlaceSerial = true;
    auto self = HandleAs<Hand>();
    InvokeAfter(2.f, [self] {
        if (auto* h = self.Get()) h->sendPlaceSerial = false;
    });
    PlaySortSound();
    std::vector<Per> melds;
    std::vector<::Tile::Ptr> loose;
    if (!SearchSeries(melds, loose)) return;
    if (step == TutorialSteps::STEP_1) {
        // The scripted hand lies in a fixed order; a search that does not
        // give the scripted shape keeps its own order.
        static constexpr int kLooseOrder[] = {4, 5, 2, 3, 7, 9, 1, 6, 8};
        if (loose.size() >= 9) {
            std::vector<::Tile::Ptr> ordered;
            // The positions count from 1, so the first tile laid is loose[3] and the second is
            // loose[4].
            for (int position : kLooseOrder) ordered.push_back(loose[static_cast<size_t>(position - 1)]);
            loose = std::move(ordered);
        }
        // The melds go in unsorted, because Layout applies the 3, 2, 1, 4 order itself. Reordering
        // them here as well would apply it twice.
        lastLayout_ = Layout(melds, loose, true, step);
        if (melds.size() >= 4) {
            perListSerial.clear();
            for (int position : {3, 2, 1, 4}) perListSerial.push_back(melds[static_cast<size_t>(position - 1)]);
        } else {
            perListSerial = melds;
        }
        Apply(lastLayout_);
    } else if (tutorial.checkNext(TutorialSteps::PLACE_SERIAL)) {
        perListSerial = melds;
        lastLayout_ = Layout(melds, loose, true, step);
        Apply(lastLayout_);
    }
    SetPersInHand();
}

// Only computes a plan and moves nothing. Each meld goes to row 1 while it still fits there,
// otherwise to row 2, and each row has its own cursor. Melds of 5, 5, 5 and 3 take slots 0 to 4, 6
// to 10, 16 to 20 and 12 to 14: the last one returns to row 1 because four slots were left there.
std::vector<Hand::Placement> Hand::Layout(const std::vector<Per>& given, const std::vector<::Tile::Ptr>& loose,
                                          bool tutorial, int tutorialStep) const {
    std::vector<Placement> plan;
    const bool scriptedStep1 = tutorial && tutorialStep == TutorialSteps::STEP_1 && given.size() >= 4;
    std::vector<const Per*> pers;
    if (scriptedStep1) {
        for (int position : {3, 2, 1, 4}) pers.push_back(&given[static_cast<size_t>(position - 1)]);
    } else {
        for (const auto& p : given) pers.push_back(&p);
    }
    int row1 = 0, row2 = NUM_OF_SLOTS_PER_ROW;
    for (size_t m = 0; m < pers.size(); ++m) {
        const Per& per = *pers[m];
        const int s = per.GetSize();
        const bool onRow1 = NUM_OF_SLOTS_PER_ROW - row1 >= s;
        // The scripted gaps widen row 1 only; a meld on row 2 keeps one gap.
        int gap = 1;
        // The gaps after the first three melds are 3, 2 and 3, as long as those melds stand on row
        // 1.
        if (scriptedStep1 && onRow1) gap = m == 1 ? 2 : 3;
        int& cursor = onRow1 ? row1 : row2;
        for (int k = 0; k < s; ++k) plan.push_back({per.cards[static_cast<size_t>(k)], cursor + k});
        cursor += s + gap;
    }
    // The gap after a meld that ends in slot 15 pushes the cursor to 17, so the difference can be
    // negative and is held at 0.
    const int freeOnRow1 = std::max(0, NUM_OF_SLOTS_PER_ROW - row1);
    int onRow1 = 0;
    for (size_t i = 0; i < loose.size(); ++i) {
        // Loose tiles fill the end of row 1 first and then follow the melds of row 2.
        if (onRow1 < freeOnRow1) {
            plan.push_back({loose[i], row1++});
            ++onRow1;
            continue;
        }
        plan.push_back({loose[i], row2});
        int step = 1;
        // In the tutorial two slots stay empty after the second loose tile and one after the
        // fourth. The index counts all loose tiles, so a tile that went to row 1 brings no gap.
        if (tutorial) step = i == 1 ? 3 : (i == 3 ? 2 : 1);
        row2 += step;
    }
    // Never outside the rack: a place past slot 31 becomes the highest slot
    // the layout leaves empty.
    std::set<int> taken;
    // All valid places are collected before any tile is moved, so a stray tile cannot take a slot
    // that a later entry of the plan holds. With 30 and 31 empty, tiles computed for 32 and 33 go
    // to 31 and 30.
    for (const auto& p : plan)
        if (p.slot >= 0 && p.slot < NUM_OF_SLOTS) taken.insert(p.slot);
    for (auto& p : plan) {
        if (p.slot >= 0 && p.slot < NUM_OF_SLOTS) continue;
        // The slot stays at -1 if the rack is full, and Apply then skips the tile.
        p.slot = -1;
        for (int s = NUM_OF_SLOTS - 1; s >= 0; --s)
            if (!taken.count(s)) {
                p.slot = s;
                taken.insert(s);
                break;
            }
    }
    return plan;
}

void Hand::Apply(const std::vector<Placement>& plan) {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    if (!utils) return;
    GetSlots();
    for (const auto& p : plan) {
        if (!p.tile || p.slot < 0) continue;
        auto* zone = Slot(p.slot);
        // The plan may hold reference copies from GetRefTile, so the tile object on the table is
        // looked up for each entry. An entry without a match is skipped and the rest are still
        // placed.
        auto* t = utils->GetTileFromDictionary(*p.tile);
        if (zone && t) zone->PlaceTile(t, 0.2f);
    }
}

void Hand::PlacePersOnRack(std::vector<Per> pers, const std::vector<::Tile::Ptr>& looseTiles, bool /*fromHandOut*/) {
    // The layout is computed before the melds are moved into perListSerial, which would leave
    // nothing to lay out. The tutorial step has no effect outside the tutorial.
    lastLayout_ = Layout(pers, looseTiles, InTutorial(), TutorialSteps::Get().step());
    perListSerial = std::move(pers);
    Apply(lastLayout_);
}

// There is no overflow rule here: a tile whose place lies past slot 31 finds no slot and stays
// where it is. The last layout and the meld lists are left alone.
void Hand::PlacePerTo(const Per& per, int firstSlot, bool /*fromHandOut*/) {
    std::vector<Placement> plan;
    for (int k = 0; k < per.GetSize(); ++k) plan.push_back({per.cards[static_cast<size_t>(k)], firstSlot + k});
    Apply(plan);
}

// Pairs are found by comparing neighbours only, so the result rests on the sort putting equal
// faces side by side. Of three equal tiles in a row the first two become a pair and the third is
// tried against the next tile.
void Hand::PlaceDoubly() {
    PlaySortSound();
    auto sorted = HandRules::SortForDoublySort(tilezInHand, [](const engine::Handle<TileObject>& h) -> const ::Tile& {
        // The sort needs a tile for every handle, so a dead one is given an empty tile.
        // TilesInHand drops it afterwards.
        static const ::Tile none;
        auto* t = h.Get();
        return t ? *t->tile : none;
    });
    tilezInHand = sorted;
    const auto tiles = TilesInHand();
    std::vector<Per> pairs;
    std::vector<::Tile::Ptr> loose;
    for (size_t j = 0; j < tiles.size();) {
        if (j + 1 == tiles.size()) {
            loose.push_back(GetRefTile(*tiles[j]->tile));
            break;
        }
        const ::Tile& a = *tiles[j]->tile;
        const ::Tile& b = *tiles[j + 1]->tile;
        // Two okeys are not a pair; an okey beside a false okey is (the false
        // okey shows the okey's face).
        if (SameFace(a, b) && !(a.isOkey && b.isOkey)) {
            Per pair;
            pair.perType = PerSortType::DOUBLE;
            pair.AddTile(GetRefTile(a));
            pair.AddTile(GetRefTile(b));
            pairs.push_back(std::move(pair));
            j += 2;
        } else {
            loose.push_back(GetRefTile(a));
            j += 1;
        }
    }
    PlacePersOnRack(std::move(pairs), loose);
    SetPersInHand();
}

// Pairs equal faces first and then gives each okey a partner from the loose tiles, where
// PlaceDoubly only joins equal neighbours.
void Hand::PlaceDoubly2() {
    auto* f = Facade();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    const auto tiles = TilesInHand();
    // This has to precede the grouping, which compares number and type. SetValueOfTiles follows
    // once the pairs are settled.
    if (utils) utils->RestoreDataOfOkeyTiles(tiles);

    // Groups by face, in the order their first tile stands.
    std::vector<std::vector<TileObject*>> groups;
    for (auto* t : tiles) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const std::vector<TileObject*>& g) { return SameFace(*g.front()->tile, *t->tile); });
        if (it == groups.end()) groups.push_back({t});
        else it->push_back(t);
    }
    // Starts with every tile, in rising order of number, so the back holds the highest. Tiles are
    // then taken out as they find a pair.
    std::vector<TileObject*> loose(tiles);
    std::stable_sort(loose.begin(), loose.end(),
                     [](TileObject* a, TileObject* b) { return a->tile->number < b->tile->number; });
    std::vector<Per> pairs;
    auto makePair = [](TileObject* a, TileObject* b) {
        Per pair;
        pair.perType = PerSortType::DOUBLE;
        pair.AddTile(GetRefTile(*a->tile));
        pair.AddTile(GetRefTile(*b->tile));
        return pair;
    };
    for (const auto& g : groups) {
        if (g.size() < 2) continue;
        std::vector<TileObject*> candidate;
        for (auto* t : g)
            if (!t->tile->isOkey) candidate.push_back(t);
        if (candidate.empty()) continue;
        std::erase_if(loose, [&](TileObject* t) { return std::find(candidate.begin(), candidate.end(), t) != candidate.end(); });
        // Only exactly two tiles make a pair here. One, or three and more, go to the back of the
        // loose tiles, where the okeys look first.
        if (candidate.size() == 2) pairs.push_back(makePair(candidate[0], candidate[1]));
        else
            for (auto* t : candidate) loose.push_back(t);
    }
    std::vector<TileObject*> okeys;
    // All okeys leave the loose tiles before partners are handed out, so an okey is never paired
    // with another okey.
    std::erase_if(loose, [&](TileObject* t) {
        if (!t->tile->isOkey) return false;
        okeys.push_back(t);
        return true;
    });
    std::vector<TileObject*> partnerless;
    for (auto* okeyTile : okeys) {
        if (loose.empty()) {
            // No tile left to pair with: the okey is laid with the loose tiles.
            partnerless.push_back(okeyTile);
            continue;
        }
        // With 4, 9 and 12 loose, one okey takes the 12 and a second one the 9.
        TileObject* partner = loose.back();
        loose.pop_back();
        pairs.push_back(makePair(okeyTile, partner));
    }
    loose.insert(loose.end(), partnerless.begin(), partnerless.end());
    if (utils) utils->SetValueOfTiles(tiles);
    std::vector<::Tile::Ptr> looseRefs;
    for (auto* t : loose) looseRefs.push_back(GetRefTile(*t->tile));
    PlacePersOnRack(std::move(pairs), looseRefs);
    SetPersInHand();
    PlaySortSound();
}

}  // namespace Game
