// The social features end to end on loopback: the client logs in as a guest
// against the REST fake and the scripted game server, and two users' worth of
// social traffic flows through the real connection, dispatcher and bus: a
// friend comes online and writes, the chat button's badge counts it and
// opening the conversation clears it, the reply goes out, a friend request
// is accepted, a block removes the friend; the global chat shows its history
// and live lines and a tap on a bubble asks for that player's profile; at the
// table the level gate, the quick messages and the 3-second cool-down hold
// on the manual clock.
//
// The server's side of each conversation is data (ServerSays), so further
// tests can reuse it.

#include <chrono>
#include <filesystem>
#include <fstream>

#include <thread>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/services/table_services.hpp"
#include "core/util/table_lookup.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/rich_text.hpp"
#include "platform/platform.hpp"
#include "social/chat_drawer.hpp"
#include "social/friends_list.hpp"
#include "social/global_chat.hpp"
#include "social/private_chat_room.hpp"
#include "social/table_chat.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using Network::Commands;
using okeytest::FakeGameServer;
using okeytest::RestAnswer;

constexpr const char* kSalt = "5b2f9c1e-3a7d-4e6b-8c0f-1d2e3f4a5b6c";

class FakeDevice final : public platform::DeviceFacts {
public:
    platform::RuntimePlatform Platform() const override { return platform::RuntimePlatform::Android; }
    std::string DeviceUniqueIdentifier() override { return "0123456789abcdef0123456789abcdef"; }
    platform::SystemLanguage Language() const override { return platform::SystemLanguage::Turkish; }
    std::string AppVersion() const override { return "1.13.0"; }
    void OpenStorePage(std::string_view) override {}
};

// One server message of a scripted conversation.
struct ServerSays {
    Commands cmd;
    std::string body;
};

const std::vector<ServerSays> kFriendsOfUser42 = {
    {Commands::GET_FRIENDS,
     R"({"count":2,"start":0,"friendsList":[)"
     R"({"id":"f-ayse","name":"Ayşe","money":1500,"room_id":-1,"badge_id":-1},)"
     R"({"id":"f-bora","name":"<color=red>Bora</color>","money":25000,"room_id":-1,"badge_id":-1}]})"},
};
const std::vector<ServerSays> kAyseComesOnlineAndWrites = {
    {Commands::FRIEND_ONLINE, "f-ayse"},
    {Commands::PRIVATE_CHAT, R"({"user_id":"f-ayse","message":"Selam, oyun var mı?"})"},
};
const std::vector<ServerSays> kFriendRequestFromRiza = {
    {Commands::ADD_FRIEND_REQUEST, R"({"userId":"f-riza","name":"Rıza"})"},
};
const std::vector<ServerSays> kAyseBlockedAndRemoved = {
    {Commands::BLOCK_USER, "f-ayse"},
    {Commands::REMOVE_FRIEND, "f-ayse"},
};
const std::vector<ServerSays> kGlobalHistoryAndLiveLine = {
    {Commands::GLOBAL_CHAT_LATEST,
     R"({"messages":[{"id":"p-1","message":"herkese selam","name":"Pınar","badgeID":-1,"picURL":""},)"
     R"({"id":"user-42","message":"benim eski satırım","name":"","badgeID":-1,"picURL":""}]})"},
    {Commands::GLOBAL_CHAT_MESSAGE, R"({"id":"p-2","message":"yeni satır","name":"Pelin","badgeID":0,"picURL":""})"},
};

class SocialE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("okey_social_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::Platform::SetDevice(std::make_shared<FakeDevice>());
        Utils::Reset();
        Variables::Reset();
        engine::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.totalTimeoutMs = 3000;
        Utils::SetRestOptions(o);
    }
    void TearDown() override {
        TableLookup::SetTableView(nullptr);
        Game::TableServices::SetInstance(nullptr);
        world_.reset();
        Network::SocketController::getInstance().DisconnectFromGame();
        Network::SocketController::getInstance().SetConnectedGame(std::nullopt);
        platform::Platform::Reset();
        Utils::Reset();
        Variables::Reset();
        fs::remove_all(dir_);
    }

    // Logs in as user-42 (at `level`) and waits for the main menu.
    void LogIn(int level) {
        Records::Gateway g;
        g.success = true;
        g.token = "session-token-1";
        g.host = "127.0.0.1";
        g.port = game_.port();
        rest_.Answer("/api/auth/", RestAnswer{200, Records::WriteRecord(g)});
        game_.SetFrameHandler([level](FakeGameServer& server, size_t client, const okeytest::ClientFrame& f) {
            if (f.keepAlive || f.cmd != 0) return;
            Records::AuthorizeResponse a;
            a.user.id = "user-42";
            a.user.name = "Misafir 42";
            a.user.level = level;
            server.SendFrame(client, FakeGameServer::Message(Commands::AUTHORIZE, Records::WriteRecord(a)));
        });
        const fs::path config = dir_ / "client.json";
        std::ofstream(config) << R"({"BASE_DOMAIN": ")" << rest_.BaseUrl() << R"(", "SECRET_KEY": ")" << kSalt
                              << R"(", "APP_ID_IOS": "1", "APP_ID_ANDROID": "test", "PRIVACY_POLICY": "http://127.0.0.1/p"})";
        Client::StartOptions options;
        options.configPath = config.string();
        options.networkClock = clock_;
        ASSERT_TRUE(Client::Initialize(options));
        world_ = std::make_unique<engine::World>(clock_);
        world_->EmplaceService<engine::Settings>(*world_, dir_ / "settings.json");
        Client::RegisterScenes(*world_);
        world_->LoadScene(0);
        Frame();
        ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
        ASSERT_TRUE(RunUntil([&] { return world_->activeScene().name == "_SCENE_MAINMENU"; }));
        ASSERT_TRUE(RunUntil([&] { return Drawer() != nullptr; }));
    }

    void Frame() {
        world_->Step(1.f / 60.f);
        clock_->Advance(16);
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
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Say(const std::vector<ServerSays>& script) {
        for (const auto& s : script) ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(s.cmd, s.body)));
    }

    // The client's frames of one command.
    std::vector<okeytest::ClientFrame> Sent(Commands cmd) const {
        std::vector<okeytest::ClientFrame> out;
        for (const auto& f : game_.Frames(0))
            if (!f.keepAlive && f.cmd == static_cast<int>(cmd)) out.push_back(f);
        return out;
    }
    // Waits in real time for frames the client has already written, without
    // stepping the world: on a loaded machine the I/O may take many frames'
    // worth of time, which must not run the client's cool-downs down.
    bool WaitSent(Commands cmd, size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Sent(cmd).size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Sent(cmd).size() >= count;
    }

    Chat::PrivateChatFriendsDialog* Drawer() const { return Chat::PrivateChatFriendsDialog::instance(); }
    // Presses the named button under `root`.
    bool Press(engine::SceneObject& root, std::string_view name) {
        auto* o = root.FindDeep(name, false);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->IsInteractable()) return false;
        b->Press();
        return true;
    }
    std::string ChatBadge() const {
        auto* button = world_->Find("ChatButton");
        auto* badge = button ? button->GetChild(0) : nullptr;
        return badge && badge->activeSelf() ? badge->GetComponentInChildren<engine::Label>(true)->text : "";
    }
    Chat::FriendRow* RowOf(const std::string& id) {
        for (auto* r : Drawer()->friendsListAdapter->Rows())
            if (r->friendID == id) return r;
        return nullptr;
    }

    fs::path dir_;
    okeytest::FakeRestApi rest_;
    FakeGameServer game_;
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
};

TEST_F(SocialE2ETest, FriendWritesBadgeCountsConversationClearsRequestAcceptedBlockRemoves) {
    LogIn(/*level=*/10);
    ASSERT_TRUE(WaitSent(Commands::GET_FRIENDS, 1));
    Say(kFriendsOfUser42);
    ASSERT_TRUE(RunUntil([&] { return Drawer()->store().HasFriendsList(); }));
    ASSERT_TRUE(WaitSent(Commands::GET_ONLINE_FRIENDS, 1));

    Say(kAyseComesOnlineAndWrites);
    ASSERT_TRUE(RunUntil([&] { return ChatBadge() == "1"; })) << ChatBadge();
    EXPECT_TRUE(Drawer()->store().IsOnline("f-ayse"));

    // Open the drawer, go to the friends: Ayşe first (online) with her count.
    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(WaitSent(Commands::REGISTER_GLOBAL_CHAT, 1));  // it opens on the global chat outside the table
    auto& drawer = Drawer()->sceneObject();
    ASSERT_TRUE(Press(drawer, "FriendsTab"));
    ASSERT_TRUE(WaitSent(Commands::UNREGISTER_GLOBAL_CHAT, 1));
    ASSERT_TRUE(RunUntil([&] { return RowOf("f-ayse") && RowOf("f-bora"); }));
    EXPECT_EQ(Drawer()->friendsListAdapter->Rows()[0]->friendID, "f-ayse");
    EXPECT_EQ(RowOf("f-ayse")->numberOfNotificationsText->text, "1");
    EXPECT_EQ(engine::StripRichText(RowOf("f-bora")->friendNameText->text), "<color=red>Bora</color>");

    ASSERT_TRUE(Press(RowOf("f-ayse")->sceneObject(), "ChatWithFriendButton"));
    RunFrames(2);
    auto& room = *Drawer()->privateChatRoom;
    EXPECT_TRUE(room.sceneObject().activeInHierarchy());
    EXPECT_EQ(room.BubbleCount(), 1);
    EXPECT_EQ(ChatBadge(), "");

    // The reply goes out as PRIVATE_CHAT to Ayşe.
    room.chatMessageInputField->SetText("Var, gel!");
    ASSERT_TRUE(Press(room.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitSent(Commands::PRIVATE_CHAT, 1));
    auto reply = Records::ReadRecord<Records::FriendChatMessage>(Sent(Commands::PRIVATE_CHAT)[0].body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->user_id, "f-ayse");
    EXPECT_EQ(reply->message, "Var, gel!");
    EXPECT_EQ(Sent(Commands::PRIVATE_CHAT)[0].type, static_cast<int>(Network::RequestType::SOCIAL_MESSAGE));

    // A friend request arrives and is accepted.
    const size_t onlineAsks = Sent(Commands::GET_ONLINE_FRIENDS).size();
    Say(kFriendRequestFromRiza);
    ::FriendAcceptRejectDialog* request = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        auto all = world_->FindObjectsOfType<::FriendAcceptRejectDialog>(false);
        request = all.empty() ? nullptr : all[0];
        return request != nullptr;
    }));
    RunFrames(30);
    ASSERT_TRUE(Press(request->sceneObject(), "AcceptButton"));
    ASSERT_TRUE(WaitSent(Commands::ADD_FRIEND_RESPONSE, 1));
    auto answer = Records::ReadRecord<Records::AddFriendResponse>(Sent(Commands::ADD_FRIEND_RESPONSE)[0].body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->userId, "f-riza");
    EXPECT_TRUE(answer->result);
    EXPECT_TRUE(WaitSent(Commands::GET_ONLINE_FRIENDS, onlineAsks + 1));

    // Blocking Ayşe from the conversation: the server confirms and removes her.
    ASSERT_TRUE(Press(room.sceneObject(), "BlockFriendButton"));
    ASSERT_TRUE(WaitSent(Commands::BLOCK_USER, 1));
    EXPECT_EQ(Sent(Commands::BLOCK_USER)[0].body, "f-ayse");
    Say(kAyseBlockedAndRemoved);
    ASSERT_TRUE(RunUntil([&] { return !Drawer()->store().FindFriend("f-ayse"); }));
    EXPECT_TRUE(room.isBlocked);
    room.closePrivateChatRoom();
    ASSERT_TRUE(RunUntil([&] { return RowOf("f-bora") && !RowOf("f-ayse"); }));
}

TEST_F(SocialE2ETest, GlobalChatShowsHistoryAndLiveLinesAndABubbleOpensAProfile) {
    LogIn(/*level=*/10);
    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(WaitSent(Commands::GLOBAL_CHAT_LATEST, 1));
    Say(kGlobalHistoryAndLiveLine);
    auto& g = *Drawer()->globalChatControllerAdapter;
    ASSERT_TRUE(RunUntil([&] { return g.BubbleCount() == 3; })) << g.BubbleCount();
    EXPECT_EQ(g.container->GetChild(1)->name(), "BlueBubble");  // the user's own line from the history

    // Tapping another player's bubble asks for the profile; the own does nothing.
    g.container->GetChild(2)->GetComponent<engine::Button>()->Press();
    g.container->GetChild(1)->GetComponent<Chat::GlobalChatMessageBubble>()->OnProfileClick();
    ASSERT_TRUE(WaitSent(Commands::USER_PROFILE, 1));
    RunFrames(10);
    ASSERT_EQ(Sent(Commands::USER_PROFILE).size(), 1u);
    EXPECT_EQ(Sent(Commands::USER_PROFILE)[0].body, "p-2");

    // Sending: one line, then nothing during the cool-down, then again.
    g._messageInputField->SetText("merhaba");
    ASSERT_TRUE(Press(g.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitSent(Commands::GLOBAL_CHAT_MESSAGE, 1));
    EXPECT_EQ(Sent(Commands::GLOBAL_CHAT_MESSAGE)[0].body, "merhaba");
    EXPECT_FALSE(g.chatButton->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return g.chatButton->IsInteractable(); }));
    g._messageInputField->SetText("tekrar");
    ASSERT_TRUE(Press(g.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitSent(Commands::GLOBAL_CHAT_MESSAGE, 2));
}

class TableHere final : public Game::TableServices {
public:
    bool HasTableFacade() const override { return true; }
};

// The user at side 0 of a classic table with two more players.
class AtTable final : public TableLookup::ITableView {
public:
    AtTable() {
        players_[0].id = "user-42";
        players_[1].id = "p-east";
    }
    TableLookup::Mode GetMode() const override { return TableLookup::Mode::Classic; }
    int GetPlayerSide() const override { return 0; }
    bool PlayerHasSat() const override { return true; }
    std::vector<TableLookup::SeatPlayer> GetPlayers() const override {
        return {{&players_[0], 0, {}}, {&players_[1], 1, {}}, {nullptr, 2, {}}, {nullptr, 3, {}}};
    }
    engine::SceneObject* GetArea(TableLookup::Area) const override { return nullptr; }

private:
    std::array<Records::PlayerResponse, 2> players_;
};

TEST_F(SocialE2ETest, TableChatKeepsTheLevelGateAndTheCoolDown) {
    LogIn(/*level=*/2);
    TableLookup::SetTableView(std::make_shared<AtTable>());
    Game::TableServices::SetInstance(std::make_shared<TableHere>());
    world_->LoadScene(3);
    ASSERT_TRUE(RunUntil([&] { return Drawer()->gamePlayChatAdapter.Get() != nullptr; }));
    Drawer()->Show();
    RunFrames(30);
    ASSERT_EQ(Drawer()->currentTab(), Chat::PrivateChatFriendsDialog::Tab::GameChat);
    auto& view = *Drawer()->gamePlayChatAdapter->dynamicChatController;
    auto& chat = view.sceneObject();

    // Level 2: the typed line is refused with the notice; a quick message goes.
    view._messageInputField->SetText("selam masa");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(RunUntil([&] { return !world_->FindObjectsOfType<::MinimumLevelRequiredDialog>(false).empty(); }));
    ASSERT_TRUE(Press(chat, "HelloButton"));
    ASSERT_TRUE(WaitSent(Commands::CHAT_MESSAGE, 1));
    auto hello = Sent(Commands::CHAT_MESSAGE)[0];
    EXPECT_EQ(hello.type, static_cast<int>(Network::RequestType::CHAT_MESSAGE));
    EXPECT_EQ(hello.body, "Merhaba!");
    EXPECT_FALSE(Press(chat, "ThanksButton"));  // the eight are locked for 2 s

    // Level 5: one typed line, none during the cool-down, one after it.
    Variables::Get().user->level = 5;
    RunFrames(4 * 60 + 5);
    view._messageInputField->SetText("birinci");
    ASSERT_TRUE(Press(chat, "SendButton"));
    view._messageInputField->SetText("ikinci");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(WaitSent(Commands::CHAT_MESSAGE, 2));
    RunFrames(60);
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE).size(), 2u);
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE)[1].body, "birinci");
    RunFrames(3 * 60 + 5);
    view._messageInputField->SetText("üçüncü");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(WaitSent(Commands::CHAT_MESSAGE, 3));
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE)[2].body, "üçüncü");

    // The server relays another player's line: a bubble in the open view.
    const int before = view.BubbleCount();
    Say({{Commands::CHAT_MESSAGE, R"({"id":"p-east","message":"iyi oyunlar","name":"Doğu"})"}});
    ASSERT_TRUE(RunUntil([&] { return view.BubbleCount() == before + 1; }));
}

}  // namespace
