#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/AssetStore.h"
#include "engine/data/EnumNames.h"
#include "engine/data/ReadContext.h"

namespace engine {

// How each field type is written in files. A wrong value is one error at its pointer and
// leaves the field as it was.
//   bool true | int32 3 | float 1.5 | string "text"
//   enum "Playing" or 2 | Vector2 [x, y] or {"x":, "y":} | Vector3 [x, y, z] (z may be left out)
//   Color [r, g, b, a] (a may be left out), {"r":...} or "#RRGGBB" / "#RRGGBBAA"
//   LayerMask ["Zombie", "Plant"] or a bit mask integer
//   AnimationCurve [{"time":, "value":, "inTangent":, "outTangent":}, [t, v], ...]
//       or {"keys": [...]}; keys without tangents get smooth ones
//   std::vector<T> [ ... ] | a reflected record {"field": ...}
//   Handle<GameObject> / Handle<T> "Head/Eye" (an object of the same tree, relative to the
//       holder), {"asset": "Prefabs/Zombies/ConeZombie"} (a template), or null
//   T* of an asset type (Sprite*, AudioClip*, LevelConfigSO*, GameObject* for a template)
//       "path/without/extension" or null
namespace reading {

bool Bool(const Json& json, bool& out, ReadContext& context, const std::string& pointer);
bool Int32(const Json& json, int32_t& out, ReadContext& context, const std::string& pointer);
bool Float(const Json& json, float& out, ReadContext& context, const std::string& pointer);
bool Double(const Json& json, double& out, ReadContext& context, const std::string& pointer);
bool String(const Json& json, std::string& out, ReadContext& context, const std::string& pointer);
bool Vec2(const Json& json, Vector2& out, ReadContext& context, const std::string& pointer);
bool Vec3(const Json& json, Vector3& out, ReadContext& context, const std::string& pointer);
bool Colour(const Json& json, Color& out, ReadContext& context, const std::string& pointer);
bool Mask(const Json& json, LayerMask& out, ReadContext& context, const std::string& pointer);
// A layer by name or number.
bool Layer(const Json& json, int& out, ReadContext& context, const std::string& pointer);
bool Curve(const Json& json, AnimationCurve& out, ReadContext& context, const std::string& pointer);
bool Enum(const Json& json, const std::string& typeName,
          const std::vector<std::pair<std::string, int64_t>>& values, int64_t& out,
          ReadContext& context, const std::string& pointer);
bool Record(const Json& json, void* object, std::type_index type, ReadContext& context,
            const std::string& pointer);
// A template reference {"asset": path}, or an in-tree path deferred to the end of the tree.
// `wanted` names the component a target must carry (empty for a plain object).
bool ObjectReference(const Json& json, const std::string& wanted, ReadContext& context,
                     const std::string& pointer, const ReadContext::Assign& assign);
// The path of an asset reference; false for null (and for errors, which are reported).
bool AssetPath(const Json& json, std::string& out, bool& isNull, ReadContext& context,
               const std::string& pointer);
void MissingAsset(const std::string& typeName, const std::string& path, ReadContext& context,
                  const std::string& pointer);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

}  // namespace reading

template <class T>
void ReadValue(const Json& json, T& out, ReadContext& context, const std::string& pointer) {
    if constexpr (std::is_same_v<T, bool>) {
        reading::Bool(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        reading::Int32(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, float>) {
        reading::Float(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, double>) {
        reading::Double(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, std::string>) {
        reading::String(json, out, context, pointer);
    } else if constexpr (std::is_enum_v<T>) {
        int64_t value = 0;
        if (reading::Enum(json, EnumNames<T>::typeName, EnumNames<T>::values, value, context,
                          pointer)) {
            out = static_cast<T>(value);
        }
    } else if constexpr (std::is_same_v<T, Vector2>) {
        reading::Vec2(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        reading::Vec3(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, Color>) {
        reading::Colour(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        reading::Mask(json, out, context, pointer);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        reading::Curve(json, out, context, pointer);
    } else if constexpr (reading::IsVector<T>::value) {
        if (!json.is_array()) {
            context.Error(pointer, "expected a list");
            return;
        }
        T list(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            ReadValue(json[i], list[i], context, ReadContext::Child(pointer, i));
        }
        out = std::move(list);
    } else if constexpr (reading::IsHandle<T>::value) {
        using Target = typename reading::IsHandle<T>::Target;
        static_assert(std::is_base_of_v<Object, Target>, "handles point at scene objects");
        if (json.is_null()) {
            out = nullptr;
            return;
        }
        std::string wanted;
        if constexpr (!std::is_same_v<Target, GameObject>) {
            wanted = AssetStore::TypeName(std::type_index(typeid(Target)));
        }
        T* field = &out;
        reading::ObjectReference(json, wanted, context, pointer, [field](GameObject* target) {
            if constexpr (std::is_same_v<Target, GameObject>) {
                *field = target;
            } else {
                *field = target->GetComponent<Target>();
            }
            return field->Get() != nullptr;
        });
    } else if constexpr (std::is_pointer_v<T>) {
        using Target = std::remove_cv_t<std::remove_pointer_t<T>>;
        static_assert(std::is_same_v<Target, GameObject> || !std::is_base_of_v<Object, Target>,
                      "a pointer field names an asset; refer to scene objects with Handle<T>");
        std::string path;
        bool isNull = false;
        if (!reading::AssetPath(json, path, isNull, context, pointer)) {
            if (isNull) {
                out = nullptr;
            }
            return;
        }
        Target* asset = context.store() != nullptr ? context.store()->Load<Target>(path) : nullptr;
        if (asset == nullptr) {
            reading::MissingAsset(AssetStore::TypeName(std::type_index(typeid(Target))), path,
                                  context, pointer);
            return;
        }
        out = asset;
    } else {
        static_assert(std::is_class_v<T>, "no reader for this field type");
        reading::Record(json, &out, std::type_index(typeid(T)), context, pointer);
    }
}

}  // namespace engine
