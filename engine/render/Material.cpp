/*
 * Keeps a material's own values in one small list per kind, searched from the front by name.
 * Setting goes through Put and reading through Get; a colour or float that was not set comes from
 * the shader's declaration, then from a fixed value. The lists are separate, so one name can hold
 * a colour and a float at once.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

// name_ reads shader_, so shader_ must stay declared before it in the class.
Material::Material(const Shader* shader)
    : shader_(shader != nullptr ? shader : Shader::Find(Shader::kSpriteDefault)),
      name_(shader_->name()) {}

const std::shared_ptr<Material>& Material::DefaultSprite() {
    static const std::shared_ptr<Material> material =
        std::make_shared<Material>(Shader::Find(Shader::kSpriteDefault));
    return material;
}

// Overwrites an entry of the same name, so each name stays in a list once.
template <class T>
void Material::Put(Values<T>& values, std::string_view property, T value) {
    for (auto& entry : values) {
        if (entry.first == property) {
            entry.second = value;
            return;
        }
    }
    values.emplace_back(std::string(property), value);
}

// The pointer leads into the list and lasts until a Put makes that list grow.
template <class T>
const T* Material::Get(const Values<T>& values, std::string_view property) {
    for (const auto& entry : values) {
        if (entry.first == property) {
            return &entry.second;
        }
    }
    return nullptr;
}

void Material::SetColor(std::string_view property, const Color& value) {
    Put(colors_, property, value);
}

Color Material::GetColor(std::string_view property) const {
    if (const Color* value = Get(colors_, property)) {
        return *value;
    }
    const ShaderProperty* declared = shader_->FindProperty(property);
    return declared != nullptr ? declared->defaultColor : Color::white();
}

void Material::SetFloat(std::string_view property, float value) {
    Put(floats_, property, value);
}

float Material::GetFloat(std::string_view property) const {
    if (const float* value = Get(floats_, property)) {
        return *value;
    }
    const ShaderProperty* declared = shader_->FindProperty(property);
    return declared != nullptr ? declared->defaultFloat : 0.0f;
}

void Material::SetTexture(std::string_view property, const Texture* texture) {
    Put(textures_, property, texture);
}

const Texture* Material::GetTexture(std::string_view property) const {
    const Texture* const* value = Get(textures_, property);
    return value != nullptr ? *value : nullptr;
}

// A texture set to null still counts as set here, though GetTexture returns null either way.
bool Material::HasProperty(std::string_view property) const {
    return shader_->FindProperty(property) != nullptr || Get(colors_, property) != nullptr ||
           Get(floats_, property) != nullptr || Get(textures_, property) != nullptr;
}

}  // namespace engine
