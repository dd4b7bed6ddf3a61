#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/data/ReadContext.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// Builds objects from their JSON form into a scene:
//
//   { "name": "ConeZombie", "tag": "Untagged", "layer": "Zombie", "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1] },
//     "components": [ { "type": "BaseZombie", "enabled": true, "hitPoints": 370 } ],
//     "children": [ { "name": "Head" } ] }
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
    void ReadObject(GameObject& object, const Json& json, const std::string& pointer, int depth);
    void ReadTransform(Transform& transform, const Json& json, const std::string& pointer);
    void ReadComponent(GameObject& object, const Json& json, const std::string& pointer);
    void ReadChildren(GameObject& object, const Json& json, const std::string& pointer, int depth);

    ReadContext& context_;
    Scene& scene_;
    std::vector<std::pair<GameObject*, bool>> roots_;  // with the authored active flag
};

}  // namespace engine
