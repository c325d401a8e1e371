/*
 * Counts scaled frame time down in Update, while a separate routine calls OnTick from the values
 * Update last stored; stop ends both.
 */
#include "store/countdown.hpp"

#include <algorithm>
#include <cmath>

#include "engine/time/routine_scheduler.hpp"

namespace Store {

void Countdown::StartTimer(float from) {
    auto& scheduler = world().Service<engine::RoutineScheduler>();
    // Without this a restart would leave two routines ticking.
    scheduler.Stop(ticking_);
    if (from > 0) {
        stop = false;
        timeLeft = from / 1000.f;
        ticking_ = scheduler.Start(Tick(), this);
        return;
    }
    OnStartedAtZero();
    timeLeft = 0;
    stop = true;
}

Countdown::Parts Countdown::Split(float left) {
    // 3725.5 gives 1, 2 and 5.5; just past zero, -0.1 gives minutes -1, which Update takes as the
    // end.
    return {std::floor(left / 3600.f), std::fmod(std::floor(left / 60.f), 60.f), std::min(std::fmod(left, 60.f), 59.f)};
}

void Countdown::Update() {
    if (stop) return;
    timeLeft -= world().time().deltaTime;
    const Parts p = Split(timeLeft);
    hours = p.hours;
    minutes = p.minutes;
    seconds = p.seconds;
    if (minutes < 0) {
        stop = true;
        OnRanOut();
        minutes = 0;
        seconds = 0;
    }
}

engine::Routine Countdown::Tick() {
    while (!stop) {
        OnTick();
        co_await engine::WaitForSeconds(kTickSeconds);
    }
}

}  // namespace Store
