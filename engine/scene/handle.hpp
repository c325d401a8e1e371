#pragma once
// Weak handles to engine-owned objects. A scene object is owned by its parent
// (or by the World for roots) and a component by its scene object; everybody
// else refers to them through a Handle, which reads as empty once the object
// has been destroyed ("a destroyed object compares to null").

#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : ptr_(other.Weak()) {}

    // The object, or nullptr once it is destroyed. The pointer stays valid for
    // the rest of the current frame step on the main thread (destroys are
    // deferred to the end of the frame).
    T* Get() const {
        auto p = ptr_.lock();
        return p ? p.get() : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return !ptr_.expired(); }
    bool Expired() const { return ptr_.expired(); }
    void Reset() { ptr_.reset(); }

    const std::weak_ptr<T>& Weak() const { return ptr_; }

    template <class U>
    bool operator==(const Handle<U>& o) const {
        return !ptr_.owner_before(o.Weak()) && !o.Weak().owner_before(ptr_) && (Get() != nullptr) == (o.Get() != nullptr);
    }
    bool operator==(std::nullptr_t) const { return ptr_.expired(); }

    // Downcast: empty when the object is not a U.
    template <class U>
    Handle<U> As() const {
        auto p = ptr_.lock();
        return Handle<U>(std::dynamic_pointer_cast<U>(p));
    }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
