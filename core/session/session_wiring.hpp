#pragma once
// Connects the socket controller and the application controller to the
// session state, the global data, the texts and the toasts at start-up.
// Every hook reads the live objects when it runs, so it is safe to install
// before any of them exists and across worlds (tests).

#include <memory>
#include <string>

#include "engine/time/clock.hpp"

namespace Session {

// `networkClock`: the clock of the connections' delivery threads (tests
// share their manual clock); nullptr for the real one.
void InstallHooks(std::shared_ptr<engine::Clock> networkClock = nullptr);

// The logged-in user's id as the connection's delivery thread may read it
// (the penalty toast compares ids); "" after a logout or restart.
void PublishUserId(const std::string& id);

}  // namespace Session
