#pragma once
// The queue core of the event bus, without the engine component around it
// (ObserverCenter owns one and runs DeliverOne after every frame).
//
// Posting may happen on any thread: it queues one delivery per live
// subscriber of the key, in the order the subscribers joined. Delivery
// happens on the main thread, one per call, in posting order. A subscriber
// whose scene object (or the subscriber itself) is gone is never called: it
// is dropped from its keys at the next post, and deliveries already queued
// for it are discarded.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/events/event_data.hpp"
#include "core/events/isubject.hpp"
#include "engine/scene/handle.hpp"

namespace Observer {

class ObserverBus {
public:
    // Subscribes `subject` to `key`; a subscriber already registered for the
    // same scene object and key is replaced (and keeps its place in the order).
    void AddObserver(std::string_view key, ISubject& subject);
    // Queues a delivery of `data` for every live subscriber of `key`. Any thread.
    void PostMessage(std::string_view key, EventData data = {});
    // Removes the subscriber carried by `object` from every key.
    void RemoveObserver(const engine::Handle<engine::SceneObject>& object);

    // Main thread: hands out at most one queued delivery. Does nothing when a
    // posting thread holds the lock at that moment (the delivery waits for the
    // next frame rather than blocking the main thread). A subscriber that
    // throws is logged and skipped. Returns whether a delivery was taken.
    bool DeliverOne();

    size_t PendingCount() const;
    size_t SubscriberCount(std::string_view key) const;
    // Lets a test hold the lock as a posting thread would.
    std::mutex& LockForTesting() { return lock_; }

private:
    struct Entry {
        engine::Handle<engine::SceneObject> object;
        ISubject* subject = nullptr;
        std::weak_ptr<const void> life;
    };
    struct Delivery {
        std::string key;
        EventData data;
        Entry target;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static bool Alive(const Entry& e) { return !e.life.expired() && !e.object.Expired(); }
    static bool SameObject(const engine::Handle<engine::SceneObject>& a, const engine::Handle<engine::SceneObject>& b) {
        return !a.Weak().owner_before(b.Weak()) && !b.Weak().owner_before(a.Weak());
    }

    mutable std::mutex lock_;
    std::unordered_map<std::string, std::vector<Entry>, KeyHash, std::equal_to<>> observers_;
    std::deque<Delivery> queue_;
};

}  // namespace Observer
