#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider2D;

// A scripted component: per-frame hooks, timed routines and the messages other modules send
// (trigger contacts, taps, animation events). Routines stop when the object is deactivated or
// destroyed; disabling the behaviour alone leaves them running.
class Behaviour : public Component {
public:
    Behaviour();
    Behaviour(const Behaviour& other);
    ~Behaviour() override;

    // Room for every behaviour in existence, asleep in a pool or not, to run at once, each with
    // a routine, and to be destroyed in one frame: ahead of play, so that waking them allocates
    // nothing.
    static void ReserveLiveRoom();

    Behaviour* AsBehaviour() final { return this; }

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle routine);
    void StopAllCoroutines();

    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnMouseDown() {}
    // A named event from an animation clip ("Shoot").
    virtual void OnAnimationEvent(const std::string& /*name*/) {}

protected:
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}

private:
    friend class FrameLoop;
    friend class RoutineScheduler;
    friend class BehaviourList;
    void OnAttached() override;
    void OnDestroyRequested() override;

    bool started_ = false;
    int listIndex_ = -1;
    int routineCount_ = 0;
    static inline size_t count_ = 0;  // in existence
};

}  // namespace engine
