/*
 * Keeps a fixed table of two shaders and finds them, and their properties, by exact,
 * case-sensitive name. Both searches hand out pointers into stored objects, not copies.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

const std::array<Shader, 2>& Shaders() {
    using T = ShaderPropertyType;
    // Built on the first call, so a lookup made while other statics are being set up still finds
    // it filled.
    static const std::array<Shader, 2> shaders = {
        Shader(Shader::kSpriteDefault, ShaderKind::Sprite,
               {{"_MainTex", T::Texture, {}, 0.0f}, {"_Color", T::Color, Color::white(), 0.0f}}),
        Shader(Shader::kGlow, ShaderKind::Glow,
               {{"_MainTex", T::Texture, {}, 0.0f},
                {"_Color", T::Color, Color::white(), 0.0f},
                {"_GlowColor", T::Color, Color::white(), 0.0f},
                {"_GlowIntensity", T::Float, {}, 0.0f},
                {"_EdgeThreshold", T::Float, {}, 0.5f},
                {"_EdgeGlow", T::Float, {}, 8.0f}}),
    };
    return shaders;
}

}  // namespace

Shader::Shader(std::string name, ShaderKind kind, std::vector<ShaderProperty> properties)
    : name_(std::move(name)), kind_(kind), properties_(std::move(properties)) {}

const Shader* Shader::Find(std::string_view name) {
    // By reference: a pointer to a loop copy would dangle after the return.
    for (const Shader& shader : Shaders()) {
        if (shader.name() == name) {
            return &shader;
        }
    }
    return nullptr;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    auto found = std::find_if(properties_.begin(), properties_.end(),
                              [&](const ShaderProperty& p) { return p.name == name; });
    // Points into properties_, so it lasts as long as this shader does.
    return found == properties_.end() ? nullptr : &*found;
}

}  // namespace engine
