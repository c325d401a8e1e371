/*
 * Creates the toast canvas on demand and puts both toasts under it; slot_ holds the live canvas,
 * which Awake must claim before Start compares against it.
 */
#include "core/ui/toasts/notification_canvas.hpp"

#include "engine/io/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"

NotificationCanvas* NotificationCanvas::instance() { return slot_.Get(); }

NotificationCanvas& NotificationCanvas::Create(engine::World& world) {
    if (auto* live = instance()) return *live;
    auto& canvas = engine::ui::CreateCanvas(world, std::string(kObjectName), kSortingOrder);
    return canvas.sceneObject().AddComponent<NotificationCanvas>();
}

void NotificationCanvas::Awake() { slot_.Claim(*this, engine::SingletonMode::Persistent); }

void NotificationCanvas::Start() {
    // A copy that lost the claim in Awake makes no toasts.
    if (slot_.Get() != this) return;
    engine::Resources::Instantiate("NotifyMessage", &sceneObject());
    engine::Resources::Instantiate("NotifyTopMessage", &sceneObject());
}
