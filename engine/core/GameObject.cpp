/*
 * Creates, activates, finds and tears down scene objects. A scene owns its objects and an object
 * owns its components, so Create hands the new object to a scene before refreshing it. Active
 * state flows from parent to child through RefreshHierarchy, which caches the result in
 * activeInHierarchy_. Destruction has two stages: RequestDestroy marks the whole tree and queues
 * it, and FinalizeTree finalizes the components and sets finalized_, which the destructor reads.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {
namespace {

// Walks the running scenes in order and each scene's objects in stored order, so with duplicate
// names or tags the earliest live, active one wins. Gives null when nothing matches.
template <class Match>
GameObject* FindFirst(Match match) {
    for (Scene* scene : SceneManager::RunningScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->IsDestroyed() && object->activeInHierarchy() && match(*object)) {
                return object.get();
            }
        }
    }
    return nullptr;
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    transform_.gameObject_ = this;
}

GameObject::~GameObject() {
    // Sweeps delete whole trees at once; only a lone deletion needs to unhook itself.
    if (!finalized_) {
        transform_.Detach();
        transform_.OrphanChildren();
    }
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene& scene = parent != nullptr && parent->gameObject()->scene() != nullptr
                       ? *parent->gameObject()->scene()
                       : SceneManager::GetActiveScene();
    auto created = std::make_unique<GameObject>(std::move(name));
    GameObject* object = created.get();
    if (parent != nullptr) {
        object->transform_.SetParent(parent, false);
    }
    scene.Adopt(std::move(created));
    // activeInHierarchy_ starts out true, so this call is what switches off an object made under
    // an inactive parent.
    object->RefreshHierarchy();
    return object;
}

GameObject* GameObject::Create(Scene& scene, std::string name) {
    auto created = std::make_unique<GameObject>(std::move(name));
    GameObject* object = created.get();
    scene.Adopt(std::move(created));
    object->RefreshHierarchy();
    return object;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ != active) {
        activeSelf_ = active;
        RefreshHierarchy();
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* added = component.get();
    // The owner is set and the component stored before the callbacks run, so OnAttached and
    // Refresh can already reach the object and its other components.
    added->gameObject_ = this;
    components_.push_back(std::move(component));
    ++attachCount_;
    added->OnAttached();
    added->Refresh();
}

void GameObject::RefreshHierarchy() {
    const Transform* parent = transform_.parent();
    const bool active = activeSelf_ && !IsDestroyed() &&
                        (parent == nullptr || parent->gameObject()->activeInHierarchy_);
    // Coroutines stop on the change from active to inactive, before the components refresh; a
    // refresh that leaves the object inactive doesn't stop them again.
    const bool deactivating = activeInHierarchy_ && !active;
    activeInHierarchy_ = active;
    if (deactivating) {
        for (const auto& component : components_) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
                behaviour->StopAllCoroutines();
            }
        }
    }
    RefreshComponents();
    // Children may be re-parented by a callback; walk a stable copy only when needed.
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
        transform_.children_[i]->gameObject()->RefreshHierarchy();
    }
}

void GameObject::RefreshComponents() {
    // Indexed, with the size read again on each pass: if a Refresh attaches a component,
    // components_ may reallocate, which would break an iterator, and the newcomer gets its turn
    // too.
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->Refresh();
    }
}

void GameObject::RequestDestroy() {
    MarkTreeDestroyed();
    SceneManager::QueueDestroy(this);
}

void GameObject::MarkTreeDestroyed() {
    // A second request for the same object ends here, so its components don't get
    // OnDestroyRequested twice.
    if (IsDestroyed()) {
        return;
    }
    MarkDestroyed();
    transform_.SettleOwnPose();  // while its poser can still reach it
    transform_.MarkDestroyed();
    if (transform_.isUi()) {
        Transform::NoteUiChanged(&transform_);
    }
    for (const auto& component : components_) {
        if (!component->IsDestroyed()) {
            component->MarkDestroyed();
            component->OnDestroyRequested();
        }
    }
    for (Transform* child : transform_.children_) {
        child->gameObject()->MarkTreeDestroyed();
    }
}

// Finalizes an object's own components before those of its children. The flag makes repeat visits
// harmless, as when a child is reached both by itself and through its parent.
void GameObject::FinalizeTree() {
    if (finalized_) {
        return;
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->Finalize();
    }
    finalized_ = true;
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
        transform_.children_[i]->gameObject()->FinalizeTree();
    }
}

void GameObject::EraseFinalizedComponents() {
    std::erase_if(components_, [](const auto& component) { return component->finalized_; });
}

void GameObject::MoveToScene(Scene* scene) {
    if (scene_ != nullptr && scene_ != scene) {
        // Release gives back ownership, so self keeps the object alive between the two scenes.
        // Scenes hold children separately from the transform tree, which is why the loop below
        // moves each one in turn.
        std::unique_ptr<GameObject> self = scene_->Release(this);
        scene->Adopt(std::move(self));
    }
    for (Transform* child : transform_.children_) {
        child->gameObject()->MoveToScene(scene);
    }
}

GameObject* GameObject::Find(const std::string& name) {
    return FindFirst([&](const GameObject& o) { return o.name_ == name; });
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return FindFirst([&](const GameObject& o) { return o.tag_ == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> found;
    for (Scene* scene : SceneManager::RunningScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->IsDestroyed() && object->activeInHierarchy() && object->tag_ == tag) {
                found.push_back(object.get());
            }
        }
    }
    return found;
}

}  // namespace engine
