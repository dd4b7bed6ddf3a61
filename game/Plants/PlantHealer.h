/*
 * Declares a healer whose public fields are its settings and whose private part holds the timers
 * and the visuals built from them. Some settings are read once, when Start builds the disc, rings
 * and plus signs, and others at each heal or frame, so a change at run time does not always show.
 * The visuals are held through handles, which lets the routines notice an object destroyed while
 * they wait.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace lawnkeep {

// Restores the hit points of the plants around its own every few seconds, never its own. Each
// heal shows a pulsing disc, expanding rings and a rising plus over each healed plant, all drawn
// into textures it makes itself.
class PlantHealer : public engine::ComponentOf<PlantHealer, engine::Behaviour> {
public:
    // Heal settings.
    float healRadius = 3.0f;
    // Shifts the search circle, the disc and the rings, but not the plus signs, which start at the
    // healed plant.
    float healYOffset = 0.0f;
    int32_t healAmount = 10;
    float healInterval = 3.0f;
    // Visual settings.
    engine::Color healAreaColor{0.0f, 1.0f, 0.5f, 0.15f};
    engine::Color rippleColor{0.0f, 1.0f, 0.5f, 0.6f};
    // Read in Start alone: without it no disc is made, and healArea() gives null.
    bool showHealArea = true;
    // Read in Start and again at each heal. Switching it off later stops new rings; switching it
    // on later shows none if Start made none.
    bool showRippleEffect = true;
    int32_t rippleCount = 3;       // 1 .. 5
    float rippleSpeed = 2.0f;      // 0.5 .. 5
    float rippleThickness = 0.1f;  // 0.05 .. 0.3 of the texture radius
    bool pulsingEffect = true;
    float pulseSpeed = 1.5f;   // radians a second, 0.5 .. 5
    float pulseAmount = 0.1f;  // 0.05 .. 0.3 of the disc
    // Effect settings.
    std::string healEffectName = "glow";
    std::string healSoundName = "plant";
    // Read in Start; at 0 plants are healed without a plus.
    int32_t particleCount = 5;   // 0 .. 20
    float particleSpeed = 1.0f;  // 0.1 .. 5
    bool debugMode = false;

    // Null before Start as well as after the disc is destroyed.
    engine::GameObject* healArea() const { return healAreaVisual_.Get(); }
    const std::vector<engine::Handle<engine::GameObject>>& ripples() const { return ripples_; }
    const std::vector<engine::Handle<engine::GameObject>>& healingParticles() const {
        return healingParticles_;
    }
    float healTimer() const { return healTimer_; }

    static void Reflect();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static constexpr int kAreaTextureSize = 128;
    static constexpr int kParticleTextureSize = 16;
    static constexpr float kPixelsPerUnit = 100.0f;
    static constexpr float kRippleDelayStep = 0.2f;
    // Seconds at a rippleSpeed of 1; the speed divides it. kParticleDuration relates to
    // particleSpeed in the same way.
    static constexpr float kRippleDuration = 1.5f;
    static constexpr float kParticleDuration = 1.0f;

    void CreateHealArea();
    void CreateRipples();
    void CreateParticles();
    engine::GameObject* CreateVisual(const std::string& name,
                                     std::shared_ptr<engine::Sprite> sprite, int sortingOrder);
    void UpdatePulse(float deltaTime);
    void Heal();
    // True when the plant was healed.
    bool HealPlant(engine::Collider2D* collider);
    void LaunchParticle(const engine::Vector3& target);
    // The handle is taken by value, so the coroutine keeps its own copy across its waits.
    engine::Routine RippleRoutine(engine::Handle<engine::GameObject> ripple, float delay);
    engine::Routine ParticleRoutine(engine::Handle<engine::GameObject> particle,
                                    engine::Vector3 target);
    engine::Routine HideAreaAfter(float delay);
    void SetAreaVisible(bool visible);

    engine::Handle<engine::GameObject> healAreaVisual_;
    std::vector<engine::Handle<engine::GameObject>> ripples_;
    std::vector<engine::Handle<engine::GameObject>> healingParticles_;
    engine::LayerMask plantLayerMask_;
    float healTimer_ = 0.0f;
    // In radians, already scaled by pulseSpeed, so a change of speed alters the pace without a
    // jump in the pulse.
    float pulseTimer_ = 0.0f;
    engine::Handle<engine::SpriteRenderer> areaRenderer_;
    // Refilled by each heal and read straight away; the pointers are not used after that heal.
    std::vector<engine::Collider2D*> hits_;
};

}  // namespace lawnkeep
