// The whole tutorial played as a player would, headless: the client starts
// its application objects with the login scene, loads the tutorial scene,
// and every step is done with injected pointer taps and drags on the
// screen; the robots of the local game server play on the manual clock.
// Each step's screen is saved as a picture into the build folder
// (tutorial_steps/<language>/stepNN.png) for a reviewer to page through.
//
// The world's clock moves 16 ms a frame.

#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/anim/animator.hpp"
#include "engine/input/input_system.hpp"
#include "engine/log/log.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/scene/state_machine.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "platform/platform.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/seats/count_down_timer.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_object.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/table/game_manager_tutorial.hpp"
#include "tutorial/table/game_over_dialog_tutorial.hpp"
#include "tutorial/table/tutorial_manager.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path BuildFolder() { return fs::path(OKEY_TARGET_TABLE).parent_path(); }

class TutorialPlayTest : public okeytest::ClientTestT<::testing::TestWithParam<int>> {
protected:
    void SetUp() override {
        frameSeconds_ = 0.016f;
        ClientTestT::SetUp();
        // The installed reporter writes here (the platform's analytics sink).
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        ASSERT_NO_FATAL_FAILURE(InitializeClient());
        CreateWorld();
        world_->LoadScene(0);
        Frames(2);
        if (auto* texts = LocalizationManager::Get()) texts->ChangeLang(GetParam());
        world_->LoadScene(4);
        Frames(3);
        manager_ = Tutorial::TutorialManager::instance();
        controller_ = Tutorial::GameManagerTutorial::instance();
        ASSERT_NE(manager_, nullptr);
        ASSERT_NE(controller_, nullptr);
        hand_ = Game::GameController::instance()->Hand.Get();
        ASSERT_NE(hand_, nullptr);
    }
    void TearDown() override {
        ClientTestT::TearDown();
        Tutorial::LocalGameServer::ResetInstance();
        // Every call of the run reached a feature that is built.
        for (const auto& line : log_.Lines())
            EXPECT_EQ(line.find("not built in this client"), std::string::npos) << line;
    }

    // The analytics SDK's events at the sink, by name, in order.
    std::vector<json> Events(std::string_view name) const {
        std::vector<json> out;
        for (auto& line : platform::EventLogFile::ReadAll(dir_ / "analytics.jsonl"))
            if (line.value("sdk", "") == "analytics" && line.value("event", "") == name) out.push_back(std::move(line));
        return out;
    }
    std::vector<int> StepEvents() const {
        std::vector<int> out;
        for (const auto& e : Events("tutorial_step")) out.push_back(e["params"].value("step_index", -1));
        return out;
    }
    std::vector<std::string> SkipEvents() const {
        std::vector<std::string> out;
        for (const auto& e : Events("tutorial_skip")) out.push_back(e["params"].value("tutorial_id", ""));
        return out;
    }

    void Seconds(double s) { Frames(static_cast<int>(s / 0.016) + 1); }
    int Step() const { return manager_ ? manager_->Step() : 0; }
    // Frames until the step's screen (or, for steps without one, its value)
    // is there; false after `limit` seconds.
    bool WaitForStep(int step, double limit = 20) {
        for (double t = 0; t < limit; t += 0.016) {
            if (Step() == step) return true;
            Frames(1);
            NotePickups();
        }
        return Step() == step;
    }
    // The draws the deck tiles have shown so far ("EAST_PICKUP", ...).
    std::set<std::string> pickupsSeen_;
    void NotePickups() {
        for (auto& d : controller_->dummyTiles)
            if (auto* a = d ? d->GetComponent<engine::Animator>() : nullptr)
                if (a->currentState().ends_with("_PICKUP")) pickupsSeen_.insert(a->currentState());
    }
    std::string LabelText(const engine::Handle<engine::Label>& l) const { return l ? l->text : "<none>"; }
    std::string LabelText(Game::TableLabel which) const {
        auto* l = controller_->Text(which);
        return l ? l->text : "<none>";
    }
    bool Shown(const engine::Handle<engine::SceneObject>& o) const { return o && o->activeInHierarchy(); }
    std::string LanguageName() const { return GetParam() == 1 ? "tr" : GetParam() == 2 ? "en" : "de"; }
    void Shot(int step) {
        const fs::path folder = BuildFolder() / "tutorial_steps" / LanguageName();
        fs::create_directories(folder);
        char name[32];
        std::snprintf(name, sizeof name, "step%02d.png", step);
        EXPECT_TRUE(engine::sdl::RenderToPng(*world_, (folder / name).string(), 1280, 720));
    }

    engine::SceneObject& Named(const char* name) {
        engine::SceneObject* o = world_->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    void Drag(engine::Vec2 from, engine::Vec2 to) { ClientTestT::Drag(from, to, {.nudge = true, .framesAfter = 2}); }
    void DragTile(Game::TileObject& tile, const char* target) { Drag(CentreOf(tile.sceneObject()), CentreOf(Named(target))); }
    // Steps 1 to 4 the shortest way.
    bool PlayToStepFive() {
        Seconds(1.2);
        Tap("ContinueButton");
        if (!WaitForStep(2, 4)) return false;
        Seconds(0.6);
        Tap("ContinueButton");
        if (!WaitForStep(3, 3)) return false;
        Game::TileObject* yellow5 = TopOf("westPlayerTilePlaceArea");
        if (!yellow5) return false;
        DragTile(*yellow5, "Slot (9)");
        if (!WaitForStep(4, 3)) return false;
        Tap("TakeBackButton");
        return WaitForStep(5, 3);
    }
    // The rack's tile of that face, or nullptr.
    Game::TileObject* RackTile(TileType type, int number) {
        for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i)
            if (auto* t = hand_->Slot(i)->TileInSlot(); t && t->tile->type == type && t->tile->number == number &&
                                                       !t->tile->isOkey)
                return t;
        return nullptr;
    }
    Game::TileObject* TopOf(const char* pile) {
        Game::TileObject* top = nullptr;
        for (auto* t : Named(pile).GetComponentsInChildren<Game::TileObject>()) top = t;
        return top;
    }
    // The melds on the runs board (or pairs board) of a side.
    int MeldsOn(int side, bool pairs = false) {
        engine::SceneObject* board = nullptr;
        if (pairs) {
            for (auto* a : controller_->GetDoubleHandOutAreas())
                if (a->Side == side) return static_cast<int>(a->persOnBoard.size());
        } else {
            for (auto* a : controller_->GetHandOutAreas())
                if (a->side == side) board = &a->sceneObject();
        }
        if (!board) return -1;
        return static_cast<int>(board->GetComponentsInChildren<Game::PerScript>(true).size());
    }
    std::string InSlot(int slot) {
        auto* t = hand_->Slot(slot)->TileInSlot();
        return t ? std::to_string(static_cast<int>(t->tile->type)) + "/" + std::to_string(t->tile->number) : "_";
    }
    // The rack's run that holds the tile in `slot` is `size` long.
    bool InRunOf(int slot, int size) {
        auto* t = hand_->Slot(slot)->TileInSlot();
        if (!t) return false;
        for (const auto& per : hand_->perListSerial)
            for (const auto& c : per.cards)
                if (c.get() == t->tile.get()) return per.GetSize() == size;
        return false;
    }

    // The seat views, south 0 (the player), east 1, north 2, west 3.
    Game::Player& Seat(int seat) const { return *controller_->GetPlayers()[static_cast<size_t>(seat)]; }
    bool TimerRuns(int seat) const {
        auto* t = Seat(seat).timer.Get();
        return t && t->GetAnimState() == Game::CountDownTimerForTurn::State::PLAYING;
    }
    std::string PerTotal(int seat) const {
        auto* l = Seat(seat).perTotalText.Get();
        return l ? l->text : "<none>";
    }
    std::string Toast() const {
        auto* t = NotifyMessage::Get();
        auto* l = t ? t->msgText.Get() : nullptr;
        return l ? l->text : "";
    }
    static std::string Localized(const char* key) { return LocalizationManager::Lookup(key).value_or(key); }
    // Every seat shows the built-in avatar of its player's badge number.
    void ExpectSeatAvatars() {
        for (int seat = 0; seat < 4; ++seat) {
            const auto& data = Seat(seat).playerData;
            ASSERT_TRUE(data.has_value()) << seat;
            ASSERT_GE(data->badgeID, 1) << seat;
            ASSERT_LE(data->badgeID, static_cast<int>(controller_->profileSprites.size())) << seat;
            EXPECT_EQ(Seat(seat).profileImage->sprite, controller_->profileSprites[static_cast<size_t>(data->badgeID - 1)])
                << data->name;
        }
    }

    engine::log::Capture log_;
    Tutorial::TutorialManager* manager_ = nullptr;
    Tutorial::GameManagerTutorial* controller_ = nullptr;
    Game::Hand* hand_ = nullptr;
};

TEST_P(TutorialPlayTest, TheWholeTutorialPlaysToTheGameOverDialogAndOnToTheLogin) {
    EXPECT_EQ(Events("first_interaction").size(), 1u);
    EXPECT_EQ(Events("tutorial_start").size(), 1u);
    ASSERT_EQ(Step(), 1);
    Seconds(1.2);  // the first screen's controls are bound after 0.5 s; the fade ends at 1 s
    // The seats hold the local server's players, each with its picture; the
    // room is the tutorial; the seated player has the rack's controls.
    ExpectSeatAvatars();
    EXPECT_EQ(LabelText(controller_->roomName), "EĞİTİM");
    // The player owns the table: the owner's mark is on the player's seat only.
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(Seat(seat).privateBadge->sceneObject().activeSelf(), seat == 0) << seat;
    for (auto* group : {&controller_->sortButtonsParent, &controller_->handOutButtonsParent, &controller_->counterParent})
        EXPECT_TRUE(Shown(*group));
    EXPECT_TRUE(controller_->rackBackground && controller_->rackBackground->enabled());
    EXPECT_EQ(LabelText(controller_->doubleLimitText), "5");
    Shot(1);
    // Step 1: Continue starts the hand; a second tap finds the screen gone.
    Tap("ContinueButton");
    EXPECT_EQ(world_->Find("Step1"), nullptr);
    ASSERT_TRUE(WaitForStep(2, 4));
    EXPECT_EQ(hand_->TilesInHand().size(), 21u);
    // The local server's deal is counted.
    EXPECT_EQ(Events("start_game").size(), 1u);
    // The table mode: a single table of one hand for 1.000 chips.
    auto* dialogs = Game::TableDialogs::instance();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_NE(dialogs->startGameInfo.Get(), nullptr);
    EXPECT_EQ(dialogs->startGameInfo->betInfoText->text, "1.000");
    EXPECT_EQ(dialogs->startGameInfo->esliInfoText->text, Localized("single"));
    EXPECT_EQ(dialogs->startGameInfo->roundCountInfo->text.find('1'), 0u) << dialogs->startGameInfo->roundCountInfo->text;
    EXPECT_EQ(controller_->pairedInfo->text, Localized("single"));
    Seconds(1.1);
    Shot(2);
    Tap("ContinueButton");
    ASSERT_TRUE(WaitForStep(3, 3));
    // West threw the yellow 5 during step 1's wait.
    Game::TileObject* yellow5 = TopOf("westPlayerTilePlaceArea");
    ASSERT_NE(yellow5, nullptr);
    EXPECT_EQ(yellow5->tile->type, TileType::YELLOW);
    EXPECT_EQ(yellow5->tile->number, 5);
    // The player's turn came with its toast, and the player's timer runs.
    EXPECT_EQ(Toast(), Localized("notification_sirasanagecti"));
    EXPECT_TRUE(TimerRuns(0));
    EXPECT_FALSE(TimerRuns(3)) << "west's throw stopped its timer";
    // The middle table grew for the player's turn: the opening buttons show.
    EXPECT_TRUE(controller_->handOutTableExpanded);
    EXPECT_TRUE(Shown(controller_->openPerButtonsParent));
    Seconds(1.1);
    Shot(3);

    // A wrong move at step 3: the deck's tile onto the rack is refused.
    DragTile(*controller_->PlayerDeckTile(), "Slot (14)");
    Seconds(0.5);
    EXPECT_EQ(InSlot(14), "_");
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(hand_->TilesInHand().size(), 21u);
    // Step 3: the yellow 5 onto "Slot (9)": it extends the run before it.
    DragTile(*yellow5, "Slot (9)");
    ASSERT_TRUE(WaitForStep(4, 3));
    EXPECT_EQ(hand_->Slot(9)->TileInSlot(), yellow5);
    EXPECT_TRUE(InRunOf(9, 4));
    Seconds(1.1);
    Shot(4);

    // Step 4: take-back returns it to the west pile.
    Tap("TakeBackButton");
    ASSERT_TRUE(WaitForStep(5, 3));
    Seconds(1.1);
    EXPECT_EQ(TopOf("westPlayerTilePlaceArea"), yellow5);
    EXPECT_EQ(InSlot(9), "_");
    Shot(5);

    // Step 5: the deck's tile onto "Slot (14)" extends the run before it.
    DragTile(*controller_->PlayerDeckTile(), "Slot (14)");
    ASSERT_TRUE(WaitForStep(6, 3));
    EXPECT_NE(InSlot(14), "_");
    EXPECT_TRUE(InRunOf(14, 4));
    Seconds(1.1);
    Shot(6);

    // A wrong move at step 6: pairs cannot be opened yet.
    Tap("SendDoublePersButton");
    Seconds(0.5);
    EXPECT_EQ(Step(), 6);
    EXPECT_EQ(MeldsOn(0), 0);
    // Step 6: open the runs.
    Tap("SendSerialPersButton");
    ASSERT_TRUE(WaitForStep(7, 3));
    EXPECT_EQ(MeldsOn(0), 4);
    // A first opening at this raisable table shows the seat's total.
    EXPECT_EQ(PerTotal(0), "103");
    Seconds(1.1);
    Shot(7);

    // A wrong throw at step 7 stays on the rack.
    Game::TileObject* blue1 = RackTile(TileType::BLUE, 1);
    ASSERT_NE(blue1, nullptr);
    Game::TileObject* other = nullptr;
    for (auto* t : hand_->TilesInHand())
        if (t != blue1) other = t;
    ASSERT_NE(other, nullptr);
    engine::SceneObject* otherSlot = other->sceneObject().parent();
    DragTile(*other, "southPlayerTilePlaceArea");
    Seconds(0.5);
    EXPECT_EQ(other->sceneObject().parent(), otherSlot);
    EXPECT_EQ(Step(), 7);
    // Step 7: the blue 1 thrown; the screen goes at once, "Step8" 4 s later.
    DragTile(*blue1, "southPlayerTilePlaceArea");
    Seconds(0.3);
    EXPECT_EQ(manager_->stateMachine->CurrentState(), nullptr);
    // The throw ends the turn: the middle table shrinks back.
    EXPECT_FALSE(controller_->handOutTableExpanded);
    EXPECT_FALSE(Shown(controller_->openPerButtonsParent));
    ASSERT_TRUE(WaitForStep(8, 6));
    Seconds(1.1);
    // North plays late at step 8: its timer runs, the others' do not.
    EXPECT_TRUE(TimerRuns(2));
    for (int seat : {0, 1, 3}) EXPECT_FALSE(TimerRuns(seat)) << seat;
    Shot(8);
    // Step 8: the robots play; north opens pairs and throws.
    ASSERT_TRUE(WaitForStep(9, 40));
    EXPECT_GT(MeldsOn(2, true), 0);
    EXPECT_FALSE(TimerRuns(2));
    // North opened six pairs: the pairs limit is now 7; its total shows.
    EXPECT_EQ(LabelText(controller_->doubleLimitText), "7");
    EXPECT_NE(PerTotal(2), "");
    // East and north drew from the deck, and their deck tiles showed it.
    EXPECT_TRUE(pickupsSeen_.count("EAST_PICKUP"));
    EXPECT_TRUE(pickupsSeen_.count("NORTH_PICKUP"));
    auto server = Tutorial::LocalGameServer::Current();
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->timer.Enabled());
    Seconds(1.1);
    Shot(9);
    Tap("ContinueButton");
    ASSERT_TRUE(WaitForStep(10, 10));
    EXPECT_TRUE(pickupsSeen_.count("WEST_PICKUP"));
    EXPECT_FALSE(pickupsSeen_.count("SOUTH_PICKUP")) << "the player's own draws are the rack's";
    Seconds(1.1);
    Shot(10);

    // A wrong move at step 10: the deck's tile onto another empty slot.
    DragTile(*controller_->PlayerDeckTile(), "Slot (23)");
    Seconds(0.5);
    EXPECT_EQ(InSlot(23), "_");
    EXPECT_EQ(Step(), 10);
    // Step 10: the deck's tile onto "Slot (22)" ends the run in 20 and 21.
    DragTile(*controller_->PlayerDeckTile(), "Slot (22)");
    ASSERT_TRUE(WaitForStep(11, 3));
    EXPECT_NE(InSlot(22), "_");
    EXPECT_TRUE(InRunOf(22, 3));
    Seconds(1.1);
    Shot(11);
    Tap("SendSerialPersButton");
    ASSERT_TRUE(WaitForStep(12, 3));
    EXPECT_EQ(MeldsOn(0), 5);
    Seconds(1.1);
    Shot(12);
    // The pairs go onto the pairs board already open: north's.
    const int northPairs = MeldsOn(2, true);
    Tap("SendDoublePersButton");
    ASSERT_TRUE(WaitForStep(13, 3));
    EXPECT_EQ(MeldsOn(2, true), northPairs + 1);
    Seconds(1.1);
    Shot(13);
    Tap("AutoAddButton");
    ASSERT_TRUE(WaitForStep(14, 5));
    Seconds(1.1);
    Shot(14);
    Tap("PlaceSerialButton");
    ASSERT_TRUE(WaitForStep(15, 3));
    Seconds(1.1);
    Shot(15);
    Tap("SendSerialPersButton");
    ASSERT_TRUE(WaitForStep(16, 3));
    Seconds(1.1);
    Shot(16);

    // Step 16: the red 7 ends the hand; the game-over dialog follows.
    EXPECT_EQ(hand_->TilesInHand().size(), 1u);
    Game::TileObject* red7 = RackTile(TileType::RED, 7);
    ASSERT_NE(red7, nullptr);
    DragTile(*red7, "southPlayerTilePlaceArea");
    auto* dialog = Tutorial::GameOverDialogTutorial::instance();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 600 && !dialog->IsShown(); ++i) Frames(1);
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_TRUE(dialog->isPlayerFirstPlace);
    // Each row shows its player's built-in avatar.
    for (size_t i = 0; i < 4; ++i) {
        auto* loader = dialog->imageLoaders[i].Get();
        ASSERT_NE(loader, nullptr);
        ASSERT_GE(loader->spriteId, 1) << i;
    }
    Seconds(1.1);
    for (size_t i = 0; i < 4; ++i) {
        auto* loader = dialog->imageLoaders[i].Get();
        EXPECT_EQ(loader->playerImage->sprite, controller_->profileSprites[static_cast<size_t>(loader->spriteId - 1)]) << i;
    }
    Shot(17);
    // The hand's end puts the counters back: runs "101", pairs "5", both 0.
    EXPECT_EQ(LabelText(Game::TableLabel::serialLimitText), "101");
    EXPECT_EQ(LabelText(controller_->doubleLimitText), "5");
    EXPECT_EQ(LabelText(Game::TableLabel::serialScore), "0");
    EXPECT_EQ(LabelText(Game::TableLabel::doubleCount), "0");
    // 3 s after the hand's end the seats are cleared: no timer, no totals.
    Seconds(2.5);
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(TimerRuns(seat)) << seat;
        EXPECT_EQ(PerTotal(seat), "") << seat;
        EXPECT_EQ(Seat(seat).penalty, 0) << seat;
    }
    // ... and the boards are emptied, hidden and of no kind.
    for (auto* a : controller_->GetHandOutAreas()) EXPECT_FALSE(a->sceneObject().activeSelf()) << a->side;
    for (auto* a : controller_->GetDoubleHandOutAreas()) EXPECT_FALSE(a->sceneObject().activeSelf()) << a->Side;
    for (auto& marker : controller_->areaTypes) {
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->type, Game::AreaType::NONE);
    }
    EXPECT_EQ(MeldsOn(2, true), 0);
    std::vector<int> expected;
    for (int s = 1; s <= 16; ++s) expected.push_back(s);
    EXPECT_EQ(StepEvents(), expected);

    // Continue: the tutorial is complete, the login scene follows.
    Tap("GameOverContinueButton");
    Seconds(1);
    EXPECT_EQ(Events("tutorial_complete").size(), 1u);
    EXPECT_EQ(PlayerPreferences::Get().GetTutorial(), 1);
    EXPECT_EQ(world_->activeScene().name, "_SCENE_LOGIN");
}

// The skip control at step 5: the skip event names the step, the tutorial
// counts as seen, and (not opened from the settings) the login scene follows
// without a connection.
using TutorialSkipTest = TutorialPlayTest;

TEST_P(TutorialSkipTest, SkippingAtStepFiveLeadsToTheLoginScene) {
    ASSERT_TRUE(PlayToStepFive());
    EXPECT_EQ(PlayerPreferences::Get().GetTutorial(), 0);
    Tap("SkipTutorialButton");
    Seconds(1);
    EXPECT_EQ(SkipEvents(), (std::vector<std::string>{"STEP_5"}));
    EXPECT_EQ(PlayerPreferences::Get().GetTutorial(), 1);
    EXPECT_EQ(world_->activeScene().name, "_SCENE_LOGIN");
    EXPECT_EQ(Tutorial::TutorialManager::instance(), nullptr);
    EXPECT_FALSE(Network::SocketController::getInstance().IsConnected());
}

// A robot's draw while it is the player's turn is the robot's: the script
// does not take it for the player's draw, and the rack gets nothing.
TEST_P(TutorialSkipTest, ARobotsDrawIsNeverThePlayersOwn) {
    ASSERT_TRUE(PlayToStepFive());
    ASSERT_TRUE(controller_->IsPlayersTurnNow());
    Records::PullCardFromDeckResponse robot;
    robot.card = Tile(12, 1, TileType::RED);
    robot.side = 2;
    controller_->OnPullCardFromDeck(robot);
    Seconds(1);
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(hand_->TilesInHand().size(), 21u);
    EXPECT_FALSE(controller_->GetPickedUpTileFromDeck());
}

// A second tutorial table controller in the scene removes itself and
// leaves the hand alone: the robots go on playing.
TEST_P(TutorialSkipTest, ASecondControllerGoesAndTheRobotsPlayOn) {
    ASSERT_TRUE(PlayToStepFive());
    auto server = Tutorial::LocalGameServer::Current();
    ASSERT_TRUE(server);
    world_->CreateObject("GameManagerTutorial").AddComponent<Tutorial::GameManagerTutorial>();
    Frames(3);
    EXPECT_EQ(Tutorial::GameManagerTutorial::instance(), controller_);
    EXPECT_EQ(world_->FindObjectsOfType<Tutorial::GameManagerTutorial>().size(), 1u);
    EXPECT_EQ(Tutorial::LocalGameServer::Current(), server);
    EXPECT_FALSE(server->appPaused);
}

// Emptying the robots' seats with a table users record that names no
// penalties reads none past the list's end.
TEST_P(TutorialSkipTest, RemovingTheRobotsWithoutPenaltiesKeepsThePlayer) {
    ASSERT_TRUE(controller_->tableUsers.has_value());
    // (The local server seats its robots as players; a record marking them
    // as robots, as a game server would.)
    auto& players = controller_->tableUsers->players;
    ASSERT_EQ(players.size(), 4u);
    for (size_t i = 1; i < 4; ++i) players[i].isBot = true;
    controller_->tableUsers->punishments.clear();
    controller_->RemoveBots();
    const auto seats = controller_->GetPlayers();
    ASSERT_EQ(seats.size(), 4u);
    ASSERT_TRUE(seats[0]->playerData.has_value());
    EXPECT_EQ(seats[0]->playerData->id, Tutorial::LocalGameServer::kPlayerId);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(!seats[i]->playerData || seats[i]->playerData->id.empty()) << "a robot still sits at " << i;
    EXPECT_EQ(controller_->tableUsers->punishments, (std::vector<int32_t>{0, 0, 0, 0}));
}

// The leave dialog during the hand: its leave button leaves the tutorial by
// the skip road.
TEST_P(TutorialSkipTest, TheLeaveDialogsLeaveButtonLeaves) {
    ASSERT_TRUE(PlayToStepFive());
    controller_->ExitTableButton();
    controller_->ExitTableButton();  // one dialog only
    Seconds(0.6);
    auto dialogs = world_->FindObjectsOfType<YesNoDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    engine::SceneObject* leave = dialogs[0]->noButtonText->sceneObject().parent();
    ASSERT_NE(leave, nullptr);
    engine::InputInjector(*world_).Tap(CentreOf(*leave));
    Seconds(1);
    EXPECT_EQ(SkipEvents(), (std::vector<std::string>{"STEP_5"}));
    EXPECT_EQ(world_->activeScene().name, "_SCENE_LOGIN");
}

INSTANTIATE_TEST_SUITE_P(Turkish, TutorialSkipTest, ::testing::Values(1));

INSTANTIATE_TEST_SUITE_P(Languages, TutorialPlayTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return info.param == 1 ? "Turkish" : info.param == 2 ? "English" : "German"; });

}  // namespace
