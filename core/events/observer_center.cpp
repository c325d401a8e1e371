/*
 * Ties the bus queue to the engine: init puts the component on a persistent object, Awake
 * publishes it, LateUpdate delivers and OnDestroy withdraws it. Two globals point to the live bus:
 * a handle for the main thread and a mutex-guarded weak pointer for Post, which may run on any
 * thread.
 */
#include "core/events/observer_center.hpp"

#include <mutex>
#include <stdexcept>

#include <spdlog/spdlog.h>

namespace Observer {
namespace {

// Main-thread view of the live bus component.
engine::Handle<ObserverCenter> g_instance;

// Any-thread view of the live bus queue.
std::mutex g_postMutex;
std::weak_ptr<ObserverBus> g_postBus;

}  // namespace

void ObserverCenter::init() {
    if (g_instance) return;
    engine::World* world = engine::World::Current();
    if (!world) throw std::logic_error("ObserverCenter needs a running world");
    engine::SceneObject& obj = world->CreateObject("ObserverCenter");
    world->DontDestroyOnLoad(obj);
    obj.AddComponent<ObserverCenter>();
    // Covers the case where Awake has not run inside AddComponent, so that Get can dereference the
    // handle at once.
    if (!g_instance) g_instance = obj.GetComponentHandle<ObserverCenter>();
}

ObserverCenter& ObserverCenter::Get() {
    init();
    return *g_instance.Get();
}

ObserverCenter* ObserverCenter::instance() { return g_instance.Get(); }

void ObserverCenter::Post(std::string_view key, EventData data) {
    std::shared_ptr<ObserverBus> bus;
    {
        std::lock_guard lock(g_postMutex);
        // The local shared_ptr keeps the queue alive through the post even if the component is
        // destroyed meanwhile, and g_postMutex is already released by then.
        bus = g_postBus.lock();
    }
    if (bus) bus->PostMessage(key, std::move(data));
}

void ObserverCenter::AddObserver(std::string_view key, ISubject& subject) {
    bus_->AddObserver(key, subject);
    if (engine::SceneObject* obj = subject.GetSceneObject().Get())
        if (!obj->GetComponent<ObserverRemover>()) obj->AddComponent<ObserverRemover>();
}

void ObserverCenter::Awake() {
    g_instance = HandleAs<ObserverCenter>();
    std::lock_guard lock(g_postMutex);
    g_postBus = bus_;
}

void ObserverCenter::LateUpdate() { bus_->DeliverOne(); }

void ObserverCenter::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
    std::lock_guard lock(g_postMutex);
    // Cleared only if it is still this bus, so a late destruction cannot withdraw a newer one.
    if (g_postBus.lock() == bus_) g_postBus.reset();
}

void ObserverRemover::OnDestroy() {
    ObserverCenter* center = ObserverCenter::instance();
    if (!center) return;
    try {
        center->RemoveObserver(sceneObject().GetHandle());
    } catch (const std::exception&) {
        spdlog::error("you are trying to destroy : {} but it is already destroyed", sceneObject().name());
    }
}

}  // namespace Observer
