#pragma once
// The countdown service: a client registers a countdown of whole seconds and
// is called back once it has run out (and, when it asks for it, on every
// check while it runs). The chats use it for their 3-second cool-down after
// each message.
//
// Checks happen once a second on the service's own grid, so a countdown ends
// between 0 and 1 second after it is due. The caller gives its start as a
// wall-clock time; the service turns it into a deadline on the monotonic
// clock at once, so a change of the device clock afterwards neither stretches
// nor shortens a running countdown.
//
// Users are held by weak handles: a user whose screen has been destroyed is
// dropped at the next check without being called.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace TimeKeepers {

// A wall-clock time: milliseconds since 1970-01-01 UTC as the world's clock
// tells them (CountdownManager::Now()).
using DateTime = int64_t;

class ICountDownUser {
public:
    virtual ~ICountDownUser() = default;
    // The client's own entry point: registers its countdown with the manager.
    virtual void RegisterCountdownManager() = 0;
    // Called once when the countdown has run out.
    virtual void CountDownCallBack() = 0;
    // Called on each check while the countdown runs, only for ticking countdowns.
    virtual void Tick() = 0;
};

class CountdownManager : public engine::Component {
public:
    struct CountDownObject {
        uint64_t id = 0;
        engine::Handle<ICountDownUser> _countDownUser;
        int32_t duration = 0;       // seconds
        DateTime StartTime = 0;     // as the caller gave it
        DateTime dueTo = 0;         // StartTime + duration, on the wall clock
        bool _isTick = false;
        int64_t dueMonotonicMs = 0; // the deadline that actually counts
    };

    // The live manager: the cached one, else the first found among the live
    // scene objects of the current world; nullptr when there is none.
    static CountdownManager* Instance();

    // The current wall-clock time, for callers that register "from now".
    DateTime Now() const;

    // Registers a countdown of `duration` seconds starting at `startTime`.
    // Gives the countdown's id, or 0 when it was already due (or the user is
    // empty) and has been dropped without any call.
    uint64_t AddCountdownObject(engine::Handle<ICountDownUser> countDownUser, int32_t duration, DateTime startTime,
                                bool isTick);
    // The same for a user that is a component (the usual case).
    template <class T>
        requires std::is_base_of_v<engine::Component, T> && std::is_base_of_v<ICountDownUser, T>
    uint64_t AddCountdownObject(T& countDownUser, int32_t duration, DateTime startTime, bool isTick) {
        return AddCountdownObject(countDownUser.template HandleAs<ICountDownUser>(), duration, startTime, isTick);
    }

    // Removes it without a call; false when there is no such countdown.
    bool RemoveCountdownObject(uint64_t id);
    // Calls its user's CountDownCallBack(), then removes it.
    bool TerminateCountdown(uint64_t id);

    const std::vector<std::shared_ptr<CountDownObject>>& countdownObjects() const { return _countdownObjects; }
    bool isCountingDown() const { return _isCountingDown; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine CheckLoop();
    void EnsureLoop();
    void CheckOnce();
    // The user when it is still alive: a component user that is destroyed (or
    // on its way out) counts as gone.
    static ICountDownUser* LiveUser(const CountDownObject& object);
    void Terminate(const std::shared_ptr<CountDownObject>& object);

    std::vector<std::shared_ptr<CountDownObject>> _countdownObjects;
    bool _isCountingDown = false;
    engine::RoutineHandle loop_;
    uint64_t lastId_ = 0;
};

}  // namespace TimeKeepers
