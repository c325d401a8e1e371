#pragma once
// A countdown that only reports: it calls OnTime with hours, minutes and
// seconds five times a second, and OnTimerComplete once the time is up (or
// at once when started with zero or less).

#include <functional>

#include "store/countdown.hpp"

namespace Store {

class CampaignTimer : public Countdown {
public:
    std::function<void(float hours, float minutes, float seconds)> OnTime;
    std::function<void()> OnTimerComplete;

protected:
    void OnTick() override {
        if (OnTime) OnTime(hours, minutes, seconds);
    }
    void OnStartedAtZero() override { Complete(); }
    void OnRanOut() override { Complete(); }

private:
    void Complete() {
        if (OnTimerComplete) OnTimerComplete();
    }
};

}  // namespace Store
