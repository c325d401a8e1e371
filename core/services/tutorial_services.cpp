/*
 * Holds the process's one tutorial connection behind a mutex and makes it on demand from the
 * registered factory, so a factory or an instance must be set before a lookup can return an
 * object.
 */
#include "core/services/tutorial_services.hpp"

#include <mutex>

namespace Network {
namespace {

std::mutex g_mutex;
TutorialSocketController::Factory g_factory;
std::shared_ptr<TutorialSocketController> g_instance;

}  // namespace

void TutorialSocketController::SetFactory(Factory factory) {
    std::lock_guard lock(g_mutex);
    g_factory = std::move(factory);
}

std::shared_ptr<TutorialSocketController> TutorialSocketController::getInstance() {
    Factory factory;
    {
        std::lock_guard lock(g_mutex);
        if (g_instance || !g_factory) return g_instance;
        factory = g_factory;
    }
    // Made outside the lock: the new object may reach for the instance itself.
    auto made = factory();
    std::lock_guard lock(g_mutex);
    // Two threads may both have run the factory; the first to get here stores its object and the
    // later one is dropped.
    if (!g_instance) g_instance = std::move(made);
    return g_instance;
}

void TutorialSocketController::SetInstance(std::shared_ptr<TutorialSocketController> instance) {
    std::lock_guard lock(g_mutex);
    g_instance = std::move(instance);
}

}  // namespace Network
