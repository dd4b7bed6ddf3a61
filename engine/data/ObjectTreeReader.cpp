/*
 * Builds trees of game objects in a scene from JSON, optionally starting from a copy of a base
 * tree. ReadRoot makes an inactive root, copies the base into it and then lays the file's own keys
 * over the copies; the two inherited sets remember which copies no entry has claimed yet. Mistakes
 * are reported to the shared context and reading goes on, so one pass can report several. Finish
 * must come after the last ReadRoot: it resolves references across all the roots and only then
 * gives them their active states.
 */
#include "engine/data/ObjectTreeReader.h"

#include <typeindex>

#include "engine/core/CloneContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/data/ValueReader.h"

namespace engine {
namespace {

// Deeper trees than this are a mistake in the file, and would exhaust the stack.
constexpr int kMaxDepth = 64;

// Calling find before the is_object test is fine, as the library returns end() for anything that
// is not an object.
std::string NameOf(const Json& json, std::string fallback) {
    auto name = json.find("name");
    return json.is_object() && name != json.end() && name->is_string() ? name->get<std::string>()
                                                                       : std::move(fallback);
}

}  // namespace

ObjectTreeReader::ObjectTreeReader(ReadContext& context, Scene& scene)
    : context_(context), scene_(scene) {}

GameObject* ObjectTreeReader::ReadRoot(const Json& json, const std::string& pointer,
                                       std::string defaultName) {
    GameObject* root = GameObject::Create(scene_, NameOf(json, std::move(defaultName)));
    // The root stays inactive until Finish, so components attached during reading do not wake
    // before their fields and references are set.
    root->SetActive(false);
    // The second value is the state Finish will apply: true at first, then the base's own state if
    // there is one, then the file's "active" key.
    roots_.emplace_back(root, true);
    if (const GameObject* base = FindBase(json, pointer)) {
        roots_.back().second = base->activeSelf();
        CopyBase(*base, *root);
    }
    ReadObject(*root, json, pointer, 0);
    return root;
}

// Null means either that there is no "base" key or that it could not be used, in which case the
// error is already reported. ReadRoot carries on without a base in both cases, so mistakes in the
// rest of the file are still found.
const GameObject* ObjectTreeReader::FindBase(const Json& json, const std::string& pointer) {
    auto base = json.is_object() ? json.find("base") : json.end();
    if (!json.is_object() || base == json.end()) {
        return nullptr;
    }
    const std::string at = ReadContext::Child(pointer, "base");
    std::string path;
    if (!reading::String(*base, path, context_, at)) {
        return nullptr;
    }
    if (context_.store() == nullptr) {
        context_.Error(at, fmt::format("no asset store to find the base \"{0}\" in", path));
        return nullptr;
    }
    std::string why;
    const GameObject* found = context_.store()->LoadBase(path, why);
    if (found == nullptr) {
        context_.Error(at, fmt::format("cannot extend \"{0}\": {1}", path, why));
    }
    return found;
}

// Like cloning the base, but into this tree's objects, so that the file's own keys land on
// the copies. References inside the base are pointed at the copies.
void ObjectTreeReader::CopyBase(const GameObject& base, GameObject& root) {
    CloneContext clones;
    CopyInto(base, root, clones);
    // Remapping waits until the whole tree is copied, since a component may refer to an object
    // that comes later in it.
    clones.Remap();
}

void ObjectTreeReader::CopyInto(const GameObject& from, GameObject& to, CloneContext& clones) {
    // The name is not copied here: the root keeps the name ReadRoot gave it, and children get
    // theirs when they are created below.
    to.SetTag(from.tag());
    to.SetLayer(from.layer());
    Transform& transform = *to.transform();
    transform.SetLocalPosition(from.transform()->localPosition());
    transform.SetLocalRotation(from.transform()->localRotation());
    transform.SetLocalScale(from.transform()->localScale());
    clones.Map(from, to);
    clones.Map(*from.transform(), transform);
    for (const auto& component : from.components()) {
        if (component->IsDestroyed()) {
            continue;
        }
        std::unique_ptr<Component> copy = component->Clone();
        clones.Map(*component, *copy);
        // The address is noted before ownership moves to the object, so that ReadComponent can
        // later find this copy and change it instead of adding another.
        inheritedComponents_.insert(copy.get());
        // The root is inactive, so attaching wakes nothing yet.
        to.AddComponent(std::move(copy));
    }
    for (Transform* child : from.transform()->children()) {
        GameObject* copy = GameObject::Create(scene_, child->gameObject()->name());
        copy->transform()->SetParent(&transform, false);
        copy->SetActive(child->gameObject()->activeSelf());
        inheritedObjects_.insert(copy);
        CopyInto(*child->gameObject(), *copy, clones);
    }
}

// Erasing from the set is the claim, so a copy is handed out once. If the base has two children
// named "Leaf", the first two "Leaf" entries of the file take them in order and a third gets null,
// which makes ReadChildren create a new object. Children added by the file itself are not in the
// set and are passed over.
GameObject* ObjectTreeReader::TakeInheritedChild(GameObject& parent, const std::string& name) {
    for (Transform* child : parent.transform()->children()) {
        GameObject* object = child->gameObject();
        if (object->name() == name && inheritedObjects_.erase(object) != 0) {
            return object;
        }
    }
    return nullptr;
}

Component* ObjectTreeReader::TakeInheritedComponent(GameObject& object, const TypeInfo& type) {
    for (const auto& component : object.components()) {
        Component* held = component.get();
        // Compares the exact runtime type: a component of a derived class does not answer to its
        // parent's type name. As with children, erasing makes a second entry of the same type add
        // a new component.
        if (std::type_index(typeid(*held)) == type.type() &&
            inheritedComponents_.erase(held) != 0) {
            return held;
        }
    }
    return nullptr;
}

void ObjectTreeReader::ReadObject(GameObject& object, const Json& json, const std::string& pointer,
                                  int depth) {
    if (!json.is_object()) {
        context_.Error(pointer, "expected an object");
        return;
    }
    // ReadChildren sets the parent before it reads a child, so having no parent marks the root.
    const bool isRoot = object.transform()->parent() == nullptr;
    for (const auto& [key, value] : json.items()) {
        const std::string at = ReadContext::Child(pointer, key);
        if (key == "name") {
            // The name was already used to create or match the object; it is read again only so
            // that a value of the wrong type is reported.
            std::string name;
            reading::String(value, name, context_, at);
        } else if (key == "tag") {
            std::string tag;
            if (reading::String(value, tag, context_, at)) {
                object.SetTag(std::move(tag));
            }
        } else if (key == "layer") {
            int layer = 0;
            if (reading::Layer(value, layer, context_, at)) {
                object.SetLayer(layer);
            }
        } else if (key == "active") {
            bool active = true;
            if (reading::Bool(value, active, context_, at)) {
                if (isRoot) {
                    // The last entry belongs to the tree being read, because ReadRoot adds it
                    // before calling ReadObject. Setting the root active right here would wake
                    // components too early.
                    roots_.back().second = active;
                } else {
                    object.SetActive(active);
                }
            }
        } else if (key == "transform") {
            ReadTransform(*object.transform(), value, at);
        } else if (key == "components") {
            if (!value.is_array()) {
                context_.Error(at, "expected a list of components");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                ReadComponent(object, value[i], ReadContext::Child(at, i));
            }
        } else if (key == "children") {
            ReadChildren(object, value, at, depth);
        } else if (key == "base" && !isRoot) {
            // A root's "base" passes both this test and the next in silence, since FindBase has
            // already dealt with it.
            context_.Error(at, "only a root object can extend a base template");
        } else if (key != "base") {
            context_.Error(at, fmt::format("unknown key \"{0}\" of an object", key));
        }
    }
}

// Keys that are absent leave the transform as it is, so a file can move an inherited object and
// keep its rotation and scale.
void ObjectTreeReader::ReadTransform(Transform& transform, const Json& json,
                                     const std::string& pointer) {
    if (!json.is_object()) {
        context_.Error(pointer, "expected an object");
        return;
    }
    for (const auto& [key, value] : json.items()) {
        const std::string at = ReadContext::Child(pointer, key);
        if (key == "position") {
            Vector3 position = transform.localPosition();
            if (reading::Vec3(value, position, context_, at)) {
                transform.SetLocalPosition(position);
            }
        } else if (key == "rotation") {
            float rotation = 0.0f;
            if (reading::Float(value, rotation, context_, at)) {
                transform.SetLocalRotation(rotation);
            }
        } else if (key == "scale") {
            Vector3 scale = transform.localScale();
            if (reading::Vec3(value, scale, context_, at)) {
                // With two numbers z ends up as 1 whatever it was: [4, 4] over an inherited scale
                // of (2, 2, 3) gives a z of 1.
                if (value.is_array() && value.size() == 2) {
                    scale.z = 1.0f;  // a 2D scale leaves depth alone
                }
                transform.SetLocalScale(scale);
            }
        } else {
            context_.Error(at, fmt::format("unknown field \"{0}\" of Transform", key));
        }
    }
}

void ObjectTreeReader::ReadComponent(GameObject& object, const Json& json,
                                     const std::string& pointer) {
    if (!json.is_object()) {
        context_.Error(pointer, "expected a component object");
        return;
    }
    auto type = json.find("type");
    if (type == json.end() || !type->is_string()) {
        context_.Error(pointer, "a component needs a \"type\" name");
        return;
    }
    const std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    // An unclaimed copy from the base is changed in place, keeping the inherited values of fields
    // the entry does not mention.
    if (Component* inherited = info != nullptr ? TakeInheritedComponent(object, *info) : nullptr) {
        ReadComponentFields(object, *inherited, *info, json, pointer);
        return;
    }
    std::unique_ptr<Component> component =
        info != nullptr ? info->CreateComponent() : std::unique_ptr<Component>();
    // Covers both an unregistered name and a type that yields no component. Past this point `info`
    // cannot be null.
    if (component == nullptr) {
        context_.Error(ReadContext::Child(pointer, "type"),
                       fmt::format("unknown component type \"{0}\"", typeName));
        return;
    }
    // The fields are filled in before the component is attached, while this function still owns
    // it.
    ReadComponentFields(object, *component, *info, json, pointer);
    // The object is inactive here, so attaching wakes nothing yet.
    object.AddComponent(std::move(component));
}

void ObjectTreeReader::ReadComponentFields(GameObject& object, Component& component,
                                           const TypeInfo& info, const Json& json,
                                           const std::string& pointer) {
    // "enabled" belongs to every component rather than to the type's own fields, so it is read
    // here and named with "type" in the list given to ReadFields.
    if (auto enabled = json.find("enabled"); enabled != json.end()) {
        bool value = true;
        if (reading::Bool(*enabled, value, context_, ReadContext::Child(pointer, "enabled"))) {
            component.SetEnabled(value);
        }
    }
    // The context knows the owning object only while these fields are read; clearing it afterwards
    // keeps it from being tied to a later component.
    context_.SetHolder(&object);
    info.ReadFields(&component, json, context_, pointer, {"type", "enabled"});
    context_.SetHolder(nullptr);
}

void ObjectTreeReader::ReadChildren(GameObject& object, const Json& json,
                                    const std::string& pointer, int depth) {
    if (!json.is_array()) {
        context_.Error(pointer, "expected a list of objects");
        return;
    }
    // The root has depth 0, so objects down to depth 64 are made and a list of children on one of
    // those is refused before any is created.
    if (depth + 1 > kMaxDepth) {
        context_.Error(pointer, fmt::format("objects nested deeper than {0}", kMaxDepth));
        return;
    }
    for (size_t i = 0; i < json.size(); ++i) {
        // An entry without a name counts as "GameObject", so it can also claim an inherited child
        // of that name.
        const std::string name = NameOf(json[i], "GameObject");
        GameObject* child = TakeInheritedChild(object, name);
        if (child == nullptr) {
            child = GameObject::Create(scene_, name);
            child->transform()->SetParent(object.transform(), false);
        }
        ReadObject(*child, json[i], ReadContext::Child(pointer, i), depth + 1);
    }
}

bool ObjectTreeReader::Finish() {
    // References are resolved once all the trees exist, so one root may point into another. After
    // any error the function returns before activating anything, and the roots stay in the scene,
    // inactive.
    context_.ResolveReferences(roots());
    if (context_.failed()) {
        return false;
    }
    // Activation is a separate last step, so whatever wakes in the first root finds the references
    // of the later roots already resolved.
    for (auto [root, active] : roots_) {
        root->SetActive(active);
    }
    return true;
}

std::vector<GameObject*> ObjectTreeReader::roots() const {
    std::vector<GameObject*> roots;
    for (const auto& entry : roots_) {
        roots.push_back(entry.first);
    }
    return roots;
}

}  // namespace engine
