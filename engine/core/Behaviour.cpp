/*
 * Ties a behaviour to the frame loop's list and the routine scheduler. It joins the list when
 * attached in a running scene, and leaves both on a destroy request or, failing that, in its
 * destructor.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/BehaviourList.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

Behaviour::Behaviour() {
    ++count_;
}

Behaviour::Behaviour(const Behaviour& other) : Component(other) {
    // The list index, started flag and routine count are not copied: a clone begins unlisted,
    // unstarted and without routines.
    ++count_;
}

void Behaviour::ReserveLiveRoom() {
    BehaviourList::Reserve(count_);
    RoutineScheduler::Reserve(count_);
    SceneManager::ReserveDestroys(count_);
}

Behaviour::~Behaviour() {
    --count_;
    if (routineCount_ > 0) {
        RoutineScheduler::StopAll(this);
    }
    BehaviourList::Remove(this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (IsDestroyed() || gameObject() == nullptr || !gameObject()->activeInHierarchy()) {
        return {};  // an inactive object runs no routines
    }
    return RoutineScheduler::Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle routine) {
    RoutineScheduler::Stop(routine);
}

void Behaviour::StopAllCoroutines() {
    if (routineCount_ > 0) {
        RoutineScheduler::StopAll(this);
    }
}

void Behaviour::OnAttached() {
    Scene* scene = gameObject()->scene();
    // A negative index means not listed, so a repeated call cannot add the behaviour twice.
    if (listIndex_ < 0 && scene != nullptr && scene->running()) {
        BehaviourList::Add(this);
    }
}

void Behaviour::OnDestroyRequested() {
    StopAllCoroutines();
    BehaviourList::Remove(this);
}

}  // namespace engine
