#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lawnkeep {

// A set of instance ids as one bit per id over the range they span. Ids are handed out
// counting up, so the objects of one kind made together (a pool's bullets) lie close: asking
// about an id is a bit test, and adding and removing allocate nothing once the range has grown
// to the widest it held. The range follows the ids in it and starts afresh once it is empty.
class InstanceIdSet {
public:
    bool Contains(int64_t id) const {
        const uint64_t bit = Bit(id);
        return bit < words_.size() * kBitsPerWord &&
               ((words_[bit / kBitsPerWord] >> (bit % kBitsPerWord)) & 1u) != 0;
    }
    // False when the id was there already.
    bool Insert(int64_t id);
    // False when the id was not there.
    bool Erase(int64_t id);
    void Clear();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    static constexpr uint64_t kBitsPerWord = 64;

    // Ids below the range come out past its end, as unsigned numbers.
    uint64_t Bit(int64_t id) const {
        return static_cast<uint64_t>(id) - static_cast<uint64_t>(first_);
    }
    // Widens the range to take the id.
    void Reach(int64_t id);

    std::vector<uint64_t> words_;
    int64_t first_ = 0;  // the id of the first bit, a multiple of 64
    size_t size_ = 0;
};

}  // namespace lawnkeep
