#pragma once

namespace lawnkeep {

// Run-time state that a clone of its component must not share (the zombies a plant holds under
// its spell, the bullets it holds): a copy starts empty.
template <class T>
class NotCopied {
public:
    NotCopied() = default;
    NotCopied(const NotCopied& /*other*/) {}
    NotCopied& operator=(const NotCopied& /*other*/) { return *this; }

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
};

}  // namespace lawnkeep
