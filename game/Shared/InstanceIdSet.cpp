#include "game/Shared/InstanceIdSet.h"

#include <algorithm>
#include <utility>

namespace lawnkeep {

namespace {

// Ids are handed out one after the other; the multiply spreads neighbours over the table.
size_t Spread(int64_t id) {
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 32);
}

}  // namespace

size_t InstanceIdSet::SlotOf(int64_t id) const {
    size_t slot = Spread(id) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty && slots_[slot] != id) {
        slot = Next(slot);
    }
    return slot;
}

bool InstanceIdSet::Contains(int64_t id) const {
    return !slots_.empty() && id != kEmpty && slots_[SlotOf(id)] == id;
}

bool InstanceIdSet::Insert(int64_t id) {
    if (id == kEmpty) {
        return false;
    }
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const size_t slot = SlotOf(id);
    if (slots_[slot] == id) {
        return false;
    }
    slots_[slot] = id;
    ++size_;
    return true;
}

// Closes the gap so that every id stays reachable from its home slot without markers for
// removed ones.
bool InstanceIdSet::Erase(int64_t id) {
    if (!Contains(id)) {
        return false;
    }
    size_t gap = SlotOf(id);
    for (size_t slot = Next(gap); slots_[slot] != kEmpty; slot = Next(slot)) {
        const size_t home = Spread(slots_[slot]) & (slots_.size() - 1);
        // The id at slot may fill the gap unless its home lies cyclically in (gap, slot].
        const bool homeBetween =
            gap < slot ? (home > gap && home <= slot) : (home > gap || home <= slot);
        if (!homeBetween) {
            slots_[gap] = slots_[slot];
            gap = slot;
        }
    }
    slots_[gap] = kEmpty;
    --size_;
    return true;
}

void InstanceIdSet::Clear() {
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    size_ = 0;
}

void InstanceIdSet::Grow() {
    std::vector<int64_t> old(std::max(kFirstCapacity, slots_.size() * 2), kEmpty);
    std::swap(old, slots_);
    size_ = 0;
    for (int64_t id : old) {
        if (id != kEmpty) {
            slots_[SlotOf(id)] = id;
            ++size_;
        }
    }
}

}  // namespace lawnkeep
