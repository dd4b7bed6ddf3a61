/*
 * Hands out table slots and invalidates handles by counting generations. A first tenant of slot 1
 * gets generation 1; Expire raises it to 2, so a handle holding (1, 1) resolves to null even after
 * Acquire gives the slot to another object.
 */
#include "engine/core/ObjectTable.h"

#include "engine/core/Assert.h"

namespace engine {
namespace {

std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

}  // namespace

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 means "no object"
    return slots;
}

uint32_t ObjectTable::Acquire(Object* object, uint32_t& generation) {
    std::vector<Slot>& slots = Slots();
    uint32_t index;
    if (FreeSlots().empty()) {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        // Growing may move the array, so the copies Resolve reads must be refreshed here.
        data_ = slots.data();
        size_ = slots.size();
    } else {
        index = FreeSlots().back();
        FreeSlots().pop_back();
    }
    slots[index].object = object;
    generation = slots[index].generation;
    return index;
}

void ObjectTable::Expire(uint32_t slot) {
    LAWNKEEP_ASSERT(slot != 0 && slot < Slots().size());
    Slot& s = Slots()[slot];
    if (s.object != nullptr) {
        s.object = nullptr;
        ++s.generation;
    }
}

// Call once per Acquire: a slot listed twice would get two tenants.
void ObjectTable::Release(uint32_t slot) {
    Expire(slot);
    FreeSlots().push_back(slot);
}

}  // namespace engine
