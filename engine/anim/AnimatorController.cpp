/*
 * Turns parameter and state names into indices by scanning from the front; the match is exact and
 * case-sensitive, the lowest index wins among duplicates, and an empty list gives -1.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {
namespace {

template <class Items>
int IndexOfName(const Items& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

int AnimatorController::FindParameter(std::string_view parameterName) const {
    return IndexOfName(parameters, parameterName);
}

int AnimatorController::FindState(std::string_view stateName) const {
    return IndexOfName(states, stateName);
}

}  // namespace engine
