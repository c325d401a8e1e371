#include "core/ui/widgets/countdown_manager.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/time/routine_scheduler.hpp"

namespace TimeKeepers {

namespace {
engine::Handle<CountdownManager>& Cached() {
    static engine::Handle<CountdownManager> instance;
    return instance;
}
}  // namespace

CountdownManager* CountdownManager::Instance() {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (CountdownManager* cached = Cached().Get(); cached && !cached->IsDestroyed() && &cached->world() == world)
        return cached;
    Cached().Reset();
    for (CountdownManager* found : world->FindObjectsOfType<CountdownManager>(true)) {
        if (found->IsDestroyed() || found->sceneObject().IsDestroyed()) continue;
        Cached() = found->HandleAs<CountdownManager>();
        return found;
    }
    return nullptr;
}

DateTime CountdownManager::Now() const { return world().clock().UtcMs(); }

void CountdownManager::Awake() {
    // The service and its countdowns outlive the scene that started them.
    world().DontDestroyOnLoad(sceneObject());
    if (!Cached().Get() || Cached().Get()->IsDestroyed()) Cached() = HandleAs<CountdownManager>();
}

void CountdownManager::OnEnable() {
    // Routines end when their object is deactivated; a manager shown again
    // with countdowns pending picks its loop up again.
    if (_isCountingDown) EnsureLoop();
}

void CountdownManager::OnDestroy() {
    if (Cached().Get() == this) Cached().Reset();
}

uint64_t CountdownManager::AddCountdownObject(engine::Handle<ICountDownUser> countDownUser, int32_t duration,
                                              DateTime startTime, bool isTick) {
    if (!countDownUser.Get()) {
        spdlog::warn("CountdownManager: countdown without a user dropped");
        return 0;
    }
    auto object = std::make_shared<CountDownObject>();
    object->_countDownUser = std::move(countDownUser);
    object->duration = duration;
    object->StartTime = startTime;
    object->dueTo = startTime + static_cast<int64_t>(duration) * 1000;

    // What is left, measured on the wall clock once, now; from here on only
    // the monotonic clock counts. A start "in the future" (the caller's clock
    // ahead of ours) never makes a countdown longer than its own duration.
    const engine::Clock& clock = world().clock();
    int64_t remainingMs = object->dueTo - clock.UtcMs();
    remainingMs = std::min<int64_t>(remainingMs, static_cast<int64_t>(std::max(duration, 0)) * 1000);
    if (remainingMs <= 0) return 0;  // already due: dropped without any call
    object->dueMonotonicMs = clock.MonotonicMs() + remainingMs;
    object->_isTick = isTick;
    object->id = ++lastId_;
    _countdownObjects.push_back(object);
    if (!_isCountingDown) _isCountingDown = true;
    EnsureLoop();
    return object->id;
}

bool CountdownManager::RemoveCountdownObject(uint64_t id) {
    const auto before = _countdownObjects.size();
    std::erase_if(_countdownObjects, [id](const std::shared_ptr<CountDownObject>& o) { return o->id == id; });
    return _countdownObjects.size() != before;
}

bool CountdownManager::TerminateCountdown(uint64_t id) {
    for (auto& o : _countdownObjects)
        if (o->id == id) {
            Terminate(std::shared_ptr<CountDownObject>(o));
            return true;
        }
    return false;
}

ICountDownUser* CountdownManager::LiveUser(const CountDownObject& object) {
    ICountDownUser* user = object._countDownUser.Get();
    if (!user) return nullptr;
    if (auto* component = dynamic_cast<engine::Component*>(user))
        if (component->IsDestroyed() || component->sceneObject().IsDestroyed()) return nullptr;
    return user;
}

void CountdownManager::Terminate(const std::shared_ptr<CountDownObject>& object) {
    if (ICountDownUser* user = LiveUser(*object)) {
        try {
            user->CountDownCallBack();
        } catch (const std::exception& e) {
            spdlog::error("CountdownManager: countdown callback failed: {}", e.what());
        } catch (...) {
            spdlog::error("CountdownManager: countdown callback failed");
        }
    }
    RemoveCountdownObject(object->id);
}

void CountdownManager::EnsureLoop() {
    if (loop_.IsRunning() || IsDestroyed() || !sceneObject().activeInHierarchy()) return;
    loop_ = StartRoutine(CheckLoop());
}

engine::Routine CountdownManager::CheckLoop() {
    co_await engine::WaitForSecondsRealtime(1.0);
    while (_isCountingDown) {
        CheckOnce();
        co_await engine::WaitForSecondsRealtime(1.0);
    }
}

void CountdownManager::CheckOnce() {
    // A snapshot walked from the last entry to the first: callbacks may add
    // countdowns (checked from the next round on) or remove any of them.
    const auto snapshot = _countdownObjects;
    const int64_t now = world().clock().MonotonicMs();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const auto& object = *it;
        if (std::find(_countdownObjects.begin(), _countdownObjects.end(), object) == _countdownObjects.end())
            continue;  // removed during this walk
        ICountDownUser* user = LiveUser(*object);
        if (!user) {
            // Its screen is gone: nobody to call.
            RemoveCountdownObject(object->id);
            continue;
        }
        if (object->dueMonotonicMs - now <= 0) {
            Terminate(object);
        } else if (object->_isTick) {
            try {
                user->Tick();
            } catch (const std::exception& e) {
                spdlog::error("CountdownManager: countdown tick failed: {}", e.what());
            } catch (...) {
                spdlog::error("CountdownManager: countdown tick failed");
            }
        }
    }
}

}  // namespace TimeKeepers
