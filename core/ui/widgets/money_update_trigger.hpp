#pragma once
// On a child of the chip icon that has a trigger volume: pulses the icon when
// a coin reaches it. Coins arriving during a pulse do not restart it.

#include "engine/physics/trigger.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"

class MoneyUpdateTrigger : public engine::Component, public engine::ITriggerHandler {
public:
    static constexpr int kPulses = 7;
    static constexpr float kUpSeconds = 0.09f;
    static constexpr float kDownSeconds = 0.08f;

    bool isAnimating = false;
    float scaleUpCoeff = 1.0305f;
    float scaleDownCoeff = 1;

    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;

protected:
    void Start() override;

private:
    engine::Sequence pulse_;
};
