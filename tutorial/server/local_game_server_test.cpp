// The local game server as a protocol peer: requests in, messages out.
#include "tutorial/server/local_game_server.hpp"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/util/random.hpp"

// The table of exchanges names only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "tutorial/server/testing/server_fixture.hpp"

namespace {

using namespace Tutorial;
using namespace server_testing;
using Network::Commands;
using Network::GameError;
using Strings = std::vector<std::string>;

// Okey R5. Seat 0 holds four runs worth 104 and a pair; seat 1 five pairs.
TestData SmallDeal() {
    // The first remaining tile, Y5', goes to seat 3 as its 22nd, so the deck holds 11 - 1 = 10
    // tiles once the hand starts. Tests name tiles of this deal directly, so moving one here
    // changes what is held, what fits and what is thrown further down.
    TestData d;
    d.okey = Tile(5, 0, TileType::RED);
    d.hand1 = Tiles("B1 B2 B3 K10 K11 K12 K13 Y10 Y11 Y12 Y13 R1 R2 R3 B9 K4 Y7 B11 R9 R9' Y2");
    d.hand2 = Tiles("K1 K1' K2 K2' Y3 Y3' B4 B4' K6 K6' R7 B8 Y9 K12' R13 B13 Y1 B6 R11 K8 Y5");
    // The hands with an F tile are read with 5, the number of the okey set above. Melds and
    // request tiles below pass the same 5, so changing the okey means changing those too.
    d.hand3 = Tiles("R2' R3' R4 R6 R8 R10 R12 K3 K5 K7 K9 Y4 Y6 Y8 B5 B7 B10 B12 Y12' K13' F", 5);
    d.hand4 = Tiles("R4' R6' R8' R10' R11' R12' R13' K3' K5' K7' K9' K10' K11' Y4' Y6' Y8' B5' B7' B10' B12' F'", 5);
    d.remTiles = Tiles("Y5' B1' B2' B3' Y1' Y2' Y7' R5 Y9' Y10' B6'");
    return d;
}

// Fixture for the hand-level tests. GoogleTest builds a new one for each test, so state that a
// test forces into the server does not leak into the next.
class ServerTest : public ::testing::Test {
public:
    // The arrow reaches the server itself, for requests and for forcing its state; the dot reaches
    // the recorder. Take() hands over the message names gathered so far, and Body() then decodes a
    // message from that batch, so Take() has to come first.
    RecordingServer s{SmallDeal()};

    // The hand started, seat 3 has thrown its extra tile (Y5'), seat 0 to move.
    void StartAtSeat0() {
        // Seat 3 starts with the extra tile and therefore throws without drawing. The throw passes
        // the turn to seat 0 and leaves Y5' as the discard that seat 0 may pull.
        s->RestartState();
        s->Send(Requests::ThrowCard(T("Y5'")), 3);
        // A failed ASSERT leaves this helper but not the test that called it, so the first failure
        // reported is the one to look at.
        ASSERT_EQ(s->currentPlayer, 0);
        s.Take();
        s.TakeToasts();
    }
    // The side is the seat the request claims to come from. The server checks it against the seat
    // to move, which lets a test act for a robot or out of turn.
    void Do(const Network::Request& r, int side = 0) { s->Send(r, side); }
    // Type 1 builds runs and sets (SERIAL), any other value builds pairs (DOUBLE). The raw type
    // still goes into the request, so melds and type can be made to disagree with what the server
    // knows.
    Records::AddPerRequest Pers(std::vector<const char*> melds, int type) {
        Records::AddPerRequest r;
        r.type = type;
        for (const char* m : melds) r.pers.push_back(Meld(m, type == 1 ? PerSortType::SERIAL : PerSortType::DOUBLE, 5));
        return r;
    }
    // Names the spot as a client would: whose board, which meld on it, which end or okey swap, and
    // the index in the meld. The server compares this with the positions it works out itself, so a
    // wrong spot is a legitimate test input.
    Records::AddCardRequestNew AddAt(const char* tile, int board, int per, UsableCardPositionType type, int index = 0) {
        Records::AddCardRequestNew r;
        r.card = T(tile, 5);
        r.position.boardIndex = board;
        r.position.perIndex = per;
        r.position.type = type;
        r.position.cardIndex = index;
        return r;
    }
    // Seat 0 opens with its 104 points of runs.
    void OpenRuns() {
        // The draw must come first, since an opening before it is refused. The caller needs seat 0
        // to move with no tile drawn yet. Afterwards 22 - 14 = 8 tiles are left in the hand, and
        // the opening stays open to undo until the throw.
        Do(Requests::TakeCardFromDeck());
        Do(Requests::AddPer(Pers({"B1 B2 B3", "K10 K11 K12 K13", "Y10 Y11 Y12 Y13", "R1 R2 R3"}, 1)));
        s.Take();
    }
};

// Checks both stages of setup: the seating messages are there as soon as the server exists, before
// any request, and RestartState() then announces mode, hand and first turn.
TEST_F(ServerTest, SeatsTheTableAndStartsTheHandWithWest) {
    EXPECT_EQ(s.Take(), (Strings{"SIT_TABLE", "TABLE_USERS"}));
    const auto users = s.Body<Records::TableUsersResponse>(Commands::TABLE_USERS);
    ASSERT_EQ(users.players.size(), 4u);
    EXPECT_EQ(users.players[0].id, LocalGameServer::kPlayerId);
    EXPECT_EQ(std::string(LocalGameServer::kPlayerId).size(), 8u);
    EXPECT_EQ(users.players[0].name, "Ben");
    EXPECT_EQ(users.players[0].badgeID, 8);
    // Profiles in the order the shuffle left them (untouched here).
    EXPECT_EQ(users.players[1].id, "AGENT1");
    EXPECT_EQ(users.players[1].name, "Elif");
    EXPECT_EQ(users.players[3].name, "Ebru");
    EXPECT_EQ(users.players[3].badgeID, 3);
    EXPECT_EQ(users.punishments, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(users.tableOwnerId, LocalGameServer::kPlayerId);
    EXPECT_EQ(s.Body<Records::SitTableResponse>(Commands::SIT_TABLE).color, Records::Theme::BLACK);

    s->RestartState();
    EXPECT_EQ(s.Take(), (Strings{"TABLE_MODE", "START_GAME", "COUNT_DOWN_FOR_TURN"}));
    const auto start = s.Body<Records::StartGameResponse>(Commands::START_GAME);
    // Dealer 2 means that seat 3 moves first, which is why the countdown below names side 3 and
    // seat 3 holds 21 + 1 tiles.
    EXPECT_EQ(start.dealer, 2);
    EXPECT_EQ(Names(start.hand), Names(SmallDeal().hand1));
    EXPECT_FALSE(start.isCardPulled);
    EXPECT_EQ(start.remainingCardCount, static_cast<int>(SmallDeal().remTiles.size()) - 1);
    // The opening limits at the start of a hand: 101 points for runs and sets, then 5 for pairs,
    // which are counted in pairs and not in points.
    EXPECT_EQ(start.limits, (std::vector<int32_t>{101, 5}));
    EXPECT_EQ(s.Body<Records::CountDownForTurnResponse>(Commands::COUNT_DOWN_FOR_TURN).side, 3);
    EXPECT_EQ(s->agents[3].Tiles.size(), 22u);
    EXPECT_TRUE(s->timer.Enabled());
    EXPECT_EQ(s->currentTime, 40);
    const auto mode = s.Body<Records::TableModeResponse>(Commands::TABLE_MODE);
    EXPECT_TRUE(mode.raisable);
    EXPECT_TRUE(mode.withHelp);
    EXPECT_FALSE(mode.paired);
    EXPECT_EQ(mode.bet, 1000);
}

// One request of a table of cases: what comes back, and the refusal's code
// and fixed text when it is one.
struct Exchange {
    const char* name;
    // Runs after StartAtSeat0() to bring the table into the state the case needs; may be null.
    // What it makes the server send is dropped before the request is made.
    std::function<void(ServerTest&)> before;
    Network::Request request;
    int side;
    // Names in the order sent. A trailing "!" goes with a message that is not ok, that is, a
    // refusal.
    Strings answer;
    // VALID means that no refusal body is looked at. Cases refused by a toast keep it, even where
    // the answer holds a name with "!". Any other code needs a refusal among the answers, because
    // its body is decoded.
    GameError code = GameError::VALID;
    std::string msg;
    // Compared exactly, so a case that leaves this empty also checks that no toast appears.
    Strings toasts = {};
};

// Gives the table's cases the same deal and helpers as the single tests; each Exchange becomes a
// test of its own with a fresh server.
class ServerExchangeTest : public ServerTest, public ::testing::WithParamInterface<Exchange> {};

// Runs one exchange: prepare the table, drop what that produced, send the request, then compare
// messages, toasts and, for a coded refusal, the decoded body.
TEST_P(ServerExchangeTest, AnswersAsTheOnlineServer) {
    const Exchange& e = GetParam();
    StartAtSeat0();
    if (e.before) e.before(*this);
    s.Take();
    s.TakeToasts();
    // Counted after the preparation, which may itself clear the deck or hand out tiles. Comparing
    // with the count after the request shows that the request neither loses nor duplicates a tile,
    // whether it was accepted, refused or undone.
    const int tiles = TableTileCount(*s);
    s->Send(e.request, e.side);
    EXPECT_EQ(s.Take(), e.answer);
    EXPECT_EQ(s.TakeToasts(), e.toasts);
    if (e.code != GameError::VALID) {
        const auto& refusal = *std::find_if(s.last.begin(), s.last.end(), [](const Emitted& m) { return !m.ok; });
        // A body that cannot be read falls back to a default record, so it shows up as a mismatch
        // in the comparisons and not as a bad access.
        const auto f = Records::ReadRecord<Records::FailedResponse>(refusal.body).value_or(Records::FailedResponse{});
        EXPECT_EQ(f.code, e.code);
        EXPECT_EQ(f.msg, e.msg);
    }
    EXPECT_EQ(TableTileCount(*s), tiles);
}

Network::Request Throw(const char* t) { return Requests::ThrowCard(T(t, 5)); }
// Builds the same request as Pers() in the fixture, but as a free function, because the table of
// cases is put together without a fixture object to call it on.
Records::AddPerRequest PerReq(std::vector<const char*> melds, int type) {
    Records::AddPerRequest r;
    r.type = type;
    for (const char* m : melds) r.pers.push_back(Meld(m, type == 1 ? PerSortType::SERIAL : PerSortType::DOUBLE, 5));
    return r;
}
// Shared preparations for the table. Both act for seat 0, and they differ in what the seat owes:
// after a left draw, the tile taken must be used before a throw is accepted.
auto Draw = [](ServerTest& t) { t.Do(Requests::TakeCardFromDeck()); };
auto TakeLeft = [](ServerTest& t) { t.Do(Requests::PullLeftCardFromPlayer()); };

INSTANTIATE_TEST_SUITE_P(
    Requests, ServerExchangeTest,
    ::testing::Values(
        // Deck draws.
        Exchange{"DeckDraw", nullptr, Requests::TakeCardFromDeck(), 0, {"PULL_CARD_FROM_DECK", "USABLE_CARDS"}},
        Exchange{"DeckDrawOutOfTurn", nullptr, Requests::TakeCardFromDeck(), 1,
                 {"PULL_CARD_FROM_DECK!", "USABLE_CARDS"}, GameError::NOT_YOUR_TURN, "Sıra sende değil!"},
        Exchange{"DeckDrawTwice", Draw, Requests::TakeCardFromDeck(), 0, {"PULL_CARD_FROM_DECK!", "USABLE_CARDS"},
                 GameError::ALREADY_PULLED, "Zaten taş çektin!"},
        Exchange{"DeckDrawFromAnEmptyDeck", [](ServerTest& t) { t.s->deck.clear(); }, Requests::TakeCardFromDeck(), 0,
                 {"PULL_CARD_FROM_DECK!", "USABLE_CARDS"}, GameError::NO_CARD_AT_MIDDLE, "Ortada taş kalmadı!"},
        // The left neighbour's discard.
        Exchange{"LeftDraw", nullptr, Requests::PullLeftCardFromPlayer(), 0, {"PULL_CARD_FROM_PLAYER", "USABLE_CARDS"}},
        Exchange{"LeftDrawAfterADraw", Draw, Requests::PullLeftCardFromPlayer(), 0,
                 {"PULL_CARD_FROM_PLAYER!", "USABLE_CARDS"}, GameError::ALREADY_PULLED, "Zaten taş çektin!"},
        Exchange{"LeftDrawOutOfTurn", nullptr, Requests::PullLeftCardFromPlayer(), 2,
                 {"PULL_CARD_FROM_PLAYER!", "USABLE_CARDS"}, GameError::NOT_YOUR_TURN, "Sıra sende değil!"},
        Exchange{"LeftDrawFromAnEmptyPile", [](ServerTest& t) { t.s->sideTilesDictionary[3].clear(); },
                 Requests::PullLeftCardFromPlayer(), 0, {"PULL_CARD_FROM_PLAYER!", "USABLE_CARDS"}, GameError::NULL_CARD,
                 "Yandan alınacak taş yok!"},
        Exchange{"TakeBackOfALeftDraw", TakeLeft, Requests::TakeBack(), 0, {"TAKE_BACK", "USABLE_CARDS"}},
        Exchange{"TakeBackWithNothingToUndo", nullptr, Requests::TakeBack(), 0, {"TAKE_BACK", "USABLE_CARDS"}},
        // Openings: refusals are toasts only.
        Exchange{"OpeningBeforeADraw", nullptr, Requests::AddPer(PerReq({"B1 B2 B3"}, 1)), 0, {"USABLE_CARDS"},
                 GameError::VALID, "", {"Henüz Taş Çekmedin!"}},
        Exchange{"OpeningWithoutMelds", Draw, Requests::AddPer(PerReq({}, 1)), 0, {"USABLE_CARDS"}, GameError::VALID,
                 "", {"Yeterli per açmadın!"}},
        Exchange{"OpeningOfAnInvalidMeld", Draw, Requests::AddPer(PerReq({"B1 B2 B3", "K4 Y7 B9"}, 1)), 0,
                 {"USABLE_CARDS"}, GameError::VALID, "", {"HATA! Geçersiz perler var"}},
        Exchange{"OpeningOfTilesNotHeld", Draw, Requests::AddPer(PerReq({"B4 B5 B6"}, 1)), 0, {"USABLE_CARDS"},
                 GameError::VALID, "", {"HATA! Geçersiz perler var"}},
        Exchange{"OpeningOfAnUnknownKind", Draw, Requests::AddPer(PerReq({"R9 R9'"}, 2)), 0, {"USABLE_CARDS"},
                 GameError::VALID, "", {"HATA! Geçersiz perler var"}},
        Exchange{"OpeningOfTheWholeHand",
                 [](ServerTest& t) {
                     // Two tiles plus the draw make three, exactly as many as the meld would lay
                     // down. Nothing would be left for the throw that ends the turn, so the
                     // opening is refused.
                     t.s->agents[0].Tiles = Tiles("B1 B2");
                     Draw(t);
                 },
                 Requests::AddPer(PerReq({"B1 B2 B3"}, 1)), 0, {"USABLE_CARDS"}, GameError::VALID, "",
                 {"Atacak taş kalmadı!"}},
        Exchange{"RunsAfterPairs",
                 [](ServerTest& t) {
                     // A pair laid earlier in the same turn, and not yet committed, already fixes
                     // the kind of opening. The valid run that follows is refused with the same
                     // text as an invalid meld.
                     Draw(t);
                     t.Do(Requests::AddPer(PerReq({"R9 R9'"}, 0)));
                 },
                 Requests::AddPer(PerReq({"B1 B2 B3"}, 1)), 0, {"USABLE_CARDS"}, GameError::VALID, "",
                 {"HATA! Geçersiz perler var"}},
        Exchange{"Opening", Draw, Requests::AddPer(PerReq({"B1 B2 B3", "K10 K11 K12 K13"}, 1)), 0,
                 {"BOARD_CARDS", "USABLE_CARDS"}},
        // Additions.
        Exchange{"AdditionBeforeTheLimit", Draw, Requests::AddCard({T("B4"), {}}), 0, {"ADD_CARD!"}, GameError::VALID,
                 "", {"Taş Ekleyemedin!"}},
        Exchange{"AutoAdditionsBeforeTheLimit", Draw, Requests::AutoPlaceAdditionals(), 0, {"AUTO_ADD_CARDS!"},
                 GameError::NOT_ENOUGH_PER, "Taş Ekleyemedin!"},
        Exchange{"AdditionNotUsable",
                 [](ServerTest& t) {
                     // B4 does fit B1 B2 B3 and the seat holds it, so the refusal comes from the
                     // NOT_USABLE position type and not from the tile.
                     t.OpenRuns();
                     t.s->agents[0].AddCard(T("B4"));
                 },
                 Requests::AddCard({T("B4"), {0, 0, 3, UsableCardPositionType::NOT_USABLE}}), 0, {"ADD_CARD!"},
                 GameError::VALID, "", {"Taş Ekleyemedin!"}},
        Exchange{"AdditionToAMeldThatIsNotThere", [](ServerTest& t) { t.OpenRuns(); },
                 Requests::AddCard({T("K4"), {3, 7, 0, UsableCardPositionType::LEFT}}), 0, {"ADD_CARD!"},
                 GameError::VALID, "", {"Taş Ekleyemedin!"}},
        // Throws.
        Exchange{"ThrowOutOfTurn", nullptr, Throw("K1"), 1, {"THROW_CARD!"}, GameError::NOT_YOUR_TURN,
                 "Sıra Sende Değil!"},
        Exchange{"ThrowOfATileNotHeld", Draw, Throw("B5"), 0, {"THROW_CARD!"}, GameError::CARD_NOT_IN_HAND,
                 "Bu taş sende yok!"},
        Exchange{"ThrowWithoutADraw", nullptr, Throw("Y2"), 0, {"THROW_CARD!"}, GameError::HAS_NOT_PULLED_CARD,
                 "Henüz Taş Çekmedin!"},
        Exchange{"ThrowKeepingTheLeftTile", TakeLeft, Throw("Y2"), 0, {"THROW_CARD!"}, GameError::CARD_NOT_USED,
                 "Çektiğin taşı kullanmadın!"},
        Exchange{"Throw", Draw, Throw("Y2"), 0, {"USABLE_CARDS", "THROW_CARD", "COUNT_DOWN_FOR_TURN"}},
        Exchange{"ShortOpeningThenThrow",
                 [](ServerTest& t) {
                     // 6 + 46 = 52 points stay short of 101. The opening itself was accepted; the
                     // throw is where the total is judged, and it ends in a penalty, an undo and a
                     // refused throw.
                     Draw(t);
                     t.Do(Requests::AddPer(PerReq({"B1 B2 B3", "K10 K11 K12 K13"}, 1)));
                 },
                 Throw("Y2"), 0, {"NOTIFY_FOR_PUNISH", "TAKE_BACK", "USABLE_CARDS", "THROW_CARD!"},
                 GameError::NOT_ENOUGH_PER, "Açtığın perler geçerli değil!"},
        Exchange{"OpeningThenThrow", [](ServerTest& t) { t.OpenRuns(); }, Throw("Y2"), 0,
                 {"GAME_LIMITS", "USABLE_CARDS", "THROW_CARD", "COUNT_DOWN_FOR_TURN"}},
        Exchange{"ThrowOfATileThatFits",
                 [](ServerTest& t) {
                     // R4 extends the run R1 R2 R3 on the table. Such a throw is penalised but
                     // still goes through, so the turn passes on, unlike the short opening above.
                     t.OpenRuns();
                     t.s->agents[0].AddCard(T("R4"));
                 },
                 Throw("R4"), 0,
                 {"GAME_LIMITS", "NOTIFY_FOR_PUNISH", "USABLE_CARDS", "THROW_CARD", "COUNT_DOWN_FOR_TURN"}},
        // Commands the server does not serve.
        Exchange{"SwapOkey", nullptr, Requests::SwapOkey({}), 0, {}},
        Exchange{"UnknownCommand", nullptr, Network::Request(Commands::GET_FRIENDS, std::nullopt, Network::RequestType::SOCIAL_MESSAGE), 0, {}},
        Exchange{"BodyThatIsNoRecord", Draw,
                 Network::Request(Commands::THROW_CARD, std::string("[1,"), Network::RequestType::GAME_MESSAGE), 0,
                 {"THROW_CARD!"}, GameError::NULL_CARD, "Geçersiz istek!"}),
    [](const auto& info) { return std::string(info.param.name); });

// An undone pull must restore three things together: the pile, the hand and the flag that a tile
// was drawn. If the flag stayed set, the second pull would be refused as a repeated draw.
TEST_F(ServerTest, TakeBackPutsTheLeftTileBackOnItsPileAndTheSameTileComesAgain) {
    StartAtSeat0();
    Do(Requests::PullLeftCardFromPlayer());
    s.Take();
    EXPECT_EQ(Name(s.Body<Records::PullCardFromDeckResponse>(Commands::PULL_CARD_FROM_PLAYER).card), "Y5'");
    EXPECT_TRUE(s->sideTilesDictionary[3].empty());
    Do(Requests::TakeBack());
    s.Take();
    const auto back = s.Body<Records::TakeBackResponse>(Commands::TAKE_BACK);
    ASSERT_EQ(back.actions.size(), 1u);
    EXPECT_EQ(back.actions[0].actionType, Records::TakeBackActionType::PULL_CARD);
    EXPECT_EQ(Name(back.actions[0].card), "Y5'");
    EXPECT_EQ(Names(s->sideTilesDictionary[3]), "Y5'");
    EXPECT_FALSE(s->agents[0].HasCard(T("Y5'")));
    EXPECT_FALSE(s->agents[0].CardTaken);
    Do(Requests::PullLeftCardFromPlayer());
    s.Take();
    EXPECT_EQ(Name(s.Body<Records::PullCardFromDeckResponse>(Commands::PULL_CARD_FROM_PLAYER).card), "Y5'");
}

// The human seat sees its melds at once, even when they total too little; the limit is enforced at
// the throw. This follows one short opening through display, penalty and undo.
TEST_F(ServerTest, OwnOpeningShowsAtOnceAndAShortOneIsPenalisedAndUndone) {
    StartAtSeat0();
    Do(Requests::TakeCardFromDeck());
    Do(Requests::AddPer(Pers({"B1 B2 B3", "K10 K11 K12 K13", "Y10 Y11 Y12 Y13"}, 1)));
    s.Take();
    const auto board = s.Body<Records::BoardCardsResponse>(Commands::BOARD_CARDS);
    EXPECT_TRUE(board.isFirstOpen);
    // 6 + 46 + 46 = 98, three short of the 101 needed.
    EXPECT_EQ(board.perTotal, 98);
    ASSERT_EQ(board.pers.size(), 3u);
    EXPECT_EQ(board.pers[2].index, 2);
    EXPECT_EQ(board.pers[2].boardSide, 0);
    // 22 tiles after the draw, less the 3 + 4 + 4 in the melds.
    EXPECT_EQ(s->agents[0].Tiles.size(), 22u - 11u);

    Do(Requests::ThrowCard(T("Y2")));
    s.Take();
    EXPECT_EQ(s.Body<Records::NotifyForPunish>(Commands::NOTIFY_FOR_PUNISH).punishType,
              static_cast<int>(PunishType::CANT_OPEN));
    // One undo entry for each of the three melds. The draw is not undone: the seat is back at 22
    // tiles and still has to throw.
    EXPECT_EQ(s.Body<Records::TakeBackResponse>(Commands::TAKE_BACK).actions.size(), 3u);
    EXPECT_EQ(s->currentPlayer, 0);
    EXPECT_EQ(s->agents[0].punishCount, 1);
    EXPECT_TRUE(s->boards[0].pers.empty());
    EXPECT_EQ(s->boards[0].perType, PerSortType::NONE);
    EXPECT_EQ(s->agents[0].OpeningTotal, 0);
    EXPECT_EQ(s->agents[0].Tiles.size(), 22u);
    // After the undo the seat may open with the other kind.
    Do(Requests::AddPer(Pers({"R9 R9'"}, 0)));
    s.Take();
    // Pairs are totalled by number, so one pair counts 1 whatever is printed on its tiles.
    EXPECT_EQ(s.Body<Records::BoardCardsResponse>(Commands::BOARD_CARDS).perTotal, 1);
}

// Tries additions in the turn of the opening, before it is committed, and then commits it with a
// throw. The refused positions come first so that they meet the melds exactly as they were opened.
TEST_F(ServerTest, OpeningAtTheLimitRaisesItAndAdditionsFollowTheServersOwnPositions) {
    StartAtSeat0();
    OpenRuns();
    EXPECT_EQ(s->agents[0].OpeningTotal, 104);
    // Additions are allowed once the opening of this turn reaches the limit;
    // a position the server would not offer is refused.
    Do(Requests::AddCard(AddAt("B11", 0, 0, UsableCardPositionType::RIGHT, 3)));
    // B11 has the colour of B1 B2 B3 but not the next number. The two K4 attempts that follow fail
    // on colour, and the last asks to swap an okey out of a run that holds none.
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD!"}));
    EXPECT_EQ(s.TakeToasts(), (Strings{"Taş Ekleyemedin!"}));
    Do(Requests::AddCard(AddAt("K4", 0, 0, UsableCardPositionType::RIGHT, 3)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD!"}));
    Do(Requests::AddCard(AddAt("K4", 0, 3, UsableCardPositionType::RIGHT, 3)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD!"}));
    Do(Requests::AddCard(AddAt("R9", 0, 3, UsableCardPositionType::SWAP_OKEY, 0)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD!"}));
    s.TakeToasts();
    // A tile that fits is added and, the opening not being committed yet, logged.
    s->agents[0].AddCard(T("B4"));
    Do(Requests::AddCard(AddAt("B4", 0, 0, UsableCardPositionType::RIGHT, 3)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD", "USABLE_CARDS"}));
    EXPECT_EQ(s->boards[0].pers[0].cards.size(), 4u);
    // Logged in case the opening is taken back: the added tile has to return to the hand along
    // with the melds. The throw below commits the turn and empties the log.
    EXPECT_EQ(s->agents[0].ReverseActions.back().actionType, Records::TakeBackActionType::ADD_CARD);
    Do(Requests::ThrowCard(T("Y2")));
    s.Take();
    const auto limits = s.Body<Records::GameLimitsResponse>(Commands::GAME_LIMITS);
    // The new limit is one above the opening: 104 + 1 = 105. The added B4 does not count towards
    // it, and the pair limit stays where it was.
    EXPECT_EQ(limits.consecutiveLimit, 105);
    EXPECT_EQ(limits.doubleLimit, 5);
    EXPECT_EQ(s->agents[0].PerType, PerSortType::SERIAL);
    EXPECT_TRUE(s->agents[0].ReverseActions.empty());
}

// For a robot seat the opening is held back: no BOARD_CARDS follows it, just another USABLE_CARDS.
// The melds go out together in one message when the robot throws, ahead of the new limits.
TEST_F(ServerTest, RobotPairsShowOnlyAtTheThrowAndRaiseThePairLimit) {
    StartAtSeat0();
    Do(Requests::TakeCardFromDeck());
    Do(Requests::ThrowCard(T("Y2")));
    ASSERT_EQ(s->currentPlayer, 1);
    s.Take();
    Do(Requests::TakeCardFromDeck(), 1);
    Do(Requests::AddPer(Pers({"K1 K1'", "K2 K2'", "Y3 Y3'", "B4 B4'", "K6 K6'"}, 0)), 1);
    EXPECT_EQ(s.Take(), (Strings{"PULL_CARD_FROM_DECK", "USABLE_CARDS", "USABLE_CARDS"}));
    Do(Requests::ThrowCard(T("R7")), 1);
    EXPECT_EQ(s.Take(), (Strings{"FIRST_OPEN_ACTIONS_FOR_OPPONENTS", "GAME_LIMITS", "USABLE_CARDS", "THROW_CARD",
                                 "COUNT_DOWN_FOR_TURN"}));
    const auto first = s.Body<Records::FirstOpenActionsForOpponentsResponse>(Commands::FIRST_OPEN_ACTIONS_FOR_OPPONENTS);
    EXPECT_EQ(first.side, 1);
    EXPECT_EQ(first.total, 5);
    EXPECT_EQ(first.actions.size(), 5u);
    // Five pairs meet the limit of 5 and raise it to 5 + 1 = 6, while the limit for runs stays at
    // 101. The two limits move separately.
    EXPECT_EQ(s.Body<Records::GameLimitsResponse>(Commands::GAME_LIMITS).doubleLimit, 6);
    EXPECT_EQ(s.Body<Records::GameLimitsResponse>(Commands::GAME_LIMITS).consecutiveLimit, 101);
    EXPECT_EQ(s->boards[1].perType, PerSortType::DOUBLE);
}

// The rule is one-sided: a seat that opened with runs may lay pairs on a board of pairs, but a
// seat that opened with pairs may not lay runs.
TEST_F(ServerTest, RunsOpenerAddsPairsToThePairsBoardAndAPairsOpenerIsRefusedRuns) {
    StartAtSeat0();
    // Seat 1 opens pairs first.
    Do(Requests::TakeCardFromDeck());
    Do(Requests::ThrowCard(T("Y2")));
    Do(Requests::TakeCardFromDeck(), 1);
    Do(Requests::AddPer(Pers({"K1 K1'", "K2 K2'", "Y3 Y3'", "B4 B4'", "K6 K6'"}, 0)), 1);
    Do(Requests::ThrowCard(T("R7")), 1);
    // Hands the turn back to seat 0 without playing seats 2 and 3. The drawn flag has to be
    // cleared as well, or the draw inside OpenRuns() would be refused.
    s->currentPlayer = 0;
    s->agents[0].CardTaken = false;
    s.Take();
    OpenRuns();
    Do(Requests::AddPer(Pers({"R9 R9'"}, 0)));
    s.Take();
    const auto pairs = s.Body<Records::BoardCardsResponse>(Commands::BOARD_CARDS);
    // The message carries just the new pair, not the whole board. Seat 1's pairs have indexes 0 to
    // 4, so the added one gets index 5 on side 1.
    ASSERT_EQ(pairs.pers.size(), 1u);
    EXPECT_EQ(pairs.pers[0].boardSide, 1);
    EXPECT_EQ(pairs.pers[0].index, 5);
    EXPECT_EQ(s->boards[1].pers.size(), 6u);

    // Asks the rules directly, without playing a turn. Three eights in different colours are a
    // valid set, so the refusal can only come from the earlier opening with pairs.
    ServerRules rules(s->OkeyTile);
    EXPECT_EQ(rules.CheckPer(Ptrs("K8 B8 Y8"), PerSortType::SERIAL, PerSortType::DOUBLE, true, PerSortType::DOUBLE),
              GameError::CANT_OPEN_CONSECUTIVE_WITH_DOUBLE_OPENED_BEFORE);
}

// A set has one place per colour, so a set of four cannot grow. A request for its right end is
// therefore turned into a swap when the set holds an okey: R5' stands for the missing red seven,
// and R7' takes its place.
TEST_F(ServerTest, AdditionOnTheRightOfASetOfFourSwapsItsOkey) {
    StartAtSeat0();
    OpenRuns();
    // A set of four with an okey on seat 2's board, which has opened.
    Per set = Meld("K7 Y7 B7 R5'", PerSortType::SERIAL, 5);
    // A meld placed by hand must carry its own side and index, and both the board and the agent
    // must be marked as opened with SERIAL, so that the state matches that of a seat which really
    // opened.
    set.boardSide = 2;
    set.index = 0;
    s->boards[2].pers = {set};
    s->boards[2].perType = PerSortType::SERIAL;
    s->agents[2].PerType = PerSortType::SERIAL;
    s->agents[0].AddCard(T("R7'"));
    s->agents[0].AddCard(T("R7"));
    Do(Requests::AddCard(AddAt("R7'", 2, 0, UsableCardPositionType::RIGHT, 4)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD", "USABLE_CARDS"}));
    const auto added = s.Body<Records::AddCardResponseNew>(Commands::ADD_CARD);
    // The request said RIGHT at index 4; the answer says what was really done, a swap at index 3.
    // A client has to follow the answer and not its own request.
    EXPECT_EQ(added.position.type, UsableCardPositionType::SWAP_OKEY);
    EXPECT_EQ(added.position.cardIndex, 3);
    EXPECT_EQ(Name(added.swappedOkey), "R5'");
    EXPECT_TRUE(s->agents[0].HasCard(T("R5'")));
    // The meld holds pointers to tiles, so they are copied into plain values before being named.
    EXPECT_EQ(Names([&] {
                  std::vector<Tile> v;
                  for (auto& t : s->boards[2].pers[0].cards) v.push_back(*t);
                  return v;
              }()),
              "K7 Y7 B7 R7'");
    // Now the set holds no okey: RIGHT is refused (and answered).
    Do(Requests::AddCard(AddAt("R7", 2, 0, UsableCardPositionType::RIGHT, 4)));
    EXPECT_EQ(s.Take(), (Strings{"ADD_CARD!"}));
    // The take-back of this turn restores the okey to the set.
    Do(Requests::TakeBack());
    s.Take();
    // The undo runs both ways: the okey leaves the hand for the set, and R7' comes back to the
    // hand.
    EXPECT_EQ(Name(*s->boards[2].pers[0].cards[3]), "R5'");
    EXPECT_FALSE(s->agents[0].HasCard(T("R5'")));
    EXPECT_TRUE(s->agents[0].HasCard(T("R7'")));
}

// Each placement changes the melds that the next tile is matched against, so positions cannot all
// be worked out up front.
TEST_F(ServerTest, AutoAdditionsLeaveOneTileToThrowAndPlaceEachTileWhereItFitsNow) {
    StartAtSeat0();
    OpenRuns();
    Do(Requests::ThrowCard(T("Y2")));
    // Seat 0 has opened; on a later turn the blue run is B2 B3 B4 and the
    // hand holds a tile for each end of it.
    s->currentPlayer = 0;
    // A run starting at 1 has no room in front. Starting it at 2 opens both ends, so that adding
    // in front shifts the indexes behind it.
    s->boards[0].pers[0].cards = Ptrs("B2 B3 B4");
    s->agents[0].Tiles = Tiles("B1' B5 K9 R4 Y7");
    // Stands in for the draw of this later turn.
    s->agents[0].CardTaken = true;
    s.Take();
    Do(Requests::AutoPlaceAdditionals());
    EXPECT_EQ(s.Take(), (Strings{"AUTO_ADD_CARDS", "USABLE_CARDS"}));
    const auto r = s.Body<Records::AutoAddCardResponse>(Commands::AUTO_ADD_CARDS);
    Strings placed;
    for (const auto& c : r.cards)
        placed.push_back(Name(c.card) + "@" + std::to_string(c.position.perIndex) + ":" +
                         std::to_string(c.position.cardIndex));
    // B5 goes to the end the run has after B1' went in front of it.
    EXPECT_EQ(placed, (Strings{"B1'@0:0", "B5@0:4", "K9@1:0", "R4@3:3"}));
    // Y7 fits nothing, the yellow run starting at Y10, so it is the tile left to throw.
    EXPECT_EQ(Names(s->agents[0].Tiles), "Y7");
    // When every tile fits, the first stays in the hand to be thrown.
    s->agents[0].Tiles = Tiles("B6 K8");
    // Builds on the first call: the blue run now ends at B5 and the black one starts at K9, so B6
    // and K8 both fit. B6, the first, is kept and K8 is placed.
    Do(Requests::AutoPlaceAdditionals());
    s.Take();
    ASSERT_EQ(s.Body<Records::AutoAddCardResponse>(Commands::AUTO_ADD_CARDS).cards.size(), 1u);
    EXPECT_EQ(Names(s->agents[0].Tiles), "B6");
}

// Emptying the hand ends play at once, but the result is held back for two timer ticks. The test
// calls the timer's handler itself instead of waiting for the clock.
TEST_F(ServerTest, TheLastTileEndsTheHandAndGameOverFollowsTwoTicksLater) {
    StartAtSeat0();
    OpenRuns();
    s->agents[0].Tiles = Tiles("Y2");
    Do(Requests::ThrowCard(T("Y2")));
    // No COUNT_DOWN_FOR_TURN follows this throw, because there is no next turn.
    EXPECT_EQ(s.Take(), (Strings{"GAME_LIMITS", "USABLE_CARDS", "THROW_CARD"}));
    EXPECT_EQ(s->gameFinishedCount, 2);
    // The hand is over: no seat moves any more.
    Do(Requests::TakeCardFromDeck(), 1);
    EXPECT_EQ(s.Take(), (Strings{"PULL_CARD_FROM_DECK!", "USABLE_CARDS"}));
    s->OnTimedEvent();
    // The first tick takes the count from 2 to 1 and sends nothing; the second sends the result
    // and stops the timer.
    EXPECT_TRUE(s.Take().empty());
    s->OnTimedEvent();
    EXPECT_EQ(s.Take(), (Strings{"GAME_OVER"}));
    EXPECT_FALSE(s->timer.Enabled());
    const auto over = s.Body<Records::GameOverResponse>(Commands::GAME_OVER);
    ASSERT_EQ(over.scores.size(), 4u);
    EXPECT_TRUE(over.isGameEnded);
    EXPECT_EQ(over.scores[0].id, LocalGameServer::kPlayerId);
    EXPECT_EQ(over.scores[0].total, -101);
    EXPECT_EQ(over.scores[0].team, "a");
    // The other three seats never opened, and each is charged 202; the seat that finished gets
    // -101.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(over.scores[i].total, 202);
    EXPECT_EQ(over.scores[1].id, "AGENT1");
}

// Scores a table set up by hand, without playing. Partners sit opposite, seats 0 and 2 against 1
// and 3, and the result lists them side by side with a shared total, so its order differs from the
// seat order.
TEST_F(ServerTest, PairedTablesOrderScoresByTeam) {
    s->TableMode.paired = true;
    s->agents[0].Tiles.clear();  // finished: -101
    // Marks seat 1 as opened, so that it is charged for the tile it still holds, 3 for B3. Seats 2
    // and 3 have not opened and count 202 each.
    s->agents[1].OpeningTotal = 5;
    s->agents[1].PerType = PerSortType::SERIAL;
    s->agents[1].Tiles = Tiles("B3");  // 3
    s->SendGameOver();
    s.Take();
    const auto over = s.Body<Records::GameOverResponse>(Commands::GAME_OVER);
    Strings order;
    for (const auto& p : over.scores) order.push_back(p.id + "=" + std::to_string(p.teamTotal));
    // Team a: -101 + 202 = 101; team b: 3 + 202 = 205.
    EXPECT_EQ(order, (Strings{"TUTORIAL=101", "AGENT2=101", "AGENT1=205", "AGENT3=205"}));
}

// Makes its own server so that it can supply the scene hook and count its calls.
TEST_F(ServerTest, StartGameRequestReplacesTheModeAndAsksForTheTableScene) {
    int scenes = 0;
    LocalGameServer::Hooks hooks;
    hooks.emit = [](const Network::SocketMessage&) {};
    hooks.goToGameScene = [&] { ++scenes; };
    hooks.deal = [] { return std::optional<TestData>(SmallDeal()); };
    auto server = LocalGameServer::Create(hooks);
    Records::TableModeResponse mode;
    mode.paired = true;
    mode.bet = 50;
    server->Send(Requests::StartGame(mode), 0);
    EXPECT_EQ(scenes, 1);
    EXPECT_TRUE(server->TableMode.paired);
    EXPECT_EQ(server->TableMode.bet, 50);
    // A request without a mode asks for the scene again but keeps the mode set before, hence the
    // bet of 50 below.
    server->Send(Requests::StartGame(std::nullopt), 0);
    EXPECT_EQ(scenes, 2);
    EXPECT_EQ(server->TableMode.bet, 50);
}

// Gives the robot its loose tiles and a step number and checks which tile it picks. Certain steps
// pick by place in the list: 1 and 2 take the fifth tile, 8 takes the second.
TEST_F(ServerTest, RobotsThrowByTheScriptsPlacesAndFallBackToTheirOwnRule) {
    StartAtSeat0();
    Agent& east = s->agents[1];
    const auto loose = Tiles("K1 B4 Y9 R11 B13 K12'");
    struct Case {
        int step;
        std::vector<Tile> loose;
        const char* expected;
    } cases[] = {
        {1, loose, "B13"}, {2, loose, "B13"}, {8, loose, "B4"},
        // Places the list does not have: the default rule.
        {1, Tiles("K1 B4"), "K1"}, {8, Tiles("Y9"), "Y9"},
        {0, loose, "K1"}, {5, loose, "K1"},
        // Nothing loose: the first tile of the hand.
        {0, {}, "K1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Name(east.ChooseThrow(c.loose, c.step)), c.expected) << c.step;
    // A loose tile that fits a meld on the table, or the okey, is kept while another is free.
    OpenRuns();
    // B4 would extend the blue run, so K3 goes, the first tile that fits nowhere. In the next two
    // cases each tile is worth keeping, and the okey R5 is held in preference to the one that
    // fits.
    EXPECT_EQ(Name(east.ChooseThrow(Tiles("B4 K3 Y8"), 0)), "K3");
    EXPECT_EQ(Name(east.ChooseThrow(Tiles("R5 B4"), 0)), "B4");
    EXPECT_EQ(Name(east.ChooseThrow(Tiles("R5 R4"), 0)), "R4");
}

// Clears whatever an earlier test in the same process left behind; without that, the check for
// null would depend on the order of tests.
TEST(ServerInstance, ReadersDoNotMakeAServerAndTheNewestIsTheInstance) {
    LocalGameServer::ResetInstance();
    EXPECT_EQ(LocalGameServer::Current(), nullptr);
    RecordingServer a{SmallDeal()};
    EXPECT_EQ(LocalGameServer::Current(), a.server);
    RecordingServer b{SmallDeal()};
    EXPECT_EQ(LocalGameServer::Current(), b.server);
}

// The tutorial's script needs its designed deal: servers made on different
// random draws (which shuffle only the robots' names) deal the asset's
// hands and deck as they are.
TEST(ServerDeal, EveryServerDealsTheAssetWhateverTheRandomDraws) {
    const auto asset = TestData::Load();
    ASSERT_TRUE(asset.has_value());
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        // Seeds the shared generator before the server is made, since its draws happen during
        // creation.
        engine::Random::Shared().Seed(seed);
        LocalGameServer::Hooks hooks;
        // No deal hook is set here, which is what makes the server load the asset itself.
        hooks.emit = [](const Network::SocketMessage&) {};
        auto server = LocalGameServer::Create(hooks);
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(Names(server->agents[seat].Tiles), Names(asset->Hand(seat))) << "seed " << seed << " seat " << seat;
        // The deck is still complete at this point: the extra tile for the first seat is dealt
        // when the hand starts, not when the server is created.
        EXPECT_EQ(Names(server->deck), Names(asset->remTiles)) << "seed " << seed;
        EXPECT_EQ(Name(server->OkeyTile), Name(asset->okey)) << "seed " << seed;
    }
    LocalGameServer::ResetInstance();
}

// The hook returns an empty optional, as a deal that cannot be read would. The server must still
// come up playable: 4 x 21 = 84 tiles in the hands and the other 21 of the 105 elsewhere on the
// table.
TEST(ServerDeal, ABrokenDealIsReplacedByAWholeShuffledOne) {
    LocalGameServer::Hooks hooks;
    hooks.emit = [](const Network::SocketMessage&) {};
    hooks.deal = [] { return std::optional<TestData>(); };
    auto server = LocalGameServer::Create(hooks);
    EXPECT_EQ(TableTileCount(*server), 105);
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(server->agents[seat].Tiles.size(), 21u);
    LocalGameServer::ResetInstance();
}

}  // namespace
