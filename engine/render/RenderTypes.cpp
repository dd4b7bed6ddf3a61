/*
 * Tells the reflection system which JSON names set what on the rendering components and the
 * sorting layer asset. Plain data is bound straight to members, while values with a setter go
 * through it, so the component can react to the change. Two values need reading by hand, a sorting
 * layer name and a material, and the helper functions do that, reporting a bad value at its JSON
 * pointer and leaving the object as it was.
 */
#include "engine/render/RenderTypes.h"

#include "engine/data/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayerList.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// A renderer's or a sorting group's layer.
template <class T>
void ReadSortingLayer(T& sorted, const Json& value, ReadContext& context,
                      const std::string& pointer) {
    // Only the JSON type is checked here; the name itself goes to the setter as it stands.
    if (!value.is_string()) {
        context.Error(pointer, "expected a sorting layer name");
        return;
    }
    sorted.SetSortingLayerName(value.get<std::string>());
}

// A material is named by its shader: "Custom/ZombieGlowShader".
void ReadMaterial(SpriteRenderer& renderer, const Json& value, ReadContext& context,
                  const std::string& pointer) {
    // The type is tested before the text is taken, so a number or an object ends in the same error
    // as an unknown shader name.
    const Shader* shader = value.is_string() ? Shader::Find(value.get<std::string>()) : nullptr;
    if (shader == nullptr) {
        context.Error(pointer, "expected the name of a known shader");
        return;
    }
    // Each read makes a new Material, so two renderers naming the same shader do not share one,
    // and changing one's material leaves the other's alone.
    renderer.SetMaterial(std::make_shared<Material>(shader));
}

}  // namespace

void RegisterRenderTypes() {
    Reflect<SortingLayerList>("SortingLayers")
        .Field("sortingLayers", &SortingLayerList::sortingLayers);

    Reflect<Renderer>("Renderer")
        .Custom("sortingLayerName", ReadSortingLayer<Renderer>)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder);

    // SortingGroup registers no Renderer base, so it lists the sorting fields itself; the template
    // lets both types share one layer reader.
    Reflect<SortingGroup>("SortingGroup")
        .Custom("sortingLayerName", ReadSortingLayer<SortingGroup>)
        .Property("sortingOrder", &SortingGroup::sortingOrder, &SortingGroup::SetSortingOrder)
        .Property("sortByPosition", &SortingGroup::sortByPosition,
                  &SortingGroup::SetSortByPosition);

    // Base brings in the sorting fields registered for Renderer above. The cast on SetSprite picks
    // the overload taking a const Sprite*, since the bare name of an overloaded method does not
    // say which one is meant.
    Reflect<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Property("sprite", &SpriteRenderer::sprite,
                  static_cast<void (SpriteRenderer::*)(const Sprite*)>(&SpriteRenderer::SetSprite))
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor)
        .Property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::SetFlipX)
        .Property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::SetFlipY)
        .Custom("material", ReadMaterial);

    Reflect<Camera>("Camera")
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor);

    using Settings = ParticleSystem::Settings;
    // These are public members written directly, with no setter to check or clamp them, so a range
    // rule has to be kept where the values are used.
    Reflect<Settings>("ParticleSystemSettings")
        .Field("duration", &Settings::duration)
        .Field("looping", &Settings::looping)
        .Field("playOnAwake", &Settings::playOnAwake)
        .Field("startLifetime", &Settings::startLifetime)
        .Field("startSpeed", &Settings::startSpeed)
        .Field("startSize", &Settings::startSize)
        .Field("endSize", &Settings::endSize)
        .Field("startColor", &Settings::startColor)
        .Field("endColor", &Settings::endColor)
        .Field("gravityModifier", &Settings::gravityModifier)
        .Field("rateOverTime", &Settings::rateOverTime)
        .Field("burstCount", &Settings::burstCount)
        .Field("shapeRadius", &Settings::shapeRadius)
        .Field("direction", &Settings::direction)
        .Field("spread", &Settings::spread)
        .Field("maxParticles", &Settings::maxParticles)
        .Field("additive", &Settings::additive);
    // The settings field is an object of the type registered just above, so its values sit nested
    // under "settings", while the sprite and the sorting fields sit beside it.
    Reflect<ParticleSystem>("ParticleSystem")
        .Base<Renderer>()
        .Field("settings", &ParticleSystem::settings)
        .Property("sprite", &ParticleSystem::sprite, &ParticleSystem::SetSprite);
}

}  // namespace engine
