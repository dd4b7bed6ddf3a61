/*
 * Calls the lifecycle hooks from one place: Refresh compares what the object's state allows with
 * awake_ and live_, and sends the hooks that are due. Destruction takes two steps. RequestDestroy
 * marks and queues the component, and Finalize later sends the closing hooks.
 */
#include "engine/core/Component.h"

#include "engine/core/BehaviourList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Transform* Component::transform() const {
    return gameObject_ != nullptr ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string kNone;
    return gameObject_ != nullptr ? gameObject_->name() : kNone;
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        Refresh();
    }
}

void Component::Refresh() {
    auto canRun = [this] {
        return gameObject_ != nullptr && !IsDestroyed() && gameObject_->scene() != nullptr &&
               gameObject_->scene()->running() && gameObject_->activeInHierarchy();
    };
    if (!awake_ && canRun()) {
        // Set before the hook, so a Refresh nested inside Awake does not call it again.
        awake_ = true;
        Awake();
    }
    // canRun is asked again because Awake may have deactivated or destroyed the object. A disabled
    // component on an active object still gets Awake, but no OnEnable.
    bool live = awake_ && enabled_ && canRun();
    if (live != live_) {
        live_ = live;
        if (gameObject_ != nullptr && gameObject_->transform()->isUi()) {
            Transform::NoteUiChanged(
                gameObject_->transform());  // a widget, panel or rectangle came or went
        }
        if (live) {
            if (AsBehaviour() != nullptr) {
                BehaviourList::NoteStartable();
            }
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

void Component::RequestDestroy() {
    MarkDestroyed();
    if (gameObject_ != nullptr && gameObject_->transform()->isUi()) {
        Transform::NoteUiChanged(gameObject_->transform());
    }
    OnDestroyRequested();
    SceneManager::QueueDestroy(this);
}

void Component::Finalize() {
    if (finalized_) {
        return;
    }
    finalized_ = true;
    // On a component marked destroyed canRun fails, so a live one gets OnDisable before OnDestroy.
    Refresh();
    if (awake_) {
        OnDestroy();
    }
}

}  // namespace engine
