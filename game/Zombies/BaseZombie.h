#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Plants/BasePlant.h"

namespace lawnkeep {

// Every zombie. It does not move itself: the walking clip's root motion carries it left, the
// animator switches to eating on "IsAttacking", and the attack clip's event bites. Scaling the
// animator speed therefore slows (below 1) or freezes (0) the walk, the bites and the death
// alike. Zombies are pooled: death and recycling give the object back and reset it.
class BaseZombie : public engine::ComponentOf<BaseZombie, engine::Behaviour> {
public:
    enum class ArmorType : int32_t { None = 0, Light = 1, Heavy = 2 };
    // Also the index of the armour sprite shown.
    enum class ArmorDamageState : int32_t { Intact = 0, Damaged = 1, SeverelyDamaged = 2 };

    static constexpr const char* ATTACK_PARAMETER = "IsAttacking";
    static constexpr const char* DIE_TRIGGER = "Die";
    static constexpr const char* CHARRED_DIE_TRIGGER = "CharredDie";
    static constexpr const char* BITE_EVENT = "OnAttackAnimationEvent";

    // Basic attributes.
    int32_t hitPoints = 200;
    int32_t attackDamage = 10;
    float detectDistance = 0.8f;
    float deathAnimationTime = 1.5f;
    float moveSpeed = 0.5f;       // authored only: the walk is the walking clip's root motion
    float attackCooldown = 1.0f;  // authored only: bites follow the attack clip
    // Ray settings.
    engine::Vector2 rayOriginOffset{-0.2f, 0.0f};
    engine::Vector2 rayDirection{-1.0f, 0.0f};
    engine::Color rayGizmoColor{1.0f, 0.0f, 0.0f, 1.0f};  // authoring view only
    // Sound settings.
    std::string attackSoundName = "chomp";
    // State control.
    bool isAttacking = false;
    bool isCharred = false;  // dies with the charred animation
    // Hit glow.
    engine::Color hitGlowColor{1.0f, 0.5f, 0.5f, 1.0f};
    float hitGlowIntensity = 5.0f;
    float hitGlowDuration = 0.2f;
    float hitGlowTransition = 0.05f;  // fade in and out
    // Effect settings.
    engine::Handle<engine::Transform> effectMount;
    engine::Vector3 defaultEffectOffset{0.0f, 0.5f, 0.0f};
    // Armour system.
    ArmorType armorType = ArmorType::None;
    ArmorDamageState armorState = ArmorDamageState::Intact;
    engine::GameObject* damagedArmorPrefab = nullptr;  // pooled piece worn on armorMount
    engine::Handle<engine::Transform> armorMount;
    bool useArmorHitSound = false;
    std::string armorHitSoundName = "metal_hit";
    bool respondToBulletArmorSoundTrigger = true;
    bool useArmorBreakSound = false;
    std::string armorBreakSoundName = "metal_break";
    int32_t armorHitPoints = 100;
    int32_t currentArmorHitPoints = 0;  // armorHitPoints from creation on
    float armorDamageThreshold = 0.5f;  // Damaged at or below it, SeverelyDamaged at half of it
    std::string armorBreakEffectName = "Zombie_cone";
    std::vector<const engine::Sprite*> armorSprites;  // one per ArmorDamageState
    // Slow effect.
    bool canBeslowed = true;
    // Charm effect: owned by the bite reactions.
    bool isCharmed = false;
    float attackRange = 0.8f;

    // True when the zombie is dead after the call, also when it was dead already.
    virtual bool TakeDamage(int32_t damageAmount, bool triggerArmorSound);
    // Ignores the armour's hit points and always marks the charred death.
    virtual bool TakeExplosionDamage(int32_t damageAmount);
    // A factor of 0 freezes. A new slow replaces a running one.
    virtual void ApplySlowEffect(float slowFactor, float duration, engine::Color effectColor);
    virtual void SetCharred() { isCharred = true; }
    virtual bool IsDead() const { return isDead_; }
    // Ready to walk again: after every spawn and every return to the pool.
    virtual void ResetZombie();
    // Back to the pool at once without a death (level clean-up); a dying zombie goes by itself.
    virtual void RecycleZombie();
    // One bite; the attack clip raises it.
    virtual void OnAttackAnimationEvent();
    virtual bool HasAnimatorParameter(std::string_view name) const;

    // Parameters the controller lacks are skipped.
    void SetAnimBoolSafe(std::string_view name, bool value);
    void TriggerAnimSafe(std::string_view name);
    engine::Vector3 GetEffectMountPosition() const;
    engine::Vector3 GetArmorMountPosition() const;

    bool IsSlowed() const { return isSlowed_; }
    BasePlant* TargetPlant() const { return targetPlant_.Get(); }
    engine::GameObject* CurrentArmorObject() const { return currentArmorObject_.Get(); }
    engine::Animator* animator() const { return animator_.Get(); }

    void OnAnimationEvent(const std::string& name) override;

    static void Reflect();
    // On a clone staged asleep: the lists its first wake and its first armour grow are sized
    // now, ahead of play.
    static void MakeRoomForPlay(engine::GameObject& clone);

protected:
    void Awake() override;
    void Start() override;
    virtual void SetupArmor();
    virtual void UpdateArmorSprite();
    virtual void InitializeZombie() {}
    void Update() override;
    virtual void DetectPlant();
    virtual void AttackPlant() {}
    virtual void CheckArmorDamageState();
    virtual void DestroyArmor();
    virtual void ApplyHitGlowEffect();
    virtual void Die();

    engine::Routine SlowEffectCoroutine(float slowFactor, float duration,
                                        engine::Color effectColor);
    using RecordedColors =
        std::vector<std::pair<engine::Handle<engine::SpriteRenderer>, engine::Color>>;
    void RestoreFromSlowEffect(const RecordedColors& recorded);
    engine::Routine ReturnToPool();

    bool isDead_ = false;
    bool isSlowed_ = false;
    float originalAnimationSpeed_ = 1.0f;
    engine::RoutineHandle slowEffectCoroutine_;
    engine::Handle<engine::GameObject> currentArmorObject_;
    engine::Handle<engine::SpriteRenderer> armorRenderer_;
    engine::Handle<engine::Animator> animator_;
    std::vector<engine::Handle<engine::SpriteRenderer>> spriteRenderers_;
    engine::LayerMask plantLayer_;
    engine::RaycastHit2D hit_;
    engine::Handle<BasePlant> targetPlant_;

private:
    // The template's values, which a charm (or a fight) may have changed by the next spawn.
    struct AuthoredValues {
        int32_t hitPoints = 200;
        int32_t attackDamage = 10;
        float detectDistance = 0.8f;
        engine::Vector2 rayDirection{-1.0f, 0.0f};
    };

    void RefreshSpriteRenderers();
    void ReserveForPlay();
    void SetRenderersWhite();
    // Puts every sprite's own material back, so a pooled zombie never comes back glowing.
    void RemoveGlow();
    void StopSlowEffect();
    void SetColliderEnabled(bool enabled);
    void StopAttacking();
    void ForgetArmor();

    AuthoredValues authored_;
};

}  // namespace lawnkeep
