#pragma once
// The world service that runs resumable routines and delayed calls
// (engine/time/routine.hpp). Made on first use: world.Service<RoutineScheduler>().
//
// Phases: Phase::Routines (delayed calls first, in due order, then routines
// waiting for a frame, for time or for a predicate), Phase::FixedStep at
// kRoutinesOrder (after physics; routines waiting for the fixed step) and
// Phase::EndOfFrame (routines waiting for the end of the frame).
//
// Routines and delayed calls may have no owner (Start with nullptr): they
// then live as long as the world.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world.hpp"

namespace engine {

class RoutineScheduler final : public Service {
public:
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler() override;

    int Order() const override { return kRoutinesOrder; }
    bool RunsIn(Phase p) const override {
        return p == Phase::Routines || p == Phase::FixedStep || p == Phase::EndOfFrame;
    }
    void Run(Phase phase, World& world) override;

    // Runs the routine at once up to its first wait. An owner that is not
    // alive and active gets an error log and an empty handle.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Component* owner);

    uint64_t InvokeAfter(Component* owner, float delaySeconds, std::function<void()> fn, std::string name = {});
    bool CancelInvoke(uint64_t id);
    // Cancels the owner's pending calls; with a name only those of that name.
    void CancelInvokes(const Component* owner, std::string_view name, bool byName);
    bool IsInvoking(const Component* owner, std::string_view name, bool byName) const;

    // Counters for tests and benchmarks.
    size_t RunningCount() const;
    size_t PendingInvokeCount() const;

private:
    struct Entry;
    struct Delayed;
    bool OwnerAlive(const Entry& e) const;
    bool Ready(const Entry& e, Phase phase) const;
    void Resume(Entry& e);
    void AfterSuspend(Entry& e);
    void Finish(Entry& e);
    void ResumeWaitersOf(const RoutineState& state);
    void StopChildrenOf(const RoutineState& state);
    void Sweep();
    void RunDelayed();
    void RunPhase(Phase phase);

    World& world_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    uint64_t lastId_ = 0;
    uint64_t fixedSteps_ = 0;      // fixed-step passes run
    uint64_t endOfFrameRuns_ = 0;  // end-of-frame passes run
    int depth_ = 0;                // nesting of Resume calls
    int iterating_ = 0;            // walks over the lists in progress
    bool needSweep_ = false;
    bool shuttingDown_ = false;
};

}  // namespace engine
