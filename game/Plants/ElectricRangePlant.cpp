/*
 * Runs a repeating area attack as a coroutine: wait one interval, check that the plant still has
 * hit points, strike the living zombies in the circle, and wait again. OnEnable and Start both ask
 * for the loop, OnDisable ends it, and a change of position stops and restarts it. They share
 * attackRoutine_, which keeps two loops from running side by side. A strike deals its damage and
 * plays its flashes first; the animator trigger and the sound follow once, however many zombies
 * were hit.
 */
#include "game/Plants/ElectricRangePlant.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

void ElectricRangePlant::Awake() {
    animator_ = GetComponent<engine::Animator>();
    plantBase_ = GetComponent<BasePlant>();
    if (zombieLayer == engine::LayerMask()) {
        zombieLayer = engine::LayerMask::GetMask({"Zombie"});
    }
}

void ElectricRangePlant::OnEnable() {
    StartAttack();
}

void ElectricRangePlant::Start() {
    StartAttack();
}

void ElectricRangePlant::OnDisable() {
    StopAttack();
}

void ElectricRangePlant::HandlePositionChange() {
    StopAttack();
    StartAttack();
}

void ElectricRangePlant::StartAttack() {
    // Whichever of OnEnable and Start comes second finds the loop running and does nothing. A loop
    // that ended by itself leaves its old handle behind, so the running state is asked rather than
    // the handle.
    if (!attackRoutine_.IsRunning()) {
        attackRoutine_ = StartCoroutine(Attack());
    }
}

void ElectricRangePlant::StopAttack() {
    if (attackRoutine_) {
        StopCoroutine(attackRoutine_);
        attackRoutine_ = {};
    }
}

engine::Routine ElectricRangePlant::Attack() {
    while (true) {
        // The wait comes first, so enabling or moving a plant never zaps at once: with an interval
        // of 2, a plant moved after 3 seconds zaps at 5, not at 4. The hit points are read after
        // the wait because the plant may have lost them meanwhile.
        co_await engine::WaitForSeconds{attackInterval};
        const BasePlant* base = plantBase_.Get();
        if (base == nullptr || base->hitPoints <= 0) {
            co_return;
        }
        Zap();
    }
}

// All directions and all rows at once; dead zombies and other colliders are passed over.
void ElectricRangePlant::Zap() {
    engine::Physics2D::OverlapCircleAll(transform()->position(), attackRadius, hits_, zombieLayer);
    bool hitAny = false;
    for (engine::Collider2D* collider : hits_) {
        auto* zombie = collider->gameObject()->GetComponent<BaseZombie>();
        if (zombie == nullptr || zombie->IsDead()) {
            continue;
        }
        zombie->TakeDamage(damage, true);
        ShowLightning(*zombie);
        hitAny = true;
    }
    // A zap into an empty circle stays silent and leaves the animator alone.
    if (!hitAny) {
        return;
    }
    if (engine::Animator* animator = animator_.Get();
        animator != nullptr && animator->HasParameter(ZAP_TRIGGER)) {
        animator->SetTrigger(ZAP_TRIGGER);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(attackSoundName, 1.0f);
    }
}

// The flash stays where the zombie was struck; it does not follow it. The effect service gives
// it back, so a plant eaten within the second cannot leave it behind.
void ElectricRangePlant::ShowLightning(const BaseZombie& zombie) {
    EffectManager* effects = EffectManager::Instance();
    if (effects == nullptr || electricEffectKey.empty()) {
        return;
    }
    effects->PlayEffect(electricEffectKey, zombie.GetEffectMountPosition(), 0.0f, nullptr, true,
                        EFFECT_RETURN_DELAY);
}

void ElectricRangePlant::Reflect() {
    engine::Reflect<ElectricRangePlant>("ElectricRangePlant")
        .Field("attackRadius", &ElectricRangePlant::attackRadius)
        .Field("damage", &ElectricRangePlant::damage)
        .Field("attackInterval", &ElectricRangePlant::attackInterval)
        .Field("zombieLayer", &ElectricRangePlant::zombieLayer)
        .Field("electricEffectKey", &ElectricRangePlant::electricEffectKey)
        .Field("effectOffset", &ElectricRangePlant::effectOffset)
        .Field("attackSoundName", &ElectricRangePlant::attackSoundName);
}

}  // namespace lawnkeep
