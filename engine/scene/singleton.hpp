#pragma once
// The slot behind an application-wide component reached through a static
// accessor (`Get()`, `getInstance()`, `instance`, ...):
//
//   class SceneLoaderManager : public engine::Component {
//   public:
//       static SceneLoaderManager* Get() { return slot.Get(); }
//   protected:
//       void Awake() override {
//           if (!slot.Claim(*this)) return;  // a second copy: its object is on its way out
//           ...
//       }
//   private:
//       static inline engine::SingletonSlot<SceneLoaderManager> slot;
//   };
//
// The slot holds a weak handle, so Get() reads nullptr once the instance's
// object is destroyed, and in particular after its World is destroyed: every
// test fixture that makes a fresh World starts with empty slots. Get() also
// reads nullptr while the instance belongs to a world other than
// World::Current().
//
// Claim modes:
//   Persistent (default)  the first copy marks its root to survive scene loads
//                         and becomes the instance; a later copy, while the
//                         first is live, destroys its own scene object.
//   Unique                the same without surviving scene loads.
//   IfFree                becomes the instance only when none is live; a later
//                         copy stays as it is (a scene's own controller that a
//                         new scene's copy takes over once the old one is gone).
// An instance whose object is already being destroyed does not count as live
// for a claim.

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"

namespace engine {

enum class SingletonMode { Persistent, Unique, IfFree };

template <class T>
class SingletonSlot {
public:
    T* Get() const {
        T* t = handle_.Get();
        if (!t) return nullptr;
        if (&t->world() != World::Current()) return nullptr;
        return t;
    }
    explicit operator bool() const { return Get() != nullptr; }

    // Call from Awake. True when `self` is (now) the instance.
    bool Claim(T& self, SingletonMode mode = SingletonMode::Persistent) {
        T* current = handle_.Get();
        if (current == &self) return true;
        const bool live = current && !current->IsDestroyed() && &current->world() == &self.world();
        if (live) {
            if (mode != SingletonMode::IfFree) self.world().Destroy(self.sceneObject());
            return false;
        }
        handle_ = self.template HandleAs<T>();
        if (mode == SingletonMode::Persistent) self.world().DontDestroyOnLoad(self.sceneObject());
        return true;
    }

    // Call from OnDestroy (optional: the handle empties by itself once the
    // object is gone); forgets the instance when it is `self`.
    void Release(const T& self) {
        if (handle_.Get() == &self) handle_.Reset();
    }

private:
    Handle<T> handle_;
};

}  // namespace engine
