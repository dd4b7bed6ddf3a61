/*
 * Holds the field table of a registered type and uses it to fill an object from JSON. ReadFields
 * looks up each key with FindField and hands the value to that field's reader, which reports its
 * own errors to the context. Registration has to fill the table through SetField first.
 */
#include "engine/data/TypeInfo.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/data/DataAsset.h"

namespace engine {

TypeInfo::TypeInfo(std::string name, std::type_index type, TypeKind kind)
    : name_(std::move(name)), type_(type), kind_(kind) {}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // The result points into the vector, so adding or clearing fields may invalidate it.
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const FieldInfo& field) { return field.name == name; });
    return it != fields_.end() ? &*it : nullptr;
}

void TypeInfo::SetField(FieldInfo field) {
    // Replacing in place keeps the field's position and lets a derived type override a field it
    // took from a base.
    for (FieldInfo& existing : fields_) {
        if (existing.name == field.name) {
            existing = std::move(field);
            return;
        }
    }
    fields_.push_back(std::move(field));
}

void TypeInfo::ReadFields(void* object, const Json& json, ReadContext& context,
                          const std::string& pointer,
                          std::initializer_list<std::string_view> reserved) const {
    // Readers cast the void pointer straight back to the registered type, so `object` must have
    // been converted from exactly that type.
    if (!json.is_object()) {
        context.Error(pointer, fmt::format("expected an object for {0}", name_));
        return;
    }
    for (const auto& [key, value] : json.items()) {
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) {
            continue;
        }
        const std::string at = ReadContext::Child(pointer, key);
        if (const FieldInfo* field = FindField(key)) {
            field->read(object, value, context, at);
        } else {
            // Reading goes on after an error, and fields absent from the JSON keep their present
            // values.
            context.Error(at, fmt::format("unknown field \"{0}\" of {1}", key, name_));
        }
    }
}

std::unique_ptr<Component> TypeInfo::CreateComponent() const {
    // Calling an empty std::function throws, hence the test.
    return makeComponent_ ? makeComponent_() : nullptr;
}

std::unique_ptr<DataAsset> TypeInfo::CreateDataAsset() const {
    return makeDataAsset_ ? makeDataAsset_() : nullptr;
}

}  // namespace engine
