/*
 * Runs a zombie's life: finding plants, biting, losing armour and health, being slowed, dying and
 * being made ready for reuse. Update looks for a plant with a ray and sets or clears the target,
 * while the bite's damage arrives separately through an animation event. Hits go through worn
 * armour first and may end in Die, which starts a timed return to the pool; RecycleZombie gets
 * there directly, without a death. Both ways finish in ResetZombie, which restores the values
 * Awake recorded. The dead flag makes updates, hits, slows and recycling stop early.
 */
#include "game/Zombies/BaseZombie.h"

#include <cstdlib>

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantSpecialEffect.h"

namespace lawnkeep {

using engine::Color;
using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vector3;

namespace {

constexpr const char* kZombieLayer = "Zombie";
constexpr const char* kPlantLayer = "Plant";

// One list for every zombie, made before play: a woken zombie lists its renderers in it.
std::vector<SpriteRenderer*> rendererScratch = [] {
    std::vector<SpriteRenderer*> list;
    list.reserve(64);
    return list;
}();

// Pooled when the pool service exists, destroyed otherwise.
void GiveBack(GameObject* object) {
    // Pieces of armour and whole zombies both leave through here, so a scene without pools still
    // gets rid of them.
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance()) {
        pools->ReturnObjectToPool(object);
    } else {
        engine::Object::Destroy(object);
    }
}

}  // namespace

void BaseZombie::Awake() {
    animator_ = GetComponent<engine::Animator>();
    RefreshSpriteRenderers();
    gameObject()->SetLayer(engine::LayerMask::NameToLayer(kZombieLayer));
    plantLayer_ = engine::LayerMask::GetMask({kPlantLayer});
    if (!effectMount) {
        GameObject* mount = GameObject::Create("EffectMount", transform());
        mount->transform()->SetLocalPosition(defaultEffectOffset);
        effectMount = mount->transform();
    }
    if (!armorMount && armorType != ArmorType::None) {
        armorMount = GameObject::Create("ArmorMount", transform())->transform();
    }
    currentArmorHitPoints = armorHitPoints;
    // Recorded before any fight can change them; ResetZombie copies these back for the next life.
    authored_ = AuthoredValues{hitPoints, attackDamage, detectDistance, rayDirection};
    ReserveForPlay();  // a no-op for a clone whose room was made while it slept
}

// Meant for a clone that has not woken yet: the lists get their room ahead of time, so the same
// call in Awake finds nothing left to grow. An object without this component is ignored.
void BaseZombie::MakeRoomForPlay(GameObject& clone) {
    if (auto* zombie = clone.GetComponent<BaseZombie>()) {
        zombie->ReserveForPlay();
    }
}

// Sizes the renderer list for the body plus the armour that will be worn later. With 6 body
// renderers and 2 on the armour prefab, room is made for 8. The first count is saved before the
// shared scratch list is cleared and filled again.
void BaseZombie::ReserveForPlay() {
    rendererScratch.clear();
    gameObject()->GetComponentsInChildren(rendererScratch);
    size_t renderers = rendererScratch.size();
    if (armorType != ArmorType::None && damagedArmorPrefab != nullptr) {
        // A slow effect lists the worn piece's renderers too.
        rendererScratch.clear();
        damagedArmorPrefab->GetComponentsInChildren(rendererScratch, true);
        renderers += rendererScratch.size();
        // A mount Awake makes later is sized by the Awake.
        if (engine::Transform* mount = armorMount.Get()) {
            mount->ReserveChildren(static_cast<size_t>(mount->childCount()) + 1);
        }
    }
    spriteRenderers_.reserve(renderers);
}

void BaseZombie::Start() {
    InitializeZombie();
    if (armorType != ArmorType::None && damagedArmorPrefab != nullptr) {
        SetupArmor();
    }
}

// Puts on a fresh piece of armour from the pool. A piece still worn goes back first, so a reset
// never leaves two on the mount. Without a pool service no armour is worn, and TakeDamage then
// sends hits straight to the body.
void BaseZombie::SetupArmor() {
    if (GameObject* worn = currentArmorObject_.Get()) {
        GiveBack(worn);
        ForgetArmor();
    }
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr || damagedArmorPrefab == nullptr) {
        return;
    }
    GameObject* piece = pools->GetObjectFromPool(damagedArmorPrefab);
    if (piece == nullptr) {
        return;
    }
    engine::Transform* mount = armorMount ? armorMount.Get() : transform();
    piece->transform()->SetParent(mount, false);
    piece->transform()->SetLocalPosition(Vector3::zero());
    piece->transform()->SetLocalRotation(0.0f);
    currentArmorObject_ = piece;
    armorRenderer_ = piece->GetComponent<SpriteRenderer>();
    if (armorRenderer_) {
        // A pooled piece may still carry the tint of a slow from its last wearer.
        rendererScratch.clear();
        piece->GetComponentsInChildren(rendererScratch, true);
        for (SpriteRenderer* renderer : rendererScratch) {
            renderer->SetColor(Color::white());
        }
    }
    // Needs the object and renderer handles set above, and reads armorState, so a caller that
    // wants an intact piece has to reset the state before SetupArmor.
    UpdateArmorSprite();
    piece->SetActive(true);
}

void BaseZombie::UpdateArmorSprite() {
    SpriteRenderer* renderer = armorRenderer_.Get();
    // The state's numeric value is the index, so armorSprites has to follow the order of the enum.
    // A list that is too short leaves the current sprite in place.
    const auto index = static_cast<size_t>(armorState);
    if (currentArmorObject_ && renderer != nullptr && index < armorSprites.size()) {
        renderer->SetSprite(armorSprites[index]);
    }
}

void BaseZombie::Update() {
    if (isDead_) {
        return;
    }
    // Detection runs first, so the attack below acts on this frame's target and not on one that
    // has just gone out of reach.
    DetectPlant();
    if (isAttacking && targetPlant_) {
        AttackPlant();
    }
}

// With no plant on the lawn (a crowd walking in before the first planting) the ray would find
// nothing: its start is not worked out.
void BaseZombie::DetectPlant() {
    if (engine::Physics2D::AnyOn(plantLayer_)) {
        const engine::Vector2 origin = engine::Vector2(transform()->position()) + rayOriginOffset;
        hit_ = engine::Physics2D::Raycast(origin, rayDirection, detectDistance, plantLayer_);
    } else {
        hit_ = {};
    }
    if (hit_) {
        targetPlant_ = hit_.collider->GetComponent<BasePlant>();
        // The animator flag is set only when the attack begins, not on every frame the ray keeps
        // hitting.
        if (targetPlant_ && !isAttacking) {
            isAttacking = true;
            if (engine::Animator* animator = animator_.Get()) {
                animator->SetBool(ATTACK_PARAMETER, true);
            }
        }
    } else if (isAttacking) {
        StopAttacking();  // the walking clip takes over again
    }
}

void BaseZombie::StopAttacking() {
    isAttacking = false;
    targetPlant_ = nullptr;
    if (engine::Animator* animator = animator_.Get()) {
        animator->SetBool(ATTACK_PARAMETER, false);
    }
}

void BaseZombie::OnAnimationEvent(const std::string& name) {
    if (name == BITE_EVENT) {
        OnAttackAnimationEvent();
    }
}

void BaseZombie::OnAttackAnimationEvent() {
    // The bite sound comes before the target check, so it is heard even when the plant has gone in
    // the meantime.
    if (AudioManager* audio = AudioManager::Instance();
        audio != nullptr && !attackSoundName.empty()) {
        audio->PlaySFX(attackSoundName, 1.0f);
    }
    BasePlant* plant = targetPlant_.Get();
    if (plant == nullptr || isDead_) {
        return;
    }
    // Looked up first: a bite that kills the plant still gets its reaction.
    auto* reaction = plant->GetComponent<PlantSpecialEffect>();
    const bool plantDead = plant->TakeDamage(attackDamage);
    if (reaction != nullptr) {
        reaction->OnBitten(this);
    }
    // Ends the attack at once instead of waiting for the next ray to miss.
    if (plantDead) {
        StopAttacking();
    }
}

// Answers true when the zombie is dead after the hit, including when it was dead before. Worn
// armour takes the damage first; only what it cannot hold reaches the body.
bool BaseZombie::TakeDamage(int32_t damageAmount, bool triggerArmorSound) {
    if (isDead_) {
        return true;
    }
    if (armorType != ArmorType::None && currentArmorHitPoints > 0 && currentArmorObject_) {
        AudioManager* audio = AudioManager::Instance();
        if (triggerArmorSound && useArmorHitSound && respondToBulletArmorSoundTrigger &&
            audio != nullptr) {
            audio->PlaySFX(armorHitSoundName, 1.0f);
        }
        currentArmorHitPoints -= damageAmount;
        // Runs before the zero check, so the sprite is also updated by the hit that breaks the
        // armour.
        CheckArmorDamageState();
        if (currentArmorHitPoints > 0) {
            ApplyHitGlowEffect();
            return false;
        }
        DestroyArmor();
        // The armour value is now zero or negative, and its size is the excess. With 20 armour
        // left, a hit of 50 gives -30, so the body loses 30; a hit of exactly 20 breaks the armour
        // and costs the body nothing.
        hitPoints -= std::abs(currentArmorHitPoints);  // what the armour could not hold
    } else {
        hitPoints -= damageAmount;
    }
    ApplyHitGlowEffect();
    if (hitPoints > 0) {
        return false;
    }
    Die();
    return true;
}

// Moves the armour to a worse state as its share of full strength falls; nothing here moves it
// back. With 100 full points and a threshold of 0.6, it turns Damaged at 60 and SeverelyDamaged at
// 30. The lower limit is tested first, so one heavy hit can go from Intact straight to
// SeverelyDamaged.
void BaseZombie::CheckArmorDamageState() {
    const float ratio =
        static_cast<float>(currentArmorHitPoints) / static_cast<float>(armorHitPoints);
    const float threshold = armorDamageThreshold;
    if (ratio <= threshold * 0.5f && armorState != ArmorDamageState::SeverelyDamaged) {
        armorState = ArmorDamageState::SeverelyDamaged;
    } else if (ratio <= threshold && armorState == ArmorDamageState::Intact) {
        armorState = ArmorDamageState::Damaged;
    } else {
        return;
    }
    UpdateArmorSprite();
}

// The full break, with sound and effect. Once the handles are cleared, TakeDamage no longer sees
// armour, and a second call returns at the top.
void BaseZombie::DestroyArmor() {
    GameObject* piece = currentArmorObject_.Get();
    if (piece == nullptr) {
        return;
    }
    if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && useArmorBreakSound) {
        audio->PlaySFX(armorBreakSoundName, 1.0f);
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect(armorBreakEffectName, GetArmorMountPosition(), 0.0f, nullptr, true,
                            2.0f);
    }
    GiveBack(piece);
    ForgetArmor();
}

void BaseZombie::ForgetArmor() {
    currentArmorObject_ = nullptr;
    armorRenderer_ = nullptr;
}

// Armour does not soften an explosion: it is broken first, which clears its handle, so TakeDamage
// charges the full amount to the body. With 100 armour and 200 health, a blast of 150 leaves 50
// health. The charred flag is set beforehand because Die picks its animation by it.
bool BaseZombie::TakeExplosionDamage(int32_t damageAmount) {
    isCharred = true;
    if (armorType != ArmorType::None && currentArmorObject_) {
        DestroyArmor();
    }
    return TakeDamage(damageAmount, true);
}

void BaseZombie::ApplyHitGlowEffect() {
    ShaderManager* glow = ShaderManager::Instance();
    if (glow == nullptr) {
        engine::Log::Warning("ShaderManager不存在，无法应用受击发光效果");
        return;
    }
    glow->ApplyGlowEffectWithTransition(gameObject(), hitGlowColor, hitGlowIntensity,
                                        hitGlowDuration, hitGlowTransition);
}

void BaseZombie::RemoveGlow() {
    if (ShaderManager* glow = ShaderManager::Instance()) {
        glow->RemoveAllMaterialEffects(gameObject());
    }
}

void BaseZombie::ApplySlowEffect(float slowFactor, float duration, Color effectColor) {
    if (!canBeslowed || isDead_) {
        return;
    }
    // Only one slow runs at a time. Stopping the old one first keeps its end step from cutting the
    // new one short.
    StopSlowEffect();
    slowEffectCoroutine_ = StartCoroutine(SlowEffectCoroutine(slowFactor, duration, effectColor));
}

// A slow stopped early (a new slow, death, reset) never reaches its end step.
engine::Routine BaseZombie::SlowEffectCoroutine(float slowFactor, float duration,
                                                Color effectColor) {
    engine::Animator* animator = animator_.Get();
    if (animator == nullptr) {
        co_return;
    }
    // With a normal speed of 1.2 and a factor of 0.5, the animator runs at 0.6. A second slow
    // during the first still multiplies 1.2, giving 0.6 again and not 0.3.
    if (!isSlowed_) {
        originalAnimationSpeed_ = animator->speed();  // a second slow keeps the first's speed
    }
    isSlowed_ = true;
    // The list made in Awake predates the armour, so it is rebuilt here to tint the worn piece
    // too.
    RefreshSpriteRenderers();
    RecordedColors recorded;
    recorded.reserve(spriteRenderers_.size());
    for (const auto& handle : spriteRenderers_) {
        if (SpriteRenderer* renderer = handle.Get()) {
            recorded.emplace_back(handle, renderer->color());
            renderer->SetColor(effectColor);
        }
    }
    animator->SetSpeed(slowFactor * originalAnimationSpeed_);
    co_await engine::WaitForSeconds{duration};
    RestoreFromSlowEffect(recorded);
}

void BaseZombie::RestoreFromSlowEffect(const RecordedColors& recorded) {
    if (engine::Animator* animator = animator_.Get()) {
        animator->SetSpeed(originalAnimationSpeed_);
    }
    for (const auto& [handle, color] : recorded) {
        if (SpriteRenderer* renderer = handle.Get()) {
            renderer->SetColor(color);
        }
    }
    // Colours recorded during an earlier slow are tints: nothing stays tinted after the last.
    SetRenderersWhite();
    slowEffectCoroutine_ = {};
    isSlowed_ = false;
}

// Stops the timer only. Speed, colours and isSlowed_ stay as they are, so the caller has to set or
// restore them.
void BaseZombie::StopSlowEffect() {
    if (slowEffectCoroutine_) {
        StopCoroutine(slowEffectCoroutine_);
        slowEffectCoroutine_ = {};
    }
}

// Cleans up the slow and the glow before the death animation starts, so the body dies at normal
// speed and in its own colours. The flag goes up first, which makes further hits, slows and
// updates return early.
void BaseZombie::Die() {
    isDead_ = true;
    StopSlowEffect();
    if (engine::Animator* animator = animator_.Get()) {
        animator->SetSpeed(1.0f);
    }
    SetRenderersWhite();
    isSlowed_ = false;
    // The killing hit has just applied a glow in TakeDamage; it is taken off again here.
    RemoveGlow();
    if (armorType != ArmorType::None && currentArmorObject_) {
        DestroyArmor();
    }
    if (engine::Animator* animator = animator_.Get()) {
        animator->SetTrigger(isCharred ? CHARRED_DIE_TRIGGER : DIE_TRIGGER);
    }
    SetColliderEnabled(false);  // bullets, plants and the house line stop seeing it
    if (ZombieManager* zombies = ZombieManager::Instance()) {
        zombies->ZombieDefeated(gameObject());
    }
    StartCoroutine(ReturnToPool());
}

engine::Routine BaseZombie::ReturnToPool() {
    co_await engine::WaitForSeconds{deathAnimationTime};
    GiveBack(gameObject());  // deactivating stops this routine once it suspends or ends
    ResetZombie();
}

// Brings back the state of a fresh zombie. Both callers run it after giving the object back, so
// the dead flag and the collider return to their live values only after the handover. The dead
// flag must be down for the next life, or Update and TakeDamage would return at once.
void BaseZombie::ResetZombie() {
    isDead_ = false;
    isAttacking = false;
    isCharred = false;
    isSlowed_ = false;
    targetPlant_ = nullptr;
    // The template's values: a fight or a charm may have changed them.
    hitPoints = authored_.hitPoints;
    attackDamage = authored_.attackDamage;
    detectDistance = authored_.detectDistance;
    rayDirection = authored_.rayDirection;
    gameObject()->SetLayer(engine::LayerMask::NameToLayer(kZombieLayer));
    StopSlowEffect();
    engine::Animator* animator = animator_.Get();
    if (animator != nullptr) {
        animator->SetSpeed(1.0f);
        originalAnimationSpeed_ = 1.0f;
    }
    if (armorType != ArmorType::None) {
        // State and points come before SetupArmor, which picks the sprite from armorState; the
        // other order would dress the zombie in a worn-out piece.
        armorState = ArmorDamageState::Intact;
        currentArmorHitPoints = armorHitPoints;
        if (damagedArmorPrefab != nullptr) {
            SetupArmor();
        }
    }
    RemoveGlow();
    SetColliderEnabled(true);
    if (animator != nullptr) {
        animator->SetBool(ATTACK_PARAMETER, false);
        // A trigger the animator has not consumed stays set, and could start the death animation
        // in the next life.
        animator->ResetTrigger(DIE_TRIGGER);
        animator->ResetTrigger(CHARRED_DIE_TRIGGER);
    }
    SetRenderersWhite();
}

// Takes a living zombie off the lawn without a death: no animation, no wait and no report to
// ZombieManager. A zombie already dying is left to its own return, so it is not given back twice.
void BaseZombie::RecycleZombie() {
    if (isDead_) {
        return;
    }
    isDead_ = true;
    // This also ends a running slow. Its handle is cleared by hand, so ResetZombie does not try to
    // stop a routine that is already gone.
    StopAllCoroutines();
    slowEffectCoroutine_ = {};
    RemoveGlow();
    if (armorType != ArmorType::None) {
        if (GameObject* piece = currentArmorObject_.Get()) {
            // Given back directly, because DestroyArmor would play the break sound and effect.
            GiveBack(piece);
            ForgetArmor();
        }
    }
    SetColliderEnabled(false);
    GiveBack(gameObject());
    ResetZombie();
}

// Also answers false without an animator, so the two setters below can use animator_ without a
// check of their own.
bool BaseZombie::HasAnimatorParameter(std::string_view name) const {
    const engine::Animator* animator = animator_.Get();
    return animator != nullptr && animator->HasParameter(name);
}

void BaseZombie::SetAnimBoolSafe(std::string_view name, bool value) {
    if (HasAnimatorParameter(name)) {
        animator_->SetBool(name, value);
    }
}

void BaseZombie::TriggerAnimSafe(std::string_view name) {
    if (HasAnimatorParameter(name)) {
        animator_->SetTrigger(name);
    }
}

Vector3 BaseZombie::GetEffectMountPosition() const {
    if (const engine::Transform* mount = effectMount.Get()) {
        return mount->position();
    }
    return transform()->position() + defaultEffectOffset;
}

Vector3 BaseZombie::GetArmorMountPosition() const {
    if (const engine::Transform* mount = armorMount.Get()) {
        return mount->position();
    }
    return transform()->position();
}

// Rebuilds the list of everything a tint or a whitening touches. Handles are stored because a
// listed renderer, such as one on armour, may be gone by the time the list is read.
void BaseZombie::RefreshSpriteRenderers() {
    rendererScratch.clear();
    gameObject()->GetComponentsInChildren(rendererScratch);
    spriteRenderers_.clear();
    spriteRenderers_.reserve(rendererScratch.size());
    for (SpriteRenderer* renderer : rendererScratch) {
        spriteRenderers_.emplace_back(renderer);
    }
}

void BaseZombie::SetRenderersWhite() {
    // Covers the renderers of the last refresh only; a piece put on since then is whitened by
    // SetupArmor itself.
    for (const auto& handle : spriteRenderers_) {
        SpriteRenderer* renderer = handle.Get();
        if (renderer != nullptr && renderer->color() != Color::white()) {
            renderer->SetColor(Color::white());
        }
    }
}

void BaseZombie::SetColliderEnabled(bool enabled) {
    if (auto* collider = GetComponent<engine::Collider2D>()) {
        collider->SetEnabled(enabled);
    }
}

void BaseZombie::Reflect() {
    engine::ReflectEnum<ArmorType>(
        "ArmorType",
        {{"None", ArmorType::None}, {"Light", ArmorType::Light}, {"Heavy", ArmorType::Heavy}});
    engine::ReflectEnum<ArmorDamageState>("ArmorDamageState",
                                          {{"Intact", ArmorDamageState::Intact},
                                           {"Damaged", ArmorDamageState::Damaged},
                                           {"SeverelyDamaged", ArmorDamageState::SeverelyDamaged}});
    // Tuning values and running state are registered side by side. Awake overwrites
    // currentArmorHitPoints with armorHitPoints, so a value authored for the former does not last.
    engine::Reflect<BaseZombie>("BaseZombie")
        .Field("hitPoints", &BaseZombie::hitPoints)
        .Field("attackDamage", &BaseZombie::attackDamage)
        .Field("detectDistance", &BaseZombie::detectDistance)
        .Field("deathAnimationTime", &BaseZombie::deathAnimationTime)
        .Field("moveSpeed", &BaseZombie::moveSpeed)
        .Field("attackCooldown", &BaseZombie::attackCooldown)
        .Field("rayOriginOffset", &BaseZombie::rayOriginOffset)
        .Field("rayDirection", &BaseZombie::rayDirection)
        .Field("rayGizmoColor", &BaseZombie::rayGizmoColor)
        .Field("attackSoundName", &BaseZombie::attackSoundName)
        .Field("isAttacking", &BaseZombie::isAttacking)
        .Field("isCharred", &BaseZombie::isCharred)
        .Field("hitGlowColor", &BaseZombie::hitGlowColor)
        .Field("hitGlowIntensity", &BaseZombie::hitGlowIntensity)
        .Field("hitGlowDuration", &BaseZombie::hitGlowDuration)
        .Field("hitGlowTransition", &BaseZombie::hitGlowTransition)
        .Field("effectMount", &BaseZombie::effectMount)
        .Field("defaultEffectOffset", &BaseZombie::defaultEffectOffset)
        .Field("armorType", &BaseZombie::armorType)
        .Field("armorState", &BaseZombie::armorState)
        .Field("damagedArmorPrefab", &BaseZombie::damagedArmorPrefab)
        .Field("armorMount", &BaseZombie::armorMount)
        .Field("useArmorHitSound", &BaseZombie::useArmorHitSound)
        .Field("armorHitSoundName", &BaseZombie::armorHitSoundName)
        .Field("respondToBulletArmorSoundTrigger", &BaseZombie::respondToBulletArmorSoundTrigger)
        .Field("useArmorBreakSound", &BaseZombie::useArmorBreakSound)
        .Field("armorBreakSoundName", &BaseZombie::armorBreakSoundName)
        .Field("armorHitPoints", &BaseZombie::armorHitPoints)
        .Field("currentArmorHitPoints", &BaseZombie::currentArmorHitPoints)
        .Field("armorDamageThreshold", &BaseZombie::armorDamageThreshold)
        .Field("armorBreakEffectName", &BaseZombie::armorBreakEffectName)
        .Field("armorSprites", &BaseZombie::armorSprites)
        .Field("canBeslowed", &BaseZombie::canBeslowed)
        .Field("isCharmed", &BaseZombie::isCharmed)
        .Field("attackRange", &BaseZombie::attackRange);
}

}  // namespace lawnkeep
