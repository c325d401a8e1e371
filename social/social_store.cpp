/*
 * Holds and edits the friends, their presence, the private conversations and the buffered table
 * chat in memory. Friends are shared objects: the online list points at entries of the friends
 * list, so a room_id or blocked flag written through one is seen through the other. Presence and
 * list edits return false until SetFriends has supplied a list. Private lines go through StoreLine
 * into the conversation of their key, and the unread queries read the counts kept there.
 */
#include "social/social_store.hpp"

#include <algorithm>
#include <unordered_set>

namespace Chat {

void SocialStore::SetFriends(const std::vector<Records::FriendResponse>& friends) {
    // Makes new objects for each answer, so a FriendPtr taken earlier no longer reaches the held
    // list. The online list is not touched here; ApplyOnlineFriends rebuilds it from the new
    // objects.
    std::vector<FriendPtr> list;
    list.reserve(friends.size());
    for (const auto& f : friends) list.push_back(std::make_shared<Records::FriendResponse>(f));
    friendsList_ = std::move(list);
}

bool SocialStore::ApplyOnlineFriends(const std::vector<std::string>& ids) {
    if (!friendsList_) return false;
    // The set drops duplicate ids, and ids that match no friend have no effect.
    const std::unordered_set<std::string> online(ids.begin(), ids.end());
    onlineFriendsList_.clear();
    for (const auto& f : *friendsList_) {
        // A friend missing from the answer leaves the online list but keeps its room_id.
        if (!online.count(f->id)) continue;
        onlineFriendsList_.push_back(f);
        f->room_id = 1;
    }
    return true;
}

FriendPtr SocialStore::FindFriend(const std::string& id) const {
    if (!friendsList_) return nullptr;
    for (const auto& f : *friendsList_)
        if (f->id == id) return f;
    return nullptr;
}

bool SocialStore::IsOnline(const std::string& id) const {
    return std::any_of(onlineFriendsList_.begin(), onlineFriendsList_.end(), [&](const FriendPtr& f) { return f->id == id; });
}

bool SocialStore::FriendOnline(const std::string& id) {
    if (!friendsList_) return false;
    auto f = FindFriend(id);
    // The IsOnline check keeps a repeated notice from adding the friend twice. An unknown id adds
    // nothing, yet the result is still true because a list is held.
    if (!IsOnline(id) && f) onlineFriendsList_.push_back(f);
    if (f) f->room_id = 1;
    return true;
}

bool SocialStore::FriendOffline(const std::string& id) {
    if (!friendsList_) return false;
    auto it = std::find_if(onlineFriendsList_.begin(), onlineFriendsList_.end(), [&](const FriendPtr& f) { return f->id == id; });
    if (it != onlineFriendsList_.end()) onlineFriendsList_.erase(it);
    if (auto f = FindFriend(id)) f->room_id = -1;
    return true;
}

bool SocialStore::AddFriend(const Records::FriendResponse& f) {
    if (!friendsList_) return false;
    friendsList_->push_back(std::make_shared<Records::FriendResponse>(f));
    return true;
}

bool SocialStore::RemoveFriend(const std::string& id) {
    if (!friendsList_) return false;
    auto& list = *friendsList_;
    auto it = std::find_if(list.begin(), list.end(), [&](const FriendPtr& f) { return f->id == id; });
    if (it == list.end()) return true;
    // The online list stays as it is until the online-friends answer that
    // follows every removal.
    list.erase(it);
    return true;
}

bool SocialStore::SetBlocked(const std::string& id, bool blocked) {
    auto f = FindFriend(id);
    if (!f) return false;
    f->isblocked = blocked;
    return true;
}

void SocialStore::StoreLine(const std::string& key, ChatMessageContent line) {
    // operator[] creates the conversation on its first line.
    auto& holder = holders_[key];
    holder.chatMessages.push_back(std::move(line));
    while (holder.chatMessages.size() > kLineLimit) holder.chatMessages.pop_front();
    // The count is not capped with the lines: 250 lines stored since the last clear leave 100
    // lines and a count of 250.
    ++holder.notificationCount;
}

const ChatMessageHolder* SocialStore::Conversation(const std::string& key) const {
    auto it = holders_.find(key);
    return it == holders_.end() ? nullptr : &it->second;
}

ChatMessageHolder* SocialStore::Conversation(const std::string& key) {
    auto it = holders_.find(key);
    return it == holders_.end() ? nullptr : &it->second;
}

bool SocialStore::ClearCount(const std::string& key) {
    auto* h = Conversation(key);
    if (!h) return false;
    h->notificationCount = 0;
    return true;
}

int SocialStore::UnreadConversations(const std::string& ownId) const {
    int n = 0;
    for (const auto& [key, h] : holders_) {
        if (h.notificationCount <= 0) continue;
        // A conversation holding just our own lines has a count too, but nobody else wrote in it,
        // so it is not unread.
        if (std::any_of(h.chatMessages.begin(), h.chatMessages.end(),
                        [&](const ChatMessageContent& c) { return c.idOfSender != ownId; }))
            ++n;
    }
    return n;
}

int SocialStore::UnreadFrom(const std::string& friendId) const {
    // The map is walked in key order, and the result is the whole conversation's count, own lines
    // included.
    for (const auto& [key, h] : holders_)
        for (const auto& c : h.chatMessages)
            if (c.idOfSender == friendId) return h.notificationCount;
    return 0;
}

void SocialStore::BufferGameChat(Records::ChatMessage line) {
    gameChat_.push_back(std::move(line));
    while (gameChat_.size() > kLineLimit) gameChat_.pop_front();
}

std::deque<Records::ChatMessage> SocialStore::TakeGameChat() {
    std::deque<Records::ChatMessage> out;
    // Swapping with an empty deque hands the lines over without copying them.
    out.swap(gameChat_);
    return out;
}

}  // namespace Chat
