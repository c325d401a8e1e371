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
    // Seconds of table time counted since the timer was last enabled; a
    // timer disabled and enabled again starts a new second.
    double counted = 0;
    uint64_t epoch = 0;
    while (true) {
        co_await engine::NextFrame();
        auto server = live();
        if (!server) co_return;
        if (!server->timer.Enabled()) {
            counted = 0;
            continue;
        }
        if (server->timer.epoch() != epoch) {
            epoch = server->timer.epoch();
            counted = 0;
        }
        counted += world().time().deltaTime;
        const double interval = server->timer.interval / 1000.0;
        while (counted + 1e-9 >= interval && server->timer.Enabled() && server->timer.epoch() == epoch) {
            counted -= interval;
            server->OnTimedEvent();
            if (!live()) co_return;
        }
    }
}

}  // namespace Tutorial
