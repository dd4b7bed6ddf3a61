#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine {

namespace detail {

// What one concrete type's cast to T comes to: an offset within the object, or "not a T".
struct CastSlot {
    const std::type_info* concrete = nullptr;
    std::ptrdiff_t offset = 0;
};

constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();

// A small direct-mapped table per T in front of the full map: a look-up that hits costs a
// multiply and a compare, where the map's hashing and bucket walk cost dozens of instructions
// on every component of every GetComponent.
template <class T>
struct CastCache {
    static constexpr int kBits = 6;
    static inline CastSlot slots[1 << kBits];

    static CastSlot& SlotFor(const std::type_info* concrete) {
        auto key = reinterpret_cast<std::uintptr_t>(concrete);
        return slots[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    }
};

// The slow way, learned once per concrete type: the table keeps every answer, so a type that
// loses its slot to another is found again without a dynamic_cast. It is a sorted list in static
// storage with room for more types than the game has, so that a type first met in the middle of
// play (a pooled object woken) is learned without an allocation; past that room an answer is
// worked out every time rather than kept.
template <class T>
std::ptrdiff_t LearnOffset(Component* component, const std::type_info* concrete) {
    constexpr std::size_t kTypesRoom = 256;
    // Components live on the frame thread. Nothing to destroy: objects torn down as the process
    // ends still look their components up.
    static CastSlot offsets[kTypesRoom];
    static std::size_t count = 0;
    CastSlot* const end = offsets + count;
    CastSlot* const at = std::lower_bound(
        offsets, end, concrete, [](const CastSlot& slot, const std::type_info* key) {
            return std::less<const std::type_info*>()(slot.concrete, key);
        });
    if (at != end && at->concrete == concrete) {
        return at->offset;
    }
    T* cast = dynamic_cast<T*>(component);
    char* base = reinterpret_cast<char*>(component);
    std::ptrdiff_t offset = cast != nullptr ? reinterpret_cast<char*>(cast) - base : kNotA;
    if (count < kTypesRoom) {
        std::copy_backward(at, end, end + 1);
        *at = CastSlot{concrete, offset};
        ++count;
    }
    return offset;
}

}  // namespace detail

// dynamic_cast<T*> of a component, with the answer kept per concrete type. A component is always
// a complete object, so its concrete type alone decides whether it is a T and where the T lies
// within it; the compiler's cast instead walks the class tree and compares type names on every
// call, which the component look-ups of every frame pay many times over.
template <class T>
T* ComponentCast(Component* component) {
    if (component == nullptr) {
        return nullptr;
    }
    const std::type_info* concrete = &typeid(*component);
    detail::CastSlot& slot = detail::CastCache<T>::SlotFor(concrete);
    if (slot.concrete != concrete) {
        slot.offset = detail::LearnOffset<T>(component, concrete);
        slot.concrete = concrete;
    }
    return slot.offset == detail::kNotA
               ? nullptr
               : reinterpret_cast<T*>(reinterpret_cast<char*>(component) + slot.offset);
}

}  // namespace engine
