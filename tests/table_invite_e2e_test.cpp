// The table's social controls end to end on loopback: the client logs in as
// a guest against the REST fake and the scripted game server, opens the
// table scene and is seated between games. An empty seat's invite button
// asks for the online friends and the answer opens the invite panel, whose
// rows invite once each; the all-players tab asks again; a seat's picture
// asks for that player's profile, which sends a friend request from the
// table, and the own seat's picture opens the own profile. Hostile
// GET_ONLINES answers leave an empty list and never crash.
//
// The server's side of each conversation is data (ServerSays).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/net/records/records.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "engine/ui/controls.hpp"
#include "social/invite_list.hpp"
#include "social/profile_screens.hpp"
#include "social/social_common.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

using Network::Commands;
using okeytest::FakeGameServer;
using okeytest::ServerSays;

// The user sits at side 0; east is empty, north is Pınar, west is a robot.
const std::vector<ServerSays> kSeatedBetweenGames = {
    {Commands::TABLE_USERS,
     R"({"tableId":101,"roomId":1,"players":[)"
     R"({"id":"user-42","name":"Misafir 42","money":5000,"badgeID":-1},)"
     R"({"id":"","name":""},)"
     R"({"id":"p-1","name":"Pınar","money":500,"vip":true,"badgeID":0},)"
     R"({"id":"bot-3","name":"Robot","isBot":true,"badgeID":-1}],"punishments":[0,0,0,0],"tableOwnerId":"user-42"})"},
};
// Three online friends: no badge, badge 0, no badge key at all.
const std::vector<ServerSays> kThreeFriendsOnline = {
    {Commands::GET_ONLINES,
     R"({"type":"friend","onlines":[{"name":"Ayşe","profile_pic":"","id":"f-1","badgeID":-1},)"
     R"({"name":"ali","profile_pic":"","id":"f-2","badgeID":0},{"name":"Zeynep","id":"f-3"}]})"},
};
const std::vector<ServerSays> kNoFriendsOnline = {{Commands::GET_ONLINES, R"({"type":"friend","onlines":[]})"}};
const std::vector<ServerSays> kNobodyToInvite = {{Commands::GET_ONLINES, R"({"type":"all","onlines":[]})"}};
const std::vector<ServerSays> kTwoPlayersOnline = {
    {Commands::GET_ONLINES,
     R"({"type":"all","onlines":[{"name":"Can","id":"a-1","badgeID":-1},{"name":"Deniz","id":"a-2","badgeID":-1}]})"},
};
const std::vector<ServerSays> kProfileOfPinar = {
    {Commands::USER_PROFILE,
     R"({"id":"p-1","name":"Pınar","money":500,"totalGames":9,"wonGames":7,"level":31,"isFriend":false,"badgeID":0})"},
};

template <class Base = ::testing::Test>
class TableInviteTestT : public okeytest::LoopbackClientTestT<Base> {
protected:
    using okeytest::LoopbackClientTestT<Base>::world_;

    // Logs in as user-42 (level 7, VIP), opens the table scene and seats the
    // user between games.
    void SitAtTheTable() {
        this->AnswerGateway(this->Gateway("session-token-1"));
        Records::AuthorizeResponse a;
        a.user.id = "user-42";
        a.user.name = "Misafir 42";
        a.user.level = 7;
        a.user.isVip = true;
        a.user.badgeID = -1;
        this->AnswerAuthorize(Records::WriteRecord(a));
        ASSERT_NO_FATAL_FAILURE(this->StartClient(this->ConfigFor(this->rest_), /*frames=*/1));
        ASSERT_NO_FATAL_FAILURE(this->LogInAsGuest());
        this->Frames(5);
        if (auto* state = Game::GameState::Instance()) state->Bet = 25000;
        world_->LoadScene(3);
        this->Frames(3);
        this->Say(kSeatedBetweenGames);
        ASSERT_TRUE(this->RunUntil([&] { return world_->Find("InviteButton_East", false) != nullptr; }));
        panel_ = Social::FindInvitePanel();
        ASSERT_NE(panel_, nullptr);
    }

    // Presses the named button anywhere in the scene, or under `root`.
    bool Press(std::string_view name, engine::SceneObject* root = nullptr) {
        engine::SceneObject* o = root ? root->FindDeep(name, false) : world_->Find(name, false);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->IsInteractable()) return false;
        b->Press();
        return true;
    }
    std::vector<std::string> RowNames(const Social::InviteList& list) const {
        std::vector<std::string> out;
        for (auto* r : list.Rows()) out.push_back(r->name ? r->name->text : "<none>");
        return out;
    }
    bool EmptyTextShown(const Social::InviteList& list) const {
        auto* l = list.emptyListText.Get();
        return l && l->sceneObject().activeSelf();
    }
    Social::InviteListFriendsAdapter& Friends() { return *panel_->inviteFriendsAdapter.Get(); }
    Social::InviteListAllAdapter& All() { return *panel_->inviteAllAdapter.Get(); }
    // Opens the panel from the east seat with the three friends online.
    void OpenWithThreeFriends() {
        ASSERT_TRUE(Press("InviteButton_East"));
        ASSERT_TRUE(this->WaitForSent(Commands::GET_ONLINES, 1));
        this->Say(kThreeFriendsOnline);
        ASSERT_TRUE(this->RunUntil([&] { return panel_->IsShown() && Friends().Rows().size() == 3; }));
    }

    Social::InviteListAdapter* panel_ = nullptr;
};

using TableInviteE2ETest = TableInviteTestT<>;

TEST_F(TableInviteE2ETest, AnEmptySeatsInviteButtonOpensTheFriendsAndARowInvitesOnce) {
    SitAtTheTable();
    EXPECT_FALSE(panel_->IsShown());
    OpenWithThreeFriends();
    auto ask = Records::ReadRecord<Records::OnlinesRequest>(Sent(Commands::GET_ONLINES)[0].body);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->type, "friend");
    EXPECT_EQ(ask->bet, 25000);
    EXPECT_EQ(ask->level, 7);
    EXPECT_TRUE(ask->isVip);
    EXPECT_EQ(Sent(Commands::GET_ONLINES)[0].type, static_cast<int>(Network::RequestType::SOCIAL_MESSAGE));
    EXPECT_EQ(panel_->ActiveType, Social::InviteListAdapter::ONLINE_TYPE::Friends);
    EXPECT_EQ(RowNames(Friends()), (std::vector<std::string>{"Ayşe", "ali", "Zeynep"}));
    EXPECT_FALSE(EmptyTextShown(Friends()));

    // Badges: -1 and a missing key show none at full frame scale; 0 shows it.
    const auto rows = Friends().Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool badge = i == 1;
        EXPECT_EQ(rows[i]->playerBadgeImages->activeSelf(), badge) << i;
        EXPECT_FLOAT_EQ(rows[i]->profile->sceneObject().parent()->localScale().x, badge ? 0.73f : 1.f) << i;
    }

    // Two presses on a row's button send one invitation for its user.
    rows[0]->invite->Press();
    rows[0]->invite->Press();
    ASSERT_TRUE(WaitForSent(Commands::INVITE_USER, 1));
    RunFrames(10);
    ASSERT_EQ(Sent(Commands::INVITE_USER).size(), 1u);
    auto invite = Records::ReadRecord<Records::InviteRequest>(Sent(Commands::INVITE_USER)[0].body);
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->userId, "f-1");
    EXPECT_EQ(invite->name, "Ayşe");
    EXPECT_EQ(Sent(Commands::INVITE_USER)[0].type, static_cast<int>(Network::RequestType::SOCIAL_MESSAGE));
    EXPECT_FLOAT_EQ(rows[0]->invite->sceneObject().GetComponent<engine::Image>()->color.a, 0.6f);
    EXPECT_TRUE(rows[0]->Invited());

    // The filter: names beginning with the typed letters in any case.
    Friends().searchField->SetText("A");
    EXPECT_EQ(RowNames(Friends()), (std::vector<std::string>{"Ayşe", "ali"}));
    Friends().searchField->SetText("AY");
    EXPECT_EQ(RowNames(Friends()), (std::vector<std::string>{"Ayşe"}));
    Friends().searchField->SetText("yş");  // inside a name is no match
    EXPECT_TRUE(RowNames(Friends()).empty());
    Friends().searchField->SetText("");
    EXPECT_EQ(RowNames(Friends()).size(), 3u);

    // The all-players tab asks for "all"; an empty answer shows its text.
    const size_t asked = Sent(Commands::GET_ONLINES).size();
    ASSERT_TRUE(Press("InviteAllTab"));
    ASSERT_TRUE(WaitForSent(Commands::GET_ONLINES, asked + 1));
    EXPECT_EQ(Records::ReadRecord<Records::OnlinesRequest>(Sent(Commands::GET_ONLINES).back().body)->type, "all");
    EXPECT_FALSE(Friends().sceneObject().activeSelf());
    Say(kNobodyToInvite);
    ASSERT_TRUE(RunUntil([&] { return EmptyTextShown(All()); }));
    EXPECT_EQ(All().emptyListText->text, "Davet edebileceğin çevrimiçi oyuncu bulunmuyor");
    EXPECT_EQ(All().loadingView.Get(), nullptr);
    // Pressing the open tab again asks nothing.
    ASSERT_TRUE(Press("InviteAllTab"));
    RunFrames(10);
    EXPECT_EQ(Sent(Commands::GET_ONLINES).size(), asked + 1);

    // Back on friends: an empty answer after a full one keeps the rows.
    ASSERT_TRUE(Press("InviteFriendsTab"));
    ASSERT_TRUE(WaitForSent(Commands::GET_ONLINES, asked + 2));
    Say(kNoFriendsOnline);
    ASSERT_TRUE(RunUntil([&] { return EmptyTextShown(Friends()); }));
    EXPECT_EQ(Friends().emptyListText->text, "Davet edebileceğin çevrimiçi arkadaşın bulunmuyor");
    EXPECT_EQ(Friends().Rows().size(), 3u);

    // An all-players answer while that tab is hidden keeps its rows as they were.
    Say(kTwoPlayersOnline);
    ASSERT_TRUE(RunUntil([&] { return All().OnlineList && All().OnlineList->size() == 2; }));
    EXPECT_TRUE(All().Rows().empty());

    ASSERT_TRUE(Press("CloseInvitePanelButton"));
    EXPECT_FALSE(panel_->IsShown());
}

TEST_F(TableInviteE2ETest, HostileOnlineListsLeaveAnEmptyListOrInvitableRowsOnly) {
    SitAtTheTable();
    OpenWithThreeFriends();
    nlohmann::json huge = {{"type", "friend"}, {"onlines", nlohmann::json::array()}};
    for (int i = 0; i < 5000; ++i)
        huge["onlines"].push_back({{"name", "u" + std::to_string(i)}, {"id", "id-" + std::to_string(i)}});
    const int lastBadge = static_cast<int>(BadgeRule::SessionSheet().size()) - 1;  // the plain frame
    struct Case {
        const char* what;
        std::string body;
        bool success;
        size_t rows;        // rows of the friends list after it
        bool emptyText;     // the friends list's empty-list text shows
        size_t invitable;   // rows whose button sends an invitation
    };
    const std::vector<Case> cases = {
        {"not JSON", "not json", true, 3, true, 3},
        {"no list", R"({"type":"friend"})", true, 3, true, 3},
        {"list of the wrong type", R"({"type":"friend","onlines":"everyone"})", true, 3, true, 3},
        {"refused", R"({"code":3,"msg":"Davet listesi alınamadı"})", false, 3, true, 3},
        {"entries of the wrong type", R"({"type":"friend","onlines":[1,null,{"name":5,"badgeID":"x"}]})", true, 3,
         true, 3},
        {"badge ids past the sheet and its last (plain) one",
         R"({"onlines":[{"name":"B","id":"b-1","badgeID":2147483647},{"name":"C","id":"c-1","badgeID":-7},)"
         R"({"name":"D","id":"d-1","badgeID":)" + std::to_string(lastBadge) + R"(},{"name":"E","id":"e-1"}]})",
         true, 4, false, 4},
        {"a huge list", huge.dump(), true, Social::InviteList::kMaxRows, false, Social::InviteList::kMaxRows},
    };
    for (const auto& c : cases) {
        // A fresh, full list first, so that what the case leaves is visible.
        Say(kThreeFriendsOnline);
        ASSERT_TRUE(RunUntil([&] { return Friends().Rows().size() == 3 && !EmptyTextShown(Friends()); })) << c.what;
        ASSERT_TRUE(game_.SendFrame(0, FakeGameServer::Message(Commands::GET_ONLINES, c.body, c.success))) << c.what;
        auto invitable = [&] {
            size_t n = 0;
            for (auto* r : Friends().Rows()) n += r->Data.has_value();
            return n;
        };
        ASSERT_TRUE(RunUntil([&] {
            return EmptyTextShown(Friends()) == c.emptyText && Friends().Rows().size() == c.rows &&
                   invitable() == c.invitable;
        })) << c.what << ": " << Friends().Rows().size() << " rows, " << invitable() << " invitable";
        if (c.body.find("badgeID\":-7") != std::string::npos) {
            for (auto* r : Friends().Rows()) {
                EXPECT_FALSE(r->playerBadgeImages->activeSelf()) << c.what;
                EXPECT_FLOAT_EQ(r->profile->sceneObject().parent()->localScale().x, 1.f) << c.what;
            }
        }
        EXPECT_TRUE(panel_->IsShown()) << c.what;
    }
    // Rows without a user send nothing when pressed.
    Say({{Commands::GET_ONLINES, R"({"type":"friend","onlines":[{},{}]})"}});
    ASSERT_TRUE(RunUntil([&] { return Friends().Rows().size() == 2 && !Friends().Rows()[0]->Data; }));
    const size_t before = Sent(Commands::INVITE_USER).size();
    for (auto* r : Friends().Rows()) r->invite->Press();
    RunFrames(10);
    EXPECT_EQ(Sent(Commands::INVITE_USER).size(), before);
    EXPECT_EQ(world_->activeScene().name, "_SCENE_GAME");
}

TEST_F(TableInviteE2ETest, ASeatsPictureOpensThatPlayersProfileAndAFriendRequestIsConfirmed) {
    SitAtTheTable();
    // An empty seat's picture asks for nothing.
    auto* east = world_->Find("EastPlayer", true);
    ASSERT_NE(east, nullptr);
    east->FindDeep("Avatar", true)->GetComponent<engine::Button>()->Press();
    RunFrames(10);
    EXPECT_TRUE(Sent(Commands::USER_PROFILE).empty());

    // North shows Pınar.
    auto* north = world_->Find("NorthPlayer", true);
    ASSERT_NE(north, nullptr);
    ASSERT_TRUE(Press("Avatar", north));
    ASSERT_TRUE(WaitForSent(Commands::USER_PROFILE, 1));
    EXPECT_EQ(Sent(Commands::USER_PROFILE)[0].body, "p-1");
    EXPECT_EQ(Sent(Commands::USER_PROFILE)[0].type, static_cast<int>(Network::RequestType::GAME_MESSAGE));
    Say(kProfileOfPinar);
    Social::ProfileCanvasOpponent* opponent = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        for (auto* c : world_->FindObjectsOfType<Social::ProfileCanvasOpponent>(false))
            if (!c->IsDestroyed()) opponent = c;
        return opponent != nullptr;
    }));
    auto& root = opponent->sceneObject();
    ASSERT_TRUE(RunUntil([&] {
        auto* o = root.FindDeep("WinPercentage", true);
        return o && o->GetComponent<engine::Label>()->text == "%77";
    }));
    EXPECT_EQ(root.FindDeep("Name", true)->GetComponent<engine::Label>()->text, "Pınar");
    // Her badge, not the own user's (none), stays on her picture.
    EXPECT_TRUE(opponent->ProfileBadge->sceneObject().activeSelf());
    EXPECT_EQ(opponent->ProfileBadge->sprite, BadgeRule::SpriteFor(0, BadgeRule::SessionSheet()));
    EXPECT_FALSE(opponent->VipImage->activeSelf());

    ASSERT_TRUE(Press("AddFriendButton", &root));
    ASSERT_TRUE(WaitForSent(Commands::ADD_FRIEND_REQUEST, 1));
    auto request = Records::ReadRecord<Records::AddFriendRequest>(Sent(Commands::ADD_FRIEND_REQUEST)[0].body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, "p-1");
    EXPECT_EQ(request->name, "Misafir 42");
    // At the table the request is confirmed.
    YesNoDialog* confirmation = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(false))
            if (!d->IsDestroyed() && !d->IsDismissing()) confirmation = d;
        return confirmation != nullptr;
    }));
    EXPECT_TRUE(RunUntil([&] {
        return confirmation->messageText->text == Chat::Lookup("friendRequestHasBeenSent_message");
    })) << confirmation->messageText->text;
    EXPECT_FALSE(opponent->addFriendButton->IsInteractable());
}

TEST_F(TableInviteE2ETest, TheOwnSeatsPictureOpensTheOwnProfileWithItsLogOut) {
    SitAtTheTable();
    auto* south = world_->Find("SouthPlayer", true);
    ASSERT_NE(south, nullptr);
    ASSERT_TRUE(Press("Avatar", south));
    ASSERT_TRUE(WaitForSent(Commands::USER_PROFILE, 1));
    EXPECT_EQ(Sent(Commands::USER_PROFILE)[0].body, "user-42");
    Say({{Commands::USER_PROFILE, R"({"id":"user-42","name":"Misafir 42","totalGames":4,"wonGames":1,"level":7})"}});
    auto* own = world_->FindWithTag("ProfileCanvasTag");
    ASSERT_TRUE(RunUntil([&] { return (own = world_->FindWithTag("ProfileCanvasTag")) != nullptr; }));
    ASSERT_TRUE(RunUntil([&] {
        auto* o = own->FindDeep("WinPercentage", true);
        return o && o->GetComponent<engine::Label>()->text == "%25";
    }));
    // At the table the log-out button shows; no other user's profile opened.
    EXPECT_TRUE(own->FindDeep("LogoutButton", true)->activeSelf());
    EXPECT_TRUE(world_->FindObjectsWithTag("OpponentsProfileCanvas").empty());
}

// The invite panel in the three languages (with lists and empty), written to
// OKEY_SCREENSHOT_DIR when it is set (for review; nothing is compared).
class TableInviteScreenShots : public TableInviteTestT<::testing::TestWithParam<platform::SystemLanguage>> {
protected:
    void Shot(const std::string& name) { ShotInLanguage(shotDir_, name); }
    std::string shotDir_;
};

TEST_P(TableInviteScreenShots, InvitePanelAndOpponentProfileAtTheTable) {
    const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "OKEY_SCREENSHOT_DIR not set";
    shotDir_ = dir;
    device_->language = GetParam();
    SitAtTheTable();
    Shot("table_seated");
    OpenWithThreeFriends();
    Friends().Rows()[0]->invite->Press();
    Shot("invite_panel_friends");
    Say(kNoFriendsOnline);
    RunUntil([&] { return EmptyTextShown(Friends()); });
    Press("InviteAllTab");
    Say(kTwoPlayersOnline);
    RunUntil([&] { return All().Rows().size() == 2; });
    Shot("invite_panel_all");
    Say(kNobodyToInvite);
    RunUntil([&] { return EmptyTextShown(All()); });
    Shot("invite_panel_all_empty");
    Press("CloseInvitePanelButton");
    Press("Avatar", world_->Find("NorthPlayer", true));
    Say(kProfileOfPinar);
    RunFrames(30);
    Shot("opponent_profile_table");
}

INSTANTIATE_TEST_SUITE_P(Languages, TableInviteScreenShots,
                         ::testing::Values(platform::SystemLanguage::Turkish, platform::SystemLanguage::English,
                                           platform::SystemLanguage::German),
                         okeytest::LanguageName);

}  // namespace
