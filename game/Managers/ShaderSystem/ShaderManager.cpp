/*
 * Swaps the materials of sprite renderers for glow materials and puts the originals back later.
 * The public apply calls all end in ApplyGlow, which adds one entry per renderer to a single list;
 * Update walks that list each frame, steps the fades and ends what is due. Glow materials
 * circulate from the spare list to a renderer and, through EndGlow, back again. Removal moves the
 * last entry into the gap, so an index or Entry pointer holds only until the list next changes.
 */
#include "game/Managers/ShaderSystem/ShaderManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"

namespace lawnkeep {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::SpriteRenderer;

namespace {

// The dark end of both fades, and the colour a spare material rests at until it is used.
constexpr Color kNoGlow{0.0f, 0.0f, 0.0f, 1.0f};
// Enough for a lawn full of zombies before the lists have to grow.
constexpr size_t kEffectsReserve = 256;

}  // namespace

// The phase stays Plain by its default, so only the clock ends this effect, counted from its
// construction.
ShaderManager::MaterialEffect::MaterialEffect(std::shared_ptr<Material> originalMaterial,
                                              std::shared_ptr<Material> effectMaterial,
                                              float duration)
    : originalMaterial(std::move(originalMaterial)),
      effectMaterial(std::move(effectMaterial)),
      duration(duration),
      startTime(engine::Time::time()) {}

// The target colour and power are kept here because the material itself starts dark and is led
// towards them by StepFade.
ShaderManager::MaterialEffect::MaterialEffect(std::shared_ptr<Material> originalMaterial,
                                              std::shared_ptr<Material> effectMaterial,
                                              float duration, Color targetGlowColor,
                                              float targetGlowPower, float transitionTime)
    : originalMaterial(std::move(originalMaterial)),
      effectMaterial(std::move(effectMaterial)),
      duration(duration),
      startTime(engine::Time::time()),
      targetGlowColor(targetGlowColor),
      targetGlowPower(targetGlowPower),
      transitionTime(transitionTime),
      phase(Phase::FadeIn) {}

void ShaderManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    activeMaterialEffects_.reserve(kEffectsReserve);
    spareMaterials_.reserve(kEffectsReserve);
    // The sprites of a zombie whose glows are taken off as it is handed out again.
    rendererScratch_.reserve(kEffectsReserve);
    // An authored shader wins over the lookup. If neither exists the manager stays alive, and the
    // apply calls return without touching a renderer.
    if (glowShader == nullptr) {
        glowShader = engine::Shader::Find(GLOW_SHADER_NAME);
        if (glowShader == nullptr) {
            engine::Log::Error("ShaderManager: 无法找到ZombieGlowShader，发光效果将不可用");
        }
    }
    // Has to follow the shader lookup, since without a shader no spares are made.
    MakeSpareGlowMaterials(spareGlowMaterials);
}

void ShaderManager::ReserveGlows(int sprites) {
    const size_t room = static_cast<size_t>(std::max(sprites, 0));
    activeMaterialEffects_.reserve(room);
    spareMaterials_.reserve(room);
    // Materials out on glowing sprites count as well, since they normally come back as spares. For
    // 150 sprites with 90 spares and 6 glows running, 150 - 96 = 54 are made. When there are
    // already enough, the count is zero or negative and the loop makes none.
    MakeSpareGlowMaterials(
        sprites - static_cast<int>(spareMaterials_.size() + activeMaterialEffects_.size()));
}

// Made with the level, every property in place, so the first hits of the waves find them.
void ShaderManager::MakeSpareGlowMaterials(int count) {
    if (glowShader == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto glow = std::make_shared<Material>(glowShader);
        glow->SetMainTexture(nullptr);
        glow->SetFloat("_EdgeThreshold", defaultEdgeThreshold);
        glow->SetFloat("_EdgeGlow", defaultEdgeGlow);
        glow->SetColor("_GlowColor", kNoGlow);
        glow->SetFloat("_GlowIntensity", 0.0f);
        spareMaterials_.push_back(std::move(glow));
    }
}

void ShaderManager::ApplyGlowEffect(GameObject* target, Color glowColor, float glowPower,
                                    float duration) {
    // The negative time is the marker for the plain form, not a length.
    ApplyGlow(target, glowColor, glowPower, duration, -1.0f);
}

void ShaderManager::ApplyDefaultGlowEffect(GameObject* target, float duration) {
    ApplyGlowEffect(target, defaultGlowColor, defaultGlowPower, duration);
}

void ShaderManager::ApplyGlowEffectWithTransition(GameObject* target, Color glowColor,
                                                  float glowPower, float duration,
                                                  float transitionTime) {
    // Clamped at 0 so that a negative time from a caller is not taken for the plain form's marker.
    ApplyGlow(target, glowColor, glowPower, duration, std::max(transitionTime, 0.0f));
}

void ShaderManager::ApplyGlowEffectWithDefaultTransition(GameObject* target, Color glowColor,
                                                         float glowPower, float duration) {
    ApplyGlowEffectWithTransition(target, glowColor, glowPower, duration, defaultTransitionTime);
}

void ShaderManager::ApplyDefaultGlowEffectWithTransition(GameObject* target, float duration) {
    ApplyGlowEffectWithTransition(target, defaultGlowColor, defaultGlowPower, duration,
                                  defaultTransitionTime);
}

void ShaderManager::ApplyGlow(GameObject* target, Color glowColor, float glowPower, float duration,
                              float transitionTime) {
    if (target == nullptr || target->IsDestroyed() || glowShader == nullptr) {
        return;
    }
    // Plain glows show full colour and power at once; the others start dark and are brightened by
    // Update.
    const bool plain = transitionTime < 0.0f;
    rendererScratch_.clear();
    target->GetComponentsInChildren(rendererScratch_);
    for (SpriteRenderer* renderer : rendererScratch_) {
        // A disabled renderer keeps its material and gets no entry.
        if (!renderer->enabled()) {
            continue;
        }
        // Subtracting the start of the array turns the pointer into the index EndGlow wants. The
        // pointer must not be used after that call, because the slot then holds another entry or
        // none.
        if (Entry* existing = Find(renderer)) {
            // Never stacked: the saved material is always the renderer's own.
            EndGlow(static_cast<size_t>(existing - activeMaterialEffects_.data()));
        }
        std::shared_ptr<Material> original = renderer->material();
        std::shared_ptr<Material> glow = MakeGlowMaterial(*original);
        glow->SetColor("_GlowColor", plain ? glowColor : kNoGlow);
        glow->SetFloat("_GlowIntensity", plain ? glowPower : 0.0f);
        // The renderer takes the material before the push below, which moves glow into the entry
        // and leaves the local pointer empty.
        renderer->SetMaterial(glow);
        if (plain) {
            activeMaterialEffects_.push_back(
                {renderer, renderer,
                 MaterialEffect(std::move(original), std::move(glow), duration)});
        } else {
            activeMaterialEffects_.push_back(
                {renderer, renderer,
                 MaterialEffect(std::move(original), std::move(glow), duration, glowColor,
                                glowPower, transitionTime)});
        }
    }
}

std::shared_ptr<Material> ShaderManager::MakeGlowMaterial(const Material& original) {
    std::shared_ptr<Material> glow;
    // Taking from the back keeps the removal cheap; a new material is allocated only when the
    // spares have run out.
    if (!spareMaterials_.empty()) {
        glow = std::move(spareMaterials_.back());
        spareMaterials_.pop_back();
    } else {
        glow = std::make_shared<Material>(glowShader);
    }
    // A spare still carries the texture of the sprite it last covered, so it is replaced each
    // time. Edge values are read again too, so a changed default shows from the next glow on.
    // Colour and intensity are left to ApplyGlow.
    glow->SetMainTexture(original.mainTexture());
    glow->SetFloat("_EdgeThreshold", defaultEdgeThreshold);
    glow->SetFloat("_EdgeGlow", defaultEdgeGlow);
    return glow;
}

void ShaderManager::RemoveAllMaterialEffects(GameObject* target) {
    if (target == nullptr || target->IsDestroyed()) {
        return;
    }
    rendererScratch_.clear();
    target->GetComponentsInChildren(rendererScratch_);
    for (SpriteRenderer* renderer : rendererScratch_) {
        // Looked up afresh for each renderer, because every EndGlow reorders the list.
        if (Entry* entry = Find(renderer)) {
            EndGlow(static_cast<size_t>(entry - activeMaterialEffects_.data()));
        }
    }
}

const ShaderManager::MaterialEffect* ShaderManager::FindMaterialEffect(
    const SpriteRenderer* renderer) const {
    for (const Entry& entry : activeMaterialEffects_) {
        // The address alone is not enough: a new renderer could sit where a destroyed one was
        // while the old entry still waits for Update to drop it. The live handle rules that out.
        if (entry.key == renderer && entry.renderer) {
            return &entry.effect;
        }
    }
    return nullptr;
}

ShaderManager::Entry* ShaderManager::Find(const SpriteRenderer* renderer) {
    for (Entry& entry : activeMaterialEffects_) {
        if (entry.key == renderer && entry.renderer) {
            return &entry;
        }
    }
    return nullptr;
}

void ShaderManager::Update() {
    const float delta = engine::Time::deltaTime();
    const float now = engine::Time::time();
    // The index advances only when an entry stays. With A, B, C, D and B removed, D moves into
    // slot 1 and must be looked at in this same pass; stepping on would cost it a frame.
    for (size_t i = 0; i < activeMaterialEffects_.size();) {
        Entry& entry = activeMaterialEffects_[i];
        if (!entry.renderer) {
            // Gone while it glowed: nothing to put back.
            activeMaterialEffects_[i] = std::move(activeMaterialEffects_.back());
            activeMaterialEffects_.pop_back();
            continue;
        }
        // A glow ends on time even while it is still fading out.
        if (!Advance(entry.effect, delta) || now > entry.effect.startTime + entry.effect.duration) {
            // A plain glow gets here only through the time test, as Advance returns true for it; a
            // fading one may get here by either.
            EndGlow(i);
            continue;
        }
        ++i;
    }
}

// One frame of the glow's fade in, hold and fade out; false once the fade out is done.
bool ShaderManager::Advance(MaterialEffect& effect, float deltaTime) const {
    using Phase = MaterialEffect::Phase;
    // Each case tests its time before stepping, and a finished phase falls through to the next, so
    // no frame is lost between phases.
    switch (effect.phase) {
        case Phase::Plain:
            return true;  // ends by expiry
        case Phase::FadeIn:
            // With a transition of 0.1 s and frames of 0.04 s, elapsed reaches 0.04, 0.08 and
            // 0.12, the last clamped to full glow. The fourth frame finds 0.12 past the limit and
            // goes on to Hold.
            if (effect.elapsed < effect.transitionTime) {
                StepFade(effect, deltaTime);
                return true;
            }
            effect.phase = Phase::Hold;
            effect.elapsed = 0.0f;
            [[fallthrough]];
        case Phase::Hold:
            // Both fades are taken out of the duration: 1 s with fades of 0.1 s holds for 0.8 s.
            // When the fades need more than the duration the limit is negative and the hold is
            // skipped.
            if (effect.elapsed < effect.duration - 2.0f * effect.transitionTime) {
                effect.elapsed += deltaTime;
                return true;
            }
            effect.phase = Phase::FadeOut;
            effect.elapsed = 0.0f;
            [[fallthrough]];
        case Phase::FadeOut:
            if (effect.elapsed < effect.transitionTime) {
                StepFade(effect, deltaTime);
                return true;
            }
            return false;
    }
    return false;
}

// Linear in time; colour and intensity reach their targets exactly at the end of each fade.
void ShaderManager::StepFade(MaterialEffect& effect, float deltaTime) const {
    effect.elapsed += deltaTime;
    const float t = effect.transitionTime > 0.0f
                        ? engine::Mathf::Clamp01(effect.elapsed / effect.transitionTime)
                        : 1.0f;
    // One t from 0 to 1 serves both directions. At t = 0.75 with a power of 2, a fade in shows an
    // intensity of 1.5 and a fade out 0.5.
    const bool in = effect.phase == MaterialEffect::Phase::FadeIn;
    const Color from = in ? kNoGlow : effect.targetGlowColor;
    const Color to = in ? effect.targetGlowColor : kNoGlow;
    effect.effectMaterial->SetColor("_GlowColor", Color::Lerp(from, to, t));
    effect.effectMaterial->SetFloat("_GlowIntensity", (in ? t : 1.0f - t) * effect.targetGlowPower);
}

void ShaderManager::EndGlow(size_t index) {
    Entry& entry = activeMaterialEffects_[index];
    // The original goes back first, so that the renderer lets go of the glow material before its
    // owners are counted below.
    if (SpriteRenderer* renderer = entry.renderer.Get()) {
        renderer->SetMaterial(entry.effect.originalMaterial);
    }
    // Taken out before the slot is overwritten, which would otherwise drop the entry's hold on it.
    std::shared_ptr<Material> glow = std::move(entry.effect.effectMaterial);
    activeMaterialEffects_[index] = std::move(activeMaterialEffects_.back());
    activeMaterialEffects_.pop_back();
    // Every spare was shown once, so they never outnumber the most glows shown at once: a zap
    // that lights a crowd finds its materials again next time.
    if (glow && glow.use_count() == 1) {
        // A count of 1 means nothing else holds the material. One still held elsewhere is not
        // reused, since restyling it for another sprite would change it there too.
        spareMaterials_.push_back(std::move(glow));
    }
}

void ShaderManager::Reflect() {
    engine::Reflect<ShaderManager>("ShaderManager")
        .Field("defaultGlowColor", &ShaderManager::defaultGlowColor)
        .Field("defaultGlowPower", &ShaderManager::defaultGlowPower)
        .Field("defaultTransitionTime", &ShaderManager::defaultTransitionTime)
        .Field("defaultEdgeThreshold", &ShaderManager::defaultEdgeThreshold)
        .Field("defaultEdgeGlow", &ShaderManager::defaultEdgeGlow);
}

}  // namespace lawnkeep
