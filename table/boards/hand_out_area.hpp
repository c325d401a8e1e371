#pragma once
// The boards of a side as the rack and the hand utilities see them: the
// run-and-set board (HandOutArea) with its meld views, and the pairs board
// (DoublesHandOutArea). The boards' own behaviour builds on these.

#include <vector>

#include "core/net/records/tile.hpp"
#include "engine/scene/world.hpp"

namespace Game {

// Kind of a side's board; numbered the other way round from PerSortType.
enum class AreaType : int { SERIAL = 0, DOUBLE = 1, NONE = 2 };

// One meld shown on a board.
class PerScript : public engine::Component {
public:
    Per per;
};

class HandOutArea : public engine::Component {
public:
    int side = -1;
    AreaType area = AreaType::NONE;
    // The meld views on the board, in board order.
    std::vector<engine::Handle<PerScript>> perList;
};

class DoublesHandOutArea : public engine::Component {
public:
    int Side = -1;
};

}  // namespace Game
