/*
 * Runs coroutines and delayed calls for a world, phase by phase. A routine runs until it suspends,
 * leaves its wait in its promise, and is resumed by the first phase pass that finds the wait over,
 * or by the end of the routine it waits for. Entries that end are only marked dead; Sweep erases
 * them once no routine runs and no pass is under way, so references and indices stay good while
 * user code starts or stops others. Owned work ends when its component is gone, inactive or in
 * another life epoch. The Component methods at the end pass their calls on to the world's
 * scheduler.
 */
#include "engine/time/routine.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/time/routine_scheduler.hpp"

namespace engine {

namespace {
// Frame times are sums of float deltas: a wait for 0.3 s over three frames of
// 0.1 s must not miss by a rounding error.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    // Rethrowing inside the try recovers the exception's type for the log. Returning normally
    // sends the coroutine to its final suspend point, so the error does not leave resume().
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("routine ended by an exception: {}", e.what());
    } catch (...) {
        spdlog::error("routine ended by an unknown exception");
    }
}

namespace {
// The epoch tells one life of a component from a later one: work begun under epoch 3 counts as
// dead once the component reports 4, even though the object still exists. An inactive object
// counts as dead too.
bool ComponentAlive(const std::weak_ptr<Component>& life, uint32_t epoch) {
    auto c = life.lock();
    return c && c->lifeEpoch() == epoch && !c->IsDestroyed() && !c->sceneObject().IsDestroyed() &&
           c->sceneObject().activeInHierarchy();
}
}  // namespace

bool RoutineState::OwnerAlive() const { return !owned || ComponentAlive(owner, epoch); }

void RoutineHandle::Stop() {
    auto s = state_.lock();
    // The state is held weakly and its scheduler pointer is cleared when the routine ends, so
    // stopping a finished routine does nothing.
    if (s && !s->done && s->scheduler) s->scheduler->Stop(*this);
}

// ------------------------------------------------------------ scheduler

struct RoutineScheduler::Entry {
    Routine::Handle h;
    std::shared_ptr<RoutineState> state;
    Component* owner = nullptr;  // identity only; liveness through ownerLife
    std::weak_ptr<Component> ownerLife;
    uint32_t epoch = 0;
    bool owned = false;
    std::weak_ptr<RoutineState> parent;  // the outer routine of a nested one
    bool hasParent = false;

    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t frame = 0;       // frame count when the wait began
    uint64_t fixedStep = 0;  // fixed steps run when the wait began
    uint64_t endOfFrame = 0; // end-of-frame passes run when the wait began
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> waitingOn;

    bool running = false;
    bool dead = false;
};

struct RoutineScheduler::Delayed {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::weak_ptr<Component> ownerLife;
    uint32_t epoch = 0;
    bool owned = false;
    double at = 0;
    int64_t frame = 0;
    std::string name;  // empty: fn
    std::function<void()> fn;
    bool done = false;
};

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {}

RoutineScheduler::~RoutineScheduler() {
    // Destroying a frame runs the destructors of its locals. With this flag set, a Start or
    // InvokeAfter made from one of them is refused and entries_ does not grow under the loop.
    shuttingDown_ = true;
    // Frames are destroyed newest first: a nested routine before its outer one.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Entry& e = **it;
        e.dead = true;
        e.state->done = true;
        e.state->scheduler = nullptr;
        if (e.h) {
            auto h = std::exchange(e.h, {});
            h.destroy();
        }
    }
    entries_.clear();
    delayed_.clear();
}

// A nested routine lives only as long as its outer one, on top of the check on the owner it
// inherited.
bool RoutineScheduler::OwnerAlive(const Entry& e) const {
    if (e.owned && !ComponentAlive(e.ownerLife, e.epoch)) return false;
    if (e.hasParent) {
        auto p = e.parent.lock();
        if (!p || p->done) return false;
    }
    return true;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) return {};
    if (shuttingDown_) return {};
    if (owner && !ComponentAlive(owner->weak_from_this(), owner->lifeEpoch())) {
        spdlog::error("a routine cannot start on '{}': its object is inactive or destroyed",
                      owner->sceneObject().name());
        return {};
    }
    auto e = std::make_unique<Entry>();
    e->h = routine.Release();
    e->state = std::make_shared<RoutineState>();
    e->state->scheduler = this;
    e->state->id = ++lastId_;
    if (owner) {
        e->owned = true;
        e->owner = owner;
        e->ownerLife = owner->weak_from_this();
        e->epoch = owner->lifeEpoch();
        e->state->owned = true;
        e->state->owner = e->ownerLife;
        e->state->epoch = e->epoch;
    }
    // Entries are held by pointer, so this reference stays good when Resume starts further
    // routines and entries_ grows.
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    RoutineHandle handle(ref.state);
    // The routine runs up to its first wait before Start returns. It may even finish here, and
    // Sweep may then free the entry, which is why the handle is made beforehand.
    Resume(ref);
    Sweep();
    return handle;
}

void RoutineScheduler::Resume(Entry& e) {
    // A routine that is already running cannot be resumed again, for instance when its own code
    // causes another resume of it.
    if (e.dead || e.running || !e.h) return;
    e.kind = WaitKind::None;
    e.predicate = nullptr;
    e.waitingOn.reset();
    // While this is set, Finish leaves the frame alone: destroying a coroutine that is not
    // suspended is undefined behaviour.
    e.running = true;
    ++depth_;
    e.h.resume();
    --depth_;
    e.running = false;
    if (e.dead) {
        // Stopped from inside its own run: the frame goes now that it is suspended.
        if (e.h) std::exchange(e.h, {}).destroy();
        needSweep_ = true;
        return;
    }
    if (e.h.done()) {
        Finish(e);
        return;
    }
    AfterSuspend(e);
}

void RoutineScheduler::AfterSuspend(Entry& e) {
    Routine::Wait w = std::move(e.h.promise().wait);
    e.h.promise().wait = {};
    if (!OwnerAlive(e)) {
        // The child has no entry yet, so nothing else would destroy its frame.
        if (w.child) w.child.destroy();
        Finish(e);
        return;
    }
    const FrameTime& t = world_.time();
    e.kind = w.kind;
    // The frame and both pass counters are noted so that a wait cannot be met by the very pass it
    // began in. A routine that waits for a fixed step during step 5 notes 5 and resumes at step 6.
    e.frame = t.frameCount;
    e.fixedStep = fixedSteps_;
    e.endOfFrame = endOfFrameRuns_;
    switch (w.kind) {
        case WaitKind::ScaledSeconds:
            e.until = t.time + w.seconds;
            break;
        case WaitKind::RealSeconds:
            e.until = t.unscaledTime + w.seconds;
            break;
        case WaitKind::Until:
            e.predicate = std::move(w.predicate);
            break;
        case WaitKind::Other:
            e.waitingOn = std::move(w.other);
            // The awaited routine's end has already passed and will resume nobody, so the waiter
            // goes on at once.
            if (!e.waitingOn || e.waitingOn->done) Resume(e);
            break;
        case WaitKind::Child: {
            auto child = std::make_unique<Entry>();
            child->h = w.child;
            child->state = std::make_shared<RoutineState>();
            child->state->scheduler = this;
            child->state->id = ++lastId_;
            child->owned = e.owned;
            child->owner = e.owner;
            child->ownerLife = e.ownerLife;
            child->epoch = e.epoch;
            child->state->owned = e.owned;
            child->state->owner = e.ownerLife;
            child->state->epoch = e.epoch;
            child->parent = e.state;
            child->hasParent = true;
            // The outer routine must be waiting on the child's state before the child runs. A
            // child that finishes without suspending looks for its waiters at once, and would
            // otherwise leave the outer routine stuck.
            e.kind = WaitKind::Other;
            e.waitingOn = child->state;
            Entry& ref = *child;
            entries_.push_back(std::move(child));
            Resume(ref);  // runs up to its first wait; its end resumes e
            break;
        }
        default:
            break;
    }
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.dead) return;
    // Marking the entry dead first makes any nested call to Finish for it return at once.
    e.dead = true;
    needSweep_ = true;
    // This copy keeps the state alive for the two calls below, which recognise children and
    // waiters by its address.
    auto state = e.state;
    state->done = true;
    state->scheduler = nullptr;
    if (!e.running && e.h) std::exchange(e.h, {}).destroy();
    // Children go before waiters resume. The outer routine is dead by now, so a child's end does
    // not resume it.
    StopChildrenOf(*state);
    ResumeWaitersOf(*state);
}

void RoutineScheduler::StopChildrenOf(const RoutineState& state) {
    // Looping by index matters: finishing a child can resume waiters that start routines, and
    // growing entries_ would invalidate iterators.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& c = *entries_[i];
        if (c.dead || !c.hasParent) continue;
        auto p = c.parent.lock();
        if (p.get() == &state) Finish(c);
    }
}

void RoutineScheduler::ResumeWaitersOf(const RoutineState& state) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& w = *entries_[i];
        if (w.dead || w.running || w.kind != WaitKind::Other || w.waitingOn.get() != &state) continue;
        // The waiter's owner may have gone while it waited, in which case it ends rather than
        // runs.
        if (!OwnerAlive(w)) {
            Finish(w);
            continue;
        }
        Resume(w);
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    const uint64_t id = handle.Id();
    if (id == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.dead && e.state->id == id) {
            Finish(e);
            break;
        }
    }
    // When called from inside a running routine or a pass this does nothing, and the outermost
    // call cleans up later.
    Sweep();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.dead && e.owned && e.owner == owner) Finish(e);
    }
    Sweep();
}

bool RoutineScheduler::Ready(const Entry& e, Phase phase) const {
    const FrameTime& t = world_.time();
    switch (phase) {
        case Phase::Routines:
            // Even a wait of zero seconds lasts until the next frame.
            if (e.frame >= t.frameCount) return false;
            switch (e.kind) {
                case WaitKind::None:
                case WaitKind::NextFrame:
                    return true;
                case WaitKind::ScaledSeconds:
                    // For a wait until 2.3, a clock at 2.2999995 is enough, since adding the
                    // tolerance gives 2.3000005.
                    return t.time + kTimeEpsilon >= e.until;
                case WaitKind::RealSeconds:
                    return t.unscaledTime + kTimeEpsilon >= e.until;
                case WaitKind::Until:
                    return !e.predicate || e.predicate();
                default:
                    // Waits on another routine end through ResumeWaitersOf, and the fixed-step and
                    // end-of-frame kinds through their own phases.
                    return false;
            }
        case Phase::FixedStep:
            return e.kind == WaitKind::FixedStep && e.fixedStep < fixedSteps_;
        case Phase::EndOfFrame:
            return e.kind == WaitKind::EndOfFrame && e.endOfFrame < endOfFrameRuns_;
        default:
            return false;
    }
}

void RoutineScheduler::RunPhase(Phase phase) {
    // Holds off Sweep so that the index and the reference stay good. Routines started during the
    // loop are visited too, but what they noted when their waits began keeps them from resuming in
    // this pass.
    ++iterating_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.running) continue;
        if (!OwnerAlive(e)) {
            Finish(e);
            continue;
        }
        bool ready = false;
        // Ready calls the predicate of an Until wait, which is user code. If it throws, that
        // routine alone ends and the others still get their turn.
        try {
            ready = Ready(e, phase);
        } catch (const std::exception& ex) {
            spdlog::error("routine ended: its wait condition failed: {}", ex.what());
            Finish(e);
            continue;
        } catch (...) {
            spdlog::error("routine ended: its wait condition failed");
            Finish(e);
            continue;
        }
        if (ready) Resume(e);
    }
    --iterating_;
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (depth_ > 0 || iterating_ > 0 || !needSweep_) return;
    needSweep_ = false;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->dead && !e->running; });
    std::erase_if(delayed_, [](const std::unique_ptr<Delayed>& d) { return d->done; });
}

void RoutineScheduler::Run(Phase phase, World&) {
    switch (phase) {
        case Phase::Routines:
            RunDelayed();
            RunPhase(phase);
            break;
        case Phase::FixedStep:
            // Raised before the pass, so that waits begun earlier hold a smaller number and are
            // ready.
            ++fixedSteps_;
            RunPhase(phase);
            break;
        case Phase::EndOfFrame:
            ++endOfFrameRuns_;
            RunPhase(phase);
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------ delayed calls

uint64_t RoutineScheduler::InvokeAfter(Component* owner, float delaySeconds, std::function<void()> fn,
                                       std::string name) {
    if (shuttingDown_) return 0;
    if (owner && !ComponentAlive(owner->weak_from_this(), owner->lifeEpoch())) {
        spdlog::error("a delayed call cannot start on '{}': its object is inactive or destroyed",
                      owner->sceneObject().name());
        return 0;
    }
    auto d = std::make_unique<Delayed>();
    d->id = ++lastId_;
    if (owner) {
        d->owned = true;
        d->owner = owner;
        d->ownerLife = owner->weak_from_this();
        d->epoch = owner->lifeEpoch();
    }
    const FrameTime& t = world_.time();
    // A negative delay counts as zero. The frame noted below still puts the call off to a later
    // frame.
    d->at = t.time + std::max(0.f, delaySeconds);
    d->frame = t.frameCount;
    d->name = std::move(name);
    d->fn = std::move(fn);
    const uint64_t id = d->id;
    delayed_.push_back(std::move(d));
    return id;
}

bool RoutineScheduler::CancelInvoke(uint64_t id) {
    for (auto& d : delayed_)
        if (d->id == id && !d->done) {
            // Marked rather than erased, because RunDelayed may be holding a pointer to it. A call
            // that has already begun is done as well, so cancelling it returns false.
            d->done = true;
            needSweep_ = true;
            return true;
        }
    return false;
}

void RoutineScheduler::CancelInvokes(const Component* owner, std::string_view name, bool byName) {
    for (auto& d : delayed_) {
        if (d->done || !d->owned || d->owner != owner) continue;
        if (byName && d->name != name) continue;
        d->done = true;
        needSweep_ = true;
    }
}

bool RoutineScheduler::IsInvoking(const Component* owner, std::string_view name, bool byName) const {
    for (auto& d : delayed_) {
        if (d->done || !d->owned || d->owner != owner) continue;
        if (byName && d->name != name) continue;
        // Calls of an inactive owner stay in the list until RunDelayed drops them, but they no
        // longer count as pending.
        if (ComponentAlive(d->ownerLife, d->epoch)) return true;
    }
    return false;
}

void RoutineScheduler::RunDelayed() {
    const FrameTime& t = world_.time();
    // Due calls are gathered first, so a call that schedules more does not disturb the loop over
    // delayed_.
    std::vector<Delayed*> due;
    for (auto& d : delayed_) {
        if (d->done) continue;
        if (d->owned && !ComponentAlive(d->ownerLife, d->epoch)) {
            d->done = true;
            needSweep_ = true;
            continue;
        }
        if (d->frame < t.frameCount && t.time + kTimeEpsilon >= d->at) due.push_back(d.get());
    }
    // Calls run in order of due time, not of scheduling; with equal times the lower id, scheduled
    // earlier, goes first.
    std::stable_sort(due.begin(), due.end(), [](const Delayed* a, const Delayed* b) {
        return a->at < b->at || (a->at == b->at && a->id < b->id);
    });
    ++iterating_;
    for (Delayed* d : due) {
        // An earlier call may have cancelled this one or ended its owner.
        if (d->done) continue;
        // Set before the call runs, so that cancelling or querying from inside it no longer finds
        // it pending.
        d->done = true;
        needSweep_ = true;
        std::shared_ptr<Component> owner;
        if (d->owned) {
            // This reference keeps the component alive through the call, even if the call drops
            // the last other one.
            owner = d->ownerLife.lock();
            if (!ComponentAlive(d->ownerLife, d->epoch)) continue;
        }
        if (!d->name.empty()) {
            if (owner) owner->CallOperation(d->name);
            continue;
        }
        // Moved out so that whatever the function captured is released right after the call
        // instead of at the next Sweep.
        auto fn = std::move(d->fn);
        if (!fn) continue;
        try {
            fn();
        } catch (const std::exception& e) {
            spdlog::error("delayed call failed: {}", e.what());
        } catch (...) {
            spdlog::error("delayed call failed");
        }
    }
    --iterating_;
    Sweep();
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    // Routines whose owner has died but which no pass has ended yet are left out.
    for (auto& e : entries_)
        if (!e->dead && OwnerAlive(*e)) ++n;
    return n;
}

size_t RoutineScheduler::PendingInvokeCount() const {
    size_t n = 0;
    for (auto& d : delayed_)
        if (!d->done && (!d->owned || ComponentAlive(d->ownerLife, d->epoch))) ++n;
    return n;
}

// ------------------------------------------------------------ Component

RoutineHandle Component::StartRoutine(Routine routine) {
    return world().Service<RoutineScheduler>().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // Where the world has no scheduler there is no routine to stop, so a null result is simply
    // skipped.
    if (auto* s = world().FindService<RoutineScheduler>()) s->Stop(handle);
}

void Component::StopAllRoutines() {
    if (auto* s = world().FindService<RoutineScheduler>()) s->StopAll(this);
}

uint64_t Component::InvokeAfter(float delaySeconds, std::function<void()> fn) {
    return world().Service<RoutineScheduler>().InvokeAfter(this, delaySeconds, std::move(fn));
}

bool Component::CancelInvoke(uint64_t id) {
    auto* s = world().FindService<RoutineScheduler>();
    return s && s->CancelInvoke(id);
}

void Component::Invoke(std::string_view operationName, float delaySeconds) {
    // An empty name marks a function call in the delayed list, so it cannot stand for an
    // operation.
    if (operationName.empty()) return;
    world().Service<RoutineScheduler>().InvokeAfter(this, delaySeconds, nullptr, std::string(operationName));
}

void Component::CancelInvoke() {
    if (auto* s = world().FindService<RoutineScheduler>()) s->CancelInvokes(this, {}, false);
}

void Component::CancelInvoke(std::string_view operationName) {
    if (auto* s = world().FindService<RoutineScheduler>()) s->CancelInvokes(this, operationName, true);
}

bool Component::IsInvoking(std::string_view operationName) const {
    auto* s = world().FindService<RoutineScheduler>();
    return s && s->IsInvoking(this, operationName, true);
}

bool Component::IsInvoking() const {
    auto* s = world().FindService<RoutineScheduler>();
    return s && s->IsInvoking(this, {}, false);
}

}  // namespace engine
