/*
 * Runs the session state inside a test world with five registered scenes and a manual clock. The
 * fixture builds the scene loader and the state once, then records the build index of each loaded
 * scene and counts each loading overlay. The tests call the state directly or hand it messages
 * through Notify, then step the world so that a requested scene load can take place before they
 * read the record. Checks on that record only hold if it was empty beforehand, which is why setup
 * loads go through Load.
 */
#include "core/session/game_state.hpp"

#include <gtest/gtest.h>

#include "engine/io/resources.hpp"

#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "engine/time/clock.hpp"

namespace Game {
namespace {

// The position in this array is the build index the scene is registered under, so a 3 in the case
// table below means "_SCENE_GAME".
const char* kNames[] = {"_SCENE_LOGIN", "_SCENE_MAINMENU", "_SCENE_ROOM", "_SCENE_GAME", "_SCENE_TUTORIAL"};

// The loader and state pointers are borrowed from objects the world owns. Tests keep using them
// after scene loads, so both objects have to outlive a change of scene.
class GameStateTest : public ::testing::Test {
protected:
    // The bus is set up before the state component is added, because the live state subscribes to
    // it.
    GameStateTest() : world_(std::make_shared<engine::ManualClock>()) {
        for (int i = 0; i < 5; ++i)
            world_.RegisterScene(i, kNames[i], [](engine::World& w) { w.CreateObject("DialogCanvas"); });
        world_.sceneLoaded.Add([this](const engine::SceneInfo& s) { loads_.push_back(s.buildIndex); });
        Observer::ObserverCenter::init();
        auto& loaderObject = world_.CreateObject("SceneLoaderManager");
        loader_ = &loaderObject.AddComponent<SceneLoad::SceneLoaderManager>();
        // Counting instantiations lets a test see an overlay that is already gone again after the
        // next step.
        engine::Resources::RegisterTemplate("Loading", [this](engine::World& w, engine::SceneObject* parent) {
            ++overlays_;
            return &w.CreateObject("Loading", parent);
        });
        auto& stateObject = world_.CreateObject("GameState");
        state_ = &stateObject.AddComponent<GameState>();
        Variables::Reset();
        Load(0);
    }
    ~GameStateTest() override {
        // The registered template holds this fixture's address, so it has to go before the fixture
        // does.
        engine::Resources::UnregisterTemplate("Loading");
        Variables::Reset();
    }
    // Brings a scene up as setup: the step completes the load, and clearing the record afterwards
    // keeps it out of the test's counts. After Load(1) the active index is 1 and loads_ is empty.
    void Load(int index) {
        world_.LoadScene(index);
        world_.Step(0.016f);
        loads_.clear();
    }
    // The bet travels inside the table mode, and the tests expect it back in the state's own Bet.
    // Lobby 4 and bet 500 are fixed here and compared literally below.
    static Records::UserState UserStateOf(int tableId, int roomId,
                                          Records::UserState::TableType type = Records::UserState::TableType::CLASSIC) {
        Records::UserState s;
        s.tableId = tableId;
        s.roomId = roomId;
        s.lobbyId = 4;
        s.tableUsers.roomId = roomId;
        s.tableMode.bet = 500;
        s.tableType = type;
        return s;
    }

    engine::World world_;
    SceneLoad::SceneLoaderManager* loader_ = nullptr;
    GameState* state_ = nullptr;
    std::vector<int> loads_;
    int overlays_ = 0;
};

// Table id -1 means no table and room id 0 means no room. A table takes precedence over a room:
// table 7 in room 5 loads scene 3, not 2. The two-player type keeps the current scene although a
// table is set.
TEST_F(GameStateTest, UserStateDecidesTheScene) {
    using TT = Records::UserState::TableType;
    struct Case {
        const char* what;
        int activeScene;
        int tableId, roomId;
        TT type;
        int loadedScene;  // -1: no scene load at all
    } cases[] = {
        {"at no table, no room, from the login scene", 0, -1, 0, TT::CLASSIC, 1},
        {"at no table, no room, on the main menu: only the overlay flashes", 1, -1, 0, TT::CLASSIC, -1},
        {"in a room, from the main menu", 1, -1, 5, TT::CLASSIC, 2},
        {"in a room while it is shown: it reloads", 2, -1, 5, TT::CLASSIC, 2},
        {"at a classic table", 1, 7, 5, TT::CLASSIC, 3},
        {"at a classic table while it is shown: it reloads", 3, 7, 5, TT::CLASSIC, 3},
        {"at a two-player table: no scene change", 1, 7, 5, TT::VYRSO, -1},
    };
    // All cases share one state object, so each one starts by setting its own scene and zeroing
    // the overlay count.
    for (const auto& c : cases) {
        Load(c.activeScene);
        overlays_ = 0;
        state_->SetUserState(UserStateOf(c.tableId, c.roomId, c.type));
        EXPECT_FALSE(state_->receivedUserState) << c.what;
        EXPECT_EQ(overlays_, 1) << c.what;
        world_.Step(0.016f);
        EXPECT_FALSE(loader_->loadingView) << c.what;  // removed, or cleared with the dialogs
        if (c.loadedScene < 0) {
            EXPECT_TRUE(loads_.empty()) << c.what;
            EXPECT_EQ(world_.activeScene().buildIndex, c.activeScene) << c.what;
        } else {
            ASSERT_EQ(loads_.size(), 1u) << c.what;
            EXPECT_EQ(loads_[0], c.loadedScene) << c.what;
        }
        // The ids, bet and snapshots are taken over in each case, including those that load no
        // scene.
        EXPECT_EQ(state_->TableId, c.tableId);
        EXPECT_EQ(state_->RoomId, c.roomId);
        EXPECT_EQ(state_->LobbyId, 4);
        EXPECT_EQ(state_->Bet, 500);
        ASSERT_TRUE(state_->TableUsers);
        ASSERT_TRUE(state_->TableMode);
        ASSERT_TRUE(state_->CountDownForTurn);
    }
}

// No step follows GoToGameSCENE, so both names must be written during the call itself. Load(1)
// went through the world directly, yet the main menu is still recorded as the previous scene.
TEST_F(GameStateTest, SceneLoaderRecordsScenesInTheSessionState) {
    EXPECT_EQ(state_->previousScene, "_SCENE_LOGIN");
    Load(1);
    loader_->GoToGameSCENE();
    EXPECT_EQ(state_->previousScene, "_SCENE_MAINMENU");
    EXPECT_EQ(state_->currentSceneState, "_SCENE_GAME");
}

TEST_F(GameStateTest, ClearTableStateKeepsModeRoomAndBet) {
    state_->SetUserState(UserStateOf(7, 5));
    world_.Step(0.016f);
    // STOPPED is the initial value, so the check after the clear would prove little without this.
    state_->_State = GameState::State::PLAYING;
    state_->ClearTableState(false);
    EXPECT_EQ(state_->TableId, 7);
    EXPECT_FALSE(state_->TableUsers);
    EXPECT_FALSE(state_->TableCurrentData);
    EXPECT_FALSE(state_->SideCards);
    EXPECT_FALSE(state_->StartGameData);
    EXPECT_FALSE(state_->CountDownForTurn);
    EXPECT_TRUE(state_->TableMode);
    EXPECT_EQ(state_->RoomId, 5);
    EXPECT_EQ(state_->Bet, 500);
    EXPECT_EQ(state_->_State, GameState::State::STOPPED);
    EXPECT_EQ(state_->currentSceneState, "");
    state_->ClearTableState(true);
    EXPECT_EQ(state_->TableId, -1);
}

// While the recorded scene matches the active one, nothing loads. The clear empties the record, so
// the next call loads index 1 again even though that scene is already showing, and records it
// anew.
TEST_F(GameStateTest, CurrentSceneControlReentersAfterAClear) {
    Load(1);
    state_->currentSceneState = "_SCENE_MAINMENU";
    state_->CurrentSceneControl();
    world_.Step(0.016f);
    EXPECT_TRUE(loads_.empty());
    state_->ClearTableState(true);
    state_->CurrentSceneControl();
    world_.Step(0.016f);
    ASSERT_EQ(loads_.size(), 1u);
    EXPECT_EQ(loads_[0], 1);
    EXPECT_EQ(state_->currentSceneState, "_SCENE_MAINMENU");
}

// Code 28 raises the special-offer flag and the message text is kept. CheckSceneReason then uses
// up the flag but leaves the text in place.
TEST_F(GameStateTest, UserExitReasonWaitsForTheNextMenu) {
    Records::UserExitResponse exit;
    exit.code = 28;  // not enough money
    exit.msg = "Yetersiz bakiye";
    state_->Notify("USER_EXIT", Observer::EventData::Of(exit));
    EXPECT_TRUE(state_->showSpecialOffer);
    EXPECT_EQ(state_->SceneReason, "Yetersiz bakiye");
    state_->CheckSceneReason();
    EXPECT_FALSE(state_->showSpecialOffer);
    EXPECT_EQ(state_->SceneReason, "Yetersiz bakiye");  // the campaign fetch clears it
}

// Acceptance and refusal arrive under the same key, so the payload's type has to tell them apart.
TEST_F(GameStateTest, AuthorizeFillsTheGlobalDataAndRefusalsChangeNothing) {
    state_->Notify("AUTHORIZE", Observer::EventData::Of(Records::FailedResponse{}));
    EXPECT_FALSE(Variables::Get().user);
    Records::AuthorizeResponse a;
    a.user.id = "u1";
    // Five billion is beyond the 32-bit limit of 2,147,483,647, so a narrowing anywhere on the way
    // would show.
    a.user.money = 5'000'000'000LL;
    a.userCount = 321;
    a.rooms.resize(2);
    state_->Notify("AUTHORIZE", Observer::EventData::Of(a));
    ASSERT_TRUE(Variables::Get().user);
    EXPECT_EQ(Variables::Get().user->money, 5'000'000'000LL);
    EXPECT_EQ(Variables::Get().onlineCount, 321);
    EXPECT_EQ(Variables::Get().rooms.size(), 2u);
}

// The copy marks its object destroyed while it is being added, so the checks follow at once, with
// no step in between.
TEST_F(GameStateTest, ACopyFromAReloadedLoginSceneStaysOut) {
    auto& copy = world_.CreateObject("GameState");
    auto& second = copy.AddComponent<GameState>();
    EXPECT_EQ(GameState::Instance(), state_);
    EXPECT_FALSE(second.IsLive());
    EXPECT_TRUE(copy.IsDestroyed());
}

}  // namespace
}  // namespace Game
