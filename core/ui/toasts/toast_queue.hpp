#pragma once
// A first-in first-out queue of toasts with its own lock: screens add on the
// main thread, the dispatcher on the connection's delivery thread, the
// tutorial's server on its timer thread; the toast reads and removes on the
// main thread. Every operation takes the lock.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

struct MessageObject {
    std::string msg;
    bool isPenalty = false;
};

struct TopMessageObject {
    std::string msg;
    bool isPenalty = false;
};

template <class T>
class ToastQueue {
public:
    void Enqueue(T item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    // A copy of the head (it stays in the queue).
    std::optional<T> Peek() const {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        return items_.front();
    }
    bool Dequeue() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        items_.pop_front();
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
};
