#pragma once
// The count both countdown components share: started with the time left in
// milliseconds, it works out hours, minutes and seconds every frame and
// ticks five times a second while it counts. Frames drive it (the world's
// scaled time, itself read from the world's monotonic clock), so time without
// frames (the background) is not counted. A start with zero or less (a time
// already past) ends at once without ticking.
//
// The subclasses say what a tick, a start at zero and the end of the time
// do. A later StartTimer restarts the count; there is only ever one ticking
// routine.

#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace Store {

class Countdown : public engine::Component {
public:
    static constexpr float kTickSeconds = 0.2f;

    float timeLeft = 10;  // seconds
    bool stop = true;
    float hours = 0, minutes = 0, seconds = 0;

    // `from`: milliseconds left; zero or less ends at once.
    void StartTimer(float from);

    struct Parts {
        float hours, minutes, seconds;
    };
    // Whole hours and minutes that are left, and the seconds (not cut to
    // whole numbers, capped at 59); minutes are negative once the time is
    // past.
    static Parts Split(float timeLeft);

protected:
    void Update() override;
    // Each tick of the routine, with the values of the last frame.
    virtual void OnTick() = 0;
    // StartTimer with zero or less (before the count is reset to 0).
    virtual void OnStartedAtZero() = 0;
    // The time ran out during a frame (stop is already set).
    virtual void OnRanOut() = 0;

private:
    engine::Routine Tick();
    engine::RoutineHandle ticking_;
};

}  // namespace Store
