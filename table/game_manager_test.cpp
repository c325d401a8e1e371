/*
 * Runs a real GameManager on a test table and checks what messages do to its seats, rack, piles
 * and labels. A test builds records with the helpers, passes them to Notify under the server's
 * key, steps the world's frames and then reads the scene objects. TABLE_USERS goes before
 * START_GAME where the user's side matters, since the side turns the seats. The stored user and
 * the game state are global, so the fixture resets the stored variables and a table is torn down
 * before the next is built. The timer tests drive the seats' timers directly.
 */
#include "table/game_manager.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "core/app/constants.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rich_text.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/seats/count_down_timer.hpp"
#include "table/seats/player.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using Game::GameManager;
using Observer::EventData;

// The face gives colour and number, so "K5" is the black five. The bucket tells apart tiles of the
// same face, and the constructor takes it between number and colour.
Tile T(std::string_view face, int bucket = 0) {
    auto [type, number] = notation::Face(face);
    return Tile(number, bucket, type);
}

// A row may be far shorter than a real hand; three tiles are enough for many checks. The okey
// defaults to the blue five, which makes the blue four the indicator.
Records::StartGameResponse Deal(std::string_view row, std::string_view okey = "B5") {
    Records::StartGameResponse s;
    for (const auto& token : notation::Tokens(row)) s.hand.push_back(T(token));
    s.okey = T(okey);
    s.remainingCardCount = 48;
    s.gameNumber = 1;
    return s;
}

// Users(2) gives the ids p0, p1, me and p3. With -1 no seat is the user's, which makes the user a
// watcher.
Records::TableUsersResponse Users(int mySide) {
    Records::TableUsersResponse u;
    for (int side = 0; side < 4; ++side) {
        Records::PlayerResponse p;
        p.id = side == mySide ? "me" : "p" + std::to_string(side);
        p.name = "P" + std::to_string(side);
        u.players.push_back(p);
        u.punishments.push_back(0);
    }
    return u;
}

Records::ThrowCardResponse Throw(int side, Tile card) {
    Records::ThrowCardResponse r;
    r.card = card;
    r.side = side;
    // Wraps round the table, so side 3 is followed by side 0.
    r.nextSide = (side + 1) % 4;
    return r;
}

class GameManagerTest : public ::testing::Test {
public:
    // The table member is built before this body runs, so the user is stored only after the
    // controller exists. The id "me" is the one SetMySide looks for in the seat list.
    GameManagerTest() {
        Variables::Reset();
        Records::UserModel me;
        me.id = "me";
        Variables::Get().user = me;
    }
    ~GameManagerTest() override { Variables::Reset(); }

    // Calls the controller directly instead of going through the observer bus, then steps one
    // frame so that work put off to the next frame has begun.
    void Send(std::string_view key, EventData d) {
        gm()->Notify(std::string(key), d);
        t().Step();
    }
    // Wraps a plain record. An argument that is already EventData takes the overload above, since
    // a non-template wins an equal match, and so is not wrapped twice.
    template <class R>
    void Send(std::string_view key, const R& r) {
        Send(key, EventData::Of(r));
    }
    GameManager* gm() { return t().controller; }
    Game::Player* Seat(int i) { return gm()->GetPlayers().at(static_cast<size_t>(i)); }
    engine::SceneObject* PileTiles(Game::TableObject which) { return GameManager::PileTiles(gm()->Object(which)); }
    int RackCount() { return static_cast<int>(t().hand->TilesInHand().size()); }

    tabletest::Table<GameManager>& t() { return *table_; }
    // A new table in place of the current one (one table at a time).
    void Fresh() {
        // make_unique would build the new table before the assignment destroys the old one. Two
        // controllers would then exist at once, and the second would remove itself.
        table_.reset();
        table_ = std::make_unique<tabletest::Table<GameManager>>();
    }

private:
    std::unique_ptr<tabletest::Table<GameManager>> table_ = std::make_unique<tabletest::Table<GameManager>>();
};

// Seat i shows side (own side + i) % 4, so a user at side 2 sees 2, 3, 0, 1. A watcher sees the
// same order as a user at side 0.
TEST_F(GameManagerTest, SeatsShowTheSidesTurnedToTheUsersSeat) {
    struct Case {
        int mySide;
        std::array<int, 4> sides;
    } cases[] = {{-1, {0, 1, 2, 3}}, {0, {0, 1, 2, 3}}, {2, {2, 3, 0, 1}}, {3, {3, 0, 1, 2}}};
    for (const auto& c : cases) {
        Fresh();
        auto& table = t();
        Records::TableUsersResponse users = Users(c.mySide);
        table.controller->Notify("TABLE_USERS", EventData::Of(users));
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(table.controller->GetPlayers()[static_cast<size_t>(seat)]->side, c.sides[static_cast<size_t>(seat)])
                << "user at " << c.mySide << ", seat " << seat;
            EXPECT_EQ(table.controller->GetHandOutAreas()[static_cast<size_t>(seat)]->side,
                      c.sides[static_cast<size_t>(seat)]);
        }
        EXPECT_EQ(table.controller->PlayerHasSat(), c.mySide != -1);
        // A later list that no longer names the user keeps the side.
        table.controller->Notify("TABLE_USERS", EventData::Of(Users(-1)));
        EXPECT_EQ(table.controller->GetPlayerSide(), c.mySide);
    }
}

// With the user at side 1, sides 2, 3 and 0 fall on the east, north and west seats. Only the west
// pile's tile can be dragged, because it belongs to the player before the user.
TEST_F(GameManagerTest, EachSeatsThrowGlidesOntoItsOwnPile) {
    Send("TABLE_USERS", Users(1));
    Send("START_GAME", Deal("R1 R2 R3"));
    struct Case {
        int side;
        const char* tile;
        Game::TableObject pile;
        bool draggable;
    } cases[] = {
        {2, "K5", Game::TableObject::eastPlayerTilePlaceArea, false},
        {3, "K6", Game::TableObject::northPlayerTilePlaceArea, false},
        {0, "K7", Game::TableObject::westPlayerTilePlaceArea, true},
    };
    for (const auto& c : cases) {
        Send("THROW_CARD", Throw(c.side, T(c.tile)));
        // The throw is animated, so the parent is compared only after the tile has come to rest.
        t().Settle();
        Game::TileObject* tile = t().Pool(T(c.tile).number, 0, T(c.tile).type);
        EXPECT_EQ(tile->sceneObject().parent(), PileTiles(c.pile)) << c.tile;
        // The origin is the same for all three throwers; what sets the west tile apart is its
        // enabled drag component.
        EXPECT_EQ(tile->tile->originOfTile, TileOrigin::LEFT_PLAYER_TILE);
        EXPECT_EQ(tile->GetComponent<Game::SlotDraggable>()->enabled(), c.draggable) << c.tile;
    }
    EXPECT_TRUE(gm()->IsPlayersTurnNow());  // the west seat threw
}

// The row holds 22 tiles and the rack must take them all. The okey is the blue five, so the blue
// four has to lie on the indicator's place.
TEST_F(GameManagerTest, TheDealPutsTheTilesTheOkeyAndTheIndicatorOnTheRack) {
    Send("TABLE_USERS", Users(0));
    auto deal = Deal("R1 R2 R3 K7 K8 K9 Y4 Y5 Y6 B10 B11 B12 R13 K13 Y13 B1 B2 R9 K1 Y2 Y3 R5");
    Send("START_GAME", deal);
    EXPECT_EQ(RackCount(), 22);
    EXPECT_EQ(gm()->Text(Game::TableLabel::numberOfTilesLeftOnDeckCount)->text, "48");
    EXPECT_EQ(t().Pool(4, 0, TileType::BLUE)->sceneObject().parent(), gm()->Object(Game::TableObject::gostergePlaceHolder));
    EXPECT_EQ(Game::GameState::Instance()->_State, Game::GameState::State::PLAYING);
    EXPECT_FALSE(gm()->GetPickedUpTileFromDeck());
    // A deal replayed after the user drew keeps the deck closed.
    deal.isCardPulled = true;
    Send("START_GAME", deal);
    EXPECT_TRUE(gm()->GetPickedUpTileFromDeck());
    // A closed deck is checked through the counter's canvas group, which has to catch the touches.
    EXPECT_TRUE(gm()->numberOfTilesLeftOnDeckDisplayer->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
}

// The user's drag is imitated by moving objects and setting flags by hand; then the refusal
// arrives under the same key as a granted move, told apart by its record's type.
TEST_F(GameManagerTest, RefusedMovesAreUndone) {
    Send("TABLE_USERS", Users(0));
    Send("START_GAME", Deal("R1 R2 R3"));
    // The deal names no side to move, so the turn is set here.
    gm()->playersTurn = true;
    // A refused draw: the deck tile is back on the deck and a new draw may follow.
    Game::TileObject* dummy = gm()->PlayerDeckTile();
    dummy->sceneObject().SetParent(&t().hand->Slot(5)->sceneObject(), false);
    gm()->pickedUpTileFromDeck = true;
    Send("PULL_CARD_FROM_DECK", Records::FailedResponse{});
    EXPECT_EQ(dummy->sceneObject().parent(), gm()->tileDeckArea->GetChild(1));
    EXPECT_FALSE(gm()->GetPickedUpTileFromDeck());
    // A refused throw: the tile comes back onto the rack as a rack tile.
    Game::TileObject* r3 = t().Pool(3, 0, TileType::RED);
    // Puts everything in the state a finished throw leaves: off the rack, on the south pile, with
    // the thrown origin and the flag set. Missing one of these would leave that part of the
    // undoing untested.
    t().hand->RemoveTileFromHand(r3);
    r3->sceneObject().SetParent(PileTiles(Game::TableObject::southPlayerTilePlaceArea), false);
    r3->tile->updateOriginOfTile("SOUTH_THROWN_TILE");
    gm()->throwPerformedByPlayer = true;
    Send("THROW_CARD", EventData::Of(Records::ThrowCardErrorResponse{{}, "", "", T("R3")}));
    t().Settle();
    EXPECT_EQ(RackCount(), 3);
    // Any slot will do; the tile need not return to the one it left.
    EXPECT_GE(t().SlotOf(r3), 0);
    EXPECT_EQ(r3->tile->originOfTile, TileOrigin::RACK_TILE);
    EXPECT_FALSE(gm()->throwPerformedByPlayer);
}

// The deal starts hand 1 of 3, so the result moves the counter to 2. The rack empties at once,
// while totals and piles wait for the delayed clearing.
TEST_F(GameManagerTest, GameOverCountsTheHandsAndClearsTheTableThreeSecondsLater) {
    Records::TableModeResponse mode;
    mode.totalGameCount = 3;
    Send("TABLE_MODE", mode);
    Send("TABLE_USERS", Users(0));
    Send("START_GAME", Deal("R1 R2 R3"));
    Seat(1)->SetPerTotal(120);
    Send("THROW_CARD", Throw(1, T("K5")));
    t().Settle();
    Send("GAME_OVER", Records::GameOverResponse{});
    EXPECT_EQ(gm()->handCurrentlyBeingPlayed, 2);
    EXPECT_EQ(RackCount(), 0);
    EXPECT_EQ(Game::GameState::Instance()->_State, Game::GameState::State::STOPPED);
    // With the frame stepped by Send this makes 121 frames, about 2.02 s, still short of the three
    // seconds.
    t().Step(60 * 2);
    EXPECT_EQ(Seat(1)->perTotalText->text, "120");  // kept for three seconds
    EXPECT_EQ(PileTiles(Game::TableObject::eastPlayerTilePlaceArea)->ChildCount(), 1);
    // Now 191 frames, about 3.18 s, so both delayed calls have run.
    t().Step(70);
    EXPECT_EQ(Seat(1)->perTotalText->text, "");
    EXPECT_EQ(PileTiles(Game::TableObject::eastPlayerTilePlaceArea)->ChildCount(), 0);
}

// The next deal comes about one second after the result. CancelPendingClears must then clear the
// old hand before dealing and leave no call behind to wipe the new one.
TEST_F(GameManagerTest, ANewHandWithinThreeSecondsOfTheGameOverIsNotWiped) {
    Records::TableModeResponse mode;
    mode.totalGameCount = 3;
    Send("TABLE_MODE", mode);
    Send("TABLE_USERS", Users(0));
    Send("START_GAME", Deal("R1 R2 R3"));
    Send("THROW_CARD", Throw(1, T("K5")));
    Send("GAME_OVER", Records::GameOverResponse{});
    t().Step(60);
    auto next = Deal("Y1 Y2 Y3 Y4");
    next.gameNumber = 2;
    Send("START_GAME", next);
    // The old hand's pile is cleared at once, the new hand stays.
    EXPECT_EQ(PileTiles(Game::TableObject::eastPlayerTilePlaceArea)->ChildCount(), 0);
    // Four more seconds carry the clock well past the moment the cancelled calls were due.
    t().Step(60 * 4);
    EXPECT_EQ(RackCount(), 4);
    EXPECT_EQ(t().Row(0, 3), "Y1 Y2 Y3 Y4");
    EXPECT_FALSE(gm()->ClearPending());
}

TEST_F(GameManagerTest, MoneyOfAWatcherIsStoredButNotShown) {
    // Borrows another label for the money, whose text "0" shows whether anything was written.
    gm()->moneyText = gm()->Text(Game::TableLabel::serialScore)->HandleAs<engine::Label>();
    Records::MoneyResponse money;
    money.money = 777;
    Send("UPDATE_MONEY", money);
    EXPECT_EQ(Variables::Get().user->money, 777);
    EXPECT_EQ(gm()->moneyText->text, "0");
    // Sitting down is what makes the same message show: OnMoney writes the label only when hasSat
    // is true.
    Send("TABLE_USERS", Users(0));
    Send("UPDATE_MONEY", money);
    EXPECT_EQ(gm()->moneyText->text, Utils::FormatMoney(777));
}

// A duplicate must leave the subscriber count as it was, or each message would be handled twice.
TEST_F(GameManagerTest, ASecondControllerRemovesItselfWithoutSubscribing) {
    auto& bus = Observer::ObserverCenter::Get().bus();
    const size_t before = bus.SubscriberCount("THROW_CARD");
    auto& other = t().world->CreateObject("GameManager2");
    other.AddComponent<GameManager>();
    // Gives the duplicate's start and its removal from the world the frames they need.
    t().Step(2);
    EXPECT_EQ(bus.SubscriberCount("THROW_CARD"), before);
    EXPECT_EQ(t().world->Find("GameManager2", true), nullptr);
    EXPECT_EQ(GameManager::instance(), gm());
}

// Hostile or broken server messages: none may crash or dereference what is
// not there, and the table must stay usable afterwards.
TEST_F(GameManagerTest, HostileMessagesLeaveTheTableUsable) {
    // Forty tiles of one colour hold only 26 different ones: from k = 26 on, number and bucket
    // repeat, so the same tile is dealt twice.
    auto bigHand = [] {
        Records::StartGameResponse s = Deal("R1");
        s.hand.clear();
        for (int k = 0; k < 40; ++k) s.hand.push_back(Tile(1 + k % 13, (k / 13) % 2, TileType::YELLOW));
        return s;
    };
    // Nothing of the table moved: every tile still waits in the container,
    // the piles and the rack are empty, no hand started.
    auto untouched = [](GameManagerTest& f) {
        engine::SceneObject* container = f.gm()->Object(Game::TableObject::tileContainer);
        // Counts the tiles whose parent is still the container, despite its name, so it has to
        // equal the size of the dictionary.
        size_t away = 0;
        for (const auto& [id, h] : f.gm()->tileDictionary) away += h->sceneObject().parent() == container;
        EXPECT_EQ(away, f.gm()->tileDictionary.size());
        for (auto pile : {Game::TableObject::southPlayerTilePlaceArea, Game::TableObject::eastPlayerTilePlaceArea,
                          Game::TableObject::northPlayerTilePlaceArea, Game::TableObject::westPlayerTilePlaceArea})
            EXPECT_EQ(f.PileTiles(pile)->ChildCount(), 0);
        EXPECT_EQ(f.RackCount(), 0);
        EXPECT_NE(Game::GameState::Instance()->_State, Game::GameState::State::PLAYING);
    };
    // Each case sends its messages to a new table and checks their effect; the common part of the
    // loop then plays a normal deal and throw.
    struct Case {
        const char* what;
        std::function<void(GameManagerTest&)> send;
        std::function<void(GameManagerTest&)> check;
    } cases[] = {
        {"seat list of two, no penalties",
         [](GameManagerTest& f) {
             auto u = Users(1);
             u.players.resize(2);
             u.punishments.clear();
             f.Send("TABLE_USERS", u);
         },
         [](GameManagerTest& f) { EXPECT_EQ(f.Seat(0)->penalty, 0); }},
        {"user at a side beyond the list of penalties",
         [](GameManagerTest& f) {
             // Only side 0 has a penalty in the list. For a user at side 3, seat 1 shows side (3 +
             // 1) % 4 = 0, so the 2 must appear there, and the user's own side has no entry.
             auto u = Users(3);
             u.punishments = {2};
             f.Send("TABLE_USERS", u);
         },
         [](GameManagerTest& f) { EXPECT_EQ(f.Seat(1)->penalty, 2); }},
        {"turn of side 7 and of side -1",
         [](GameManagerTest& f) {
             // The second value is the side; neither 7 nor -1 has a seat, and neither may count as
             // the user's turn.
             f.Send("COUNT_DOWN_FOR_TURN", Records::CountDownForTurnResponse{30, 7, 0, 30, false});
             f.Send("COUNT_DOWN_FOR_TURN", Records::CountDownForTurnResponse{30, -1, 0, 30, false});
         },
         [](GameManagerTest& f) { EXPECT_FALSE(f.gm()->IsPlayersTurnNow()); }},
        {"turn with a total of 0",
         [](GameManagerTest& f) {
             f.Send("TABLE_USERS", Users(0));
             // Twenty seconds are left of a total of 0. A plain division would make the fill and
             // the colour infinite or not a number.
             f.Send("COUNT_DOWN_FOR_TURN", Records::CountDownForTurnResponse{20, 1, 0, 0, false});
             f.t().Step(30);
         },
         [](GameManagerTest& f) {
             auto* ring = f.Seat(1)->timer.Get();
             EXPECT_TRUE(std::isfinite(ring->timerImage->fillAmount));
             EXPECT_TRUE(std::isfinite(ring->timerImage->color.r));
         }},
        {"throw with sides out of range and an unknown tile",
         [](GameManagerTest& f) {
             Records::ThrowCardResponse r = Throw(9, T("K5"));
             // The helper would wrap side 9 to a next side of 2, so an invalid one is written over
             // it.
             r.nextSide = 12;
             f.Send("THROW_CARD", r);
             // No pool tile has number 0 or bucket 7, so the lookup finds nothing even though side
             // 1 is valid.
             f.Send("THROW_CARD", Throw(1, Tile(0, 7, TileType::BLUE)));
             f.Send("PULL_CARD_FROM_PLAYER", Records::PullCardFromDeckResponse{T("K5"), -3, 0, 0, {}});
             f.Send("PULL_CARD_FROM_DECK", Records::PullCardFromDeckResponse{{}, 11, 0, 0, {}});
         },
         untouched},
        {"deal of 40 tiles without an okey",
         [&](GameManagerTest& f) {
             auto s = bigHand();
             // An empty okey gives no indicator, so its place has to stay empty.
             s.okey = Tile();
             f.Send("START_GAME", s);
         },
         [](GameManagerTest& f) {
             EXPECT_LE(f.RackCount(), Game::Hand::NUM_OF_SLOTS);
             EXPECT_EQ(f.gm()->Object(Game::TableObject::gostergePlaceHolder)->ChildCount(), 0);
         }},
        {"stored table with boards and a short limits list",
         [](GameManagerTest& f) {
             Records::TableCurrentData d;
             d.startGameResponse = Deal("R1 R2");
             // One limit where SetBoardCards asks for two, so it must not read the second. The six
             // opened totals below exceed the four seats in the same way.
             d.startGameResponse.limits = {101};
             d.boards.resize(1);
             d.userOpenedTotals = {10, 20, 30, 40, 50, 60};
             auto* s = Game::GameState::Instance();
             s->TableMode = Records::TableModeResponse{};
             s->TableMode->raisable = true;
             s->SetTableCurrentData(d);
             f.gm()->LoadGameState();
             f.t().Step(30);
         },
         [](GameManagerTest& f) { EXPECT_EQ(f.gm()->Text(Game::TableLabel::serialLimitText)->text, "101"); }},
        {"pot with a cap of 0",
         [](GameManagerTest& f) {
             f.Send("JACKPOT_INFO", Records::JackpotInfoResponse{500, 0, false});
             // The slider's tween takes five seconds; six let it reach its final value.
             f.t().Step(60 * 6);
         },
         [](GameManagerTest& f) { EXPECT_EQ(f.gm()->jackpotRatio, 0.f); }},
        {"messages naming tiles after the table was left",
         [](GameManagerTest& f) {
             f.Send("TABLE_USERS", Users(0));
             // Empties the tile dictionary, so the messages below name tiles that can no longer be
             // found, and even the deal leaves the rack empty.
             f.gm()->LeaveTable();
             f.gm()->playersTurn = true;
             f.Send("THROW_CARD", Throw(3, T("K5")));
             f.Send("PULL_CARD_FROM_DECK", Records::PullCardFromDeckResponse{T("K6"), 0, 0, 0, {}});
             f.Send("THROW_CARD", EventData::Of(Records::ThrowCardErrorResponse{{}, "", "", T("R2")}));
             f.Send("SIDE_CARDS", std::vector<Records::SideCardsResponse>{{0, {}, {T("K7"), T("K8")}, 0}});
             f.Send("START_GAME", Deal("R1 R2"));
         },
         [](GameManagerTest& f) { EXPECT_EQ(f.RackCount(), 0); }},
        {"a record of another type than the key's",
         [](GameManagerTest& f) {
             // As gives null for a record of another type, and the message must then be dropped
             // instead of being read as the key's own record.
             f.Send("THROW_CARD", Records::TableModeResponse{});
             f.Send("START_GAME", EventData{});
             f.Send("TABLE_MODE", Records::StartGameResponse{});
         },
         [&](GameManagerTest& f) {
             untouched(f);
             EXPECT_EQ(f.gm()->numberOfHandsToBePlayed, 0) << "no table mode was taken";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.send(*this);
        c.check(*this);
        // Still usable: a deal and an opponent's throw work as usual.
        if (!gm()->tileDictionary.empty()) {
            // The case that left the table does not get here, since its dictionary stays empty.
            // Elsewhere a side learnt earlier is kept, although this list puts the user at 0.
            Send("TABLE_USERS", Users(0));
            Send("START_GAME", Deal("R1 R2 R3"));
            EXPECT_EQ(RackCount(), 3);
            // Because of that kept side the east seat is not always side 1: for a user at side 3
            // it is side 0.
            Send("THROW_CARD", Throw(gm()->SideOfSeat(1), T("K5")));  // the east seat
            t().Settle();
            EXPECT_EQ(t().Pool(5, 0, TileType::BLACK)->sceneObject().parent(),
                      PileTiles(Game::TableObject::eastPlayerTilePlaceArea));
        }
    }
}

TEST_F(GameManagerTest, PlayerNamesAreShownAsTextNotMarkup) {
    auto u = Users(0);
    u.players[1].name = "<color=red>Boss</color>";
    Send("TABLE_USERS", u);
    // The label parses rich text, so the name has to arrive escaped or its tags would colour it.
    EXPECT_EQ(Seat(1)->name->text, engine::EscapeRichText("<color=red>Boss</color>"));
    EXPECT_NE(Seat(1)->name->text, u.players[1].name);
}

TEST_F(GameManagerTest, PenaltiesAndOpenedTotalsOnTheSeat) {
    Game::Player* p = Seat(2);
    auto* parent = p->penaltyText->sceneObject().parent();
    // Writes the field directly and redraws, to see the penalty's parent object hidden at zero.
    p->penalty = 0;
    p->UpdatePenalty();
    EXPECT_FALSE(parent->activeSelf());
    p->AddPenalty();
    p->AddPenalty();
    EXPECT_TRUE(parent->activeSelf());
    // rfind with position 0 matches only at the start, so the text has to begin with "2 "; the
    // words after it depend on the language.
    EXPECT_EQ(p->penaltyText->text.rfind("2 ", 0), 0u) << p->penaltyText->text;
    p->SetPerTotal(120);
    // A total of 0 must not wipe the 120 already shown; only ClearScore empties the label.
    p->SetPerTotal(0);
    EXPECT_EQ(p->perTotalText->text, "120");
    p->ClearScore();
    EXPECT_EQ(p->perTotalText->text, "");
}

// The turn timer on a seat, stepped in 1/60 s frames.
class TimerTest : public ::testing::Test {
protected:
    // Adding a half rounds to the nearest frame: 13.34 s is 800.4 frames and runs 800.
    void Run(float seconds) { table.Step(static_cast<int>(seconds * 60.f + 0.5f)); }
    // An opponent's timer is a ring read through its fill amount; the user's own, below, is a bar
    // read through its horizontal scale.
    Game::CountDownTimerForTurn& Ring() { return *table.controller->GetPlayers()[1]->timer.Get(); }
    Game::CountDownTimerForTurn& Bar() { return *table.controller->GetPlayers()[0]->timer.Get(); }
    tabletest::Table<GameManager> table;
};

TEST_F(TimerTest, ColourAndSizeFollowTheTurn) {
    using State = Game::CountDownTimerForTurn::State;
    auto& ring = Ring();
    // The arguments are the seconds left and the total. With nothing left the timer must not
    // start.
    ring.StartAnimation(0, 40);
    EXPECT_EQ(ring.GetAnimState(), State::STOPPED);
    ring.StartAnimation(40, 40);
    EXPECT_EQ(ring.GetAnimState(), State::PLAYING);
    // 800 frames are 13.33 s, a third of the 40, where the colour has reached yellow.
    Run(13.34f);
    const auto c = ring.timerImage->color;
    EXPECT_NEAR(c.r, Game::CountDownTimerForTurn::yellow.r, 0.03f);
    EXPECT_NEAR(c.b, Game::CountDownTimerForTurn::yellow.b, 0.03f);
    // Brings the time to 40.33 s, just past the total, so the ring is red and empty.
    Run(27.f);
    EXPECT_EQ(ring.timerImage->color, DataHolders::Constants::APPLICATION_RED);
    EXPECT_NEAR(ring.timerImage->fillAmount, 0.f, 1e-4);
    Run(5.f);  // keeps running, empty and red, until stopped
    EXPECT_EQ(ring.GetAnimState(), State::PLAYING);
    ring.StopAnimation();
    EXPECT_EQ(ring.timerImage->color, Game::CountDownTimerForTurn::greenTransparent);
    EXPECT_FLOAT_EQ(ring.timerImage->fillAmount, Game::CountDownTimerForTurn::kRingFull);
    ring.StartAnimation(40, 40);
    // Stopping left the ring in a transparent green, so a restart has to make it opaque again.
    EXPECT_EQ(ring.timerImage->color.a, 1.f);

    auto& bar = Bar();
    table.controller->GetPlayers()[0]->countDownLine->SetActive(true);
    bar.StartAnimation(20, 40);
    Run(1.f / 60.f);
    // Twenty of forty seconds left is half the width. The one frame run takes off only about
    // 0.0004, well within the tolerance.
    EXPECT_NEAR(bar.timerImage->sceneObject().localScale().x, 0.5f, 0.01f);
}

// Time away is added to the time passed: 5 s and 10 s away give 15. A negative absence of -30
// leaves the 5 as it was.
TEST_F(TimerTest, ResumeAdvancesByTheTimeAwayAndNeverBack) {
    auto& ring = Ring();
    struct Case {
        float passed;
        int away;
        float expectPassed;
    } cases[] = {{5, 10, 15}, {3, 5, 8}, {5, -30, 5}};
    for (const auto& c : cases) {
        ring.StopAnimation();
        // Starting with 40 - passed seconds left puts the timer at the wanted time without running
        // frames.
        ring.StartAnimation(40 - c.passed, 40);
        ring.ResumeAnimation(c.away);
        EXPECT_NEAR(ring.SecondsPassed(), c.expectPassed, 1e-4) << c.passed << " + " << c.away;
    }
    // A clock set back while away: the seat's resume counts 0 s.
    Game::Player* seat = table.controller->GetPlayers()[1];
    ring.StopAnimation();
    ring.StartAnimation(30, 40);
    const auto now = std::chrono::system_clock::now();
    seat->OnPause(now);
    // Resuming an hour before the pause gives a negative absence. Thirty of forty seconds were
    // left, so 10 must still have passed.
    seat->OnResume(now - std::chrono::hours(1));
    EXPECT_NEAR(ring.SecondsPassed(), 10, 1e-4);
    ring.StartAnimation(40, 0);  // no total: read as what is left
    Run(1);
    EXPECT_TRUE(std::isfinite(ring.timerImage->fillAmount));
}

}  // namespace
