#pragma once
// Table conversations of the scripted game server, written as the server's
// messages in order. Tiles are written as text: "R5" the red 5 of copy 0,
// "R5'" its copy 1, "FO" / "FO'" the false okeys (R, K, Y, B: red, black,
// yellow, blue). Each builder gives one server message; a scenario is a
// list of them, sent one by one.

#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/protocol.hpp"
#include "core/net/records/json_fields.hpp"
#include "core/net/records/records.hpp"
#include "rules/testing/notation.hpp"

namespace tablescript {

using Network::Commands;

struct ServerMessage {
    Commands cmd;
    std::string body;
    bool ok = true;
};
using Script = std::vector<ServerMessage>;

inline Tile T(std::string_view text) {
    const bool copy1 = !text.empty() && text.back() == '\'';
    if (copy1) text.remove_suffix(1);
    if (text == "FO") return Tile(Tile::FALSE_JOKER_NUMBER, copy1 ? 1 : 0, TileType::FALSE_OKEY);
    auto [type, number] = notation::Face(text);
    return Tile(number, copy1 ? 1 : 0, type);
}

inline std::vector<Tile> Tiles(std::string_view row) {
    std::vector<Tile> out;
    for (const auto& token : notation::Tokens(row)) out.push_back(T(token));
    return out;
}

template <class R>
ServerMessage Msg(Commands cmd, const R& record, bool ok = true) {
    return {cmd, Records::WriteRecord(record), ok};
}

inline ServerMessage TableMode(int hands, int bet, bool paired = false, bool raisable = false, bool withHelp = true) {
    Records::TableModeResponse m;
    m.totalGameCount = hands;
    m.bet = bet;
    m.paired = paired;
    m.raisable = raisable;
    m.withHelp = withHelp;
    return Msg(Commands::TABLE_MODE, m);
}

// One seat entry per side: "id:name" or "" for an empty seat.
inline Records::TableUsersResponse Users(const std::vector<std::string>& seats, std::vector<int> punishments = {}) {
    Records::TableUsersResponse t;
    t.tableId = 7;
    t.roomId = 3;
    for (const auto& s : seats) {
        Records::PlayerResponse p;
        if (!s.empty()) {
            const auto colon = s.find(':');
            p.id = s.substr(0, colon);
            p.name = colon == std::string::npos ? p.id : s.substr(colon + 1);
            p.money = 100000;
            p.badgeID = -1;
        }
        t.players.push_back(p);
    }
    t.punishments = std::move(punishments);
    return t;
}
inline ServerMessage TableUsers(const std::vector<std::string>& seats, std::vector<int> punishments = {}) {
    return Msg(Commands::TABLE_USERS, Users(seats, std::move(punishments)));
}

inline ServerMessage SitTable(bool ok) { return Msg(Commands::SIT_TABLE, Records::SitTableResponse{ok, {}}, ok); }

inline Records::StartGameResponse Deal(std::string_view hand, std::string_view okey, int deck, int gameNumber = 1) {
    Records::StartGameResponse s;
    s.hand = Tiles(hand);
    s.okey = T(okey);
    s.remainingCardCount = deck;
    s.gameNumber = gameNumber;
    s.limits = {101, 5};
    return s;
}
inline ServerMessage StartGame(std::string_view hand, std::string_view okey, int deck, int gameNumber = 1) {
    return Msg(Commands::START_GAME, Deal(hand, okey, deck, gameNumber));
}

inline ServerMessage Turn(int side, int count = 30, int total = 30) {
    Records::CountDownForTurnResponse c;
    c.side = side;
    c.count = count;
    c.total = total;
    return Msg(Commands::COUNT_DOWN_FOR_TURN, c);
}

inline ServerMessage Draw(int side, std::string_view tile = "", int remained = 0) {
    Records::PullCardFromDeckResponse p;
    if (!tile.empty()) p.card = T(tile);
    p.side = side;
    p.nextSide = side;
    p.remainedCount = remained;
    return Msg(Commands::PULL_CARD_FROM_DECK, p);
}
inline ServerMessage TakeWest(int side, std::string_view tile) {
    Records::PullCardFromDeckResponse p;
    p.card = T(tile);
    p.side = side;
    p.nextSide = side;
    return Msg(Commands::PULL_CARD_FROM_PLAYER, p);
}

inline ServerMessage Throw(int side, std::string_view tile) {
    Records::ThrowCardResponse r;
    r.card = T(tile);
    r.side = side;
    r.nextSide = (side + 1) % 4;
    return Msg(Commands::THROW_CARD, r);
}

// An opponent's whole turn: turn start, a draw from the deck, a throw.
inline Script OpponentTurn(int side, std::string_view thrown) { return {Turn(side), Draw(side), Throw(side, thrown)}; }

inline ServerMessage GameOver(bool ended) {
    Records::GameOverResponse g;
    g.isGameEnded = ended;
    return Msg(Commands::GAME_OVER, g);
}

// A seat's opening of one run (written as text) on its own board; with a
// total it is the seat's first opening, worth that much.
inline Records::BoardCardsResponse Opening(int side, std::string_view run, int firstOpenTotal = 0) {
    Records::BoardCardsResponse b;
    b.side = side;
    b.isFirstOpen = firstOpenTotal > 0;
    b.perTotal = firstOpenTotal;
    Per per;
    per.index = 0;
    per.perType = PerSortType::SERIAL;
    per.boardSide = side;
    for (const auto& t : Tiles(run)) per.cards.push_back(std::make_shared<Tile>(t));
    b.pers = {per};
    return b;
}

inline ServerMessage UserOut(const std::string& id) {
    return Msg(Commands::USER_OUT_FROM_TABLE, Records::UserOutFromTableResponse{id});
}

inline Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace tablescript
