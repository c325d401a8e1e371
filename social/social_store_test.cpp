/*
 * Exercises the store through its public methods: presence edits with and without a held list, the
 * sharing of friend objects between the two lists, unread counts, the line cap and the blocked
 * flag. Each test starts from a fresh store and, where friends matter, fills it with SetFriends
 * first, since the edits are refused without a list.
 */
#include "social/social_store.hpp"

#include <gtest/gtest.h>

namespace Chat {
namespace {

// The default room of -1 is the value FriendOffline writes, so such a friend starts as offline.
Records::FriendResponse Friend(std::string id, int room = -1) {
    Records::FriendResponse f;
    f.id = std::move(id);
    f.room_id = room;
    return f;
}

TEST(SocialStore, WithoutAListPresenceChangesNothing) {
    SocialStore s;
    EXPECT_FALSE(s.ApplyOnlineFriends({"a"}));
    EXPECT_FALSE(s.FriendOnline("a"));
    EXPECT_FALSE(s.FriendOffline("a"));
    EXPECT_FALSE(s.AddFriend(Friend("a")));
    EXPECT_FALSE(s.RemoveFriend("a"));
    s.SetFriends({});
    EXPECT_TRUE(s.HasFriendsList());  // an empty answer is a held, empty list
}

TEST(SocialStore, OnlineAnswersOnlySetOnlineAndNoticesEditTheOnlineList) {
    SocialStore s;
    s.SetFriends({Friend("a"), Friend("b"), Friend("c", 7)});
    // The ids come in another order than the list and include a stranger, which must be ignored.
    ASSERT_TRUE(s.ApplyOnlineFriends({"c", "a", "nobody"}));
    ASSERT_EQ(s.onlineFriendsList().size(), 2u);
    EXPECT_EQ(s.onlineFriendsList()[0]->id, "a");  // in list order
    EXPECT_EQ(s.FindFriend("a")->room_id, 1);
    EXPECT_EQ(s.onlineFriendsList()[0], s.FindFriend("a"));  // the same object
    s.FriendOffline("a");
    EXPECT_EQ(s.FindFriend("a")->room_id, -1);
    // A later answer never marks anyone offline.
    s.FindFriend("b")->room_id = 4;
    // An empty answer clears the online list, so the two notices for b below must leave exactly
    // one entry.
    s.ApplyOnlineFriends({});
    EXPECT_EQ(s.FindFriend("b")->room_id, 4);
    s.FriendOnline("b");
    s.FriendOnline("b");
    EXPECT_EQ(s.onlineFriendsList().size(), 1u);
}

TEST(SocialStore, UnreadConversationsAndTheLineCap) {
    SocialStore s;
    s.StoreLine("a", {"a", "hi", "me"});
    s.StoreLine("a", {"me", "hey", "a"});
    s.StoreLine("z", {"me", "only mine", "z"});
    EXPECT_EQ(s.Conversation("a")->notificationCount, 2);
    EXPECT_EQ(s.UnreadConversations("me"), 1);  // z holds only own lines
    // The count of 2 includes our own reply, because StoreLine counts lines in both directions.
    EXPECT_EQ(s.UnreadFrom("a"), 2);
    EXPECT_TRUE(s.ClearCount("a"));
    EXPECT_FALSE(s.ClearCount("missing"));
    EXPECT_EQ(s.UnreadConversations("me"), 0);

    // With the two earlier lines this makes 252. The last 100 stay, so the oldest left is number
    // 150, while the count, cleared above, reaches 250.
    for (int i = 0; i < 250; ++i) s.StoreLine("a", {"a", std::to_string(i), "me"});
    EXPECT_EQ(s.Conversation("a")->chatMessages.size(), SocialStore::kLineLimit);
    EXPECT_EQ(s.Conversation("a")->chatMessages.front().chatMessage, "150");
    EXPECT_EQ(s.Conversation("a")->notificationCount, 250);

    for (int i = 0; i < 250; ++i) s.BufferGameChat({"u", std::to_string(i), "n"});
    EXPECT_EQ(s.gameChatMessages().size(), SocialStore::kLineLimit);
    EXPECT_EQ(s.TakeGameChat().back().message, "249");
    EXPECT_TRUE(s.gameChatMessages().empty());
}

TEST(SocialStore, BlockAnswersUpdateTheHeldFlag) {
    SocialStore s;
    s.SetFriends({Friend("a")});
    EXPECT_TRUE(s.SetBlocked("a", true));
    EXPECT_TRUE(s.FindFriend("a")->isblocked);
    EXPECT_TRUE(s.SetBlocked("a", false));
    EXPECT_FALSE(s.FindFriend("a")->isblocked);
    EXPECT_FALSE(s.SetBlocked("x", true));
}

}  // namespace
}  // namespace Chat
