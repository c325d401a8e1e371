#pragma once
// A countdown that only reports: started with the time left in
// milliseconds, it works out hours, minutes and seconds every frame, calls
// OnTime with them five times a second, and OnTimerComplete once the time
// is up. Frames drive it, so time without frames (the background) is not
// counted.

#include <functional>

#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace Store {

class CampaignTimer : public engine::Component {
public:
    static constexpr float kTickSeconds = 0.2f;

    float timeLeft = 10;  // seconds
    bool stop = true;
    float hours = 0, minutes = 0, seconds = 0;

    std::function<void(float hours, float minutes, float seconds)> OnTime;
    std::function<void()> OnTimerComplete;

    // `from`: milliseconds left; zero or less completes at once.
    void StartTimer(float from);

protected:
    void Update() override;

private:
    engine::Routine Tick();
    engine::RoutineHandle ticking_;
};

}  // namespace Store
