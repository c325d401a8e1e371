// The online table end to end: the client, headless, starts its application
// objects with the login scene, loads the real table scene (layout and
// online table controller) and connects its game connection to the
// scripted loopback server. Only server messages (tests/table_scenarios.hpp)
// and injected pointer input drive it; the requests are checked on the
// server's frames.
//
// The world and the connection share one manual clock moved 16 ms a frame.

#include <algorithm>
#include <map>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/util/utils.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/input/input_system.hpp"
#include "engine/log/log.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "platform/event_sinks.hpp"
#include "platform/platform.hpp"
#include "social/invite_list.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "rules/testing/notation.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/count_down_timer.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/table_scenarios.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tablescript;
using okeytest::FakeGameServer;

constexpr int kThrow = 7, kDraw = 8, kTake = 9, kSit = 25;
const std::string kMe = "u-1";

// Counts the deliveries of every table key; it subscribes after the table
// controller, so a count reached means the controller has handled them.
class DeliveryProbe final : public engine::Component, public Observer::ISubject {
public:
    int count = 0;
    void AddObservers() override {
        for (auto key : Game::GameManager::ObservedKeys()) Observer::ObserverCenter::Get().AddObserver(key, *this);
        Observer::ObserverCenter::Get().AddObserver("AUTHORIZE", *this);
    }
    void Notify(const std::string& key, const Observer::EventData&) override {
        if (key != "SIDE_CARDS") ++count;
    }
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }
};

class TablePlayTest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        // The analytics reporter writes to the platform's event log.
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        ASSERT_NO_FATAL_FAILURE(StartClient());
        Records::UserModel me;
        me.id = kMe;
        me.name = "Ben";
        me.money = 500000;
        Variables::Get().user = me;
        EnterTable();

        auto& socket = Network::SocketController::getInstance();
        socket.SetConnectedGame(Gateway("session-token"));
        socket.ConnectToServer();
        ASSERT_TRUE(game_.WaitForClients(1));
        ASSERT_TRUE(game_.WaitForFrames(0, 1));  // AUTHORIZE
    }

    // Loads the table scene (again) and finds its controller.
    void EnterTable() {
        world_->LoadScene(3);
        Frames(2);
        gm_ = Game::GameManager::instance();
        ASSERT_NE(gm_, nullptr);
        hand_ = Game::GameController::instance()->Hand.Get();
        probe_ = &world_->CreateObject("Probe").AddComponent<DeliveryProbe>();
        probe_->AddObservers();
        delivered_ = 0;
    }

    void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Where pictures of the table go: OKEY_SCREENSHOT_DIR, else the test's folder.
    fs::path ShotFolder() const {
        const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
        return dir && *dir ? fs::path(dir) : dir_;
    }

    // Sends the messages one by one and steps frames until the table has
    // handled each; then lets the glides land.
    void Play(const Script& script) {
        for (const auto& m : script) ASSERT_NO_FATAL_FAILURE(Deliver(m));
        Frames(40);
    }
    // Sends one message and steps frames until the table has handled it
    // (in the last frame stepped), no further.
    void Deliver(const ServerMessage& m) {
        ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(m.cmd, m.body, m.ok)));
        ++delivered_;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (probe_->count < delivered_ && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(probe_->count, delivered_) << "not delivered: " << static_cast<int>(m.cmd);
    }

    engine::Vec2 SlotPoint(int slot) { return CentreOf(hand_->Slot(slot)->sceneObject()); }
    void Drag(engine::Vec2 from, engine::Vec2 to) { okeytest::LoopbackClientTest::Drag(from, to, {.framesAfter = 30}); }

    Game::TileObject* Pool(std::string_view text) {
        const Tile t = T(text);
        return Game::GameController::instance()->TileUtils->GetTileFromDictionary(t);
    }
    engine::SceneObject* Pile(const char* name) { return Game::GameManager::PileTiles(world_->Find(name)); }
    // The tiles of a pile as text, bottom first.
    std::string PileText(const char* name) {
        std::string out;
        engine::SceneObject* pile = Pile(name);
        for (int i = 0; pile && i < pile->ChildCount(); ++i)
            if (auto* t = pile->GetChild(i)->GetComponent<Game::TileObject>())
                out += (out.empty() ? "" : " ") + notation::Name(t->tile->type, t->tile->number);
        return out;
    }
    std::string Seat(int seat) {
        auto players = gm_->GetPlayers();
        auto* p = players.at(static_cast<size_t>(seat));
        return std::to_string(p->side) + ":" + (p->playerData ? p->playerData->name : "");
    }
    std::string Deck() { return gm_->Text(Game::TableLabel::numberOfTilesLeftOnDeckCount)->text; }
    int RackCount() { return static_cast<int>(hand_->TilesInHand().size()); }

    Game::GameManager* gm_ = nullptr;
    Game::Hand* hand_ = nullptr;
    DeliveryProbe* probe_ = nullptr;
    int delivered_ = 0;
};

const std::string kHand = "R1 R2 R3 K7 K8 K9 Y4 Y5 Y6 B10 B11 B12 R13 K13 Y13 B1 B2 FO R9 K1 Y2";

// The user sits down at side 2 of a table with three players.
Script SitDown() {
    return {TableMode(1, 1000), TableUsers({"a:Ayşe", "b:Bora", "", "d:Deniz"})};
}
Script Seated() { return {SitTable(true), TableUsers({"a:Ayşe", "b:Bora", kMe + ":Ben", "d:Deniz"})}; }

TEST_F(TablePlayTest, AHandFromTheSeatToTheGameOver) {
    Play(SitDown());
    EXPECT_FALSE(gm_->PlayerHasSat());
    EXPECT_EQ(Seat(0) + " " + Seat(1) + " " + Seat(2) + " " + Seat(3), "0:Ayşe 1:Bora 2: 3:Deniz");
    // The empty north seat offers its sit button; the user takes it.
    EXPECT_TRUE(world_->Find("SitButton_North", true)->activeSelf());
    Tap("SitButton_North");
    ASSERT_TRUE(WaitForSent(kSit));
    EXPECT_NE(Sent(kSit)[0].body.find("\"side\":2"), std::string::npos) << Sent(kSit)[0].body;

    Play(Seated());
    ASSERT_TRUE(gm_->PlayerHasSat());
    EXPECT_EQ(gm_->GetPlayerSide(), 2);
    // Seat 0 shows the user's side; the turn passes bottom, right, top, left.
    EXPECT_EQ(Seat(0) + " " + Seat(1) + " " + Seat(2) + " " + Seat(3), "2:Ben 3:Deniz 0:Ayşe 1:Bora");
    EXPECT_EQ(gm_->GetHandOutAreas()[1]->side, 3);
    EXPECT_EQ(gm_->GetPlayers()[3]->name.Get()->text, "Bora");

    Play({StartGame(kHand, "B5", 48)});
    EXPECT_EQ(RackCount(), 21);
    EXPECT_EQ(Deck(), "48");
    ASSERT_NE(Pool("B4"), nullptr);
    EXPECT_EQ(Pool("B4")->sceneObject().parent(), world_->Find("gostergePlaceHolder"));
    EXPECT_TRUE(hand_->GetOkey() && hand_->GetOkey()->number == 5);

    // The three opponents draw and throw; each tile lands on its thrower's pile.
    Play(OpponentTurn(3, "R7") + OpponentTurn(0, "K2") + OpponentTurn(1, "Y9"));
    EXPECT_EQ(PileText("eastPlayerTilePlaceArea"), "R7");
    EXPECT_EQ(PileText("northPlayerTilePlaceArea"), "K2");
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9");
    EXPECT_EQ(Deck(), "45");
    EXPECT_TRUE(gm_->IsPlayersTurnNow());  // the west seat's throw hands the turn on
    EXPECT_TRUE(Pool("Y9")->GetComponent<Game::SlotDraggable>()->enabled());
    EXPECT_FALSE(Pool("K2")->GetComponent<Game::SlotDraggable>()->enabled());

    // The user's turn: draws from the deck by dragging, then throws by dragging.
    Play({Turn(2)});
    auto* deckTile = gm_->PlayerDeckTile();
    Drag(CentreOf(deckTile->sceneObject()), SlotPoint(21));
    ASSERT_TRUE(WaitForSent(kDraw));
    Play({Draw(2, "B7", 44)});
    EXPECT_EQ(hand_->Slot(21)->TileInSlot(), Pool("B7"));
    EXPECT_EQ(RackCount(), 22);
    EXPECT_TRUE(gm_->GetPickedUpTileFromDeck());
    EXPECT_EQ(Deck(), "44");

    Drag(SlotPoint(21), CentreOf(*world_->Find("southPlayerTilePlaceArea")));
    ASSERT_TRUE(WaitForSent(kThrow));
    const Records::ThrowCardSender sent = Records::ReadRecord<Records::ThrowCardSender>(Sent(kThrow)[0].body).value();
    EXPECT_EQ(sent.card.number, 7);
    EXPECT_EQ(sent.card.type, TileType::BLUE);
    Play({Throw(2, "B7")});
    EXPECT_EQ(PileText("southPlayerTilePlaceArea"), "B7");
    EXPECT_EQ(Pool("B7")->tile->originOfTile, TileOrigin::SOUTH_THROWN_TILE);
    EXPECT_EQ(RackCount(), 21);
    EXPECT_TRUE(world_->Find("numberOfTilesLeftOnDeckDisplayer")->GetComponent<engine::CanvasGroup>()->blocksRaycasts);

    // A later turn: the user takes the west pile's top tile.
    Play(OpponentTurn(3, "R8") + OpponentTurn(0, "K3") + OpponentTurn(1, "Y10") + Script{Turn(2)});
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9 Y10");
    Drag(CentreOf(Pool("Y10")->sceneObject()), SlotPoint(22));
    ASSERT_TRUE(WaitForSent(kTake));
    Play({TakeWest(2, "Y10")});
    EXPECT_EQ(hand_->Slot(22)->TileInSlot(), Pool("Y10"));
    EXPECT_EQ(Pool("Y10")->tile->originOfTile, TileOrigin::RACK_TILE);
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9");
    Drag(SlotPoint(22), CentreOf(*world_->Find("southPlayerTilePlaceArea")));
    ASSERT_TRUE(WaitForSent(kThrow, 2));
    Play({Throw(2, "Y10")});

    // The east seat's turn timer runs out: the ring empties and turns red.
    Play({Turn(3, 10, 30)});
    auto* ring = gm_->GetPlayers()[1]->timer.Get();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetAnimState(), Game::CountDownTimerForTurn::State::PLAYING);
    Seconds(11);
    auto* ringImage = ring->timerImage.Get();
    EXPECT_NEAR(ringImage->fillAmount, 0.f, 1e-3);
    EXPECT_EQ(ringImage->color, DataHolders::Constants::APPLICATION_RED);
    // The server throws for the seat: its timer stops.
    Play({Draw(3), Throw(3, "B13")});
    EXPECT_EQ(ring->GetAnimState(), Game::CountDownTimerForTurn::State::STOPPED);

    // The hand ends; three seconds later the table is cleared.
    Play({GameOver(true)});
    EXPECT_EQ(RackCount(), 0);
    EXPECT_FALSE(gm_->IsPlayersTurnNow());
    EXPECT_EQ(Game::GameState::Instance()->_State, Game::GameState::State::STOPPED);
    EXPECT_EQ(PileText("eastPlayerTilePlaceArea"), "R7 R8 B13");  // kept for 3 s
    Seconds(3.2f);
    EXPECT_EQ(PileText("eastPlayerTilePlaceArea"), "");

    // Between games a player leaves and a new one sits down.
    Play({UserOut("d")});
    EXPECT_EQ(Seat(1), "3:");
    EXPECT_TRUE(world_->Find("InviteButton_East", true)->activeSelf());
    Play({TableUsers({"a:Ayşe", "b:Bora", kMe + ":Ben", "e:Ece"})});
    EXPECT_EQ(Seat(1), "3:Ece");
    EXPECT_FALSE(world_->Find("InviteButton_East", true)->activeSelf());
}

// An opening through the online controller: the rack's melds go out as
// ADD_PER, the server's BOARD_CARDS lays them on the user's board (place 0
// for side 2) and an opponent's opening on the board that shows its side.
TEST_F(TablePlayTest, OpeningsReachTheBoardsThroughTheTableController) {
    Play(SitDown());
    Tap("SitButton_North");
    Play(Seated());
    Play({StartGame(kHand, "B5", 48), Turn(2), Draw(2, "Y7", 47)});
    Tap("PlaceSerialButton");
    Frames(20);
    ASSERT_FALSE(hand_->perListSerial.empty());
    Tap("SendSerialPersButton");
    ASSERT_TRUE(WaitForSent(12));
    const auto body = nlohmann::json::parse(Sent(12)[0].body);
    EXPECT_EQ(body["type"], 1);

    Records::BoardCardsResponse open;
    open.side = 2;
    open.isFirstOpen = true;
    open.perTotal = 120;
    int index = 0;
    for (const auto& per : body["pers"]) {
        Per p;
        p.index = index++;
        p.perType = PerSortType::SERIAL;
        p.boardSide = 2;
        for (const auto& c : per["cards"])
            p.cards.push_back(std::make_shared<Tile>(c["number"].get<int>(), c["bucket"].get<int>(),
                                                     static_cast<TileType>(c["type"].get<int>())));
        open.pers.push_back(p);
    }
    const Records::BoardCardsResponse other = Opening(3, "Y9 Y10 Y11");
    Records::GameLimitsResponse limits{130, 6};
    Play({Msg(Commands::BOARD_CARDS, open), Msg(Commands::BOARD_CARDS, other), Msg(Commands::GAME_LIMITS, limits)});
    EXPECT_EQ(gm_->GetHandOutAreas()[0]->perList.size(), open.pers.size());
    EXPECT_EQ(gm_->GetHandOutAreas()[0]->KindType(), Game::AreaType::SERIAL);
    EXPECT_TRUE(gm_->IsFirstOpen);
    EXPECT_TRUE(hand_->handedOutSerial);
    ASSERT_EQ(gm_->GetHandOutAreas()[1]->perList.size(), 1u);
    EXPECT_EQ(gm_->GetHandOutAreas()[1]->side, 3);
    EXPECT_EQ(gm_->areaTypes[1]->boardIndex, 3);
    EXPECT_EQ(gm_->Text(Game::TableLabel::serialLimitText)->text, "130");
    EXPECT_EQ(gm_->doubleLimitText->text, "6");
}

TEST_F(TablePlayTest, LeavingDuringAHandAsksFirstAndTheAnswerTakesTheUserAway) {
    constexpr int kExitTable = 27;
    Play(SitDown() + Seated() + Script{StartGame(kHand, "B5", 48)});
    gm_->ExitTableButton();
    Frames(2);
    auto* dialogObject = gm_->leaveTableDialog.Get();
    ASSERT_NE(dialogObject, nullptr);
    auto* dialog = dialogObject->GetComponent<YesNoDialog>();
    EXPECT_NE(dialog->messageString.find(" 1000 "), std::string::npos) << dialog->messageString;
    gm_->ExitTableButton();  // a second press opens no second dialog
    EXPECT_EQ(gm_->leaveTableDialog.Get(), dialogObject);
    dialog->NoButton();  // "button_leave"
    Frames(2);
    ASSERT_TRUE(WaitForSent(kExitTable));
    EXPECT_TRUE(gm_->tileDictionary.empty());
    EXPECT_EQ(Game::GameState::Instance()->TableId, -1);
    // A late message naming a tile finds none and is skipped.
    Play(OpponentTurn(3, "R7"));
    // The server's answer: the table scene (and the probe with it) goes.
    ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(Commands::EXIT_TABLE, "{}")));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (world_->activeScene().name == "_SCENE_GAME" && std::chrono::steady_clock::now() < end) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(world_->activeScene().name, "_SCENE_ROOM");
    EXPECT_FALSE(Game::GameState::Instance()->TableUsers.has_value());
}

// The table as a player sees it, for comparing a rebuilt table.
struct TablePicture {
    std::string rack, west, north, east, south, seats, deck, indicator;
    bool turn = false, deckOpen = false;
    bool operator==(const TablePicture&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TablePicture& p) {
    return os << "rack[" << p.rack << "] piles[" << p.west << "|" << p.north << "|" << p.east << "|" << p.south
              << "] seats[" << p.seats << "] deck " << p.deck << " ind " << p.indicator << " turn " << p.turn
              << " open " << p.deckOpen;
}

class TableReplayTest : public TablePlayTest {
protected:
    TablePicture Picture() {
        TablePicture p;
        for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i) {
            auto* t = hand_->Slot(i)->TileInSlot();
            p.rack += t ? notation::Name(t->tile->type, t->tile->number) + " " : "_ ";
        }
        p.west = PileText("westPlayerTilePlaceArea");
        p.north = PileText("northPlayerTilePlaceArea");
        p.east = PileText("eastPlayerTilePlaceArea");
        p.south = PileText("southPlayerTilePlaceArea");
        p.seats = Seat(0) + " " + Seat(1) + " " + Seat(2) + " " + Seat(3);
        p.deck = Deck();
        if (auto* holder = world_->Find("gostergePlaceHolder"); holder && holder->ChildCount() > 0)
            if (auto* t = holder->GetChild(holder->ChildCount() - 1)->GetComponent<Game::TileObject>())
                p.indicator = notation::Name(t->tile->type, t->tile->number);
        p.turn = gm_->IsPlayersTurnNow();
        auto* cover = world_->Find("numberOfTilesLeftOnDeckDisplayer");
        p.deckOpen = !cover->GetComponent<engine::CanvasGroup>()->blocksRaycasts;
        return p;
    }

    // Mid-hand as the server stores it: the deal, the piles and the turn,
    // the way a user state or a table entry carries them.
    void StoreMidHand() {
        Records::TableCurrentData d;
        d.startGameResponse = Deal(kHand, "B5", 41);
        d.sideCards = {{0, {}, Tiles("Y9 Y10"), 2}, {0, {}, Tiles("K2 K3"), 1}, {0, {}, Tiles("R7"), 0},
                       {0, {}, Tiles("B7"), 3}};
        d.currentSide = 2;
        d.currentTime = 20;
        d.totalTime = 30;
        Game::GameState::Instance()->SetTableCurrentData(d);
    }
};

TEST_F(TableReplayTest, LeavingTheSceneAndComingBackRebuildsTheTable) {
    Play(SitDown() + Seated());
    StoreMidHand();
    gm_->LoadGameState();
    Seconds(0.5f);
    const TablePicture before = Picture();
    EXPECT_EQ(before.west, "Y9 Y10");
    EXPECT_EQ(before.north, "K2 K3");  // thrown by side 0, the north seat here
    EXPECT_EQ(before.east, "R7");
    EXPECT_EQ(before.south, "B7");
    EXPECT_TRUE(before.turn);
    EXPECT_TRUE(before.deckOpen);
    EXPECT_EQ(before.indicator, "B4");
    EXPECT_EQ(std::count(before.rack.begin(), before.rack.end(), '_'), Game::Hand::NUM_OF_SLOTS - 21);
    EXPECT_EQ(before.deck, "41");

    EnterTable();
    Seconds(0.5f);
    EXPECT_EQ(Picture(), before);
    // Only the west pile's top may be taken on the user's undrawn turn.
    EXPECT_TRUE(Pool("Y10")->GetComponent<Game::SlotDraggable>()->enabled());
    EXPECT_FALSE(Pool("Y9")->GetComponent<Game::SlotDraggable>()->enabled());
}

TEST_F(TableReplayTest, AuthorisingAgainInTheOpenTableRebuildsIt) {
    Play(SitDown() + Seated());
    StoreMidHand();
    gm_->LoadGameState();
    Seconds(0.5f);
    const TablePicture before = Picture();
    // The connection drops and authorises again: the open table replays.
    Records::AuthorizeResponse a;
    a.user = *Variables::Get().user;
    Play({Msg(Commands::AUTHORIZE, a)});
    Seconds(0.5f);
    EXPECT_EQ(Picture(), before);
}

// ------------------------------------------------------------ what the player meets

constexpr int kTakeBack = 10, kGetOnlines = 76;

ServerMessage CountDown(int count, int gameNumber, bool canLeave) {
    Records::CountDownResponse c;
    c.count = count;
    c.gameNumber = gameNumber;
    c.total = 5;
    c.canLeave = canLeave;
    return Msg(Commands::COUNT_DOWN, c);
}

// The app events the analytics reporter wrote to the platform's event log.
std::vector<std::string> AppEvents(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& line : platform::EventLogFile::ReadAll(dir / "analytics.jsonl"))
        if (line.value("sdk", "") == "app") out.push_back(line.value("event", ""));
    return out;
}
size_t CountOf(const std::vector<std::string>& events, const std::string& name) {
    return static_cast<size_t>(std::count(events.begin(), events.end(), name));
}

class TableSeenTest : public TablePlayTest {
protected:
    bool ShownInScene(std::string_view name) {
        auto* o = world_->Find(name, true);
        return o && o->activeInHierarchy();
    }
    engine::SceneObject& Object(std::string_view name) {
        auto* o = world_->Find(name, true);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Taps the centre of an object whether or not it is shown.
    void TapWhere(std::string_view name) {
        engine::InputInjector(*world_).Tap(CentreOf(Object(name)));
        Frames(2);
    }
    // With OKEY_SCREENSHOT_DIR set: the screen in Turkish, English and German.
    void ShotsInThreeLanguages(const std::string& name) {
        const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        fs::create_directories(dir);
        for (int lang : {1, 2, 3}) {
            LocalizationManager::Get()->ChangeLang(lang);
            Frames(2);
            okeytest::RenderInLanguage(*world_, dir, name);
        }
        LocalizationManager::Get()->ChangeLang(1);
        Frames(2);
    }
    void SeatAtNorth() {
        Play(SitDown());
        Tap("SitButton_North");
        Play(Seated());
    }
    engine::SilentAudioOutput& Audio() {
        auto* out = dynamic_cast<engine::SilentAudioOutput*>(&engine::audio::Output());
        EXPECT_NE(out, nullptr);
        return *out;
    }
};

// At a raisable table every opening raises the limits: the labels under
// the rack show the server's new runs and pairs limits, the opener's seat
// its total; the game's end brings 101 and 5 back.
TEST_F(TableSeenTest, ARaisableTableShowsTheRaisedLimits) {
    SeatAtNorth();
    Play({TableMode(1, 1000, false, true), StartGame(kHand, "B5", 48)});
    auto* runs = gm_->Text(Game::TableLabel::serialLimitText);
    auto* pairs = gm_->doubleLimitText.Get();
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(runs->text, "101");
    EXPECT_EQ(pairs->text, "5");
    EXPECT_EQ(gm_->doubleSeperatorText->text, "/");

    Play({Msg(Commands::BOARD_CARDS, Opening(3, "Y10 Y11 Y12", 112)),
          Msg(Commands::GAME_LIMITS, Records::GameLimitsResponse{113, 6})});
    EXPECT_EQ(runs->text, "113");
    EXPECT_EQ(pairs->text, "6");
    EXPECT_TRUE(pairs->sceneObject().activeInHierarchy());
    EXPECT_EQ(gm_->GetPlayers()[1]->perTotalText->text, "112") << "the opener's total on its seat";
    ShotsInThreeLanguages("table_raisable_limits");

    Play({GameOver(true)});
    EXPECT_EQ(runs->text, "101");
    EXPECT_EQ(pairs->text, "5");
}

// A watcher has no rack controls, and before the seats are known (the rack
// still shows its buttons) GERİ AL sends nothing without a seat; the south
// seat's draws show on the user's deck tile. Sitting down brings it all.
TEST_F(TableSeenTest, AWatcherSeesNoRackControlsAndCanSendNoMove) {
    ASSERT_TRUE(ShownInScene("TakeBackButton"));
    Tap("TakeBackButton");
    EXPECT_FALSE(WaitForSent(kTakeBack, 1, 0.5)) << "a watcher took back";

    Play(SitDown() + Script{StartGame("", "B5", 48)});
    ASSERT_FALSE(gm_->PlayerHasSat());
    for (const char* name : {"sortButtonsParent", "handOutButtonsParent", "counterParent", "PlaceSerialButton",
                             "PlaceDoublyButton", "SendSerialPersButton", "SendDoublePersButton", "AutoAddButton",
                             "TakeBackButton", "SerialInfo", "DoubleInfo"})
        EXPECT_FALSE(ShownInScene(name)) << name;
    EXPECT_FALSE(Object("Rack").GetComponent<engine::Image>()->enabled()) << "the rack's own picture";
    TapWhere("TakeBackButton");
    TapWhere("SendSerialPersButton");
    EXPECT_FALSE(WaitForSent(kTakeBack, 1, 0.5));
    EXPECT_TRUE(Sent(12).empty()) << "no opening either";

    // South draws: the deck tile slides towards the south seat and comes back.
    auto& deckTile = gm_->PlayerDeckTile()->sceneObject();
    auto* animator = deckTile.GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NO_FATAL_FAILURE(Deliver(Turn(0)));
    ASSERT_NO_FATAL_FAILURE(Deliver(Draw(0)));
    Frames(14);
    EXPECT_EQ(animator->currentState(), "SOUTH_PICKUP");
    EXPECT_LT(deckTile.localPosition().y, -50.f);
    EXPECT_LT(deckTile.GetComponent<engine::CanvasGroup>()->alpha, 1.f);
    ShotsInThreeLanguages("table_watcher");
    Frames(40);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(deckTile.localPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(deckTile.GetComponent<engine::CanvasGroup>()->alpha, 1.f);

    Tap("SitButton_North");
    Play(Seated());
    for (const char* name : {"sortButtonsParent", "handOutButtonsParent", "counterParent", "TakeBackButton"})
        EXPECT_TRUE(ShownInScene(name)) << name;
    EXPECT_TRUE(Object("Rack").GetComponent<engine::Image>()->enabled());
}

// The other seats' draws show on their own deck tiles, each towards its
// seat; the user's own draw shows none.
TEST_F(TableSeenTest, TheOtherSeatsDrawsFromTheDeckAreSeen) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    // The user sits at side 2: side 3 is east, 0 north, 1 west.
    const struct {
        int side;
        const char* tile;
        const char* state;
        engine::Vec2 towards;
    } draws[] = {{3, "dummyTileDeckCardOnDeck_EAST", "EAST_PICKUP", {1, 0}},
                 {0, "dummyTileDeckCardOnDeck_NORTH", "NORTH_PICKUP", {0, 1}},
                 {1, "dummyTileDeckCardOnDeck_WEST", "WEST_PICKUP", {-1, 0}}};
    for (const auto& d : draws) {
        auto& tile = Object(d.tile);
        auto* animator = tile.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr) << d.tile;
        ASSERT_NO_FATAL_FAILURE(Deliver(Turn(d.side)));
        ASSERT_NO_FATAL_FAILURE(Deliver(Draw(d.side)));
        Frames(14);
        EXPECT_EQ(animator->currentState(), d.state);
        const engine::Vec3 at = tile.localPosition();
        EXPECT_GT(at.x * d.towards.x + at.y * d.towards.y, 50.f) << d.tile;
        Frames(40);
        EXPECT_EQ(tile.localPosition(), (engine::Vec3{0, 0, 0})) << d.tile;
        ASSERT_NO_FATAL_FAILURE(Deliver(Throw(d.side, d.side == 1 ? "Y9" : "R7")));
    }
    // The user's own draw: the drawn tile comes to the rack, the deck tile stays.
    Play({Turn(2), Draw(2, "B7", 44)});
    EXPECT_EQ(gm_->PlayerDeckTile()->GetComponent<engine::Animator>()->currentState(), "Idle");
    EXPECT_GE(hand_->TilesInHand().size(), 22u);
}

// The deal, an automatic addition's answer and leaving the table reach the
// analytics log; a watcher's deal counts as well.
TEST_F(TableSeenTest, TheDealTheAutomaticAdditionsAndLeavingAreCounted) {
    Play(SitDown() + Seated() + Script{StartGame(kHand, "B5", 48)});
    auto events = AppEvents(dir_);
    EXPECT_EQ(CountOf(events, "GAMES_PLAYED_PER_DAY"), 1u);
    EXPECT_EQ(CountOf(events, "TIME_PASSED_BEFORE_GAME_STARTS"), 1u);
    EXPECT_EQ(CountOf(events, "TAS_ISLE"), 0u);
    Records::AutoAddCardResponse added;
    added.side = 2;
    Play({Msg(Commands::AUTO_ADD_CARDS, added)});
    EXPECT_EQ(CountOf(AppEvents(dir_), "TAS_ISLE"), 1u);

    // (The game's end counts under the leave name too, as the dashboards have it.)
    Play({GameOver(true)});
    const size_t left = CountOf(AppEvents(dir_), "LEFT_TABLE_COUNT");
    EXPECT_EQ(CountOf(AppEvents(dir_), "LEFT_TABLE_BEFORE_GAME_STARTS"), 0u);
    ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(Commands::EXIT_TABLE, "{}")));
    ASSERT_TRUE(RunUntil([&] { return Scene() != "_SCENE_GAME"; }));
    events = AppEvents(dir_);
    EXPECT_EQ(CountOf(events, "LEFT_TABLE_BEFORE_GAME_STARTS"), 1u);
    EXPECT_EQ(CountOf(events, "LEFT_TABLE_COUNT"), left + 1);
}

// Between games: the count-down shows the start-game dialog with its leave
// button as the server allows, every time; a seat emptied takes the dialog
// away; the next count-down closes the invite panel.
TEST_F(TableSeenTest, BetweenGamesTheCountDownAndAnEmptiedSeatRuleTheDialogs) {
    SeatAtNorth();
    auto& start = *Game::TableDialogs::instance()->startGameInfo;
    Play({CountDown(5, 0, true)});
    EXPECT_TRUE(start.sceneObject().activeSelf());
    EXPECT_TRUE(start.leaveTableButton->activeSelf());

    // Deniz (side 3, the east seat) gets up: the count-down was for a full table.
    Play({UserOut("d")});
    EXPECT_FALSE(start.sceneObject().activeSelf());
    ASSERT_TRUE(ShownInScene("InviteButton_East"));
    Tap("InviteButton_East");
    ASSERT_TRUE(WaitForSent(kGetOnlines));
    Records::OnlinesResponse onlines;
    onlines.type = "friend";
    Play({Msg(Commands::GET_ONLINES, onlines)});
    ASSERT_TRUE(ShownInScene("InvitePanel"));
    Play({CountDown(4, 0, true)});
    EXPECT_FALSE(ShownInScene("InvitePanel")) << "the hand is about to start";
    EXPECT_TRUE(start.sceneObject().activeSelf());

    // Before a later hand the leave button follows the server too.
    Play({CountDown(3, 2, false)});
    EXPECT_FALSE(start.leaveTableButton->activeSelf());
    Play({CountDown(2, 2, true)});
    EXPECT_TRUE(start.leaveTableButton->activeSelf());
}

// A general award flies its coins from the game-over dialog to the chips,
// whether or not a result ever placed the user.
TEST_F(TableSeenTest, AGeneralAwardFliesItsCoinsWhateverThePlacing) {
    SeatAtNorth();
    Records::MoneyResponse award;
    award.isAward = true;
    award.type = Records::AwardType::GENERAL;
    award.money = 600000;
    ASSERT_NO_FATAL_FAILURE(Deliver(Msg(Commands::UPDATE_MONEY, award)));
    Frames(6);
    EXPECT_FALSE(world_->FindObjectsOfType<Seq>().empty()) << "no coins fly";
    EXPECT_EQ(gm_->moneyText->text, Utils::FormatMoney(600000));
}

// The west seat's tile sounds as it lands on the pile the user takes from;
// one thrown just before a pause is on that pile when the client comes
// back, so the user's draw from the deck makes it untakeable.
TEST_F(TableSeenTest, AWestTileSoundsWhenItLandsAndAPauseLandsItAtOnce) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    ASSERT_NO_FATAL_FAILURE(Deliver(Turn(1)));
    ASSERT_NO_FATAL_FAILURE(Deliver(Draw(1)));
    ASSERT_NO_FATAL_FAILURE(Deliver(Throw(1, "Y9")));
    const size_t atThrow = Audio().played().size();
    Frames(60);
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9");
    ASSERT_EQ(Audio().played().size(), atThrow + 1) << "the pile's own sound";
    EXPECT_EQ(Audio().played().back().clip, "tile_throw_1");
    Play({Turn(2), Draw(2, "B7", 44), Throw(2, "B7")});

    Play(OpponentTurn(3, "R8") + OpponentTurn(0, "K3") + Script{Turn(1), Draw(1)});
    ASSERT_NO_FATAL_FAILURE(Deliver(Throw(1, "Y10")));
    world_->SetApplicationPaused(true);
    Frames(1);
    world_->SetApplicationPaused(false);
    Frames(1);
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9 Y10") << "landed on resume";
    EXPECT_TRUE(Pool("Y10")->GetComponent<Game::SlotDraggable>()->enabled());
    Play({Turn(2)});
    Drag(CentreOf(gm_->PlayerDeckTile()->sceneObject()), SlotPoint(22));
    ASSERT_TRUE(WaitForSent(kDraw));
    Play({Draw(2, "K10", 40)});
    EXPECT_FALSE(Pool("Y10")->GetComponent<Game::SlotDraggable>()->enabled()) << "drawn: the pile is closed";
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9 Y10");
}

// The user's take of west's tile while it still flies to the pile ends its
// glide: a pause and resume afterwards leaves it on the rack.
TEST_F(TableSeenTest, ATakeOfAGlidingWestTileEndsItsGlide) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    Play(OpponentTurn(3, "R7") + OpponentTurn(0, "K2") + OpponentTurn(1, "Y9") + Script{Turn(2)});
    Play({Draw(2, "B7", 44), Throw(2, "B7")});
    Play(OpponentTurn(3, "R8") + OpponentTurn(0, "K3") + Script{Turn(1), Draw(1)});
    ASSERT_NO_FATAL_FAILURE(Deliver(Throw(1, "Y10")));
    ASSERT_NO_FATAL_FAILURE(Deliver(Turn(2)));
    ASSERT_NO_FATAL_FAILURE(Deliver(TakeWest(2, "Y10")));
    ASSERT_EQ(PileText("westPlayerTilePlaceArea"), "Y9") << "Y10 has landed already: nothing is in flight";
    world_->SetApplicationPaused(true);
    Frames(1);
    world_->SetApplicationPaused(false);
    Frames(30);
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9");
    const auto tiles = hand_->TilesInHand();
    EXPECT_NE(std::find(tiles.begin(), tiles.end(), Pool("Y10")), tiles.end()) << "the taken tile left the rack";
}

// GERİ AL after a take from the west pile: the tile goes back, the deck
// opens with its light on and the throw area's off, and the user draws
// from the deck instead.
TEST_F(TableSeenTest, UndoingATakeFromTheWestPileOpensTheDeckAgain) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    Play(OpponentTurn(3, "R7") + OpponentTurn(0, "K2") + OpponentTurn(1, "Y9") + Script{Turn(2)});
    Drag(CentreOf(Pool("Y9")->sceneObject()), SlotPoint(22));
    ASSERT_TRUE(WaitForSent(kTake));
    Play({TakeWest(2, "Y9")});
    ASSERT_EQ(hand_->Slot(22)->TileInSlot(), Pool("Y9"));
    auto* cover = Object("numberOfTilesLeftOnDeckDisplayer").GetComponent<engine::CanvasGroup>();
    EXPECT_TRUE(cover->blocksRaycasts) << "taken: the deck is closed";

    Tap("TakeBackButton");
    ASSERT_TRUE(WaitForSent(kTakeBack));
    Records::TakeBackResponse back;
    back.side = 2;
    Records::ActionsResponse take;
    take.actionType = Records::TakeBackActionType::PULL_CARD;
    take.card = T("Y9");
    back.actions = {take};
    Play({Msg(Commands::TAKE_BACK, back)});
    EXPECT_EQ(PileText("westPlayerTilePlaceArea"), "Y9");
    EXPECT_EQ(hand_->Slot(22)->TileInSlot(), nullptr);
    EXPECT_FALSE(cover->blocksRaycasts) << "the deck is open again";
    EXPECT_TRUE(gm_->deckLight->activeSelf());
    EXPECT_FALSE(gm_->throwAreaLight->activeSelf());
    EXPECT_FALSE(gm_->GetPickedUpTileFromDeck());

    Drag(CentreOf(gm_->PlayerDeckTile()->sceneObject()), SlotPoint(23));
    ASSERT_TRUE(WaitForSent(kDraw));
    Play({Draw(2, "B7", 44)});
    EXPECT_EQ(hand_->Slot(23)->TileInSlot(), Pool("B7"));
}

// Another seat's addition to a board that shows no meld is put away (and
// logged), not left lying on the table where it flew in.
TEST_F(TableSeenTest, AnAdditionToABoardWithoutItsMeldIsPutAway) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    engine::log::Capture log;
    Records::AddCardResponseNew add;
    add.isSuccess = true;
    add.card = T("K11");
    add.side = 3;
    add.position = {0, 0, 0, UsableCardPositionType::LEFT};
    Play({Msg(Commands::ADD_CARD, add)});
    EXPECT_EQ(Pool("K11")->sceneObject().parent(), world_->Find("TileContainer", true));
    EXPECT_TRUE(log.Contains("which it does not show")) << "logged";
}

// The same on a pairs board: an okey swap that names an okey the board does
// not hold leaves no tile lying on the table either.
TEST_F(TableSeenTest, AnOkeySwapOnAPairsBoardWithoutThatOkeyIsPutAway) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    Records::BoardCardsResponse pairs = Opening(3, "Y10 Y10");
    pairs.pers[0].perType = PerSortType::DOUBLE;
    Play({Msg(Commands::BOARD_CARDS, pairs)});
    engine::log::Capture log;
    Records::AddCardResponseNew add;
    add.isSuccess = true;
    add.card = T("K11");
    add.side = 3;
    add.swappedOkey = T("R13");
    add.position = {3, 0, 1, UsableCardPositionType::SWAP_OKEY};
    Play({Msg(Commands::ADD_CARD, add)});
    EXPECT_EQ(Pool("K11")->sceneObject().parent(), world_->Find("TileContainer", true));
    EXPECT_TRUE(log.Contains("which it does not show")) << "logged";
}

// A tile dragged over an opened board during the user's turn grows it and
// the middle table comes to the front, over the piles, seats and rack.
TEST_F(TableSeenTest, AGrownBoardIsDrawnAboveThePilesSeatsAndRack) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    Play({Msg(Commands::BOARD_CARDS, Opening(3, "Y10 Y11 Y12")), Turn(2), Draw(2, "B7", 47)});
    auto& canvas = Object("TableCanvas");
    auto& middle = Object("middleTable");
    ASSERT_LT(middle.GetSiblingIndex(), Object("Rack").GetSiblingIndex());
    auto& frame = Object("HandOutArea_East");
    engine::InputInjector input(*world_);
    Carry(input, SlotPoint(0), CentreOf(frame), {.nudge = true, .holdFrames = 20});
    EXPECT_TRUE(frame.GetComponent<Game::HandOutTable>()->scaledUp);
    EXPECT_NEAR(frame.localScale().x, 1.3f, 0.01f);
    EXPECT_EQ(canvas.GetChild(canvas.ChildCount() - 1), &middle) << "the middle table is drawn last";
    ShotsInThreeLanguages("table_grown_board");
    input.Release(SlotPoint(0));
    Frames(30);
}

// The middle table grows on the user's turn: the seat pictures, the score
// board and the settings step aside and the opening buttons come; after the
// throw all goes back, the score board 0.2 s later.
TEST_F(TableSeenTest, TheMiddleTableGrowsOnTheUsersTurnAndShrinksAfterTheThrow) {
    SeatAtNorth();
    Play({TableMode(3, 1000), StartGame(kHand, "B5", 48)});
    auto* animator = Object("middleTable").GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const char* pictures[] = {"SouthPlayerImages", "EastPlayerImages", "NorthPlayerImages", "WestPlayerImages"};
    EXPECT_FALSE(ShownInScene("SendSerialPersButton")) << "collapsed: no opening buttons";
    for (const char* p : pictures) EXPECT_TRUE(ShownInScene(p)) << p;
    EXPECT_TRUE(ShownInScene("ScoreBoardButton"));

    Play({Turn(2)});
    EXPECT_TRUE(animator->GetBool("handOutTableExpanded"));
    EXPECT_GT(Object("middleTable").localScale().x, 1.f);
    for (const char* p : pictures) EXPECT_FALSE(ShownInScene(p)) << p;
    EXPECT_TRUE(ShownInScene("SendSerialPersButton"));
    EXPECT_TRUE(ShownInScene("SendDoublePersButton"));
    EXPECT_FALSE(ShownInScene("ScoreBoardButton"));
    EXPECT_FALSE(ShownInScene("SettingsButton"));

    Play({Draw(2, "B7", 44)});
    Drag(SlotPoint(21), CentreOf(Object("southPlayerTilePlaceArea")));
    ASSERT_TRUE(WaitForSent(kThrow));
    ASSERT_NO_FATAL_FAILURE(Deliver(Throw(2, "B7")));
    Frames(2);
    EXPECT_FALSE(animator->GetBool("handOutTableExpanded"));
    EXPECT_FALSE(ShownInScene("ScoreBoardButton")) << "not yet";
    Frames(20);
    for (const char* p : pictures) EXPECT_TRUE(ShownInScene(p)) << p;
    EXPECT_FALSE(ShownInScene("SendSerialPersButton"));
    EXPECT_TRUE(ShownInScene("ScoreBoardButton"));
    EXPECT_TRUE(ShownInScene("SettingsButton"));
    EXPECT_EQ(Object("middleTable").localScale().x, 1.f);
}

// On a window wider than 2.16:1 the table's side controls keep to the
// screen's edges and come 200 units in; the buttons above the rack stay in
// the middle.
TEST_F(TableSeenTest, AWideWindowBringsTheSideControlsIn) {
    const char* left[] = {"westPlayerTilePlaceArea", "northPlayerTilePlaceArea", "WestPlayer"};
    const char* right[] = {"EastPlayer", "southPlayerTilePlaceArea", "eastPlayerTilePlaceArea", "SettingsButton"};
    const char* middle[] = {"TakeBackButton", "Rack", "tileDeckArea"};
    auto x = [&](const char* name) { return Object(name).position().x; };
    std::map<std::string, float> narrow;
    for (const char* name : left) narrow[name] = x(name);
    for (const char* name : right) narrow[name] = x(name);
    for (const char* name : middle) narrow[name] = x(name);
    narrow["PlaceSerialButton"] = x("PlaceSerialButton");

    engine::ScreenOf(*world_).SetSize(2400, 1000);
    EnterTable();
    Frames(2);
    const float wider = engine::ScreenOf(*world_).canvasSize().x / 2 - 960;
    ASSERT_GT(wider, 100.f);
    for (const char* name : left) EXPECT_NEAR(x(name), narrow[name] - wider + 200, 0.5f) << name;
    for (const char* name : right) EXPECT_NEAR(x(name), narrow[name] + wider - 200, 0.5f) << name;
    for (const char* name : middle) EXPECT_NEAR(x(name), narrow[name], 0.5f) << name;
    EXPECT_NEAR(x("PlaceSerialButton"), narrow["PlaceSerialButton"] + 200, 0.5f) << "the arranging buttons";
    if (const char* dir = std::getenv("OKEY_SCREENSHOT_DIR"); dir && *dir) {
        Play(SitDown() + Seated() + Script{StartGame(kHand, "B5", 48)});
        engine::sdl::RenderToPng(*world_, (fs::path(dir) / "table_wide_window.png").string(), 2400, 1000);
    }
}

// Escape (the back key) at the table asks whether to leave, once until the
// question is answered, as the leave button does.
TEST_F(TableSeenTest, EscapeAsksToLeaveTheTable) {
    SeatAtNorth();
    Play({StartGame(kHand, "B5", 48)});
    engine::InputInjector input(*world_);
    input.Key(engine::KeyCode::Escape);
    Frames(3);
    auto* question = gm_->leaveTableDialog.Get();
    ASSERT_NE(question, nullptr);
    input.Key(engine::KeyCode::Escape);
    Frames(3);
    EXPECT_EQ(gm_->leaveTableDialog.Get(), question) << "one question";
    EXPECT_EQ(world_->FindObjectsOfType<YesNoDialog>().size(), 1u);
    question->GetComponent<YesNoDialog>()->YesButton();  // "button_cancel": the user stays
    Frames(40);
    EXPECT_FALSE(gm_->backButtonPressedToLeaveTable);
    input.Key(engine::KeyCode::Escape);
    Frames(3);
    EXPECT_NE(gm_->leaveTableDialog.Get(), nullptr) << "asked again";
}

// ------------------------------------------------------------ seats and dialogs

Records::GamePointResponse Points(const std::string& id, int32_t total, int64_t money) {
    Records::GamePointResponse e;
    e.id = id;
    e.total = total;
    e.money = money;
    e.points = {total};
    return e;
}
ServerMessage FinalResult(std::vector<Records::GamePointResponse> scores) {
    Records::GameOverResponse g;
    g.isGameEnded = true;
    g.scores = std::move(scores);
    return Msg(Commands::GAME_OVER, g);
}

// An empty seat's sit button calls for attention: nothing for the first 3 s
// after the seat is shown, then a pulse with a shine sweeping across the
// button, over and over.
TEST_F(TablePlayTest, AnEmptySeatsSitButtonPulsesWithItsShineOverAndOver) {
    EnterTable();  // the seats are shown now
    auto* sit = world_->Find("SitButton_North", true);
    ASSERT_NE(sit, nullptr);
    auto* shine = sit->GetChild(0);
    ASSERT_NE(shine, nullptr);
    ASSERT_EQ(shine->name(), "Shine");
    const float home = shine->localPosition().x;
    float maxScale = 1;
    for (int f = 0; f < 170; ++f) {  // 2.8 s
        Frames(1);
        maxScale = std::max(maxScale, sit->localScale().x);
    }
    EXPECT_FLOAT_EQ(maxScale, 1.f) << "still within the first 3 s";
    Play(SitDown());
    ASSERT_TRUE(sit->activeSelf());
    int pulses = 0;
    bool up = false, swept = false;
    float farthest = home;
    for (int f = 0; f < 6 * 60; ++f) {
        Frames(1);
        const float s = sit->localScale().x;
        maxScale = std::max(maxScale, s);
        if (!up && s > 1.15f) ++pulses;
        up = s > 1.15f;
        farthest = std::max(farthest, shine->localPosition().x);
        if (farthest > 390 && shine->localPosition().x == home) swept = true;
    }
    EXPECT_GE(pulses, 2) << "the loop repeats";
    EXPECT_NEAR(maxScale, 1.17f, 0.03f);
    EXPECT_NEAR(farthest, 400.f, 1.f);
    EXPECT_TRUE(swept) << "the shine goes back to where it started";
    // A picture at the top of a pulse, the shine half way across.
    for (int f = 0; f < 240 && !(sit->localScale().x > 1.1f && std::abs(shine->localPosition().x) < 40); ++f) Frames(1);
    okeytest::RenderInLanguage(*world_, ShotFolder(), "table_sit_button");
}

// The final ranking as the server sends it: the second place's badge and
// chips picture show only when the last second-place entry that another
// entry follows won chips.
TEST_F(TablePlayTest, TheGameOverDialogShowsTheSecondPlaceOnlyWhenItWonChips) {
    Play(SitDown());
    Tap("SitButton_North");
    Play(Seated() + Script{StartGame(kHand, "B5", 48)});
    auto* dialogs = Game::TableDialogs::instance();
    ASSERT_NE(dialogs, nullptr);
    auto& over = *dialogs->gameOver;
    struct Case {
        const char* what;
        std::vector<Records::GamePointResponse> scores;
        bool secondShown;
    } cases[] = {
        {"1 2 3 4, second won chips", {Points("a", 120, 900), Points("b", 250, 100), Points("u-1", 300, 0), Points("d", 400, 0)}, true},
        {"1 2 3 4, second won nothing", {Points("a", 120, 900), Points("b", 250, 0), Points("u-1", 300, 0), Points("d", 400, 0)}, false},
        {"1 1 2 2, no chips", {Points("a", 120, 500), Points("b", 120, 500), Points("u-1", 250, 0), Points("d", 250, 0)}, false},
        {"1 2 2 2, no chips", {Points("a", 120, 900), Points("b", 250, 0), Points("u-1", 250, 0), Points("d", 250, 0)}, false},
        {"1 1 1 2, the last entry", {Points("a", 120, 300), Points("b", 120, 300), Points("u-1", 120, 300), Points("d", 250, 0)}, true},
    };
    for (const auto& c : cases) {
        Play({FinalResult(c.scores)});
        ASSERT_TRUE(over.sceneObject().activeSelf()) << c.what;
        bool shown = false;
        for (size_t k = 0; k < c.scores.size(); ++k) {
            const auto& row = over.singleRows[k];
            if (row.badge->enabled() && row.badge->sprite == over.secondPlaceBadge) shown = true;
            if (row.chipsPicture->enabled() && row.chipsPicture->sprite == over.kqCoinsImage) shown = true;
        }
        EXPECT_EQ(shown, c.secondShown) << c.what;
    }
}

// LEVEL_UP at the table: the dialog shows the gift and counts the level up,
// and its bar is the players' experience bar with its own fill; the user's
// record keeps the experience the server sent.
TEST_F(TablePlayTest, LevelUpAtTheTablePlaysTheExperienceBarAndKeepsTheUsersExperience) {
    Play(SitDown());
    Tap("SitButton_North");
    Play(Seated());
    Records::LevelUpResponse up;
    up.id = kMe;
    up.level = 5;
    up.experience = 1200;
    up.nextLevelExp = 3000;
    up.award = {2500, "0"};
    ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(Commands::LEVEL_UP, Records::WriteRecord(up))));
    auto& dialog = *Game::TableDialogs::instance()->levelUp;
    ASSERT_TRUE(RunUntil([&] { return dialog.sceneObject().activeSelf(); }));
    auto& bar = *dialog.playerProgressBarRef->xpBar;
    EXPECT_EQ(dialog.chipGiftText->text, "2500 Çip");
    EXPECT_EQ(dialog.levelText->text, "4");
    EXPECT_FLOAT_EQ(bar.value(), 0.75f);
    Seconds(0.7f);
    EXPECT_GT(bar.value(), 0.8f);
    EXPECT_EQ(dialog.levelText->text, "5") << "the animation's count";
    Seconds(1.f);
    EXPECT_LT(bar.value(), 0.4f) << "the second fill, from 0";
    Seconds(1.f);
    EXPECT_NEAR(bar.value(), 0.4f, 1e-3);
    const auto& me = *Variables::Get().user;
    EXPECT_EQ(me.level, 5);
    EXPECT_EQ(me.experience, 1200) << "not the next level's threshold";
    EXPECT_EQ(me.oldExperience, 1200);
    EXPECT_EQ(me.nextLevelExp, 3000);
}

// A server that sends extreme values: a 20,000-character name and a balance
// of -10^15 stay inside the seat panel, the user's chips and the game-over
// rows (names cut with an ellipsis, amounts drawn smaller).
void ExpectInsideItsBox(engine::Label& l, const std::string& what) {
    const auto box = l.rectTransform().rect();
    const auto& shown = l.Layout();
    EXPECT_LE(shown.width, box.width + 0.5f) << what;
    EXPECT_LE(shown.height, box.height + 0.5f) << what;
    for (const auto& run : shown.runs) {
        EXPECT_GE(run.x, box.xMin() - 0.5f) << what;
        EXPECT_LE(run.x + run.width, box.xMax() + 0.5f) << what << " run '" << run.text << "' x " << run.x << " w " << run.width << " lw " << shown.lineWidths[0] << " W " << shown.width << " box " << box.x << "," << box.width << " scale " << shown.scale;
    }
}

TEST_F(TablePlayTest, ExtremeNamesAndAmountsFromTheServerStayInsideTheirBoxes) {
    std::string huge;
    while (huge.size() < 20000) huge += "Çılgın Mehmet ";
    huge.resize(20000);
    constexpr int64_t kDebt = -1'000'000'000'000'000LL;
    auto users = Users({"a:" + huge, "b:Bora", kMe + ":Ben", "d:Deniz"});
    users.players[0].money = kDebt;
    Play(SitDown());
    Tap("SitButton_North");
    Play({SitTable(true), Msg(Commands::TABLE_USERS, users), StartGame(kHand, "B5", 48)});
    Records::MoneyResponse money;
    money.money = kDebt;
    Play({Msg(Commands::UPDATE_MONEY, money)});

    // Seat 2 (north) shows side 0 to the user at side 2.
    auto* north = gm_->GetPlayers()[2];
    ASSERT_EQ(north->side, 0);
    auto& name = *north->name;
    EXPECT_EQ(name.text.size(), huge.size()) << "the seat holds the whole name";
    EXPECT_TRUE(name.IsTruncated());
    EXPECT_TRUE(name.ShownText().ends_with("\xE2\x80\xA6")) << name.ShownText();
    EXPECT_LT(name.ShownText().size(), 40u);
    ExpectInsideItsBox(name, "the seat's name");
    auto& chips = *north->moneyText;
    EXPECT_EQ(chips.ShownText(), Utils::FormatMoney(kDebt)) << "an amount is drawn smaller, never cut";
    EXPECT_LT(chips.ShownFontSize(), chips.fontSize);
    ExpectInsideItsBox(chips, "the seat's chips");
    auto& mine = *gm_->moneyText;
    EXPECT_EQ(mine.text, Utils::FormatMoney(kDebt));
    EXPECT_FALSE(mine.IsTruncated());
    ExpectInsideItsBox(mine, "the user's chips");
    ShotInLanguage(ShotFolder(), "table_extreme_values");

    Play({FinalResult({Points("a", -2'000'000'000, kDebt), Points("b", 250, 0), Points(kMe, 300, 0), Points("d", 400, 0)})});
    auto& over = *Game::TableDialogs::instance()->gameOver;
    ASSERT_TRUE(over.sceneObject().activeSelf());
    auto& rowName = *over.playerNames[0];
    EXPECT_TRUE(rowName.IsTruncated());
    ExpectInsideItsBox(rowName, "the game-over row's name");
    for (auto* l : {over.singleRows[0].points.Get(), over.singleRows[0].chips.Get()}) {
        EXPECT_FALSE(l->IsTruncated()) << l->text;
        ExpectInsideItsBox(*l, "the game-over row's " + l->sceneObject().name());
    }
    ShotInLanguage(ShotFolder(), "game_over_extreme_values");
}

// The game-over rows show the players' pictures a moment (0.3 s) after the
// dialog is shown, not in the frame it opens.
TEST_F(TablePlayTest, TheGameOverRowsLoadTheirPicturesAMomentAfterTheDialogShows) {
    auto users = Users({"a:Ayşe", "b:Bora", kMe + ":Ben", "d:Deniz"});
    const std::string picture = rest_.BaseUrl() + "/pictures/ayse.png";
    users.players[0].picURL = picture;
    Play(SitDown());
    Tap("SitButton_North");
    Play({SitTable(true), Msg(Commands::TABLE_USERS, users), StartGame(kHand, "B5", 48)});
    auto& over = *Game::TableDialogs::instance()->gameOver;
    auto shownAddress = [&] {
        auto* loader = over.imageLoaders[0].Get();
        auto* image = loader ? loader->playerImage.Get() : nullptr;
        auto* shown = image ? image->GetComponent<ProfileImage>() : nullptr;
        return shown ? shown->imageURL : std::string();
    };
    const auto result = FinalResult({Points("a", 100, 500), Points("b", 250, 0), Points(kMe, 300, 0), Points("d", 400, 0)});
    ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(result.cmd, result.body)));
    ++delivered_;
    ASSERT_TRUE(RunUntil([&] { return probe_->count == delivered_; }));
    ASSERT_TRUE(over.sceneObject().activeSelf());
    EXPECT_EQ(shownAddress(), "") << "not in the frame the dialog opens";
    Seconds(0.2f);
    EXPECT_EQ(shownAddress(), "") << "nor 0.2 s later";
    Seconds(0.15f);
    EXPECT_EQ(shownAddress(), picture);
}

}  // namespace
