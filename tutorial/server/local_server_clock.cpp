#include "tutorial/server/local_server_clock.hpp"

#include "tutorial/server/local_game_server.hpp"

namespace Tutorial {

void LocalServerClock::Bind(std::weak_ptr<LocalGameServer> server) {
    server_ = std::move(server);
    if (IsActiveAndEnabled() && !routine_.IsRunning()) routine_ = StartRoutine(Run());
}

void LocalServerClock::Start() {
    if (!routine_.IsRunning()) routine_ = StartRoutine(Run());
}

engine::Routine LocalServerClock::Run() {
    // The server this clock serves, while it is still the latest one.
    auto live = [this]() -> std::shared_ptr<LocalGameServer> {
        auto s = server_.lock();
        return s && s == LocalGameServer::Current() ? s : nullptr;
    };
    while (true) {
        auto server = live();
        if (!server) co_return;
        if (!server->timer.Enabled()) {
            server.reset();
            co_await engine::NextFrame();
            continue;
        }
        const auto epoch = server->timer.epoch();
        const double seconds = server->timer.interval / 1000.0;
        server.reset();
        co_await engine::WaitForSeconds(seconds);
        server = live();
        if (!server) co_return;
        // A tick counts from the latest enabling: one disabled and enabled
        // again meanwhile starts a new second.
        if (server->timer.Enabled() && server->timer.epoch() == epoch) server->OnTimedEvent();
    }
}

}  // namespace Tutorial
