/*
 * Finds the dialog host on the current world's canvas and renews a caller's handle in place once
 * the host it pointed to is gone.
 */
#include "core/ui/dialogs/dialog_host.hpp"

#include "engine/scene/world.hpp"

engine::Handle<DialogHost> DialogHost::OfActiveScene() {
    auto* world = engine::World::Current();
    if (!world) return {};
    auto* canvas = world->Find(kCanvasName);
    return canvas ? canvas->GetComponentHandle<DialogHost>() : engine::Handle<DialogHost>{};
}

DialogHost* DialogHost::Resolve(engine::Handle<DialogHost>& host) {
    if (auto* h = host.Get()) return h;
    host = OfActiveScene();
    return host.Get();
}
