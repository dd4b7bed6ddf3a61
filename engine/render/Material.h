#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// A shader with values for its named properties. Reading a property that was never set gives
// the shader's default (white, 0 or no texture when the shader does not declare it either).
class Material {
public:
    // A null shader falls back to the default sprite shader.
    explicit Material(const Shader* shader);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    // The material every sprite renderer starts with; shared, so do not set values on it.
    static const std::shared_ptr<Material>& DefaultSprite();

    const Shader* shader() const { return shader_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    // The texture must outlive its use by the material (assets and the sprites' own textures).
    void SetTexture(std::string_view property, const Texture* texture);
    const Texture* GetTexture(std::string_view property) const;
    // Declared by the shader or set on this material.
    bool HasProperty(std::string_view property) const;

    const Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(const Texture* texture) { SetTexture("_MainTex", texture); }
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }

private:
    template <class T>
    using Values = std::vector<std::pair<std::string, T>>;
    template <class T>
    static void Put(Values<T>& values, std::string_view property, T value);
    template <class T>
    static const T* Get(const Values<T>& values, std::string_view property);

    const Shader* shader_;
    std::string name_;
    Values<Color> colors_;
    Values<float> floats_;
    Values<const Texture*> textures_;
};

}  // namespace engine
