#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// What a backend knows how to draw; a shader it does not know draws as a plain sprite.
enum class ShaderKind { Sprite, Glow };

enum class ShaderPropertyType { Color, Float, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type;
    Color defaultColor;
    float defaultFloat = 0.0f;
};

// A named way of drawing, with the properties a material of it can set.
class Shader {
public:
    static constexpr const char* kSpriteDefault = "Sprites/Default";
    // The additive tinted pass: "_MainTex", "_GlowColor", "_GlowIntensity", "_EdgeThreshold",
    // "_EdgeGlow". At intensity 0 it looks exactly like the plain sprite.
    static constexpr const char* kGlow = "Custom/ZombieGlowShader";

    Shader(std::string name, ShaderKind kind, std::vector<ShaderProperty> properties);

    // Null for an unknown name.
    static const Shader* Find(std::string_view name);

    const std::string& name() const { return name_; }
    ShaderKind kind() const { return kind_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    // Null when the shader does not declare it.
    const ShaderProperty* FindProperty(std::string_view name) const;

private:
    std::string name_;
    ShaderKind kind_;
    std::vector<ShaderProperty> properties_;
};

}  // namespace engine
