#pragma once
// Ordered multicast handler lists: members join and leave; invoking calls each
// member in joining order; an empty list is not invoked. Members may join or
// leave while the list is being invoked: a member that leaves is not called
// any more, one that joins is called from the next invocation on.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using DelegateId = uint64_t;

template <class... Args>
class Delegate {
public:
    using Fn = std::function<void(Args...)>;

    DelegateId Add(Fn fn) {
        const DelegateId id = ++lastId_;
        members_.push_back({id, std::move(fn)});
        return id;
    }
    // Returns false when no member has that id.
    bool Remove(DelegateId id) {
        for (auto& m : members_) {
            if (m.id == id && m.fn) {
                m.fn = nullptr;
                dirty_ = true;
                Compact();
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& m : members_) m.fn = nullptr;
        dirty_ = true;
        Compact();
    }
    bool Empty() const {
        for (auto& m : members_)
            if (m.fn) return false;
        return true;
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& m : members_)
            if (m.fn) ++n;
        return n;
    }
    bool Contains(DelegateId id) const {
        for (auto& m : members_)
            if (m.id == id && m.fn) return true;
        return false;
    }

    // Calls every member; does nothing on an empty list. Returns whether it invoked.
    bool Invoke(Args... args) {
        if (Empty()) return false;
        ++depth_;
        const size_t n = members_.size();
        const DelegateId limit = lastId_;
        for (size_t i = 0; i < n && i < members_.size(); ++i) {
            if (members_[i].id > limit || !members_[i].fn) continue;
            Fn fn = members_[i].fn;  // a copy: the member may leave during its own call
            fn(args...);
        }
        --depth_;
        Compact();
        return true;
    }

private:
    struct Member {
        DelegateId id;
        Fn fn;
    };
    void Compact() {
        if (depth_ > 0 || !dirty_) return;
        std::erase_if(members_, [](const Member& m) { return !m.fn; });
        dirty_ = false;
    }
    std::vector<Member> members_;
    DelegateId lastId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

// Leaves a delegate when it goes out of scope.
template <class... Args>
class DelegateSubscription {
public:
    DelegateSubscription() = default;
    DelegateSubscription(Delegate<Args...>* d, DelegateId id) : d_(d), id_(id) {}
    DelegateSubscription(DelegateSubscription&& o) noexcept : d_(std::exchange(o.d_, nullptr)), id_(o.id_) {}
    DelegateSubscription& operator=(DelegateSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            d_ = std::exchange(o.d_, nullptr);
            id_ = o.id_;
        }
        return *this;
    }
    ~DelegateSubscription() { Reset(); }
    void Reset() {
        if (d_) d_->Remove(id_);
        d_ = nullptr;
    }

private:
    Delegate<Args...>* d_ = nullptr;
    DelegateId id_ = 0;
};

}  // namespace engine
