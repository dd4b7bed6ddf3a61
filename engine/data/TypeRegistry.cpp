/*
 * Keeps one TypeInfo per registered type, reachable by file name and by C++ type. Define creates
 * or reuses an entry and keeps both indexes in step, while the Find overloads and NameOf only read
 * them.
 */
#include "engine/data/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Registry {
    // Owns the entries; byType borrows them. The unique_ptr keeps each address fixed as the map
    // grows, and std::less<> lets a string_view be looked up without a temporary string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};

Registry& R() {
    static Registry registry;
    return registry;
}

}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = R().byName.find(name);
    return it != R().byName.end() ? it->second.get() : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto it = R().byType.find(type);
    return it != R().byType.end() ? it->second : nullptr;
}

std::string TypeRegistry::NameOf(std::type_index type) {
    if (const TypeInfo* info = Find(type)) {
        return info->name();
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // The demangler allocates with malloc, so the buffer is freed here once the name is copied;
    // free accepts null.
    std::free(demangled);
    return name;
}

TypeInfo* TypeRegistry::Define(std::string name, std::type_index type, TypeKind kind) {
    Registry& r = R();
    auto byName = r.byName.find(name);
    auto byType = r.byType.find(type);
    // Both directions are checked before anything changes, so a name has one type and a type one
    // name.
    if (byName != r.byName.end() && byName->second->type() != type) {
        Log::Error("Reflect: the name {0} already belongs to another type", name);
        return nullptr;
    }
    if (byType != r.byType.end() && byType->second->name() != name) {
        Log::Error("Reflect: {0} is already registered as {1}", name, byType->second->name());
        return nullptr;
    }
    // The checks above prove this entry is for the same type. Reusing it keeps pointers handed out
    // earlier valid.
    if (byName != r.byName.end()) {
        byName->second->ClearFields();
        return byName->second.get();
    }
    auto info = std::make_unique<TypeInfo>(name, type, kind);
    // Taken before the move below empties the unique_ptr.
    TypeInfo* defined = info.get();
    r.byName.emplace(std::move(name), std::move(info));
    r.byType.emplace(type, defined);
    return defined;
}

}  // namespace engine
