#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/CloneContext.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTable.h"

namespace engine {

// A nullable reference to a scene object that reads as empty once the object is destroyed.
// Handles copied while a tree is being instantiated are remapped to the copies.
class HandleBase {
public:
    HandleBase() = default;
    explicit HandleBase(const Object* object) {
        if (object != nullptr && !object->IsDestroyed()) {
            slot_ = object->slot_;
            generation_ = object->generation_;
        }
    }
    HandleBase(const HandleBase& other) : slot_(other.slot_), generation_(other.generation_) {
        CloneContext::Track(this);
    }
    HandleBase& operator=(const HandleBase& other) {
        slot_ = other.slot_;
        generation_ = other.generation_;
        CloneContext::Track(this);
        return *this;
    }

    Object* GetObject() const { return ObjectTable::Resolve(slot_, generation_); }
    bool operator==(const HandleBase& o) const {
        return slot_ == o.slot_ && generation_ == o.generation_;
    }

private:
    friend class CloneContext;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}                  // NOLINT: reads like a pointer
    Handle(T* object) : HandleBase(object) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : HandleBase(other.Get()) {}  // NOLINT

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* object) const { return Get() == object; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
};

}  // namespace engine
