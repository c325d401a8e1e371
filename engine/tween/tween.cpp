/*
 * Animates values over time within a world. The maker functions build a core, and Register hands
 * it to the world's TweenManager, whose Run moves it forward through Advance, Goto and the core's
 * Apply. A sequence owns the cores that join it and drives them with Goto on its own clock, while
 * the manager drops them from its list. Handles lock the core for each call and do nothing once it
 * is gone. Ending a tween just sets killed or completed; Run erases such entries after its loop,
 * so callbacks may end or create tweens while it is going.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

// ------------------------------------------------------------------ values

namespace {
// These overloads let ValueCore use one spelling for each value type. Results are not clamped, so
// a curve that overshoots can carry a colour channel past its end value.
float Plus(float a, float b) { return a + b; }
float Minus(float a, float b) { return a - b; }
float Times(float a, float s) { return a * s; }
Vec2 Plus(Vec2 a, Vec2 b) { return a + b; }
Vec2 Minus(Vec2 a, Vec2 b) { return a - b; }
Vec2 Times(Vec2 a, float s) { return a * s; }
Vec3 Plus(Vec3 a, Vec3 b) { return a + b; }
Vec3 Minus(Vec3 a, Vec3 b) { return a - b; }
Vec3 Times(Vec3 a, float s) { return a * s; }
Color Plus(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color Minus(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color Times(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// NaN, infinite and negative times become 0, which Goto treats as finished on the first step.
float SafeDuration(float d) { return std::isfinite(d) && d > 0 ? d : 0.f; }

// Shortens v to length max and keeps its direction: (3, 4, 0) with max 2.5 has length 5 and
// becomes (1.5, 2, 0). The zero test avoids a division by zero.
Vec3 ClampMagnitude(Vec3 v, float max) {
    const float len = v.Length();
    if (len <= max || len == 0) return v;
    return v * (max / len);
}
}  // namespace

// ------------------------------------------------------------------ cores

namespace detail {

// State shared by value tweens, punches and sequences. An outermost tween counts its delay in
// delayElapsed before position moves; for a nested one the sequence subtracts the delay from its
// own time instead.
struct TweenCore {
    virtual ~TweenCore() = default;

    World* world = nullptr;
    TweenTarget target;
    TweenTarget link;
    double delay = 0;
    double duration = 0;  // one loop
    int loops = 1;        // -1: without end
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool relative = false;
    // Run reads this from outermost tweens, so a nested tween follows the clock of its sequence.
    bool unscaled = false;
    bool paused = false;
    bool nested = false;  // owned by a sequence
    bool killed = false;
    bool completed = false;
    // Set by the first move after the delay and kept by ResetPlayhead, so later loops of a
    // sequence reuse the start values.
    bool started = false;  // start values read
    bool isSequence = false;
    double delayElapsed = 0;
    // With a duration of 1, a position of 2.5 means loop 2, half way through.
    double position = 0;  // played time after the delay, every loop included
    int64_t loop = 0;     // the loop being played
    // Run skips a tween during the frame it was made in, so its first step is in a later frame.
    int64_t createdFrame = 0;
    std::function<void()> onComplete;

    bool Active() const { return !killed && !completed; }
    double Total() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * static_cast<double>(loops);
    }
    // False once the target or link is gone (a sequence: or any tween in it).
    virtual bool Alive() const { return !target.Expired() && !link.Expired(); }
    virtual void Startup() {}
    // Puts the values where they are at `loopPos` seconds into the current loop.
    virtual void Apply(double loopPos) = 0;
    // Passing from the end of one loop to the start of the next.
    virtual void NextLoop() {}
    // Inside a sequence: back to the start values (a restarted sequence loop).
    virtual void Rewind() {}
    // Inside a sequence: the next incremental sequence loop starts at the end.
    virtual void Shift() {}
    // Inside a sequence: play again from the start, keeping the start values.
    virtual void ResetPlayhead() {
        position = 0;
        loop = 0;
        delayElapsed = 0;
    }
};

namespace {

// Moves the playhead of `c` to `newPos` (after its delay); true when that is
// its end.
bool Goto(TweenCore& c, double newPos) {
    // Start values are read on the first move, not at creation, so a tween appended to a sequence
    // begins where the earlier ones left the value.
    if (!c.started) {
        c.started = true;
        c.Startup();
    }
    // Without length there is no loop to divide by, so the tween ends at once whatever its loop
    // count. ValueCore and PunchCore take a zero duration as their end state.
    if (c.duration <= 0) {
        c.Apply(0);
        c.position = 0;
        return true;
    }
    const double total = c.Total();
    const bool finite = std::isfinite(total);
    int64_t targetLoop;
    double loopPos;
    // The end is the last loop at its full length. Three loops of 1 second at position 3 would
    // otherwise come out as loop 3 at 0, which shows the start value.
    if (finite && newPos >= total) {
        newPos = total;
        targetLoop = c.loops - 1;
        loopPos = c.duration;
    } else {
        // With a duration of 2, newPos 5 gives loop 2 and loopPos 1.
        targetLoop = static_cast<int64_t>(std::floor(newPos / c.duration));
        loopPos = newPos - static_cast<double>(targetLoop) * c.duration;
    }
    // Loop boundaries crossed in this step. A huge step over an endless
    // restarting tween skips the loops in between: they look the same.
    int64_t guard = 0;
    // Each loop left behind is played to its end before NextLoop, so a long step still runs the
    // sequence callbacks it passes and shifts incremental values once per loop.
    while (c.loop < targetLoop) {
        c.Apply(c.duration);
        // Apply may run a sequence callback that kills this very tween.
        if (c.killed) return false;
        c.NextLoop();
        ++c.loop;
        if (++guard > 10000) {
            c.loop = targetLoop;
            break;
        }
    }
    c.Apply(loopPos);
    c.position = newPos;
    return finite && newPos >= total;
}

template <class V>
struct ValueCore final : TweenCore {
    std::function<V()> get;
    std::function<void(V)> set;
    V to{};
    V from{};
    V end{};
    V change{};

    void Startup() override {
        from = get ? get() : V{};
        // From 2 with to = 5, an absolute tween changes by 3 and ends at 5; a relative one changes
        // by 5 and ends at 7.
        change = relative ? to : Minus(to, from);
        end = Plus(from, change);
    }
    void Apply(double loopPos) override {
        const float t = duration > 0 ? static_cast<float>(loopPos / duration) : 1.f;
        if (!set) return;
        // Both ends use the stored values rather than the curve, so rounding in the interpolation
        // cannot leave the value slightly off.
        if (t >= 1) {
            set(end);
        } else if (t <= 0) {
            set(from);
        } else {
            set(Plus(from, Times(change, EaseValue(ease, t))));
        }
    }
    void NextLoop() override {
        if (loopType == LoopType::Incremental) Shift();
    }
    // Before Startup, from is just a zero value and must not be written to the target.
    void Rewind() override {
        if (started && set) set(from);
    }
    // From 0 to 3 becomes from 3 to 6. A tween that has not started yet needs no shift, as it will
    // read its start value later.
    void Shift() override {
        if (!started) return;
        from = end;
        end = Plus(end, change);
    }
};

// Swings a value around its start and returns to it. Since it ends where it began, it needs no
// NextLoop or Shift, and each loop looks the same whatever the loop type.
struct PunchCore final : TweenCore {
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
    Vec3 punch{};
    int vibrato = 10;
    float elasticity = 1;
    Vec3 from{};
    std::vector<Vec3> offsets;  // where each segment ends, relative to the start
    std::vector<double> ends;   // when each segment ends, as a fraction of the duration

    void Startup() override {
        from = get ? get() : Vec3{};
        const float elastic = std::clamp(elasticity, 0.f, 1.f);
        float strength = punch.Length();
        // Vibrato counts segments per second: 10 over 0.5 seconds gives 5. At least two are
        // needed, one out and one back, even when vibrato is zero or negative.
        int segments = static_cast<int>(static_cast<float>(vibrato) * static_cast<float>(duration));
        if (segments < 2) segments = 2;
        const float decay = strength / static_cast<float>(segments);
        // Segment i lasts in proportion to i + 1: the swings slow as they settle.
        const double sum = segments * (segments + 1) / 2.0;
        // With 5 segments the sum is 15, and they end at 1/15, 3/15, 6/15, 10/15 and 1. The last
        // is set to exactly 1 because the added fractions may round to slightly less.
        double at = 0;
        offsets.clear();
        ends.clear();
        for (int i = 0; i < segments; ++i) {
            at += (i + 1) / sum;
            ends.push_back(i == segments - 1 ? 1.0 : at);
            if (i == segments - 1) {
                offsets.push_back({});
            } else {
                // For a punch of length 1 in 5 segments, decay is 0.2 and the offsets are 1, -0.8,
                // 0.6, -0.4 and 0 at elasticity 1. Elasticity scales the backward swings alone; at
                // 0 they stop at the start value.
                if (i == 0)
                    offsets.push_back(punch);
                else if (i % 2 != 0)
                    offsets.push_back(ClampMagnitude(punch, strength * elastic) * -1.f);
                else
                    offsets.push_back(ClampMagnitude(punch, strength));
                strength -= decay;
            }
        }
    }
    void Apply(double loopPos) override {
        if (!set) return;
        const double t = duration > 0 ? loopPos / duration : 1.0;
        if (t >= 1 || ends.empty()) {
            set(from);
            return;
        }
        // Finds the segment holding t and stops at the last one. The curve is then applied within
        // that segment, from the previous offset to its own, not across the whole punch.
        size_t i = 0;
        while (i + 1 < ends.size() && t > ends[i]) ++i;
        const double segStart = i == 0 ? 0.0 : ends[i - 1];
        const double segLen = ends[i] - segStart;
        const float local = segLen > 0 ? static_cast<float>((t - segStart) / segLen) : 1.f;
        const Vec3 a = i == 0 ? Vec3{} : offsets[i - 1];
        const Vec3 b = offsets[i];
        set(from + a + (b - a) * EaseValue(ease, local));
    }
    void Rewind() override {
        if (started && set) set(from);
    }
};

// A timeline of tweens and callbacks, where duration is the length of one pass. Items are visited
// in the order they were added, not by start time, so when two tweens write one value in the same
// step the later addition wins.
struct SequenceCore final : TweenCore {
    struct Item {
        double start = 0;
        std::shared_ptr<TweenCore> core;  // or a callback
        std::function<void()> callback;
        bool done = false;  // in the current loop
    };
    std::vector<Item> items;
    // Where Join places its tween: the start of the tween last appended or inserted.
    double lastStart = 0;

    SequenceCore() {
        isSequence = true;
        ease = Ease::Linear;
    }

    // One lost target or link ends the whole sequence, unless that tween was already killed.
    // Nested sequences are checked the same way down the tree.
    bool Alive() const override {
        if (!TweenCore::Alive()) return false;
        for (auto& it : items)
            if (it.core && !it.core->killed && !it.core->Alive()) return false;
        return true;
    }

    void Apply(double loopPos) override {
        for (auto& it : items) {
            if (killed) return;
            // The small margin keeps an item from missing its moment when summed start times round
            // slightly above the playhead.
            if (it.done || loopPos + 1e-9 < it.start) continue;
            if (!it.core) {
                // Marked before the call, so a callback that completes this sequence, and so
                // enters Apply again, does not run itself a second time.
                it.done = true;
                if (it.callback) {
                    auto cb = it.callback;
                    cb();
                }
                continue;
            }
            TweenCore& n = *it.core;
            if (n.killed) {
                it.done = true;
                continue;
            }
            const double local = loopPos - it.start;
            // An item at start 1 with delay 0.5 and length 2 sits at 0.5 when loopPos is 2. At
            // loopPos 4 it would be at 2.5 and is held to 2, its end.
            if (local + 1e-9 < n.delay) continue;
            const double span = n.Total();
            if (Goto(n, std::min(std::max(0.0, local - n.delay), span))) {
                it.done = true;
                if (n.onComplete) {
                    // The copy keeps the function alive if the callback replaces it through
                    // OnComplete. An exception is not caught here; it rises to Run or CompleteNow,
                    // which kills the whole sequence.
                    auto cb = n.onComplete;
                    cb();
                }
            }
        }
    }

    // Items are made ready again after their values are rewound or shifted; without the reset,
    // done would skip them for the rest of the sequence.
    void NextLoop() override {
        if (loopType == LoopType::Restart) {
            Rewind();
        } else {
            Shift();
        }
        ResetItems();
    }
    // Goes backwards so that the earliest tween has the last word. If one moves a value from 0 to
    // 1 and the next from 1 to 3, this writes 1 and then 0; forward order would leave 1.
    void Rewind() override {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->core && !it->core->killed) it->core->Rewind();
    }
    void Shift() override {
        for (auto& it : items)
            if (it.core && !it.core->killed) it.core->Shift();
    }
    void ResetPlayhead() override {
        TweenCore::ResetPlayhead();
        ResetItems();
    }
    // Nested sequences reset their own items in turn through ResetPlayhead.
    void ResetItems() {
        for (auto& it : items) {
            it.done = false;
            if (it.core) it.core->ResetPlayhead();
        }
    }
};

// Runs a callback of the outermost tween `c`: an exception kills `c`.
void SafeCall(TweenCore& c, const std::function<void()>& fn) {
    if (!fn) return;
    try {
        // The callback may replace onComplete on its own tween, which would destroy the function
        // while it runs.
        auto copy = fn;
        copy();
    } catch (const std::exception& e) {
        spdlog::error("tween callback failed: {}", e.what());
        c.killed = true;
    } catch (...) {
        spdlog::error("tween callback failed");
        c.killed = true;
    }
}

// Advances an outermost tween by dt; true when it reached its end.
bool Advance(TweenCore& c, double dt) {
    // Time left over after the delay goes into play: delay 0.5 with 0.4 elapsed and dt 0.3 starts
    // the tween at 0.2, so timing does not depend on the frame rate.
    if (c.delayElapsed < c.delay) {
        c.delayElapsed += dt;
        if (c.delayElapsed < c.delay) return false;
        dt = c.delayElapsed - c.delay;
        c.delayElapsed = c.delay;
    }
    return Goto(c, c.position + dt);
}

// Puts an outermost tween at its end and runs its completion.
void CompleteNow(TweenCore& c) {
    if (!c.Active()) return;
    // With the target gone, the setters must not run, so the tween is killed and its completion
    // callback is not called.
    if (!c.Alive()) {
        c.killed = true;
        return;
    }
    try {
        c.delayElapsed = c.delay;
        // The total is infinite here, so Goto has no end to move to. Startup must come first,
        // because Apply needs the start values.
        if (c.loops < 0) {
            // Without end: the end of the loop being played.
            if (!c.started) {
                c.started = true;
                c.Startup();
            }
            c.Apply(c.duration);
        } else {
            Goto(c, c.Total());
        }
    } catch (const std::exception& e) {
        spdlog::error("tween failed: {}", e.what());
        c.killed = true;
        return;
    } catch (...) {
        spdlog::error("tween failed");
        c.killed = true;
        return;
    }
    // A callback inside a sequence may have killed it while it was being moved to its end; then it
    // does not count as completed.
    if (c.killed) return;
    // Set before the callback, so a Kill from inside it finds the tween inactive and does nothing.
    c.completed = true;
    SafeCall(c, c.onComplete);
}

}  // namespace
}  // namespace detail

using detail::TweenCore;

// ------------------------------------------------------------------ target

TweenTarget::TweenTarget(SceneObject& object)
    : life_(object.weak_from_this()), id_(&object), world_(&object.world()), set_(true) {}

TweenTarget::TweenTarget(Component& component)
    : life_(component.weak_from_this()), id_(&component), world_(&component.world()), set_(true) {}

// For owners that are neither a SceneObject nor a Component. The id serves as an identity that
// KillTarget compares, so pass the same address to tween::Kill.
TweenTarget TweenTarget::Of(std::weak_ptr<const void> life, const void* id, World* world) {
    TweenTarget t;
    t.life_ = std::move(life);
    t.id_ = id;
    t.world_ = world;
    t.set_ = true;
    return t;
}

// ------------------------------------------------------------------ handle

bool Tween::IsActive() const {
    auto c = Lock();
    return c && c->Active();
}

bool Tween::IsPlaying() const {
    auto c = Lock();
    return c && c->Active() && !c->paused;
}

Tween& Tween::SetEase(Ease ease) {
    // The curve may change while the tween plays; the next step uses it. A sequence has no curve
    // of its own, so the call is ignored there.
    if (auto c = Lock(); c && !c->isSequence) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The delay is fixed once it has begun to count or the tween has started.
    if (auto c = Lock(); c && !c->started && c->delayElapsed == 0) c->delay = SafeDuration(seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Lock()) {
        // Any negative count means endless, and 0 becomes 1.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        if (c->nested && c->loops < 0) c->loops = 1;  // an endless tween cannot sit inside a sequence
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Startup turns this into the change and end values, so setting it later would have no effect.
    if (auto c = Lock(); c && !c->started) c->relative = relative;
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (auto c = Lock()) c->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetLink(TweenTarget link) {
    // A second lifetime beside the target: losing either one ends the tween. KillTarget does not
    // look at links.
    if (auto c = Lock()) c->link = std::move(link);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto c = Lock()) c->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    auto c = Lock();
    if (!c || !c->Active()) return;
    // A nested tween cannot be completed on its own, since the sequence holds the clock; it is
    // killed even when complete is true. The sequence skips it from then on and keeps its length.
    if (c->nested || !complete) {
        c->killed = true;
        return;
    }
    detail::CompleteNow(*c);
}

void Tween::Pause() {
    // Run acts on this for outermost tweens; a nested tween keeps moving with its sequence.
    if (auto c = Lock()) c->paused = true;
}

void Tween::Play() {
    if (auto c = Lock()) c->paused = false;
}

float Tween::Duration() const {
    auto c = Lock();
    return c ? static_cast<float>(c->duration) : 0.f;
}

float Tween::Elapsed() const {
    auto c = Lock();
    return c ? static_cast<float>(c->position) : 0.f;
}

int Tween::CompletedLoops() const {
    auto c = Lock();
    if (!c) return 0;
    // After the last loop, loop stays one below the count: a finished tween of 3 loops has loop 2
    // and reports 3.
    return c->completed ? c->loops : static_cast<int>(c->loop);
}

// ------------------------------------------------------------------ sequence

namespace {
// Gives the sequence if it may still be changed. Item times and the total length must not move
// under a running playhead or inside a parent that has already measured them. The cast relies on
// isSequence being set by SequenceCore alone.
detail::SequenceCore* Editable(const std::shared_ptr<TweenCore>& c) {
    if (!c || !c->isSequence || !c->Active()) return nullptr;
    if (c->started || c->position > 0 || c->nested) {
        spdlog::error("a sequence that has started or sits inside another cannot change");
        return nullptr;
    }
    return static_cast<detail::SequenceCore*>(c.get());
}

std::shared_ptr<TweenCore> Nestable(const std::shared_ptr<TweenCore>& seq, const Tween& t) {
    auto n = t.core().lock();
    if (!n || !n->Active()) {
        spdlog::error("a tween that is gone cannot join a sequence");
        return nullptr;
    }
    // A sequence joining itself would own itself and never be freed. A tween with two owners would
    // be moved by two clocks.
    if (n == seq || n->nested || n->started || n->position > 0) {
        spdlog::error("a tween that has started or sits in a sequence cannot join a sequence");
        return nullptr;
    }
    // A sequence needs a finite length for each item, so an endless tween plays once.
    if (n->loops < 0) n->loops = 1;
    // From here the manager skips the tween and drops it at the end of its next Run; the item's
    // shared pointer keeps it alive.
    n->nested = true;
    return n;
}

// Measured once, when the tween joins, so its delay and loops must be set before that.
double Span(const TweenCore& n) { return n.delay + n.Total(); }
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
    auto c = Lock();
    if (auto* s = Editable(c))
        if (auto n = Nestable(c, t)) {
            // Appending a 1-second tween and then one of 2 seconds with a 0.5 delay puts the
            // second at 1 and makes the length 3.5.
            const double start = s->duration;
            s->lastStart = start;
            s->duration = start + Span(*n);
            s->items.push_back({start, std::move(n), nullptr, false});
        }
    return *this;
}

Sequence& Sequence::Join(const Tween& t) {
    auto c = Lock();
    if (auto* s = Editable(c))
        if (auto n = Nestable(c, t)) {
            // After tweens of 1 and 2 seconds, joining one of 3 seconds places it at 1 and
            // stretches the length from 3 to 4. The next Append then starts at 4.
            const double start = s->lastStart;
            s->duration = std::max(s->duration, start + Span(*n));
            s->items.push_back({start, std::move(n), nullptr, false});
        }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
    auto c = Lock();
    if (auto* s = Editable(c))
        if (auto n = Nestable(c, t)) {
            const double start = SafeDuration(atSeconds);
            // A later Join lines up with this tween, even if it sits before others.
            s->lastStart = start;
            s->duration = std::max(s->duration, start + Span(*n));
            s->items.push_back({start, std::move(n), nullptr, false});
        }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Editable(Lock())) s->duration += SafeDuration(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* s = Editable(Lock())) {
        const double d = SafeDuration(seconds);
        // Everything moves together, lastStart included, so a later Join still meets the same
        // tween.
        for (auto& it : s->items) it.start += d;
        s->lastStart += d;
        s->duration += d;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Sits at the current end without taking any time. lastStart is left alone, so Join still
    // lines up with the last tween.
    if (auto* s = Editable(Lock())) s->items.push_back({s->duration, nullptr, std::move(fn), false});
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (auto* s = Editable(Lock())) {
        const double at = SafeDuration(atSeconds);
        // A callback placed past the end stretches the sequence, or the playhead would never reach
        // it.
        s->duration = std::max(s->duration, at);
        s->items.push_back({at, nullptr, std::move(fn), false});
    }
    return *this;
}

// ------------------------------------------------------------------ makers

namespace tween {

namespace {
World* WorldFor(const TweenTarget& target) {
    if (target.world()) return target.world();
    return World::Current();
}

std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> core, World* world) {
    if (!world) {
        spdlog::error("a tween needs a world: none is running");
        // The handle built from this null has no core to lock, so calls on it do nothing.
        return nullptr;
    }
    core->world = world;
    core->createdFrame = world->time().frameCount;
    world->Service<TweenManager>().Add(core);
    return core;
}

template <class V>
Tween MakeValue(TweenTarget target, std::function<V()> get, std::function<void(V)> set, V to, float duration) {
    auto core = std::make_shared<detail::ValueCore<V>>();
    // Read before target is moved away on the next line.
    World* world = WorldFor(target);
    core->target = std::move(target);
    core->get = std::move(get);
    core->set = std::move(set);
    core->to = to;
    core->duration = SafeDuration(duration);
    return Tween(Register(std::move(core), world));
}
}  // namespace

Tween Move(SceneObject& o, Vec3 to, float duration) {
    // The lambdas hold a plain pointer. Run and CompleteNow test Alive() before they move a tween,
    // so the target given to MakeValue must be the object the lambdas use.
    SceneObject* p = &o;
    return MakeValue<Vec3>(
        o, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, duration);
}

Tween LocalMove(SceneObject& o, Vec3 to, float duration) {
    SceneObject* p = &o;
    return MakeValue<Vec3>(
        o, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, to, duration);
}

Tween LocalMoveX(SceneObject& o, float to, float duration) {
    SceneObject* p = &o;
    return MakeValue<float>(
        o, [p] { return p->localPosition().x; },
        [p](float x) {
            // Reads the whole vector again at each step and changes one part, so an X and a Y
            // tween can run together on one object.
            Vec3 v = p->localPosition();
            v.x = x;
            p->SetLocalPosition(v);
        },
        to, duration);
}

Tween LocalMoveY(SceneObject& o, float to, float duration) {
    SceneObject* p = &o;
    return MakeValue<float>(
        o, [p] { return p->localPosition().y; },
        [p](float y) {
            Vec3 v = p->localPosition();
            v.y = y;
            p->SetLocalPosition(v);
        },
        to, duration);
}

Tween Scale(SceneObject& o, Vec3 to, float duration) {
    SceneObject* p = &o;
    return MakeValue<Vec3>(
        o, [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, to, duration);
}

Tween Scale(SceneObject& o, float to, float duration) { return Scale(o, Vec3{to, to, to}, duration); }

Tween Rotate(SceneObject& o, Vec3 toEuler, float duration) {
    // Angles are blended as plain numbers, with no search for the shorter way round: an angle read
    // as 350 with a goal of 10 changes by -340, not by 20.
    SceneObject* p = &o;
    return MakeValue<Vec3>(
        o, [p] { return p->eulerAngles(); }, [p](Vec3 v) { p->SetEulerAngles(v); }, toEuler, duration);
}

Tween LocalRotate(SceneObject& o, Vec3 toEuler, float duration) {
    SceneObject* p = &o;
    return MakeValue<Vec3>(
        o, [p] { return p->localEulerAngles(); }, [p](Vec3 v) { p->SetLocalEulerAngles(v); }, toEuler, duration);
}

Tween PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato, float elasticity) {
    SceneObject* p = &o;
    auto core = std::make_shared<detail::PunchCore>();
    core->target = TweenTarget(o);
    core->get = [p] { return p->localScale(); };
    core->set = [p](Vec3 v) { p->SetLocalScale(v); };
    // An offset from the current scale, not a goal; the scale returns to its start value at the
    // end.
    core->punch = punch;
    core->vibrato = vibrato;
    core->elasticity = elasticity;
    core->duration = SafeDuration(duration);
    return Tween(Register(std::move(core), &o.world()));
}

// The target decides how long the tween may call get and set. get is called once, when play
// starts, and set on each step.
Tween To(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return MakeValue<float>(std::move(target), std::move(get), std::move(set), to, duration);
}
Tween To(TweenTarget target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
    return MakeValue<Vec2>(std::move(target), std::move(get), std::move(set), to, duration);
}
Tween To(TweenTarget target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
    return MakeValue<Vec3>(std::move(target), std::move(get), std::move(set), to, duration);
}
Tween To(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
    return MakeValue<Color>(std::move(target), std::move(get), std::move(set), to, duration);
}

Tween Value(World& world, float from, float to, float duration, std::function<void(float)> onValue) {
    auto core = std::make_shared<detail::ValueCore<float>>();
    // The start is fixed by the caller rather than read from anything. No target is set, so
    // SetLink is the way to tie the tween to the life of whatever onValue uses.
    core->get = [from] { return from; };
    core->set = std::move(onValue);
    core->to = to;
    core->duration = SafeDuration(duration);
    return Tween(Register(std::move(core), &world));
}

Sequence NewSequence(World& world) {
    return Sequence(Register(std::make_shared<detail::SequenceCore>(), &world));
}

Sequence NewSequence(TweenTarget target) {
    auto core = std::make_shared<detail::SequenceCore>();
    World* world = WorldFor(target);
    core->target = std::move(target);
    return Sequence(Register(std::move(core), world));
}

int Kill(World& world, const TweenTarget& target, bool complete) {
    auto* m = world.FindService<TweenManager>();
    // A null id matches nothing, so a target without an identity cannot end unrelated tweens.
    return m && target.Id() ? m->KillTarget(target.Id(), complete) : 0;
}

int KillAll(World& world, bool complete) {
    auto* m = world.FindService<TweenManager>();
    return m ? m->KillAll(complete) : 0;
}

size_t ActiveCount(World& world) {
    auto* m = world.FindService<TweenManager>();
    return m ? m->ActiveCount() : 0;
}

}  // namespace tween

// ------------------------------------------------------------------ manager

TweenManager::TweenManager(World& world) : world_(world) {}

TweenManager::~TweenManager() = default;

void TweenManager::Add(std::shared_ptr<detail::TweenCore> core) { tweens_.push_back(std::move(core)); }

void TweenManager::Run(Phase, World& world) {
    const FrameTime& t = world.time();
    running_ = true;
    // Index loop with a copy of each entry: callbacks may make new tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // A callback may add tweens and make the vector move its storage, so a reference into it
        // could dangle. The copy also keeps the core alive through its own callbacks.
        std::shared_ptr<TweenCore> c = tweens_[i];
        if (!c->Active() || c->nested || c->paused) continue;
        // Also skips tweens added by callbacks during this loop, which would otherwise take a full
        // frame's time at birth.
        if (c->createdFrame >= t.frameCount) continue;
        if (!c->Alive()) {
            c->killed = true;
            continue;
        }
        const double dt = c->unscaled ? t.unscaledDeltaTime : t.deltaTime;
        bool ended = false;
        try {
            ended = detail::Advance(*c, dt);
        } catch (const std::exception& e) {
            spdlog::error("tween failed: {}", e.what());
            c->killed = true;
        } catch (...) {
            spdlog::error("tween failed");
            c->killed = true;
        }
        // A callback run during the step may have killed or completed the tween already; this
        // keeps completion from running twice.
        if (ended && c->Active()) {
            c->completed = true;
            detail::SafeCall(*c, c->onComplete);
        }
    }
    running_ = false;
    // Erasing waits until the loop is over, so indices stay valid. Tweens that joined a sequence
    // leave here as well.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& c) { return !c->Active() || c->nested; });
}

int TweenManager::KillTarget(const void* id, bool complete) {
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> c = tweens_[i];
        // A sequence is matched by its own target, not by the targets of the tweens inside it.
        if (!c->Active() || c->nested || c->target.Id() != id) continue;
        ++n;
        if (complete)
            detail::CompleteNow(*c);
        else
            c->killed = true;
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenCore> c = tweens_[i];
        // Nested tweens are not counted; they stop with the sequence that owns them.
        if (!c->Active() || c->nested) continue;
        ++n;
        if (complete)
            detail::CompleteNow(*c);
        else
            c->killed = true;
    }
    return n;
}

// Paused and delayed tweens count; ended ones still waiting to be erased do not, and a sequence
// counts as one.
size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (auto& c : tweens_)
        if (c->Active() && !c->nested) ++n;
    return n;
}

}  // namespace engine
