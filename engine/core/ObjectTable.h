#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;

// Slots of live objects, each with a generation so that a handle to a destroyed object can
// tell at once, and a slot can be reused without old handles seeing the new tenant.
class ObjectTable {
public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    static uint32_t Acquire(Object* object, uint32_t& generation);
    static void Expire(uint32_t slot);   // handles empty; memory still owned elsewhere
    static void Release(uint32_t slot);  // the object is gone; the slot may be reused
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        if (slot == 0 || slot >= size_ || data_[slot].generation != generation) {
            return nullptr;
        }
        return data_[slot].object;
    }

private:
    static std::vector<Slot>& Slots();

    // Where Slots() keeps them, for Resolve: every handle reads through here, many times a
    // frame, and these need no first-use check. Zero until the first object is made.
    static inline const Slot* data_ = nullptr;
    static inline size_t size_ = 0;
};

}  // namespace engine
