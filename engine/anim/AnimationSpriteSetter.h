#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// How sprite keys reach the renderer. The render module installs the setter (it owns sprite
// renderers and sprite assets); until then sprite keys are skipped with one warning.
class AnimationSpriteSetter {
public:
    using Setter = std::function<void(GameObject& target, const std::string& sprite)>;

    static void Install(Setter setter);
    static bool installed();
    // Shows `sprite` on the target's sprite renderer.
    static void Apply(GameObject& target, const std::string& sprite);

private:
    static Setter& Current();
    static inline bool warned_ = false;
};

}  // namespace engine
