/*
 * Pulses the chip icon when a coin's collider enters this trigger. Start picks the two scales for
 * the active scene, and OnTriggerEnter2D plays them as a looped tween on the parent object, or on
 * its own object if it has no parent. isAnimating is set first and cleared on completion, so coins
 * in between are ignored.
 */
#include "core/ui/widgets/money_update_trigger.hpp"

void MoneyUpdateTrigger::Start() {
    // The menu's chip icon rests at scale 0.3; everywhere else at 1.
    if (world().activeScene().name == "_SCENE_MAINMENU") {
        scaleUpCoeff = 0.305f;
        scaleDownCoeff = 0.3f;
    } else {
        scaleUpCoeff = 1.0305f;
        scaleDownCoeff = 1;
    }
}

void MoneyUpdateTrigger::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    if (IsDestroyed() || !other.CompareTag("Coin") || isAnimating) return;
    engine::SceneObject* icon = sceneObject().parent();
    if (!icon) icon = &sceneObject();
    isAnimating = true;
    pulse_ = engine::tween::NewSequence(engine::TweenTarget(*icon));
    pulse_.Append(engine::tween::Scale(*icon, {scaleUpCoeff, scaleUpCoeff, 1}, kUpSeconds).SetEase(engine::Ease::OutBack))
        .Append(engine::tween::Scale(*icon, {scaleDownCoeff, scaleDownCoeff, 1}, kDownSeconds)
                    .SetEase(engine::Ease::OutBack));
    // Seven loops of 0.09 + 0.08 s take about 1.19 s. The callback goes through a handle, so it
    // does nothing once the component is gone.
    pulse_.SetLoops(kPulses).SetLink(engine::TweenTarget(*this)).OnComplete([self = HandleAs<MoneyUpdateTrigger>()] {
        if (MoneyUpdateTrigger* t = self.Get()) t->isAnimating = false;
    });
}
