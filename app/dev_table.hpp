#pragma once
// Development aid of okey101: `--scene 3` without a server stores a fixed,
// seeded mid-hand table state in the session (table mode, four seats, the
// deal, discards on the piles, the user's turn) before the table scene
// starts, so that the table controller replays it exactly as it replays a
// stored state after a reconnect. The user sits at side 0 and has the turn;
// tiles lie on the west pile to take, and the deck is open. Nothing is sent
// anywhere that answers: with no connection the move requests go nowhere.

#include <cstdint>

#include "core/session/game_state.hpp"

namespace Client {

// Stores the seeded mid-hand state in `state` (and the user's record, when
// none is logged in). The same seed gives the same table.
void StoreDevTableState(Game::GameState& state, uint32_t seed = 101);

}  // namespace Client
