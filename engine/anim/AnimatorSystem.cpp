/*
 * Keeps the list of animators to step, each remembering its own slot in systemIndex_. Removal only
 * blanks the slot, so animators can come and go during a step without shifting the loop's
 * positions. Compact closes the gaps before and after the loop.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace engine {

std::vector<Animator*>& AnimatorSystem::Items() {
    static std::vector<Animator*> items;
    return items;
}

void AnimatorSystem::Add(Animator* animator) {
    std::vector<Animator*>& items = Items();
    const auto index = static_cast<size_t>(animator->systemIndex_);
    if (animator->systemIndex_ >= 0 && index < items.size() && items[index] == animator) {
        return;
    }
    animator->systemIndex_ = static_cast<int>(items.size());
    items.push_back(animator);
}

// The index is checked against the list: after a world reset it may be stale.
void AnimatorSystem::Remove(Animator* animator) {
    std::vector<Animator*>& items = Items();
    const auto index = static_cast<size_t>(animator->systemIndex_);
    if (animator->systemIndex_ >= 0 && index < items.size() && items[index] == animator) {
        items[index] = nullptr;
        holes_ = true;
    }
    animator->systemIndex_ = -1;
}

void AnimatorSystem::StepAll(float deltaTime) {
    Compact();
    std::vector<Animator*>& items = Items();
    // Fixed before the loop: with 3 animators, one added meanwhile lands at index 3 and waits for
    // the next step. Indexing also survives the reallocation that push_back may cause.
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        if (Animator* animator = items[i]) {
            animator->Step(deltaTime);
        }
    }
    Compact();
}

int AnimatorSystem::count() {
    return static_cast<int>(std::count_if(Items().begin(), Items().end(),
                                          [](const Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::Compact() {
    if (!holes_) {
        return;
    }
    std::vector<Animator*>& items = Items();
    std::erase(items, nullptr);
    // Erasing moves later entries down: [a, null, b] becomes [a, b], so b's index must go from 2
    // to 1.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->systemIndex_ = static_cast<int>(i);
    }
    holes_ = false;
}

void AnimatorSystem::Step() {
    StepAll(Time::deltaTime());
}

void AnimatorSystem::Reset() {
    Items().clear();
    holes_ = false;
}

}  // namespace engine
