#pragma once
// A binary min-heap over one list: the item at i has its children at 2i+1 and
// 2i+2. No lock of its own, and not stable: equal items leave in no
// guaranteed order. T needs CompareTo(const T&) -> int.

#include <cstddef>
#include <utility>
#include <vector>

namespace Network {

template <class T>
class PriorityQueue {
public:
    void Enqueue(T item) {
        data_.push_back(std::move(item));
        size_t i = data_.size() - 1;
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (data_[i].CompareTo(data_[parent]) >= 0) break;
            std::swap(data_[i], data_[parent]);
            i = parent;
        }
    }

    // Removes and returns the smallest item; the caller checks Count first.
    T Dequeue() {
        T front = std::move(data_.front());
        if (data_.size() > 1) data_.front() = std::move(data_.back());
        data_.pop_back();
        size_t i = 0;
        const size_t n = data_.size();
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && data_[child + 1].CompareTo(data_[child]) < 0) ++child;
            if (data_[i].CompareTo(data_[child]) <= 0) break;
            std::swap(data_[i], data_[child]);
            i = child;
        }
        return front;
    }

    size_t Count() const { return data_.size(); }
    bool Empty() const { return data_.empty(); }
    void Clear() { data_.clear(); }

private:
    std::vector<T> data_;
};

}  // namespace Network
