#pragma once
// The application-wide event bus: a component on the persistent scene object
// "ObserverCenter". Screens subscribe per key; the dispatcher and other
// posters post from any thread; after every frame (LateUpdate) the bus hands
// out exactly one queued delivery on the main thread.

#include <memory>
#include <string>
#include <string_view>

#include "core/events/custom_events.hpp"
#include "core/events/event_data.hpp"
#include "core/events/isubject.hpp"
#include "core/events/observer_bus.hpp"
#include "engine/scene/world.hpp"

namespace Observer {

class ObserverCenter : public engine::Component {
public:
    // Creates the bus in the current world once; later calls do nothing. Main
    // thread. A world destroyed (every test fixture does so) takes its bus
    // with it, and the next init makes a new one.
    static void init();
    // The bus, created first when there is none. Main thread; throws
    // std::logic_error when no world is running.
    static ObserverCenter& Get();
    // The live bus or nullptr.
    static ObserverCenter* instance();

    // From any thread: posts on the live bus, or drops the event when no bus
    // exists (nobody could have subscribed to it).
    static void Post(std::string_view key, EventData data = {});

    // Main thread. Adds the clean-up component to the subscriber's object.
    void AddObserver(std::string_view key, ISubject& subject);
    void PostMessage(std::string_view key, EventData data = {}) { bus_->PostMessage(key, std::move(data)); }
    void RemoveObserver(const engine::Handle<engine::SceneObject>& object) { bus_->RemoveObserver(object); }

    ObserverBus& bus() { return *bus_; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<ObserverBus> bus_ = std::make_shared<ObserverBus>();
};

// Added once to every subscriber's scene object: removes the object's
// subscriptions when it is destroyed.
class ObserverRemover : public engine::Component {
protected:
    void OnDestroy() override;
};

}  // namespace Observer
