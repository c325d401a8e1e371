#pragma once
// A subscriber of the event bus. Its scene object is its identity on the bus:
// one subscription per scene object and key, dropped when the object is
// destroyed.

#include <memory>
#include <string>

#include "core/events/event_data.hpp"
#include "engine/scene/handle.hpp"

namespace engine {
class SceneObject;
}

namespace Observer {

class ISubject {
public:
    virtual ~ISubject() = default;

    // Registers the subscriber's keys (one AddObserver per key).
    virtual void AddObservers() = 0;
    // One delivery, on the main thread.
    virtual void Notify(const std::string& key, const EventData& response) = 0;
    virtual engine::Handle<engine::SceneObject> GetSceneObject() = 0;

    // Expires when this subscriber is destroyed, so the bus never calls a
    // subscriber that is gone, whatever happened to its scene object.
    std::weak_ptr<const void> LifeToken() const { return life_; }

protected:
    ISubject() = default;
    ISubject(const ISubject&) : life_(std::make_shared<const char>(0)) {}
    ISubject& operator=(const ISubject&) { return *this; }

private:
    std::shared_ptr<const void> life_ = std::make_shared<const char>(0);
};

}  // namespace Observer
