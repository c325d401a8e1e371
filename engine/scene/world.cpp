/*
 * Runs a tree of scene objects frame by frame and takes their components through awake, enable,
 * start, update, disable and destroy hooks. World::Step advances time, applies a pending scene
 * load, then runs hooks and services in a set order. Hooks can change the tree while it is being
 * walked because their requests are deferred: tree changes mark the cached component list stale,
 * Destroy queues a handle and LoadScene stores an index. ProcessDestroys and ApplyPendingLoad
 * carry these out at fixed points. Parents own their children and the World owns the roots.
 */
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
// The constructor points this at the new world, Step at the stepping world for the length of its
// frame, and the destructor of the current world at the newest one left, or null.
World* g_current = nullptr;
// Every live world in order of making: Current() falls back to the newest one
// when the current world is destroyed.
std::vector<World*>& LiveWorlds() {
    // Local to the function, so the list exists on first use, even for a World made during static
    // initialisation.
    static std::vector<World*> worlds;
    return worlds;
}

// Positive degrees turn x towards y: (1, 0) by 90 gives (0, 1), and z passes through. The early
// return keeps unrotated points exact.
Vec3 RotateZ(Vec3 p, float degrees) {
    if (degrees == 0) return p;
    const float r = degrees * std::numbers::pi_v<float> / 180.f;
    const float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// A scale of 0 cannot be undone; returning 0 keeps infinities and NaN out of the local positions
// and scales.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// ---------------------------------------------------------------- Component

World& Component::world() const { return object_->world(); }

// The frame loops ask this just before a hook, because they walk a list collected earlier and a
// previous hook may have disabled, deactivated or destroyed this component since.
bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyRequested_ && object_ && object_->activeInHierarchy();
}

// enableCalled_ records an OnEnable that has not been matched by OnDisable yet, which keeps the
// two in pairs. On an inactive object just the flag changes, and RefreshActive calls the hooks
// when the object is activated.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->world_->HierarchyChanged();
    if (!object_ || !object_->activeInHierarchy() || destroyRequested_) return;
    if (enabled && !enableCalled_) {
        // While RefreshActive walks an object's components, an earlier one's hook may enable this
        // one before its turn. Awake then has to run here, ahead of OnEnable.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Checked again because Awake may have disabled the component, deactivated the object or
        // already brought about OnEnable in a nested call.
        if (enabled_ && object_->activeInHierarchy() && !enableCalled_) {
            enableCalled_ = true;
            OnEnable();
        }
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

// Registering a name again swaps its function in place, so names stay unique. The vector is made
// at the first registration; a component without operations holds a null pointer.
void Component::RegisterOperation(std::string name, std::function<void()> fn) {
    if (!operations_) operations_ = std::make_unique<std::vector<Operation>>();
    for (auto& op : *operations_)
        if (op.name == name) {
            op.fn = std::move(fn);
            return;
        }
    operations_->push_back({std::move(name), std::move(fn)});
}

bool Component::HasOperation(std::string_view name) const {
    if (!operations_) return false;
    for (auto& op : *operations_)
        if (op.name == name && op.fn) return true;
    return false;
}

// True means that the operation was found and run, even if it threw: exceptions are logged here
// and do not reach the caller.
bool Component::CallOperation(std::string_view name) {
    std::function<void()> fn;
    if (operations_)
        for (auto& op : *operations_)
            if (op.name == name) fn = op.fn;  // a copy: the operation may re-register itself
    if (!fn) {
        spdlog::error("'{}' has no operation named '{}'", object_ ? object_->name() : std::string(), name);
        return false;
    }
    try {
        fn();
    } catch (const std::exception& e) {
        spdlog::error("operation '{}' failed: {}", name, e.what());
    } catch (...) {
        spdlog::error("operation '{}' failed", name);
    }
    return true;
}

// -------------------------------------------------------------- SceneObject

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// The root's flag decides for the whole tree, since a scene load keeps or destroys roots.
// SetParent clears the flag on an object that becomes a child.
bool SceneObject::IsPersistent() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->persistent_;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

int SceneObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index is the final position and is clamped to the list. In A, B, C, moving A to 2 first
// leaves B, C and then inserts at 2, giving B, C, A.
void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    const int current = GetSiblingIndex();
    if (current < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == current) return;
    world_->HierarchyChanged();
    // This copy keeps the object alive between the erase and the insert, when the list does not
    // own it.
    auto self = list[static_cast<size_t>(current)];
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

void SceneObject::SetAsLastSibling() {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf is also true for the object itself, so this refuses self-parenting as well as
    // cycles, in which the walks up parent_ would never end.
    if (newParent && newParent->IsChildOf(*this)) {
        spdlog::error("SetParent: '{}' cannot become a child of its own descendant '{}'", name_, newParent->name_);
        return;
    }
    // The world values have to be read while the old parent is still linked; after the move they
    // would be computed through the new one.
    const Vec3 worldPos = position();
    const Vec3 worldEuler = eulerAngles();
    const Vec3 worldScale = lossyScale();

    // A root keeps its scene membership when it becomes a child of another
    // tree (it then belongs to that tree's scene); a child that becomes a root
    // stays in the scene of the tree it left.
    const bool wasPersistent = IsPersistent();
    // RemoveFromOwner finds the owning list through parent_, so it has to run before parent_
    // changes. `self` owns the object until the new list does.
    std::shared_ptr<SceneObject> self;
    world_->RemoveFromOwner(*this, &self);
    if (!self) return;
    parent_ = newParent;
    persistent_ = newParent ? false : wasPersistent;
    world_->HierarchyChanged();
    if (newParent) {
        newParent->children_.push_back(self);
    } else {
        world_->roots_.push_back(self);
    }
    // Solves for the local values that give the old world values: under a parent of scale 2, a
    // world scale of 6 becomes a local 3. Otherwise the local values are kept and the object takes
    // its place relative to the new parent.
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            const Vec3 ps = parent_->lossyScale();
            localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
            localEuler_ = worldEuler - parent_->eulerAngles();
        } else {
            localPosition_ = worldPos;
            localScale_ = worldScale;
            localEuler_ = worldEuler;
        }
    }
    // The new parent may be active where the old one was not, or the reverse; the enable or
    // disable hooks run here if that flips the object's state.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Takes the first child that matches each part and does not go back to try a later one of the same
// name. Inactive children are found too, and an empty path gives the object itself.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& ch : node->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

// Searches depth first, so a match deep under the first child wins over a second child of that
// name. Without includeInactive, an inactive child is skipped with its whole subtree.
SceneObject* SceneObject::FindDeep(std::string_view name, bool includeInactive) const {
    for (auto& ch : children_) {
        if (!includeInactive && !ch->activeInHierarchy_) continue;
        if (ch->name_ == name) return ch.get();
        if (auto* f = ch->FindDeep(name, includeInactive)) return f;
    }
    return nullptr;
}

// Scales, then rotates, then translates, and hands the result up to the parent. With scale 2, 90
// degrees and position (10, 0), the local point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 SceneObject::TransformPoint(Vec3 local) const {
    Vec3 p = RotateZ(Scale(local, localScale_), localEuler_.z) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root downwards and in reverse order: (10, 2) in the example there
// becomes (0, 2), then (2, 0), then (1, 0). An axis with scale 0 gives 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = RotateZ(p - localPosition_, -localEuler_.z);
    return {SafeDiv(p.x, localScale_.x), SafeDiv(p.y, localScale_.y), SafeDiv(p.z, localScale_.z)};
}

Vec3 SceneObject::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void SceneObject::SetPosition(Vec3 worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

Vec3 SceneObject::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 SceneObject::eulerAngles() const { return parent_ ? parent_->eulerAngles() + localEuler_ : localEuler_; }

void SceneObject::SetEulerAngles(Vec3 worldEuler) {
    localEuler_ = parent_ ? worldEuler - parent_->eulerAngles() : worldEuler;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// object_ is set before any hook, so Awake can reach its object and world. On an inactive object
// both hooks wait for RefreshActive. On an active one Awake runs even if the component is
// disabled, while OnEnable does not.
void SceneObject::AttachComponent(std::shared_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    world_->HierarchyChanged();
    if (!activeInHierarchy_ || destroyRequested_) return;
    ref.awoken_ = true;
    ref.Awake();
    if (ref.enabled_ && activeInHierarchy_ && !ref.destroyRequested_ && !ref.enableCalled_) {
        ref.enableCalled_ = true;
        ref.OnEnable();
    }
}

// Hooks run only when the effective state flips. A child that is switched off itself therefore
// ends the walk when its parent is activated, and its subtree stays inactive.
void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_->HierarchyChanged();
    // Copies: a hook may add components or children while we walk.
    auto comps = components_;
    for (auto& c : comps) {
        if (c->destroyRequested_) continue;
        if (now) {
            // A hook switched the object off again, and that nested call has done the disabling.
            // Going on would enable the remaining components of an inactive object.
            if (!activeInHierarchy_) break;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && activeInHierarchy_ && !c->enableCalled_) {
                c->enableCalled_ = true;
                c->OnEnable();
            }
        } else {
            // Advances for disabled components as well, so a value saved before the deactivation
            // no longer matches.
            ++c->lifeEpoch_;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    // Children receive the present state, which a hook may have flipped since `now` was computed.
    // A child that a hook moved elsewhere was already refreshed by SetParent.
    auto kids = children_;
    for (auto& ch : kids)
        if (ch->parent_ == this) ch->RefreshActive(activeInHierarchy_);
}

void SceneObject::RemoveChild(SceneObject* child, std::shared_ptr<SceneObject>* out) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            // The reference is taken before the erase, which might otherwise free the child.
            if (out) *out = *it;
            children_.erase(it);
            world_->HierarchyChanged();
            return;
        }
    }
}

// -------------------------------------------------------------------- World

World::World(std::shared_ptr<Clock> clock) : clock_(clock ? std::move(clock) : MakeRealClock()) {
    LiveWorlds().push_back(this);
    g_current = this;
}

World::~World() {
    destroying_ = true;
    // Every object goes through its destroy hooks before any service is
    // destroyed, so hooks may still use tweens, routines and the like.
    while (!roots_.empty()) {
        // The list is read afresh on each turn because destroy hooks may add or remove roots;
        // `last` keeps the object alive during its own destruction.
        auto last = roots_.back();
        DestroyNow(*last);
    }
    // Services go in reverse order; one may still reach a later-made one
    // while it is destroyed, so the order list shrinks as we go.
    while (!serviceOrder_.empty()) {
        engine::Service* last = serviceOrder_.back();
        serviceOrder_.pop_back();
        for (auto sit = services_.begin(); sit != services_.end(); ++sit)
            if (sit->second.get() == last) {
                // Moved out first, so the map no longer holds the service while its destructor
                // runs.
                auto doomed = std::move(sit->second);
                services_.erase(sit);
                doomed.reset();
                break;
            }
    }
    services_.clear();
    serviceOrder_.clear();
    std::erase(LiveWorlds(), this);
    if (g_current == this) g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World* World::Current() { return g_current; }

// The new object has no components, so copying the parent's active state needs no hooks. The
// returned reference survives growth of the list, which stores pointers to the objects.
SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    ref.parent_ = parent;
    HierarchyChanged();
    if (parent) {
        parent->children_.push_back(std::move(obj));
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(std::move(obj));
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

// The object keeps its place in the tree until ProcessDestroys runs; the flag makes repeated
// requests harmless.
void World::Destroy(SceneObject& object) {
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    pendingObjectDestroys_.push_back(object.GetHandle());
}

// The flag stops update hooks at once, as IsActiveAndEnabled now fails, while OnDisable and
// OnDestroy wait for ProcessDestroys.
void World::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    ++component.lifeEpoch_;
    HierarchyChanged();
    pendingComponentDestroys_.push_back(component.GetHandle());
}

// The deadline is in scaled time: 2 seconds asked for at time 10 fall due at 12, and a timeScale
// of 0 holds them back. The handle allows the object to go earlier by other means.
void World::DestroyAfter(SceneObject& object, float seconds) {
    timedDestroys_.push_back({object.GetHandle(), time_.time + seconds});
}

void World::DontDestroyOnLoad(SceneObject& object) { object.root().persistent_ = true; }

namespace {
SceneObject* FindIn(const std::vector<std::shared_ptr<SceneObject>>& list, std::string_view name, bool includeInactive) {
    for (auto& o : list) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (o->name() == name) return o.get();
        if (auto* f = FindIn(o->children(), name, includeInactive)) return f;
    }
    return nullptr;
}
void TagsIn(const std::vector<std::shared_ptr<SceneObject>>& list, std::string_view tag, std::vector<SceneObject*>& out,
            bool firstOnly) {
    for (auto& o : list) {
        if (!o->activeInHierarchy()) continue;
        if (o->tag() == tag) {
            out.push_back(o.get());
            if (firstOnly) return;
        }
        TagsIn(o->children(), tag, out, firstOnly);
        // Once the first match is in `out`, each level of the recursion returns without visiting
        // further siblings.
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

SceneObject* World::Find(std::string_view name, bool includeInactive) const {
    const size_t slash = name.find('/');
    if (slash == std::string_view::npos) return FindIn(roots_, name, includeInactive);
    // A path: the first part names a root, the rest the way down.
    const std::string_view rootName = name.substr(0, slash);
    // Several roots may share the name, so the search goes on when one has no match or its match
    // is inactive.
    for (auto& r : roots_) {
        if (r->name() != rootName) continue;
        SceneObject* found = r->Find(name.substr(slash + 1));
        if (found && (includeInactive || found->activeInHierarchy())) return found;
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    TagsIn(roots_, tag, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    TagsIn(roots_, tag, out, false);
    return out;
}

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

void World::LoadScene(int buildIndex) {
    if (!scenes_.count(buildIndex)) {
        spdlog::error("LoadScene: no scene with build index {}", buildIndex);
        return;
    }
    // The load itself happens at the start of a later Step. A second request before then replaces
    // this one, whereas an unknown index leaves an earlier request standing.
    pendingLoad_ = buildIndex;
}

void World::LoadScene(std::string_view name) {
    for (auto& [index, scene] : scenes_)
        if (scene.first == name) {
            pendingLoad_ = index;
            return;
        }
    spdlog::error("LoadScene: no scene named '{}'", name);
}

void World::ApplyPendingLoad() {
    const int index = pendingLoad_;
    // Cleared before any hook or builder runs, so a load they request is kept for the next frame.
    pendingLoad_ = -1;
    auto it = scenes_.find(index);
    if (it == scenes_.end()) return;
    // The old scene's objects run their destroy hooks before anything of the
    // new scene wakes.
    std::vector<std::shared_ptr<SceneObject>> doomed;
    for (auto& r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    // Walks a copy because DestroyNow takes the objects out of roots_.
    for (auto& r : doomed) DestroyNow(*r);
    // Destroys still queued, including those on persistent trees, are finished too, before the
    // builder adds anything.
    ProcessDestroys();

    const SceneInfo old = activeScene_;
    // Set before the builder runs, so Awake hooks of the new objects already see the new scene as
    // active. The two delegates follow once the builder has returned.
    activeScene_ = {index, it->second.first};
    auto builder = it->second.second;  // a copy: the builder may register scenes
    if (builder) builder(*this);
    activeSceneChanged.Invoke(old, activeScene_);
    const SceneInfo loaded = activeScene_;
    sceneLoaded.Invoke(loaded);
}

// `out` stays untouched when the object is in no list; SetParent takes the empty pointer to mean
// that there is nothing to move.
void World::RemoveFromOwner(SceneObject& object, std::shared_ptr<SceneObject>* out) {
    if (object.parent_) {
        object.parent_->RemoveChild(&object, out);
        return;
    }
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == &object) {
            if (out) *out = *it;
            roots_.erase(it);
            HierarchyChanged();
            return;
        }
}

namespace {
void CollectSubtree(SceneObject& o, std::vector<std::shared_ptr<SceneObject>>& out) {
    // Owning pointers keep the objects alive while their hooks run, even if a hook detaches one.
    out.push_back(o.shared_from_this());
    for (auto& ch : o.children()) CollectSubtree(*ch, out);
}
}  // namespace

void World::DestroyNow(SceneObject& object) {
    std::vector<std::shared_ptr<SceneObject>> subtree;
    CollectSubtree(object, subtree);
    HierarchyChanged();
    // Marked before the first hook, so a Destroy call from a hook on an object of this tree
    // returns at once and queues nothing.
    for (auto& o : subtree) o->destroyRequested_ = true;
    // Disable hooks first, for the whole tree, then destroy hooks.
    for (auto& o : subtree) {
        auto comps = o->components_;
        for (auto& c : comps) {
            ++c->lifeEpoch_;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (auto& o : subtree) {
        auto comps = o->components_;
        for (auto& c : comps) {
            c->destroyRequested_ = true;
            ++c->lifeEpoch_;
            // A component that never woke gets no OnDestroy, and clearing the flag first prevents
            // a second call.
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
        }
        o->activeInHierarchy_ = false;
    }
    std::shared_ptr<SceneObject> keep;
    RemoveFromOwner(object, &keep);
    // `keep` and `subtree` release the objects here; every handle to them
    // now reads as empty.
}

void World::ProcessDestroys() {
    for (size_t i = 0; i < timedDestroys_.size();) {
        if (timedDestroys_[i].at <= time_.time) {
            if (auto* o = timedDestroys_[i].object.Get()) Destroy(*o);
            // The next entry slides into slot i, so i does not advance here.
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Destroy hooks may destroy more: loop until nothing is pending.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        // The queue is emptied before the hooks run; what they add lands in the fresh queue and is
        // taken by the next turn of the outer loop.
        auto comps = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& h : comps) {
            Component* c = h.Get();
            if (!c) continue;
            SceneObject* owner = c->object_;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            auto& list = owner->components_;
            std::erase_if(list, [c](const std::shared_ptr<Component>& p) { return p.get() == c; });
            HierarchyChanged();
        }
        auto objs = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        // If a parent and its child are both queued and the parent goes first, the child's handle
        // is empty by its turn and is skipped.
        for (auto& h : objs)
            if (auto* o = h.Get()) DestroyNow(*o);
    }
}

void World::CollectActive(std::vector<Component*>& out) const {
    out.clear();
    // Iterative pre-order walk over active objects.
    std::vector<const SceneObject*>& stack = walk_;
    stack.clear();
    // Pushed in reverse so that the stack pops in sibling order: roots A (with children B, C) and
    // D come out as A, B, C, D.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if ((*it)->activeInHierarchy_) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->enabled_ && !c->destroyRequested_) out.push_back(c.get());
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if ((*it)->activeInHierarchy_) stack.push_back(it->get());
    }
}

const std::vector<Component*>& World::ActiveComponents() {
    // Collects again only after the hierarchy version has moved. A component added by a hook thus
    // joins at the next call, not in the loop that is running.
    if (activeVersion_ != hierarchyVersion_) {
        CollectActive(active_);
        activeVersion_ = hierarchyVersion_;
    }
    return active_;
}

void World::AddService(std::type_index key, std::unique_ptr<engine::Service> s) {
    engine::Service* raw = s.get();
    services_.emplace(key, std::move(s));
    serviceOrder_.push_back(raw);
    // Services with equal Order() keep the order in which they were added.
    std::stable_sort(serviceOrder_.begin(), serviceOrder_.end(),
                     [](engine::Service* a, engine::Service* b) { return a->Order() < b->Order(); });
}

void World::RemoveService(std::type_index key) {
    auto it = services_.find(key);
    if (it == services_.end()) return;
    std::erase(serviceOrder_, it->second.get());
    // Destroyed on return, when neither the run order nor the map refers to it any longer.
    auto doomed = std::move(it->second);
    services_.erase(it);
}

void World::RunServices(Phase phase) {
    // Index loop: a service may create another service while running.
    for (size_t i = 0; i < serviceOrder_.size(); ++i) {
        engine::Service* s = serviceOrder_[i];
        if (s->RunsIn(phase)) s->Run(phase, *this);
    }
}

void World::Step(float dt) {
    // A nested frame would advance time twice and could rebuild the component list under the loop
    // that is walking it.
    if (inStep_) {
        spdlog::error("World::Step called from inside a frame; ignored");
        return;
    }
    if (dt < 0 || !std::isfinite(dt)) dt = 0;
    // Hooks and services of this frame must find this world through World::Current(), even when
    // another one is current outside; that one is put back at the end.
    World* previous = g_current;
    g_current = this;
    inStep_ = true;

    // The frame's time first: a scene built at the start of this frame
    // belongs to it (its routines and tweens start from the next frame on).
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and a timeScale of 0.5, game time advances by 0.01 while unscaled time advances
    // by 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    ++time_.frameCount;

    if (pendingLoad_ >= 0) ApplyPendingLoad();

    RunServices(Phase::Input);

    fixedAccumulator_ += time_.deltaTime;
    int fixedSteps = 0;
    // Spends the accumulated time in fixed steps: with a step of 0.02, a frame of 0.05 runs two
    // and carries 0.01 over. The small slack lets a step run when rounding left the sum just
    // short, which can push the remainder slightly below zero.
    while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && fixedSteps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++fixedSteps;
        time_.inFixedStep = true;
        RunStartedHook(&Component::FixedUpdate, Component::kFixedUpdateHook);
        RunServices(Phase::FixedStep);
        time_.inFixedStep = false;
    }
    // A frame longer than the cap drops the rest instead of carrying it into
    // every later frame.
    if (fixedAccumulator_ < 0 || fixedSteps >= kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;

    RunStartedHook(&Component::Update, Component::kUpdateHook);

    RunServices(Phase::Routines);
    RunServices(Phase::Tweens);
    RunServices(Phase::Layout);

    {
        // An index loop over a list that stays put: a hook's changes to the
        // hierarchy only mark it for collecting again.
        const auto& active = ActiveComponents();
        for (size_t i = 0; i < active.size(); ++i) {
            Component* c = active[i];
            // A component that has not started, such as one added during this frame's Update, gets
            // no LateUpdate yet.
            if (c->started_ && !(c->notOverridden_ & Component::kLateUpdateHook) && c->IsActiveAndEnabled())
                c->LateUpdate();
        }
    }
    RunServices(Phase::LateUpdate);
    RunServices(Phase::EndOfFrame);
    // Runs after the frame's hooks and before Render, so objects destroyed in this frame have left
    // the tree when the render services run.
    ProcessDestroys();
    RunServices(Phase::Render);

    inStep_ = false;
    g_current = previous ? previous : this;
}

void World::RunStartedHook(void (Component::*hook)(), uint8_t hookBit) {
    // Start runs once, just before a component's first fixed or frame update.
    const auto& active = ActiveComponents();
    for (size_t i = 0; i < active.size(); ++i) {
        Component* c = active[i];
        // Only a started component can be skipped by its bit; one that has not started must go on,
        // or its Start would never run.
        if (c->started_ && (c->notOverridden_ & hookBit)) continue;
        if (!c->IsActiveAndEnabled()) continue;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            // Start may have disabled, deactivated or destroyed its own component.
            if (!c->IsActiveAndEnabled()) continue;
        }
        (c->*hook)();
    }
}

void World::BroadcastToAll(const std::function<void(Component&)>& fn) {
    std::vector<Component*> list;
    // Collects into a local list, because a frame loop may be walking the cached one when this is
    // called from a hook.
    CollectActive(list);
    // Handles: a hook may destroy others at once (e.g. through a scene load).
    std::vector<Handle<Component>> handles;
    handles.reserve(list.size());
    for (auto* c : list) handles.push_back(c->GetHandle());
    for (auto& h : handles)
        if (auto* c = h.Get(); c && c->IsActiveAndEnabled()) fn(*c);
}

// Broadcasts on each call, even if the value is unchanged. Inactive and disabled components are
// not told.
void World::SetApplicationPaused(bool paused) {
    paused_ = paused;
    BroadcastToAll([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::Quit() {
    // Set before the broadcast, so a Quit call from within a hook does not send it twice.
    if (quit_) return;
    quit_ = true;
    BroadcastToAll([](Component& c) { c.OnApplicationQuit(); });
}

// Counts inactive objects as well, and those queued for destruction that are still in the tree.
size_t World::ObjectCount() const {
    size_t n = 0;
    std::vector<const SceneObject*> stack;
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    return n;
}

}  // namespace engine
