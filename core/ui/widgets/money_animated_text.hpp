#pragma once
// The chip-change banner: one application-wide banner that drops in with
// "+" or "-" and the amount of a change and leaves again, one change at a
// time. Fed by the rolling counter.
//
// Per change: waiting -> measuring (one frame) -> dropping (1 s) -> holding
// (2.5 s) -> leaving; the next change starts 5 s after the one before.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

class MoneyAnimatedText : public engine::Component {
public:
    static constexpr float kDrop = 105;
    static constexpr float kShowSeconds = 5;

    // The live banner: the newest made wins.
    static MoneyAnimatedText* getInstance();

    std::deque<int64_t> MessageQueue;
    bool isPlaying = false;
    // The change text; its parent object is the banner that moves.
    engine::Handle<engine::Label> animatedText;
    engine::Handle<engine::Image> bg;
    engine::Ease ease = engine::Ease::OutQuad;

    // "+1.250", "-500": the sign, then the amount without sign in the
    // shared money format; the most negative 64-bit value reads in full.
    static std::string ChangeText(int64_t change);

    // Appends a change; a change of 0 is dropped.
    void AddToQueue(int64_t message);
    bool GetIsPlaying() const { return isPlaying; }
    void SetIsPlaying(bool playing) { isPlaying = playing; }
    // Ends the current change and starts the next.
    void OnAnimationFinished();
    // Plays the banner for +750 at once (a test button); the text is not
    // read. Ignored while a change is showing.
    void button(const std::string& message);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Show(int64_t change, bool fromQueue);
    void StartShow(int64_t change, bool fromQueue);

    engine::Sequence show_;
};
