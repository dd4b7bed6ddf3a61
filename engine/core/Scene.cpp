#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

Scene::Scene(std::string name, bool running, Order order)
    : name_(std::move(name)), running_(running), order_(order) {}

Scene::~Scene() {
    SceneManager::ForgetQueuedDestroys(*this);
    // Deleting the objects in any order: unhook the hierarchy first.
    for (const auto& object : objects_) {
        object->finalized_ = true;
    }
    objects_.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (object->transform()->parent() == nullptr && !object->IsDestroyed()) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject* adopted = object.get();
    adopted->scene_ = this;
    objects_.push_back(std::move(object));
    for (size_t i = 0; i < adopted->components_.size(); ++i) {
        adopted->components_[i]->OnAttached();
    }
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [&](const auto& owned) { return owned.get() == object; });
    if (it == objects_.end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> released = std::move(*it);
    if (order_ == Order::None) {
        *it = std::move(objects_.back());
        objects_.pop_back();
    } else {
        objects_.erase(it);
    }
    released->scene_ = nullptr;
    return released;
}

void Scene::EraseFinalized() {
    std::erase_if(objects_, [](const auto& object) { return object->finalized_; });
}

}  // namespace engine
