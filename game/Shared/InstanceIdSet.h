#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lawnkeep {

// A set of instance ids in one open-addressed table: asking whether an id is in it costs a
// hash and a probe or two, and adding and removing allocate nothing once the table has grown
// to the most ids it held.
class InstanceIdSet {
public:
    bool Contains(int64_t id) const;
    // False when the id was there already.
    bool Insert(int64_t id);
    // False when the id was not there.
    bool Erase(int64_t id);
    void Clear();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    static constexpr int64_t kEmpty = INT64_MIN;  // no object has it: ids count up from 1
    static constexpr size_t kFirstCapacity = 16;

    size_t SlotOf(int64_t id) const;
    size_t Next(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    void Grow();

    std::vector<int64_t> slots_;  // a power of two long, at most half full
    size_t size_ = 0;
};

}  // namespace lawnkeep
