/*
 * Keeps a list of subscriber entries per key and one queue of pending deliveries, both guarded by
 * a single mutex. A post copies the entries live at that moment into the queue; DeliverOne later
 * takes one from the front, unlocks and calls the subscriber. Later changes to the lists do not
 * reach deliveries already queued, which is why liveness is checked again before the call.
 */
#include "core/events/observer_bus.hpp"

#include <exception>

#include <spdlog/spdlog.h>

namespace Observer {

void ObserverBus::AddObserver(std::string_view key, ISubject& subject) {
    // Built before locking, so the subscriber's own GetSceneObject never runs while the bus is
    // locked.
    Entry entry{subject.GetSceneObject(), &subject, subject.LifeToken()};
    std::lock_guard lock(lock_);
    auto it = observers_.find(key);
    if (it == observers_.end()) it = observers_.emplace(std::string(key), std::vector<Entry>{}).first;
    for (auto& e : it->second) {
        if (SameObject(e.object, entry.object)) {
            e = std::move(entry);
            return;
        }
    }
    it->second.push_back(std::move(entry));
}

void ObserverBus::PostMessage(std::string_view key, EventData data) {
    std::lock_guard lock(lock_);
    auto it = observers_.find(key);
    if (it == observers_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end();) {
        if (!Alive(*e)) {
            spdlog::error("{} has a null object", key);
            e = list.erase(e);
            continue;
        }
        queue_.push_back(Delivery{it->first, data, *e});
        ++e;
    }
}

void ObserverBus::RemoveObserver(const engine::Handle<engine::SceneObject>& object) {
    std::lock_guard lock(lock_);
    // Emptied lists keep their key, and queued deliveries stay queued; those of a destroyed object
    // are discarded by DeliverOne.
    for (auto& [key, list] : observers_)
        std::erase_if(list, [&](const Entry& e) { return SameObject(e.object, object); });
}

bool ObserverBus::DeliverOne() {
    Delivery d;
    {
        std::unique_lock lock(lock_, std::try_to_lock);
        if (!lock.owns_lock() || queue_.empty()) return false;
        d = std::move(queue_.front());
        queue_.pop_front();
    }
    // Called outside the lock: a Notify may post, subscribe or unsubscribe,
    // and a posting thread never waits for a subscriber.
    if (!Alive(d.target)) return true;
    try {
        d.target.subject->Notify(d.key, d.data);
    } catch (const std::exception& e) {
        spdlog::error("Notify of {} failed: {}", d.key, e.what());
    } catch (...) {
        spdlog::error("Notify of {} failed", d.key);
    }
    return true;
}

size_t ObserverBus::PendingCount() const {
    std::lock_guard lock(lock_);
    return queue_.size();
}

// Counts entries whose subscriber is already gone until a post or RemoveObserver drops them.
size_t ObserverBus::SubscriberCount(std::string_view key) const {
    std::lock_guard lock(lock_);
    auto it = observers_.find(key);
    return it == observers_.end() ? 0 : it->second.size();
}

}  // namespace Observer
