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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <thread>

#include <gtest/gtest.h>

#include "app/client.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/services/table_services.hpp"
#include "core/util/table_lookup.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/rich_text.hpp"
#include "lobby/options_dialog.hpp"
#include "platform/platform.hpp"
#include "platform/social_login.hpp"
#include "social/chat_drawer.hpp"
#include "social/friends_list.hpp"
#include "social/global_chat.hpp"
#include "social/navigation_drawer.hpp"
#include "social/private_chat_room.hpp"
#include "social/social_common.hpp"
#include "social/table_chat.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using Network::Commands;
using okeytest::FakeGameServer;
using okeytest::RestAnswer;
using okeytest::ServerSays;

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

// The players' pictures the REST fake serves (any web address would do).
std::string PictureFile(const char* name) {
    std::ifstream in(fs::path(OKEY_SOURCE_DIR) / "tests" / "data" / "social" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// Friends with a picture, without one, and with addresses that are no web addresses.
std::vector<ServerSays> FriendsWithPictures(const std::string& pictures) {
    return {{Commands::GET_FRIENDS,
             R"({"count":4,"start":0,"friendsList":[)"
             R"({"id":"f-ayse","name":"Ayşe","money":1500,"room_id":1,"badge_id":-1,"profile_pic":")" + pictures +
                 R"(/ayse.png"},)"
                 R"({"id":"f-bora","name":"Bora","money":25000,"room_id":-1,"badge_id":-1,"profile_pic":""},)"
                 R"({"id":"f-cem","name":"Cem","money":7,"room_id":-1,"badge_id":-1,"profile_pic":"file:///etc/hostname"},)"
                 R"({"id":"f-dora","name":"Dora","money":8,"room_id":-1,"badge_id":-1,"profile_pic":"127.0.0.1/pics/ayse.png"}]})"}};
}
std::vector<ServerSays> GlobalHistoryWithPictures(const std::string& pictures) {
    return {{Commands::GLOBAL_CHAT_LATEST,
             R"({"messages":[{"id":"p-pelin","message":"selam","name":"Pelin","badgeID":-1,"picURL":")" + pictures +
                 R"(/pelin.png"},)"
                 R"({"id":"f-ayse","message":"kim oynuyor?","name":"Ayşe","badgeID":-1,"picURL":")" +
                 pictures + R"(/ayse.png"},)"
                            R"({"id":"p-2","message":"ben","name":"Deniz","badgeID":-1,"picURL":""}]})"}};
}

class SocialE2ETest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        engine::sdl::InstallFontsAndImages();  // the players' pictures are decoded as in the window
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
    }
    void TearDown() override {
        TableLookup::SetTableView(nullptr);
        Game::TableServices::SetInstance(nullptr);
        okeytest::LoopbackClientTest::TearDown();
    }

    // Logs in as user-42 (at `level`) and waits for the main menu.
    void LogIn(int level) {
        AnswerGateway(Gateway("session-token-1"));
        Records::AuthorizeResponse a;
        a.user.id = "user-42";
        a.user.name = "Misafir 42";
        a.user.level = level;
        AnswerAuthorize(Records::WriteRecord(a));
        ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_), /*frames=*/1));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        ASSERT_TRUE(RunUntil([&] { return Drawer() != nullptr; }));
    }

    Chat::PrivateChatFriendsDialog* Drawer() const { return Chat::PrivateChatFriendsDialog::instance(); }
    // How often the analytics sink has `event` of `sdk`.
    size_t Logged(const std::string& event, const std::string& sdk = "app") const {
        return okeytest::EventsLogged(dir_ / "analytics.jsonl", event, sdk);
    }
    std::string ChatBadge() const {
        auto* button = world_->Find("ChatButton");
        auto* badge = button ? button->GetChild(0) : nullptr;
        return badge && badge->activeSelf() ? badge->GetComponentInChildren<engine::Label>(true)->text : "";
    }
    // The message of the OK dialog that is up ("" when none is).
    std::string OkDialogText() const {
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed() && !d->IsDismissing() && d->sceneObject().activeInHierarchy()) return d->messageString;
        return "";
    }
    Chat::FriendRow* RowOf(const std::string& id) {
        for (auto* r : Drawer()->friendsListAdapter->Rows())
            if (r->friendID == id) return r;
        return nullptr;
    }
};

TEST_F(SocialE2ETest, FriendWritesBadgeCountsConversationClearsRequestAcceptedBlockRemoves) {
    LogIn(/*level=*/10);
    ASSERT_TRUE(WaitForSent(Commands::GET_FRIENDS, 1));
    Say(kFriendsOfUser42);
    ASSERT_TRUE(RunUntil([&] { return Drawer()->store().HasFriendsList(); }));
    ASSERT_TRUE(WaitForSent(Commands::GET_ONLINE_FRIENDS, 1));

    Say(kAyseComesOnlineAndWrites);
    ASSERT_TRUE(RunUntil([&] { return ChatBadge() == "1"; })) << ChatBadge();
    EXPECT_TRUE(Drawer()->store().IsOnline("f-ayse"));

    // Open the drawer, go to the friends: Ayşe first (online) with her count.
    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(WaitForSent(Commands::REGISTER_GLOBAL_CHAT, 1));  // it opens on the global chat outside the table
    auto& drawer = Drawer()->sceneObject();
    ASSERT_TRUE(Press(drawer, "FriendsTab"));
    ASSERT_TRUE(WaitForSent(Commands::UNREGISTER_GLOBAL_CHAT, 1));
    ASSERT_TRUE(RunUntil([&] { return RowOf("f-ayse") && RowOf("f-bora"); }));
    EXPECT_EQ(Drawer()->friendsListAdapter->Rows()[0]->friendID, "f-ayse");
    EXPECT_EQ(RowOf("f-ayse")->numberOfNotificationsText->text, "1");
    EXPECT_EQ(engine::StripRichText(RowOf("f-bora")->friendNameText->text), "<color=red>Bora</color>");

    ASSERT_TRUE(Press(RowOf("f-ayse")->sceneObject(), "ChatWithFriendButton"));
    Frames(2);
    auto& room = *Drawer()->privateChatRoom;
    EXPECT_TRUE(room.sceneObject().activeInHierarchy());
    EXPECT_EQ(room.BubbleCount(), 1);
    EXPECT_EQ(ChatBadge(), "");

    // The reply goes out as PRIVATE_CHAT to Ayşe.
    room.chatMessageInputField->SetText("Var, gel!");
    ASSERT_TRUE(Press(room.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitForSent(Commands::PRIVATE_CHAT, 1));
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
    Frames(30);
    ASSERT_TRUE(Press(request->sceneObject(), "AcceptButton"));
    ASSERT_TRUE(WaitForSent(Commands::ADD_FRIEND_RESPONSE, 1));
    auto answer = Records::ReadRecord<Records::AddFriendResponse>(Sent(Commands::ADD_FRIEND_RESPONSE)[0].body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->userId, "f-riza");
    EXPECT_TRUE(answer->result);
    EXPECT_TRUE(WaitForSent(Commands::GET_ONLINE_FRIENDS, onlineAsks + 1));

    // Blocking Ayşe from the conversation: the server confirms and removes her.
    ASSERT_TRUE(Press(room.sceneObject(), "BlockFriendButton"));
    ASSERT_TRUE(WaitForSent(Commands::BLOCK_USER, 1));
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
    ASSERT_TRUE(WaitForSent(Commands::GLOBAL_CHAT_LATEST, 1));
    Say(kGlobalHistoryAndLiveLine);
    auto& g = *Drawer()->globalChatControllerAdapter;
    ASSERT_TRUE(RunUntil([&] { return g.BubbleCount() == 3; })) << g.BubbleCount();
    EXPECT_EQ(g.container->GetChild(1)->name(), "BlueBubble");  // the user's own line from the history

    // Tapping another player's bubble asks for the profile; the own does nothing.
    g.container->GetChild(2)->GetComponent<engine::Button>()->Press();
    g.container->GetChild(1)->GetComponent<Chat::GlobalChatMessageBubble>()->OnProfileClick();
    ASSERT_TRUE(WaitForSent(Commands::USER_PROFILE, 1));
    Frames(10);
    ASSERT_EQ(Sent(Commands::USER_PROFILE).size(), 1u);
    EXPECT_EQ(Sent(Commands::USER_PROFILE)[0].body, "p-2");

    // Sending: one line, then nothing during the cool-down, then again.
    g._messageInputField->SetText("merhaba");
    ASSERT_TRUE(Press(g.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitForSent(Commands::GLOBAL_CHAT_MESSAGE, 1));
    EXPECT_EQ(Sent(Commands::GLOBAL_CHAT_MESSAGE)[0].body, "merhaba");
    EXPECT_FALSE(g.chatButton->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return g.chatButton->IsInteractable(); }));
    g._messageInputField->SetText("tekrar");
    ASSERT_TRUE(Press(g.sceneObject(), "SendButton"));
    ASSERT_TRUE(WaitForSent(Commands::GLOBAL_CHAT_MESSAGE, 2));
}

// Friend rows and global chat bubbles show the players' pictures through
// the picture cache: asked of the picture's address once, shown in every
// row and bubble of that player; a player without a web address keeps the
// default picture.
TEST_F(SocialE2ETest, FriendRowsAndGlobalChatBubblesShowThePlayersPictures) {
    for (const char* name : {"ayse.png", "pelin.png"})
        rest_.Answer(std::string("/pics/") + name, RestAnswer{200, PictureFile(name), "image/png"});
    const std::string pictures = rest_.BaseUrl() + "/pics";
    LogIn(/*level=*/10);
    ASSERT_TRUE(WaitForSent(Commands::GET_FRIENDS, 1));
    Say(FriendsWithPictures(pictures));
    ASSERT_TRUE(RunUntil([&] { return Drawer()->store().HasFriendsList(); }));
    // The picture shown by a ProfileImage, and the one the cache holds for an address.
    auto shown = [](ProfileImage* p) { return p && p->image ? p->image->sprite : engine::SpritePtr{}; };
    auto cached = [&](const std::string& name) {
        auto* entry = Utils::downloadCache().Find(pictures + "/" + name);
        return entry ? entry->sprite : engine::SpritePtr{};
    };
    const auto defaultPicture = Utils::getInstance().defaultProfileImage;

    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "FriendsTab"));
    ASSERT_TRUE(RunUntil([&] {
        auto* row = RowOf("f-ayse");
        return row && cached("ayse.png") && shown(row->friendProfileImage.Get()) == cached("ayse.png");
    }));
    EXPECT_GE(rest_.RequestCount("/pics/ayse.png"), 1u);
    ASSERT_TRUE(RowOf("f-bora") && RowOf("f-cem"));
    EXPECT_NE(shown(RowOf("f-bora")->friendProfileImage.Get()), cached("ayse.png"));
    EXPECT_EQ(shown(RowOf("f-cem")->friendProfileImage.Get()), defaultPicture);
    ASSERT_TRUE(RowOf("f-dora"));
    EXPECT_EQ(shown(RowOf("f-dora")->friendProfileImage.Get()), defaultPicture);

    ASSERT_TRUE(Press(Drawer()->sceneObject(), "GlobalChatTab"));
    ASSERT_TRUE(WaitForSent(Commands::GLOBAL_CHAT_LATEST, 1));
    const size_t ayseAsked = rest_.RequestCount("/pics/ayse.png");
    Say(GlobalHistoryWithPictures(pictures));
    auto& g = *Drawer()->globalChatControllerAdapter;
    ASSERT_TRUE(RunUntil([&] { return g.BubbleCount() == 3; }));
    auto bubble = [&](int i) { return g.container->GetChild(i)->GetComponent<Chat::GlobalChatMessageBubble>(); };
    ASSERT_TRUE(RunUntil([&] { return cached("pelin.png") && shown(bubble(0)->image.Get()) == cached("pelin.png"); }));
    EXPECT_EQ(rest_.RequestCount("/pics/pelin.png"), 1u);
    // Ayşe's picture comes from the cache, not asked again.
    EXPECT_EQ(shown(bubble(1)->image.Get()), cached("ayse.png"));
    EXPECT_EQ(rest_.RequestCount("/pics/ayse.png"), ayseAsked);
    EXPECT_NE(shown(bubble(2)->image.Get()), cached("pelin.png"));
    EXPECT_NE(shown(bubble(2)->image.Get()), cached("ayse.png"));
}

// The friends tab's add-friends panel slides in over the drawer (its two
// buttons locked while it moves), says how to add a friend and offers the
// Facebook login, which on the desktop says what the login screen's button
// says and leaves the session as it is; it slides out by its close button,
// and with the drawer.
TEST_F(SocialE2ETest, TheAddFriendsPanelsFacebookButtonSaysTheLoginIsNotAvailableHere) {
    LogIn(/*level=*/10);
    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "FriendsTab"));
    Frames(30);
    auto& panel = *Drawer()->addFriendsDialog;
    auto& rt = *panel.dialogRectTransform;
    auto& backdrop = *panel.backgroundCanvasGroup;
    auto& close = *panel.sceneObject().FindDeep("CloseAddFriendsButton")->GetComponent<engine::Button>();
    auto shut = [&] {  // off the screen's left edge, its backdrop clear and letting taps through
        return rt.anchoredPosition().x + 0.5f * rt.width() <= 0 && backdrop.alpha == 0 && !backdrop.blocksRaycasts;
    };
    EXPECT_TRUE(shut());

    ASSERT_TRUE(Press(Drawer()->sceneObject(), "AddFriendsButton"));
    Frames(2);
    EXPECT_FALSE(close.IsInteractable());  // moving
    Frames(30);
    EXPECT_TRUE(close.IsInteractable());
    EXPECT_FLOAT_EQ(rt.anchoredPosition().x, 0.5f * rt.width());  // its left edge on the screen's
    EXPECT_FLOAT_EQ(backdrop.alpha, 1.f);
    EXPECT_TRUE(backdrop.blocksRaycasts);
    // Over the drawer: the backdrop right behind the panel, both after the drawer on its canvas.
    auto& canvas = *Drawer()->sceneObject().parent();
    EXPECT_EQ(backdrop.sceneObject().parent(), &canvas);
    EXPECT_GT(backdrop.sceneObject().GetSiblingIndex(), Drawer()->sceneObject().GetSiblingIndex());
    EXPECT_GT(panel.sceneObject().GetSiblingIndex(), backdrop.sceneObject().GetSiblingIndex());

    const size_t logins = rest_.RequestCount("/api/auth/");
    ASSERT_TRUE(Press(panel.sceneObject(), "FacebookLoginButton"));
    ASSERT_TRUE(RunUntil([&] { return !OkDialogText().empty(); }));
    EXPECT_EQ(OkDialogText(), Chat::Lookup("login_facebookNotAvailable"));
    RunFrames(10);
    EXPECT_EQ(rest_.RequestCount("/api/auth/"), logins);
    EXPECT_TRUE(Network::SocketController::getInstance().IsConnected());
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_TRUE(Drawer()->IsOpen());

    ASSERT_TRUE(Press(panel.sceneObject(), "CloseAddFriendsButton"));
    Frames(40);
    EXPECT_TRUE(shut());
    EXPECT_EQ(backdrop.sceneObject().GetSiblingIndex(), 0);  // behind everything of the canvas
    EXPECT_TRUE(close.IsInteractable());

    // Open again, then close the drawer: the panel goes with it.
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "AddFriendsButton"));
    Frames(40);
    ASSERT_FALSE(shut());
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "CloseDrawerButton"));
    Frames(40);
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_TRUE(shut());
}

// Where Facebook login exists, the drawer's button moves the guest session
// to a Facebook login: the connection closes, the connection record of a
// Facebook login is asked for and the new connection authorises.
TEST_F(SocialE2ETest, WithFacebookLoginOnTheDeviceTheDrawersButtonMovesTheSessionToIt) {
    auto facebook = std::make_shared<okeytest::DeviceFacebook>();
    platform::Platform::SetFacebook(facebook);
    LogIn(/*level=*/10);
    ASSERT_EQ(game_.ClientCount(), 1u);
    facebook->loggedIn = true;
    ASSERT_TRUE(Client::PressButton(*world_, "ChatButton"));
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "FriendsTab"));
    ASSERT_TRUE(Press(Drawer()->sceneObject(), "AddFriendsButton"));
    Frames(40);
    EXPECT_EQ(Logged("sign_up", "analytics"), 0u);
    ASSERT_TRUE(Press(Drawer()->addFriendsDialog->sceneObject(), "FacebookLoginButton"));
    EXPECT_EQ(Logged("sign_up", "analytics"), 1u) << "the guest signs up with Facebook, at the analytics sink";
    ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount("/api/auth/") == 2; }));
    const auto login = rest_.LastRequestTo("/api/auth/");
    EXPECT_EQ(login.Field("f"), "1");
    EXPECT_EQ(login.Field("t"), "fb-access-token");
    ASSERT_TRUE(RunUntil([&] { return game_.ClientCount() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return !okeytest::SentFrames(game_, 0, 1).empty(); }));  // AUTHORIZE
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU" && Network::SocketController::getInstance().IsConnected(); }));
    EXPECT_TRUE(Game::GameState::Instance()->IsFacebookUser);
    EXPECT_FALSE(Drawer()->IsOpen());
    EXPECT_TRUE(OkDialogText().empty());
}

// The global chat switched off in an earlier session: the tab shows its
// notice, and the notice's settings entry closes the drawer and opens the
// settings of the scene the player is in.
TEST_F(SocialE2ETest, TheSwitchedOffGlobalChatsSettingsEntryOpensTheSettingsInEveryScene) {
    LogIn(/*level=*/10);
    PlayerPreferences::Get().SaveShowGlobalChat(1);
    // The options window of the lobby scene showing, and whether it shows
    // only its settings page.
    auto optionsOnSettings = [&] {
        auto* o = world_->FindObjectOfType<Lobby::Ui::OptionsDialog>(true);
        if (!o || !o->sceneObject().activeInHierarchy()) return false;
        return o->settings->activeSelf() && !o->messages->activeSelf() && !o->tableFilter->activeSelf() &&
               !o->help->activeSelf();
    };
    // Opens the drawer on the global chat with the chat button named
    // `button`, checks the notice and presses its settings entry.
    auto pressTheNoticesSettings = [&](std::string_view button) {
        ASSERT_TRUE(Client::PressButton(*world_, button)) << button;
        ASSERT_TRUE(Press(Drawer()->sceneObject(), "GlobalChatTab"));
        Frames(30);
        auto& g = *Drawer()->globalChatControllerAdapter;
        ASSERT_TRUE(g.settingIsOffObject->activeSelf());
        EXPECT_FALSE(g._messageInputField->IsInteractable());
        ASSERT_TRUE(Press(g.sceneObject(), "GotoSettingsButton"));
        EXPECT_FALSE(Drawer()->IsOpen());
    };

    ASSERT_FALSE(optionsOnSettings());
    ASSERT_NO_FATAL_FAILURE(pressTheNoticesSettings("ChatButton"));
    EXPECT_TRUE(RunUntil(optionsOnSettings));
    EXPECT_EQ(Scene(), "_SCENE_MAINMENU");
    ASSERT_TRUE(Client::PressButton(*world_, "CloseOptionsButton"));
    Frames(30);

    // The rooms button takes presses 2 s after the login.
    ASSERT_TRUE(RunUntil([&] { return Client::PressButton(*world_, "SelectRoomButton"); }));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
    Frames(30);
    ASSERT_FALSE(optionsOnSettings());
    ASSERT_NO_FATAL_FAILURE(pressTheNoticesSettings("ChatButton"));
    EXPECT_TRUE(RunUntil(optionsOnSettings));
    ASSERT_TRUE(Client::PressButton(*world_, "CloseOptionsButton"));
    Frames(30);

    // A seat: the table scene; its chat button opens the drawer on the table's chat.
    Say({{Commands::SIT_TABLE, R"({"isSuccess":true,"color":0})"}});
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
    Frames(30);
    auto* dialogs = Game::TableDialogs::instance();
    ASSERT_NE(dialogs, nullptr);
    auto& settings = *dialogs->settings;
    ASSERT_FALSE(settings.shown());
    ASSERT_NO_FATAL_FAILURE(pressTheNoticesSettings("TableChatButton"));
    EXPECT_TRUE(settings.shown());
    Frames(30);
    EXPECT_TRUE(settings.sceneObject().GetChild(0)->activeInHierarchy());
    // Nothing was ever asked of the switched-off chat.
    EXPECT_TRUE(Sent(Commands::REGISTER_GLOBAL_CHAT).empty());
    EXPECT_TRUE(Sent(Commands::GLOBAL_CHAT_LATEST).empty());
}

// The drawer's screens in the three languages, written to
// OKEY_SCREENSHOT_DIR when it is set (for review; nothing is compared).
class SocialScreenShots : public SocialE2ETest, public ::testing::WithParamInterface<platform::SystemLanguage> {};

TEST_P(SocialScreenShots, FriendsAddFriendsGlobalChatAndItsSwitchedOffNotice) {
    const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "OKEY_SCREENSHOT_DIR not set";
    device_->language = GetParam();
    for (const char* name : {"ayse.png", "pelin.png"})
        rest_.Answer(std::string("/pics/") + name, RestAnswer{200, PictureFile(name), "image/png"});
    const std::string pictures = rest_.BaseUrl() + "/pics";
    LogIn(/*level=*/10);
    WaitForSent(Commands::GET_FRIENDS, 1);
    Say(FriendsWithPictures(pictures));
    RunUntil([&] { return Drawer()->store().HasFriendsList(); });
    Client::PressButton(*world_, "ChatButton");
    Press(Drawer()->sceneObject(), "FriendsTab");
    RunUntil([&] {
        auto* cached = Utils::downloadCache().Find(pictures + "/ayse.png");
        return cached && RowOf("f-ayse") && RowOf("f-ayse")->friendProfileImage->image->sprite == cached->sprite;
    });
    ShotInLanguage(dir, "drawer_friends");
    Press(Drawer()->sceneObject(), "AddFriendsButton");
    ShotInLanguage(dir, "drawer_add_friends");
    Press(Drawer()->addFriendsDialog->sceneObject(), "CloseAddFriendsButton");
    Frames(40);
    Press(Drawer()->sceneObject(), "GlobalChatTab");
    WaitForSent(Commands::GLOBAL_CHAT_LATEST, 1);
    Say(GlobalHistoryWithPictures(pictures));
    RunUntil([&] { return Drawer()->globalChatControllerAdapter->BubbleCount() == 3; });
    RunFrames(20);
    ShotInLanguage(dir, "drawer_global_chat");
    PlayerPreferences::Get().SaveShowGlobalChat(1);
    Press(Drawer()->sceneObject(), "FriendsTab");
    Press(Drawer()->sceneObject(), "GlobalChatTab");
    ShotInLanguage(dir, "drawer_global_chat_off");
}

INSTANTIATE_TEST_SUITE_P(Languages, SocialScreenShots,
                         ::testing::Values(platform::SystemLanguage::Turkish, platform::SystemLanguage::English,
                                           platform::SystemLanguage::German),
                         okeytest::LanguageName);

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
    Frames(30);
    ASSERT_EQ(Drawer()->currentTab(), Chat::PrivateChatFriendsDialog::Tab::GameChat);
    auto& view = *Drawer()->gamePlayChatAdapter->dynamicChatController;
    auto& chat = view.sceneObject();

    // Level 2: the typed line is refused with the notice; a quick message goes.
    view._messageInputField->SetText("selam masa");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(RunUntil([&] { return !world_->FindObjectsOfType<::MinimumLevelRequiredDialog>(false).empty(); }));
    EXPECT_EQ(Logged("CHAT_USAGE_COUNT"), 0u) << "a refused line is no chat use";
    ASSERT_TRUE(Press(chat, "HelloButton"));
    ASSERT_TRUE(WaitForSent(Commands::CHAT_MESSAGE, 1));
    EXPECT_EQ(Logged("CHAT_USAGE_COUNT"), 1u) << "the quick message, at the analytics sink";
    auto hello = Sent(Commands::CHAT_MESSAGE)[0];
    EXPECT_EQ(hello.type, static_cast<int>(Network::RequestType::CHAT_MESSAGE));
    EXPECT_EQ(hello.body, "Merhaba!");
    EXPECT_FALSE(Press(chat, "ThanksButton"));  // the eight are locked for 2 s

    // Level 5: one typed line, none during the cool-down, one after it.
    Variables::Get().user->level = 5;
    Frames(4 * 60 + 5);
    view._messageInputField->SetText("birinci");
    ASSERT_TRUE(Press(chat, "SendButton"));
    view._messageInputField->SetText("ikinci");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(WaitForSent(Commands::CHAT_MESSAGE, 2));
    Frames(60);
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE).size(), 2u);
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE)[1].body, "birinci");
    EXPECT_EQ(Logged("CHAT_USAGE_COUNT"), 2u) << "the typed line; none for the one the cool-down held";
    Frames(3 * 60 + 5);
    view._messageInputField->SetText("üçüncü");
    ASSERT_TRUE(Press(chat, "SendButton"));
    ASSERT_TRUE(WaitForSent(Commands::CHAT_MESSAGE, 3));
    EXPECT_EQ(Sent(Commands::CHAT_MESSAGE)[2].body, "üçüncü");
    EXPECT_EQ(Logged("CHAT_USAGE_COUNT"), 3u);

    // The server relays another player's line: a bubble in the open view.
    const int before = view.BubbleCount();
    Say({{Commands::CHAT_MESSAGE, R"({"id":"p-east","message":"iyi oyunlar","name":"Doğu"})"}});
    ASSERT_TRUE(RunUntil([&] { return view.BubbleCount() == before + 1; }));
    EXPECT_EQ(Logged("CHAT_USAGE_COUNT"), 3u) << "another player's line is not the user's chat use";
}

}  // namespace
