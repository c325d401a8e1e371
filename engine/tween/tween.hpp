#pragma once
// Tweens: a value moved from where it is to where it should be over a time,
// along an easing curve (engine/tween/ease.hpp), and sequences of them.
//
//   tween::Scale(dialog, 1.f, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//   auto seq = tween::NewSequence(world);
//   seq.Append(tween::Scale(label, 1.04f, 0.2f)).Append(tween::Scale(label, 1.f, 0.2f));
//   seq.SetDelay(4).SetLoops(-1);
//
// Rules:
// - A tween starts on the first frame after the one it was made in (made
//   between frames: the next Step), after its delay. It reads its start value
//   then: a tween made now and started later begins where the value is then.
//   Inside a sequence a tween reads its start value when the sequence first
//   reaches it, and a restarted loop plays the same values again.
// - Durations are seconds of scaled time, or of unscaled time with
//   SetUnscaledTime().
// - SetRelative(): the end value is an offset from the start value.
// - SetLoops(n): n plays (-1: without end). LoopType::Restart plays each loop
//   from the start value again; LoopType::Incremental starts each loop where
//   the last ended (a relative step repeated, a rotation that keeps turning).
//   A delay applies once, before the first loop.
// - OnComplete runs after the last loop (never for endless loops unless the
//   tween is completed by hand); a tween is gone once completed or killed.
// - Kill(false) stops it where it is without callbacks; Kill(true) (or
//   Complete()) puts it at its end value and runs OnComplete.
// - A tween dies with its target (and with its link, SetLink): once the
//   target's object is destroyed the tween is killed without callbacks and
//   never touches it again. A sequence dies when any tween inside it dies
//   this way.
// - Easing: kDefaultEase (OutQuad) unless set; a sequence's own timeline is
//   linear.
// - A setter or callback that throws is logged and kills its (outermost)
//   tween; the frame goes on.
// The manager is the world service TweenManager, run in Phase::Tweens.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math/vec.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

namespace detail {
struct TweenCore;
}

enum class LoopType : uint8_t { Restart, Incremental };

// What a tween works on: its lifetime ends the tween, its identity lets
// tween::Kill find the tweens of one object.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(SceneObject& object);  // NOLINT: implicit on purpose
    TweenTarget(Component& component);  // NOLINT
    template <class T>
    TweenTarget(const Handle<T>& handle) : life_(handle.Weak()), id_(handle.Get()), set_(true) {
        if constexpr (requires { handle.Get()->world(); })
            if (handle.Get()) world_ = &handle.Get()->world();
    }
    // A lifetime of any shared object.
    static TweenTarget Of(std::weak_ptr<const void> life, const void* id, World* world = nullptr);

    bool IsSet() const { return set_; }
    bool Expired() const { return set_ && life_.expired(); }
    const void* Id() const { return id_; }
    World* world() const { return world_; }

private:
    std::weak_ptr<const void> life_;
    const void* id_ = nullptr;
    World* world_ = nullptr;
    bool set_ = false;
};

// A weak handle to a running tween or sequence. Every setter is a no-op on
// a tween that is gone.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active and not paused
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetRelative(bool relative = true);
    Tween& SetUnscaledTime(bool unscaled = true);
    Tween& SetLink(TweenTarget link);
    Tween& OnComplete(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // One loop's length (a sequence: its timeline), and the time played
    // since the delay ended.
    float Duration() const;
    float Elapsed() const;
    int CompletedLoops() const;

    bool operator==(const Tween& o) const {
        return !core_.owner_before(o.core_) && !o.core_.owner_before(core_);
    }
    const std::weak_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> Lock() const { return core_.lock(); }
    std::weak_ptr<detail::TweenCore> core_;
};

// A timeline of tweens, intervals and callbacks. Tweens put into a sequence
// belong to it (they no longer run on their own); build it before its first
// frame: once it has started, additions are refused with a log line.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    Sequence& Append(const Tween& t);              // at the current end
    Sequence& Join(const Tween& t);                // with the last added tween
    Sequence& Insert(float atSeconds, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

namespace tween {

// Transform tweens; the target is the object.
Tween Move(SceneObject& o, Vec3 to, float duration);  // world position
Tween LocalMove(SceneObject& o, Vec3 to, float duration);
Tween LocalMoveX(SceneObject& o, float to, float duration);
Tween LocalMoveY(SceneObject& o, float to, float duration);
Tween Scale(SceneObject& o, Vec3 to, float duration);
Tween Scale(SceneObject& o, float to, float duration);  // every axis
// Euler angles in degrees, each axis straight from its value to the target
// (no shortest-way wrap: 0 to 720 turns twice).
Tween Rotate(SceneObject& o, Vec3 toEuler, float duration);  // world
Tween LocalRotate(SceneObject& o, Vec3 toEuler, float duration);
// A punch: the scale swings away by `punch` and back, `vibrato` swings per
// second (at least 2 segments), each swing back reaching `elasticity` (0 to
// 1) of the swing out, shrinking to rest at the start scale.
Tween PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Generic tweens through a getter and a setter (anchored positions, alpha,
// fill amounts, colours, any float). The target (may be empty) bounds the
// tween's life; its world, else World::Current(), runs it.
Tween To(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween To(TweenTarget target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
Tween To(TweenTarget target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);
Tween To(TweenTarget target, std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
inline Tween Fade(TweenTarget target, std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to,
                  float duration) {
    return To(std::move(target), std::move(getAlpha), std::move(setAlpha), to, duration);
}
inline Tween FillAmount(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
                        float duration) {
    return To(std::move(target), std::move(get), std::move(set), to, duration);
}
// A float from `from` to `to`, handed to onValue every frame.
Tween Value(World& world, float from, float to, float duration, std::function<void(float)> onValue);

Sequence NewSequence(World& world);
Sequence NewSequence(TweenTarget target);

// Kills the running (outermost) tweens whose target is `target`; returns how many.
int Kill(World& world, const TweenTarget& target, bool complete = false);
int KillAll(World& world, bool complete = false);
// Running outermost tweens (those inside sequences are not counted).
size_t ActiveCount(World& world);

}  // namespace tween

class TweenManager final : public Service {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;
    int Order() const override { return kTweensOrder; }
    bool RunsIn(Phase p) const override { return p == Phase::Tweens; }
    void Run(Phase phase, World& world) override;

    void Add(std::shared_ptr<detail::TweenCore> core);
    int KillTarget(const void* id, bool complete);
    int KillAll(bool complete);
    size_t ActiveCount() const;
    World& world() const { return world_; }

private:
    World& world_;
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    bool running_ = false;
};

}  // namespace engine
