// The profiles end to end on loopback: the client logs in as a guest against
// the REST fake and the scripted game server. The header opens the own
// profile, which asks for its record and shows the statistics; log-out goes
// back to the login scene; a VIP picks a badge from the "/api/badges" list
// and the choice goes out once when the profile closes, every header
// redrawing it; an opponent's profile opens on a USER_PROFILE answer for
// another user, shows that user's record and sends a friend request.
//
// The server's side of each conversation is data (ServerSays).

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/table_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "platform/platform.hpp"
#include "engine/ui/controls.hpp"
#include "social/chat_drawer.hpp"
#include "social/inbox.hpp"
#include "social/invite_popup.hpp"
#include "social/leaderboards.hpp"
#include "social/port_dialog.hpp"
#include "social/social_common.hpp"
#include "social/profile_screens.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using Network::Commands;
using okeytest::FakeGameServer;
using okeytest::RestAnswer;
using okeytest::ServerSays;

// The own record as the server answers USER_PROFILE: 1 win of 3 games.
const std::vector<ServerSays> kOwnProfileOf42 = {
    {Commands::USER_PROFILE,
     R"({"id":"user-42","name":"Misafir 42","money":1234567,"totalGames":3,"wonGames":1,"potBreak":2,)"
     R"("level":7,"isVip":false,"badgeID":-1})"},
};
// A stranger's profile, then a second one while the first is open.
const std::vector<ServerSays> kProfileOfPinar = {
    {Commands::USER_PROFILE,
     R"({"id":"p-1","name":"Pınar","money":500,"totalGames":9,"wonGames":7,"potBreak":0,"level":31,)"
     R"("isFriend":false,"isBlock":false,"badgeID":0})"},
};
const std::vector<ServerSays> kProfileOfSelin = {
    {Commands::USER_PROFILE, R"({"id":"s-1","name":"Selin","level":3})"},
};
const std::vector<ServerSays> kProfileOfFriendAyse = {
    {Commands::USER_PROFILE, R"({"id":"f-ayse","name":"Ayşe","isFriend":true,"isBlock":false,"badgeID":-1})"},
};
// The badges offered: three entries, two of them the same badge.
const char* kBadgeList = R"({"items":[{"id":1,"badge_id":0,"name":"a"},{"id":2,"badge_id":1,"name":"b"},)"
                         R"({"id":3,"badge_id":1,"name":"c"}]})";

class ProfileE2ETest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        rest_.Answer("/api/badges", RestAnswer{200, kBadgeList});
    }
    void TearDown() override {
        Game::TableServices::SetInstance(nullptr);
        okeytest::LoopbackClientTest::TearDown();
    }

    // Logs in as user-42 and waits for the main menu.
    void LogIn(bool vip) {
        AnswerGateway(Gateway("session-token-1"));
        Records::AuthorizeResponse a;
        a.user.id = "user-42";
        a.user.name = "Misafir 42";
        a.user.level = 7;
        a.user.isVip = vip;
        a.user.badgeID = -1;
        AnswerAuthorize(Records::WriteRecord(a));
        ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_), /*frames=*/1));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        Frames(5);
    }

    std::string LabelOf(engine::SceneObject& root, std::string_view name) {
        auto* o = root.FindDeep(name, true);
        auto* l = o ? o->GetComponent<engine::Label>() : nullptr;
        return l ? l->text : "<none>";
    }
    size_t Asked(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : rest_.Requests()) n += r.path == path;
        return n;
    }
    Social::ProfileCanvas* OwnProfile() {
        auto* o = world_->FindWithTag("ProfileCanvasTag");
        return o ? o->GetComponent<Social::ProfileCanvas>() : nullptr;
    }
    Social::ProfileCanvasOpponent* Opponent() {
        auto all = world_->FindObjectsOfType<Social::ProfileCanvasOpponent>(false);
        for (auto* c : all)
            if (!c->IsDestroyed()) return c;
        return nullptr;
    }
    // The main menu's header (not the profile's own).
    User* MenuHeader() {
        auto* canvas = world_->Find("SceneCanvas");
        auto* o = canvas ? canvas->FindDeep("User", true) : nullptr;
        return o ? o->GetComponent<User>() : nullptr;
    }
    void OpenOwnProfile() {
        auto* header = MenuHeader();
        ASSERT_NE(header, nullptr);
        auto* button = header->sceneObject().GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        const size_t asked = Sent(Commands::USER_PROFILE).size();
        button->Press();
        ASSERT_TRUE(RunUntilSent(Commands::USER_PROFILE, asked + 1));
        EXPECT_EQ(Sent(Commands::USER_PROFILE).back().body, "user-42");
        ASSERT_NE(OwnProfile(), nullptr);
    }

};

TEST_F(ProfileE2ETest, HeaderOpensOwnProfileWithStatisticsAndLogOutReturnsToLogin) {
    LogIn(/*vip=*/false);
    OpenOwnProfile();
    Say(kOwnProfileOf42);
    auto& profile = OwnProfile()->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return LabelOf(profile, "WinPercentage") == "%33"; })) << LabelOf(profile, "WinPercentage");
    EXPECT_EQ(LabelOf(profile, "TotalGames"), "3");
    EXPECT_EQ(LabelOf(profile, "WinCount"), "1");
    EXPECT_EQ(LabelOf(profile, "PotWinCount"), "2");
    EXPECT_EQ(LabelOf(profile, "Kq"), "1.234.567");
    // Not VIP: the VIP sign shows, the badge does not, the picture is drawn larger.
    EXPECT_TRUE(profile.FindDeep("VipImage", true)->activeSelf());
    EXPECT_FALSE(OwnProfile()->ProfileBadge->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(OwnProfile()->PlayerImage->localScale().x, 1.3f);
    EXPECT_FLOAT_EQ(OwnProfile()->PlayerImage->localScale().y, 1.3f);

    // Closing without a choice sends no badge.
    ASSERT_TRUE(Press(profile, "CloseButton"));
    Frames(10);
    EXPECT_FALSE(profile.activeSelf());
    EXPECT_TRUE(Sent(Commands::SET_USER_BADGE).empty());

    // A late answer for the closed screen is dropped (no crash, stays closed).
    Say(kOwnProfileOf42);
    Frames(10);
    EXPECT_FALSE(profile.activeSelf());

    OpenOwnProfile();
    ASSERT_TRUE(Press(OwnProfile()->sceneObject(), "LogoutButton"));
    // The loading overlay covers the screen until the login scene is up.
    EXPECT_NE(OwnProfile()->loadingView.Get(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return world_->activeScene().name == "_SCENE_LOGIN"; }));
    EXPECT_FALSE(Variables::Get().user.has_value());
    EXPECT_FALSE(Network::SocketController::getInstance().IsConnected());
}

// The tabs: each shows its page alone and marks only its own tab picture;
// the statistics tab brings the statistics back.
TEST_F(ProfileE2ETest, TheTabsShowOnePageEachAndMarkOnlyTheirOwnPicture) {
    LogIn(/*vip=*/false);
    OpenOwnProfile();
    Say(kOwnProfileOf42);
    auto* profile = OwnProfile();
    auto& root = profile->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return LabelOf(root, "WinPercentage") == "%33"; }));
    struct Tab {
        const char* button;
        engine::Component* page;
        engine::Image* picture;
    };
    const std::vector<Tab> tabs = {
        {"StatisticsTab", profile->profileStatistics.Get(), profile->statistics.Get()},
        {"VipTab", profile->profileVip.Get(), profile->vip.Get()},
        {"GiftsTab", profile->profileGifts.Get(), profile->gifts.Get()},
        {"AchievementsTab", profile->profileAchievements.Get(), profile->achievements.Get()},
    };
    for (const auto& t : tabs) ASSERT_TRUE(t.page && t.picture) << t.button;
    const auto enabled = engine::LoadSprite(profile->enabledSprite);
    // From the VIP tab to each of the others and back.
    for (const char* order : {"VipTab", "GiftsTab", "VipTab", "AchievementsTab", "GiftsTab", "StatisticsTab"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(Press(root, order));
        for (const auto& t : tabs) {
            const bool open = std::string_view(t.button) == order;
            EXPECT_EQ(t.page->sceneObject().activeSelf(), open) << t.button;
            EXPECT_EQ(t.picture->sprite == enabled, open) << t.button;
        }
    }
    EXPECT_EQ(LabelOf(root, "WinPercentage"), "%33");
    // The pages say what they hold.
    EXPECT_EQ(LabelOf(profile->profileGifts->sceneObject(), "Empty"), Chat::Lookup("profile_noGifts"));
    EXPECT_EQ(LabelOf(profile->profileAchievements->sceneObject(), "Empty"), Chat::Lookup("profile_noAchievements"));
}

// A guest's own profile offers the Facebook login; on the desktop its
// button says what the login screen's says, and the session goes on.
TEST_F(ProfileE2ETest, TheOwnProfilesFacebookButtonSaysTheLoginIsNotAvailableHere) {
    LogIn(/*vip=*/false);
    OpenOwnProfile();
    auto& root = OwnProfile()->sceneObject();
    Frames(3);
    const size_t logins = Asked("/api/auth/");
    ASSERT_TRUE(Press(root, "FacebookLoginButton"));
    std::string text;
    ASSERT_TRUE(RunUntil([&] {
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(false))
            if (!d->IsDestroyed() && !d->IsDismissing()) text = d->messageString;
        return !text.empty();
    }));
    EXPECT_EQ(text, Chat::Lookup("login_facebookNotAvailable"));
    RunFrames(10);
    EXPECT_EQ(Asked("/api/auth/"), logins);
    EXPECT_EQ(OwnProfile()->loadingView.Get(), nullptr);
    EXPECT_TRUE(root.activeSelf());
    EXPECT_TRUE(Network::SocketController::getInstance().IsConnected());
}

TEST_F(ProfileE2ETest, VipPicksBadgesAndOneChangeGoesOutOnCloseAndEveryHeaderRedraws) {
    LogIn(/*vip=*/true);
    OpenOwnProfile();
    auto* profile = OwnProfile();
    Frames(3);
    EXPECT_FLOAT_EQ(profile->PlayerImage->localScale().x, 1.f);  // a VIP's picture at its size
    ASSERT_TRUE(RunUntil([&] { return Asked("/api/badges") == 1; }));
    for (const auto& r : rest_.Requests()) {
        if (r.path == "/api/badges") {
            EXPECT_EQ(r.Field("t"), "session-token-1");
        }
    }

    // The list arrives while the badge page is still hidden; it is built when shown.
    auto* picker = profile->profileVip.Get();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(RunUntil([&] { return picker->VipModel.has_value(); }));
    Frames(3);
    EXPECT_TRUE(picker->badgeItems.empty());
    ASSERT_TRUE(Press(profile->sceneObject(), "VipTab"));
    ASSERT_TRUE(RunUntil([&] { return picker->badgeItems.size() == 3; }));
    Frames(3);
    // The current badge is -1: nothing green.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(picker->ItemIsGreen(i)) << i;
    // Every item's first child turns 1 degree per 0.3 s while the page shows,
    // and stands still while it is hidden.
    auto turned = [&](size_t i) { return picker->badgeItems[i]->GetChild(0)->localEulerAngles().z; };
    const float start = turned(0);
    RunFrames(54);  // 0.9 s
    EXPECT_NEAR(turned(0) - start, 3.f, 0.4f);
    EXPECT_NEAR(turned(2), turned(0), 0.01f);
    ASSERT_TRUE(Press(profile->sceneObject(), "StatisticsTab"));
    const float hidden = turned(0);
    RunFrames(30);
    EXPECT_FLOAT_EQ(turned(0), hidden);
    ASSERT_TRUE(Press(profile->sceneObject(), "VipTab"));
    RunFrames(30);
    EXPECT_GT(turned(0), hidden);

    // Choose badge 0, then badge 1 (two entries): both of badge 1 turn green.
    ASSERT_TRUE(picker->badgeItems[0] && picker->badgeItems[1]);
    picker->badgeItems[0]->GetComponent<engine::Button>()->Press();
    picker->badgeItems[1]->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(picker->ItemIsGreen(0));
    EXPECT_TRUE(picker->ItemIsGreen(1));
    EXPECT_TRUE(picker->ItemIsGreen(2));
    EXPECT_EQ(Variables::Get().user->badgeID, 1);

    ASSERT_TRUE(Press(profile->sceneObject(), "CloseButton"));
    ASSERT_TRUE(RunUntilSent(Commands::SET_USER_BADGE, 1));
    Frames(10);
    ASSERT_EQ(Sent(Commands::SET_USER_BADGE).size(), 1u);
    const auto sent = Sent(Commands::SET_USER_BADGE)[0];
    EXPECT_EQ(sent.type, static_cast<int>(Network::RequestType::SOCIAL_MESSAGE));
    EXPECT_NE(sent.body.find("\"badgeID\":1"), std::string::npos) << sent.body;
    EXPECT_NE(sent.body.find("user-42"), std::string::npos) << sent.body;

    // Every header shows the chosen badge.
    auto* header = MenuHeader();
    ASSERT_NE(header, nullptr);
    auto* badge = header->badge.Get();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->sceneObject().activeSelf());
    EXPECT_EQ(badge->sprite, BadgeRule::SpriteFor(1, BadgeRule::SessionSheet()));

    // Opening and closing again without a choice sends nothing more.
    OpenOwnProfile();
    ASSERT_TRUE(Press(OwnProfile()->sceneObject(), "CloseButton"));
    Frames(20);
    EXPECT_EQ(Sent(Commands::SET_USER_BADGE).size(), 1u);
}

TEST_F(ProfileE2ETest, OpponentProfileShowsTheirRecordAndSendsAFriendRequest) {
    LogIn(/*vip=*/false);
    // The profile answers the client has taken in (one that opens nothing
    // shows nothing to wait for).
    auto& hears = world_->CreateObject("ProfileAnswers");
    world_->DontDestroyOnLoad(hears);
    auto& answers = hears.AddComponent<okeytest::BusRecorder>();
    answers.keys = {"USER_PROFILE"};
    Frame();
    Say(kProfileOfPinar);
    ASSERT_TRUE(RunUntil([&] { return Opponent() != nullptr; }));
    auto* opponent = Opponent();
    auto& root = opponent->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return LabelOf(root, "WinPercentage") == "%77"; })) << LabelOf(root, "WinPercentage");
    // The header shows the opponent, not the own user.
    EXPECT_EQ(LabelOf(root, "Name"), "Pınar");
    EXPECT_EQ(LabelOf(root, "Level"), "31");
    EXPECT_FALSE(opponent->privateChatButton->IsInteractable());

    // A second profile answer while this one is open opens nothing.
    Say(kProfileOfSelin);
    ASSERT_TRUE(RunUntil([&] { return answers.Count("USER_PROFILE") >= 2; }));
    Frames(10);
    EXPECT_EQ(world_->FindObjectsWithTag("OpponentsProfileCanvas").size(), 1u);

    ASSERT_TRUE(Press(root, "AddFriendButton"));
    ASSERT_TRUE(RunUntilSent(Commands::ADD_FRIEND_REQUEST, 1));
    auto request = Records::ReadRecord<Records::AddFriendRequest>(Sent(Commands::ADD_FRIEND_REQUEST)[0].body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, "p-1");
    EXPECT_EQ(request->name, "Misafir 42");
    // Outside the table no confirmation; the button stays locked.
    Frames(10);
    EXPECT_FALSE(opponent->addFriendButton->IsInteractable());
    for (auto* d : world_->FindObjectsOfType<YesNoDialog>(false)) {
        EXPECT_TRUE(d->IsDestroyed() || d->IsDismissing());
    }

    // Closed, it opens again with the add button off (the request was sent).
    // Wait until the closed one is gone: an answer that arrives while it is
    // still scaling out opens nothing.
    ASSERT_TRUE(Press(root, "CloseButton"));
    ASSERT_TRUE(RunUntil([&] { return Opponent() == nullptr; }));
    Say(kProfileOfPinar);
    ASSERT_TRUE(RunUntil([&] { return Opponent() != nullptr; }));
    Frames(3);
    ASSERT_NE(Opponent(), nullptr);
    EXPECT_FALSE(Opponent()->addFriendButton->IsInteractable());
}

TEST_F(ProfileE2ETest, CancellingTheRemoveQuestionGivesTheButtonsBack) {
    LogIn(/*vip=*/false);
    Say(kProfileOfFriendAyse);
    ASSERT_TRUE(RunUntil([&] { return Opponent() != nullptr; }));
    Frames(3);
    auto* opponent = Opponent();
    EXPECT_TRUE(opponent->privateChatButton->IsInteractable());
    EXPECT_TRUE(opponent->blockFriendButton->IsInteractable());
    ASSERT_TRUE(Press(opponent->sceneObject(), "AddFriendButton"));
    Frames(10);
    YesNoDialog* question = nullptr;
    for (auto* d : world_->FindObjectsOfType<YesNoDialog>(false))
        if (!d->IsDestroyed() && !d->IsDismissing()) question = d;
    ASSERT_NE(question, nullptr);
    question->YesButton();  // "Cancel"
    Frames(30);
    EXPECT_TRUE(Sent(Commands::REMOVE_FRIEND).empty());
    EXPECT_FALSE(opponent->buttonLocker);
    // Blocking is still possible in this opening.
    ASSERT_TRUE(Press(opponent->sceneObject(), "BlockFriendButton"));
    ASSERT_TRUE(RunUntilSent(Commands::BLOCK_USER, 1));
    EXPECT_EQ(Sent(Commands::BLOCK_USER)[0].body, "f-ayse");
}

}  // namespace

namespace {

// The three lists of "/api/toplist": the answer's "list" is itself JSON text.
std::string TopList() {
    const std::string inner =
        R"({"dailyList":[{"userId":"d-1","name":"Deniz","money":900000,"order":1,"picture":""},)"
        R"({"userId":"user-42","name":"Misafir 42","money":1000,"order":4,"picture":""}],)"
        R"("weeklyList":[{"userId":"w-1","name":"Wera","money":5,"order":1,"picture":""}],)"
        R"("allTimeList":[{"userId":"a-1","name":"Ali","money":7,"order":1,"picture":""},)"
        R"({"userId":"a-2","name":"Ayla","money":6,"order":2,"picture":""},)"
        R"({"userId":"user-42","name":"Misafir 42","money":1000,"order":3,"picture":""}]})";
    return nlohmann::json{{"list", inner}}.dump();
}

TEST_F(ProfileE2ETest, LeaderboardsLoadEachTabOnceWithTheOwnRowMarked) {
    rest_.Answer("/api/toplist", RestAnswer{200, TopList()});
    LogIn(/*vip=*/false);
    ASSERT_TRUE(Client::PressButton(*world_, "LeaderboardButton"));
    auto* panel = Social::FindLeaderboardPanel();
    ASSERT_NE(panel, nullptr);
    auto rowsOf = [&](int tab) { return panel->lists[static_cast<size_t>(tab)]->Rows(); };
    // It opens on the daily list.
    ASSERT_TRUE(RunUntil([&] { return rowsOf(2).size() == 2; }));
    EXPECT_EQ(Asked("/api/toplist"), 1u);
    EXPECT_EQ(rest_.LastRequestTo("/api/toplist").Field("t"), "session-token-1");
    EXPECT_FALSE(rowsOf(2)[0]->IsOwnRow());
    EXPECT_TRUE(rowsOf(2)[1]->IsOwnRow());
    EXPECT_EQ(rowsOf(2)[1]->bgImage->sprite, engine::LoadSprite(rowsOf(2)[1]->greenBgImages));

    ASSERT_TRUE(Press(panel->sceneObject(), "WeeklyTab"));
    ASSERT_TRUE(RunUntil([&] { return rowsOf(1).size() == 1; }));
    ASSERT_TRUE(Press(panel->sceneObject(), "AllTimeTab"));
    ASSERT_TRUE(RunUntil([&] { return rowsOf(0).size() == 3; }));
    EXPECT_TRUE(rowsOf(0)[2]->IsOwnRow());
    // Back to daily: the rows are still there, nothing is asked again.
    ASSERT_TRUE(Press(panel->sceneObject(), "DailyTab"));
    Frames(5);
    EXPECT_EQ(Asked("/api/toplist"), 3u);

    // A tap on a row asks for that player's profile; the own row asks for the own.
    const size_t asked = Sent(Commands::USER_PROFILE).size();
    rowsOf(2)[1]->sceneObject().GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(RunUntilSent(Commands::USER_PROFILE, asked + 1));
    EXPECT_EQ(Sent(Commands::USER_PROFILE).back().body, "user-42");

    // Closing forgets the lists; the next opening asks again.
    ASSERT_TRUE(Press(panel->sceneObject(), "CloseLeaderboardButton"));
    Frames(3);
    EXPECT_FALSE(panel->sceneObject().activeSelf());
    EXPECT_TRUE(rowsOf(2).empty());
    ASSERT_TRUE(Client::PressButton(*world_, "LeaderboardButton"));
    ASSERT_TRUE(RunUntil([&] { return rowsOf(2).size() == 2; }));
    EXPECT_EQ(Asked("/api/toplist"), 4u);
}

// Hostile toplist answers: no crash, no rows, the spinner gone, and the
// next showing asks again.
TEST_F(ProfileE2ETest, HostileLeaderboardAnswersShowAnEmptyList) {
    const std::vector<RestAnswer> answers = {
        RestAnswer{200, ""},
        RestAnswer{200, "{\"list\":17}"},
        RestAnswer{200, "{\"list\":\"[1,2\"}"},
        RestAnswer{200, nlohmann::json{{"list", R"({"dailyList":[1,"x",{"order":"first"}]})"}}.dump()},
        RestAnswer{500, "oops"},
    };
    size_t next = 0;
    rest_.Answer("/api/toplist", [&](const okeytest::RestRequest&) { return answers[std::min(next++, answers.size() - 1)]; });
    LogIn(/*vip=*/false);
    auto* panel = Social::FindLeaderboardPanel();
    ASSERT_NE(panel, nullptr);
    for (size_t i = 0; i < answers.size(); ++i) {
        ASSERT_TRUE(Client::PressButton(*world_, "LeaderboardButton"));
        ASSERT_TRUE(RunUntil([&] { return Asked("/api/toplist") == i + 1; })) << i;
        auto& daily = *panel->lists[2];
        ASSERT_TRUE(RunUntil([&] { return !daily.IsFetching(); })) << i;
        Frames(2);
        // The one readable answer gives a row per object item, with defaults.
        EXPECT_EQ(daily.Rows().size(), i == 3 ? 1u : 0u) << i;
        // Every answer the server gave, readable or not, takes the spinner down.
        EXPECT_EQ(daily.loadingView.Get(), nullptr) << i;
        ASSERT_TRUE(Press(panel->sceneObject(), "CloseLeaderboardButton"));
        Frames(3);
    }
}

}  // namespace

namespace {

const std::vector<ServerSays> kInvitationFromCan = {
    {Commands::INVITE_USER,
     R"({"userId":"u8","name":"Can","inviteId":"inv-77","level":12,"badgeId":-1,"pic":"",)"
     R"("tInfo":{"id":101,"pot":0,"bet":25000,"paired":true,"raisable":false,"withHelp":true,"totalGameCount":4}})"},
};

TEST_F(ProfileE2ETest, AnInvitationInTheLobbyShowsThePopupAndYesSeatsTheUser) {
    LogIn(/*vip=*/false);
    // The server lets the invited user in with the invitation's token.
    game_.SetFrameHandler([](FakeGameServer& server, size_t client, const okeytest::ClientFrame& f) {
        if (f.keepAlive || f.cmd != static_cast<int>(Commands::ENTER_TABLE)) return;
        server.SendFrame(client, FakeGameServer::Message(Commands::ENTER_TABLE, R"({"tableId":101,"roomId":1})"));
    });
    Say(kInvitationFromCan);
    Social::InvitePopup* popup = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        auto all = world_->FindObjectsOfType<Social::InvitePopup>(false);
        popup = all.empty() ? nullptr : all[0];
        return popup != nullptr;
    }));
    Frames(30);  // the labels are filled 0.1 s after showing
    auto& root = popup->sceneObject();
    EXPECT_EQ(LabelOf(root, "Level"), "12");
    EXPECT_EQ(LabelOf(root, "RoomBet"), "25.000");
    EXPECT_EQ(LabelOf(root, "Round"), "4" + Chat::Lookup("el"));
    EXPECT_EQ(LabelOf(root, "Paired"), Chat::Lookup("paired"));
    EXPECT_NE(LabelOf(root, "Name").find("Can "), std::string::npos);
    EXPECT_FALSE(popup->badge->sceneObject().activeSelf());
    EXPECT_TRUE(popup->withhelp2->activeSelf());
    EXPECT_FALSE(popup->withhelp1->activeSelf());
    EXPECT_TRUE(popup->raisable2->activeSelf());

    ASSERT_TRUE(Press(root, "YesButton"));
    ASSERT_TRUE(RunUntilSent(Commands::ENTER_TABLE, 1));
    auto enter = Records::ReadRecord<Records::EnterTableRequest>(Sent(Commands::ENTER_TABLE)[0].body);
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->token, "inv-77");
    EXPECT_TRUE(RunUntil([&] { return world_->activeScene().name == "_SCENE_GAME"; }));
}

TEST_F(ProfileE2ETest, NoClosesTheInvitationAndSendsNothing) {
    LogIn(/*vip=*/false);
    Say(kInvitationFromCan);
    Social::InvitePopup* popup = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        auto all = world_->FindObjectsOfType<Social::InvitePopup>(false);
        popup = all.empty() ? nullptr : all[0];
        return popup != nullptr;
    }));
    Frames(30);
    ASSERT_TRUE(Press(popup->sceneObject(), "NoButton"));
    ASSERT_TRUE(RunUntil([&] { return world_->FindObjectsOfType<Social::InvitePopup>(false).empty(); }));
    EXPECT_TRUE(Sent(Commands::ENTER_TABLE).empty());
}

}  // namespace

namespace {

// Three messages, only the second unread.
const char* kInbox = R"({"list":[{"timestamp":0,"id":1,"title":"Hoş geldin","message":"Merhaba","read":true},)"
                     R"({"timestamp":951782400000,"id":2,"title":"Turnuva","message":"Cumartesi","read":false},)"
                     R"({"timestamp":86400000,"id":3,"title":"Bakım","message":"Gece","read":true}]})";

// The screens in the three languages, written to OKEY_SCREENSHOT_DIR when it
// is set (for review; nothing is compared).
class ProfileScreenShots : public ProfileE2ETest, public ::testing::WithParamInterface<platform::SystemLanguage> {
protected:
    void Shot(const std::string& name) { ShotInLanguage(shotDir_, name); }
    std::string shotDir_;
};

TEST_P(ProfileScreenShots, ProfilesLeaderboardsAndInvitation) {
    const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "OKEY_SCREENSHOT_DIR not set";
    shotDir_ = dir;
    device_->language = GetParam();
    rest_.Answer("/api/toplist", RestAnswer{200, TopList()});
    rest_.Answer("/api/messages/list", RestAnswer{200, kInbox});
    rest_.Answer("/api/messages/read", RestAnswer{200, R"({"status":true})"});
    LogIn(/*vip=*/true);
    OpenOwnProfile();
    Say(kOwnProfileOf42);
    RunUntil([&] { return LabelOf(OwnProfile()->sceneObject(), "WinPercentage") == "%33"; });
    Shot("own_profile_vip");
    RunUntil([&] { return Asked("/api/badges") == 1; });
    Press(OwnProfile()->sceneObject(), "VipTab");
    RunUntil([&] { return OwnProfile()->profileVip->badgeItems.size() == 3; });
    OwnProfile()->profileVip->ChooseBadge(1);
    Shot("badge_picker");
    Variables::Get().user->isVip = false;
    OwnProfile()->CheckVip(false);
    Press(OwnProfile()->sceneObject(), "StatisticsTab");
    Shot("own_profile_not_vip");
    Press(OwnProfile()->sceneObject(), "GiftsTab");
    Shot("own_profile_gifts");
    Press(OwnProfile()->sceneObject(), "AchievementsTab");
    Shot("own_profile_achievements");
    Press(OwnProfile()->sceneObject(), "StatisticsTab");
    Variables::Get().user->isVip = true;
    Press(OwnProfile()->sceneObject(), "CloseButton");

    Client::PressButton(*world_, "LeaderboardButton");
    auto* panel = Social::FindLeaderboardPanel();
    RunUntil([&] { return panel->lists[2]->Rows().size() == 2; });
    Shot("leaderboard_daily");
    Press(panel->sceneObject(), "WeeklyTab");
    RunUntil([&] { return panel->lists[1]->Rows().size() == 1; });
    Shot("leaderboard_weekly");
    Press(panel->sceneObject(), "AllTimeTab");
    RunUntil([&] { return panel->lists[0]->Rows().size() == 3; });
    Shot("leaderboard_all_time");
    Press(panel->sceneObject(), "CloseLeaderboardButton");

    Say(kProfileOfPinar);
    RunUntil([&] { return Opponent() != nullptr; });
    Shot("opponent_profile");
    Press(Opponent()->sceneObject(), "CloseButton");
    Frames(5);

    Say(kInvitationFromCan);
    RunUntil([&] { return !world_->FindObjectsOfType<Social::InvitePopup>(false).empty(); });
    Shot("invitation");
    for (auto* p : world_->FindObjectsOfType<Social::InvitePopup>(false)) p->NoButton();
    Frames(40);

    Client::PressButton(*world_, "InboxButton");
    RunUntil([&] { return Asked("/api/messages/read") == 1; });
    Shot("inbox");
}

INSTANTIATE_TEST_SUITE_P(Languages, ProfileScreenShots,
                         ::testing::Values(platform::SystemLanguage::Turkish, platform::SystemLanguage::English,
                                           platform::SystemLanguage::German),
                         okeytest::LanguageName);

}  // namespace

namespace {

TEST_F(ProfileE2ETest, InboxSelectsTheUnreadMessageAndReportsItReadOnce) {
    rest_.Answer("/api/messages/list", RestAnswer{200, kInbox});
    rest_.Answer("/api/messages/read", RestAnswer{200, R"({"status":true})"});
    LogIn(/*vip=*/false);
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().messages.size() == 3; }));
    ASSERT_TRUE(Client::PressButton(*world_, "InboxButton"));
    ASSERT_TRUE(RunUntil([&] { return Asked("/api/messages/read") == 1; }));
    auto reads = [&] {
        std::vector<std::string> ids;
        for (const auto& r : rest_.Requests())
            if (r.path == "/api/messages/read") ids.push_back(r.Field("id"));
        return ids;
    };
    EXPECT_EQ(reads(), std::vector<std::string>{"2"});
    EXPECT_EQ(rest_.LastRequestTo("/api/messages/read").Field("t"), "session-token-1");
    EXPECT_TRUE(Variables::Get().messages[1]->read);
    auto* page = world_->Find("MessagesPage");
    ASSERT_NE(page, nullptr);
    auto* pane = page->FindDeep("MessagePanel", true);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(LabelOf(*pane, "Header"), "Turnuva");
    EXPECT_EQ(LabelOf(*pane, "Date"), "2/29/2000");
    EXPECT_FALSE(page->FindDeep("Empty", true)->activeSelf());

    // Choosing a read row reports nothing; the selection moves.
    auto rows = world_->FindObjectsOfType<Social::MessageListItem>(false);
    ASSERT_EQ(rows.size(), 3u);
    rows[2]->sceneObject().GetComponent<engine::Button>()->Press();
    Frames(10);
    EXPECT_EQ(LabelOf(*pane, "Header"), "Bakım");
    EXPECT_TRUE(rows[2]->isSelected);
    EXPECT_FALSE(rows[1]->isSelected);
    EXPECT_EQ(reads().size(), 1u);
}

}  // namespace

namespace {

TEST_F(ProfileE2ETest, MigrationCodeGoesUpperCasedAndSuccessOpensTheWelcome) {
    std::vector<RestAnswer> answers = {RestAnswer{200, R"({"success":false})"},
                                       RestAnswer{200, R"({"success":false,"error":"Kod geçersiz"})"},
                                       RestAnswer{200, R"({"success":true})"}};
    size_t next = 0;
    rest_.Answer("/api/migrate", [&](const okeytest::RestRequest&) { return answers[std::min(next++, answers.size() - 1)]; });
    LogIn(/*vip=*/false);
    OpenOwnProfile();
    auto* profile = OwnProfile();
    Frames(3);
    EXPECT_FALSE(profile->migrateButton->activeSelf());  // nothing offers it from the profile
    profile->MigrateButton();
    Frames(40);
    EXPECT_FALSE(profile->sceneObject().activeSelf());
    auto dialogs = world_->FindObjectsOfType<Social::PortDialog>(false);
    ASSERT_EQ(dialogs.size(), 1u);
    auto* dialog = dialogs[0];
    auto& root = dialog->sceneObject();

    // Empty: the dialog says so and sends nothing.
    ASSERT_TRUE(Press(root, "SendButton"));
    Frames(3);
    EXPECT_EQ(LabelOf(root, "ResponseMessage"), "Eksik kod girdin.");
    EXPECT_EQ(Asked("/api/migrate"), 0u);

    dialog->codeField->SetText("kiwi-42");
    EXPECT_EQ(dialog->codeField->text(), "KIWI-42");
    // A refusal without a text changes nothing; one with a text shows it.
    for (size_t i = 1; i <= 2; ++i) {
        ASSERT_TRUE(Press(root, "SendButton"));
        ASSERT_TRUE(RunUntil([&] { return Asked("/api/migrate") == i; }));
        Frames(20);
    }
    ASSERT_TRUE(RunUntil([&] { return LabelOf(root, "ResponseMessage") == "Kod geçersiz"; }));
    for (const auto& r : rest_.Requests()) {
        if (r.path == "/api/migrate") {
            EXPECT_EQ(r.Field("c"), "KIWI-42");
            EXPECT_EQ(r.Field("t"), "session-token-1");
        }
    }
    ASSERT_TRUE(Press(root, "SendButton"));
    ASSERT_TRUE(RunUntil([&] { return world_->FindObjectsOfType<Social::PortDialog>(false).empty(); }));
    EXPECT_FALSE(world_->FindObjectsOfType<WelcomeDialog>(true).empty());
}

}  // namespace

namespace {

// Hostile USER_PROFILE answers for other users: an opponent profile opens
// with defaults or nothing opens; no badge outside the sheet is drawn.
TEST_F(ProfileE2ETest, HostileProfileAnswersNeverCrashOrIndexPastTheBadgeSheet) {
    struct Case {
        std::string body;
        bool opens;  // a record of another user: an opponent profile with what it could read
    } cases[] = {
        {R"({"id":"x-1","name":"A","badgeID":2147483647})", true},
        {R"({"id":"x-2","name":"B","badgeID":-5,"totalGames":-3,"wonGames":7})", true},
        {R"({"id":"x-3","name":5,"money":"lots"})", false},
        {R"({"id":"x-4","picURL":"ftp://example.invalid/a.png","badgeID":1})", true},
        {R"({"id":"x-5","picURL":"http://127.0.0.1:1/none.png"})", true},
        {"[1,2,3]", false},
        {"not json", false},
        {"", false},
    };
    LogIn(/*vip=*/false);
    for (const auto& c : cases) {
        ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(Commands::USER_PROFILE, c.body)));
        if (!c.opens) {
            Frames(20);
            EXPECT_EQ(Opponent(), nullptr) << c.body;
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return Opponent() != nullptr; })) << c.body;
        Frames(5);
        auto* o = Opponent();
        // Only x-4 names a badge of the sheet (the own user has none).
        const bool inSheet =
            c.body.find("x-4") != std::string::npos && BadgeRule::ShowsBadge(1, BadgeRule::SessionSheet().size());
        EXPECT_EQ(o->ProfileBadge->sceneObject().activeSelf(), inSheet) << c.body;
        // A picture that is no web address, or that cannot be had, shows the default one.
        if (c.body.find("picURL") != std::string::npos) {
            EXPECT_TRUE(RunUntil([&] {
                auto* p = o->user->profileImage.Get();
                return p && p->image && p->image->sprite == Utils::getInstance().defaultProfileImage;
            })) << c.body;
        }
        // The next answer must find it gone: one arriving while it still
        // scales out rightly opens nothing.
        o->Dismiss();
        ASSERT_TRUE(RunUntil([&] { return Opponent() == nullptr; })) << c.body;
    }
    EXPECT_EQ(world_->activeScene().name, "_SCENE_MAINMENU");
}

}  // namespace
