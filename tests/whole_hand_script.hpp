#pragma once
// One whole online hand of four seats as a conversation with the game
// server, kept as data so that every scenario that plays a hand (the end-to-
// end test, the whole-hand benchmark) reads the same script:
//   the server seats the user (SIT_TABLE answer, TABLE_MODE, TABLE_USERS),
//   counts down to the start (COUNT_DOWN with game number 0), deals
//   (START_GAME: the user at side 0 is the dealer with 22 tiles), and the
//   four seats play rounds of draws and throws; the user opens three runs
//   worth 122 (limit 101), adds a tile to the own run and takes the okey
//   off east's run by swapping in the real tile; west finishes, GAME_OVER
//   gives the ranking and chips, and the next hand's count-down starts.
//
// A Server step is a frame the server sends (command and record body); a
// Client step is the frame the client must send at that point (command and
// body); the player's step that makes it (a drag, a button press) is named
// in `player`. Steps are in order: a Client step must arrive before the
// steps after it are sent.

#include <string>
#include <vector>

#include "core/net/records/json_fields.hpp"
#include "core/net/records/protocol.hpp"
#include "core/net/records/records.hpp"

namespace okeytest::whole_hand {

struct Step {
    enum class From { Server, Client };
    From from = From::Server;
    Network::Commands command = Network::Commands::AUTHORIZE;
    std::string body;    // the record as JSON ("" for none)
    std::string player;  // what the player does to make a Client step
};

inline constexpr int kTableId = 4711;
inline constexpr int kBet = 1000;
inline constexpr int kHands = 1;
inline const char* const kUserId = "id-Ben";
inline const char* const kSeatIds[] = {"id-Ben", "id-Ayse", "id-Mert", "id-Zeynep"};

namespace detail {

using Records::Tile;
using Network::Commands;

inline Tile T(TileType type, int number, int bucket = 0) { return Tile(number, bucket, type); }

template <class R>
Step Server(Commands command, const R& record) {
    return {Step::From::Server, command, Records::WriteRecord(record), {}};
}
template <class R>
Step Client(Commands command, const R& record, std::string player) {
    return {Step::From::Client, command, Records::WriteRecord(record), std::move(player)};
}

inline Records::PlayerResponse Seat(int side, const char* name) {
    Records::PlayerResponse p;
    p.id = kSeatIds[side];
    p.name = name;
    p.money = 250000;
    p.badgeID = -1;
    return p;
}

inline Records::ThrowCardResponse Thrown(int side, Tile card, int remained) {
    Records::ThrowCardResponse t;
    t.side = side;
    t.nextSide = (side + 1) % 4;
    t.card = card;
    t.remainedCount = remained;
    return t;
}

inline Records::PullCardFromDeckResponse Drawn(int side, Tile card, int remained) {
    Records::PullCardFromDeckResponse p;
    p.side = side;
    p.nextSide = side;
    p.card = card;  // the other seats see a faceless tile
    p.remainedCount = remained;
    return p;
}

inline Records::CountDownForTurnResponse Turn(int side) {
    Records::CountDownForTurnResponse c;
    c.side = side;
    c.count = 30;
    c.total = 30;
    return c;
}

inline Records::Per Run(int boardSide, int index, std::vector<Tile> tiles) {
    Records::Per per;
    for (auto& t : tiles) per.cards.push_back(std::make_shared<Tile>(t));
    per.index = index;
    per.perType = PerSortType::SERIAL;
    per.side = boardSide;
    per.boardSide = boardSide;
    return per;
}

}  // namespace detail

// The deal: indicator RED 4, so the okey is RED 5.
inline std::vector<Records::Tile> UserHand() {
    using detail::T;
    return {T(TileType::BLUE, 10),   T(TileType::BLUE, 11),   T(TileType::BLUE, 12),  T(TileType::BLUE, 13),
            T(TileType::BLACK, 11),  T(TileType::BLACK, 12),  T(TileType::BLACK, 13), T(TileType::YELLOW, 9),
            T(TileType::YELLOW, 10), T(TileType::YELLOW, 11), T(TileType::BLUE, 9),   T(TileType::RED, 7),
            T(TileType::RED, 1),     T(TileType::RED, 2),     T(TileType::BLACK, 3),  T(TileType::BLACK, 6),
            T(TileType::YELLOW, 2),  T(TileType::YELLOW, 5),  T(TileType::BLUE, 1),   T(TileType::BLUE, 4),
            T(TileType::BLACK, 8),   T(TileType::YELLOW, 13)};
}

inline std::vector<Step> Script() {
    using namespace detail;
    std::vector<Step> s;

    // Seated.
    Records::SitTableResponse sit;
    sit.isSuccess = true;
    sit.color = Records::Theme::GREEN;
    s.push_back(Server(Commands::SIT_TABLE, sit));
    Records::TableModeResponse mode;
    mode.paired = false;
    mode.raisable = false;
    mode.withHelp = true;
    mode.totalGameCount = kHands;
    mode.bet = kBet;
    s.push_back(Server(Commands::TABLE_MODE, mode));
    Records::TableUsersResponse users;
    users.tableId = kTableId;
    users.players = {Seat(0, "Ben"), Seat(1, "Ayşe"), Seat(2, "Mert"), Seat(3, "Zeynep")};
    s.push_back(Server(Commands::TABLE_USERS, users));

    // The start-game dialog counts down.
    for (int sec : {3, 2, 1}) {
        Records::CountDownResponse c;
        c.count = sec;
        c.total = 3;
        c.gameNumber = 0;
        c.canLeave = sec > 1;
        s.push_back(Server(Commands::COUNT_DOWN, c));
    }

    // The deal.
    Records::StartGameResponse start;
    start.dealer = 0;
    start.hand = UserHand();
    start.okey = T(TileType::RED, 4);
    start.remainingCardCount = 48;
    start.limits = {101, 5};
    start.gameNumber = 1;
    start.openedTotals = {0, 0, 0, 0};
    s.push_back(Server(Commands::START_GAME, start));
    s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(0)));

    // Round 1: the dealer throws first; the others draw and throw.
    Records::ThrowCardSender yellow13;
    yellow13.card = T(TileType::YELLOW, 13);
    s.push_back(Client(Commands::THROW_CARD, yellow13, "drag the YELLOW 13 onto southPlayerTilePlaceArea"));
    s.push_back(Server(Commands::THROW_CARD, Thrown(0, T(TileType::YELLOW, 13), 48)));
    const Tile others[][2] = {{T(TileType::RED, 12), T(TileType::RED, 12)},
                              {T(TileType::BLACK, 1), T(TileType::BLACK, 1)},
                              {T(TileType::YELLOW, 7), T(TileType::YELLOW, 7)}};
    int remained = 48;
    for (int side = 1; side <= 3; ++side) {
        s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(side)));
        s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(side, Tile(), --remained)));
        s.push_back(Server(Commands::THROW_CARD, Thrown(side, others[side - 1][1], remained)));
    }

    // East opens a run with the okey standing in for RED 7.
    Records::BoardCardsResponse eastBoard;
    eastBoard.side = 1;
    eastBoard.perTotal = 21;
    eastBoard.isFirstOpen = true;
    eastBoard.pers = {Run(1, 0, {T(TileType::RED, 6), T(TileType::RED, 5), T(TileType::RED, 8)})};
    s.push_back(Server(Commands::BOARD_CARDS, eastBoard));

    // Round 2: the user draws, opens 122 in three runs, adds BLUE 9 to the
    // own BLUE run, swaps RED 7 for the okey on east's run, throws.
    s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(0)));
    s.push_back({Step::From::Client, Commands::PULL_CARD_FROM_DECK, "", "drag dummyTileDeckCardOnDeck_PLAYER onto a free slot"});
    s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(0, T(TileType::BLACK, 10), --remained)));
    Records::AddPerRequest opens;
    opens.type = 1;
    opens.pers = {Run(0, -1, {T(TileType::BLUE, 10), T(TileType::BLUE, 11), T(TileType::BLUE, 12), T(TileType::BLUE, 13)}),
                  Run(0, -1, {T(TileType::BLACK, 10), T(TileType::BLACK, 11), T(TileType::BLACK, 12), T(TileType::BLACK, 13)}),
                  Run(0, -1, {T(TileType::YELLOW, 9), T(TileType::YELLOW, 10), T(TileType::YELLOW, 11)})};
    s.push_back(Client(Commands::ADD_PER, opens, "press PlaceSerialButton, then the open button"));
    s.push_back({Step::From::Server, Commands::ADD_PER, "", {}});
    Records::BoardCardsResponse userBoard;
    userBoard.side = 0;
    userBoard.perTotal = 122;
    userBoard.isFirstOpen = true;
    userBoard.pers = opens.pers;
    for (int i = 0; i < 3; ++i) userBoard.pers[static_cast<size_t>(i)].index = i;
    s.push_back(Server(Commands::BOARD_CARDS, userBoard));
    Records::AddCardRequestNew add;
    add.card = T(TileType::BLUE, 9);
    add.position = {0, 0, 0, UsableCardPositionType::LEFT};
    s.push_back(Client(Commands::ADD_CARD, add, "drag the BLUE 9 onto the left end of the BLUE run"));
    Records::AddCardResponseNew added;
    added.card = add.card;
    added.position = add.position;
    added.side = 0;
    s.push_back(Server(Commands::ADD_CARD, added));
    Records::AddCardRequestNew swap;
    swap.card = T(TileType::RED, 7);
    swap.position = {1, 0, 1, UsableCardPositionType::SWAP_OKEY};
    s.push_back(Client(Commands::ADD_CARD, swap, "drag the RED 7 onto the okey of east's run"));
    Records::AddCardResponseNew swapped;
    swapped.card = swap.card;
    swapped.position = swap.position;
    swapped.side = 0;
    swapped.swappedOkey = T(TileType::RED, 5);
    s.push_back(Server(Commands::ADD_CARD, swapped));
    Records::ThrowCardSender black8;
    black8.card = T(TileType::BLACK, 8);
    s.push_back(Client(Commands::THROW_CARD, black8, "drag the BLACK 8 onto southPlayerTilePlaceArea"));
    s.push_back(Server(Commands::THROW_CARD, Thrown(0, T(TileType::BLACK, 8), remained)));

    // East and north draw and throw; west finishes.
    for (int side = 1; side <= 2; ++side) {
        s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(side)));
        s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(side, Tile(), --remained)));
        s.push_back(Server(Commands::THROW_CARD, Thrown(side, T(TileType::BLUE, 2 + side), remained)));
    }
    Records::GameOverResponse over;
    over.isGameEnded = true;
    auto entry = [](int side, int32_t total, int64_t money) {
        Records::GamePointResponse e;
        e.id = kSeatIds[side];
        e.points = {total};
        e.total = total;
        e.money = money;
        return e;
    };
    over.scores = {entry(3, -101, 3000), entry(0, 46, 1000), entry(1, 122, 0), entry(2, 202, 0)};
    s.push_back(Server(Commands::GAME_OVER, over));

    // The next game's count-down at the same table (shown on the game-over
    // dialog); the user leaves instead.
    Records::CountDownResponse next;
    next.count = 10;
    next.total = 10;
    next.gameNumber = 0;
    next.canLeave = true;
    s.push_back(Server(Commands::COUNT_DOWN, next));
    s.push_back({Step::From::Client, Commands::EXIT_TABLE, "", "press the game-over dialog's LeaveButton, then yes"});
    return s;
}

}  // namespace okeytest::whole_hand
