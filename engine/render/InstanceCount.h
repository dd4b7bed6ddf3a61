#pragma once

#include <cstddef>

namespace engine {

// Counts the objects of a kind that exist, as a member of each: the list of the enabled ones
// can then be given room for all of them, asleep ones included, before play.
template <class Kind>
class InstanceCount {
public:
    InstanceCount() { ++Count(); }
    InstanceCount(const InstanceCount& /*other*/) { ++Count(); }
    InstanceCount& operator=(const InstanceCount& /*other*/) { return *this; }
    ~InstanceCount() { --Count(); }

    static std::size_t& Count() {
        static std::size_t count = 0;
        return count;
    }
};

}  // namespace engine
