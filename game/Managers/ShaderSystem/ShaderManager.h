#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// Makes sprites glow for a while: every active sprite renderer of a target gets a glow material
// (faded in and out or at full strength at once) and its own material back when the time is up.
// Provided by the level scene; callers check Instance().
class ShaderManager : public engine::ComponentOf<ShaderManager, engine::Behaviour>,
                      public Singleton<ShaderManager> {
public:
    static constexpr const char* GLOW_SHADER_NAME = engine::Shader::kGlow;

    // One glowing renderer.
    struct MaterialEffect {
        enum class Phase { Plain, FadeIn, Hold, FadeOut };

        MaterialEffect(std::shared_ptr<engine::Material> originalMaterial,
                       std::shared_ptr<engine::Material> effectMaterial, float duration);
        MaterialEffect(std::shared_ptr<engine::Material> originalMaterial,
                       std::shared_ptr<engine::Material> effectMaterial, float duration,
                       engine::Color targetGlowColor, float targetGlowPower, float transitionTime);

        std::shared_ptr<engine::Material> originalMaterial;
        std::shared_ptr<engine::Material> effectMaterial;
        float duration = 0.0f;
        float startTime = 0.0f;
        engine::Color targetGlowColor;
        float targetGlowPower = 0.0f;
        float transitionTime = 0.0f;
        // Where its fade stands; stepped once a frame by the manager.
        Phase phase = Phase::Plain;
        float elapsed = 0.0f;
    };

    // Authored (glow effect settings).
    const engine::Shader* glowShader = nullptr;  // found by name on creation when not authored
    engine::Color defaultGlowColor{1.0f, 1.0f, 1.0f, 1.0f};
    float defaultGlowPower = 2.0f;  // 0.1 .. 10
    float defaultTransitionTime = 0.1f;
    float defaultEdgeThreshold = 0.5f;
    float defaultEdgeGlow = 8.0f;
    // Glow materials made with the level: enough for the sprites of a crowd glowing at once.
    int spareGlowMaterials = 96;
    // Room and materials for as many sprites glowing at once, for a crowd bigger than that.
    void ReserveGlows(int sprites);

    void ApplyGlowEffect(engine::GameObject* target, engine::Color glowColor, float glowPower,
                         float duration);
    void ApplyDefaultGlowEffect(engine::GameObject* target, float duration);
    void ApplyGlowEffectWithTransition(engine::GameObject* target, engine::Color glowColor,
                                       float glowPower, float duration, float transitionTime);
    void ApplyGlowEffectWithDefaultTransition(engine::GameObject* target, engine::Color glowColor,
                                              float glowPower, float duration);
    void ApplyDefaultGlowEffectWithTransition(engine::GameObject* target, float duration);
    // Ends every glow on the target's active sprite renderers at once.
    void RemoveAllMaterialEffects(engine::GameObject* target);

    // Null when the renderer does not glow.
    const MaterialEffect* FindMaterialEffect(const engine::SpriteRenderer* renderer) const;
    size_t activeMaterialEffectCount() const { return activeMaterialEffects_.size(); }

    static void Reflect();

protected:
    void Awake() override;
    void Update() override;

private:
    struct Entry {
        engine::Handle<engine::SpriteRenderer> renderer;
        const engine::SpriteRenderer* key = nullptr;  // identity, also once the renderer is gone
        MaterialEffect effect;
    };

    // transitionTime < 0 is the plain form.
    void ApplyGlow(engine::GameObject* target, engine::Color glowColor, float glowPower,
                   float duration, float transitionTime);
    void MakeSpareGlowMaterials(int count);
    std::shared_ptr<engine::Material> MakeGlowMaterial(const engine::Material& original);
    void StepFade(MaterialEffect& effect, float deltaTime) const;
    bool Advance(MaterialEffect& effect, float deltaTime) const;
    void EndGlow(size_t index);
    Entry* Find(const engine::SpriteRenderer* renderer);

    std::vector<Entry> activeMaterialEffects_;
    // Glow materials no renderer holds any more, reused so hits allocate nothing.
    std::vector<std::shared_ptr<engine::Material>> spareMaterials_;
    std::vector<engine::SpriteRenderer*> rendererScratch_;
};

}  // namespace lawnkeep
