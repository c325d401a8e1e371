// A whole online session end to end, headless, on the loopback fakes: the
// guest login against the REST fake, then the scripted game server of
// tests/whole_hand_script.hpp from the main menu through the rooms, the
// seat, two hands of four seats and the game's end back to the main menu.
// The player's part is only pointer input (taps on buttons, drags of tiles)
// through the engine's input; the server's part is the script's frames.
// Every frame the client sends is checked against the script (command,
// fields, order) and nothing else may be sent; nothing may be logged at
// error level but the protocol layer's own line for each throw request.
//
// The world and the connection share one manual clock moved 16 ms a frame;
// waits are bounded by real time.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/dispatcher.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/log/log.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "platform/platform.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"
#include "tests/whole_hand_script.hpp"

namespace {

namespace fs = std::filesystem;
namespace wh = okeytest::whole_hand;
using Network::Commands;
using okeytest::FakeGameServer;
using okeytest::FakeRestApi;
using okeytest::RestAnswer;
using wh::Step;

class FakeDevice final : public platform::DeviceFacts {
public:
    platform::RuntimePlatform Platform() const override { return platform::RuntimePlatform::Android; }
    std::string DeviceUniqueIdentifier() override { return "00112233445566778899aabbccddeeff"; }
    platform::SystemLanguage Language() const override { return platform::SystemLanguage::Turkish; }
    std::string AppVersion() const override { return "1.13.0"; }
    void OpenStorePage(std::string_view) override {}
};

std::string CommandText(int cmd) {
    const auto name = Network::CommandName(static_cast<Commands>(cmd));
    return name ? std::string(*name) : std::to_string(cmd);
}

// Counts the bus's deliveries per key. It lives on a persistent object, so
// it counts across the scene changes; a count reached means every
// subscriber of that delivery has had it.
class DeliveryProbe final : public engine::Component, public Observer::ISubject {
public:
    std::map<std::string, int> counts;
    void AddObservers() override {}
    void Watch(std::string_view key) {
        if (watched_.insert(std::string(key)).second) Observer::ObserverCenter::Get().AddObserver(key, *this);
    }
    void Notify(const std::string& key, const Observer::EventData&) override { ++counts[key]; }
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

private:
    std::set<std::string> watched_;
};

class WholeHandE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("okey_whole_hand_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::Platform::SetDevice(std::make_shared<FakeDevice>());
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        Utils::Reset();
        Variables::Reset();
        engine::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.totalTimeoutMs = 3000;
        Utils::SetRestOptions(o);
        Records::Gateway g;
        g.success = true;
        g.token = wh::kSessionToken;
        g.host = game_.host();
        g.port = game_.port();
        rest_.Answer("/api/auth/", RestAnswer{200, Records::WriteRecord(g)});
        rest_.Answer("/api/messages/list", RestAnswer{200, R"({"list":[]})"});
        // A live server answers the keep-alive; everything else comes from the script.
        game_.SetFrameHandler([](FakeGameServer& s, size_t client, const okeytest::ClientFrame& f) {
            if (f.keepAlive) s.SendKeepAlive(client);
        });

        const fs::path config = dir_ / "client.json";
        std::ofstream(config) << R"({"BASE_DOMAIN": ")" << rest_.BaseUrl()
                              << R"(", "SECRET_KEY": "5b2f9c1e-3a7d-4e6b-8c0f-1d2e3f4a5b6c", "APP_ID_IOS": "1", "APP_ID_ANDROID": "t", "PRIVACY_POLICY": "http://127.0.0.1/p"})";
        Client::StartOptions options;
        options.configPath = config.string();
        options.networkClock = clock_;
        ASSERT_TRUE(Client::Initialize(options));
        world_ = std::make_unique<engine::World>(clock_);
        world_->EmplaceService<engine::Settings>(*world_, dir_ / "settings.json");
        Client::RegisterScenes(*world_);
        world_->LoadScene(0);
        Frames(2);
        auto& probeObject = world_->CreateObject("DeliveryProbe");
        world_->DontDestroyOnLoad(probeObject);
        probe_ = probeObject.AddComponent<DeliveryProbe>().HandleAs<DeliveryProbe>();
        UseScript(wh::Script());
        BindActions();
    }
    void TearDown() override {
        world_.reset();
        Network::SocketController::getInstance().DisconnectFromGame();
        Network::SocketController::getInstance().SetConnectedGame(std::nullopt);
        platform::Platform::Reset();
        Utils::Reset();
        Variables::Reset();
        fs::remove_all(dir_);
    }

    // ------------------------------------------------------------ frames

    void Frame() {
        world_->Step(1.f / 60.f);
        clock_->Advance(16);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Frame();
            world_->Service<engine::HttpService>().Client().WaitForActivity(1);
        }
        return done();
    }
    std::string Scene() const { return world_->activeScene().name; }

    // ------------------------------------------------------- the script

    // The conversation to play (before the first step is played).
    void UseScript(std::vector<Step> script) {
        script_ = std::move(script);
        for (const auto& step : script_)
            if (step.from == Step::From::Server)
                if (auto key = Network::Dispatcher::EventKey(step.command)) probe_->Watch(*key);
    }
    Step& FirstStep(Commands command, Step::From from = Step::From::Server) {
        for (auto& step : script_)
            if (step.command == command && step.from == from) return step;
        throw std::out_of_range("no such step");
    }

    // After the last step: nothing sent beyond the script, and nothing
    // logged at error level but the line of each throw request.
    void ExpectNoMoreRequestsAndNoErrors() {
        Frames(120);
        const auto all = Requests();
        for (size_t i = checked_; i < all.size(); ++i)
            ADD_FAILURE() << "unexpected request " << CommandText(all[i].cmd) << " " << all[i].body;
        int throwLines = 0;
        for (const auto& line : log_.Lines(spdlog::level::err)) {
            if (line == "throw card req")
                ++throwLines;
            else
                ADD_FAILURE() << "logged at error level: " << line;
        }
        EXPECT_EQ(throwLines, wh::UserThrows(script_));
    }

    // The client's frames so far, keep-alives left out.
    std::vector<okeytest::ClientFrame> Requests() const {
        std::vector<okeytest::ClientFrame> out;
        if (game_.ClientCount() == 0) return out;
        for (auto& f : game_.Frames(0))
            if (!f.keepAlive) out.push_back(f);
        return out;
    }

    std::string RequestList() const {
        std::string out;
        for (const auto& f : Requests()) out += "\n  " + CommandText(f.cmd) + " " + f.body;
        return out;
    }

    // Plays the script on from the next step through the first step that
    // comes from `from` with `command`.
    void PlayThrough(Commands command, Step::From from = Step::From::Server) {
        while (next_ < script_.size()) {
            const Step& step = script_[next_++];
            RunStep(step, next_ - 1);
            if (HasFatalFailure()) return;
            if (step.command == command && step.from == from) return;
        }
        FAIL() << "the script has no further " << CommandText(static_cast<int>(command));
    }
    void PlayToTheEnd() {
        while (next_ < script_.size() && !HasFatalFailure()) RunStep(script_[next_], next_), ++next_;
    }

    void RunStep(const Step& step, size_t index) {
        const std::string what = "step " + std::to_string(index) + " " + CommandText(static_cast<int>(step.command));
        if (step.from == Step::From::Server) {
            const auto key = Network::Dispatcher::EventKey(step.command);
            ASSERT_TRUE(key) << what;
            const int expected = ++posted_[std::string(*key)];
            if (game_.ClientCount() == 0) {
                ASSERT_TRUE(game_.WaitForClients(1)) << what;
            }
            ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(step.command, step.body)));
            ASSERT_TRUE(RunUntil([&] { return probe_->counts[std::string(*key)] >= expected; })) << "not delivered: " << what;
            Frames(kSettleFrames);
            return;
        }
        // The player's move (or nothing: the client sends it by itself).
        const auto action = actions_.find(step.player);
        ASSERT_TRUE(action != actions_.end() || step.player.starts_with("(by itself)")) << "no action for " << step.player;
        if (action != actions_.end()) {
            action->second();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(RunUntil([&] { return Requests().size() > checked_; }))
            << "the client did not send " << what << " (" << step.player << ")";
        const auto sent = Requests()[checked_++];
        ASSERT_EQ(CommandText(sent.cmd), CommandText(static_cast<int>(step.command)))
            << what << ": the client sent " << sent.body << "\n the client's requests:" << RequestList();
        if (step.body.empty()) {
            EXPECT_EQ(sent.body, "") << what;
        } else {
            const auto got = nlohmann::json::parse(sent.body, nullptr, false);
            EXPECT_EQ(got, nlohmann::json::parse(step.body)) << what << "\n sent: " << sent.body
                                                               << "\n script: " << step.body;
        }
        Frames(kSettleFrames);
    }

    // ------------------------------------------------------- the player

    engine::Vec2 CentreOf(engine::SceneObject& o) {
        return engine::InputInjector(*world_).CenterOf(*engine::RectTransform::Of(o));
    }
    engine::Vec2 ScreenOf(engine::SceneObject& o) {
        const engine::Vec3 s = engine::WorldToScreenPoint(*world_, o.position());
        return {s.x, s.y};
    }
    // The button called `name` under `parent` (at any depth), or nullptr.
    static engine::SceneObject* ButtonUnder(engine::SceneObject& parent, std::string_view name) {
        for (auto* b : parent.GetComponentsInChildren<engine::Button>(true))
            if (b->sceneObject().name() == name) return &b->sceneObject();
        return nullptr;
    }
    // Taps the button (under `parent`, or anywhere) once it is shown and usable.
    void Tap(engine::SceneObject* parent, std::string_view name) {
        engine::SceneObject* o = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            o = parent ? ButtonUnder(*parent, name) : world_->Find(name);
            auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
            return b && b->IsInteractable() && o->activeInHierarchy();
        })) << name << " is not there to tap";
        engine::InputInjector(*world_).Tap(CentreOf(*o));
        Frames(2);
    }
    void Tap(std::string_view name) { Tap(nullptr, name); }
    // Press, a few moves, a short hold, release: one pointer event a frame.
    void Drag(engine::Vec2 from, engine::Vec2 to) {
        engine::InputInjector input(*world_);
        input.Press(from);
        Frames(1);
        input.Move(from + engine::Vec2{0, 12});
        Frames(1);
        for (int k = 1; k <= 6; ++k) {
            input.Move(from + (to - from) * (k / 6.f));
            Frames(1);
        }
        Frames(6);
        input.Move(to + engine::Vec2{1, 0});
        Frames(2);
        input.Release(to + engine::Vec2{1, 0});
        Frames(kSettleFrames);
    }

    Game::GameManager* Table() const { return Game::GameManager::instance(); }
    Game::Hand* Rack() const {
        auto* f = Game::GameController::instance();
        return f ? f->Hand.Get() : nullptr;
    }
    Game::TileObject* Tile(TileType type, int number, int bucket = 0) {
        return Game::GameController::instance()->TileUtils->GetTileFromDictionary(Records::Tile(number, bucket, type));
    }
    int SlotOf(Game::TileObject* t) {
        for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i)
            if (Rack()->Slot(i)->TileInSlot() == t) return i;
        return -1;
    }
    int FreeSlot(int from = 0) {
        for (int i = from; i < Game::Hand::NUM_OF_SLOTS; ++i)
            if (Rack()->Slot(i)->IsEmpty()) return i;
        return -1;
    }
    engine::Vec2 SlotPoint(int slot) { return CentreOf(Rack()->Slot(slot)->sceneObject()); }
    void DragTile(Game::TileObject* t, engine::Vec2 to) {
        ASSERT_NE(t, nullptr);
        ASSERT_GE(SlotOf(t), 0) << "not on the rack";
        Drag(CentreOf(t->sceneObject()), to);
    }
    void Throw(TileType type, int number) {
        DragTile(Tile(type, number), CentreOf(*world_->Find("southPlayerTilePlaceArea")));
    }
    // Drags a rack tile onto a meld's tile as a player aims: the board
    // grows under the carried tile and the tile hangs off the finger, so the
    // finger moves until the tile covers the meld's tile where it lies on the
    // grown board; the board's rows are thinner than a tile, so the finger
    // then edges up until the meld's own row is the one lit, and lets go.
    void DragOnto(Game::TileObject* t, Game::PerScript& meld, size_t index) {
        ASSERT_NE(t, nullptr);
        ASSERT_GE(SlotOf(t), 0) << "not on the rack";
        ASSERT_LT(index, meld.tileObjects.size());
        const engine::Vec2 from = CentreOf(t->sceneObject());
        engine::InputInjector input(*world_);
        input.Press(from);
        Frames(1);
        input.Move(from + engine::Vec2{0, 12});
        Frames(1);
        engine::Vec2 to = CentreOf(meld.tileObjects[index]->sceneObject());
        for (int k = 1; k <= 6; ++k) {
            input.Move(from + (to - from) * (k / 6.f));
            Frames(1);
        }
        Frames(15);
        const engine::Vec2 hang = CentreOf(t->sceneObject()) - to;
        to = CentreOf(meld.tileObjects[index]->sceneObject()) - hang;
        input.Move(to);
        Frames(2);
        auto lit = [&] {
            auto* row = Game::GameController::instance()->GetTriggeredRow();
            return row && row->handOutRow && row->handOutRow == meld.handOutRow;
        };
        for (int nudge = 0; nudge < 20 && !lit(); ++nudge) {
            to = to + engine::Vec2{0, 3};
            input.Move(to);
            Frames(2);
        }
        EXPECT_TRUE(lit()) << "the meld's row is not lit under the tile";
        input.Release(to);
        Frames(kSettleFrames);
    }
    Game::HandOutArea* Board(int side) {
        return Game::GameController::instance()->HandUtils->GetHandOutAreaBySide(side);
    }
    Game::TableDialogs& Dialogs() {
        auto* d = Game::TableDialogs::instance();
        EXPECT_NE(d, nullptr);
        return *d;
    }

    void BindActions() {
        namespace A = wh::Action;
        actions_[A::kGuestLogin] = [this] { Tap(Client::kGuestButton); };
        actions_[A::kRooms] = [this] { Tap("SelectRoomButton"); };
        actions_[A::kSit] = [this] { Tap("Card0Sit0"); };
        actions_[A::kThrowYellow13] = [this] { Throw(TileType::YELLOW, 13); };
        actions_[A::kDraw] = [this] {
            auto* deck = Table()->PlayerDeckTile();
            ASSERT_NE(deck, nullptr);
            Drag(CentreOf(deck->sceneObject()), SlotPoint(FreeSlot()));
        };
        actions_[A::kOpen] = [this] {
            // The BLUE 9 leaves a gap in the full first row; the BLACK 10
            // dropped on the BLACK 11 pushes the tiles after it into it.
            DragTile(Tile(TileType::BLUE, 9), SlotPoint(30));
            if (HasFatalFailure()) return;
            DragTile(Tile(TileType::BLACK, 10), SlotPoint(SlotOf(Tile(TileType::BLACK, 11))));
            if (HasFatalFailure()) return;
            Tap("SendSerialPersButton");
        };
        actions_[A::kAddBlue9] = [this] {
            auto* run = Board(0)->GetPerById(2);
            ASSERT_NE(run, nullptr);
            DragOnto(Tile(TileType::BLUE, 9), *run, 0);
        };
        actions_[A::kSwapOkey] = [this] {
            auto* run = Board(1)->GetPerById(0);
            ASSERT_NE(run, nullptr);
            ASSERT_EQ(run->tileObjects.size(), 3u);
            DragOnto(Tile(TileType::RED, 7), *run, 1);
        };
        actions_[A::kThrowBlack8] = [this] { Throw(TileType::BLACK, 8); };
        actions_[A::kScoreBoard] = [this] { Tap("ScoreBoardButton"); };
        actions_[A::kThrowRed13] = [this] {
            Tap(&Dialogs().scoreBoard->sceneObject(), "Close");
            if (HasFatalFailure()) return;
            Throw(TileType::RED, 13);
        };
        actions_[A::kLeave] = [this] { Tap(&Dialogs().gameOver->sceneObject(), "LeaveButton"); };
        actions_[A::kBack] = [this] { Tap("BackButton"); };
        actions_[A::kLeaveMidHand] = [this] {
            auto& panel = *Dialogs().settings;
            EXPECT_FALSE(panel.shown());
            Tap("SettingsButton");
            if (HasFatalFailure()) return;
            Frames(30);  // it slides in
            EXPECT_TRUE(panel.shown());
            const auto* rt = engine::RectTransform::Of(*panel.dialog);
            EXPECT_LT(rt->anchoredPosition().x, 0.f) << "the panel lies on the screen";
            Tap(&panel.sceneObject(), "ExitButton");
            if (HasFatalFailure()) return;
            // The question: cancel or leave.
            YesNoDialog* question = nullptr;
            for (auto* d : world_->FindObjectsOfType<YesNoDialog>()) question = d;
            ASSERT_NE(question, nullptr) << "no question before leaving";
            EXPECT_TRUE(Requests().size() == checked_) << "nothing sent before the answer";
            Tap(&question->sceneObject(), "NoButton");
        };
    }

    static constexpr int kSettleFrames = 20;

    fs::path dir_;
    engine::log::Capture log_;
    FakeRestApi rest_;
    FakeGameServer game_;
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
    engine::Handle<DeliveryProbe> probe_;
    std::vector<Step> script_;
    size_t next_ = 0;     // the next step of the script
    size_t checked_ = 0;  // client frames checked so far
    std::map<std::string, int> posted_;
    std::map<std::string, std::function<void()>> actions_;
};

// Plays the script through a step; stops the test when it failed.
#define PLAY(...) ASSERT_NO_FATAL_FAILURE(PlayThrough(__VA_ARGS__))

TEST_F(WholeHandE2E, FromTheLoginThroughTwoHandsBackToTheMainMenu) {
    // Login and lobby.
    PLAY(Commands::CCU, Step::From::Client);
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
    PLAY(Commands::TABLE_USERS);
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME" && Table() && Game::TableDialogs::instance(); }))
        << Scene();
    Frames(30);

    // The start-game dialog counts down; the last second forbids leaving.
    PLAY(Commands::COUNT_DOWN);
    auto& start = *Dialogs().startGameInfo;
    EXPECT_TRUE(start.sceneObject().activeSelf());
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "3");
    EXPECT_TRUE(start.leaveTableButton->activeSelf());
    EXPECT_EQ(start.roundCountInfo->text, "1 / 2");
    EXPECT_EQ(start.betInfoText->text, Utils::FormatMoney(wh::kBet));
    PLAY(Commands::COUNT_DOWN);
    PLAY(Commands::COUNT_DOWN);
    EXPECT_EQ(start.countDownSecondsDisplayerText->text, "1");
    EXPECT_FALSE(start.leaveTableButton->activeSelf());

    // Hand 1.
    PLAY(Commands::START_GAME);
    EXPECT_FALSE(start.sceneObject().activeSelf());
    EXPECT_EQ(Rack()->TilesInHand().size(), 22u);
    PLAY(Commands::BOARD_CARDS);  // east's opening
    ASSERT_EQ(Board(1)->perList.size(), 1u);
    PLAY(Commands::BOARD_CARDS);  // the user's opening
    EXPECT_EQ(Board(0)->perList.size(), 3u);
    PLAY(Commands::ADD_CARD);
    EXPECT_EQ(Board(0)->GetPerById(2)->tileObjects.size(), 5u) << "BLUE 9 to 13";
    PLAY(Commands::ADD_CARD);
    EXPECT_EQ(Board(1)->GetPerById(0)->tileObjects[1].Get(), Tile(TileType::RED, 7));
    EXPECT_GE(SlotOf(Tile(TileType::RED, 5)), 0) << "the okey came to the rack";

    // West finishes hand 1: the end-of-round table with the next count-down.
    PLAY(Commands::GAME_OVER);
    auto& round = *Dialogs().endOfRoundScoreTable;
    EXPECT_TRUE(round.sceneObject().activeSelf());
    EXPECT_FALSE(Dialogs().gameOver->sceneObject().activeSelf());
    EXPECT_EQ(round.playerNameTexts[1]->text, "Ben");
    EXPECT_EQ(round.roundScoresText_SingleMode[1][0]->text, "46");
    EXPECT_EQ(round.roundScoresText_SingleMode[1][1]->text, "-");
    PLAY(Commands::COUNT_DOWN);
    EXPECT_EQ(round.secondsRemainingText->text, "5");

    // Hand 2 and the score board.
    PLAY(Commands::START_GAME);
    EXPECT_FALSE(round.sceneObject().activeSelf());
    PLAY(Commands::GET_SCOREBOARD);
    auto& board = *Dialogs().scoreBoard;
    EXPECT_TRUE(board.sceneObject().activeSelf());
    EXPECT_EQ(board.totalScoreSingleTexts[0]->text, "-101");
    EXPECT_EQ(board.roundScoresText_SingleMode[3][0]->text, "202");
    EXPECT_TRUE(world_->Find("ScoreBoardButton")->GetComponent<engine::Button>()->IsInteractable())
        << "usable again once the answer is in";

    // North finishes: the game-over dialog ranks the seats with their chips.
    PLAY(Commands::GAME_OVER);
    auto& over = *Dialogs().gameOver;
    ASSERT_TRUE(over.sceneObject().activeSelf());
    EXPECT_EQ(over.playerNames[0]->text, "Zeynep");
    EXPECT_EQ(over.singleRows[1].rank->text, "2.");
    EXPECT_EQ(over.playerNames[1]->text, "Ben");
    EXPECT_EQ(over.singleRows[1].chips->text, "1,000");
    PLAY(Commands::COUNT_DOWN);
    EXPECT_NE(over.countDownSecondsDisplayerText->text.find("10"), std::string::npos);

    // The user leaves: the server's answer takes the table away, to the
    // rooms and from there back to the main menu.
    PLAY(Commands::EXIT_TABLE);
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; })) << Scene();
    EXPECT_EQ(Game::GameState::Instance()->TableId, -1);
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
    ExpectNoMoreRequestsAndNoErrors();
}

// The table's settings button opens the in-game settings panel; its leave
// button asks first while a hand is on, and the answer takes the user to the
// rooms and on to the main menu. On the way the seats show the players'
// pictures: a web address is fetched (a failed one shows the default
// picture), any other address is not fetched at all.
TEST_F(WholeHandE2E, SettingsPanelLeavesMidHandAfterTheQuestion) {
    UseScript(wh::LeavingDuringTheFirstHand());
    auto& users = FirstStep(Commands::TABLE_USERS);
    auto seated = Records::ReadRecord<Records::TableUsersResponse>(users.body).value();
    seated.players[1].picURL = rest_.BaseUrl() + "/pictures/ayse.png";  // not there: 404
    seated.players[2].picURL = "ftp://127.0.0.1/pictures/mert.png";
    users.body = Records::WriteRecord(seated);

    PLAY(Commands::START_GAME);
    auto players = Table()->GetPlayers();
    ASSERT_EQ(players.size(), 4u);
    const auto fallback = Utils::getInstance().defaultProfileImage;
    EXPECT_TRUE(RunUntil([&] { return players[1]->profileImage->sprite == fallback; })) << "Ayşe's failed download";
    EXPECT_TRUE(rest_.RequestCount("/pictures/ayse.png") >= 1);
    EXPECT_EQ(players[2]->profileImage->sprite, fallback) << "Mert's address is not a web address";
    for (const auto& r : rest_.Requests()) EXPECT_EQ(r.path.find("mert"), std::string::npos) << r.path;
    EXPECT_NE(players[3]->profileImage->sprite, fallback) << "Zeynep without an address keeps the seat's picture";

    // The settings button gives way to the middle table on the user's turn.
    auto* settings = world_->Find("SettingsButton", true);
    ASSERT_NE(settings, nullptr);
    PLAY(Commands::COUNT_DOWN_FOR_TURN);
    EXPECT_FALSE(settings->activeSelf());
    PLAY(Commands::THROW_CARD);
    EXPECT_TRUE(settings->activeSelf());

    ASSERT_NO_FATAL_FAILURE(PlayThrough(Commands::EXIT_TABLE, Step::From::Client));
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
    ExpectNoMoreRequestsAndNoErrors();
}

}  // namespace
