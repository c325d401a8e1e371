#pragma once
// The local game server's one-second turn clock: a routine on the main
// thread's scheduler that runs the server's OnTimedEvent once a second while
// the server's timer is enabled. It ends with its scene object (leaving the
// tutorial scene) and as soon as its server is no longer the latest one.

#include <memory>
#include <string_view>

#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace Tutorial {

class LocalGameServer;

class LocalServerClock : public engine::Component {
public:
    // The scene object that carries the clock when none is given.
    static constexpr std::string_view kObjectName = "LocalServerClock";

    void Bind(std::weak_ptr<LocalGameServer> server);
    bool Running() const { return routine_.IsRunning(); }

protected:
    void Start() override;

private:
    engine::Routine Run();

    std::weak_ptr<LocalGameServer> server_;
    engine::RoutineHandle routine_;
};

}  // namespace Tutorial
