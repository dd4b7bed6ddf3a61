#pragma once

#include <string>
#include <string_view>
#include <typeindex>

#include "engine/data/TypeInfo.h"

namespace engine {

// Every reflected type of the run, by file name and by C++ type. Filled by the modules'
// explicit Register...Types() calls through Reflect<T> (see Reflect.h).
class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registered name of a type, or its C++ name when it has none (for messages).
    static std::string NameOf(std::type_index type);

    // The entry for a type, made on first use and emptied on a repeated registration so that
    // registering twice gives the same fields. Null when the name belongs to another type.
    static TypeInfo* Define(std::string name, std::type_index type, TypeKind kind);
};

}  // namespace engine
