#pragma once
// One whole online session at a table of four, two hands long, as a
// conversation with the game server, kept as data so that every scenario
// that plays it (the end-to-end test, the whole-hand benchmark, the dialog
// tests) reads the same script:
//   the guest login authorises, the main menu asks for its timers, the
//   friends and the online count, the rooms screen enters a room and lists
//   its tables, the user watches table 4711 (a raisable one: ENTER_TABLE,
//   TABLE_MODE, TABLE_USERS without the user) and then sits down at its free
//   seat 0 (SIT_TABLE and its answer, TABLE_USERS);
//   hand 1: the start-game dialog counts down (COUNT_DOWN with game number
//   0), the deal (START_GAME: the user at side 0 is the dealer with 22
//   tiles), the four seats play rounds of draws and throws (the client goes
//   to the background and back while west's tile flies to its pile); the
//   user takes west's tile, takes it back and draws from the deck instead,
//   opens three runs worth 122 (limit 101; GAME_LIMITS raises the limits to
//   123 and 7 pairs), adds a tile to the own run and takes the okey off
//   east's run by swapping in the real tile; west finishes and GAME_OVER
//   (more hands to come) shows the end-of-round table with the next hand's
//   count-down;
//   hand 2: the deal, the user asks for the score board (GET_SCOREBOARD)
//   before the turn comes, throws, east throws, north finishes; GAME_OVER
//   ends the table with the ranking and chips, the next game's count-down
//   runs on the game-over dialog, and the user leaves the table through
//   its leave button, back to the rooms (which enter the room again) and
//   then to the main menu.
//
// A Server step is a frame the server sends (command and record body); a
// Client step is the frame the client must send at that point (command and
// body, "" for a frame without one); `player` names what the player does to
// make it (one of the Action texts below, which the tests map to pointer
// drags and button presses), or why the client sends it by itself. Steps
// are in order: a Client step must arrive before the steps after it are
// sent, and the client sends nothing that is not a Client step (keep-alives
// aside).

#include <algorithm>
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
    // A server step is followed by a few frames in which glides land and
    // dialogs grow in; without it the next step comes at once.
    bool settle = true;
};

inline constexpr int kTableId = 4711;
inline constexpr int kRoomId = 1;
inline constexpr int kBet = 1000;
inline constexpr int kHands = 2;
inline const char* const kUserId = "id-Ben";
inline const char* const kSessionToken = "session-token-whole-hand";
inline const char* const kSeatIds[] = {"id-Ben", "id-Ayse", "id-Mert", "id-Zeynep"};
inline const char* const kSeatNames[] = {"Ben", "Ayşe", "Mert", "Zeynep"};

// What the player does, as the tests carry it out.
namespace Action {
inline const std::string kGuestLogin = "press GuestLoginButton";
inline const std::string kOwnBonusTimer = "(by itself) the authorised login asks for the daily bonus timer";
inline const std::string kOwnFriends = "(by itself) the chat drawer asks for the friends list";
inline const std::string kOwnMainMenu = "(by itself) the main menu asks for the bonus timers";
inline const std::string kOwnOnlineCount = "(by itself) the main menu asks for the online count";
inline const std::string kRooms = "press SelectRoomButton";
inline const std::string kOwnTableList = "(by itself) the entered room asks for its tables";
inline const std::string kWatch = "press Card0Watch";
inline const std::string kSit = "press SitButton_South at the table";
inline const std::string kThrowYellow13 = "drag the YELLOW 13 onto southPlayerTilePlaceArea";
inline const std::string kPause =
    "the client goes to the background and comes back while west's tile flies to its pile";
inline const std::string kOwnForeground = "(by itself) back from the background the client tells the server";
inline const std::string kTakeWest = "drag the west pile's top tile (YELLOW 7) onto a free slot";
inline const std::string kTakeBack = "press TakeBackButton";
inline const std::string kDraw = "drag dummyTileDeckCardOnDeck_PLAYER onto a free slot";
inline const std::string kOpen =
    "drag the BLUE 9 to Slot (30), the drawn BLACK 10 onto the BLACK 11, then press SendSerialPersButton";
inline const std::string kAddBlue9 = "drag the BLUE 9 onto the left end of the BLUE run";
inline const std::string kSwapOkey = "drag the RED 7 onto the okey of east's run";
inline const std::string kThrowBlack8 = "drag the BLACK 8 onto southPlayerTilePlaceArea";
inline const std::string kScoreBoard = "press ScoreBoardButton";
inline const std::string kThrowRed13 = "press the score board's Close, then drag the RED 13 onto southPlayerTilePlaceArea";
inline const std::string kThrowRed13Only = "drag the RED 13 onto southPlayerTilePlaceArea";
inline const std::string kLeave = "press the game-over dialog's LeaveButton";
inline const std::string kOwnRoomAgain = "(by itself) the rooms screen enters the room the user left";
inline const std::string kBack = "press BackButton";
inline const std::string kLeaveMidHand =
    "press SettingsButton, the panel's ExitButton, then the question's leave button (NoButton)";
}  // namespace Action

namespace detail {

using Records::Tile;
using Network::Commands;

inline Tile T(TileType type, int number, int bucket = 0) { return Tile(number, bucket, type); }

template <class R>
Step Server(Commands command, const R& record) {
    return {Step::From::Server, command, Records::WriteRecord(record), {}};
}
inline Step Server(Commands command) { return {Step::From::Server, command, "", {}}; }
template <class R>
Step Client(Commands command, const R& record, std::string player) {
    return {Step::From::Client, command, Records::WriteRecord(record), std::move(player)};
}
inline Step Client(Commands command, std::string player) {
    return {Step::From::Client, command, "", std::move(player)};
}
// A server step followed at once by the next one.
inline Step AtOnce(Step step) {
    step.settle = false;
    return step;
}

inline Records::PlayerResponse Seat(int side) {
    Records::PlayerResponse p;
    p.id = kSeatIds[side];
    p.name = kSeatNames[side];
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

inline Records::CountDownResponse CountDown(int seconds, int total, int gameNumber, bool canLeave) {
    Records::CountDownResponse c;
    c.count = seconds;
    c.total = total;
    c.gameNumber = gameNumber;
    c.canLeave = canLeave;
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

// A meld as the rack found it: no board, family and owner yet.
inline Records::Per RackMeld(std::vector<Tile> tiles) {
    Records::Per per;
    for (auto& t : tiles) per.cards.push_back(std::make_shared<Tile>(t));
    per.index = -1;
    per.perType = PerSortType::NONE;
    per.side = -1;
    per.boardSide = -1;
    return per;
}

inline Records::GamePointResponse Score(int side, std::vector<int32_t> points, int64_t money) {
    Records::GamePointResponse e;
    e.id = kSeatIds[side];
    e.points = points;
    for (int32_t p : points) e.total += p;
    e.money = money;
    return e;
}

// Two opponents' turns: each draws from the deck and throws.
inline void OpponentTurns(std::vector<Step>& s, int firstSide, int lastSide, int& remained,
                          const std::vector<Tile>& thrown) {
    for (int side = firstSide; side <= lastSide; ++side) {
        s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(side)));
        s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(side, Tile(), --remained)));
        s.push_back(Server(Commands::THROW_CARD, Thrown(side, thrown[static_cast<size_t>(side - firstSide)], remained)));
    }
}

}  // namespace detail

// The user's answer from the game server after the guest login.
inline Records::AuthorizeResponse Authorized() {
    Records::AuthorizeResponse a;
    a.user.id = kUserId;
    a.user.name = "Ben";
    a.user.level = 3;
    a.user.experience = 40;
    a.user.nextLevelExp = 160;
    a.user.money = 500000;
    a.user.badgeID = -1;
    a.userCount = 4321;
    Records::Room room;
    room.id = kRoomId;
    room.name = "Acemi";
    room.minBet = 100;
    room.maxBet = 10000;
    room.minRounds = 1;
    a.rooms.push_back(room);
    return a;
}

// The room's one table: seat 0 free, the three others taken.
inline Records::RoomTablesResponse RoomTable() {
    Records::RoomTablesResponse t;
    t.tableInfo.id = kTableId;
    t.tableInfo.bet = kBet;
    t.tableInfo.withHelp = true;
    t.tableInfo.totalGameCount = kHands;
    t.bet = kBet;
    t.roomId = kRoomId;
    t.players.resize(4);
    for (int side = 1; side < 4; ++side) {
        t.players[static_cast<size_t>(side)].id = kSeatIds[side];
        t.players[static_cast<size_t>(side)].name = kSeatNames[side];
    }
    return t;
}

// The first deal; the okey is RED 5 (the indicator RED 4).
inline std::vector<Records::Tile> UserHand() {
    using detail::T;
    return {T(TileType::BLUE, 10),   T(TileType::BLUE, 11),   T(TileType::BLUE, 12),  T(TileType::BLUE, 13),
            T(TileType::BLACK, 11),  T(TileType::BLACK, 12),  T(TileType::BLACK, 13), T(TileType::YELLOW, 9),
            T(TileType::YELLOW, 10), T(TileType::YELLOW, 11), T(TileType::BLUE, 9),   T(TileType::RED, 7),
            T(TileType::RED, 1),     T(TileType::RED, 2),     T(TileType::BLACK, 3),  T(TileType::BLACK, 6),
            T(TileType::YELLOW, 2),  T(TileType::YELLOW, 5),  T(TileType::BLUE, 1),   T(TileType::BLUE, 4),
            T(TileType::BLACK, 8),   T(TileType::YELLOW, 13)};
}

// The second deal; the okey is BLACK 8 (the indicator BLACK 7).
inline std::vector<Records::Tile> SecondHand() {
    using detail::T;
    return {T(TileType::RED, 3),    T(TileType::RED, 4),     T(TileType::RED, 5),    T(TileType::BLACK, 1),
            T(TileType::BLACK, 2),  T(TileType::YELLOW, 6),  T(TileType::YELLOW, 7), T(TileType::YELLOW, 8),
            T(TileType::BLUE, 2),   T(TileType::BLUE, 5),    T(TileType::BLUE, 6),   T(TileType::RED, 9),
            T(TileType::RED, 10),   T(TileType::BLACK, 4),   T(TileType::BLACK, 9),  T(TileType::YELLOW, 1),
            T(TileType::YELLOW, 3), T(TileType::YELLOW, 12), T(TileType::BLUE, 7),   T(TileType::BLUE, 11),
            T(TileType::BLACK, 12), T(TileType::RED, 13)};
}

// How many THROW_CARD requests the user makes in the script.
inline int UserThrows(const std::vector<Step>& script) {
    int n = 0;
    for (const auto& s : script) n += s.from == Step::From::Client && s.command == Network::Commands::THROW_CARD;
    return n;
}

namespace detail {

// The server's answer to EXIT_TABLE, the rooms screen entering the room
// again, and the user's way back to the main menu.
inline void LeaveToTheMainMenu(std::vector<Step>& s) {
    s.push_back(Server(Commands::EXIT_TABLE));
    Records::EnterRoomRequest again;
    again.id = kRoomId;
    s.push_back(Client(Commands::ENTER_ROOM, again, Action::kOwnRoomAgain));
    s.push_back(Server(Commands::ENTER_ROOM, again));
    s.push_back(Client(Commands::GET_FILTERED_TABLES, Records::QuickPlayRequest(-1, -1, 1), Action::kOwnTableList));
    s.push_back({Step::From::Server, Commands::GET_FILTERED_TABLES, "[" + Records::WriteRecord(RoomTable()) + "]", {}});
    // Back in the main menu, which asks for its timers and the count again.
    s.push_back(Client(Commands::EXIT_ROOM, Action::kBack));
    s.push_back(Client(Commands::DAILY_BONUS_TIMER_MULTI, Action::kOwnMainMenu));
    s.push_back(Client(Commands::CCU, Action::kOwnOnlineCount));
}

}  // namespace detail

// `hands`: the table's number of hands (2 or more).
inline std::vector<Step> Script(int hands = kHands) {
    using namespace detail;
    std::vector<Step> s;

    // The login, the main menu and the rooms.
    Records::LoginRequest login;
    login.token = kSessionToken;
    login.platform = "android";
    login.version = 13;
    login.isGuest = true;
    login.lang = 1;
    login.appVersion = "1.13.0";
    s.push_back(Client(Commands::AUTHORIZE, login, Action::kGuestLogin));
    s.push_back(Server(Commands::AUTHORIZE, Authorized()));
    s.push_back(Client(Commands::DAILY_BONUS_TIMER, Action::kOwnBonusTimer));
    s.push_back(Client(Commands::GET_FRIENDS, Action::kOwnFriends));
    s.push_back(Client(Commands::DAILY_BONUS_TIMER_MULTI, Action::kOwnMainMenu));
    s.push_back(Client(Commands::CCU, Action::kOwnOnlineCount));
    Records::EnterRoomRequest enter;
    enter.id = 0;  // the first room of the list
    s.push_back(Client(Commands::ENTER_ROOM, enter, Action::kRooms));
    Records::EnterRoomRequest entered;
    entered.id = kRoomId;
    s.push_back(Server(Commands::ENTER_ROOM, entered));
    s.push_back(Client(Commands::GET_FILTERED_TABLES, Records::QuickPlayRequest(-1, -1, 1), Action::kOwnTableList));
    s.push_back({Step::From::Server, Commands::GET_FILTERED_TABLES,
                 "[" + Records::WriteRecord(RoomTable()) + "]", {}});
    // The user first watches the table (a raisable one): the three players
    // and the free seat, no rack controls.
    Records::EnterTableRequest watch;
    watch.tableId = kTableId;
    watch.roomId = kRoomId;
    s.push_back(Client(Commands::ENTER_TABLE, watch, Action::kWatch));
    Records::EnterTableResponse watching;
    watching.tableId = kTableId;
    watching.roomId = kRoomId;
    watching.bet = kBet;
    watching.color = Records::Theme::GREEN;
    s.push_back(Server(Commands::ENTER_TABLE, watching));
    Records::TableModeResponse mode;
    mode.paired = false;
    mode.raisable = true;
    mode.withHelp = true;
    mode.totalGameCount = hands;
    mode.bet = kBet;
    s.push_back(Server(Commands::TABLE_MODE, mode));
    Records::TableUsersResponse users;
    users.tableId = kTableId;
    users.roomId = kRoomId;
    users.players = {Records::PlayerResponse{}, Seat(1), Seat(2), Seat(3)};
    s.push_back(Server(Commands::TABLE_USERS, users));

    // Then sits down at the free seat.
    Records::SitTableRequest sitRequest;
    sitRequest.tableId = kTableId;
    sitRequest.side = 0;
    sitRequest.roomId = kRoomId;
    s.push_back(Client(Commands::SIT_TABLE, sitRequest, Action::kSit));
    Records::SitTableResponse sit;
    sit.isSuccess = true;
    sit.color = Records::Theme::GREEN;
    s.push_back(Server(Commands::SIT_TABLE, sit));
    users.players[0] = Seat(0);
    s.push_back(Server(Commands::TABLE_USERS, users));

    // The start-game dialog counts down.
    for (int sec : {3, 2, 1}) s.push_back(Server(Commands::COUNT_DOWN, CountDown(sec, 3, 0, sec > 1)));

    // Hand 1: the deal.
    Records::StartGameResponse start;
    start.dealer = 0;
    start.hand = UserHand();
    start.okey = T(TileType::RED, 5);  // START_GAME names the okey itself
    start.remainingCardCount = 48;
    start.limits = {101, 5};
    start.gameNumber = 1;
    start.openedTotals = {0, 0, 0, 0};
    s.push_back(Server(Commands::START_GAME, start));
    s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(0)));

    // Round 1: the dealer throws first; the others draw and throw.
    Records::ThrowCardSender yellow13;
    yellow13.card = T(TileType::YELLOW, 13);
    s.push_back(Client(Commands::THROW_CARD, yellow13, Action::kThrowYellow13));
    int remained = 48;
    s.push_back(Server(Commands::THROW_CARD, Thrown(0, T(TileType::YELLOW, 13), remained)));
    OpponentTurns(s, 1, 3, remained, {T(TileType::RED, 12), T(TileType::BLACK, 1), T(TileType::YELLOW, 7)});
    // West's YELLOW 7 is still on its way to the pile when the client goes
    // to the background and comes back: it lands on the pile at once.
    s.back() = AtOnce(s.back());
    s.push_back(Client(Commands::APP_ON_BACKGROUND, Action::kPause));
    s.push_back(Client(Commands::APP_ON_FOREGROUND, Action::kOwnForeground));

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
    // The user takes west's YELLOW 7, thinks again and takes it back, then
    // draws from the deck instead.
    s.push_back(Client(Commands::PULL_CARD_FROM_PLAYER, Action::kTakeWest));
    s.push_back(Server(Commands::PULL_CARD_FROM_PLAYER, Drawn(0, T(TileType::YELLOW, 7), remained)));
    s.push_back(Client(Commands::TAKE_BACK, Action::kTakeBack));
    Records::TakeBackResponse takeBack;
    takeBack.side = 0;
    Records::ActionsResponse returned;
    returned.actionType = Records::TakeBackActionType::PULL_CARD;
    returned.card = T(TileType::YELLOW, 7);
    takeBack.actions = {returned};
    s.push_back(Server(Commands::TAKE_BACK, takeBack));
    s.push_back(Client(Commands::PULL_CARD_FROM_DECK, Action::kDraw));
    s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(0, T(TileType::BLACK, 10), --remained)));
    Records::AddPerRequest opens;
    opens.type = 1;
    const std::vector<Tile> blueRun = {T(TileType::BLUE, 10), T(TileType::BLUE, 11), T(TileType::BLUE, 12),
                                       T(TileType::BLUE, 13)};
    const std::vector<Tile> blackRun = {T(TileType::BLACK, 10), T(TileType::BLACK, 11), T(TileType::BLACK, 12),
                                        T(TileType::BLACK, 13)};
    const std::vector<Tile> yellowRun = {T(TileType::YELLOW, 9), T(TileType::YELLOW, 10), T(TileType::YELLOW, 11)};
    // In the order the rack's meld search gives them.
    opens.pers = {RackMeld(blackRun), RackMeld(yellowRun), RackMeld(blueRun)};
    s.push_back(Client(Commands::ADD_PER, opens, Action::kOpen));
    s.push_back(Server(Commands::ADD_PER));
    Records::BoardCardsResponse userBoard;
    userBoard.side = 0;
    userBoard.perTotal = 122;
    userBoard.isFirstOpen = true;
    userBoard.pers = {Run(0, 0, blackRun), Run(0, 1, yellowRun), Run(0, 2, blueRun)};
    s.push_back(Server(Commands::BOARD_CARDS, userBoard));
    // A raisable table: the next opening must beat 122, or open seven pairs.
    s.push_back(Server(Commands::GAME_LIMITS, Records::GameLimitsResponse{123, 7}));
    // The tiles of the rack that now fit on the boards.
    Records::UsableCardsResponse usable;
    usable.cards = {{T(TileType::BLUE, 9), {{0, 2, 0, UsableCardPositionType::LEFT}}},
                    {T(TileType::RED, 7), {{1, 0, 1, UsableCardPositionType::SWAP_OKEY}}}};
    s.push_back(Server(Commands::USABLE_CARDS, usable));
    Records::AddCardRequestNew add;
    add.card = T(TileType::BLUE, 9);
    add.position = {0, 2, 0, UsableCardPositionType::LEFT};
    s.push_back(Client(Commands::ADD_CARD, add, Action::kAddBlue9));
    Records::AddCardResponseNew added;
    added.card = add.card;
    added.position = add.position;
    added.side = 0;
    s.push_back(Server(Commands::ADD_CARD, added));
    Records::AddCardRequestNew swap;
    swap.card = T(TileType::RED, 7);
    swap.position = {1, 0, 1, UsableCardPositionType::SWAP_OKEY};
    s.push_back(Client(Commands::ADD_CARD, swap, Action::kSwapOkey));
    Records::AddCardResponseNew swapped;
    swapped.card = swap.card;
    swapped.position = swap.position;
    swapped.side = 0;
    swapped.swappedOkey = T(TileType::RED, 5);
    s.push_back(Server(Commands::ADD_CARD, swapped));
    Records::ThrowCardSender black8;
    black8.card = T(TileType::BLACK, 8);
    s.push_back(Client(Commands::THROW_CARD, black8, Action::kThrowBlack8));
    s.push_back(Server(Commands::THROW_CARD, Thrown(0, T(TileType::BLACK, 8), remained)));

    // East and north draw and throw; west finishes hand 1.
    OpponentTurns(s, 1, 2, remained, {T(TileType::BLUE, 3), T(TileType::BLUE, 4, 1)});
    Records::GameOverResponse first;
    first.isGameEnded = false;
    first.scores = {Score(3, {-101}, 0), Score(0, {46}, 0), Score(1, {122}, 0), Score(2, {202}, 0)};
    s.push_back(Server(Commands::GAME_OVER, first));
    // The end-of-round table counts down to hand 2.
    s.push_back(Server(Commands::COUNT_DOWN, CountDown(5, 5, 2, true)));

    // Hands 2 on: the deal; in hand 2 the user looks at the score board;
    // the user throws, east throws, north finishes. The last ends the table.
    std::vector<Records::GamePointResponse> totals = first.scores;
    for (int hand = 2; hand <= hands; ++hand) {
        Records::StartGameResponse deal;
        deal.dealer = 0;
        deal.hand = SecondHand();
        deal.okey = T(TileType::BLACK, 8);
        deal.remainingCardCount = 48;
        deal.limits = {101, 5};
        deal.gameNumber = hand;
        deal.openedTotals = {0, 0, 0, 0};
        s.push_back(Server(Commands::START_GAME, deal));
        // The score board stands aside while the middle table is grown on
        // the user's turn: the user looks at it before the turn comes.
        if (hand == 2) {
            s.push_back(Client(Commands::GET_SCOREBOARD, Action::kScoreBoard));
            s.push_back(Server(Commands::GET_SCOREBOARD, first));
        }
        s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(0)));
        Records::ThrowCardSender red13;
        red13.card = T(TileType::RED, 13);
        s.push_back(Client(Commands::THROW_CARD, red13, hand == 2 ? Action::kThrowRed13 : Action::kThrowRed13Only));
        remained = 48;
        s.push_back(Server(Commands::THROW_CARD, Thrown(0, T(TileType::RED, 13), remained)));
        OpponentTurns(s, 1, 1, remained, {T(TileType::YELLOW, 4)});
        s.push_back(Server(Commands::COUNT_DOWN_FOR_TURN, Turn(2)));
        s.push_back(Server(Commands::PULL_CARD_FROM_DECK, Drawn(2, Tile(), --remained)));

        // North finishes this hand (entries in the order of the first hand's
        // ranking: Zeynep, Ben, Ayşe, Mert).
        const int32_t points[] = {70, 20, 90, -101};
        const bool last = hand == hands;
        Records::GameOverResponse over;
        over.isGameEnded = last;
        for (size_t k = 0; k < totals.size(); ++k) {
            totals[k].points.push_back(points[k]);
            totals[k].total += points[k];
        }
        over.scores = totals;
        if (last) {
            // The chips of the table's end, in the ranking's order.
            std::sort(over.scores.begin(), over.scores.end(),
                      [](const auto& x, const auto& y) { return x.total < y.total; });
            const int64_t chips[] = {3000, 1000, 0, 0};
            for (size_t k = 0; k < over.scores.size(); ++k) over.scores[k].money = chips[k];
        }
        s.push_back(Server(Commands::GAME_OVER, over));
        if (!last) s.push_back(Server(Commands::COUNT_DOWN, CountDown(5, 5, hand + 1, true)));
    }

    // The next game's count-down at the same table (shown on the game-over
    // dialog); the user leaves instead, and the server takes the user to
    // the rooms.
    s.push_back(Server(Commands::COUNT_DOWN, CountDown(10, 10, 0, true)));
    s.push_back(Client(Commands::EXIT_TABLE, Action::kLeave));
    LeaveToTheMainMenu(s);
    return s;
}

// The same session up to the first hand's deal, the user's first throw and
// east's turn; then the user leaves the table through the settings panel,
// which asks first while a hand is on, and goes back to the main menu.
inline std::vector<Step> LeavingDuringTheFirstHand() {
    using namespace detail;
    std::vector<Step> s = Script();
    size_t at = 0;
    for (int turns = 0; at < s.size(); ++at)
        if (s[at].command == Commands::COUNT_DOWN_FOR_TURN && ++turns == 2) break;
    s.resize(at + 1);
    s.push_back(Client(Commands::EXIT_TABLE, Action::kLeaveMidHand));
    LeaveToTheMainMenu(s);
    return s;
}

}  // namespace okeytest::whole_hand
