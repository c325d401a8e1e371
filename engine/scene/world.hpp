#pragma once
// The scene graph: World owns scene objects, scene objects own their children
// and components, and components are driven through lifecycle hooks.
//
// Frame order of World::Step (the one order every module relies on):
//   0. the frame's time advances (frameCount + 1, delta, scaled and
//      unscaled time), then a pending scene load takes effect (old scene
//      destroyed, new one built)
//   1. input events                      (Phase::Input services)
//   2. fixed steps, 0.02 s of scaled time each, as many as the accumulated
//      time holds (at most kMaxFixedStepsPerFrame; the rest is dropped):
//      component FixedUpdate, then Phase::FixedStep services by Order:
//      physics (kPhysicsOrder: trigger enter/leave) before the routines
//      waiting for the physics step (kRoutinesOrder)
//   3. Start of components that have not started, then component Update
//   4. delayed calls, then routines      (Phase::Routines)
//   5. tweens                            (Phase::Tweens)
//   6. layout                            (Phase::Layout)
//   7. component LateUpdate (the event bus hands out its delivery here),
//      then Phase::LateUpdate services
//   8. end-of-frame routines             (Phase::EndOfFrame)
//   9. deferred destroys
//  10. render                            (Phase::Render)
//
// Lifecycle of a component: Awake when its object is first active in the
// hierarchy (at AddComponent when it already is), OnEnable whenever it becomes
// active and enabled, Start once before its first Update (or FixedUpdate),
// OnDisable when it stops being active and enabled, OnDestroy when it is
// destroyed (only if it was awake). Destroy is deferred to the end of the
// frame: until then the object is still there and answers IsDestroyed()
// (a destroyed component is already skipped by GetComponent and its kin);
// afterwards every Handle to it reads as empty. Routines and delayed calls of
// a destroyed object stop at once.
//
// Scenes: a load takes effect at the start of the next Step. The objects of
// the old scene (every root not marked DontDestroyOnLoad, with its children)
// get OnDisable and OnDestroy, then the new scene's builder runs (its objects
// wake as they are made), then activeSceneChanged(old, new) and
// sceneLoaded(new) are raised, then the frame goes on with Start and Update.
//
// Routines and delayed calls (engine/time/routine.hpp) belong to a component
// and end when it is destroyed or its object is deactivated.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/handle.hpp"
#include "engine/time/clock.hpp"
#include "engine/time/routine.hpp"

namespace engine {

class World;
class SceneObject;

// Orders of the engine services that share a phase (Service::Order, lower
// runs first). Physics must see a fixed step before the routines that wait
// for it.
inline constexpr int kPhysicsOrder = 0;
inline constexpr int kRoutinesOrder = 100;
inline constexpr int kTweensOrder = 0;
inline constexpr int kMaxFixedStepsPerFrame = 1000;

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& sceneObject() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyRequested_; }

    Handle<Component> GetHandle() { return Handle<Component>(shared_from_this()); }
    template <class T>
    Handle<T> HandleAs() {
        return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // Shortcuts to the object's own look-ups.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Resumable routines owned by this component (engine/time/routine.hpp).
    // Starting one on a component whose object is inactive (or destroyed)
    // logs an error and gives an empty handle, and the routine never runs.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Delayed calls in scaled seconds, run in Phase::Routines no earlier than
    // the next frame; they end with the component like its routines.
    // By function: the id cancels it.
    uint64_t InvokeAfter(float delaySeconds, std::function<void()> fn);
    bool CancelInvoke(uint64_t id);
    // By name: the named operation (RegisterOperation) is looked up when the
    // call is due; an unknown name is logged then.
    void Invoke(std::string_view operationName, float delaySeconds);
    void CancelInvoke();                                // every pending delayed call
    void CancelInvoke(std::string_view operationName);  // the pending calls of that name
    bool IsInvoking(std::string_view operationName) const;
    bool IsInvoking() const;

    // Operations callable by name (delayed calls, animation events). A second
    // registration of a name replaces the first.
    void RegisterOperation(std::string name, std::function<void()> fn);
    bool HasOperation(std::string_view name) const;
    // Calls it now; false (and a log line) for an unknown name. An exception
    // from the operation is logged and swallowed.
    bool CallOperation(std::string_view name);

    // Bumped whenever the component stops being alive and active (object
    // deactivated or destroyed, component destroyed): work started before
    // (routines, delayed calls) checks it and ends.
    uint32_t lifeEpoch() const { return lifeEpoch_; }

protected:
    Component() = default;

    // The per-frame hooks. A component that does not override one is not
    // called for it again after the first time (its base version notes that
    // it is not overridden); an override therefore never calls these base
    // versions.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { notOverridden_ |= kUpdateHook; }
    virtual void FixedUpdate() { notOverridden_ |= kFixedUpdateHook; }
    virtual void LateUpdate() { notOverridden_ |= kLateUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;  // the owner; outlives the component
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroyRequested_ = false;
    // The per-frame hooks found not overridden (kUpdateHook, ...).
    static constexpr uint8_t kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4;
    uint8_t notOverridden_ = 0;
    uint32_t lifeEpoch_ = 0;
    struct Operation {
        std::string name;
        std::function<void()> fn;
    };
    std::unique_ptr<std::vector<Operation>> operations_;  // rare: kept out of line
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(shared_from_this()); }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyRequested_; }
    // True for a root that survives scene loads (or a child of one).
    bool IsPersistent() const;

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* GetChild(int index) const;
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Re-parents; nullptr makes the object a root of the active scene. With
    // worldPositionStays the world position, rotation and scale are kept,
    // otherwise the local ones.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    bool IsChildOf(const SceneObject& ancestor) const;
    // A descendant by path of names separated by '/', e.g. "Panel/Title".
    SceneObject* Find(std::string_view path) const;
    // The first descendant with that name, depth first.
    SceneObject* FindDeep(std::string_view name, bool includeInactive = true) const;

    // Transform. Rotation is Euler angles in degrees; world placement composes
    // the parents' position, z rotation and scale.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
    Vec3 position() const;
    void SetPosition(Vec3 worldPosition);
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 worldEuler);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    Handle<T> GetComponentHandle() const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto t = std::dynamic_pointer_cast<T>(c)) return Handle<T>(t);
        return {};
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    void AttachComponent(std::shared_ptr<Component> c);
    void RefreshActive(bool parentActive);
    void RemoveChild(SceneObject* child, std::shared_ptr<SceneObject>* out);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    SceneObject* parent_ = nullptr;  // the owner; outlives the child
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    Vec3 localEuler_{};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroyRequested_ = false;
};

// Frame phases where engine services run (see the frame order above).
enum class Phase { Input, FixedStep, Routines, Tweens, Layout, LateUpdate, EndOfFrame, Render };

// An engine module that lives as long as the World (tweens, routines,
// physics, input, layout, renderer, ...). Services are made on first use by
// World::Service<T>() and run in the phases they ask for, by Order().
class Service {
public:
    virtual ~Service() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    virtual void Run(Phase phase, World& world) { (void)phase; (void)world; }
    virtual bool RunsIn(Phase) const { return false; }
};

struct FrameTime {
    float deltaTime = 0;          // scaled
    float unscaledDeltaTime = 0;
    double time = 0;              // scaled time since the world started
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    bool inFixedStep = false;
    int64_t frameCount = 0;
};

struct SceneInfo {
    int buildIndex = -1;
    std::string name;
};

class World {
public:
    explicit World(std::shared_ptr<Clock> clock = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world being run (main thread): the one inside Step while a frame
    // runs, else the most recently made world that still lives; nullptr when
    // there is none. Application-wide singletons reach their world through it.
    static World* Current();

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Deferred to the end of the current frame (or of the next Step when
    // called outside one).
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DestroyAfter(SceneObject& object, float seconds);
    // Marks a root (or the root of the given object) to survive scene loads.
    void DontDestroyOnLoad(SceneObject& object);
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }

    // Look-ups over active objects (includeInactive to see all). A name with
    // '/' is a path from a root ("DialogCanvas/Panel"); a plain name matches
    // any object, depth first in sibling order.
    SceneObject* Find(std::string_view name, bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            auto part = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // Scenes by build index. A load takes effect at the start of the next Step.
    using SceneBuilder = std::function<void(World&)>;
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    bool HasPendingLoad() const { return pendingLoad_ >= 0; }
    const SceneInfo& activeScene() const { return activeScene_; }
    Delegate<const SceneInfo&> sceneLoaded;                           // (loaded scene)
    Delegate<const SceneInfo&, const SceneInfo&> activeSceneChanged;  // (old, new)

    // Runs one frame of dt seconds (scaled by timeScale for scaled time).
    void Step(float dt);
    bool InStep() const { return inStep_; }
    // True while the world itself is being destroyed: objects still run
    // their disable and destroy hooks, but engine modules stay quiet (no
    // trigger leaves, no end-of-edit callbacks into objects going away).
    bool IsShuttingDown() const { return destroying_; }

    // Application state, as the platform reports it.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    void Quit();
    bool quitRequested() const { return quit_; }

    // Time.
    const FrameTime& time() const { return time_; }
    void SetTimeScale(float s) { time_.timeScale = s; }
    Clock& clock() const { return *clock_; }
    const std::shared_ptr<Clock>& clockPtr() const { return clock_; }

    // Engine services, made on first use and destroyed with the world.
    template <class T>
    T& Service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        AddService(std::type_index(typeid(T)), std::move(s));
        return ref;
    }
    // Makes (or replaces) a service with given constructor arguments, e.g. a
    // settings service on a test file: EmplaceService<Settings>(world, path).
    template <class T, class... Args>
    T& EmplaceService(Args&&... args) {
        RemoveService(std::type_index(typeid(T)));
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        AddService(std::type_index(typeid(T)), std::move(s));
        return ref;
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Changes whenever an object is made, moved, re-ordered, activated or
    // deactivated, or a component is added, enabled, disabled or destroyed:
    // what is derived from the hierarchy may be kept while it stays the same.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // Counters for tests and benchmarks.
    size_t ObjectCount() const;

private:
    friend class SceneObject;
    friend class Component;
    void AddService(std::type_index key, std::unique_ptr<engine::Service> s);
    void RemoveService(std::type_index key);
    void RunServices(Phase phase);
    void ApplyPendingLoad();
    void ProcessDestroys();
    void DestroyNow(SceneObject& object);
    void RemoveFromOwner(SceneObject& object, std::shared_ptr<SceneObject>* out);
    void CollectActive(std::vector<Component*>& out) const;
    // The enabled components of active objects in hierarchy order, collected
    // again only after the hierarchy, an activation or a component changed.
    const std::vector<Component*>& ActiveComponents();
    // Everything ActiveComponents() depends on calls this when it changes.
    void HierarchyChanged() { ++hierarchyVersion_; }
    void BroadcastToAll(const std::function<void(Component&)>& fn);
    void RunStartedHook(void (Component::*hook)(), uint8_t hookBit);

    std::shared_ptr<Clock> clock_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<Handle<SceneObject>> pendingObjectDestroys_;
    std::vector<Handle<Component>> pendingComponentDestroys_;
    struct TimedDestroy {
        Handle<SceneObject> object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::map<int, std::pair<std::string, SceneBuilder>> scenes_;
    int pendingLoad_ = -1;
    SceneInfo activeScene_;
    FrameTime time_;
    double fixedAccumulator_ = 0;
    bool inStep_ = false;
    bool paused_ = false;
    bool quit_ = false;
    bool destroying_ = false;
    std::unordered_map<std::type_index, std::unique_ptr<engine::Service>> services_;
    std::vector<engine::Service*> serviceOrder_;
    std::vector<Component*> active_;
    uint64_t hierarchyVersion_ = 1;
    uint64_t activeVersion_ = 0;  // the hierarchy version active_ was collected at
    mutable std::vector<const SceneObject*> walk_;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}

}  // namespace engine
