#pragma once
// A particle effect: particles emitted from the object's position (at a
// rate, in bursts or by Emit), flying with a start velocity under gravity,
// fading over their lifetime, drawn as small sprites in the object's space
// (they move with it). Randomness comes from the effect's own seeded
// generator, so a run is repeatable.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/ui/graphic.hpp"

namespace engine {

struct Particle {
    Vec3 position{0, 0, 0};  // in the effect's space
    Vec3 velocity{0, 0, 0};  // units per second
    Color startColor = Color::White();
    float startSize = 24;
    float startLifetime = 1;
    float remainingLifetime = 1;
    float rotation = 0;
};

class ParticleSystem : public Graphic {
public:
    struct Burst {
        float time = 0;
        int count = 10;
    };
    // Settings: emission, lifetime, motion and looks of each particle.
    float duration = 2;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1.5f;
    float startSpeed = 300;
    float startSpeedSpread = 0.3f;  // ± share of the speed
    float startSize = 24;
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // random between the two
    float gravity = 0;                   // units per second², downwards
    float spreadAngle = 360;             // degrees around `direction`
    float direction = 90;                // degrees, 0 = right, 90 = up
    float shapeRadius = 0;               // emit from a disc of this radius
    float rateOverTime = 20;
    std::vector<Burst> bursts;
    int maxParticles = 500;
    bool fadeOut = true;
    bool unscaledTime = false;
    SpritePtr sprite;
    uint32_t seed = 12345;

    ParticleSystem();

    void Play();
    // Stops emitting; with clear the live particles go too.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Copies the live particles out; returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles (a particle with no lifetime left is dropped).
    void SetParticles(const std::vector<Particle>& in);
    // Runs the effect on by dt seconds (Update does it every frame).
    void Simulate(float dt);

    void Populate(DrawContext& ctx) const override;
    LayoutValues LayoutInput() const override { return {}; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Particle NewParticle();
    float Random01();
    std::mt19937 rng_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    size_t nextBurst_ = 0;
};

}  // namespace engine
