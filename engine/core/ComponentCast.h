#pragma once

#include <cstddef>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Component.h"

namespace engine {

// dynamic_cast<T*> of a component, with the answer kept per concrete type. A component is always
// a complete object, so its concrete type alone decides whether it is a T and where the T lies
// within it; the compiler's cast instead walks the class tree and compares type names on every
// call, which the component look-ups of every frame pay many times over. The first cast of each
// concrete type to T is a real dynamic_cast; later ones are a table look-up and an offset.
template <class T>
T* ComponentCast(Component* component) {
    if (component == nullptr) {
        return nullptr;
    }
    constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
    // Components live on the frame thread. Never freed: objects torn down as the process ends
    // still look their components up.
    static auto& offsets = *new std::unordered_map<const std::type_info*, std::ptrdiff_t>();
    const std::type_info* concrete = &typeid(*component);
    char* base = reinterpret_cast<char*>(component);
    if (auto known = offsets.find(concrete); known != offsets.end()) {
        return known->second == kNotA ? nullptr : reinterpret_cast<T*>(base + known->second);
    }
    T* cast = dynamic_cast<T*>(component);
    offsets.emplace(concrete, cast != nullptr ? reinterpret_cast<char*>(cast) - base : kNotA);
    return cast;
}

}  // namespace engine
