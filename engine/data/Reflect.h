#pragma once

// Reflection of the fields that template, scene and data-asset files set.
//
// Each module registers its types in one explicit function that the app calls at start-up
// (static initialisers would be dropped from static libraries). Registering again is harmless:
// the type gets the same fields again.
//
//   enum class ZombieState : int32_t { Walking = 0, Eating = 1 };
//   struct ZombieSpawnInfo { std::string zombieKey; float spawnWeight = 0.0f; };
//
//   void RegisterGameTypes() {
//       engine::ReflectEnum<ZombieState>("ZombieState",
//           {{"Walking", ZombieState::Walking}, {"Eating", ZombieState::Eating}});
//       engine::Reflect<ZombieSpawnInfo>("ZombieSpawnInfo")          // a nested record
//           .Field("zombieKey", &ZombieSpawnInfo::zombieKey)
//           .Field("spawnWeight", &ZombieSpawnInfo::spawnWeight);
//       engine::Reflect<BaseZombie>("BaseZombie")                    // a component
//           .Field("hitPoints", &BaseZombie::hitPoints)
//           .Field("state", &BaseZombie::state)                      // enum by name or value
//           .Field("head", &BaseZombie::head)                        // Handle<GameObject>
//           .Field("walkSprite", &BaseZombie::walkSprite)            // Sprite*, by asset path
//           .Property("speed", &BaseZombie::speed, &BaseZombie::SetSpeed);
//       engine::Reflect<LevelConfigSO>("LevelConfigSO")              // a data asset
//           .Field("zombies", &LevelConfigSO::zombies);              // list of records
//   }
//
// A component's "enabled" is read for every component type. A derived type can take the
// fields of a registered base with .Base<Collider2D>().

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/data/DataAsset.h"
#include "engine/data/EnumNames.h"
#include "engine/data/TypeRegistry.h"
#include "engine/data/ValueReader.h"

namespace engine {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo* info) : info_(info) {}

    // A public data member of T or of a base of T.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
        return Add(std::move(name), [member](void* object, const Json& value, ReadContext& context,
                                             const std::string& pointer) {
            T& self = *static_cast<T*>(object);
            ReadValue(value, self.*member, context, pointer);
        });
    }

    // A getter / setter pair, for state a component guards behind methods.
    template <class C, class R, class A>
    TypeBuilder& Property(std::string name, R (C::*getter)() const, void (C::*setter)(A)) {
        static_assert(std::is_base_of_v<C, T>, "the methods belong to another type");
        using Value = std::remove_cv_t<std::remove_reference_t<A>>;
        static_assert(!reading::IsHandle<Value>::value,
                      "object references resolve later; make them data members");
        return Add(std::move(name),
                   [getter, setter](void* object, const Json& value, ReadContext& context,
                                    const std::string& pointer) {
                       T& self = *static_cast<T*>(object);
                       Value read = (self.*getter)();
                       const size_t errors = context.errors().size();
                       ReadValue(value, read, context, pointer);
                       if (context.errors().size() == errors) {
                           (self.*setter)(std::move(read));
                       }
                   });
    }

    // A field read by hand, for a shape the standard readers do not cover.
    TypeBuilder& Custom(std::string name,
                        std::function<void(T& object, const Json& value, ReadContext& context,
                                           const std::string& pointer)>
                            read) {
        return Add(std::move(name),
                   [read = std::move(read)](void* object, const Json& value, ReadContext& context,
                                            const std::string& pointer) {
                       read(*static_cast<T*>(object), value, context, pointer);
                   });
    }

    // Every field registered so far for the base type B.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base of this type");
        const TypeInfo* base = TypeRegistry::Find<B>();
        if (base == nullptr) {
            Log::Error("Reflect: {0} takes the fields of {1}, which is not registered yet",
                       info_ != nullptr ? info_->name() : std::string("?"),
                       TypeRegistry::NameOf(std::type_index(typeid(B))));
            return *this;
        }
        for (const FieldInfo& field : base->fields()) {
            Add(field.name, [read = field.read](void* object, const Json& value,
                                                ReadContext& context, const std::string& pointer) {
                read(static_cast<B*>(static_cast<T*>(object)), value, context, pointer);
            });
        }
        return *this;
    }

private:
    TypeBuilder& Add(std::string name, FieldInfo::Reader read) {
        if (info_ != nullptr) {
            info_->SetField(FieldInfo{std::move(name), std::move(read)});
        }
        return *this;
    }

    TypeInfo* info_;
};

// Registers T under the name its files use and returns a builder for its fields.
template <class T>
TypeBuilder<T> Reflect(std::string name) {
    TypeKind kind = std::is_base_of_v<Component, T>   ? TypeKind::Component
                    : std::is_base_of_v<DataAsset, T> ? TypeKind::DataAsset
                                                      : TypeKind::Record;
    TypeInfo* info = TypeRegistry::Define(std::move(name), std::type_index(typeid(T)), kind);
    if (info != nullptr) {
        if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>) {
            info->SetComponentFactory(
                [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
        } else if constexpr (std::is_base_of_v<DataAsset, T> && !std::is_abstract_v<T> &&
                             std::is_default_constructible_v<T>) {
            info->SetDataAssetFactory(
                [] { return std::unique_ptr<DataAsset>(std::make_unique<T>()); });
        }
    }
    return TypeBuilder<T>(info);
}

// Names the values of an enum for files; registering again replaces the names.
template <class E>
void ReflectEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumNames<E>::typeName = std::move(name);
    EnumNames<E>::values.clear();
    for (const auto& [valueName, value] : values) {
        EnumNames<E>::values.emplace_back(std::string(valueName), static_cast<int64_t>(value));
    }
}

}  // namespace engine
