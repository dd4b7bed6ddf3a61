/*
 * Runs a bomb as a set of timed coroutines. A countdown from Start leads to BeginChain, which
 * launches two coroutines side by side: Rings walks outward and calls Explode at each point, while
 * EndAfter switches off the colliders, returns the effects, frees the grid cell and destroys the
 * object. The two do not wait for each other, so the lifetime decides when the chain stops. They
 * share activeEffects_, which Explode fills and PutEffectsAway empties.
 */
#include "game/Plants/RingCherryBomb.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

void RingCherryBomb::Awake() {
    animator_ = GetComponent<engine::Animator>();
    // A mask that was set beforehand is kept; only an empty one falls back to the layer name.
    if (zombieLayer == engine::LayerMask()) {
        zombieLayer = engine::LayerMask::GetMask({"Zombie"});
    }
}

void RingCherryBomb::Start() {
    StartCoroutine(CountDown());
}

// However the bomb goes, its effects go back to their pool with it.
void RingCherryBomb::OnDestroy() {
    // EndAfter has already emptied the list once by a normal end, but Rings may add effects in the
    // last half second, and this call returns those.
    PutEffectsAway();
}

// Rounds down, so an angle that does not divide the circle leaves a wider gap before the first
// point: 50 degrees gives 7 blasts and a last gap of 60. An angle above 360 gives 0, and the rings
// then pass as pauses without blasts.
int32_t RingCherryBomb::ExplosionsPerRing() const {
    if (angleBetweenExplosions <= 0.0f) {
        return 0;  // no spacing would make endless explosions on one point
    }
    return static_cast<int32_t>(std::floor(FULL_CIRCLE / angleBetweenExplosions));
}

engine::Routine RingCherryBomb::CountDown() {
    // With the default delay the chain starts after 1.5 + 0.3 = 1.8 seconds.
    co_await engine::WaitForSeconds{explosionDelay};
    co_await engine::WaitForSeconds{LAST_COUNTDOWN_PAUSE};
    BeginChain();
}

void RingCherryBomb::BeginChain() {
    if (isExploded_) {
        return;
    }
    // Set before the coroutines start, so a second call cannot launch another chain or another
    // ending.
    isExploded_ = true;
    if (engine::Animator* animator = animator_.Get();
        animator != nullptr && animator->HasParameter(BURST_TRIGGER)) {
        animator->SetTrigger(BURST_TRIGGER);
    }
    StartCoroutine(Rings());
    StartCoroutine(EndAfter(Lifetime()));
}

// The lifetime counts only the pauses after each ring, so a long chain is cut short.
engine::Routine RingCherryBomb::Rings() {
    // Read once, so all rings share one centre even if the bomb moves during the chain.
    const engine::Vector3 centre = transform()->position();
    const int32_t perRing = ExplosionsPerRing();
    // Counting from 1 keeps the radius above zero. By default the first ring lies at 0.3, and its
    // blasts of radius 0.5 still cover the centre.
    for (int32_t ring = 1; ring <= ringCount; ++ring) {
        const float radius = ringSpacing * static_cast<float>(ring);
        for (int32_t i = 0; i < perRing; ++i) {
            const float theta =
                angleBetweenExplosions * static_cast<float>(i) * engine::Mathf::Deg2Rad;
            Explode({centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta),
                     centre.z});
            // At the defaults a ring takes 18 * 0.02 + 0.2 = 0.56 seconds, so ten rings would need
            // 5.6 while Lifetime gives 0.2 * 10 + 2 = 4. The outer rings are then not reached.
            co_await engine::WaitForSeconds{EXPLOSION_PAUSE};
        }
        co_await engine::WaitForSeconds{ringDelay};
    }
}

engine::Routine RingCherryBomb::EndAfter(float lifetime) {
    // Zombies stop targeting and eating it from the first blast on.
    for (engine::Collider2D* collider :
         gameObject()->GetComponentsInChildren<engine::Collider2D>(true)) {
        collider->SetEnabled(false);
    }
    // The two waits add up to the lifetime: 3.5 and 0.5 seconds at the defaults.
    co_await engine::WaitForSeconds{lifetime - EFFECTS_AWAY_BEFORE_END};
    PutEffectsAway();
    co_await engine::WaitForSeconds{EFFECTS_AWAY_BEFORE_END};
    if (GridManager* grid = GridManager::Instance()) {
        // The cell is worked out from the position at the end, and must be read before the object
        // is destroyed.
        const GridPosition cell = grid->WorldToGridPosition(transform()->position());
        grid->RemovePlant(cell);
        engine::Log::Info("环形樱桃炸弹爆炸完成，已清除格子 {0} 的占用状态", cell);
    }
    engine::Object::Destroy(gameObject());
}

// A zombie inside the circles of several blasts is hurt by each of them.
void RingCherryBomb::Explode(const engine::Vector3& point) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(explosionSoundName, SOUND_VOLUME);
    }
    if (EffectManager* effects = EffectManager::Instance();
        effects != nullptr && !explosionEffectKey.empty()) {
        if (engine::GameObject* effect =
                effects->PlayEffect(explosionEffectKey, point + effectOffset, 0.0f, nullptr, true,
                                    effectAutoDestroyTime)) {
            // Kept as a handle, because the effect may be gone before the bomb returns it.
            activeEffects_.emplace_back(effect);
        }
    }
    // The hits_ buffer is a member reused by every blast, so its contents are valid only until the
    // next one.
    engine::Physics2D::OverlapCircleAll(point, singleExplosionRadius, hits_, zombieLayer);
    for (engine::Collider2D* collider : hits_) {
        if (auto* zombie = collider->gameObject()->GetComponent<BaseZombie>()) {
            zombie->TakeExplosionDamage(explosionDamage);
        }
    }
}

// Can be called repeatedly: the list is cleared at the end even without an effect manager, so no
// effect is returned twice.
void RingCherryBomb::PutEffectsAway() {
    if (EffectManager* effects = EffectManager::Instance()) {
        for (const engine::Handle<engine::GameObject>& effect : activeEffects_) {
            if (effect) {
                effects->ReturnEffectToPool(effect.Get());
            }
        }
    }
    activeEffects_.clear();
}

void RingCherryBomb::Reflect() {
    engine::Reflect<RingCherryBomb>("RingCherryBomb")
        .Field("explosionDelay", &RingCherryBomb::explosionDelay)
        .Field("explosionDamage", &RingCherryBomb::explosionDamage)
        .Field("zombieLayer", &RingCherryBomb::zombieLayer)
        .Field("ringCount", &RingCherryBomb::ringCount)
        .Field("ringSpacing", &RingCherryBomb::ringSpacing)
        .Field("angleBetweenExplosions", &RingCherryBomb::angleBetweenExplosions)
        .Field("ringDelay", &RingCherryBomb::ringDelay)
        .Field("singleExplosionRadius", &RingCherryBomb::singleExplosionRadius)
        .Field("explosionEffectKey", &RingCherryBomb::explosionEffectKey)
        .Field("effectOffset", &RingCherryBomb::effectOffset)
        .Field("effectAutoDestroyTime", &RingCherryBomb::effectAutoDestroyTime)
        .Field("explosionSoundName", &RingCherryBomb::explosionSoundName);
}

}  // namespace lawnkeep
