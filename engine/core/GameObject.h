#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A named node of the scene: a transform, a tag, a layer, an active flag and components.
class GameObject final : public Object {
public:
    // Made in the parent's scene, or in the active scene without a parent.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    static GameObject* Create(Scene& scene, std::string name = "GameObject");

    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        if (layer != layer_) {
            layer_ = layer;
            ++layerChangeCount_;
        }
    }
    // Goes up with every change of any object's layer: lets the physics world refile its
    // colliders only when a layer changed.
    static uint64_t LayerChangeCount() { return layerChangeCount_; }
    // Goes up with every component attached to any object: lets a cache of the objects that
    // carry no component of a kind tell that it may be out of date.
    static uint64_t AttachCount() { return attachCount_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene* scene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        Attach(std::move(component));
        return added;
    }
    // Attaches a component made elsewhere (a template reader, a clone).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* added = component.get();
        Attach(std::move(component));
        return added;
    }

    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return const_cast<Transform*>(&transform_);
        }
        for (const auto& component : components_) {
            if (auto* match = ComponentCast<T>(component.get()); match && !match->IsDestroyed()) {
                return match;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& component : components_) {
            if (auto* match = ComponentCast<T>(component.get()); match && !match->IsDestroyed()) {
                out.push_back(match);
            }
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (Transform* child : transform_.children()) {
            if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        GetComponents(out);
        for (Transform* child : transform_.children()) {
            child->gameObject()->GetComponentsInChildren(out, includeInactive);
        }
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
            if (T* found = t->gameObject()->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    // Every component but the transform, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Active objects of the running scenes only.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

protected:
    void RequestDestroy() override;

private:
    friend class Object;
    friend class Scene;
    friend class SceneManager;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    void RefreshHierarchy();
    void RefreshComponents();
    void MarkTreeDestroyed();
    void FinalizeTree();
    void EraseFinalizedComponents();
    void MoveToScene(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChangeCount_ = 0;
    static inline uint64_t attachCount_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool finalized_ = false;
    Scene* scene_ = nullptr;
    size_t sceneIndex_ = 0;  // where its scene holds it
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
