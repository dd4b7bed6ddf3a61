/*
 * Keeps one bit per id over a movable range. Insert lets Reach cover the id before it computes the
 * bit, because Reach may change first_; Erase clears a bit and leaves the range as it is.
 */
#include "game/Shared/InstanceIdSet.h"

#include <algorithm>

namespace lawnkeep {

namespace {

constexpr int64_t kWordBits = 64;

int64_t WordStart(int64_t id) {
    // Rounds down below zero too, where plain division would round towards zero: 70 gives 64 and
    // -1 gives -64.
    return id >= 0 ? id / kWordBits * kWordBits : (id - (kWordBits - 1)) / kWordBits * kWordBits;
}

}  // namespace

bool InstanceIdSet::Insert(int64_t id) {
    if (Contains(id)) {
        return false;
    }
    Reach(id);
    const uint64_t bit = Bit(id);
    words_[bit / kBitsPerWord] |= uint64_t{1} << (bit % kBitsPerWord);
    ++size_;
    return true;
}

bool InstanceIdSet::Erase(int64_t id) {
    if (!Contains(id)) {
        return false;
    }
    const uint64_t bit = Bit(id);
    words_[bit / kBitsPerWord] &= ~(uint64_t{1} << (bit % kBitsPerWord));
    --size_;
    return true;
}

// The words stay allocated for the next ids.
void InstanceIdSet::Clear() {
    words_.clear();
    size_ = 0;
}

void InstanceIdSet::Reach(int64_t id) {
    const int64_t start = WordStart(id);
    if (size_ == 0) {  // every bit is clear: the range may move anywhere
        words_.resize(std::max<size_t>(words_.size(), 1));
        first_ = start;
        return;
    }
    if (start < first_) {
        // With first_ at 128, id 5 puts two zero words in front; the bits already set keep their
        // ids.
        words_.insert(words_.begin(), static_cast<size_t>((first_ - start) / kWordBits), 0);
        first_ = start;
        return;
    }
    const auto needed = static_cast<size_t>((start - first_) / kWordBits) + 1;
    if (needed > words_.size()) {
        words_.resize(needed, 0);
    }
}

}  // namespace lawnkeep
