/*
 * Counts down in two halves: Update lowers timeLeft each frame and splits it into units, while the
 * Tick routine reports those units at its own pace. `stop` ends both, and StartTimer stops the
 * earlier routine first, so a restart never leaves two reporting.
 */
#include "store/campaign_timer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/time/routine_scheduler.hpp"

namespace Store {

void CampaignTimer::StartTimer(float from) {
    auto& scheduler = world().Service<engine::RoutineScheduler>();
    scheduler.Stop(ticking_);
    if (from > 0) {
        stop = false;
        timeLeft = from / 1000.f;
        ticking_ = scheduler.Start(Tick(), this);
        return;
    }
    if (OnTimerComplete) OnTimerComplete();
    timeLeft = 0;
    stop = true;
}

void CampaignTimer::Update() {
    if (stop) return;
    timeLeft -= world().time().deltaTime;
    hours = std::floor(timeLeft / 3600.f);
    minutes = std::fmod(std::floor(timeLeft / 60.f), 60.f);
    // The cap keeps 59.7 from being rounded to 60 by a label.
    seconds = std::min(std::fmod(timeLeft, 60.f), 59.f);
    if (minutes < 0) {
        stop = true;
        if (OnTimerComplete) OnTimerComplete();
        minutes = 0;
        seconds = 0;
    }
}

engine::Routine CampaignTimer::Tick() {
    while (!stop) {
        if (OnTime) OnTime(hours, minutes, seconds);
        co_await engine::WaitForSeconds(kTickSeconds);
    }
}

}  // namespace Store
