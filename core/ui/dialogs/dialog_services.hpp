#pragma once
// What the dialogs call in other parts of the client. Each hook has a safe
// default, so a dialog works (and tests run) before those parts are wired;
// the application installs the real ones at start-up.

#include <functional>

namespace Dialogs {

struct DialogServices {
    // Returns to the login scene. Default: the scene loader's GoToLoginSCENE
    // when a loader is live, else nothing.
    std::function<void()> goToLoginScene;
    // Opens the app's page in the phone's store. Default: a log line (no
    // store on this platform).
    std::function<void()> openAppStore;
    // The connection-lost dialog has gone: the session state forgets it.
    // Default: nothing (the session keeps a weak handle that empties itself).
    std::function<void()> connectionLostDialogClosed;
};

// The installed hooks (defaults filled in for the ones left empty).
DialogServices& Services();
// Replaces the hooks; empty ones get their defaults.
void SetServices(DialogServices services);

}  // namespace Dialogs
