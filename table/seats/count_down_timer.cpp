/*
 * Turns elapsed turn time into the length and colour of one image, advancing by frame time.
 * StartAnimation only sets the state; Update then moves the clock, draws the length through Show
 * and blends the colour in two phases, t being the progress within the current one. StopAnimation
 * zeroes totalSeconds, which Update reads as the signal to end.
 */
#include "table/seats/count_down_timer.hpp"

#include <algorithm>

#include "core/app/constants.hpp"
#include "engine/math/vec.hpp"

namespace Game {

using DataHolders::Constants;

void CountDownTimerForTurn::StartAnimation(float remaining, float total) {
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(remaining > 0)) return;
    // A turn length the server left out (0 or less) is read as what is left:
    // the timer must never divide by it.
    if (!(total > 0)) total = remaining;
    animState = State::PLAYING;
    totalSeconds = total;
    remainingTime = remaining;
    auto* image = timerImage.Get();
    if (image) {
        // StopAnimation leaves the ring with zero alpha, so it must be made opaque before its
        // colour becomes the blend's start.
        image->color.a = 1;
        startColor = image->color;
    }
    endColor = yellow;
    secondsPassed = std::max(0.f, total - remaining);
    // Under an inactive object the state becomes PLAYING, but Update has nothing to run.
    if (sceneObject().activeInHierarchy()) {
        running_ = true;
        firstStep_ = true;
    }
}

void CountDownTimerForTurn::Update() {
    if (!running_) return;
    if (totalSeconds <= 0) {  // stopped: the routine ends at its next step
        running_ = false;
        return;
    }
    if (firstStep_) {
        firstStep_ = false;
        fraction = 1.f / 3.f;
        // A turn joined late starts partway: 5 s into 30 gives t = 0.5, while 20 s gives 2, which
        // skips the first phase.
        t = secondsPassed / (totalSeconds * fraction);
    }
    const float dt = world().time().deltaTime;
    secondsPassed += dt;
    perc = secondsPassed / totalSeconds;
    Show(std::clamp(perc, 0.f, 1.f));
    auto* image = timerImage.Get();
    if (!image) return;
    if (t < 1) {
        t += dt / (totalSeconds * fraction);
        image->color = engine::Lerp(startColor, endColor, std::clamp(t, 0.f, 1.f));
        return;
    }
    if (fraction < 0.5f) {
        // The second phase: yellow towards red over the rest of the turn.
        fraction = 2.f / 3.f;
        // At 20 s of 30, this gives (20 - 10) / 20 = 0.5, halfway to red.
        t = (secondsPassed - totalSeconds / 3.f) / (totalSeconds * fraction);
        startColor = yellow;
        endColor = Constants::APPLICATION_RED;
        image->color = engine::Lerp(startColor, endColor, std::clamp(t, 0.f, 1.f));
        return;
    }
    image->color = Constants::APPLICATION_RED;
}

// At p = 0.5 the ring's fill is 0.435 and the bar's x scale 0.5.
void CountDownTimerForTurn::Show(float p) {
    auto* image = timerImage.Get();
    if (!image) return;
    if (type == TimerType::OPPONENT)
        image->fillAmount = kRingFull + (0 - kRingFull) * p;
    else
        image->sceneObject().SetLocalScale({1 - p, 1, 1});
}

void CountDownTimerForTurn::RefreshAnimation(float rem, float total) {
    if (!(total > 0)) return;
    secondsPassed = std::max(0.f, total - rem);
    if (rem / total < 2.f / 3.f) {
        fraction = 2.f / 3.f;
        startColor = yellow;
        endColor = Constants::APPLICATION_RED;
    } else {
        fraction = 1.f / 3.f;
        startColor = green;
        endColor = yellow;
    }
}

void CountDownTimerForTurn::ResumeAnimation(int secondsPassedOnBackground) {
    if (animState != State::PLAYING || !timerImage.Get()) return;
    // With 5 s of 30 shown and 10 s in the background, 15 s remain.
    RefreshAnimation(totalSeconds - secondsPassed - static_cast<float>(std::max(0, secondsPassedOnBackground)),
                     totalSeconds);
}

void CountDownTimerForTurn::StopAnimation() {
    secondsPassed = 0;
    totalSeconds = 0;
    animState = State::STOPPED;
    auto* image = timerImage.Get();
    if (!image) return;
    if (type == TimerType::OPPONENT) {
        image->fillAmount = kRingFull;
        image->color = greenTransparent;
    } else {
        image->color = Constants::APPLICATION_GREEN;
        image->sceneObject().SetLocalScale({1, 1, 1});
        if (auto* line = image->sceneObject().parent()) line->SetActive(false);
    }
}

void CountDownTimerForTurn::OnDisable() {
    if (animState == State::PLAYING) StopAnimation();
    // Cleared here directly, without waiting for another Update to notice the zeroed total.
    running_ = false;
}

}  // namespace Game
