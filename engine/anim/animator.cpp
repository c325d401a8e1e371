/*
 * Plays keyframed states on scene objects. Controllers are registered by name, put in order once
 * and then shared as const data, while each animator holds its own parameters, clock and current
 * state. AnimatorService::Run calls Advance, which moves the clock, fires the events it passed,
 * writes the tracks and then tries transitions. Event receivers may change or destroy the
 * animator, so its state is checked again after they run. With writeDefaults on, values from
 * before the first write sit in kept_ and go back on a state change, controller change or disable.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include <spdlog/spdlog.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// Held only while the map is touched; callers of Find leave with their own shared_ptr and use the
// controller without the lock.
std::mutex g_controllersMutex;
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& Controllers() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> map;
    return map;
}

// Linear interpolation, clamped to the first and last key; no keys gives 0. Keys must be in time
// order, which Register sees to. With keys 10 at 0 s and 20 at 2 s, t = 0.5 gives a fraction of
// 0.25 and so 12.5.
float Sample(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const AnimKey& a = keys[i - 1];
            const AnimKey& b = keys[i];
            const float span = b.time - a.time;
            return span <= 0 ? b.value : Lerp(a.value, b.value, (t - a.time) / span);
        }
    }
    return keys.back().value;
}

float ReadProperty(const SceneObject& o, AnimProperty property) {
    const Vec3 lp = o.localPosition();
    const Vec3 s3 = o.localScale();
    switch (property) {
        case AnimProperty::LocalPositionX: return lp.x;
        case AnimProperty::LocalPositionY: return lp.y;
        case AnimProperty::AnchoredPositionX:
        case AnimProperty::AnchoredPositionY:
            if (const RectTransform* rt = RectTransform::Of(o)) {
                const Vec2 a = rt->anchoredPosition();
                return property == AnimProperty::AnchoredPositionX ? a.x : a.y;
            }
            return 0;
        case AnimProperty::LocalScale:
        case AnimProperty::LocalScaleX: return s3.x;
        case AnimProperty::LocalScaleY: return s3.y;
        case AnimProperty::RotationZ: return o.localEulerAngles().z;
        case AnimProperty::Alpha:
            // CanvasGroup comes before Graphic here and in WriteProperty, so a kept alpha returns
            // to the component it was read from.
            if (const auto* g = o.GetComponent<CanvasGroup>()) return g->alpha;
            if (const auto* gr = o.GetComponent<Graphic>()) return gr->color.a;
            return 1;
        case AnimProperty::Active: return o.activeSelf() ? 1.f : 0.f;
    }
    return 0;
}

// Axes the property does not cover are read back from the object first, so separate X and Y tracks
// on one object do not undo each other.
void WriteProperty(SceneObject& o, const SceneObject& animatorObject, AnimProperty property, float v) {
    const Vec3 lp = o.localPosition();
    switch (property) {
        case AnimProperty::LocalPositionX: o.SetLocalPosition({v, lp.y, lp.z}); break;
        case AnimProperty::LocalPositionY: o.SetLocalPosition({lp.x, v, lp.z}); break;
        case AnimProperty::AnchoredPositionX:
        case AnimProperty::AnchoredPositionY:
            if (RectTransform* rt = RectTransform::Of(o)) {
                Vec2 a = rt->anchoredPosition();
                (property == AnimProperty::AnchoredPositionX ? a.x : a.y) = v;
                rt->SetAnchoredPosition(a);
            }
            break;
        case AnimProperty::LocalScale: {
            const Vec3 s3 = o.localScale();
            o.SetLocalScale({v, v, s3.z});
            break;
        }
        case AnimProperty::LocalScaleX: {
            const Vec3 s3 = o.localScale();
            o.SetLocalScale({v, s3.y, s3.z});
            break;
        }
        case AnimProperty::LocalScaleY: {
            const Vec3 s3 = o.localScale();
            o.SetLocalScale({s3.x, v, s3.z});
            break;
        }
        case AnimProperty::RotationZ: {
            const Vec3 e = o.localEulerAngles();
            o.SetLocalEulerAngles({e.x, e.y, v});
            break;
        }
        case AnimProperty::Alpha:
            if (auto* g = o.GetComponent<CanvasGroup>())
                g->alpha = v;
            else if (auto* gr = o.GetComponent<Graphic>())
                gr->color.a = v;
            break;
        case AnimProperty::Active:
            // Values from 0.5 up mean on. The animator's own object is left out: once switched
            // off, Run would skip the animator and no later key could switch it on again.
            if (&o != &animatorObject && o.activeSelf() != (v >= 0.5f)) o.SetActive(v >= 0.5f);
            break;
    }
}
}  // namespace

// The first state of that name wins. The pointer refers into states, so it lasts only as long as
// the controller does.
const AnimState* AnimatorController::Find(std::string_view state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

namespace animator_controllers {
// Registering a name again replaces the map entry, but animators already holding the old
// controller keep playing it.
void Register(AnimatorController controller) {
    for (auto& s : controller.states) {
        // Playback divides by the duration, so it must be above zero.
        if (s.duration <= 0) s.duration = 0.0001f;
        for (auto& t : s.tracks)
            std::sort(t.keys.begin(), t.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
        // Stable, so events at the same time fire in the order they were listed.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.normalizedTime < b.normalizedTime; });
    }
    std::lock_guard lock(g_controllersMutex);
    // Copied first because the controller is moved from on the next line.
    std::string name = controller.name;
    Controllers()[name] = std::make_shared<const AnimatorController>(std::move(controller));
}

std::shared_ptr<const AnimatorController> Find(std::string_view name) {
    std::lock_guard lock(g_controllersMutex);
    auto it = Controllers().find(std::string(name));
    return it == Controllers().end() ? nullptr : it->second;
}
}  // namespace animator_controllers

// ---------------------------------------------------------------- Animator

bool Animator::SetController(std::string_view name) {
    auto c = animator_controllers::Find(name);
    if (!c) {
        spdlog::error("animator controller '{}' does not exist", name);
        return false;
    }
    SetController(std::move(c));
    return true;
}

// Null is allowed and leaves the animator idle. current_ points into the old controller, so it has
// to be cleared along with it. An inactive animator enters no state here; OnEnable does that
// later.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    RestoreDefaults(nullptr);
    controller_ = std::move(controller);
    bools_.clear();
    triggers_.clear();
    current_ = nullptr;
    state_.clear();
    if (!controller_) return;
    for (const auto& [n, v] : controller_->bools) bools_[n] = v;
    if (IsActiveAndEnabled()) Enter(controller_->Find(controller_->defaultState), 0);
}

// Enabling starts again from the default state and drops pending triggers, but bools keep their
// values.
void Animator::OnEnable() {
    world().Service<AnimatorService>().Add(this);
    triggers_.clear();
    if (controller_) Enter(controller_->Find(controller_->defaultState), 0);
}

// The service entry stays; Run passes over it while the animator is disabled.
void Animator::OnDisable() { RestoreDefaults(nullptr); }

// Setting a trigger twice before it is used counts once.
void Animator::SetTrigger(std::string_view name) {
    if (!IsTriggerSet(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) { std::erase(triggers_, std::string(name)); }

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(std::string(name));
    return it != bools_.end() && it->second;
}

// Only moves the clock; the tracks are written by the next Advance. For a 2 s state, 0.5 starts at
// 1 s.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!controller_) {
        spdlog::error("animator on '{}' has no controller; cannot play '{}'", sceneObject().name(), state);
        return;
    }
    const AnimState* s = controller_->Find(state);
    if (!s) {
        spdlog::error("animator controller '{}' has no state '{}'", controller_->name, state);
        return;
    }
    Enter(s, normalizedTime);
}

// Not wrapped for looping states: 2.5 means halfway through the third pass.
float Animator::normalizedTime() const { return current_ ? time_ / current_->duration : 0; }

void Animator::Enter(const AnimState* s, float normalizedTime) {
    if (!kept_.empty()) RestoreDefaults(s);
    current_ = s;
    state_ = s ? s->name : std::string();
    time_ = s ? std::max(0.f, normalizedTime) * s->duration : 0;
    // Lets the next FireEvents include an event lying exactly on the start time, which its range
    // otherwise leaves out.
    freshState_ = true;
}

// Fires events in the range from < t <= to, in normalized time, so one on a frame boundary fires
// once. A loop shifts each event by whole passes: going from 0.9 to 1.2, an event at 0.1 is tried
// at 0.1, then at 1.1, where it fires.
void Animator::FireEvents(const AnimState& s, float from, float to, bool includeStart) {
    if (s.events.empty() || to < from) return;
    const std::string stateAtStart = state_;
    Handle<Animator> self = HandleAs<Animator>();
    auto fire = [&](const AnimEvent& e) {
        bool received = false;
        const auto comps = sceneObject().components();
        for (const auto& c : comps) {
            if (c->IsDestroyed() || !c->HasOperation(e.operation)) continue;
            received = true;
            c->CallOperation(e.operation);
        }
        if (!received)
            spdlog::warn("animation event '{}' of state '{}' on '{}' has no receiver", e.operation, s.name,
                         sceneObject().name());
    };
    // The handle is tested first, since members must not be read once a receiver has destroyed the
    // animator.
    auto still = [&] { return self.Get() && current_ == &s && state_ == stateAtStart; };
    if (s.loop) {
        const long first = static_cast<long>(std::floor(from));
        const long last = static_cast<long>(std::floor(to));
        for (long k = first; k <= last; ++k)
            for (const AnimEvent& e : s.events) {
                const float t = static_cast<float>(k) + e.normalizedTime;
                if ((t > from || (includeStart && t == from)) && t <= to) {
                    fire(e);
                    if (!still()) return;
                }
            }
        return;
    }
    for (const AnimEvent& e : s.events) {
        const float t = e.normalizedTime;
        if ((t > from || (includeStart && t == from)) && t <= to) {
            fire(e);
            if (!still()) return;
        }
    }
}

SceneObject* Animator::TrackObject(const AnimTrack& t) {
    return t.path.empty() ? &sceneObject() : sceneObject().Find(t.path);
}

void Animator::ApplyTracks(const AnimState& s, float seconds) {
    const bool keep = controller_ && controller_->writeDefaults;
    for (const AnimTrack& t : s.tracks) {
        SceneObject* o = TrackObject(t);
        if (!o) continue;
        // Kept only once per object and property, before the first write; later reads would return
        // animated values.
        if (keep && std::none_of(kept_.begin(), kept_.end(), [&](const KeptValue& k) {
                return k.object.Get() == o && k.property == t.property;
            }))
            kept_.push_back({o->GetHandle(), t.property, ReadProperty(*o, t.property)});
        WriteProperty(*o, sceneObject(), t.property, Sample(t.keys, seconds));
    }
}

// Null restores everything. Otherwise properties the new state also drives stay kept with their
// original value: going from a state with alpha and rotation to one with alpha only puts back
// rotation and holds on to alpha.
void Animator::RestoreDefaults(const AnimState* s) {
    std::erase_if(kept_, [&](const KeptValue& k) {
        SceneObject* o = k.object.Get();
        // An object on its way out gets nothing back: switching a child on
        // again would wake it in the middle of its destruction.
        if (!o || o->IsDestroyed()) return true;
        if (s && std::any_of(s->tracks.begin(), s->tracks.end(), [&](const AnimTrack& t) {
                return t.property == k.property && TrackObject(t) == o;
            }))
            return false;
        WriteProperty(*o, sceneObject(), k.property, k.value);
        return true;
    });
}

// The first transition in list order that passes wins, at most one per call. An empty from matches
// whatever state is current.
bool Animator::TryTransitions() {
    if (!controller_) return false;
    for (const AnimTransition& tr : controller_->transitions) {
        if (!tr.from.empty() && tr.from != state_) continue;
        // Otherwise an unconditional transition with an exit time would keep restarting its own
        // target.
        if (tr.from.empty() && tr.to == state_ && tr.conditions.empty()) continue;
        if (tr.hasExitTime && (!current_ || normalizedTime() < tr.exitTime)) continue;
        if (!tr.hasExitTime && tr.conditions.empty()) continue;  // would fire every frame
        bool ok = true;
        for (const AnimCondition& c : tr.conditions) {
            switch (c.mode) {
                case AnimCondition::Mode::Trigger: ok = ok && IsTriggerSet(c.parameter); break;
                case AnimCondition::Mode::IfTrue: ok = ok && GetBool(c.parameter); break;
                case AnimCondition::Mode::IfFalse: ok = ok && !GetBool(c.parameter); break;
            }
        }
        if (!ok) continue;
        const AnimState* to = controller_->Find(tr.to);
        if (!to) {
            spdlog::error("animator controller '{}': transition to unknown state '{}'", controller_->name, tr.to);
            continue;
        }
        // Triggers are used up only once the transition is certain, so one that fails a condition
        // or lacks its target leaves them set.
        for (const AnimCondition& c : tr.conditions)
            if (c.mode == AnimCondition::Mode::Trigger) ResetTrigger(c.parameter);
        Enter(to, 0);
        // Shows the first pose at once; Advance has already written the old state's tracks by now.
        ApplyTracks(*to, 0);
        return true;
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!current_) {
        TryTransitions();
        return;
    }
    const AnimState* s = current_;
    Handle<Animator> self = HandleAs<Animator>();
    const float from = time_ / s->duration;
    time_ += std::max(0.f, dt) * s->speed;
    const float to = time_ / s->duration;
    const bool fresh = freshState_;
    // Cleared before the events fire, so that an Enter made by a receiver can set it again.
    freshState_ = false;
    FireEvents(*s, from, to, fresh);
    // A receiver may have destroyed or disabled the animator or changed its state; s may then be
    // gone with its controller.
    if (!self.Get() || current_ != s || !IsActiveAndEnabled()) return;
    // The clock itself is never wrapped. At 5 s into a 2 s state, a loop samples 1 s and a single
    // pass holds its end at 2 s.
    ApplyTracks(*s, s->loop ? std::fmod(time_, s->duration) : std::min(time_, s->duration));
    TryTransitions();
}

// --------------------------------------------------------- AnimatorService

AnimatorService::AnimatorService(World&) {}

// OnEnable calls this each time, so an animator already listed is left alone.
void AnimatorService::Add(Animator* a) {
    for (const auto& h : animators_)
        if (h.Get() == a) return;
    animators_.push_back(a->HandleAs<Animator>());
}

void AnimatorService::Remove(Animator* a) {
    std::erase_if(animators_, [a](const Handle<Animator>& h) { return !h.Get() || h.Get() == a; });
}

void AnimatorService::Run(Phase, World& world) {
    std::erase_if(animators_, [](const Handle<Animator>& h) { return !h.Get(); });
    const auto list = animators_;  // an event may add or remove animators
    for (const auto& h : list) {
        // Resolved again at each step, as an earlier animator's events may have destroyed this
        // one.
        Animator* a = h.Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        const float dt = a->unscaledTime ? world.time().unscaledDeltaTime : world.time().deltaTime;
        // Multiplies with the state's own speed in Advance: 0.5 here and 2 there play at normal
        // rate.
        a->Advance(dt * a->speed);
    }
}

}  // namespace engine
