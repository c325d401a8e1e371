#pragma once
// Resumable routines: C++20 coroutines run by the world's RoutineScheduler
// (engine/time/routine_scheduler.hpp) on the main thread.
//
//   engine::Routine Blink(Label* label) {
//       for (int i = 0; i < 3; ++i) {
//           label->SetVisible(!label->visible());
//           co_await engine::WaitForSeconds(0.5f);
//       }
//   }
//   RoutineHandle h = component.StartRoutine(Blink(label));
//
// A routine runs at once up to its first wait when started. What it can wait
// for, and in which frame phase it resumes (see the frame order in
// engine/scene/world.hpp):
//   co_await NextFrame()                  next frame, Phase::Routines
//   co_await WaitForSeconds(s)            scaled time, Phase::Routines
//   co_await WaitForSecondsRealtime(s)    unscaled time, Phase::Routines
//   co_await WaitUntil(pred) / WaitWhile  checked at once, then every frame in Phase::Routines
//   co_await WaitForFixedUpdate()         next fixed step, Phase::FixedStep after physics
//   co_await WaitForEndOfFrame()          this frame's end, Phase::EndOfFrame
//   co_await OtherRoutine(...)            runs the inner routine to its end (stopping
//                                         the outer one stops the inner one too)
//   co_await handle                       until an already started routine ends
//                                         (or is stopped)
// Every wait lasts at least until the next frame except WaitForEndOfFrame,
// WaitForFixedUpdate, a predicate that already holds and a routine that has
// already ended.
//
// A routine started on a component ends (its frame is destroyed, it never
// resumes) when the component is destroyed or its object is deactivated,
// even if the object is activated again; disabling the component alone does
// not stop it. An exception thrown inside a routine is logged and ends that
// routine only.
//
// The awaitables only work inside an engine::Routine; a Routine that is
// never started is destroyed without running.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineState;

enum class WaitKind : uint8_t {
    None,          // suspended by a foreign awaitable: treated as NextFrame
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Until,         // predicate must hold
    FixedStep,
    EndOfFrame,
    Child,         // a nested routine run to its end
    Other,         // an already started routine
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the routine waits for after a suspension; written by the awaitables.
    struct Wait {
        WaitKind kind = WaitKind::None;
        double seconds = 0;
        std::function<bool()> predicate;
        Handle child;                           // WaitKind::Child (owned while here)
        std::shared_ptr<RoutineState> other;    // WaitKind::Other
    };

    struct promise_type {
        Wait wait;
        bool failed = false;
        promise_type() = default;
        promise_type(const promise_type&) = delete;
        ~promise_type() {
            if (wait.child) wait.child.destroy();
        }
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;  // logs the exception; the routine ends
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    // Hands the coroutine over (to the scheduler).
    Handle Release() { return std::exchange(h_, {}); }

    // `co_await Inner()`: run a nested routine to its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() && noexcept;

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.Valid(); }
    void await_suspend(Handle h) noexcept {
        h.promise().wait.kind = WaitKind::Child;
        h.promise().wait.child = child.Release();
    }
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && noexcept { return ChildAwaiter{std::move(*this)}; }

class Component;

// Shared between the scheduler's entry and the handles given out.
struct RoutineState {
    bool done = false;
    RoutineScheduler* scheduler = nullptr;  // cleared when the routine ends
    uint64_t id = 0;
    // The owner, so that a handle reads "not running" as soon as the owner
    // is gone or deactivated (the scheduler drops the frame on its next pass).
    bool owned = false;
    std::weak_ptr<Component> owner;
    uint32_t epoch = 0;
    bool OwnerAlive() const;
};

// A weak reference to a started routine; empty and not running once the
// routine has ended, was stopped, or its world is gone.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(const std::shared_ptr<RoutineState>& s) : state_(s) {}

    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->done && s->OwnerAlive();
    }
    explicit operator bool() const { return IsRunning(); }
    // Stops the routine (as the owner's StopRoutine would).
    void Stop();
    void Reset() { state_.reset(); }
    uint64_t Id() const {
        auto s = state_.lock();
        return s ? s->id : 0;
    }
    bool operator==(const RoutineHandle& o) const {
        return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
    }

    struct Awaiter {
        std::shared_ptr<RoutineState> state;
        bool await_ready() const noexcept { return !state || state->done; }
        void await_suspend(Routine::Handle h) noexcept {
            h.promise().wait.kind = WaitKind::Other;
            h.promise().wait.other = state;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{state_.lock()}; }

private:
    std::weak_ptr<RoutineState> state_;
};

namespace detail {
struct SimpleWait {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait.kind = kind;
        h.promise().wait.seconds = seconds;
    }
    void await_resume() const noexcept {}
};
struct PredicateWait {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait.kind = WaitKind::Until;
        h.promise().wait.predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::SimpleWait NextFrame() { return {WaitKind::NextFrame, 0}; }
inline detail::SimpleWait WaitForSeconds(double seconds) { return {WaitKind::ScaledSeconds, seconds}; }
inline detail::SimpleWait WaitForSecondsRealtime(double seconds) { return {WaitKind::RealSeconds, seconds}; }
inline detail::SimpleWait WaitForFixedUpdate() { return {WaitKind::FixedStep, 0}; }
inline detail::SimpleWait WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
inline detail::PredicateWait WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }
inline detail::PredicateWait WaitWhile(std::function<bool()> predicate) {
    if (!predicate) return {nullptr};
    return {[p = std::move(predicate)] { return !p(); }};
}

}  // namespace engine
