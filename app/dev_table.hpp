#pragma once
// Development aid of okey101: `--scene 3` without a server deals a fixed,
// seeded hand so that the table can be looked at and played with by hand
// (or with --drag). The user sits at side 0 and has the turn; three tiles
// lie on the west pile to take, and the deck is open. Nothing is sent
// anywhere that answers: with no connection the move requests go nowhere.

#include <cstdint>

#include "table/table_controller_base.hpp"

namespace Client {

class DevTableDeal final : public engine::Component {
public:
    explicit DevTableDeal(uint32_t seed = 101) : seed_(seed) {}

protected:
    void Start() override;

private:
    uint32_t seed_;
};

}  // namespace Client
