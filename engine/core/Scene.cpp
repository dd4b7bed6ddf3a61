/*
 * Stores a scene's objects and keeps each object's back link, its scene pointer and its index in
 * the list, in step with the storage. Adopt sets the links, Release and EraseFinalized remove
 * objects and repair the indices of those that moved. Release depends on these indices to find an
 * object without a search.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

Scene::Scene(std::string name, bool running, Order order)
    : name_(std::move(name)), running_(running), order_(order) {}

Scene::~Scene() {
    // Must run while the objects are alive, since it asks each queued one for its scene; left in
    // the queue, they would be dangling pointers.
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
    adopted->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    // The links are set before OnAttached runs. Looping by index with a fresh size stays valid if
    // a callback adds components, and reaches those too.
    for (size_t i = 0; i < adopted->components_.size(); ++i) {
        adopted->components_[i]->OnAttached();
    }
}

// Each object knows its index here, so a reserve of thousands finds the one that leaves at once.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    const size_t index = object->sceneIndex_;
    // An object that is not held here gives null, and nothing changes.
    if (object->scene_ != this || index >= objects_.size() || objects_[index].get() != object) {
        return nullptr;
    }
    std::unique_ptr<GameObject> released = std::move(objects_[index]);
    if (order_ == Order::None) {
        // The last object fills the gap: of five, when index 1 leaves, the one at 4 moves to 1. If
        // the leaving object is itself last, its pointer has already been moved out and there is
        // nothing to renumber.
        if (index + 1 < objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->sceneIndex_ = index;
        }
        objects_.pop_back();
    } else {
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
        RenumberFrom(index);
    }
    released->scene_ = nullptr;
    return released;
}

// Only the objects after the first one swept move, and only they need new indices.
void Scene::EraseFinalized() {
    const auto finalized = [](const auto& object) { return object->finalized_; };
    const auto first = std::find_if(objects_.begin(), objects_.end(), finalized);
    const auto firstIndex = static_cast<size_t>(first - objects_.begin());
    // Survivors keep their order: with 2 and 4 of six finalized, 3 moves to 2 and 5 to 3. With
    // none finalized, nothing changes.
    objects_.erase(std::remove_if(first, objects_.end(), finalized), objects_.end());
    RenumberFrom(firstIndex);
}

void Scene::RenumberFrom(size_t first) {
    for (size_t i = first; i < objects_.size(); ++i) {
        objects_[i]->sceneIndex_ = i;
    }
}

}  // namespace engine
