/*
 * Contexts nest per thread: each one saves its predecessor, which Remap or the destructor puts
 * back.
 */
#include "engine/core/CloneContext.h"

#include "engine/core/Handle.h"

namespace engine {

thread_local CloneContext* CloneContext::current_ = nullptr;

CloneContext::CloneContext() : previous_(current_) {
    current_ = this;
}

CloneContext::~CloneContext() {
    if (current_ == this) {
        current_ = previous_;
    }
}

void CloneContext::Map(const Object& original, Object& copy) {
    copies_[original.slot_] = &copy;
}

void CloneContext::Remap() {
    current_ = previous_;
    // The noted handles are raw pointers, so each must still exist at the same address here.
    for (HandleBase* handle : copied_) {
        if (handle->GetObject() == nullptr) {
            continue;
        }
        auto it = copies_.find(handle->slot_);
        // A handle to an object outside the copied tree has no entry and keeps its target.
        if (it != copies_.end()) {
            handle->slot_ = it->second->slot_;
            handle->generation_ = it->second->generation_;
        }
    }
    copied_.clear();
}

}  // namespace engine
