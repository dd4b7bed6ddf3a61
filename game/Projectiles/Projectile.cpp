/*
 * Runs a bullet's flight from activation to its return to the pool. OnEnable calls StartFlight,
 * which clears what the last flight left; Update ends the flight by age and OnTriggerEnter2D by a
 * hit, both through ReturnToPool. A hit deals its direct damage first, then plays its effects,
 * does area damage and splits, and only at the end decides whether the bullet flies on. Once
 * hasHit_ is set, further contacts and the age check are ignored until the next StartFlight.
 */
#include "game/Projectiles/Projectile.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Projectiles/BulletSplitter.h"
#include "game/Shared/DamageRounding.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

using engine::Collider2D;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Without this floor a decay ratio of 0.2 would bring the factor to zero after five zombies and
// below zero after six, making the damage negative.
constexpr float kMinimumDamageFactor = 0.1f;

}  // namespace

void Projectile::Awake() {
    rb_ = GetComponent<engine::Rigidbody2D>();
}

void Projectile::OnEnable() {
    StartFlight();
}

// A pooled bullet is the same object flight after flight, so the old state must go here: a hasHit_
// left true would ignore new contacts, and ids left in hitTargets_ would let those zombies pass
// unharmed. The direction comes from the rotation at the time of the call, so a bullet turned
// later needs another call. Without a rigid body only the state is reset.
void Projectile::StartFlight() {
    hasHit_ = false;
    currentPenetrationCount_ = 0;
    hitTargets_.clear();
    spawnTime_ = engine::Time::time();
    if (engine::Rigidbody2D* body = rb_.Get()) {
        body->SetVelocity(transform()->right() * speed);
    }
}

void Projectile::Update() {
    // A bullet started at time 12 with a lifeTime of 5 goes back in the first frame at or after
    // 17.
    if (!hasHit_ && engine::Time::time() - spawnTime_ >= lifeTime) {
        ReturnToPool();
    }
}

void Projectile::OnTriggerEnter2D(Collider2D* other) {
    if (hasHit_ || other == nullptr) {
        return;
    }
    GameObject* target = other->gameObject();
    if (!targetLayers.Contains(target->layer())) {
        return;
    }
    auto* zombie = target->GetComponent<BaseZombie>();
    if (zombie == nullptr) {
        return;
    }
    const int64_t identity = target->GetInstanceID();
    // A penetrating bullet can enter the same zombie again, through a second collider or by
    // overlapping it anew; one flight hurts it directly only once.
    if (std::find(hitTargets_.begin(), hitTargets_.end(), identity) != hitTargets_.end()) {
        return;
    }
    const Vector3 hitPosition = transform()->position();

    // The damage is read before the count goes up below, so the first zombie takes it undecayed.
    zombie->TakeDamage(CurrentDamage(), triggerArmorHitSound);
    if (causeSlow) {
        ApplySlowEffect(zombie);
    }
    PlayHitEffect(hitPosition);
    PlayHitSound();
    if (enableAreaDamage) {
        ApplyAreaDamage(hitPosition);
    }
    if (canSplit && !splitBulletPoolKey.empty()) {
        if (BulletSplitter* splitter = BulletSplitter::Instance()) {
            splitter->SplitBullets(hitPosition, splitAngle, splitCircles, circleDelay,
                                   splitBulletPoolKey, splitOffset, speed);
        }
    }

    // penetrationCount is the total of zombies struck, the last one included: with 3, the first
    // two hits return here and the third ends the flight. With 1 or less the first hit ends it, as
    // without penetration.
    if (enablePenetration) {
        hitTargets_.push_back(identity);
        ++currentPenetrationCount_;
        if (currentPenetrationCount_ < penetrationCount) {
            return;
        }
    }
    // Set before the return, so a contact still delivered for this bullet finds the flight spent.
    hasHit_ = true;
    ReturnToPool();
}

// Linear in the zombies already passed, never below a tenth. Single precision, so that a
// factor authored as a decimal lands on its half where it should (0.7 x 5 = 3.5).
int32_t Projectile::CurrentDamage() const {
    if (!enablePenetration || currentPenetrationCount_ <= 0) {
        return damage;
    }
    // With damage 20 and a ratio of 0.2 the first three zombies take 20, 16 and 12; after five
    // passed the floor applies and the hit does 2.
    const float factor =
        std::max(1.0f - damageDecayRatio * static_cast<float>(currentPenetrationCount_),
                 kMinimumDamageFactor);
    return RoundDamage(factor * static_cast<float>(damage));
}

void Projectile::PlayHitSound() const {
    if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && !hitSoundName.empty()) {
        audio->PlaySFX(hitSoundName, 1.0f);
    }
}

void Projectile::PlayAreaSound() const {
    if (AudioManager* audio = AudioManager::Instance();
        audio != nullptr && !areaSoundName.empty()) {
        audio->PlaySFX(areaSoundName, 1.0f);
    }
}

// The query does not leave out the zombie struck directly: if its collider lies in the circle, it
// takes the splash on top of the hit, such as 20 and then 10 at a ratio of 0.5. The splash is
// neither recorded in hitTargets_ nor counted as penetration, so a zombie it reached can still be
// struck directly later.
void Projectile::ApplyAreaDamage(const Vector3& hitPosition) {
    PlayAreaSound();
    const Vector2 center(hitPosition.x, hitPosition.y);
    engine::Physics2D::OverlapCircleAll(center, damageRadius, areaHits_, targetLayers);
    // Undecayed: the splash is the same whichever zombie of the line was struck.
    const int32_t areaDamage = RoundDamage(areaDamageRatio * static_cast<float>(damage));
    for (Collider2D* collider : areaHits_) {
        auto* zombie = collider->gameObject()->GetComponent<BaseZombie>();
        if (zombie == nullptr) {
            continue;
        }
        zombie->TakeDamage(areaDamage, triggerArmorHitSound);
        if (causeSlow) {
            ApplySlowEffect(zombie);
        }
    }
}

void Projectile::ApplySlowEffect(BaseZombie* zombie) {
    if (zombie == nullptr) {
        return;
    }
    // The slow itself does not depend on the visual: useSlowEffect and slowEffectKey decide only
    // whether an effect is played on top.
    zombie->ApplySlowEffect(slowFactor, slowDuration, slowEffectColor);
    if (!useSlowEffect || slowEffectKey.empty()) {
        return;
    }
    // The effect service gives it back after the slow: this bullet is pooled long before.
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect(slowEffectKey, zombie->GetEffectMountPosition(), 0.0f,
                            zombie->effectMount.Get(), true, slowDuration);
    }
}

void Projectile::PlayHitEffect(const Vector3& at) {
    EffectManager* effects = EffectManager::Instance();
    if (!hitEffectName.empty() && effects != nullptr) {
        effects->PlayEffect(hitEffectName, at, 0.0f, nullptr, true, 2.0f);
    }
}

// Shares the path of an ordinary ending, so calling it on a bullet already switched off does
// nothing.
void Projectile::RecycleProjectile() {
    ReturnToPool();
}

// Pooled when the pool service exists, destroyed otherwise.
void Projectile::ReturnToPool() {
    GameObject* object = gameObject();
    // Already waiting in its pool: queuing it twice would hand the same bullet out twice.
    if (object == nullptr || object->IsDestroyed() || !object->activeSelf()) {
        return;
    }
    // Stopped first, so the bullet does not take this flight's velocity into the pool.
    if (engine::Rigidbody2D* body = rb_.Get()) {
        body->SetVelocity(Vector2());
    }
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance()) {
        pools->ReturnObjectToPool(object);
    } else {
        engine::Object::Destroy(object);
    }
}

void Projectile::Reflect() {
    // The public settings are listed; flight state such as hasHit_ and spawnTime_ is left out,
    // because StartFlight sets it anew.
    engine::Reflect<Projectile>("Projectile")
        .Field("speed", &Projectile::speed)
        .Field("damage", &Projectile::damage)
        .Field("lifeTime", &Projectile::lifeTime)
        .Field("hitEffectName", &Projectile::hitEffectName)
        .Field("hitSoundName", &Projectile::hitSoundName)
        .Field("poolInitSize", &Projectile::poolInitSize)
        .Field("poolExpandSize", &Projectile::poolExpandSize)
        .Field("canBeAbsorbed", &Projectile::canBeAbsorbed)
        .Field("causeSlow", &Projectile::causeSlow)
        .Field("slowDuration", &Projectile::slowDuration)
        .Field("slowFactor", &Projectile::slowFactor)
        .Field("slowEffectColor", &Projectile::slowEffectColor)
        .Field("slowGlowIntensity", &Projectile::slowGlowIntensity)
        .Field("useSlowEffect", &Projectile::useSlowEffect)
        .Field("slowEffectKey", &Projectile::slowEffectKey)
        .Field("effectOffset", &Projectile::effectOffset)
        .Field("targetLayers", &Projectile::targetLayers)
        .Field("enablePenetration", &Projectile::enablePenetration)
        .Field("penetrationCount", &Projectile::penetrationCount)
        .Field("damageDecayRatio", &Projectile::damageDecayRatio)
        .Field("canSplit", &Projectile::canSplit)
        .Field("splitAngle", &Projectile::splitAngle)
        .Field("splitCircles", &Projectile::splitCircles)
        .Field("circleDelay", &Projectile::circleDelay)
        .Field("splitBulletPoolKey", &Projectile::splitBulletPoolKey)
        .Field("splitOffset", &Projectile::splitOffset)
        .Field("triggerArmorHitSound", &Projectile::triggerArmorHitSound)
        .Field("enableAreaDamage", &Projectile::enableAreaDamage)
        .Field("damageRadius", &Projectile::damageRadius)
        .Field("areaDamageRatio", &Projectile::areaDamageRatio)
        .Field("areaSoundName", &Projectile::areaSoundName)
        .Field("areaGlowColor", &Projectile::areaGlowColor);
}

}  // namespace lawnkeep
