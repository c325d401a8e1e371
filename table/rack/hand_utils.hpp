#pragma once
// Work on the whole rack or on the boards: the colour sort before arranging
// by pairs, marking sets among board melds, the okey set-up at the start of
// every hand (indicator and both okeys), and the look-up of a side's boards.
// The pure parts are in rules/ (HandRules).

#include <vector>

#include "core/net/records/tile.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class Hand;
class HandOutArea;
class DoublesHandOutArea;
class TileObject;

class HandUtils : public engine::Component {
public:
    // Colour groups BLACK, RED, BLUE, YELLOW, then the rest, each by value;
    // the result becomes the rack's tile list.
    void SortForDoublySort(const std::vector<TileObject*>& tiles);
    void FindAndSetAllPerTypes(std::vector<Per>& pers);
    // Start of a hand.
    void ResetOkeysInDictionary();
    void InitializeGostergeTile(TileType typeOfOkey, int numberOfOkey, int bucketOfOkey);
    void SetOkeysInDictionary(TileType typeOfOkey, int numberOfOkey);
    // The first board of that side, or nullptr.
    HandOutArea* GetHandOutAreaBySide(int side) const;
    DoublesHandOutArea* GetDoublesHandOutAreaBySide(int side) const;
    static std::vector<std::vector<Per>> SeperatePersBySide(const std::vector<Per>& pers);
    static std::vector<Per>& RemovePersAlreadyOnBoard(std::vector<Per>& pers, const HandOutArea& area);

protected:
    void Awake() override;

private:
    engine::Handle<Hand> hand;
};

}  // namespace Game
