#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"

namespace lawnkeep {

// A first-in-first-out queue on one growing buffer: once it has been as long as it gets,
// pushing and popping never touch the heap (a deque frees and allocates blocks as it moves).
template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    void Push(T value) {
        if (count_ == buffer_.size()) {
            Grow();
        }
        buffer_[(head_ + count_) % buffer_.size()] = std::move(value);
        ++count_;
    }

    // The oldest element; the queue must not be empty.
    T Pop() {
        LAWNKEEP_ASSERT(count_ > 0);
        T value = std::move(buffer_[head_]);
        buffer_[head_] = T();
        head_ = (head_ + 1) % buffer_.size();
        --count_;
        return value;
    }

    void Reserve(size_t capacity) {
        if (capacity > buffer_.size()) {
            Resize(capacity);
        }
    }

private:
    void Grow() { Resize(buffer_.empty() ? 8 : buffer_.size() * 2); }

    void Resize(size_t capacity) {
        std::vector<T> resized(capacity);
        for (size_t i = 0; i < count_; ++i) {
            resized[i] = std::move(buffer_[(head_ + i) % buffer_.size()]);
        }
        buffer_ = std::move(resized);
        head_ = 0;
    }

    std::vector<T> buffer_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace lawnkeep
