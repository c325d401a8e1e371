#pragma once
// The turn timer of a seat: a bar that shrinks sideways on the user's own
// seat, a ring that empties on the other three. Both go from green to
// yellow in the first third of the turn and from yellow to red in the
// rest. The server owns the turn clock; the timer only shows it.

#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"

namespace Game {

class CountDownTimerForTurn : public engine::Component {
public:
    enum class TimerType : int { PLAYER = 0, OPPONENT = 1 };
    enum class State : int { PAUSED = 0, STOPPED = 1, PLAYING = 2 };

    static constexpr float kRingFull = 0.87f;
    static constexpr engine::Color green = engine::Color::FromRgba8(182, 237, 34, 255);
    static constexpr engine::Color yellow = engine::Color::FromRgba8(255, 250, 77, 255);
    static constexpr engine::Color greenTransparent = engine::Color::FromRgba8(182, 237, 34, 0);

    TimerType type = TimerType::OPPONENT;
    engine::Handle<engine::Image> timerImage;

    virtual void StartAnimation(float remaining, float total);
    virtual void StopAnimation();
    void RefreshAnimation(float rem, float total);
    void ResumeAnimation(int secondsPassedOnBackground);
    State GetAnimState() const { return animState; }
    void SetAnimState(State state) { animState = state; }

    // Read by tests and the seat view.
    float SecondsPassed() const { return secondsPassed; }
    float TotalSeconds() const { return totalSeconds; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Show(float perc);
    State animState = State::STOPPED;
    float totalSeconds = 0;
    float remainingTime = 0;
    float secondsPassed = 0;
    float perc = 0;
    float fraction = 1.f / 3.f;
    float t = 0;
    engine::Color startColor = green, endColor = yellow;
    bool running_ = false;      // the per-frame routine runs
    bool firstStep_ = false;    // its first step is still due
};

}  // namespace Game
