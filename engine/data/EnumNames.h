#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The names of an enum's values, for files that write enums by name ("Playing") or value (2).
// Filled by ReflectEnum<E>; an enum without names reads from integers only.
template <class E>
struct EnumNames {
    static inline std::string typeName;
    static inline std::vector<std::pair<std::string, int64_t>> values;
};

}  // namespace engine
