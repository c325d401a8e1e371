// The drawer in a world of its own: sliding in and out, tabs, the store fed
// by bus events, friend rows and their search, the private conversation,
// the friendship answers, and the table chat's view, seat bubbles and badge.
// Events are posted on the bus and handed out one per frame, as the
// dispatcher's are.

#include "social/chat_drawer.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/services/table_services.hpp"
#include "core/util/table_lookup.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_text.hpp"
#include "social/friends_list.hpp"
#include "social/global_chat.hpp"
#include "social/navigation_drawer.hpp"
#include "social/private_chat_room.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "social/social_common.hpp"
#include "social/social_ui.hpp"
#include "social/table_chat.hpp"

namespace {

using Chat::PrivateChatFriendsDialog;
using Observer::EventData;

// The default room of -1 stands for an offline friend: the row's chat button and the
// conversation's input are then disabled unless an online answer or notice says otherwise. A
// friend given room 1 is listed as online straight from the friends answer, which the search test
// uses to get İpek to the top.
Records::FriendResponse Friend(std::string id, std::string name, int room = -1) {
    Records::FriendResponse f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.room_id = room;
    return f;
}

// A table facade that exists.
class TableHere final : public Game::TableServices {
public:
    // TableChatTest installs this before it loads the game scene, and the other drawer tests run
    // without it, so the same Show() opens the game chat there and the global chat here.
    bool HasTableFacade() const override { return true; }
};

// A table view with the user at side 0 and players u1..u3 at sides 1..3.
class FakeTable final : public TableLookup::ITableView {
public:
    // Side 0 gets "me", the id that SetUp gives the logged-in user, so lines from "me" count as
    // the user's own. The other ids come out as u1, u2 and u3, the senders used in the table chat
    // tests.
    FakeTable() {
        for (int i = 0; i < 4; ++i) {
            players_[static_cast<size_t>(i)].id = i == 0 ? "me" : "u" + std::to_string(i);
        }
    }
    TableLookup::Mode GetMode() const override { return TableLookup::Mode::Classic; }
    int GetPlayerSide() const override { return 0; }
    bool PlayerHasSat() const override { return true; }
    // Hands out pointers into players_ rather than copies, so a result may be used only while this
    // view lives. The fixture keeps the view installed until TearDown.
    std::vector<TableLookup::SeatPlayer> GetPlayers() const override {
        std::vector<TableLookup::SeatPlayer> out;
        for (int i = 0; i < 4; ++i) out.push_back({&players_[static_cast<size_t>(i)], i, {}});
        return out;
    }
    engine::SceneObject* GetArea(TableLookup::Area) const override { return nullptr; }

private:
    // A fixed array keeps the addresses given out by GetPlayers() valid, which a growing vector
    // would not.
    std::array<Records::PlayerResponse, 4> players_;
};

// Builds a fresh world for each test, driven by hand: nothing moves until Frames() steps it. Tests
// act either through the bus with Post(), as the server would, or by calling the drawer and its
// views directly, then step frames and read the store and the visible objects. The user, the
// observer centre and the table services are process-wide, so SetUp and TearDown have to reset
// what a test changes there.
class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        Chat::InstallSocialFeatures();
        Variables::Reset();
        Records::UserModel me;
        me.id = "me";
        // Above the minimum of level 3 for typed table lines, so sending works until a test lowers
        // it.
        me.level = 5;
        Variables::Get().user = me;
        world_ = std::make_unique<engine::World>(clock_);
        // A settings file of this test alone, new each run: a switch stored by
        // one test or run must not carry into the next.
        settingsPath_ = std::filesystem::path(::testing::TempDir()) /
                        ("okey_drawer_test_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        // Process ids are reused, so an earlier run that ended before TearDown can have left a
        // file of exactly this name.
        std::filesystem::remove(settingsPath_);
        world_->EmplaceService<engine::Settings>(*world_, settingsPath_);
        world_->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        // Loading a scene destroys the objects of the one before, and the table chat tests load
        // scenes several times. The texts have to survive that.
        world_->DontDestroyOnLoad(*world_->Find("LocalizationManager"));
        Observer::ObserverCenter::init();
        // Both scenes are built alike: a dialog canvas, the drawer, and a chat button whose badge
        // BadgeText() reads. EnsureDrawer runs on each load, since either scene may be the first.
        // Index 1 is the menu and index 3 the table.
        for (auto [index, name] : {std::pair{1, "_SCENE_MAINMENU"}, std::pair{3, "_SCENE_GAME"}})
            world_->RegisterScene(index, name, [](engine::World& w) {
                Dialogs::CreateDialogCanvas(w);
                Chat::EnsureDrawer(w);
                auto& canvas = engine::ui::CreateCanvas(w, "SceneCanvas", 0);
                Chat::CreateChatButton(canvas.sceneObject(), {860, -440});
            });
        world_->LoadScene(1);
        Frames(2);
    }
    // The order matters. The table view and services are static and would leak into the next test.
    // The world goes before Variables, so components being destroyed still find the user. The
    // settings file goes last, once the service that uses it is gone, and a missing file is no
    // error.
    void TearDown() override {
        TableLookup::SetTableView(nullptr);
        Game::TableServices::SetInstance(nullptr);
        world_.reset();
        Variables::Reset();
        std::error_code ignored;
        std::filesystem::remove(settingsPath_, ignored);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // A step is 1/60 s but the clock moves by whole milliseconds, so the two drift apart:
            // 60 frames are 1 s of step time and 960 ms on the clock. Keep margins in tests that
            // wait for a clock time.
            world_->Step(1.f / 60);
            clock_->Advance(16);
        }
    }
    // Rounds down to whole frames and adds one, so that a timer ending exactly at s has fired. For
    // 0.5 this is 31 frames, about 0.517 s of step time and 496 ms on the clock.
    void Seconds(float s) { Frames(static_cast<int>(s * 60) + 1); }
    // Posts and lets the bus hand it out (one delivery per subscriber and frame).
    void Post(std::string_view key, EventData data, int frames = 6) {
        // Posting only queues the message. Without the frames that follow, an expectation right
        // after the call would still see the old state.
        Observer::ObserverCenter::Get().PostMessage(key, std::move(data));
        Frames(frames);
    }
    PrivateChatFriendsDialog& Drawer() { return *PrivateChatFriendsDialog::instance(); }
    Chat::FriendsListAdapter& Friends() { return *Drawer().friendsListAdapter; }
    void GiveFriends(std::vector<Records::FriendResponse> list) {
        Records::FriendsResponse r;
        r.friendsList = std::move(list);
        Post("GET_FRIENDS", EventData::Of(r));
        Seconds(0.5f);  // rows are built 0.4 s after each change
    }
    // Returns copies of the names in row order, so a result stays usable after the rows have been
    // rebuilt.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (auto* r : Friends().Rows()) names.push_back(r->friendName);
        return names;
    }
    // Inactive dialogs are searched too. Those on their way out are skipped because a dismissed
    // dialog can linger in the world for some frames, and a test that closes one and expects
    // exactly one new dialog would otherwise count both.
    std::vector<YesNoDialog*> OpenDialogs() {
        std::vector<YesNoDialog*> out;
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed() && !d->IsDismissing()) out.push_back(d);
        return out;
    }

    // Shared with the world, which reads the time that Frames() advances. It is declared before
    // world_, so it is also destroyed after it.
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
    std::filesystem::path settingsPath_;
};

TEST_F(DrawerTest, SlidesInAndOutAndReopensOnTheFriendsTab) {
    auto& d = Drawer();
    auto* panel = d.dialogRectTransform.Get();
    ASSERT_TRUE(panel);
    // Closed: the panel lies wholly left of the screen.
    const float w = panel->width();
    // Compares the panel's right edge with the left edge of the root rectangle. The extra 1 leaves
    // room for rounding.
    EXPECT_LE(panel->WorldRect().max().x, panel->sceneObject().root().GetComponent<engine::RectTransform>()->WorldRect().min().x + 1);
    d.Show();
    // The drawer's animation lasts 0.4 s, so after half a second the slide has ended and the
    // position can be compared exactly.
    Seconds(0.5f);
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(d.currentTab(), PrivateChatFriendsDialog::Tab::GlobalChat);  // no table
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, -0.5f * w);
    EXPECT_FLOAT_EQ(d.backgroundCanvasGroup->alpha, 1.f);
    d.Dismiss();
    Seconds(0.5f);
    EXPECT_FALSE(d.IsOpen());
    // Dismissing puts the drawer back on the friends tab, although it was closed from the global
    // chat.
    EXPECT_EQ(d.currentTab(), PrivateChatFriendsDialog::Tab::Friends);
    d.ShowFromCampaignButton("nonsense");
    Seconds(0.5f);
    EXPECT_EQ(d.currentTab(), PrivateChatFriendsDialog::Tab::Friends);
    // The drawer is already open here and the tab is read without a frame in between, so the
    // switch has to take effect within the call.
    d.ShowFromCampaignButton("globalChatTab");
    EXPECT_EQ(d.currentTab(), PrivateChatFriendsDialog::Tab::GlobalChat);
}


// The chat button's badge: shown while the count is above 0.
std::string BadgeText(engine::World& w) {
    // Gives "" for a hidden badge and also when the button or its badge does not exist. The badge
    // is the button's first child, the one PrivateChatMessageNotifier shows and hides.
    auto* button = w.Find("ChatButton");
    auto* badge = button ? button->GetChild(0) : nullptr;
    if (!badge || !badge->activeSelf()) return "";
    return badge->GetComponentInChildren<engine::Label>(true)->text;
}

TEST_F(DrawerTest, FriendsAreListedOnlineFirstAndFollowPresenceNotices) {
    std::vector<int> counts;
    Drawer().onlineCountChanged.Add([&](int c) { counts.push_back(c); });
    GiveFriends({Friend("a", "Ayşe"), Friend("b", "Bora"), Friend("c", "Cem")});
    Drawer().FriendsTab();
    Records::OnlineFriendsResponse online;
    // "stranger" is not in the friends list, so of these two ids only "b" ends up among the online
    // friends.
    online.friendsList = {"b", "stranger"};
    Post("GET_ONLINE_FRIENDS", EventData::Of(online));
    Seconds(0.5f);
    EXPECT_EQ(RowNames()[0], "Bora");
    EXPECT_EQ(Drawer().store().onlineFriendsList().size(), 1u);

    Post("FRIEND_ONLINE", EventData::Text("c"));
    Post("FRIEND_ONLINE", EventData::Text("c"));          // already online: no count
    Post("FRIEND_ONLINE", EventData::Text("stranger"));   // not a friend: the unchanged count
    Post("FRIEND_OFFLINE", EventData::Text("b"));
    Seconds(0.5f);
    // Traced: 1 from the online answer (b), 2 when c comes online, nothing for the repeated c, 2
    // again for the stranger, and 1 when b leaves. The friends answer itself raised no count.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(RowNames()[0], "Cem");
    auto rows = Friends().Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Cem is the one friend still online and leads the list. The last row belongs to an offline
    // friend, whose chat button is disabled.
    EXPECT_TRUE(rows[0]->chatWithFriendButton->IsInteractable());
    EXPECT_FALSE(rows[2]->chatWithFriendButton->IsInteractable());
}

TEST_F(DrawerTest, PrivateLinesCountUntilTheConversationIsOpened) {
    GiveFriends({Friend("a", "Ayşe", 1), Friend("b", "Bora", 1)});
    Records::OnlineFriendsResponse online;
    online.friendsList = {"a", "b"};
    Post("GET_ONLINE_FRIENDS", EventData::Of(online));
    Drawer().FriendsTab();
    Seconds(0.5f);
    auto line = [](std::string from, std::string text) {
        Records::FriendChatMessage m;
        m.user_id = std::move(from);
        m.message = std::move(text);
        return EventData::Of(m);
    };
    Post("PRIVATE_CHAT", line("a", "selam"));
    Post("PRIVATE_CHAT", line("a", "naber"));
    Post("PRIVATE_CHAT", line("stranger", "hi"));  // not a friend: stored and counted all the same
    // The badge counts conversations, not lines: "a" with two lines and "stranger" with one make
    // 2. The "2" on the row below has another meaning, the two unread lines of "a".
    EXPECT_EQ(BadgeText(*world_), "2");
    auto* rowA = Friends().Rows()[0];
    ASSERT_EQ(rowA->friendID, "a");
    EXPECT_TRUE(rowA->notificationIcon->activeSelf());
    EXPECT_EQ(rowA->numberOfNotificationsText->text, "2");

    // Opening from the row draws the two stored lines and resets that friend's count, which leaves
    // the stranger's conversation as the only unread one on the badge.
    rowA->chatFriendButton();
    Frames(2);
    auto& room = *Drawer().privateChatRoom;
    EXPECT_TRUE(room.sceneObject().activeInHierarchy());
    EXPECT_EQ(room.BubbleCount(), 2);
    EXPECT_EQ(Drawer().store().Conversation("a")->notificationCount, 0);
    EXPECT_EQ(BadgeText(*world_), "1");

    // While open: the friend's line is drawn at once (and still counted in
    // the store); another friend's line is only stored.
    Post("PRIVATE_CHAT", line("a", "orada mısın"));
    Post("PRIVATE_CHAT", line("b", "hey"));
    EXPECT_EQ(room.BubbleCount(), 3);
    EXPECT_EQ(Drawer().store().Conversation("a")->notificationCount, 1);
    EXPECT_EQ(Drawer().store().Conversation("b")->notificationCount, 1);

    // Own lines: blue, stored, and a conversation of own lines only never counts.
    room.chatMessageInputField->SetText("iyiyim");
    room.sendTypedMessage();
    room.chatMessageInputField->SetText("");
    room.sendTypedMessage();  // empty: nothing
    room.chatMessageInputField->SetText("tamam 😀");
    room.onEndEdit("tamam 😀");
    Frames(1);
    const auto& lines = *Drawer().retrieveChatMessages("a");
    // Three lines from the friend and two of the user's own. The empty send left no entry, and b's
    // line went into b's conversation, so the own lines sit at indexes 3 and 4.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].chatMessage, "iyiyim");
    EXPECT_EQ(lines[4].chatMessage, "tamam ");  // sent and stored without the emoji
    EXPECT_EQ(room.BubbleCount(), 5);
    Drawer().AddSentMessageToDictionary("z", "only mine");
    // The user's id is passed so that conversations holding nothing but own lines can be left out.
    // "a" counts although its room is open, because the line that arrived meanwhile raised its
    // count to 1 again.
    EXPECT_EQ(Drawer().store().UnreadConversations("me"), 3);  // a, b, stranger; not z

    room.closePrivateChatRoom();
    Frames(1);
    EXPECT_EQ(room.BubbleCount(), 0);
}

TEST_F(DrawerTest, ConversationWithAnOfflineFriendIsLockedAndBlockAnswersFlipTheFlag) {
    // No room is given, so the friend is offline and the conversation opens locked.
    GiveFriends({Friend("a", "Ayşe")});
    Drawer().openPrivateChatContainer("a", "Ayşe", false);
    Frames(2);
    auto& room = *Drawer().privateChatRoom;
    EXPECT_FALSE(room.chatMessageInputField->IsInteractable());
    EXPECT_TRUE(room.editTextButton->activeSelf());
    EXPECT_FALSE(room.isBlocked);
    // One answer, carrying just the friend's id, has to reach three places: the flag of the open
    // room, the friend in the store, and a notice to the user.
    Post("BLOCK_USER", EventData::Text("a"));
    EXPECT_TRUE(room.isBlocked);
    EXPECT_TRUE(Drawer().store().FindFriend("a")->isblocked);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->messageString, Chat::Lookup("blockUserDialog_message"));
    // Shown over the drawer.
    EXPECT_EQ(OpenDialogs()[0]->sceneObject().parent(), world_->FindWithTag(PrivateChatFriendsDialog::kCanvasTag));
    Post("UNBLOCK_USER", EventData::Text("a"));
    EXPECT_FALSE(room.isBlocked);
}

// An empty list of names means that nothing matches and the "no such friends" object has to be
// visible.
struct SearchCase {
    const char* typed;
    std::vector<std::string> expected;
};

TEST_F(DrawerTest, SearchFoldsTurkishCaseAndKeepsTheListOrder) {
    GiveFriends({Friend("1", "IŞIK"), Friend("2", "İpek", 1), Friend("3", "ılgın"), Friend("4", "Dilek"),
                 Friend("5", "ÇAĞLA")});
    Drawer().FriendsTab();
    Seconds(0.5f);
    const SearchCase cases[] = {
        {"ışı", {"IŞIK"}},            // dotless i matches capital I
        {"IŞI", {"IŞIK"}},
        {"ipe", {"İpek"}},            // dotted capital İ folds to i
        {"İPE", {"İpek"}},
        {"ile", {"Dilek"}},           // in the middle of a word
        {"ILG", {"ılgın"}},
        {"çağ", {"ÇAĞLA"}},
        {"zzz", {}},
    };
    // Folding follows the Turkish pairs I/ı and İ/i. With plain ASCII lower case, "ILG" would
    // become "ilg" and miss "ılgın". The match may start inside the name, as "ile" does in
    // "Dilek".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Friends().typedFriend->SetText(c.typed);
        Friends().searchFriend();
        Seconds(0.5f);
        EXPECT_EQ(RowNames(), c.expected);
        EXPECT_EQ(Friends().noSuchFriendsFound->activeSelf(), c.expected.empty());
    }
    // Two letters are too few to search for, so the button locks. An empty field unlocks it, and
    // clearing the text brings the full list back without a call to searchFriend().
    Friends().typedFriend->SetText("ab");
    EXPECT_FALSE(Friends().searchButton->IsInteractable());
    Friends().typedFriend->SetText("");
    EXPECT_TRUE(Friends().searchButton->IsInteractable());
    Seconds(0.5f);
    EXPECT_EQ(RowNames().size(), 5u);
    EXPECT_EQ(RowNames()[0], "İpek");  // online first again

    // A server search shows its spinner until the answer arrives.
    Friends().typedFriend->SetText(std::string(Chat::FriendsListAdapter::kServerSearch));
    Friends().searchFriend();
    EXPECT_TRUE(Friends().searchSpinner.Get());
    // A failed answer has to end the spinner just as a result would, or it would turn for good.
    Post("SEARCH_USERS", EventData::Of(Records::FailedResponse{}));
    EXPECT_FALSE(Friends().searchSpinner.Get());
}

TEST_F(DrawerTest, FriendRequestsAndRemovals) {
    GiveFriends({Friend("a", "Ayşe")});
    Post("ADD_FRIEND_REQUEST", EventData::Of(Records::AddFriendRequest{"r1", "<b>Rıza</b>"}));
    auto requests = world_->FindObjectsOfType<::FriendAcceptRejectDialog>(true);
    ASSERT_EQ(requests.size(), 1u);

    // Switched off in the settings (1 = off): not shown.
    PlayerPreferences::Get().SaveFriendRequest(1);
    Post("ADD_FRIEND_REQUEST", EventData::Of(Records::AddFriendRequest{"r2", "Reha"}));
    // Still the first request's dialog: the second message was delivered but created none.
    EXPECT_EQ(world_->FindObjectsOfType<::FriendAcceptRejectDialog>(true).size(), 1u);
    PlayerPreferences::Get().SaveFriendRequest(0);

    Records::AddFriendResponse accepted;
    accepted.userId = "n1";
    accepted.result = true;
    accepted.friendData.id = "n1";
    accepted.friendData.name = "<color=red>Nil</color>";
    accepted.friendData.money = 500;
    Post("ADD_FRIEND_RESPONSE", EventData::Of(accepted));
    auto added = Drawer().store().FindFriend("n1");
    ASSERT_TRUE(added);
    // The answer posted above sets neither field. These are the values the new friend has in the
    // store.
    EXPECT_EQ(added->room_id, 0);
    EXPECT_EQ(added->badge_id, -1);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->Type, YesNoDialog::DialogType::YES_NO);
    // rfind with position 0 is a test for "starts with". The name carries markup, and what remains
    // after stripping has to begin with the name exactly as typed.
    EXPECT_EQ(engine::StripRichText(OpenDialogs()[0]->messageString).rfind("<color=red>Nil</color> ", 0), 0u);
    // Closes the dialog so that the next check for exactly one open dialog sees only the one for
    // the refusal.
    OpenDialogs()[0]->NoButton();

    // The result is left at its default, which the drawer takes as a refusal: nobody is added and
    // the dialog has a single OK button.
    Records::AddFriendResponse rejected;
    rejected.userId = "n2";
    rejected.friendData.name = "Nur";
    Post("ADD_FRIEND_RESPONSE", EventData::Of(rejected));
    EXPECT_FALSE(Drawer().store().FindFriend("n2"));
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->Type, YesNoDialog::DialogType::OK);
    OpenDialogs()[0]->OkButton();

    // Removed by the other user: silently; removed on request: with a notice.
    Records::FriendChatMessage m{"a", "selam", ""};
    Post("PRIVATE_CHAT", EventData::Of(m));
    Post("REMOVE_FRIEND", EventData::Text("a"));
    EXPECT_FALSE(Drawer().store().FindFriend("a"));
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_TRUE(Drawer().store().Conversation("a"));  // the lines stay
    // Written into the store's own entry. The server sends the same REMOVE_FRIEND in both cases,
    // and this flag alone tells a removal the user asked for from one made by the other side.
    Drawer().store().FindFriend("n1")->deleteRequested = true;
    Post("REMOVE_FRIEND", EventData::Text("n1"));
    EXPECT_FALSE(Drawer().store().FindFriend("n1"));
    EXPECT_EQ(OpenDialogs().size(), 1u);
}

TEST_F(DrawerTest, HostileNamesAndLinesShowAsTyped) {
    const std::string tag = "<color=red>BOSS</color><size=200>";
    const std::string longLine(10'000, 'x');
    // A lone lead byte followed by a byte that cannot occur in UTF-8. The literal is split before
    // "cd" because c and d are hex digits and would otherwise be read as part of the escape.
    const std::string invalid = std::string("ab\xC3") + "\xFF" + "cd";
    GiveFriends({Friend("a", tag, 1), Friend("b", invalid, 1)});
    Drawer().FriendsTab();
    Seconds(0.5f);
    for (auto* row : Friends().Rows())
        EXPECT_EQ(engine::StripRichText(row->friendNameText->text), Chat::SanitizeUtf8(row->friendName));

    Records::OnlineFriendsResponse online;
    online.friendsList = {"a"};
    Post("GET_ONLINE_FRIENDS", EventData::Of(online));
    for (const auto& text : {tag, longLine, invalid})
        Post("PRIVATE_CHAT", EventData::Of(Records::FriendChatMessage{"a", text, ""}), 2);
    for (int i = 0; i < 120; ++i)
        Post("PRIVATE_CHAT", EventData::Of(Records::FriendChatMessage{"a", "line " + std::to_string(i), ""}), 1);
    // The loop gives each message a single frame, so a few more let the last deliveries finish.
    Frames(4);
    // 123 lines were posted for "a", the three odd ones and 120 numbered ones. The store keeps no
    // more than its limit.
    EXPECT_EQ(Drawer().retrieveChatMessages("a")->size(), Chat::SocialStore::kLineLimit);
    Drawer().openPrivateChatContainer("a", tag, false);
    Frames(2);
    EXPECT_EQ(Drawer().privateChatRoom->BubbleCount(), 100);
    EXPECT_EQ(engine::StripRichText(Drawer().privateChatRoom->friendName->text), tag);
}


// ------------------------------------------------------------ table chat

class TableChatTest : public DrawerTest {
protected:
    // The base comes first because it creates the world. The table view and services are in place
    // before the game scene loads, so code that looks for a table during the load finds one. The
    // bubbles and the badge come last, as they need that scene's canvas.
    void SetUp() override {
        DrawerTest::SetUp();
        TableLookup::SetTableView(std::make_shared<FakeTable>());
        Game::TableServices::SetInstance(std::make_shared<TableHere>());
        world_->LoadScene(3);
        Frames(2);
        auto& canvas = *world_->Find("SceneCanvas");
        // The positions go by side, the user's own seat first, which is also how SeatText()
        // indexes them.
        seats_ = &Chat::CreateSeatBubbles(canvas, {{{0, -300}, {700, 0}, {0, 300}, {-700, 0}}});
        badge_ = &Chat::CreateTableChatButton(canvas, {860, -300});
        Frames(2);
    }
    // Usable only at a table: in the menu scene the adapter is empty, as the first test below
    // checks.
    Chat::DynamicChatController& View() { return *Drawer().gamePlayChatAdapter->dynamicChatController; }
    static EventData Line(std::string id, std::string text) {
        return EventData::Of(Records::ChatMessage{std::move(id), std::move(text), "name-" + id});
    }
    std::string TableBadge() {
        auto* b = badge_->sceneObject().GetChild(0);
        return b->activeSelf() ? b->GetComponentInChildren<engine::Label>(true)->text : "";
    }
    // Gives "" while the bubble is hidden. The text is returned as the label holds it, so a caller
    // comparing it with a typed line has to strip the markup first.
    std::string SeatText(int seat) {
        auto* bubble = seats_->miniDialogs[static_cast<size_t>(seat)].Get();
        return bubble->activeSelf() ? Chat::MiniChatMessagePanel::BubbleLabel(*bubble)->text : "";
    }
    // Both pointers belong to objects on the game scene's canvas and must not be used once another
    // scene has been loaded.
    Chat::MiniChatMessagePanel* seats_ = nullptr;
    Chat::GameSceneChatMessagesNotifier* badge_ = nullptr;
};

TEST_F(TableChatTest, LinesWhileHiddenAreBufferedCountedOnceAndReplayed) {
    ASSERT_TRUE(Drawer().gamePlayChatAdapter.Get());
    EXPECT_TRUE(Drawer().gameChatTabRef->activeSelf());
    Post("CHAT_MESSAGE", Line("u1", "selam"));
    Post("CHAT_MESSAGE", Line("u2", "naber"));
    EXPECT_EQ(Drawer().store().gameChatMessages().size(), 2u);
    EXPECT_EQ(TableBadge(), "2");

    Drawer().Show();  // at the table: the game chat tab
    Frames(2);
    EXPECT_EQ(Drawer().currentTab(), PrivateChatFriendsDialog::Tab::GameChat);
    // Showing the tab replays the two buffered lines as bubbles, empties the buffer and clears the
    // badge in one go. A buffer left full would draw the same lines again at the next opening.
    EXPECT_EQ(View().BubbleCount(), 2);
    EXPECT_TRUE(Drawer().store().gameChatMessages().empty());
    EXPECT_EQ(TableBadge(), "");

    // Shown: drawn once by the view, not buffered.
    Post("CHAT_MESSAGE", Line("u3", "hey"));
    EXPECT_EQ(View().BubbleCount(), 3);
    EXPECT_TRUE(Drawer().store().gameChatMessages().empty());
    // The user's own line comes back from the server: no second bubble.
    Post("CHAT_MESSAGE", Line("me", "ben"));
    EXPECT_EQ(View().BubbleCount(), 3);

    // Hidden again: the view does not draw it as well, so it appears once.
    Drawer().FriendsTab();
    Post("CHAT_MESSAGE", Line("u1", "again"));
    Drawer().GameChatTab();
    Frames(2);
    // The three bubbles from before stay, plus one for the new line. If the hidden view had drawn
    // it as well as the buffer, there would be 5.
    EXPECT_EQ(View().BubbleCount(), 4);

    // A line in another scene is dropped.
    world_->LoadScene(1);
    Frames(2);
    Post("CHAT_MESSAGE", Line("u1", "menu"));
    EXPECT_TRUE(Drawer().store().gameChatMessages().empty());
    EXPECT_FALSE(Drawer().gamePlayChatAdapter.Get());
}

TEST_F(TableChatTest, TheListHoldsAtMostOneHundredBubbles) {
    Drawer().Show();
    Frames(2);
    // Goes straight to the view, past the bus, with one line more than the cap of 100.
    for (int i = 0; i < 101; ++i) View().AddWhiteChatMessage("line " + std::to_string(i), "x");
    Frames(1);
    EXPECT_EQ(View().BubbleCount(), 100);
    for (int i = 0; i < 150; ++i) Post("CHAT_MESSAGE", Line("u1", "b" + std::to_string(i)), 1);
    Frames(2);
    EXPECT_EQ(View().BubbleCount(), 100);
    // The buffer is capped the same way.
    Drawer().FriendsTab();
    // With the friends tab showing, these lines go to the store's buffer instead of the view.
    for (int i = 0; i < 150; ++i) Post("CHAT_MESSAGE", Line("u1", "c" + std::to_string(i)), 3);
    EXPECT_EQ(Drawer().store().gameChatMessages().size(), Chat::SocialStore::kLineLimit);
}

TEST_F(TableChatTest, CoolDownLevelGateAndQuickMessages) {
    Drawer().Show();
    Frames(2);
    auto& v = View();
    auto& field = *v._messageInputField;
    field.SetText("ilk");
    v.SendTypedMessage();
    EXPECT_EQ(v.BubbleCount(), 1);
    EXPECT_FALSE(v._canSendMessage);
    field.SetText("ikinci");
    v.SendTypedMessage();  // during the cool-down: cleared, not sent
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(v.BubbleCount(), 1);
    Seconds(2.5f);
    // The two checks bracket the cool-down: it has to last longer than 2.5 s and be over after
    // about 4.1 s.
    EXPECT_FALSE(v._canSendMessage);
    Seconds(1.6f);
    EXPECT_TRUE(v._canSendMessage);

    // Quick messages ignore the cool-down and lock the eight buttons for 2 s.
    v.SendTypedMessage();  // empty: the cool-down still starts
    EXPECT_FALSE(v._canSendMessage);
    v.HelloButtonPressed();
    EXPECT_EQ(v.BubbleCount(), 2);
    for (auto& b : v.quickButtons) EXPECT_FALSE(b->IsInteractable());
    Seconds(2.1f);
    for (auto& b : v.quickButtons) EXPECT_TRUE(b->IsInteractable());
    // Together with the 2.1 s above, this outlasts the cool-down started by the empty send. The
    // level checks below need it to be over.
    Seconds(2);

    // Below level 3: refused on the send button and on the keyboard.
    Variables::Get().user->level = 2;
    struct Path {
        const char* name;
        std::function<void()> send;
    } paths[] = {{"send button", [&] { field.SetText("low"); v.SendTypedMessage(); }},
                 {"keyboard", [&] { field.SetText("low"); v.onEndEdit("low"); }}};
    for (auto& p : paths) {
        SCOPED_TRACE(p.name);
        // During a cool-down the line would be cleared and refused too, and the level check would
        // pass without having been reached. The wait at the end of the loop prepares the next
        // round.
        ASSERT_TRUE(v._canSendMessage);
        p.send();
        EXPECT_EQ(v.BubbleCount(), 2);
        EXPECT_EQ(field.text(), "");
        Seconds(4.1f);
    }
    // One notice, however many refusals.
    int notices = 0;
    // Inactive notices count as well, so a second one hidden behind the first would be found.
    for (auto* d : world_->FindObjectsOfType<::MinimumLevelRequiredDialog>(true))
        if (!d->IsDestroyed()) ++notices;
    EXPECT_EQ(notices, 1);
    v.NoLuckButtonPressed();  // quick messages have no level gate
    EXPECT_EQ(v.BubbleCount(), 3);

    // The keyboard path shows the typed text and sends it stripped; a text
    // of emoji only sends nothing.
    Variables::Get().user->level = 9;
    Seconds(2.1f);
    field.SetText("😀");
    v.onEndEdit("😀");
    // Nothing is left once the emoji is stripped, so no bubble appears, yet the attempt still
    // starts the cool-down.
    EXPECT_EQ(v.BubbleCount(), 3);
    // Its cool-down is registered without ticks; a tick anyway changes
    // nothing: the cool-down runs on and nothing is added or sent.
    ASSERT_FALSE(v._canSendMessage);
    v.Tick();
    EXPECT_FALSE(v._canSendMessage);
    EXPECT_EQ(v.BubbleCount(), 3);
}

TEST_F(TableChatTest, SeatBubblesShowTheCutTextAtTheSendersSeatForTwoSeconds) {
    struct Case {
        std::string id, text;
        int seat;
        std::string shown;
    } cases[] = {
        {"u1", "12345678901", 1, "12345678901"},
        {"u2", "123456789012", 2, "123456789012..."},
        {"u3", "abcdefghijk😀x", 3, "abcdefghijk..."},  // the emoji would straddle the cut: left out whole
        {"me", "çğışöüÇĞİŞÖÜ", 0, "çğışöüÇĞİŞÖÜ..."},
        {"u1", "<b>x</b>", 1, "<b>x</b>"},
    };
    // Texts under 12 units show whole; from 12 on, the first 12 are followed by dots, so
    // "123456789012" gets them with nothing cut off. The emoji takes two units, the 12th and 13th,
    // and is dropped rather than split.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Post("CHAT_MESSAGE", Line(c.id, c.text), 3);
        EXPECT_EQ(engine::StripRichText(SeatText(c.seat)), c.shown);
        // Waiting until the bubble is gone also gives the next case a clean seat, as u1 is used
        // twice.
        Seconds(2.1f);
        EXPECT_EQ(SeatText(c.seat), "");
    }
    // A spectator's line shows over no seat.
    Post("CHAT_MESSAGE", Line("watcher", "hi"), 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SeatText(i), "");
}

TEST_F(TableChatTest, BadgeAddsPrivateAndTableCountsAndClearsTheTablePart) {
    Post("PRIVATE_CHAT", EventData::Of(Records::FriendChatMessage{"x", "a", ""}));
    Post("PRIVATE_CHAT", EventData::Of(Records::FriendChatMessage{"y", "b", ""}));
    Post("PRIVATE_CHAT", EventData::Of(Records::FriendChatMessage{"z", "c", ""}));
    Post("CHAT_MESSAGE", Line("u1", "1"));
    Post("CHAT_MESSAGE", Line("u1", "2"));
    // Three private conversations with one line each plus two table lines. Clearing the table part
    // leaves 3, and UpdateStatus(0) then takes away the private part, which hides the badge.
    EXPECT_EQ(TableBadge(), "5");
    badge_->ClearGameChatMessageNotifier();
    EXPECT_EQ(TableBadge(), "3");
    badge_->UpdateStatus(0);
    badge_->ClearGameChatMessageNotifier();
    EXPECT_EQ(TableBadge(), "");
}

// ------------------------------------------------------------ global chat

TEST_F(DrawerTest, GlobalChatHistoryLiveLinesAndOwnBubbles) {
    Drawer().Show();
    Frames(2);
    auto& g = *Drawer().globalChatControllerAdapter;
    EXPECT_TRUE(g._loadingView.Get());
    Records::GlobalChatMessageLatest history;
    for (int i = 0; i < 150; ++i)
        history.messages.push_back({i % 10 == 0 ? "me" : "p" + std::to_string(i), "m" + std::to_string(i), "n", -1, ""});
    Post("GLOBAL_CHAT_LATEST", EventData::Of(history));
    EXPECT_EQ(g.BubbleCount(), 100);
    // Of m0 to m149 the latest 100 are kept, which makes m50 the oldest.
    EXPECT_EQ(g.latestMessages.front().message, "m50");
    EXPECT_FALSE(g._loadingView.Get());
    int blue = 0;
    for (const auto& c : g.container->children())
        if (c->name() == "BlueBubble") ++blue;
    // Every tenth line is the user's own. Among m50 to m149 these are m50, m60 and so on up to
    // m140, ten in all.
    EXPECT_EQ(blue, 10);

    Post("GLOBAL_CHAT_MESSAGE", EventData::Of(Records::GlobalChatMessage{"me", "echo", "", -1, ""}));
    Frames(1);
    EXPECT_EQ(g.BubbleCount(), 99);  // the echo adds none but takes the oldest's place
    // The echo is stored as a message, pushing out m50 along with its bubble. It gets no bubble
    // itself, since an own line is drawn when it is sent, so the two counts differ by one.
    EXPECT_EQ(g.latestMessages.size(), 100u);
    Post("GLOBAL_CHAT_MESSAGE", EventData::Of(Records::GlobalChatMessage{"p7", "<color=red>hi", "<b>P</b>", 0, ""}));
    Frames(1);
    auto* last = g.container->children().back()->GetComponent<Chat::GlobalChatMessageBubble>();
    EXPECT_EQ(engine::StripRichText(last->message->text), "<color=red>hi");
    EXPECT_EQ(engine::StripRichText(last->name->text), "<b>P</b>");

    // Sending: a blue bubble at once, then the 3-second cool-down.
    g._messageInputField->SetText("benden");
    g.SendTypedMessage();
    EXPECT_FALSE(g.chatButton->IsInteractable());
    g._messageInputField->SetText("tekrar");
    // Falls within the cool-down: the text is cleared from the field all the same.
    g.SendTypedMessage();
    EXPECT_EQ(g._messageInputField->text(), "");
    Seconds(4.1f);
    EXPECT_TRUE(g.chatButton->IsInteractable());

    // Switching the tab off and on starts empty and asks again.
    Drawer().FriendsTab();
    Drawer().GlobalChatTab();
    Frames(1);
    EXPECT_EQ(g.BubbleCount(), 0);
    EXPECT_TRUE(g.latestMessages.empty());
}

TEST_F(DrawerTest, GlobalChatSwitchedOffShowsItsNotice) {
    // In this setting 1 means off. It is saved before the drawer opens, and the chat then shows
    // its notice, locks the input and has no loading view.
    PlayerPreferences::Get().SaveShowGlobalChat(1);
    Drawer().Show();
    Frames(2);
    auto& g = *Drawer().globalChatControllerAdapter;
    EXPECT_TRUE(g.settingIsOffObject->activeSelf());
    EXPECT_FALSE(g._messageInputField->IsInteractable());
    EXPECT_FALSE(g._loadingView.Get());
    PlayerPreferences::Get().SaveShowGlobalChat(0);
}

}  // namespace

namespace {
TEST_F(DrawerTest, EveryLocalisedLabelOfTheDrawerHasItsText) {
    // Missing keys are collected instead of failing at the first, so one run names them all.
    // Labels on hidden tabs and panels are included.
    std::vector<std::string> missing;
    for (auto* t : world_->FindObjectsOfType<LocalizedText>(true))
        if (!LocalizationManager::Get()->GetLocalizedValue(t->key)) missing.push_back(t->key);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
}  // namespace
