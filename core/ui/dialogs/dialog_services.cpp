/*
 * Holds the one set of hooks the dialogs call, made with defaults on first use and overwritten by
 * SetServices. Both paths run FillDefaults first, so a set is stored without empty hooks.
 */
#include "core/ui/dialogs/dialog_services.hpp"

#include <spdlog/spdlog.h>

#include "core/app/scene_loader.hpp"

namespace Dialogs {
namespace {

void FillDefaults(DialogServices& s) {
    if (!s.goToLoginScene)
        s.goToLoginScene = [] {
            if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToLoginSCENE();
        };
    if (!s.openAppStore) s.openAppStore = [] { spdlog::info("no store page to open on this platform"); };
    if (!s.connectionLostDialogClosed) s.connectionLostDialogClosed = [] {};
}

DialogServices& Slot() {
    static DialogServices services = [] {
        DialogServices s;
        FillDefaults(s);
        return s;
    }();
    return services;
}

}  // namespace

DialogServices& Services() { return Slot(); }

void SetServices(DialogServices services) {
    FillDefaults(services);
    // Assigns into the existing object, so references obtained earlier from Services() see the new
    // hooks.
    Slot() = std::move(services);
}

}  // namespace Dialogs
