#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/data/ReadContext.h"

namespace engine {

class CloneContext;
class Component;
class GameObject;
class Scene;
class Transform;
class TypeInfo;

// Builds objects from their JSON form into a scene:
//
//   { "name": "ConeZombie", "tag": "Untagged", "layer": "Zombie", "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1] },
//     "components": [ { "type": "BaseZombie", "enabled": true, "hitPoints": 370 } ],
//     "children": [ { "name": "Head" } ] }
//
// A root may extend another template: { "base": "Prefabs/Zombies/NormalZombie", ... } starts
// from a copy of that template; then a listed child with the name of an inherited child is
// read into it (recursively, by the same rule), a component of an inherited component's type
// has only the listed fields read into it, and everything else is added.
//
// Roots stay inactive while the tree is read, so that in a running scene nothing wakes
// before every field and reference is set; Finish gives them their authored active flags.
class ObjectTreeReader {
public:
    ObjectTreeReader(ReadContext& context, Scene& scene);

    // Reads a root object and its children. Errors go to the context; the tree is kept so
    // that one pass reports every problem, and the caller drops it when the context failed.
    GameObject* ReadRoot(const Json& json, const std::string& pointer, std::string defaultName);
    // Resolves the references between objects; true when the whole tree is sound, and then
    // the roots take their authored active flags.
    bool Finish();
    // The roots read so far, in order.
    std::vector<GameObject*> roots() const;

private:
    // The template named by the root's "base", or null (an error says why when one was named).
    const GameObject* FindBase(const Json& json, const std::string& pointer);
    void CopyBase(const GameObject& base, GameObject& root);
    void CopyInto(const GameObject& from, GameObject& to, CloneContext& clones);
    GameObject* TakeInheritedChild(GameObject& parent, const std::string& name);
    Component* TakeInheritedComponent(GameObject& object, const TypeInfo& type);
    void ReadObject(GameObject& object, const Json& json, const std::string& pointer, int depth);
    void ReadTransform(Transform& transform, const Json& json, const std::string& pointer);
    void ReadComponent(GameObject& object, const Json& json, const std::string& pointer);
    void ReadComponentFields(GameObject& object, Component& component, const TypeInfo& info,
                             const Json& json, const std::string& pointer);
    void ReadChildren(GameObject& object, const Json& json, const std::string& pointer, int depth);

    ReadContext& context_;
    Scene& scene_;
    std::vector<std::pair<GameObject*, bool>> roots_;  // with the authored active flag
    // What came from a base and has not been matched by the file yet.
    std::unordered_set<const GameObject*> inheritedObjects_;
    std::unordered_set<const Component*> inheritedComponents_;
};

}  // namespace engine
