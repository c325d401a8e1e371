/*
 * Runs and draws a particle effect. Each step ages and moves the live particles first and emits
 * new ones after, so a new particle is first drawn where it was born and moves from the next step
 * on. Emission ends before playing does: a run that does not loop counts as playing until its last
 * particle has died.
 */
#include "engine/anim/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

ParticleSystem::ParticleSystem() : rng_(seed) { raycastTarget = false; }

void ParticleSystem::Awake() {
    Graphic::Awake();
    // Starts the random sequence from the seed set by now. Play does not seed again, so a replay
    // carries on with the sequence.
    rng_.seed(seed);
    if (!sprite) sprite = LoadSprite("particle");
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    // Simulate walks the bursts with one index and stops at the first that is not due, so they
    // must be in time order.
    std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

float ParticleSystem::Random01() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }

void ParticleSystem::Play() {
    // Playing again during a run keeps its clock, burst position and carry.
    if (!playing_) {
        time_ = 0;
        nextBurst_ = 0;
        emitCarry_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
    // Particles left without clear still fly on, as Simulate moves them before it looks at
    // playing_.
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

Particle ParticleSystem::NewParticle() {
    Particle p;
    const float deg = direction + (Random01() - 0.5f) * spreadAngle;
    const float rad = deg * std::numbers::pi_v<float> / 180.f;
    // A speed of 300 with a spread of 0.3 gives 210 to 390.
    const float speed = startSpeed * (1 + (Random01() * 2 - 1) * startSpeedSpread);
    p.velocity = {std::cos(rad) * speed, std::sin(rad) * speed, 0};
    // A disc takes two more random draws, which shifts the values of all that follows for the same
    // seed.
    if (shapeRadius > 0) {
        const float a = Random01() * 2 * std::numbers::pi_v<float>;
        // The square root spreads the points evenly over the disc's area; a plain random radius
        // would crowd them at the centre.
        const float r = std::sqrt(Random01()) * shapeRadius;
        p.position = {std::cos(a) * r, std::sin(a) * r, 0};
    }
    p.startColor = Lerp(startColor, startColor2, Random01());
    p.startSize = startSize;
    p.startLifetime = std::max(0.01f, startLifetime);
    p.remainingLifetime = p.startLifetime;
    p.rotation = Random01() * 360.f;
    return p;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i)
        particles_.push_back(NewParticle());
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
    particles_.clear();
    for (const Particle& p : in)
        if (p.remainingLifetime > 0 && static_cast<int>(particles_.size()) < maxParticles) particles_.push_back(p);
}

void ParticleSystem::Update() {
    const float dt = unscaledTime ? world().time().unscaledDeltaTime : world().time().deltaTime;
    Simulate(dt);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.remainingLifetime -= dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (!playing_) return;
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    time_ += dt;
    for (; nextBurst_ < bursts.size(); ++nextBurst_) {
        if (bursts[nextBurst_].time > time_) break;
        Emit(bursts[nextBurst_].count);
    }
    // The fraction is carried over: 20 a second at steps of 0.125 s makes 2.5, so 2 come now and 3
    // in the next step.
    emitCarry_ += rateOverTime * dt;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    if (time_ >= duration) {
        if (loop) {
            // Keeps the overshoot, so a 2 s loop reaching 2.1 goes on from 0.1; the lower bound
            // avoids a division by zero.
            time_ = std::fmod(time_, std::max(0.001f, duration));
            nextBurst_ = 0;
        } else {
            emitting_ = false;
            playing_ = !particles_.empty();
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Populate(DrawContext& ctx) const {
    const SceneObject& o = sceneObject();
    const Vec3 s = o.lossyScale();
    for (const Particle& p : particles_) {
        const float life = p.startLifetime > 0 ? std::clamp(p.remainingLifetime / p.startLifetime, 0.f, 1.f) : 0;
        Color c{p.startColor.r * color.r, p.startColor.g * color.g, p.startColor.b * color.b,
                p.startColor.a * color.a * ctx.alpha * (fadeOut ? life : 1.f)};
        if (c.a <= 0) continue;
        const float h = p.startSize / 2;
        DrawItem item;
        item.kind = DrawKind::Quad;
        const Vec3 c0 = p.position;
        item.corners = {o.TransformPoint({c0.x - h, c0.y - h, 0}).xy(), o.TransformPoint({c0.x - h, c0.y + h, 0}).xy(),
                        o.TransformPoint({c0.x + h, c0.y + h, 0}).xy(), o.TransformPoint({c0.x + h, c0.y - h, 0}).xy()};
        item.color = c;
        item.sprite = sprite.get();
        // Absolute values keep sizes positive when the object is mirrored by a negative scale.
        item.paintSize = {p.startSize * std::abs(s.x), p.startSize * std::abs(s.y)};
        item.scale = {std::abs(s.x), std::abs(s.y)};
        item.clip = ctx.clip;
        item.source = this;
        ctx.list.items.push_back(item);
    }
}

}  // namespace engine
