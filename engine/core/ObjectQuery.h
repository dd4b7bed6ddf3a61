#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

// The first component of type T in the running scenes (active scene first, then the kept
// one), in creation order; objects inactive in the hierarchy only when asked.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* scene : SceneManager::RunningScenes()) {
        for (const auto& object : scene->objects()) {
            if (object->IsDestroyed() || (!includeInactive && !object->activeInHierarchy())) {
                continue;
            }
            if (T* found = object->template GetComponent<T>()) {
                return found;
            }
        }
    }
    return nullptr;
}

// Every component of type T in the running scenes, in the same order, into a list the caller
// keeps (cleared first), for look-ups made in the middle of play.
template <class T>
void FindObjectsOfType(std::vector<T*>& found, bool includeInactive = false) {
    found.clear();
    for (Scene* scene : SceneManager::RunningScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->IsDestroyed() && (includeInactive || object->activeInHierarchy())) {
                object->GetComponents(found);
            }
        }
    }
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    FindObjectsOfType(found, includeInactive);
    return found;
}

}  // namespace engine
