// The lobby end to end on loopback: a guest logs in, the main menu shows the
// header and chips from the server's records, the room scene enters a room,
// the table list fills the three cards, and a sit (refused, then accepted)
// leads to the table scene; watching, two-player matchmaking with its
// cancel, creating a table with and without VIP, the language switch of the
// options window, and the FAQ and complaint pages against the REST fake.
//
// The game server answers from a script: per request command, the frames it
// sends back (LobbyScript below), so each test states its conversation as
// data. Set OKEY_SCREENSHOT_DIR to keep a picture of every screen in each
// language.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/controls.hpp"
#include "lobby/create_table_dialog.hpp"
#include "lobby/lobby_scenes.hpp"
#include "lobby/lobby_text.hpp"
#include "lobby/matchmaking.hpp"
#include "lobby/support_pages.hpp"
#include "lobby/switch_menu.hpp"
#include "lobby/table_boards.hpp"
#include "platform/platform.hpp"
#include "store/daily_bonus.hpp"
#include "store/jackpot.hpp"
#include "store/loyalty.hpp"
#include "store/promotion_code.hpp"
#include "store/shop.hpp"
#include "engine/io/resources.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using Network::Commands;
using okeytest::ClientFrame;
using okeytest::FakeGameServer;
using okeytest::FakeRestApi;
using okeytest::RestAnswer;

// ------------------------------------------------------- server records

Records::UserShortDataResponse Seated(std::string name, int badge = -1) {
    Records::UserShortDataResponse u;
    // The id is built before the name is moved from on the next line; the other way round it could
    // be built from an emptied string. An empty name stands for a free seat and gives the id
    // "id-".
    u.id = "id-" + name;
    u.name = std::move(name);
    u.badgeID = badge;
    return u;
}

// Table i of a list: id 100 + i, bet 1000 × (i + 1), seat 1 free.
Records::RoomTablesResponse Table(int i, int roomId = 1) {
    // Values follow from i so that a test can tell which table it sees: i = 0 gives id 100, pot
    // 5000, bet 1000 and paired, i = 1 gives id 101, pot 5001, bet 2000 and not paired. The bet is
    // set in both places of the record.
    Records::RoomTablesResponse t;
    t.tableInfo.id = 100 + i;
    t.tableInfo.pot = 5000 + i;
    t.tableInfo.bet = 1000 * (i + 1);
    t.tableInfo.paired = i % 2 == 0;
    t.tableInfo.withHelp = true;
    t.tableInfo.totalGameCount = 3;
    t.bet = 1000 * (i + 1);
    t.roomId = roomId;
    t.players = {Seated("Ayşe" + std::to_string(i), 2), Seated(""), Seated("Mehmet"), Seated("")};
    return t;
}

// The body of a table list answer. WriteRecord gives text, so each record is parsed back before it
// joins the array; pushing the text itself would make an array of strings. With n = 0 the result
// is an empty array.
std::string Tables(int n) {
    auto j = nlohmann::json::array();
    for (int i = 0; i < n; ++i) j.push_back(nlohmann::json::parse(Records::WriteRecord(Table(i))));
    return j.dump();
}

// The login answer that the header, the room list and the stakes are filled from. The tests below
// repeat its numbers, so a change here shows up in them: 12,500,000,000 chips (more than 32 bits
// hold), level 7, three rooms and three stakes.
std::string Authorize(bool vip) {
    Records::AuthorizeResponse a;
    a.user.id = "user-42";
    a.user.name = "Misafir 42";
    a.user.level = 7;
    a.user.money = 12'500'000'000LL;
    a.user.experience = 40;
    a.user.nextLevelExp = 100;
    a.user.isVip = vip;
    a.user.badgeID = vip ? 1 : -1;
    a.userCount = 1234;
    for (int i = 0; i < 3; ++i) {
        Records::Room r;
        r.id = i + 1;
        r.name = std::vector<std::string>{"Acemi", "Usta", "Kral"}[static_cast<size_t>(i)];
        // The rooms start at 100, 10,000 and 1,000,000, and each ends at ten times its start. The
        // third start is the amount the create-table test expects on the slider.
        r.minBet = i == 0 ? 100 : (i == 1 ? 10'000 : 1'000'000);
        r.maxBet = r.minBet * 10;
        r.minRounds = 1;
        a.rooms.push_back(r);
    }
    for (int i = 0; i < 3; ++i) {
        Records::BetResponse b;
        b.id = i;
        b.bet = 1000 * (i + 1);
        b.bet_name = std::to_string(i + 1) + "K";
        b.name = "Masa " + std::to_string(i + 1);
        // Kept apart from the id, so that a request sending the id or the index by mistake is
        // noticed: the second stake has id 1 but bet_id 51.
        b.bet_id = 50 + i;
        a.bets.push_back(b);
    }
    a.vyrsoText = "İki kişilik hızlı oyun";
    return Records::WriteRecord(a);
}

// The body of a refusal; the caller also passes false for ok to Msg. The tests find msg in the
// toast or as the title of a room's cover, and m as the explanation below that title.
std::string Failed(Network::GameError code, const std::string& msg, const std::string& m = "") {
    Records::FailedResponse f;
    f.code = code;
    f.msg = msg;
    f.m = m;
    return Records::WriteRecord(f);
}

// The server's answers by request command; each request takes the next
// answer of its list (the last one repeats).
class LobbyScript {
public:
    using Answer = std::vector<Network::ServerFrame>;
    // Sets the answers for a command and starts again at the first, whatever was asked before. It
    // may be called after Install, since the handler looks the script up at each request; LogIn
    // relies on this for AUTHORIZE.
    void On(Commands cmd, std::vector<Answer> answers) {
        std::lock_guard lock(state_->mutex);
        state_->script[static_cast<int>(cmd)] = {std::move(answers), 0};
    }
    // The handler shares the script's state: the server's reader threads run
    // it until the server is destroyed, which may be after this object.
    void Install(FakeGameServer& server) {
        server.SetFrameHandler([state = state_](FakeGameServer& s, size_t client, const ClientFrame& f) {
            if (f.keepAlive) {
                s.SendKeepAlive(client);  // a live server answers the keep-alive
                return;
            }
            Answer answer;
            {
                std::lock_guard lock(state->mutex);
                auto it = state->script.find(f.cmd);
                // A command without a script gets no answer at all. Returning on an empty list
                // also keeps size() - 1 below from wrapping round.
                if (it == state->script.end() || it->second.first.empty()) return;
                auto& [list, next] = it->second;
                // With two answers, the requests get answers 0, 1, 1, 1 and so on: the counter
                // runs past the end and the min holds it at the last.
                answer = list[std::min(next, list.size() - 1)];
                ++next;
            }
            // Sent from a copy after the lock is let go, so a send doesn't hold up a test calling
            // On or another reader thread. An empty answer uses up its turn but sends nothing.
            if (!answer.empty()) s.SendFrames(client, answer);
        });
    }

private:
    struct State {
        // Guards the script, which the test thread writes through On while the server's reader
        // threads read it and move its counters.
        std::mutex mutex;
        // By command number: the list of answers and the index of the next one to give.
        std::map<int, std::pair<std::vector<Answer>, size_t>> script;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One frame for a script. The command needn't be the one that was asked: matchmaking is answered
// with QUEUE_TIME first and with SIT_TABLE later.
Network::ServerFrame Msg(Commands cmd, std::string body, bool ok = true) {
    return FakeGameServer::Message(cmd, std::move(body), ok);
}

// ------------------------------------------------------------- fixture

class LobbyE2ETest : public okeytest::LoopbackClientTest {
protected:
    // Prepares what the lobby tests share before a client runs: the REST answers, a room that lets
    // the player in and a list of five tables. A test overrides a command by calling On again.
    // AUTHORIZE is left to LogIn, because it depends on VIP.
    void SetUp() override {
        device_->uniqueId = "fedcba9876543210fedcba9876543210";
        okeytest::LoopbackClientTest::SetUp();
        // The complaint test looks for this token in the form that the client posts.
        AnswerGateway(Gateway("session-token-7"));
        // One message read and one unread, so the badge must show 1 and not the length of the
        // list.
        rest_.Answer("/api/messages/list", RestAnswer{200, R"({"list":[{"id":1,"read":false},{"id":2,"read":true}]})"});
        script_.On(Commands::ENTER_ROOM, {{Msg(Commands::ENTER_ROOM, R"({"id":1})")}});
        script_.On(Commands::GET_FILTERED_TABLES, {{Msg(Commands::GET_FILTERED_TABLES, Tables(5))}});
        script_.Install(game_);
        if (const char* shots = std::getenv("OKEY_SCREENSHOT_DIR")) shotDir_ = shots;
        // Inside the test's own folder, so AppEvents counts from zero in each test.
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
    }

    // How often the app-event log (the analytics sink) has `event`.
    size_t AppEvents(const std::string& event) const {
        size_t n = 0;
        // The comparison adds 0 or 1. Lines of another sdk don't count even with the same event
        // name, and a line without these keys falls back to empty text.
        for (const auto& l : platform::EventLogFile::ReadAll(dir_ / "analytics.jsonl"))
            n += l.value("sdk", "") == "app" && l.value("event", "") == event;
        return n;
    }

    // Logs in as a guest (VIP or not) and waits for the main menu.
    void LogIn(bool vip = false) {
        // Scripted before the client starts, so the answer is in place by the time the login asks
        // for it.
        script_.On(Commands::AUTHORIZE, {{Msg(Commands::AUTHORIZE, Authorize(vip))}});
        ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_)));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    }

    // Presses a button once it is there and usable.
    bool Press(std::string_view name) {
        // The object is looked up anew on each try, as a scene change may replace it while
        // waiting. If the button doesn't become usable in the time RunUntil allows, the result is
        // false and nothing is pressed.
        if (!RunUntil([&] {
                auto* o = world_->Find(name);
                auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
                return b && b->IsInteractable();
            }))
            return false;
        return Client::PressButton(*world_, name);
    }
    // "Name/Child/..." from the first object called Name, wherever it is.
    engine::SceneObject* FindPath(std::string_view path) const {
        // Only the first name is searched in the whole world; the rest is a path below it.
        // "Card0/Body/Bet" finds Card0 and then looks for "Body/Bet" under it. Without a slash the
        // whole text is the name.
        const auto slash = path.find('/');
        auto* first = world_->Find(path.substr(0, slash));
        if (!first || slash == std::string_view::npos) return first;
        return first->Find(path.substr(slash + 1));
    }
    std::string LabelText(std::string_view path) const {
        auto* o = FindPath(path);
        auto* l = o ? o->GetComponent<engine::Label>() : nullptr;
        return l ? l->text : "<none>";
    }
    std::string ButtonCaption(std::string_view name) const {
        auto* o = world_->Find(name);
        auto* t = o ? o->Find("Text") : nullptr;
        auto* l = t ? t->GetComponent<engine::Label>() : nullptr;
        return l ? l->text : "<none>";
    }
    // The text of the toast on show, or an empty string when there is none, so it can be polled
    // before the first toast.
    std::string Toast() const {
        auto* t = NotifyMessage::Get();
        auto* l = t ? t->msgText.Get() : nullptr;
        return l ? l->text : "";
    }
    Lobby::Ui::TableBoardScript* Card(int i) const {
        // Null until the room scene has its displayer, so callers that poll test the card before
        // they read it. The index is that of the card, 0 to 2, not that of the table shown on it.
        auto* d = Lobby::Ui::TableBoardsDisplayer::instance();
        return d ? d->tableBoardScript[static_cast<size_t>(i)].Get() : nullptr;
    }
    void GoToRooms() {
        ASSERT_TRUE(Press(Lobby::Ui::Names::kRoomsButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
        // Being in the scene isn't enough: the table list comes by a later answer, and the cards
        // have nothing to sit at until then. A test with a refused room or an empty list can't use
        // this method, as card 0 gets no table there, and walks to the scene itself.
        ASSERT_TRUE(RunUntil([&] { return Card(0) && Card(0)->tableInfo.has_value(); }));
    }
    // Keeps a picture of the screen when OKEY_SCREENSHOT_DIR is set.
    void Shot(const std::string& name) {
        if (!shotDir_.empty()) ShotInLanguage(shotDir_, name);
    }

    // Empty when no pictures are wanted. Some tests ask it directly, because a picture costs
    // frames and changes their timing.
    std::string shotDir_;
    LobbyScript script_;
};

TEST_F(LobbyE2ETest, GuestWalksFromTheLoginToASeat) {
    // The first sit is refused and the second accepted, so the same button is pressed twice below
    // with different outcomes.
    script_.On(Commands::SIT_TABLE, {{Msg(Commands::SIT_TABLE, Failed(Network::GameError::NOT_ENOUGH_MONEY, "Masa dolu"), false)},
                                     {Msg(Commands::SIT_TABLE, R"({"isSuccess":true,"color":2})")}});
    script_.On(Commands::CCU, {{Msg(Commands::CCU, R"({"ccu":4321})")}});
    LogIn();

    // The header and chips come from the AUTHORIZE records.
    ASSERT_TRUE(RunUntil([&] { return LabelText("User/Name") == "Misafir 42"; }));
    EXPECT_EQ(LabelText("User/Level"), "7");
    auto* chips = world_->FindObjectOfType<SplitFlapDisplay>();
    ASSERT_NE(chips, nullptr);
    // The chip display parts groups of digits with blanks, the online count with dots. That count
    // must come from the CCU answer, 4321, and not from the 1234 of the login record.
    EXPECT_EQ(chips->Shown(), "12 500 000 000");
    EXPECT_TRUE(RunUntil([&] { return LabelText("OnlineCount") == "4.321 oyuncu çevrimiçi"; })) << LabelText("OnlineCount");
    // One unread inbox message on the badge.
    EXPECT_TRUE(RunUntil([&] { return LabelText("UnreadBadge/Image/Count") == "1"; }));
    Shot("main_menu");

    GoToRooms();
    auto enters = Sent(Commands::ENTER_ROOM);
    ASSERT_FALSE(enters.empty());
    // The first request asks for room 0; it is the server's answer that names room 1.
    EXPECT_EQ(Records::ReadRecord<Records::EnterRoomRequest>(enters[0].body)->id, 0);
    // No filter stored for a first session: pair and raise any, with help.
    auto filter = Records::ReadRecord<Records::QuickPlayRequest>(Sent(Commands::GET_FILTERED_TABLES).at(0).body);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->pair, -1);
    EXPECT_EQ(filter->raise, -1);
    EXPECT_EQ(filter->help, 1);
    // Card 0 in the middle shows the first table, its neighbours 1 and the last.
    auto* d = Lobby::Ui::TableBoardsDisplayer::instance();
    // Five tables on three cards: card 1 takes the next table, and card 2 the one before table 0,
    // which wraps round to index 4.
    EXPECT_EQ(d->TableIndexOnCard(0), 0);
    EXPECT_EQ(d->TableIndexOnCard(1), 1);
    EXPECT_EQ(d->TableIndexOnCard(2), 4);
    EXPECT_EQ(LabelText("Card0/Body/Bet"), "1.000");
    EXPECT_EQ(LabelText("Card0/Body/Players/Seat0/Player/Info/Name"), "Ayşe0");
    EXPECT_EQ(LabelText("Card0/Body/Rounds"), "3  El");  // the text carries its own blank
    Shot("rooms");

    // A refused sit shows the server's reason and stays; the room is entered again.
    EXPECT_EQ(AppEvents("OTUR"), 0u);
    // Seat 1 of table 0 has an empty name in the record, which makes it a seat that can be taken.
    // The request must then carry table 100 and side 1.
    ASSERT_TRUE(Press("Card0Sit1"));
    ASSERT_TRUE(RunUntilSent(Commands::SIT_TABLE, 1));
    // Logged when the player asks to sit, so the refused attempt counts as well.
    EXPECT_EQ(AppEvents("OTUR"), 1u) << "how the player joined, at the analytics sink";
    auto sit = Records::ReadRecord<Records::SitTableRequest>(Sent(Commands::SIT_TABLE)[0].body);
    EXPECT_EQ(sit->tableId, 100);
    EXPECT_EQ(sit->side, 1);
    EXPECT_EQ(sit->roomId, 1);
    EXPECT_TRUE(RunUntil([&] { return Toast() == "Masa dolu"; })) << Toast();
    // The second ENTER_ROOM is the client's own reaction to the refusal; nothing was pressed for
    // it.
    EXPECT_TRUE(RunUntilSent(Commands::ENTER_ROOM, 2));
    EXPECT_EQ(Scene(), "_SCENE_ROOM");

    ASSERT_TRUE(Press("Card0Sit1"));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
    // The accepted sit carried color 2, which must reach the game state as the theme before the
    // table is drawn in it.
    EXPECT_EQ(Game::GameState::Instance()->theme, Records::Theme::PINK);
}

TEST_F(LobbyE2ETest, WatchingOpensTheTableOnlyWhenTheServerLetsIn) {
    // The first request is refused and the next lets the player in. Both come from the same
    // button, so only the server's answer decides on the scene.
    script_.On(Commands::ENTER_TABLE, {{Msg(Commands::ENTER_TABLE, Failed(Network::GameError::VALID, "İzleyici dolu"), false)},
                                       {Msg(Commands::ENTER_TABLE, R"({"tableId":101,"roomId":1})")}});
    LogIn();
    GoToRooms();
    ASSERT_TRUE(Press("Card1Watch"));
    ASSERT_TRUE(RunUntilSent(Commands::ENTER_TABLE, 1));
    auto watch = Records::ReadRecord<Records::EnterTableRequest>(Sent(Commands::ENTER_TABLE)[0].body);
    // Card 1 shows the table at index 1, whose id is 101.
    EXPECT_EQ(watch->tableId, 101);
    EXPECT_TRUE(RunUntil([&] { return Toast() == "İzleyici dolu"; }));
    // Staying in the scene can't be waited for, so half a second of frames is run to give a wrong
    // change of scene time to happen.
    Frames(30);
    EXPECT_EQ(Scene(), "_SCENE_ROOM");
    ASSERT_TRUE(Press("Card1Watch"));
    EXPECT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
}

TEST_F(LobbyE2ETest, TwoPlayerMatchmakingShowsTheWaitCancelsAndSeats) {
    // Two requests are made below. The first gets only a waiting time and is cancelled; the second
    // gets a seat at once.
    script_.On(Commands::QUICK_PLAY_1VS1, {{Msg(Commands::QUEUE_TIME, R"({"time":95})")},
                                           {Msg(Commands::SIT_TABLE, R"({"isSuccess":true,"color":4})")}});
    LogIn();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kTwoPlayerButton));
    // The last of the three stakes is waited for, so the list is filled before a stake is pressed.
    ASSERT_TRUE(RunUntil([&] { return LabelText("BetItem2/Bet") == "3K"; })) << LabelText("BetItem2/Bet");
    EXPECT_FALSE(world_->Find("Slot3"));  // three stakes: two slots stay hidden
    Shot("bet_dialog");
    ASSERT_TRUE(Press("BetItem1"));
    ASSERT_TRUE(RunUntilSent(Commands::QUICK_PLAY_1VS1, 1));
    // BetItem1 is the second stake: 50 + 1 = 51.
    EXPECT_EQ(Records::ReadRecord<Records::QuickPlayVyrsoRequest>(Sent(Commands::QUICK_PLAY_1VS1)[0].body)->bet_id, 51);
    // 95 seconds are 01:35. The match stops at "01:3" because the clock runs on while the test
    // polls, so 01:35 down to 01:30 will do.
    ASSERT_TRUE(RunUntil([&] { return LabelText("TimeLabel/Text").find("01:3") != std::string::npos; }))
        << LabelText("TimeLabel/Text");
    Shot("matchmaking");

    ASSERT_TRUE(Press(Lobby::Ui::Names::kCancelMatchButton));
    ASSERT_TRUE(RunUntilSent(Commands::QUICKPLAY_1VS1_MATCHMAKING_ABORT, 1));
    EXPECT_TRUE(RunUntil([&] { return world_->FindObjectOfType<Lobby::Ui::MatchingCanvas>() == nullptr; }));

    // Pressed without opening the stakes again: cancelling takes down only the waiting canvas and
    // leaves the dialog under it in use.
    ASSERT_TRUE(Press("BetItem0"));
    EXPECT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
    // The seat arrived as a SIT_TABLE frame with color 4, so the theme is set on this way to the
    // table as well as after a sit from a card.
    EXPECT_EQ(Game::GameState::Instance()->theme, Records::Theme::GREEN);
}

// The button in the room scene works for players without VIP too; it is the dialog behind it that
// shows the lock in place of the form.
TEST_F(LobbyE2ETest, NonVipPlayersSeeTheLockScreenInsteadOfTheCreateButton) {
    LogIn(false);
    GoToRooms();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kCreateTableButton));
    ASSERT_TRUE(RunUntil([&] { return world_->Find("LockScreen") != nullptr; }));
    // Find without its second argument passes over hidden objects, so this holds whether the
    // button is hidden or was never made.
    EXPECT_EQ(world_->Find(Lobby::Ui::Names::kCreateButton), nullptr);
    Shot("create_table_locked");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kVipButton));
    Frames(10);
    EXPECT_EQ(world_->Find("LockScreen"), nullptr);  // the dialog made way for the shop
    EXPECT_TRUE(Sent(Commands::CREATE_TABLE).empty());
}

TEST_F(LobbyE2ETest, VipCreatesATableInTheChosenRoomAndARefusalTakesTheOverlayDown) {
    // The only answer is a refusal, so the test ends in the room scene with the loading view gone.
    script_.On(Commands::CREATE_TABLE, {{Msg(Commands::CREATE_TABLE, Failed(Network::GameError::MIN_ROUND_1, "En az 3 el"), false)}});
    LogIn(true);
    GoToRooms();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kCreateTableButton));
    ASSERT_TRUE(RunUntil([&] { return world_->Find(Lobby::Ui::Names::kCreateButton) != nullptr; }));
    EXPECT_EQ(world_->Find("LockScreen"), nullptr);
    // Lets the slider settle on its first step before its texts are read.
    Frames(5);
    // 12.5 billion chips afford every step: the slider starts one room below
    // the top, on the first step of the third room.
    EXPECT_EQ(LabelText("BetSlider/RoomName"), "Kral");
    // The minimum bet of the third room, Kral.
    EXPECT_EQ(LabelText("BetSlider/BetAmount"), "1.000.000");
    ASSERT_TRUE(Press("Color2"));
    // The form is tinted in the pink table's own colours.
    auto* form = world_->FindObjectOfType<Lobby::Ui::CreateTableDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->backgroundColor->color, engine::Color::FromRgba8(68, 1, 9));
    EXPECT_EQ(form->backgroundLightColor->color, engine::Color::FromRgba8(223, 25, 85));
    Shot("create_table");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kCreateButton));
    ASSERT_TRUE(RunUntilSent(Commands::CREATE_TABLE, 1));
    auto r = Records::ReadRecord<Records::CreateTableRequest>(Sent(Commands::CREATE_TABLE)[0].body);
    ASSERT_TRUE(r);
    // Room 3 belongs to the stake of 1,000,000. The player is in room 1 at this point, so sending
    // the current room would be noticed.
    EXPECT_EQ(r->roomId, 3);  // the room of the chosen step, not always 1
    EXPECT_EQ(r->bet, 1'000'000);
    EXPECT_TRUE(r->paired);
    EXPECT_TRUE(r->raisable);
    EXPECT_TRUE(r->withHelp);
    EXPECT_FALSE(r->isPrivate);
    EXPECT_TRUE(r->isVip);
    // Color2 was pressed above, and the same value must go to the server that tinted the form.
    EXPECT_EQ(r->color, Records::Theme::PINK);
    EXPECT_EQ(r->totalGameCount, 1);
    ASSERT_TRUE(RunUntil([&] { return Toast() == "En az 3 el"; }));
    // The loading view goes up when the request is sent. A refusal brings no scene change that
    // would clear it, so the dialog's own handling has to, or the lobby stays covered.
    EXPECT_TRUE(RunUntil([&] { return !SceneLoad::SceneLoaderManager::Get()->loadingView; }));
    EXPECT_EQ(Scene(), "_SCENE_ROOM");
}

// Steps through the languages in the order Turkish, English, German with the same button, and
// reads texts that are already on screen, so labels made before the change have to follow it.
TEST_F(LobbyE2ETest, ChangingTheLanguageChangesEveryLobbyTextAndIsKept) {
    LogIn();
    EXPECT_EQ(ButtonCaption(Lobby::Ui::Names::kRoomsButton), "SALONLAR");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kOptionsButton));
    ASSERT_TRUE(RunUntil([&] { return world_->Find(Lobby::Ui::Names::kNextLanguageButton) != nullptr; }));
    Shot("options");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kNextLanguageButton));
    // The labels are given two frames to take up the new language before they are read.
    Frames(2);
    EXPECT_EQ(ButtonCaption(Lobby::Ui::Names::kRoomsButton), "ROOMS");
    EXPECT_EQ(ButtonCaption("SettingsTabButton"), "SETTINGS");
    EXPECT_NE(LabelText("OnlineCount").find("players online"), std::string::npos) << LabelText("OnlineCount");
    Shot("options");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kNextLanguageButton));
    Frames(2);
    EXPECT_EQ(ButtonCaption(Lobby::Ui::Names::kRoomsButton), "RÄUME");
    Shot("options");
    ASSERT_TRUE(Press(Lobby::Ui::Names::kCloseOptionsButton));
    // The room scene follows the choice too.
    GoToRooms();
    // This scene is built after the change, unlike the main menu's labels, which were changed
    // while on show.
    EXPECT_EQ(LabelText("Card0/Body/Rounds"), "3  Runde");
    Shot("rooms");
    // Stored in the settings file: a new run reads German.
    world_.reset();
    engine::World again(clock_);
    auto& settings = again.EmplaceService<engine::Settings>(again, dir_ / "settings.json");
    // Language 1 is Turkish, so two presses lead to 3.
    EXPECT_EQ(PlayerPreferences(&settings.store()).GetLanguage(), 3);
}

TEST_F(LobbyE2ETest, FaqListAndComplaintFormTalkToTheRestApi) {
    // The second entry has no content and must still be listed, which makes two.
    rest_.Answer("/api/faq", RestAnswer{200, R"([{"id":1,"title":"Nasıl oynanır?","content":"..."},{"id":2,"title":"Çip nasıl alınır?"}])"});
    // The middle entry has no txt and is dropped: three entries give two options, and the one at
    // index 1 is "Hakaret".
    rest_.Answer("/api/subjects", RestAnswer{200, R"([{"txt":"Hile"},{"other":1},{"txt":"Hakaret"}])"});
    int answers = 0;
    rest_.Answer("/api/complaint/add", [&answers](const okeytest::RestRequest&) {
        // The first complaint is refused and later ones are accepted, so the count tells the posts
        // apart.
        return ++answers == 1 ? RestAnswer{200, R"({"status":false,"message":"Konu seçilmedi"})"}
                              : RestAnswer{200, R"({"status":true,"message":"Şikayetin alındı"})"};
    });
    LogIn();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kOptionsButton));
    ASSERT_TRUE(Press(Lobby::Ui::Names::kFaqTabButton));
    // The rows come with the REST answer some time after the tab opens, so the list is read only
    // once it says it is loaded.
    ASSERT_TRUE(RunUntil([&] {
        auto* f = world_->FindObjectOfType<Lobby::Ui::FaqController>();
        return f && f->loaded;
    }));
    EXPECT_EQ(world_->FindObjectOfType<Lobby::Ui::FaqController>()->faqs.size(), 2u);
    EXPECT_EQ(LabelText("FaqList/FaqRow/Text"), "Nasıl oynanır?");
    auto* dropdown = world_->Find("Subjects")->GetComponent<engine::Dropdown>();
    ASSERT_TRUE(RunUntil([&] { return dropdown->options.size() == 2; }));
    EXPECT_EQ(dropdown->options[1].text, "Hakaret");

    auto* input = world_->Find("ComplaintText")->GetComponent<engine::InputField>();
    input->SetText("Rakip hile yapıyor");
    dropdown->SetValue(1);
    Frames(2);
    Shot("faq");
    // A double press sends once.
    ASSERT_TRUE(Press(Lobby::Ui::Names::kSendComplaintButton));
    // Pressed without the wait in Press, which would hold until the button is usable again and so
    // turn the double press into two separate ones.
    ASSERT_TRUE(Client::PressButton(*world_, Lobby::Ui::Names::kSendComplaintButton));
    ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount("/api/complaint/add") >= 1; }));
    // A refusal shows the server's text and starts no gap.
    ASSERT_TRUE(RunUntil([&] { return Toast() == "Konu seçilmedi"; })) << Toast();
    // Checked once the answer to the first post has been shown, so a second post from the double
    // press would have had time to arrive.
    EXPECT_EQ(rest_.RequestCount("/api/complaint/add"), 1u);
    const auto sent = rest_.Requests();
    // A reference into the copy held by sent, which therefore has to live as long as form is used.
    // The count above makes sure there is a complaint to find; the last return only gives the
    // lambda a result on every path.
    const auto& form = [&]() -> const okeytest::RestRequest& {
        for (auto& r : sent)
            if (r.path == "/api/complaint/add") return r;
        return sent.front();
    }();
    // The option at index 1 is sent as 2.
    EXPECT_EQ(form.Field("title_id"), "2");
    EXPECT_EQ(form.Field("messages"), "Rakip hile yapıyor");
    EXPECT_EQ(form.Field("client_id"), "user-42");
    EXPECT_EQ(form.Field("user_name"), "Misafir 42");
    // The session token from the gateway answer in SetUp, passed on to the REST call.
    EXPECT_EQ(form.Field("t"), "session-token-7");

    // Straight after the refusal: had it started the waiting time, this press would not lead to a
    // second post.
    ASSERT_TRUE(Press(Lobby::Ui::Names::kSendComplaintButton));
    ASSERT_TRUE(RunUntil([&] { return Toast() == "Şikayetin alındı"; })) << Toast();
    // The text is cleared after a complaint that went through, so it can't be sent again by
    // pressing once more.
    EXPECT_EQ(input->text(), "");
    // Within 15 s of a sent complaint the next one waits.
    input->SetText("Bir daha");
    Frames(2);
    ASSERT_TRUE(Press(Lobby::Ui::Names::kSendComplaintButton));
    EXPECT_TRUE(RunUntil([&] { return Toast() == Lobby::Ui::Localize("notification_messageError"); })) << Toast();
    // Still the refused and the accepted post: the third press was turned down in the client and
    // sent nothing.
    EXPECT_EQ(rest_.RequestCount("/api/complaint/add"), 2u);
}

TEST_F(LobbyE2ETest, RateUsIsAskedOncePerRunAndTheRoomShowsTheWaitEstimate) {
    rest_.Answer("/api/rate/check", RestAnswer{200, R"({"showPopup":false})"});
    // This one answer repeats, so the waiting time comes whenever matchmaking is started.
    script_.On(Commands::QUICK_PLAY_1VS1, {{Msg(Commands::QUEUE_TIME, R"({"time":30})")}});
    LogIn();
    // Leaves the menu for the rooms and comes back, twice, so that the menu is entered three times
    // in all.
    for (int visit = 0; visit < 2; ++visit) {
        GoToRooms();
        ASSERT_TRUE(Press(Lobby::Ui::Names::kBackButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
        // The frame may still be on its way to the server.
        EXPECT_TRUE(WaitForSent(Commands::EXIT_ROOM, static_cast<size_t>(visit + 1)));
        // The wait above is content with more than it asked for, so the exact number is checked as
        // well: one EXIT_ROOM for each visit.
        EXPECT_EQ(Sent(Commands::EXIT_ROOM).size(), static_cast<size_t>(visit + 1));
    }
    // The result isn't used on purpose: if no request comes, the count below fails and says so.
    RunUntil([&] { return rest_.RequestCount("/api/rate/check") > 0; });
    // Gives a second request, which must not come, time to show up.
    Frames(30);
    EXPECT_EQ(rest_.RequestCount("/api/rate/check"), 1u);  // the second and third menu visits ask once

    // Matchmaking from the room scene shows the server's estimate too.
    GoToRooms();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kTwoPlayerButton));
    ASSERT_TRUE(RunUntil([&] { return LabelText("BetItem0/Bet") == "1K"; }));
    ASSERT_TRUE(Press("BetItem0"));
    // An estimate of 30 seconds reads 00:30 and stays below a minute as it counts down.
    EXPECT_TRUE(RunUntil([&] { return LabelText("TimeLabel/Text").find("00:") != std::string::npos; }))
        << LabelText("TimeLabel/Text");
}

// In the first session of a user on the device (the user list is stored
// only when the client quits) the table filter the player chooses holds
// across menu visits: the menu writes its defaults only while none is stored.
TEST_F(LobbyE2ETest, TheTableFilterChosenInAFirstSessionIsKeptAcrossMenuVisits) {
    LogIn();
    ASSERT_TRUE(Utils::IsUsersFirstSession());
    // The filter of the latest request, or nothing if none was sent yet. Reading the last one
    // matters, as each visit to the rooms adds a request.
    auto lastFilter = [&] {
        auto sent = Sent(Commands::GET_FILTERED_TABLES);
        return sent.empty() ? std::nullopt : Records::ReadRecord<Records::QuickPlayRequest>(sent.back().body);
    };
    // The second argument of Find takes in hidden objects, so the switch is found on a page that
    // isn't open as well. -9 is no index of the switch and stands for not found.
    auto pairedShown = [&] {
        auto* o = world_->Find("PairedSwitch", true);
        auto* sw = o ? o->GetComponent<Lobby::Ui::SwitchMenu>() : nullptr;
        return sw ? sw->GetCurrentIndex() : -9;
    };
    ASSERT_TRUE(Press(Lobby::Ui::Names::kOptionsButton));
    ASSERT_TRUE(Press("TableFilterTabButton"));
    Frames(2);
    // Position 2 is "any", sent as -1; position 1 chosen below is sent as 1.
    EXPECT_EQ(pairedShown(), 2) << "a first session starts on the defaults";
    // Looked up below PairedSwitch, so an option of the same name in another switch can't be taken
    // for it.
    auto* yes = world_->Find("PairedSwitch")->FindDeep("Option1");
    ASSERT_NE(yes, nullptr);
    yes->GetComponent<engine::Button>()->Press();  // paired tables only
    ASSERT_TRUE(Press(Lobby::Ui::Names::kCloseOptionsButton));

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        // Counted before the visit, so that waiting for one more makes lastFilter read this
        // visit's request and not the one before. The other two values show that only the changed
        // switch moved away from its default.
        const size_t asked = Sent(Commands::GET_FILTERED_TABLES).size();
        GoToRooms();
        ASSERT_TRUE(WaitForSent(Commands::GET_FILTERED_TABLES, asked + 1));
        ASSERT_TRUE(lastFilter());
        EXPECT_EQ(lastFilter()->pair, 1);
        EXPECT_EQ(lastFilter()->raise, -1);
        EXPECT_EQ(lastFilter()->help, 1);
        // Going back through the menu is the point of the loop: that is where the defaults would
        // overwrite the choice. The second round finds out if they did.
        ASSERT_TRUE(Press(Lobby::Ui::Names::kBackButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
    }
    ASSERT_TRUE(Press(Lobby::Ui::Names::kOptionsButton));
    ASSERT_TRUE(Press("TableFilterTabButton"));
    Frames(2);
    EXPECT_EQ(pairedShown(), 1) << "the page shows the stored filter";
}

// A room the server refuses: the three cards show their covers with the
// server's texts (also on arrival, when no table list has filled a card
// yet), the carousel and the create button are off, and for
// NOT_ENOUGH_MONEY the buy buttons lead to the shop. Other codes: no buy
// button for NOT_ENOUGH_LEVEL, the buttons as they were for the rest.
TEST_F(LobbyE2ETest, ARefusedRoomShowsTheCoversWithTheServersTextsAndBuyButtonsThatOpenTheShop) {
    // Used in this order: the first on arrival, then one for each of the three presses on refresh.
    // The order matters for the third: its code leaves the buy buttons as they were, and they were
    // hidden by the refusal for the level.
    script_.On(Commands::ENTER_ROOM,
               {{Msg(Commands::ENTER_ROOM, Failed(Network::GameError::NOT_ENOUGH_MONEY, "Çipin yetmiyor",
                                                  "Bu salon için en az 10.000 çip gerekir."), false)},
                {Msg(Commands::ENTER_ROOM, Failed(Network::GameError::NOT_ENOUGH_LEVEL, "Seviyen yetmiyor",
                                                  "Bu salon 10. seviyeden başlar."), false)},
                {Msg(Commands::ENTER_ROOM, Failed(static_cast<Network::GameError>(40), "Salon kapalı", "Birazdan dene."),
                     false)},
                {Msg(Commands::ENTER_ROOM, R"({"id":1})")}});
    LogIn();
    // Done by hand, because GoToRooms waits for a table on card 0 and none comes while the room is
    // refused.
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRoomsButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
    // True only when the covers of all three cards are visible with this title, so it can be
    // waited on while the cards change one after another.
    auto covered = [&](const std::string& title) {
        for (int i = 0; i < 3; ++i) {
            const std::string card = "Card" + std::to_string(i);
            auto* cover = FindPath(card + "/Cover");
            if (!cover || !cover->activeInHierarchy() || LabelText(card + "/Cover/Title") != title) return false;
        }
        return true;
    };
    // Hidden objects are searched too, but the button counts as shown only when it and its parents
    // are active.
    auto buyShown = [&](int i) {
        auto* b = world_->Find("Card" + std::to_string(i) + "Buy", true);
        return b && b->activeInHierarchy();
    };
    ASSERT_TRUE(RunUntil([&] { return covered("Çipin yetmiyor"); })) << "the covers show on arrival";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LabelText("Card" + std::to_string(i) + "/Cover/Explanation"), "Bu salon için en az 10.000 çip gerekir.");
        EXPECT_TRUE(buyShown(i)) << "card " << i;
    }
    EXPECT_EQ(ButtonCaption("Card0Buy"), "ÇİP AL");
    EXPECT_FALSE(world_->Find(Lobby::Ui::Names::kCreateTableButton)->GetComponent<engine::Button>()->IsInteractable());
    // A refused room isn't asked for its tables.
    EXPECT_TRUE(Sent(Commands::GET_FILTERED_TABLES).empty());
    if (!shotDir_.empty()) {
        // Ends on 1, the language the test began in, so the rest runs the same with and without
        // pictures.
        for (int lang : {2, 3, 1}) {  // the server's texts stay; the buy button follows the language
            LocalizationManager::Get()->ChangeLang(lang);
            Shot("room_refused");
        }
    }

    // The middle card's buy button, tapped, opens the shop.
    ASSERT_NO_FATAL_FAILURE(Tap("Card0Buy"));
    ASSERT_TRUE(RunUntil([&] {
        auto* shop = world_->Find(Store::kShopPanel, true);
        return shop && shop->activeInHierarchy();
    }));
    // Closed again, so the room scene below can be used for the next refusal.
    ASSERT_TRUE(Press(Store::kCloseShopButton));

    // Refused for the level: no buy button; for another code they stay as they were.
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRefreshButton));
    ASSERT_TRUE(RunUntil([&] { return covered("Seviyen yetmiyor"); }));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(buyShown(i)) << "card " << i;
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRefreshButton));
    ASSERT_TRUE(RunUntil([&] { return covered("Salon kapalı"); }));
    // Hidden here because the refusal before hid them, not because of this code; after
    // NOT_ENOUGH_MONEY they would have stayed.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(buyShown(i)) << "card " << i;

    // Let in at last: the covers go and the tables come.
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRefreshButton));
    ASSERT_TRUE(RunUntil([&] { return Card(0) && Card(0)->tableInfo.has_value(); }));
    // The cover's own flag is read, so a cover that is merely out of sight under a hidden card
    // doesn't pass.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(FindPath("Card" + std::to_string(i) + "/Cover")->activeSelf());
    // The button that the refusal switched off has to be switched on again when the room lets the
    // player in.
    EXPECT_TRUE(world_->Find(Lobby::Ui::Names::kCreateTableButton)->GetComponent<engine::Button>()->IsInteractable());
}

TEST_F(LobbyE2ETest, ARoomRefusedAfterAnEmptyTableListStillShowsItsCovers) {
    script_.On(Commands::ENTER_ROOM,
               {{Msg(Commands::ENTER_ROOM, R"({"id":1})")},
                {Msg(Commands::ENTER_ROOM, Failed(Network::GameError::NOT_ENOUGH_MONEY, "Çipin yetmiyor", "En az 10.000 çip."),
                     false)}});
    // An empty list switches the cards themselves off. The covers are children of the cards, so a
    // refusal after it has to switch the cards on again or the covers stay invisible.
    script_.On(Commands::GET_FILTERED_TABLES, {{Msg(Commands::GET_FILTERED_TABLES, "[]")}});
    LogIn();
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRoomsButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
    ASSERT_TRUE(RunUntilSent(Commands::GET_FILTERED_TABLES, 1));
    // The request has been sent, but its answer has no visible sign to wait for, so frames are run
    // until it has been handled.
    Frames(30);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Card(i)->sceneObject().activeSelf()) << "no table: no card";
    ASSERT_TRUE(Press(Lobby::Ui::Names::kRefreshButton));
    ASSERT_TRUE(RunUntil([&] {
        auto* cover = FindPath("Card0/Cover");
        // Active in the hierarchy, not just by its own flag: a cover switched on under a card that
        // is still off would not be seen.
        return cover && cover->activeInHierarchy();
    }));
    for (int i = 0; i < 3; ++i) {
        const std::string card = "Card" + std::to_string(i);
        EXPECT_TRUE(FindPath(card + "/Cover")->activeInHierarchy()) << card;
        EXPECT_EQ(LabelText(card + "/Cover/Explanation"), "En az 10.000 çip.");
        EXPECT_TRUE(world_->Find(card + "Buy", true)->activeInHierarchy()) << card;
    }
}

// Every label on a screen holds its text: one line within its width, or
// wrapped within its height without breaking a word. Reports the labels
// that do not.
std::vector<std::string> Overflowing(engine::World& world) {
    std::vector<std::string> out;
    for (auto* l : world.FindObjectsOfType<engine::Label>()) {
        // Hidden labels aren't judged: a page that isn't open gets its turn when a test opens it.
        if (l->text.empty() || !l->IsActiveAndEnabled()) continue;
        const auto r = l->rectTransform().rect();
        // One more than the number of blanks and line breaks. Double blanks count twice, so the
        // result can be above the true number of words but not below it.
        size_t words = 1;
        for (char ch : l->text) words += ch == ' ' || ch == '\n';
        // More lines than words means that a word was broken: "SALONLAR" on two lines gives 2 > 1.
        // The height and the width may each be over by 1, which leaves room for rounding.
        const bool over = l->wrap ? l->PreferredHeightAt(r.width) > r.height + 1 ||
                                        static_cast<size_t>(l->Measure(r.width).lineCount) > words
                                  : l->preferredWidth() > r.width + 1;
        if (over) out.push_back(l->sceneObject().name() + ": " + l->text);
    }
    return out;
}

TEST_F(LobbyE2ETest, EveryScreenFitsItsTextsInEachLanguage) {
    // Done before the client starts, so its labels are measured with these fonts from the
    // beginning.
    engine::sdl::InstallFontsAndImages();  // the real font metrics
    script_.On(Commands::QUICK_PLAY_1VS1, {{Msg(Commands::QUEUE_TIME, R"({"time":95})")}});
    LogIn(true);
    auto check = [&](const std::string& screen) {
        // Texts and layout get three frames to settle after a press or a change of language before
        // they are measured.
        Frames(3);
        EXPECT_EQ(Overflowing(*world_), std::vector<std::string>{}) << screen;
        Shot(screen);
    };
    // Each round starts and ends in the main menu and closes what it opened, so the next language
    // finds the same state.
    for (int lang : {1, 2, 3}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        LocalizationManager::Get()->ChangeLang(lang);
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
        check("main_menu");
        ASSERT_TRUE(Press(Lobby::Ui::Names::kOptionsButton));
        for (const char* tab : {"MessagesTabButton", "TableFilterTabButton", "SettingsTabButton", "HelpTabButton",
                                Lobby::Ui::Names::kFaqTabButton}) {
            ASSERT_TRUE(Press(tab));
            check(std::string("options_") + tab);
        }
        ASSERT_TRUE(Press(Lobby::Ui::Names::kCloseOptionsButton));
        ASSERT_TRUE(Press(Lobby::Ui::Names::kTwoPlayerButton));
        ASSERT_TRUE(RunUntil([&] { return LabelText("BetItem0/Bet") == "1K"; }));
        check("bet_dialog");
        ASSERT_TRUE(Press("BetItem0"));
        ASSERT_TRUE(RunUntil([&] { return LabelText("TimeLabel/Text").find(':') != std::string::npos; }));
        check("matchmaking");
        // The waiting canvas has to go before the dialog under it can be closed, and both before
        // the rooms are opened.
        ASSERT_TRUE(Press(Lobby::Ui::Names::kCancelMatchButton));
        ASSERT_TRUE(Press("CloseBetButton"));
        GoToRooms();
        check("rooms");
        ASSERT_TRUE(Press(Lobby::Ui::Names::kCreateTableButton));
        ASSERT_TRUE(RunUntil([&] { return world_->Find(Lobby::Ui::Names::kCreateButton) != nullptr; }));
        check("create_table");
        // Changed in the client's own record, without a new login, and shown again so that the
        // dialog takes the branch with the lock. It is set back below, or the next round would
        // find the lock where it waits for the create button.
        Variables::Get().user->isVip = false;
        world_->FindObjectOfType<Lobby::Ui::CreateTableDialog>()->Show();
        check("create_table_locked");
        Variables::Get().user->isVip = true;
        ASSERT_TRUE(Press("CloseCreateTableButton"));
        ASSERT_TRUE(Press(Lobby::Ui::Names::kBackButton));
    }
}

}  // namespace

// --------------------------------------------------------- daily bonus

std::string BonusList(std::vector<Records::DailyBonusTimerMulti::DailyBonusMulti> slots) {
    // Wraps the slots into the body of a timer answer. A slot is its wait in milliseconds, its id,
    // whether it is free, and the chips it gives.
    Records::DailyBonusTimerMulti list;
    list.bonusTimerList = std::move(slots);
    return Records::WriteRecord(list);
}

TEST_F(LobbyE2ETest, DailyBonusCountsDownClaimsAndRollsTheChips) {
    // First a wait of 5 s (the chest counts it down), then both slots are due.
    script_.On(Commands::DAILY_BONUS_TIMER_MULTI,
               {{Msg(Commands::DAILY_BONUS_TIMER_MULTI, BonusList({{5000, 1, true, 12500}, {3'661'000, 2, false, 500}}))},
                {Msg(Commands::DAILY_BONUS_TIMER_MULTI, BonusList({{0, 1, true, 12500}, {0, 2, false, 500}}))}});
    // 12,500,000,000 + 12,500 = 12,500,012,500, the sum that the money has to show after the
    // claim.
    script_.On(Commands::CLAIM_AWARD_MULTI,
               {{Msg(Commands::CLAIM_AWARD_MULTI, R"({"type":0,"amount":12500,"finalMoney":12500012500})")}});
    LogIn();
    auto* chest = Store::DailyBonus::instance();
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(RunUntil([&] { return chest->rows.size() == 2; }));
    // A second of the five has to pass, which shows that the chest counts by itself and doesn't
    // just print what it was sent.
    ASSERT_TRUE(RunUntil([&] { return LabelText("DailyBonus/TimerWindow/Timer") == "00:00:04"; }));
    EXPECT_EQ(LabelText("DailyBonus/ClaimImage/Text"), "BONUS");
    EXPECT_EQ(chest->rows[0].Get()->money.Get()->text, "12500");
    EXPECT_EQ(chest->rows[1].Get()->time.Get()->text, "01:01:01") << "a hidden row shows its wait";
    Shot("daily_bonus_waiting");

    // At 0 the chest asks for the list again; now both slots can be claimed.
    const size_t asked = Sent(Commands::DAILY_BONUS_TIMER_MULTI).size();
    ASSERT_TRUE(RunUntilSent(Commands::DAILY_BONUS_TIMER_MULTI, asked + 1));
    ASSERT_TRUE(RunUntil([&] { return LabelText("DailyBonus/ClaimImage/Text") == "TOPLA"; }));
    // Fetched after the second list has been taken in, so they are the rows as they stand now.
    auto* row0 = chest->rows[0].Get();
    auto* row1 = chest->rows[1].Get();
    ASSERT_TRUE(RunUntil([&] { return row0->ShownButton() == Store::DailyBonusItemMulti::kClaim; }));
    // The second slot isn't free: it offers to watch first and to claim only after that.
    EXPECT_EQ(row1->ShownButton(), Store::DailyBonusItemMulti::kWatch);
    ASSERT_TRUE(Client::PressButton(*world_, "DailyBonus"));  // the chest opens the dialog
    EXPECT_TRUE(chest->DailyBonusDialog.Get()->activeSelf());
    row1->Buttons[Store::DailyBonusItemMulti::kWatch].Get()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(row1->ShownButton(), Store::DailyBonusItemMulti::kClaim);
    Shot("daily_bonus_rows");

    row0->Buttons[Store::DailyBonusItemMulti::kClaim].Get()->GetComponent<engine::Button>()->Press();
    // -1 means that no button is shown. The row drops its button at the press and not at the
    // answer, so a slot can't be claimed twice while the answer is on its way.
    EXPECT_EQ(row0->ShownButton(), -1);
    ASSERT_TRUE(RunUntilSent(Commands::CLAIM_AWARD_MULTI, 1));
    const auto claim = nlohmann::json::parse(Sent(Commands::CLAIM_AWARD_MULTI)[0].body);
    // The id of the slot from the list, not its position, which would be 0.
    EXPECT_EQ(claim.value("bonusId", -1), 1);
    EXPECT_EQ(claim.value("type", -1), 0);
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().user->money == 12'500'012'500LL; }));
    EXPECT_EQ(LabelText("DailyBonus/ClaimText"), "+" + Utils::FormatMoney(12500));
    // The list is asked for again two seconds after the claim.
    const size_t before = Sent(Commands::DAILY_BONUS_TIMER_MULTI).size();
    ASSERT_TRUE(RunUntilSent(Commands::DAILY_BONUS_TIMER_MULTI, before + 1));
}

// -------------------------------------------------------------- jackpot

TEST_F(LobbyE2ETest, JackpotWinDialogAndInformationDialog) {
    LogIn();
    EXPECT_EQ(AppEvents("hit_jackpot"), 0u);
    // Sent without a request, as the jackpot comes when the server decides. The pot is sent first
    // at 777,000, so its drop to 0 further down can be told from a pot that was never filled.
    game_.SendFrames(0, {Msg(Commands::JACKPOT_INFO, R"({"value":777000,"cap":1000000,"isReady":true})"),
                         Msg(Commands::JACKPOT_WIN, R"({"message":"","amount":1234567})")});
    ASSERT_TRUE(RunUntil([&] { return world_->Find("JackpotWinDialog") != nullptr; }));
    auto* win = world_->Find("JackpotWinDialog")->GetComponent<Store::JackpotWin>();
    ASSERT_NE(win, nullptr);
    Frames(2);
    EXPECT_EQ(win->amountText.Get()->text, Utils::FormatMoney(1234567));
    EXPECT_EQ(AppEvents("hit_jackpot"), 1u) << "the user's own jackpot, at the analytics sink";
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().jackpot && Variables::Get().jackpot->value == 0; }))
        << "the pot drops to 0 at once";
    Shot("jackpot_win");
    // It closes itself after 4 s and its 0.7 s closing, not before.
    Frames(4 * 60 - (shotDir_.empty() ? 0 : 40));  // a picture takes 40 frames
    EXPECT_NE(world_->Find("JackpotWinDialog"), nullptr);
    Frames(60);
    EXPECT_EQ(world_->Find("JackpotWinDialog"), nullptr);

    // The rooms' pot opens the information dialog; its close shrinks and hides it.
    GoToRooms();
    ASSERT_TRUE(Press("Jackpot"));
    auto* info = world_->Find("JackPotInfoDialog");
    ASSERT_NE(info, nullptr);
    // Lets the opening movement finish, so that the scale is read at its end value of 1.
    Frames(40);
    EXPECT_NEAR(info->GetComponent<Store::JackPotInfoDialog>()->dialog.Get()->localScale().x, 1.f, 0.01f);
    Shot("jackpot_info");
    info->FindDeep("CloseButton")->GetComponent<engine::Button>()->Press();
    Frames(30);
    EXPECT_FALSE(info->activeSelf());
}

// -------------------------------------------------------------- loyalty

TEST_F(LobbyE2ETest, LoyaltyPanelShowsTheStreakAndCreditsOnlySuccessfulClaims) {
    // The index counts from 0: index 2 is the third day, worth 300, and days 0, 1 and 2 count as
    // reached.
    rest_.Answer("/api/dailyAward/status",
                 RestAnswer{200, R"({"awards":[100,200,300,400,500,600,1000],"status":true,"index":2})"});
    LogIn();
    auto* panel = Store::LoyaltyPanel::instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(RunUntil([&] { return panel->_panel.Get()->activeSelf(); }));
    EXPECT_EQ(panel->_collectButtonValueText.Get()->text, "300");
    EXPECT_EQ(panel->_nameText.Get()->text, "Misafir 42") << "no first name: the name";
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(panel->_loyaltyItemControllers[i].Get()->Reached(), i <= 2) << "day " << i;
    }
    EXPECT_EQ(panel->_loyaltyItemControllers[5].Get()->_goldValueText.Get()->text, "600");
    Shot("loyalty_panel");

    // Each claim answer: the chips it may add to the money.
    struct Case {
        const char* answer;
        int64_t credited;
    } cases[] = {
        {R"({"success":true,"_money":300})", 300},
        {R"({"success":true,"_money":5000000000})", 5'000'000'000LL},  // beyond 32 bits
        {R"({"success":false,"error":"claimed","_money":300})", 0},    // refused
        {R"({"_money":300})", 0},                                      // no success key
        {R"({"success":true,"_money":"lots"})", 0},                    // wrong type
        {"not json", 0},
    };
    // The panel closes with each claim, so this status opens it again for every case without
    // asking the REST API.
    const Records::DailyBonusResponse due{{100, 200, 300}, true, 1};
    for (const auto& c : cases) {
        rest_.Answer("/api/dailyAward/claim", RestAnswer{200, c.answer});
        Loyalty::LoyaltyController::instance().Enable(due);
        ASSERT_TRUE(panel->_panel.Get()->activeSelf());
        // Taken anew for each case, because the cases credited before have raised the money.
        const int64_t before = Variables::Get().user->money;
        const size_t claims = rest_.RequestCount("/api/dailyAward/claim");
        panel->_collectButton.Get()->Press();
        // The panel closes at the press, before any answer, so a refused claim closes it as well.
        EXPECT_FALSE(panel->_panel.Get()->activeSelf());
        ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount("/api/dailyAward/claim") > claims; })) << c.answer;
        // The condition is never true, so this runs the full 0.3 s. Cases that credit nothing need
        // that time, or a wrong credit would come after the check.
        RunUntil([] { return false; }, 0.3);  // lets the answer arrive and be read
        if (c.credited) {
            ASSERT_TRUE(RunUntil([&] { return Variables::Get().user->money == before + c.credited; }));
        }
        EXPECT_EQ(Variables::Get().user->money, before + c.credited) << c.answer;
    }

    // A day outside the awards shows no panel.
    Loyalty::LoyaltyController::instance().Enable({{100}, true, 4});
    EXPECT_FALSE(panel->_panel.Get()->activeSelf());
}

// ------------------------------------------------------ promotion codes

TEST_F(LobbyE2ETest, PromotionCodeRedeemedAndRefused) {
    LogIn();
    struct Case {
        const char* typed;
        const char* answer;   // nullptr: no request is expected
        const char* message;  // the dialog's message line afterwards
        bool closes;
        const char* toast;    // "" for none
    } cases[] = {
        {"", nullptr, Store::FizzoDialog::kMissingCode, false, ""},
        {"abc12", R"({"success":false,"error":"Kod geçersiz"})", "Kod geçersiz", false, ""},
        {"abc12", R"({"success":false})", "", false, ""},         // refusal without a reason
        {"abc12", R"({"success":"yes","error":"x"})", "x", false, ""},  // not a boolean: no success
        {"abc12", "[1,2]", "", false, ""},                      // not an object
        {"abc12", R"({"success":true,"error":"null"})", "", true, ""},
        {"iyi12", R"({"success":true,"error":"1000 çip kazandın"})", "", true, "1000 çip kazandın"},
    };
    // The total of requests expected so far. The row without a code doesn't raise it, and the
    // check after the loop shows that no row sent more than its one.
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " -> " + (c.answer ? c.answer : "(none)"));
        if (c.answer) rest_.Answer("/api/fizzo/redeemcode", RestAnswer{200, c.answer});
        auto* canvas = world_->Find("DialogCanvas");
        ASSERT_NE(canvas, nullptr);
        // A new dialog for each row, so no message or text is left over from the row before.
        auto* o = engine::Resources::Instantiate(Store::FizzoDialog::kTemplate, canvas);
        ASSERT_NE(o, nullptr);
        auto* d = o->GetComponent<Store::FizzoDialog>();
        d->Show();
        d->codeField.Get()->SetText(c.typed);
        EXPECT_EQ(d->codeField.Get()->text(), Store::FizzoDialog::ToUpperAscii(c.typed));
        // The dialog may close and be destroyed after the press, so from here on it is reached
        // only through the handle, which is empty once it is gone.
        const auto handle = d->HandleAs<Store::FizzoDialog>();
        o->FindDeep("SendButton")->GetComponent<engine::Button>()->Press();
        // The field is cleared on sending, whatever the answer turns out to be.
        EXPECT_EQ(d->codeField.Get()->text(), "");
        if (c.answer) {
            ++requests;
            ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount("/api/fizzo/redeemcode") >= requests; }));
            const auto sent = rest_.LastRequestTo("/api/fizzo/redeemcode");
            // The code goes out in capitals: "abc12" is sent as c=ABC12.
            EXPECT_NE(sent.body.find("c=" + Store::FizzoDialog::ToUpperAscii(c.typed)), std::string::npos) << sent.body;
        }
        // Rows that close get up to 3 s for it. The others wait their 0.3 s in full, in which the
        // message has to arrive and the dialog must not close.
        RunUntil([&] { return !handle.Get(); }, c.closes ? 3 : 0.3);
        EXPECT_EQ(!handle.Get(), c.closes);
        if (auto* live = handle.Get()) {
            EXPECT_EQ(live->responseMessage.Get()->text, c.message);
            // A dialog left open is taken away by hand, so it can't cover the next one.
            world_->Destroy(live->sceneObject());
        }
        if (*c.toast) {
            EXPECT_TRUE(RunUntil([&] { return Toast() == c.toast; }));
        }
    }
    EXPECT_EQ(rest_.RequestCount("/api/fizzo/redeemcode"), requests);
    EXPECT_EQ(Store::FizzoDialog::ToUpperAscii("istanbul çiğ"), "ISTANBUL çIğ") << "ASCII rule: no dotted capital I";
}

TEST_F(LobbyE2ETest, DailyBonusHostileListsAndClaimsLeaveTheMenuAsItWas) {
    // One valid slot as the state to be kept. Its wait of 60 s is far longer than the test, so the
    // chest doesn't ask for a new list in between.
    script_.On(Commands::DAILY_BONUS_TIMER_MULTI,
               {{Msg(Commands::DAILY_BONUS_TIMER_MULTI, BonusList({{60'000, 1, true, 100}}))}});
    LogIn();
    auto* chest = Store::DailyBonus::instance();
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(RunUntil([&] { return chest->rows.size() == 1; }));
    const int64_t money = Variables::Get().user->money;
    const char* lists[] = {
        R"({})",                                                       // no list
        R"({"bonusTimerList":[]})",                                    // empty list
        R"({"bonusTimerList":"many"})",                                // wrong type
        R"({"bonusTimerList":[{"t":"soon","id":1,"free":true,"value":5}]})",
        R"({"bonusTimerList":[{"t":1,"id":1,"free":true,"value":99999999999}]})",  // beyond the slot's range
        "not json",
    };
    // Sent one after another without a check between them: if any of them were taken in, the rows
    // or their texts at the end would differ.
    for (const char* body : lists) game_.SendFrame(0, Msg(Commands::DAILY_BONUS_TIMER_MULTI, body));
    const char* claims[] = {
        R"({"type":0})",                                 // no amounts: would set the money to 0
        R"({"type":0,"amount":-500,"finalMoney":10})",   // negative claim
        R"({"type":0,"amount":500,"finalMoney":10})",    // less money than the claim itself
        R"({"type":5,"amount":100,"finalMoney":1})",     // not a daily-bonus claim
        R"({"type":0,"amount":"x","finalMoney":1})",
    };
    for (const char* body : claims) game_.SendFrame(0, Msg(Commands::CLAIM_AWARD_MULTI, body));
    // Nothing is expected to change, so there is nothing to wait for; the frames and the 0.3 s
    // give the messages time to arrive and do their harm.
    Frames(60);
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
    // The row count alone would miss a list that replaced the slot by another, so its id and its
    // chips are checked too.
    EXPECT_EQ(chest->rows.size(), 1u);
    EXPECT_EQ(chest->rows[0].Get()->id, 1);
    EXPECT_EQ(chest->rows[0].Get()->money.Get()->text, "100");
    EXPECT_EQ(Variables::Get().user->money, money);
}

// The main menu schedules a reminder for each coming daily bonus far
// enough from the one before, on the device's local notifications, after
// cancelling the ones it scheduled before.
TEST_F(LobbyE2ETest, DailyBonusTimesScheduleTheirRemindersOnTheDevice) {
    // Of the five times two become reminders. 0 is due already and 200,000 ms is too close;
    // 400,000 is far enough. 2,300,000 is 1,900,000 after that and is taken; 2,400,000 is only
    // 100,000 later and is left out.
    script_.On(Commands::DAILY_BONUS_TIMER_MULTI,
               {{Msg(Commands::DAILY_BONUS_TIMER_MULTI,
                     BonusList({{0, 1, true, 100}, {200'000, 2, true, 100}, {400'000, 3, true, 100},
                                {2'300'000, 4, true, 100}, {2'400'000, 5, true, 100}}))}});
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return notifications_->scheduled().size() == 2; }));
    const auto scheduled = notifications_->scheduled();
    const int64_t delays[] = {400'000, 2'300'000};
    for (size_t i = 0; i < 2; ++i) {
        const auto& n = scheduled[i].n;
        EXPECT_EQ(n.delayMs, delays[i]);
        EXPECT_EQ(n.title, "101 Vyrso");
        EXPECT_EQ(n.text, "Bonusun Hazır! Zaman Kaybetmeden Oyuna Başla!");
        EXPECT_EQ(n.smallIcon, "clock");
        EXPECT_EQ(n.smallIconColor, "#0000FF");
        EXPECT_FALSE(n.silent);
    }
    // Cancelled once even though nothing had been scheduled in this run: the step belongs to each
    // list that is handled.
    EXPECT_EQ(notifications_->cancels(), 1) << "the earlier ones go first";

    // A new list replaces them.
    SendFromServer(Commands::DAILY_BONUS_TIMER_MULTI, BonusList({{600'000, 1, true, 100}}));
    // The second cancel marks that the new list was handled. The list of scheduled reminders then
    // has to hold only the new one, 600,000 ms away, and neither of the two from before.
    ASSERT_TRUE(RunUntil([&] { return notifications_->cancels() == 2; }));
    ASSERT_EQ(notifications_->scheduled().size(), 1u);
    EXPECT_EQ(notifications_->scheduled()[0].n.delayMs, 600'000);
}
