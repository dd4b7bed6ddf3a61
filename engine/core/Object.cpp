/*
 * Gives engine objects their identity and copies whole object trees. Construction takes an
 * instance id and a slot in ObjectTable, and the destructor hands the slot back; MarkDestroyed
 * empties the handles earlier, while the memory still exists. The Instantiate overloads differ
 * only in what they pass to InstantiateAt, which has CopyTree build a detached copy, remaps its
 * references, places it and lets a scene adopt it object by object.
 */
#include "engine/core/Object.h"

#include "engine/core/CloneContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Vector3.h"

namespace engine {
namespace {

int64_t NextInstanceId() {
    static int64_t next = 0;
    return ++next;
}

// Copies the object and its descendants without attaching anything yet.
std::unique_ptr<GameObject> CopyTree(const GameObject& original, CloneContext& context,
                                     std::vector<std::unique_ptr<GameObject>>& descendants) {
    auto copy = std::make_unique<GameObject>(original.name());
    copy->SetTag(original.tag());
    copy->SetLayer(original.layer());
    copy->transform()->SetLocalPosition(original.transform()->localPosition());
    copy->transform()->SetLocalRotation(original.transform()->localRotation());
    copy->transform()->SetLocalScale(original.transform()->localScale());
    // Object, transform and (below) components are all mapped, so that Remap can later find the
    // copy of each.
    context.Map(original, *copy);
    context.Map(*original.transform(), *copy->transform());
    for (const auto& component : original.components()) {
        if (component->IsDestroyed()) {
            continue;
        }
        std::unique_ptr<Component> cloned = component->Clone();
        context.Map(*component, *cloned);
        copy->AddComponent(std::move(cloned));
    }
    if (!original.activeSelf()) {
        copy->SetActive(false);
    }
    // Depth first, so a child lands in the list after its own descendants: for a root with
    // children A and B, where A holds A1, the order is A1, A, B.
    for (Transform* child : original.transform()->children()) {
        std::unique_ptr<GameObject> childCopy =
            CopyTree(*child->gameObject(), context, descendants);
        childCopy->transform()->SetParent(copy->transform(), false);
        descendants.push_back(std::move(childCopy));
    }
    return copy;
}

}  // namespace

Object::Object() : instanceId_(NextInstanceId()) {
    slot_ = ObjectTable::Acquire(this, generation_);
}

// Ignores the source: delegating gives the copy a fresh id, a fresh slot and a clear destroyed
// flag.
Object::Object(const Object& /*other*/) : Object() {}

// After MarkDestroyed the slot is already expired, and Release then only frees it for reuse.
Object::~Object() {
    ObjectTable::Release(slot_);
}

void Object::MarkDestroyed() {
    destroyed_ = true;
    ObjectTable::Expire(slot_);
}

void Object::Destroy(Object* object) {
    if (object != nullptr && !object->destroyed_) {
        object->RequestDestroy();
    }
}

GameObject* Object::Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateAt(original, parent, nullptr);
}

GameObject* Object::Instantiate(const GameObject& original, const Vector3& position,
                                Transform* parent) {
    return InstantiateAt(original, parent, &position);
}

GameObject* Object::Instantiate(const GameObject& original, Scene& scene) {
    return InstantiateAt(original, nullptr, nullptr, &scene);
}

GameObject* Object::InstantiateAt(const GameObject& original, Transform* parent,
                                  const Vector3* position, Scene* into) {
    // An explicit scene wins, then the parent's; a parent that is in no scene falls back to the
    // active one.
    Scene& scene = into != nullptr ? *into
                   : parent != nullptr && parent->gameObject()->scene() != nullptr
                       ? *parent->gameObject()->scene()
                       : SceneManager::GetActiveScene();
    // The copies are built detached and inert, then handed to the scene, which wakes them.
    std::vector<std::unique_ptr<GameObject>> descendants;
    std::unique_ptr<GameObject> root;
    {
        CloneContext context;
        root = CopyTree(original, context, descendants);
        // Waits for the whole tree, since a component may refer to an object copied later in the
        // walk.
        context.Remap();
    }
    root->SetName(original.name() + "(Clone)");
    GameObject* copy = root.get();
    if (parent != nullptr) {
        copy->transform()->SetParent(parent, false);
    }
    if (position != nullptr) {
        copy->transform()->SetPosition(*position);
    }
    scene.Adopt(std::move(root));
    for (auto& descendant : descendants) {
        scene.Adopt(std::move(descendant));
    }
    // Comes last, when each object of the tree has its scene.
    copy->RefreshHierarchy();
    return copy;
}

}  // namespace engine
