// Tile drag and drop on the table scene, end to end: the client, headless,
// logs nowhere but starts its application objects with the login scene,
// then loads the table scene's template with a test controller behind the
// facade and connects its game connection to the scripted loopback server.
// Real pointer gestures (the engine's input injector) move tiles between
// rack slots, off the rack, from the deck and the west pile, and onto the
// user's discard area; the requests are checked on the server's frames.
//
// The world and the connection share one manual clock moved 16 ms a frame.

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/canvas.hpp"
#include "rules/testing/notation.hpp"
#include "rules/tile_utils.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/meld_handlers.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/scene/table_scene.hpp"
#include "table/table_controller_base.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tutorial_steps.hpp"
#include "core/services/tutorial_services.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"

namespace {

namespace fs = std::filesystem;
using okeytest::FakeGameServer;

// The test's table controller: the common one, seated at side 0.
class TestTableController final : public Game::TableControllerBase {
public:
    using TableControllerBase::TableControllerBase;
};

// Commands of the move requests.
constexpr int kThrow = 7, kDraw = 8, kTake = 9;

class TableDragTest : public okeytest::LoopbackClientTest {
protected:
    // The mode of the scene's table controller.
    virtual Game::GameMode Mode() const { return Game::GameMode::Classic; }

    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(InitializeClient());
        CreateWorld();
        world_->RegisterScene(3, "_SCENE_GAME", [this](engine::World& w) {
            auto& c = w.CreateObject("GameManager").AddComponent<TestTableController>(Mode());
            controller_ = &c;
            Game::BuildTableLayout(w, c);
        });
        world_->LoadScene(0);
        Frames(2);
        world_->LoadScene(3);
        Frames(2);
        facade_ = Game::GameController::instance();
        ASSERT_NE(facade_, nullptr);
        hand_ = facade_->Hand.Get();

        auto& socket = Network::SocketController::getInstance();
        socket.SetConnectedGame(Gateway("session-token"));
        socket.ConnectToServer();
        ASSERT_TRUE(game_.WaitForClients(1));
        ASSERT_TRUE(game_.WaitForFrames(0, 1));  // AUTHORIZE

        // The user sits at side 0 with the turn; the deck stays closed.
        Game::GameState::Instance()->_State = Game::GameState::State::PLAYING;
        controller_->playerSide = 0;
        controller_->hasSat = true;
        controller_->playersTurn = true;
    }

    void Settle() { Frames(30); }

    // Whether the main toast shows (or has queued) the text of `key` within
    // ten frames.
    bool ToastShows(const char* key) {
        const std::string expected = LocalizationManager::Lookup(key).value_or("?");
        auto* toast = NotifyMessage::Get();
        if (!toast) return false;
        for (int i = 0; i < 10; ++i) {
            auto queued = toast->MessageQueue->Peek();
            if ((queued && queued->msg == expected) || (toast->msgText && toast->msgText->text == expected)) return true;
            Frames(1);
        }
        return false;
    }

    // A new hand: okey, then the tiles written as text from slot 0 on ("_"
    // leaves a slot empty).
    void Deal(std::string_view okeyFace, std::string_view rack) {
        auto [type, number] = notation::Face(okeyFace);
        Records::StartGameResponse start;
        start.okey = Tile(number, 1, type);
        start.remainingCardCount = 48;
        controller_->DealHand(start);
        okeyType_ = type;
        okeyNumber_ = number;
        int slot = 0;
        for (const auto& token : notation::Tokens(rack)) {
            if (Game::TileObject* t = Take(token)) {
                hand_->Slot(slot)->PlaceTile(t, 0);
                hand_->AddTileToHand(t);
            }
            ++slot;
        }
        hand_->prepareHand();
        Frames(2);
    }
    Game::TileObject* Take(const std::string& token) {
        if (token == "_") return nullptr;
        const std::string key = token == "ok" ? notation::Name(okeyType_, okeyNumber_) : token;
        const int bucket = used_[key]++;
        const std::string id = key == "FO" ? ::TileUtils::GenerateTileID(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY)
                                           : [&] {
                                                 auto [type, number] = notation::Face(key);
                                                 return ::TileUtils::GenerateTileID(number, bucket, type);
                                             }();
        return controller_->tileDictionary[id].Get();
    }

    engine::Vec2 SlotPoint(int slot) { return CentreOf(hand_->Slot(slot)->sceneObject()); }

    // Press, a small first move (the drag begins there and the tile keeps
    // its offset to the finger from then on), then steps to `to`; held.
    void Carry(engine::InputInjector& input, engine::Vec2 from, engine::Vec2 to) {
        okeytest::LoopbackClientTest::Carry(input, from, to, {.nudge = true, .holdFrames = 3});
    }
    // Press, a few moves, release: one pointer event per frame.
    void Drag(engine::Vec2 from, engine::Vec2 to, int moves = 4, int holdFrames = 0) {
        okeytest::LoopbackClientTest::Drag(from, to, {.moves = moves, .holdFrames = holdFrames});
    }

    std::string At(int slot) {
        auto* t = hand_->Slot(slot)->TileInSlot();
        if (!t) return "_";
        if (t->tile->isOkey) return "ok";
        if (t->tile->isFalseJoker) return "FO";
        return notation::Name(t->tile->type, t->tile->number);
    }
    std::string Row(int first, int last) {
        std::string out;
        for (int i = first; i <= last; ++i) out += (out.empty() ? "" : " ") + At(i);
        return out;
    }

    TestTableController* controller_ = nullptr;
    Game::GameController* facade_ = nullptr;
    Game::Hand* hand_ = nullptr;
    TileType okeyType_ = TileType::RED;
    int okeyNumber_ = 1;
    std::map<std::string, int> used_;
};

TEST_F(TableDragTest, SlotToEmptySlotMovesTheTileAndFindsTheMeldsAgain) {
    Deal("B9", "R1 R2 R3 K7");
    EXPECT_EQ(facade_->GetSerialScore()->text, "6");
    Drag(SlotPoint(2), SlotPoint(12));
    Settle();
    EXPECT_EQ(Row(0, 3), "R1 R2 _ K7");
    EXPECT_EQ(At(12), "R3");
    EXPECT_TRUE(hand_->perListSerial.empty());
    EXPECT_EQ(facade_->GetSerialScore()->text, "0");
    // Released on the slot it came from: placed there again.
    Drag(SlotPoint(12), SlotPoint(12) + engine::Vec2{5, 40}, 4);
    Settle();
    EXPECT_EQ(At(12), "R3");
}

TEST_F(TableDragTest, DropOnAnOccupiedSlotSlidesTowardsTheNearerGap) {
    Deal("B9", "_ _ _ K1 K2 K3 K4 K5 K6 K7 _ _ _ _ _ _ Y12");
    Drag(SlotPoint(16), SlotPoint(5));
    Settle();
    EXPECT_EQ(Row(0, 10), "_ _ K1 K2 K3 Y12 K4 K5 K6 K7 _");
    EXPECT_EQ(At(16), "_");
}

TEST_F(TableDragTest, ReleaseOffTheRackReturnsTheTile) {
    Deal("B9", "R1 R2 R3");
    auto* tile = hand_->Slot(1)->TileInSlot();
    Drag(SlotPoint(1), {300, 900});
    EXPECT_FALSE(tile->GetComponent<Game::SlotDraggable>()->enabled());  // locked on the way back
    Settle();
    EXPECT_EQ(At(1), "R2");
    EXPECT_TRUE(tile->GetComponent<Game::SlotDraggable>()->enabled());
    EXPECT_TRUE(Sent(kThrow).empty());
}

TEST_F(TableDragTest, OnlyASeatedUserMovesTiles) {
    Deal("B9", "R1 R2 R3");
    controller_->hasSat = false;
    Drag(SlotPoint(0), SlotPoint(10));
    Settle();
    EXPECT_EQ(Row(0, 2), "R1 R2 R3");
    EXPECT_EQ(At(10), "_");
}

TEST_F(TableDragTest, TheClosedDeckSaysItIsNotTheUsersTurn) {
    Deal("B9", "R1 R2 R3");
    controller_->playersTurn = false;
    auto* cover = world_->Find("numberOfTilesLeftOnDeckDisplayer");
    engine::InputInjector(*world_).Tap(CentreOf(*cover));
    Frames(2);
    EXPECT_TRUE(ToastShows("notification_siraSendeDegil"));
    // Nothing was drawn: the cover keeps the deck tile from the finger.
    EXPECT_EQ(facade_->GetTileDictionary().size(), 106u);
    EXPECT_TRUE(Sent(kDraw).empty());
}

TEST_F(TableDragTest, OpenDeckTileDraggedOntoTheRackSendsTheDraw) {
    Deal("B9", "R1 R2 R3");
    controller_->SetDeckOpen(true);
    auto* deckTile = controller_->PlayerDeckTile();
    Drag(CentreOf(deckTile->sceneObject()), SlotPoint(15));
    Settle();
    EXPECT_EQ(deckTile->sceneObject().parent(), &hand_->Slot(15)->sceneObject());
    ASSERT_TRUE(WaitForSent(kDraw));
    EXPECT_TRUE(Sent(kDraw)[0].body.empty());
}

TEST_F(TableDragTest, TheDeckTileGoesBackOnceATileWasDrawn) {
    Deal("B9", "R1 R2 R3");
    controller_->SetDeckOpen(true);
    controller_->pickedUpTileFromDeck = true;
    auto* deckTile = controller_->PlayerDeckTile();
    engine::SceneObject* deck = deckTile->sceneObject().parent();
    Drag(CentreOf(deckTile->sceneObject()), SlotPoint(15));
    Settle();
    EXPECT_EQ(deckTile->sceneObject().parent(), deck);
    Drag(CentreOf(deckTile->sceneObject()), CentreOf(*facade_->ObjectOf(Game::TableObject::southPlayerTilePlaceArea)));
    Settle();
    EXPECT_EQ(deckTile->sceneObject().parent(), deck);
    EXPECT_TRUE(Sent(kDraw).empty());
    EXPECT_TRUE(Sent(kThrow).empty());
}

TEST_F(TableDragTest, ACancelledDragReturnsTheTileAndResetsTheBoards) {
    Deal("B9", "R1 R2 R3");
    std::vector<std::string> calls;
    auto& n = controller_->notifications;
    n.resetScale.Add([&](float) { calls.push_back("scale"); });
    n.hideDroppableAreas.Add([&] { calls.push_back("hide"); });
    n.disableRowDelegate.Add([&] { calls.push_back("row"); });
    auto* tile = hand_->Slot(1)->TileInSlot();
    engine::InputInjector input(*world_);
    Carry(input, SlotPoint(1), {900, 700});
    ASSERT_TRUE(tile->GetComponent<Game::SlotDraggable>()->DragInProgress());
    // The server took the tile away, say: the table cancels the drag.
    tile->GetComponent<Game::SlotDraggable>()->CancelDrag();
    EXPECT_EQ(calls, (std::vector<std::string>{"scale", "hide", "row"}));
    input.Release();
    Settle();
    EXPECT_EQ(At(1), "R2");
    EXPECT_EQ(hand_->CurrentTileBeingDragged.Get(), nullptr);
}

TEST_F(TableDragTest, WestPilesTopTileTakenOntoTheRack) {
    Deal("B9", "R1 R2 R3");
    auto* top = Take("Y11");
    engine::SceneObject* pile = facade_->GetNorthPlayerTilePlaceArea()->GetChild(2);
    top->sceneObject().SetParent(pile, false);
    top->sceneObject().SetLocalPosition({0, 0, 0});
    top->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
    Frames(1);
    Drag(CentreOf(top->sceneObject()), SlotPoint(14));
    Settle();
    EXPECT_EQ(At(14), "Y11");
    ASSERT_TRUE(WaitForSent(kTake));
}

TEST_F(TableDragTest, ThrowOntoTheSouthPileSendsTheTileAsTheServerExpects) {
    // A false okey travels as type 5 with the okey's number.
    Deal("Y7", "R1 FO R3");
    auto* fo = hand_->Slot(1)->TileInSlot();
    auto* area = facade_->ObjectOf(Game::TableObject::southPlayerTilePlaceArea);
    Drag(SlotPoint(1), CentreOf(*area));
    Settle();
    EXPECT_EQ(fo->sceneObject().parent(), area->GetChild(2));
    EXPECT_TRUE(controller_->throwPerformedByPlayer);
    EXPECT_EQ(hand_->tilezInHand.size(), 2u);
    ASSERT_TRUE(WaitForSent(kThrow));
    EXPECT_EQ(Sent(kThrow)[0].body, R"({"card":{"number":7,"bucket":0,"type":5}})");
    EXPECT_EQ(Sent(kThrow)[0].type, 0);
}

TEST_F(TableDragTest, ThrowIsSentOutOfTurnToo) {
    Deal("B9", "R1 R2 R3");
    controller_->playersTurn = false;
    Drag(SlotPoint(0), CentreOf(*facade_->ObjectOf(Game::TableObject::southPlayerTilePlaceArea)));
    ASSERT_TRUE(WaitForSent(kThrow));
    EXPECT_EQ(Sent(kThrow)[0].body, R"({"card":{"number":1,"bucket":0,"type":0}})");
}

// A board row in the middle of the table, lit while a tile is over it.
Game::RowTrigger& AddRow(engine::World& world, Game::GameController& facade) {
    auto* board = world.Find("HandOutArea_North");
    auto& row = *board;
    auto& volume = row.AddComponent<engine::BoxCollider2D>();
    volume.FitToRect();
    auto& trigger = row.AddComponent<Game::RowTrigger>();
    // A row lights only over a board with opened melds.
    Game::KindMarkerOf(row)->type = Game::AreaType::SERIAL;
    (void)facade;
    return trigger;
}

TEST_F(TableDragTest, TheLitRowEndsWithItsDrag) {
    Deal("B9", "R1 R2 R3");
    auto& row = AddRow(*world_, *facade_);
    const engine::Vec2 over = CentreOf(row.sceneObject());
    engine::InputInjector input(*world_);
    Carry(input, SlotPoint(0), over);
    EXPECT_EQ(facade_->GetTriggeredRow(), &row);
    // A row without meld views takes nothing: the tile goes home, the row is dark.
    input.Release(over);
    Frames(1);
    EXPECT_EQ(facade_->GetTriggeredRow(), nullptr);
    Settle();
    EXPECT_EQ(At(0), "R1");

    // Switched off under the dragged tile: no longer lit.
    Carry(input, SlotPoint(1), over);
    ASSERT_EQ(facade_->GetTriggeredRow(), &row);
    row.sceneObject().GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(facade_->GetTriggeredRow(), nullptr);
    input.Release(over);
    Settle();
    EXPECT_EQ(At(1), "R2");
}

}  // namespace

namespace {

TEST_F(TableDragTest, AFingerHeldNearThePressPointLeavesTheTileWhereItIs) {
    Deal("B9", "R1 R2 R3");
    auto* tile = hand_->Slot(0)->TileInSlot();
    const engine::Vec2 p = SlotPoint(0);
    engine::InputInjector input(*world_);
    input.Press(p);
    Frames(1);
    input.Move(p + engine::Vec2{20, 0});
    Frames(1);
    Frames(50);  // more than 700 ms within 60 units of the press
    const float held = tile->sceneObject().position().x;
    input.Move(p + engine::Vec2{45, 0});
    Frames(2);
    EXPECT_FLOAT_EQ(tile->sceneObject().position().x, held);
    input.Move(p + engine::Vec2{130, 0});  // past 60: the tile follows again
    Frames(2);
    EXPECT_GT(tile->sceneObject().position().x, held + 60);
    input.Release();
    Settle();
}

}  // namespace

namespace {

// The tutorial's step as the table reads it, set by the test.
class Steps final : public Game::TutorialSteps {
public:
    int current = None;
    int step() const override { return current; }
};

// The tutorial's connection: records the moves handed to it.
class TutorialMoves final : public Network::TutorialSocketController {
public:
    std::vector<std::string> moves;
    void SendThrowCardRequest(const Records::Tile& t, int side) override {
        moves.push_back("throw " + notation::Name(t.type, t.number) + " side " + std::to_string(side));
    }
    void SendTakeCardFromDeckRequest(int) override { moves.push_back("draw"); }
    void SendPullLeftCardFromPlayerRequest(int) override { moves.push_back("take"); }
    void SendTakeBackRequest(int) override {}
    void SendAddPerRequest(const Records::AddPerRequest&, int) override {}
    void SendAddCardRequest(const Records::AddCardRequestNew&, int) override {}
    void SendAutoPlaceAdditionalsRequest(int) override {}
};

class TutorialTableDragTest : public TableDragTest {
protected:
    Game::GameMode Mode() const override { return Game::GameMode::Tutorial; }
    void SetUp() override {
        Network::TutorialSocketController::SetInstance(moves_);
        TableDragTest::SetUp();
        // After the start-up, which installs the tutorial's own script.
        Game::TutorialSteps::Install(steps_);
    }
    void TearDown() override {
        TableDragTest::TearDown();
        Game::TutorialSteps::Install(nullptr);
        Network::TutorialSocketController::SetInstance(nullptr);
    }
    std::shared_ptr<Steps> steps_ = std::make_shared<Steps>();
    std::shared_ptr<TutorialMoves> moves_ = std::make_shared<TutorialMoves>();
};

TEST_F(TutorialTableDragTest, OnlyTheMoveOfTheStepIsCarriedOut) {
    Deal("B9", "R1 R2 R3 _ B1");
    auto* deckTile = controller_->PlayerDeckTile();
    controller_->SetDeckOpen(true);

    steps_->current = Game::TutorialSteps::STEP_5;
    Drag(CentreOf(deckTile->sceneObject()), SlotPoint(13));  // the step asks for slot 14
    Settle();
    EXPECT_NE(deckTile->sceneObject().parent(), &hand_->Slot(13)->sceneObject());
    Drag(CentreOf(deckTile->sceneObject()), SlotPoint(14));
    Settle();
    EXPECT_EQ(deckTile->sceneObject().parent(), &hand_->Slot(14)->sceneObject());

    // A rack tile on an occupied slot: no sliding at the tutorial table.
    steps_->current = Game::TutorialSteps::STEP_3;
    Drag(SlotPoint(0), SlotPoint(1));
    Settle();
    EXPECT_EQ(Row(0, 2), "R1 R2 R3");

    steps_->current = Game::TutorialSteps::STEP_7;
    auto* area = facade_->ObjectOf(Game::TableObject::southPlayerTilePlaceArea);
    Drag(SlotPoint(2), CentreOf(*area));  // not the tile the step asks for
    Settle();
    EXPECT_EQ(At(2), "R3");
    Drag(SlotPoint(4), CentreOf(*area));
    Settle();
    EXPECT_EQ(At(4), "_");

    // The moves went to the tutorial's connection, none onto the network.
    EXPECT_EQ(moves_->moves, (std::vector<std::string>{"draw", "throw B1 side 0"}));
    EXPECT_TRUE(Sent(kDraw).empty());
    EXPECT_TRUE(Sent(kThrow).empty());
}

}  // namespace

// ---------------------------------------------------------------- melds
//
// Opening, additions, okey swaps and take-backs played by pointer on the
// table's buttons and boards. The requests are checked on the server's
// frames; the server's answers are handed to the table's meld handlers as
// the records the online controller receives.

namespace {

constexpr int kAddPer = 12, kAddCard = 13, kTakeBack = 10, kAutoAdd = 87;


TEST_F(TableDragTest, OpeningWithRunsAndSetsSendsTheRacksMeldsInOrderAndTheAnswerLaysThem) {
    Deal("B1", "R9 R8 R7 _ K5 Y5 B5 _ Y10 Y11 Y12 Y13");
    hand_->SetPersInHand();
    ASSERT_EQ(hand_->perListSerial.size(), 3u);
    const std::string rackBefore = Row(0, 11);

    engine::InputInjector input(*world_);
    input.Tap(CentreOf(*world_->Find("SendSerialPersButton")));
    Frames(2);
    input.Tap(CentreOf(*world_->Find("SendSerialPersButton")));  // within the cool-down
    Frames(2);
    ASSERT_TRUE(WaitForSent(kAddPer));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Sent(kAddPer).size(), 1u);
    const auto body = nlohmann::json::parse(Sent(kAddPer)[0].body);
    EXPECT_EQ(body["type"], 1);
    std::vector<std::string> melds;
    for (const auto& per : body["pers"]) {
        std::string out;
        for (const auto& c : per["cards"])
            out += (out.empty() ? "" : " ") +
                   notation::Name(static_cast<TileType>(c["type"].get<int>()), c["number"].get<int>());
        melds.push_back(out);
    }
    // Runs go out ascending; the rack keeps its descending run.
    EXPECT_EQ(melds, (std::vector<std::string>{"R7 R8 R9", "K5 Y5 B5", "Y10 Y11 Y12 Y13"}));
    EXPECT_EQ(Row(0, 11), rackBefore);
    EXPECT_EQ(hand_->perListSerial[0].cards[0]->number, 9);

    // The server's answer lays them on the user's board.
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*controller_, seats);
    Records::BoardCardsResponse open;
    open.side = 0;
    open.isFirstOpen = true;
    int index = 0;
    for (const auto& per : body["pers"]) {
        Per p;
        p.index = index++;
        p.perType = PerSortType::SERIAL;
        p.boardSide = 0;
        for (const auto& c : per["cards"])
            p.cards.push_back(std::make_shared<Tile>(c["number"].get<int>(), c["bucket"].get<int>(),
                                                     static_cast<TileType>(c["type"].get<int>())));
        open.pers.push_back(p);
    }
    handlers.OnBoardCards(open);
    Settle();
    auto& area = *facade_->HandUtils->GetHandOutAreaBySide(0);
    EXPECT_EQ(area.perList.size(), 3u);
    EXPECT_EQ(area.KindType(), Game::AreaType::SERIAL);
    EXPECT_TRUE(handlers.IsFirstOpen());
    EXPECT_TRUE(hand_->tilezInHand.empty());
    EXPECT_EQ(Row(0, 11), "_ _ _ _ _ _ _ _ _ _ _ _");
}

TEST_F(TableDragTest, ADraggedTileIsAddedToAnOpponentsMeldAtTheNearerEndAndARefusalTakesItBack) {
    Deal("B1", "K6 K2");
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*controller_, seats);
    // North (side 2) opened K3 K4 K5.
    Per run;
    run.index = 4;
    run.perType = PerSortType::SERIAL;
    run.boardSide = 2;
    for (int n : {3, 4, 5}) run.cards.push_back(std::make_shared<Tile>(n, 0, TileType::BLACK));
    Records::BoardCardsResponse open;
    open.pers = {run};
    open.side = 2;
    handlers.OnBoardCards(open);
    Settle();
    auto* view = facade_->HandUtils->GetHandOutAreaBySide(2)->GetPerById(4);
    ASSERT_NE(view, nullptr);

    // K6 fits at the right, K2 at the left; K2 may also go right for this test
    // so that the nearer zone decides.
    auto* k6 = hand_->Slot(0)->TileInSlot();
    auto* k2 = hand_->Slot(1)->TileInSlot();
    k6->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{2, 4, 0, UsableCardPositionType::RIGHT}}));
    k2->SetUsableCardPositions(std::make_shared<Tile::PositionList>(Tile::PositionList{
        {2, 4, 0, UsableCardPositionType::LEFT}, {2, 4, 0, UsableCardPositionType::RIGHT}}));

    auto screenOf = [&](engine::SceneObject& o) {
        const engine::Vec3 s = engine::WorldToScreenPoint(*world_, o.position());
        return engine::Vec2{s.x, s.y};
    };
    // Over the row the right zone lights green under K6.
    engine::InputInjector input(*world_);
    Carry(input, SlotPoint(0), screenOf(view->rightDroppableArea->sceneObject()));
    Frames(3);
    input.Move(screenOf(view->rightDroppableArea->sceneObject()) + engine::Vec2{1, 0});
    Frames(2);
    ASSERT_NE(facade_->GetTriggeredRow(), nullptr);
    EXPECT_TRUE(view->rightDroppableArea->sceneObject().activeSelf());
    input.Move(screenOf(view->rightDroppableArea->sceneObject()) + engine::Vec2{2, 0});
    Frames(1);
    EXPECT_TRUE(view->rightDroppableArea->IsGreen());
    input.Release(screenOf(view->rightDroppableArea->sceneObject()));
    Settle();
    ASSERT_TRUE(WaitForSent(kAddCard));
    EXPECT_EQ(Sent(kAddCard)[0].body,
              R"({"card":{"number":6,"bucket":0,"type":1},"position":{"boardIndex":2,"perIndex":4,"cardIndex":0,"type":1}})");
    EXPECT_EQ(view->tileObjects.back().Get(), k6);

    // The server refuses: back to the rack a second later.
    Records::AddCardResponseNew refusal;
    refusal.card = *k6->tile;
    refusal.position = {2, 4, 0, UsableCardPositionType::RIGHT};
    refusal.side = 0;
    handlers.OnAddCard(refusal);
    Frames(40);
    EXPECT_EQ(view->tileObjects.back().Get(), k6);
    Frames(60);
    EXPECT_EQ(view->tileObjects.size(), 3u);
    EXPECT_NE(hand_->Slot(31)->TileInSlot(), nullptr);

    // K2 released nearer the left zone goes to the left end.
    const auto* row = view->handOutRow.Get();
    ASSERT_NE(row, nullptr);
    // Over the meld first: the frame grows, then the left zone is where it
    // lies on the grown board.
    Carry(input, SlotPoint(1), screenOf(view->tileObjects[0]->sceneObject()));
    Frames(15);
    const engine::Vec2 left = screenOf(view->leftDroppableArea->sceneObject());
    input.Move(left);
    Frames(2);
    input.Release(left);
    Settle();
    ASSERT_EQ(view->tileObjects.size(), 4u);
    EXPECT_EQ(view->tileObjects.front().Get(), k2);
    EXPECT_EQ(view->per.cards.front().get(), k2->tile.get());
}

TEST_F(TableDragTest, SwappingTheOkeyOutOfAPairOnTheBoardOfAnotherSeat) {
    // The user sits at side 1: board place 3 (west) shows side 0.
    Deal("R3", "Y9");
    controller_->playerSide = 1;
    controller_->SetBoardSides();
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*controller_, seats);
    Per pair;
    pair.index = 0;
    pair.perType = PerSortType::DOUBLE;
    pair.boardSide = 0;
    pair.cards = {std::make_shared<Tile>(9, 1, TileType::YELLOW), std::make_shared<Tile>(3, 0, TileType::RED)};
    Records::BoardCardsResponse open;
    open.pers = {pair};
    open.side = 0;
    handlers.OnBoardCards(open);
    Settle();
    auto& board = *facade_->HandUtils->GetDoublesHandOutAreaBySide(0);
    ASSERT_EQ(board.childs.size(), 2u);
    EXPECT_EQ(board.sceneObject().parent()->name(), "HandOutArea_West");
    auto* okey = board.childs[1].Get();

    auto* y9 = hand_->Slot(0)->TileInSlot();
    y9->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{0, 0, 1, UsableCardPositionType::SWAP_OKEY}}));
    const engine::Vec3 s = engine::WorldToScreenPoint(*world_, okey->sceneObject().position());
    engine::InputInjector input(*world_);
    Carry(input, SlotPoint(0), {s.x, s.y});
    Frames(6);
    input.Move({s.x + 1, s.y});
    Frames(2);
    input.Release({s.x + 1, s.y});
    Settle();
    ASSERT_TRUE(WaitForSent(kAddCard));
    EXPECT_EQ(Sent(kAddCard)[0].body,
              R"({"card":{"number":9,"bucket":0,"type":2},"position":{"boardIndex":0,"perIndex":0,"cardIndex":1,"type":2}})");
    EXPECT_EQ(hand_->Slot(31)->TileInSlot(), okey);
    EXPECT_EQ(y9->sceneObject().parent(), board.grids[0]->GetChild(1));

    // Refused: the tile comes back, the okey returns to its cell.
    Records::AddCardResponseNew refusal;
    refusal.card = *y9->tile;
    refusal.swappedOkey = *okey->tile;
    refusal.position = {0, 0, 1, UsableCardPositionType::SWAP_OKEY};
    refusal.side = 1;
    handlers.OnAddCard(refusal);
    Settle();
    EXPECT_EQ(okey->sceneObject().parent(), board.grids[0]->GetChild(1));
    EXPECT_NE(hand_->Slot(31)->TileInSlot(), nullptr);
    EXPECT_EQ(hand_->Slot(31)->TileInSlot(), y9);
}

TEST_F(TableDragTest, TakeBackAndAutomaticAdditionButtons) {
    Deal("B1", "K6");
    engine::InputInjector input(*world_);
    // Not drawn yet: a toast, nothing sent; the cool-down holds a second press.
    input.Tap(CentreOf(*world_->Find("AutoAddButton")));
    Frames(2);
    EXPECT_TRUE(ToastShows("notification_pickedUpTileFromDeck"));
    EXPECT_TRUE(hand_->additionalButtonCooldown);
    Frames(130);
    EXPECT_FALSE(hand_->additionalButtonCooldown);
    controller_->pickedUpTileFromDeck = true;
    input.Tap(CentreOf(*world_->Find("AutoAddButton")));
    Frames(2);
    input.Tap(CentreOf(*world_->Find("TakeBackButton")));
    Frames(2);
    ASSERT_TRUE(WaitForSent(kAutoAdd));
    ASSERT_TRUE(WaitForSent(kTakeBack));
    EXPECT_EQ(Sent(kAutoAdd).size(), 1u);
    EXPECT_EQ(Sent(kTakeBack)[0].body, "");
}

TEST_F(TableDragTest, AnOpponentsFirstOpeningAppearsOnTheBoardThatShowsItsSide) {
    for (int userSide = 0; userSide < 4; ++userSide) {
        controller_->ClearBoards();
        controller_->playerSide = userSide;
        controller_->SetBoardSides();
        const int opener = (userSide + 1) % 4;  // the seat to the user's right: board place 1
        Game::MeldSeats seats;
        Game::MeldHandlers handlers(*controller_, seats);
        Records::FirstOpenActionsForOpponentsResponse first;
        first.side = opener;
        first.total = 21;
        Records::ActionsResponse a;
        a.actionType = Records::TakeBackActionType::ADD_PER;
        a.boardPer.index = 0;
        a.boardPer.perType = PerSortType::SERIAL;
        a.boardPer.boardSide = opener;
        for (int n : {6, 7, 8}) a.boardPer.cards.push_back(std::make_shared<Tile>(n, 0, TileType::BLUE));
        first.actions = {a};
        handlers.OnFirstOpenActionsForOpponents(first);
        Frames(20);
        Settle();
        auto* place = controller_->handOutAreas[1].Get();
        ASSERT_EQ(place->side, opener) << userSide;
        EXPECT_EQ(place->perList.size(), 1u) << userSide;
        EXPECT_EQ(place->sceneObject().parent()->name(), "HandOutArea_East") << userSide;
        for (size_t other : {0u, 2u, 3u}) EXPECT_TRUE(controller_->handOutAreas[other]->perList.empty()) << userSide;
    }
}

}  // namespace
