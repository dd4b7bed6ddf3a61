/*
 * Runs a simulation frame as a fixed order of registered systems and engine steps, and resets that
 * state for a new world. Systems sit in one function-local list tagged by phase, and RunSystems
 * walks the list once per phase, calling those that match. The inFrame_ flag decides where a new
 * system goes: straight into that list, or into a waiting list that Step merges when the frame
 * ends.
 */
#include "engine/core/FrameLoop.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/BehaviourList.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct System {
    FramePhase phase;
    std::string name;
    std::function<void()> step;
    std::function<void()> reset;
};

std::vector<System>& Systems() {
    static std::vector<System> systems;
    return systems;
}

// Systems added while a frame runs join after it, so the running loop is never disturbed.
std::vector<System>& AddedDuringFrame() {
    static std::vector<System> added;
    return added;
}

}  // namespace

void FrameLoop::AddSystem(FramePhase phase, std::string name, std::function<void()> step,
                          std::function<void()> reset) {
    (inFrame_ ? AddedDuringFrame() : Systems())
        .push_back({phase, std::move(name), std::move(step), std::move(reset)});
}

std::vector<std::string> FrameLoop::SystemNames() {
    std::vector<std::string> names;
    for (const System& system : Systems()) {
        names.push_back(system.name);
    }
    return names;
}

void FrameLoop::RunSystems(FramePhase phase) {
    for (const System& system : Systems()) {
        if (system.phase == phase && system.step) {
            system.step();
        }
    }
}

void FrameLoop::Step() {
    inFrame_ = true;
    Time::Advance();
    RunSystems(FramePhase::Input);
    BehaviourList::StartPending();
    RunSystems(FramePhase::Physics);
    BehaviourList::UpdateAll();
    RoutineScheduler::Tick();
    RunSystems(FramePhase::Tweens);
    RunSystems(FramePhase::Animation);
    BehaviourList::LateUpdateAll();
    RunSystems(FramePhase::EndOfFrame);
    SceneManager::FlushDestroyed();
    BehaviourList::Compact();
    // Cleared before the merge and the scene load, so a system added while a scene loads goes
    // straight into the main list.
    inFrame_ = false;
    for (System& system : AddedDuringFrame()) {
        Systems().push_back(std::move(system));
    }
    AddedDuringFrame().clear();
    SceneManager::ProcessPendingLoad();
}

bool FrameLoop::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        Step();
    }
    // Asked once more after the last frame: a limit of 3 allows 3 steps and 4 checks, and a limit
    // of 0 checks once without stepping.
    return done();
}

void FrameLoop::Reset() {
    SceneManager::Reset();
    RoutineScheduler::Reset();
    BehaviourList::Clear();
    // Systems stay registered across a reset; those given a reset callback have it run here.
    for (const System& system : Systems()) {
        if (system.reset) {
            system.reset();
        }
    }
    Time::Reset();
    Application::Reset();
}

}  // namespace engine
