/*
 * Applies one timed effect to a zombie that bites the plant. OnBitten records the zombie, lands
 * the immediate part through BeginEffect, then starts EffectRoutine, which waits out the time and
 * forgets the zombie so that a later bite counts again. A charm runs two further routines side by
 * side: CharmRoutine owns its start and end, ChaseRoutine moves the zombie and strikes others.
 * Both lists hold handles, since a zombie may be gone before its time is up. Disabling or
 * destroying the plant releases every charmed zombie, because no routine remains to do it.
 */
#include "game/Plants/PlantSpecialEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Shared/DamageRounding.h"

namespace lawnkeep {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Log;
using engine::Vector3;

namespace {

// A freeze is a slow with factor 0, so it needs a tint of its own; the ordinary slow takes its
// colour from slowEffectColor.
constexpr Color kFreezeColor{0.7f, 0.9f, 1.0f, 1.0f};
constexpr float kCharmEffectRise = 0.5f;
constexpr float kCharmEffectTime = 2.0f;
constexpr const char* kWalking = "IsWalking";
constexpr const char* kAttacking = "IsAttacking";
constexpr const char* kAttackTrigger = "Attack";

// Pooled zombies are not destroyed: one back in its pool takes no part in play.
bool InPlay(const Handle<BaseZombie>& zombie) {
    const BaseZombie* z = zombie.Get();
    return z != nullptr && z->gameObject()->activeInHierarchy() && !z->IsDead();
}

// The colours found on the renderers are not saved, so undoing a tint means painting white, as
// Release does.
void TintAll(BaseZombie& zombie, Color color) {
    for (engine::SpriteRenderer* renderer :
         zombie.gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        renderer->SetColor(color);
    }
}

// The zombie art faces left; it turns to face the way it moves.
void Face(BaseZombie& zombie, bool right) {
    engine::Transform* t = zombie.transform();
    Vector3 scale = t->localScale();
    // The sign is set from the absolute value rather than flipped, so the chase can call this
    // every frame: 0.8 becomes -0.8 facing right and stays there on the next call.
    scale.x = right ? -std::abs(scale.x) : std::abs(scale.x);
    t->SetLocalScale(scale);
}

// Its own walk would carry it back to the plants while it chases.
void SetOwnWalk(BaseZombie& zombie, bool on) {
    if (engine::Animator* animator = zombie.animator()) {
        animator->SetApplyRootMotion(on);
    }
}

}  // namespace

// Must run before OnEnable, which starts the clean-up only if the plant was found here.
void PlantSpecialEffect::Awake() {
    basePlant_ = GetComponent<BasePlant>();
    if (!basePlant_) {
        Log::Error(MISSING_PLANT_ERROR);
    }
}

void PlantSpecialEffect::OnEnable() {
    if (basePlant_) {
        StartCoroutine(CleanupRoutine());
    }
}

// Hidden (the glove lifts it), its routines stop: no charm may outlast them, and every effect
// it was timing is over for it.
void PlantSpecialEffect::OnDisable() {
    ReleaseAll();
    affectedZombies_->clear();
}

// Drops handles whose zombie no longer exists. A pooled zombie still exists, so its entry stays
// until Forget takes it out. The endless loop is ended by the component being switched off, and
// OnEnable starts a new one.
engine::Routine PlantSpecialEffect::CleanupRoutine() {
    while (true) {
        co_await engine::WaitForSeconds{CLEANUP_INTERVAL};
        affectedZombies_->erase(std::remove_if(affectedZombies_->begin(), affectedZombies_->end(),
                                               [](const auto& z) { return !z; }),
                                affectedZombies_->end());
    }
}

// A null argument would match any entry whose zombie is gone, so callers rule out null first, as
// OnBitten does.
bool PlantSpecialEffect::IsAffected(const BaseZombie* zombie) const {
    return std::any_of(affectedZombies_->begin(), affectedZombies_->end(),
                       [&](const auto& z) { return z.Get() == zombie; });
}

void PlantSpecialEffect::OnBitten(BaseZombie* zombie) {
    if (effectType == static_cast<int32_t>(EffectType::None) || zombie == nullptr ||
        IsAffected(zombie)) {
        return;
    }
    // Listed before the effect begins, so a further bite during the effect is turned away by
    // IsAffected.
    affectedZombies_->emplace_back(zombie);
    PlayBiteSound();
    BeginEffect(*zombie);
    // A bite that killed the plant still lands; only the waiting is over with it.
    if (!CanRunRoutines() || !StartCoroutine(EffectRoutine(zombie))) {
        Forget(zombie);
    }
}

void PlantSpecialEffect::PlayBiteSound() const {
    AudioManager* audio = AudioManager::Instance();
    if (audioKey.empty() || audio == nullptr) {
        return;
    }
    if (useRandomPitch) {
        // Only the pitch bounds go along here; audioVolume applies to the plain sound alone.
        audio->PlayRandomPitchSFX(audioKey, minPitch, maxPitch);
    } else {
        audio->PlaySFX(audioKey, audioVolume);
    }
}

void PlantSpecialEffect::BeginEffect(BaseZombie& zombie) {
    PlayEffectOn(zombie);
    switch (static_cast<EffectType>(effectType)) {
        case EffectType::Slow:
            // The zombie receives the duration with the call. EffectRoutine waits the same time
            // only to know when a new bite may count.
            zombie.ApplySlowEffect(animationSpeedModifier, effectDuration, slowEffectColor);
            break;
        case EffectType::Poison:
            // The tick at time 0 lands here, even from a plant the bite has killed; the later ones
            // come from EffectRoutine. With a duration of 0 or less there are no ticks at all.
            if (PoisonTicks() > 0) {
                PoisonTick(&zombie);
            }
            break;
        case EffectType::Freeze:
            zombie.ApplySlowEffect(0.0f, effectDuration, kFreezeColor);
            break;
        case EffectType::Charm:
            // A charm lasts no longer than its charmer: a dead one charms nobody.
            if (CanRunRoutines()) {
                TintAll(zombie, charmEffectColor);
                StartCoroutine(CharmRoutine(&zombie));
            }
            break;
        default:
            break;
    }
}

// The effect hangs on the zombie; the effect service (which outlives this plant) gives it back
// when the effect is over, whatever happens to the plant meanwhile.
void PlantSpecialEffect::PlayEffectOn(BaseZombie& zombie) const {
    EffectManager* effects = EffectManager::Instance();
    if (effectKey.empty() || effects == nullptr) {
        return;
    }
    effects->PlayEffect(effectKey, zombie.GetEffectMountPosition(), 0.0f, zombie.effectMount.Get(),
                        true, EffectLength());
}

// For poison this is the tick count times half a second, not the raw duration: 1.2 s gives 3 ticks
// and so 1.5 s. The visual then ends together with the wait in EffectRoutine.
float PlantSpecialEffect::EffectLength() const {
    switch (static_cast<EffectType>(effectType)) {
        case EffectType::Slow:
        case EffectType::Freeze:
        case EffectType::Charm:
            return effectDuration;
        case EffectType::Poison:
            return POISON_TICK * static_cast<float>(PoisonTicks());
        default:
            return 0.0f;
    }
}

// Ticks at 0, 0.5, ... while below twice the duration: the duration rounded up to half seconds.
int32_t PlantSpecialEffect::PoisonTicks() const {
    // A duration of 3 gives 6 ticks, and 1.2 gives ceil(2.4) = 3, at 0, 0.5 and 1.0 s. Negative
    // durations are cut to 0 below.
    const float ticks = std::ceil(2.0f * effectDuration);
    return ticks > 0.0f ? static_cast<int32_t>(ticks) : 0;
}

// Checked at each tick because the zombie may have died or been pooled since the last one.
void PlantSpecialEffect::PoisonTick(const Handle<BaseZombie>& zombie) const {
    if (InPlay(zombie)) {
        zombie->TakeDamage(RoundDamage(effectIntensity), true);
    }
}

engine::Routine PlantSpecialEffect::EffectRoutine(Handle<BaseZombie> zombie) {
    switch (static_cast<EffectType>(effectType)) {
        case EffectType::Slow:
        case EffectType::Freeze:
        case EffectType::Charm:
            co_await engine::WaitForSeconds{effectDuration};
            break;
        case EffectType::Poison:
            // Starts at 1 because BeginEffect dealt tick 0. With 6 ticks, damage falls at 0.5 to
            // 2.5 s, and the sixth wait ends at 3.0 s without damage; it only keeps the zombie
            // listed for the full length.
            for (int32_t tick = 1; tick <= PoisonTicks(); ++tick) {
                co_await engine::WaitForSeconds{POISON_TICK};
                if (tick < PoisonTicks()) {
                    PoisonTick(zombie);
                }
            }
            break;
        default:
            break;
    }
    // If the zombie is gone, Get gives null and Forget removes every entry that has become null,
    // which does no harm.
    Forget(zombie.Get());
}

void PlantSpecialEffect::Forget(const BaseZombie* zombie) {
    affectedZombies_->erase(std::remove_if(affectedZombies_->begin(), affectedZombies_->end(),
                                           [&](const auto& z) { return z.Get() == zombie; }),
                            affectedZombies_->end());
}

// Runs a charm from start to end: list the zombie, turn it, move it to another layer, start the
// chase, wait, release. It is listed first so that ReleaseAll can find it if the plant goes during
// the wait.
engine::Routine PlantSpecialEffect::CharmRoutine(Handle<BaseZombie> zombie) {
    if (!InPlay(zombie)) {
        co_return;
    }
    if (std::find(charmedZombies_->begin(), charmedZombies_->end(), zombie) ==
        charmedZombies_->end()) {
        charmedZombies_->push_back(zombie);
    }
    TurnAbout(*zombie);
    // The layer is also the mark of the charm: StillCharmed reads it, and the search for targets
    // looks on the zombie layer only, so charmed zombies do not pick each other.
    zombie->gameObject()->SetLayer(CharmLayer());
    if (EffectManager* effects = EffectManager::Instance();
        effects != nullptr && !effectKey.empty()) {
        // A second, short showing of the same effect, in addition to the one BeginEffect hung on
        // the zombie. It has no parent, so it stays where the charm began.
        effects->PlayEffect(
            effectKey, zombie->GetEffectMountPosition() + Vector3(0.0f, kCharmEffectRise, 0.0f),
            0.0f, nullptr, true, kCharmEffectTime);
    }
    StartCoroutine(ChaseRoutine(zombie, effectDuration));
    co_await engine::WaitForSeconds{effectDuration};
    Release(zombie);
}

// Points the zombie's detection to the right and scales its damage: a multiplier of 1.5 turns 100
// into 150.
void PlantSpecialEffect::TurnAbout(BaseZombie& zombie) const {
    zombie.rayDirection = {1.0f, 0.0f};
    zombie.detectDistance = charmDetectDistance;
    zombie.attackDamage =
        RoundDamage(charmDamageMultiplier * static_cast<float>(zombie.attackDamage));
    SetOwnWalk(zombie, false);
}

// Tries the charm layer, then the fallback, then layer 0. Layer 0 is a valid index, so a missing
// layer shows as a negative number and the tests are for 0 or more.
int PlantSpecialEffect::CharmLayer() {
    int layer = engine::LayerMask::NameToLayer(CHARM_LAYER);
    if (layer >= 0) {
        return layer;
    }
    Log::Warning(MISSING_CHARM_LAYER_WARNING);
    layer = engine::LayerMask::NameToLayer(FALLBACK_LAYER);
    if (layer >= 0) {
        return layer;
    }
    Log::Warning(MISSING_FALLBACK_LAYER_WARNING);
    return 0;
}

bool PlantSpecialEffect::StillCharmed(const Handle<BaseZombie>& zombie) const {
    return InPlay(zombie) &&
           zombie->gameObject()->layer() != engine::LayerMask::NameToLayer(ZOMBIE_LAYER);
}

// Ends a charm: the zombie dies, and its own walk comes back for its next spawn.
void PlantSpecialEffect::Release(const Handle<BaseZombie>& zombie) {
    charmedZombies_->erase(std::remove(charmedZombies_->begin(), charmedZombies_->end(), zombie),
                           charmedZombies_->end());
    BaseZombie* z = zombie.Get();
    if (z == nullptr) {
        return;
    }
    // Decided before anything below changes the layer, since the layer is what tells a charmed
    // zombie from a respawned one.
    const bool charmedStill = StillCharmed(zombie);
    z->isCharmed = false;
    SetOwnWalk(*z, true);
    Face(*z, false);
    if (!charmedStill) {
        return;  // pooled meanwhile: it may already be walking again as a new zombie
    }
    z->gameObject()->SetLayer(engine::LayerMask::NameToLayer(ZOMBIE_LAYER));
    TintAll(*z, Color::white());
    z->SetAnimBoolSafe(kWalking, false);
    z->SetAnimBoolSafe(kAttacking, false);
    // Twice the remaining hit points, so 270 left means 540 damage.
    z->TakeDamage(2 * z->hitPoints, true);
}

// One pass per frame: strike a target in range, else walk to the nearest one, else drift right. It
// ends when the time is up or the zombie leaves play; the killing is left to Release.
engine::Routine PlantSpecialEffect::ChaseRoutine(Handle<BaseZombie> zombie, float duration) {
    if (!zombie) {
        co_return;
    }
    zombie->isCharmed = true;
    const float range = zombie->attackRange;
    bool mayMove = true;
    bool attacking = false;
    const engine::LayerMask zombies = engine::LayerMask::GetMask({ZOMBIE_LAYER});
    // Without this layer there is nothing to search for, so the chase ends here while CharmRoutine
    // still waits and releases the zombie.
    if (engine::LayerMask::NameToLayer(ZOMBIE_LAYER) < 0) {
        Log::Warning(MISSING_ZOMBIE_LAYER_WARNING);
        co_return;
    }
    const float start = engine::Time::time();
    float elapsed = 0.0f;
    float lastAttack = 0.0f;
    while (true) {
        if (elapsed >= duration || !InPlay(zombie)) {
            if (InPlay(zombie)) {
                zombie->isCharmed = false;
            }
            co_return;
        }
        elapsed = engine::Time::time() - start;
        // Good only up to the next co_await; after a wait the zombie must be reached through its
        // handle again.
        BaseZombie& self = *zombie;
        engine::Transform* at = self.transform();
        BaseZombie* target = NearestOtherZombie(self, zombies);
        const float deltaTime = engine::Time::deltaTime();
        if (target != nullptr &&
            Vector3::Distance(at->position(), target->transform()->position()) <= range) {
            const float now = engine::Time::time();
            // A strike at 10.0 s pauses the routine until 10.5, then the zombie stands in range
            // until 11.0, when the next may land. The first strike has no cooldown to wait for
            // once game time has passed one second.
            if (!attacking && now - lastAttack >= CHARM_ATTACK_COOLDOWN) {
                mayMove = false;
                attacking = true;
                self.SetAnimBoolSafe(kWalking, false);
                self.SetAnimBoolSafe(kAttacking, true);
                self.TriggerAnimSafe(kAttackTrigger);
                target->TakeDamage(self.attackDamage, true);
                lastAttack = now;
                co_await engine::WaitForSeconds{CHARM_ATTACK_PAUSE};
                mayMove = true;
                attacking = false;
                // Half a second has gone by, in which the zombie may have died, been pooled or
                // been destroyed, so it is checked anew before its animation is touched.
                if (InPlay(zombie)) {
                    zombie->SetAnimBoolSafe(kAttacking, false);
                }
            }
        } else if (target != nullptr && mayMove) {
            self.SetAnimBoolSafe(kWalking, true);
            self.SetAnimBoolSafe(kAttacking, false);
            const Vector3 from = at->position();
            const Vector3 to = target->transform()->position();
            // MoveTowards stops at the target instead of passing it. A frame of 0.02 s moves the
            // zombie 0.01 units.
            at->SetPosition(Vector3::MoveTowards(from, to, CHASE_SPEED * deltaTime));
            Face(self, to.x > from.x);
        } else if (target == nullptr && mayMove) {
            self.SetAnimBoolSafe(kWalking, true);
            self.SetAnimBoolSafe(kAttacking, false);
            at->SetPosition(at->position() + Vector3(DRIFT_SPEED * deltaTime, 0.0f, 0.0f));
            Face(self, true);
        }
        co_await engine::NextFrame{};
    }
}

// The nearest by x-y distance; the first found wins a tie.
BaseZombie* PlantSpecialEffect::NearestOtherZombie(BaseZombie& charmed, engine::LayerMask zombies) {
    const engine::Vector2 center(charmed.transform()->position());
    // With the default distance of 1.2 the search radius is 2.4.
    engine::Physics2D::OverlapCircleAll(center, 2.0f * charmDetectDistance, hits_, zombies);
    BaseZombie* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (engine::Collider2D* collider : hits_) {
        auto* other = collider->gameObject()->GetComponent<BaseZombie>();
        if (other == nullptr || other == &charmed || other->IsDead()) {
            continue;
        }
        const float distance =
            (engine::Vector2(other->transform()->position()) - center).magnitude();
        // The null test comes first because nearestDistance means nothing until a first zombie is
        // found.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = other;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool PlantSpecialEffect::CanRunRoutines() const {
    return !IsDestroyed() && gameObject() != nullptr && gameObject()->activeInHierarchy();
}

// A charmed zombie never outlives its charmer.
void PlantSpecialEffect::ReleaseAll() {
    // Works on a copy because Release erases from the member list, which would upset a loop over
    // it and shift the handle passed by reference.
    const std::vector<Handle<BaseZombie>> charmed = *charmedZombies_;
    for (const auto& zombie : charmed) {
        Release(zombie);
    }
    charmedZombies_->clear();
}

void PlantSpecialEffect::OnDestroy() {
    // Covers any charm still listed at this point; after OnDisable the list is already empty and
    // this does nothing.
    ReleaseAll();
    StopAllCoroutines();
}

// Registers the authored fields by name. The lists and the plant handle are play state and stay
// out.
void PlantSpecialEffect::Reflect() {
    engine::Reflect<PlantSpecialEffect>("PlantSpecialEffect")
        .Field("effectType", &PlantSpecialEffect::effectType)
        .Field("effectKey", &PlantSpecialEffect::effectKey)
        .Field("audioKey", &PlantSpecialEffect::audioKey)
        .Field("audioVolume", &PlantSpecialEffect::audioVolume)
        .Field("useRandomPitch", &PlantSpecialEffect::useRandomPitch)
        .Field("minPitch", &PlantSpecialEffect::minPitch)
        .Field("maxPitch", &PlantSpecialEffect::maxPitch)
        .Field("effectDuration", &PlantSpecialEffect::effectDuration)
        .Field("animationSpeedModifier", &PlantSpecialEffect::animationSpeedModifier)
        .Field("effectOffset", &PlantSpecialEffect::effectOffset)
        .Field("effectIntensity", &PlantSpecialEffect::effectIntensity)
        .Field("slowEffectColor", &PlantSpecialEffect::slowEffectColor)
        .Field("charmEffectColor", &PlantSpecialEffect::charmEffectColor)
        .Field("charmDamageMultiplier", &PlantSpecialEffect::charmDamageMultiplier)
        .Field("charmDetectDistance", &PlantSpecialEffect::charmDetectDistance);
}

}  // namespace lawnkeep
