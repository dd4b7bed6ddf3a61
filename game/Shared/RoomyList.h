#pragma once

#include <cstddef>
#include <vector>

namespace lawnkeep {

// Run-time list of a component that a clone starts empty, as NotCopied does, but with room for
// `Room` entries made with it: clones are made before play (prepared plants, pooled objects),
// so the first entries of a clone's life in play take no allocation.
template <class T, std::size_t Room>
class RoomyList {
public:
    RoomyList() { items_.reserve(Room); }
    RoomyList(const RoomyList& /*other*/) : RoomyList() {}
    RoomyList& operator=(const RoomyList& /*other*/) { return *this; }

    std::vector<T>& operator*() { return items_; }
    const std::vector<T>& operator*() const { return items_; }
    std::vector<T>* operator->() { return &items_; }
    const std::vector<T>* operator->() const { return &items_; }

private:
    std::vector<T> items_;
};

}  // namespace lawnkeep
