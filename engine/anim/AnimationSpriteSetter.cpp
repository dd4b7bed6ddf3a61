/*
 * Holds one process-wide function that shows a sprite on an object, and passes sprite keys to it.
 */
#include "engine/anim/AnimationSpriteSetter.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

// A function-local static is built on first use, so Install works even during another file's
// static initialization.
AnimationSpriteSetter::Setter& AnimationSpriteSetter::Current() {
    static Setter setter;
    return setter;
}

// Installing an empty function takes the setter away again.
void AnimationSpriteSetter::Install(Setter setter) {
    Current() = std::move(setter);
}

bool AnimationSpriteSetter::installed() {
    return static_cast<bool>(Current());
}

void AnimationSpriteSetter::Apply(GameObject& target, const std::string& sprite) {
    if (Current()) {
        Current()(target, sprite);
    } else if (!warned_) {
        warned_ = true;
        Log::Warning("Animator: no sprite setter is installed; sprite keys are skipped");
    }
}

}  // namespace engine
