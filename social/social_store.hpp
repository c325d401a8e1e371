#pragma once
// The client's in-memory social state: the friends list with each friend's
// online state, the friends now online, the private-message store with its
// unread counts, and the table-chat lines buffered while the game chat is
// hidden. Nothing is kept on the device; the drawer owns one store for the
// life of the process and rebuilds it from the server after each connection.
//
// Every buffer is capped (kLineLimit lines per conversation and for the
// table-chat buffer), so a long session cannot grow without bound.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"

namespace Chat {

// One stored private line.
struct ChatMessageContent {
    std::string idOfSender;
    std::string chatMessage;
    std::string idOfReceiver;
};

// One conversation: its lines in arrival order and the number of lines
// added (received or sent) since its count was last cleared.
struct ChatMessageHolder {
    std::deque<ChatMessageContent> chatMessages;
    int notificationCount = 0;
};

using FriendPtr = std::shared_ptr<Records::FriendResponse>;

class SocialStore {
public:
    static constexpr size_t kLineLimit = 100;

    // ----- friends
    // Absent until the first friends answer.
    const std::optional<std::vector<FriendPtr>>& friendsList() const { return friendsList_; }
    const std::vector<FriendPtr>& onlineFriendsList() const { return onlineFriendsList_; }
    bool HasFriendsList() const { return friendsList_.has_value(); }

    // A friends answer: the held list becomes the answer's entries in order.
    void SetFriends(const std::vector<Records::FriendResponse>& friends);
    // An online-friends answer (only while a list is held): the online list
    // is rebuilt in list order and those friends get room_id 1. False when
    // no list is held (nothing changed).
    bool ApplyOnlineFriends(const std::vector<std::string>& ids);
    // A friend came online / went offline (only while a list is held).
    bool FriendOnline(const std::string& id);
    bool FriendOffline(const std::string& id);
    // Appends a friend (only while a list is held).
    bool AddFriend(const Records::FriendResponse& f);
    // Removes the first friend with this id from both lists (only while a
    // list is held); false when no list is held.
    bool RemoveFriend(const std::string& id);
    // The first friend with this id, or nullptr.
    FriendPtr FindFriend(const std::string& id) const;
    bool IsOnline(const std::string& id) const;
    // Sets the blocked flag of the friend with this id (block and unblock
    // answers); false when it is not in the list.
    bool SetBlocked(const std::string& id, bool blocked);

    // ----- private messages (friendChatHolderDictionary)
    // Stores a line under `key`, dropping the oldest beyond kLineLimit, and
    // adds 1 to the conversation's count.
    void StoreLine(const std::string& key, ChatMessageContent line);
    const ChatMessageHolder* Conversation(const std::string& key) const;
    ChatMessageHolder* Conversation(const std::string& key);
    const std::map<std::string, ChatMessageHolder>& conversations() const { return holders_; }
    // Sets the conversation's count to 0; false when there is none.
    bool ClearCount(const std::string& key);
    // Conversations with a count above 0 holding a line from someone else.
    int UnreadConversations(const std::string& ownId) const;
    // The count of the first conversation holding a line sent by `friendId`
    // (0 when none does).
    int UnreadFrom(const std::string& friendId) const;

    // ----- table-chat buffer (gameChatMessages)
    void BufferGameChat(Records::ChatMessage line);
    const std::deque<Records::ChatMessage>& gameChatMessages() const { return gameChat_; }
    // Hands the buffer over and empties it.
    std::deque<Records::ChatMessage> TakeGameChat();

private:
    std::optional<std::vector<FriendPtr>> friendsList_;
    std::vector<FriendPtr> onlineFriendsList_;
    std::map<std::string, ChatMessageHolder> holders_;
    std::deque<Records::ChatMessage> gameChat_;
};

}  // namespace Chat
