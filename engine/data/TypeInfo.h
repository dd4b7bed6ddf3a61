#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/data/ReadContext.h"

namespace engine {

class Component;
class DataAsset;

enum class TypeKind {
    Record,     // a plain struct nested in other types
    Component,  // made by name from template and scene files
    DataAsset,  // a file of its own under the content root
};

// One reflected field: its JSON key and how to read a value into an object of the type.
struct FieldInfo {
    using Reader = std::function<void(void* object, const Json& value, ReadContext& context,
                                      const std::string& pointer)>;
    std::string name;
    Reader read;
};

// A registered type: its name in files, its fields in registration order, and a factory for
// components and data assets.
class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index type, TypeKind kind);

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    TypeKind kind() const { return kind_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;

    // Reads every key of a JSON object into the matching field; keys in `reserved` are the
    // caller's ("type", "enabled"). An unknown key or a non-object is an error.
    void ReadFields(void* object, const Json& json, ReadContext& context,
                    const std::string& pointer,
                    std::initializer_list<std::string_view> reserved = {}) const;

    // Null unless the type is of that kind.
    std::unique_ptr<Component> CreateComponent() const;
    std::unique_ptr<DataAsset> CreateDataAsset() const;

    // Registration (Reflect<T>): a field of the same name is replaced.
    void SetField(FieldInfo field);
    void SetComponentFactory(std::function<std::unique_ptr<Component>()> make) {
        makeComponent_ = std::move(make);
    }
    void SetDataAssetFactory(std::function<std::unique_ptr<DataAsset>()> make) {
        makeDataAsset_ = std::move(make);
    }
    void ClearFields() { fields_.clear(); }

private:
    std::string name_;
    std::type_index type_;
    TypeKind kind_;
    std::vector<FieldInfo> fields_;
    std::function<std::unique_ptr<Component>()> makeComponent_;
    std::function<std::unique_ptr<DataAsset>()> makeDataAsset_;
};

}  // namespace engine
