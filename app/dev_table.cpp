/*
 * Builds one mid-game hand from a seeded shuffle and writes it into the session state. The
 * indicator, the user's hand and the discard piles all come from the same shuffled list, so no
 * physical tile appears twice. The user's record is settled first, because the seat list copies
 * its id, name and money.
 */
#include "app/dev_table.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "engine/util/random.hpp"

namespace Client {

void StoreDevTableState(Game::GameState& state, uint32_t seed) {
    spdlog::info("table: development table state (seed {})", seed);
    // The 106 tiles, shuffled with the seed.
    std::vector<Tile> tiles;
    // Each bucket is one full set: 4 colours of 13 plus a false joker, 53 tiles, so two make 106.
    for (int bucket = 0; bucket < 2; ++bucket) {
        tiles.emplace_back(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY);
        for (TileType colour : {TileType::BLACK, TileType::RED, TileType::YELLOW, TileType::BLUE})
            for (int number = 1; number <= 13; ++number) tiles.emplace_back(number, bucket, colour);
    }
    engine::Random random(seed);
    for (size_t i = tiles.size(); i > 1; --i)
        std::swap(tiles[i - 1], tiles[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
    size_t next = 0;
    auto take = [&] { return tiles[next++]; };

    // A user already present is kept; the placeholder goes into the shared Variables, so it
    // outlives this call.
    auto& user = Variables::Get().user;
    if (!user) {
        Records::UserModel me;
        me.id = "dev-0";
        me.name = "Sen";
        me.money = 250000;
        user = me;
    }

    Records::TableModeResponse mode;
    mode.totalGameCount = 3;
    mode.bet = 5000;
    mode.pot = 1250000;
    state.TableMode = mode;
    state.Bet = mode.bet;

    Records::TableUsersResponse users;
    users.roomId = 1;
    const char* names[] = {"", "Doğu", "Kuzey", "Batı"};
    for (int side = 0; side < 4; ++side) {
        Records::PlayerResponse p;
        p.id = side == 0 ? user->id : "dev-" + std::to_string(side);
        p.name = side == 0 ? user->name : names[side];
        p.money = side == 0 ? user->money : 180000 * side;
        p.vip = side == 2;
        p.badgeID = -1;
        users.players.push_back(p);
        users.punishments.push_back(side == 3 ? 1 : 0);
    }
    users.tableOwnerId = users.players[1].id;
    state.TableUsers = users;

    Records::TableCurrentData current;
    Records::StartGameResponse& start = current.startGameResponse;
    // The indicator: the first plain tile of the shuffle; the okey is one up.
    auto it = std::find_if(tiles.begin(), tiles.end(), [](const Tile& t) { return t.type != TileType::FALSE_OKEY; });
    // Copied before the erase invalidates the iterator. The erase must also precede the first
    // take(), because next is an index and later tiles shift down by one.
    const Tile indicator = *it;
    tiles.erase(it);
    // The numbers wrap: indicator 7 gives okey 8, indicator 13 gives okey 1 of the same colour.
    start.okey = Tile(indicator.number == 13 ? 1 : indicator.number + 1, indicator.bucket, indicator.type);
    for (int k = 0; k < 21; ++k) start.hand.push_back(take());
    start.gameNumber = 1;
    start.limits = {101, 5};
    // Discards on every pile; each pile is named by the side that takes from it.
    const int piles[][2] = {{0, 3}, {2, 2}, {3, 2}, {1, 1}};  // taker, tiles
    for (const auto& pile : piles) {
        Records::SideCardsResponse side;
        side.side = pile[0];
        for (int k = 0; k < pile[1]; ++k) side.cards.push_back(take());
        current.sideCards.push_back(side);
    }
    // 105 tiles remain without the indicator; 21 in the hand and 8 on the piles leave 76, and 63
    // counted for the other three players leave 13.
    start.remainingCardCount = static_cast<int>(tiles.size() - next) - 3 * 21;
    current.currentSide = 0;
    current.currentTime = 24;
    current.totalTime = 30;
    state.SetTableCurrentData(current);
    state.TableId = 7;
    state.RoomId = users.roomId;
}

}  // namespace Client
