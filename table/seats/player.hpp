#pragma once
// The seat view of one side: the panel the seat look-ups and the table's
// animations reach. It holds the seat's player record (none while the seat
// is empty) and the side the seat shows now.

#include <optional>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class Player : public engine::Component {
public:
    int side = 0;
    std::optional<Records::PlayerResponse> playerData;
};

}  // namespace Game
