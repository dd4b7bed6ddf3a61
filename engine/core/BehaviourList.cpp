#include "engine/core/BehaviourList.h"

#include <algorithm>

#include "engine/core/Behaviour.h"

namespace engine {

std::vector<Behaviour*>& BehaviourList::Items() {
    static std::vector<Behaviour*> items;
    return items;
}

void BehaviourList::Add(Behaviour* behaviour) {
    behaviour->listIndex_ = static_cast<int>(Items().size());
    Items().push_back(behaviour);
    startable_ = true;
}

void BehaviourList::Remove(Behaviour* behaviour) {
    if (behaviour->listIndex_ >= 0) {
        Items()[static_cast<size_t>(behaviour->listIndex_)] = nullptr;
        behaviour->listIndex_ = -1;
        holes_ = true;
    }
}

void BehaviourList::Compact() {
    if (!holes_) {
        return;
    }
    std::vector<Behaviour*>& items = Items();
    std::erase(items, nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->listIndex_ = static_cast<int>(i);
    }
    holes_ = false;
}

void BehaviourList::Clear() {
    for (Behaviour* behaviour : Items()) {
        if (behaviour != nullptr) {
            behaviour->listIndex_ = -1;
        }
    }
    Items().clear();
    holes_ = false;
    startable_ = false;
}

// Walks by index up to the count at the start: behaviours attached meanwhile wait a frame.
// Only a behaviour that went live since the last walk can be waiting to start, so most frames
// skip the walk over every behaviour, pooled ones included.
void BehaviourList::StartPending() {
    if (!startable_) {
        return;
    }
    startable_ = false;
    std::vector<Behaviour*>& items = Items();
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = items[i];
        if (b != nullptr && !b->started_ && b->isActiveAndEnabled()) {
            b->started_ = true;
            b->Start();
        }
    }
}

void BehaviourList::UpdateAll() {
    std::vector<Behaviour*>& items = Items();
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = items[i];
        if (b != nullptr && b->started_ && b->isActiveAndEnabled()) {
            b->Update();
        }
    }
}

void BehaviourList::LateUpdateAll() {
    std::vector<Behaviour*>& items = Items();
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = items[i];
        if (b != nullptr && b->started_ && b->isActiveAndEnabled()) {
            b->LateUpdate();
        }
    }
}

}  // namespace engine
