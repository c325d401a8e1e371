#pragma once
// The daily-bonus countdown: writes hours, minutes and seconds into its
// label five times a second ("00:00:00", hours widen past 99) and, once the
// time has run out, asks the game server for the daily-bonus timers again
// (their answer redraws the label). Started with zero or less (a time
// already past) it shows zeros and asks for nothing.

#include <string>

#include "engine/scene/handle.hpp"
#include "engine/ui/label.hpp"
#include "store/countdown.hpp"

namespace Store {

class CountDownTimer : public Countdown {
public:
    engine::Handle<engine::Label> timeText;

    // "{0:00}:{1:00}:{2:00}": each value to the nearest whole unit.
    static std::string Format(float hours, float minutes, float seconds);

protected:
    void OnTick() override { Show(hours, minutes, seconds); }
    void OnStartedAtZero() override { Show(0, 0, 0); }
    void OnRanOut() override;

private:
    void Show(float h, float m, float s);
};

}  // namespace Store
