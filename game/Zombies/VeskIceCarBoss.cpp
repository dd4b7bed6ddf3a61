/*
 * Runs a single-instance boss zombie as a state machine that moves its own transform, on top of
 * BaseZombie's health, plant ray and bite handling. Each living Update handles rage, vertical
 * steering and boundaries first, then steps the current state. The usual path is Moving to
 * Dashing, then Cooling when the dash runs its length or Crashed when it reaches a plant, and back
 * to Moving; the left boundary leads through Reversing and Paused instead. Update looks for plants
 * to bite only in Moving, Cooling and Crashed, and the attack clip's event later damages the plant
 * found. Rage and the randomising after a pause rewrite the tuning fields themselves.
 */
#include "game/Zombies/VeskIceCarBoss.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Plants/PlantSpecialEffect.h"

namespace lawnkeep {

using engine::Log;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kMotorVolume = 0.5f;
constexpr float kKeepDirectionChance = 0.2f;
constexpr float kSteerBackShare = 0.7f;       // of the range: beyond it, a new choice heads back
constexpr float kBoundaryOffsetShare = 0.8f;  // of the range, after touching a boundary
constexpr float kToggleSinChance = 0.3f;

// How far along a timed move is. A move that takes no time (or a broken one, of no speed) is
// done at once rather than dividing by zero into a position of not-a-number.
float Progress(float elapsed, float distance, float speed) {
    const float duration = distance / speed;
    // Written as a negation so that a not-a-number duration, as 0 / 0 gives, also counts as done,
    // along with zero and negative ones.
    if (!(duration > 0.0f)) {
        return 1.0f;
    }
    return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

// Does not clamp t; the callers pass the result of Progress, which stays within 0 and 1.
Vector3 Lerp(const Vector3& from, const Vector3& to, float t) {
    return from + (to - from) * t;
}

// The collider may sit on a child of the plant, so the search goes up through the parents. Null
// for a null collider or one that belongs to no plant, and callers must check for it.
BasePlant* PlantOf(engine::Collider2D* collider) {
    return collider != nullptr ? collider->gameObject()->GetComponentInParent<BasePlant>()
                               : nullptr;
}

}  // namespace

void VeskIceCarBoss::Awake() {
    VeskIceCarBoss* current = Instance();
    if (current != nullptr && current != this) {
        Log::Info("检测到场景中已有维斯克冰车Boss实例，销毁当前对象");
    }
    // Without the claim nothing below runs, not even the base creation, so the fields set up here
    // keep their initial values.
    if (!ClaimInstance()) {
        return;
    }
    // Set before the zombie's own creation keeps them as the values its resets return to.
    hitPoints = bossHitPoints;
    attackDamage = BOSS_ATTACK_DAMAGE;
    BaseZombie::Awake();
    // One cooldown in the past, so the first moving step may dash at once: with a cooldown of 5 at
    // time 0, 0 - (-5) >= 5 holds.
    lastDashTime_ = -dashCooldown;
    if (!moveAudioSource) {
        engine::AudioSource* source = gameObject()->AddComponent<engine::AudioSource>();
        source->SetLoop(true);
        source->SetPlayOnAwake(false);
        source->SetVolume(kMotorVolume);
        moveAudioSource = source;
    }
    // An empty mask means none was authored; the overlap queries for plants need one.
    if (plantDetectionLayerMask.value == 0) {
        plantDetectionLayerMask = engine::LayerMask::GetMask({"Plant"});
    }
    verticalDirection_ = engine::Random::value() > 0.5f ? 1.0f : -1.0f;
    cachedAnimator_ = GetComponent<engine::Animator>();
}

void VeskIceCarBoss::Start() {
    BaseZombie::Start();
    initialYPosition_ = transform()->position().y;
    // A random head start, so the first timed direction choice does not come after the same delay
    // in each run.
    directionChangeTimer_ = engine::Random::Range(0.0f, directionChangeInterval);
    PlayMotorSound();
}

void VeskIceCarBoss::OnDisable() {
    StopMotorSound();
}

void VeskIceCarBoss::InitializeZombie() {
    iceCarState_ = IceCarState::Moving;
    dashTimer_ = 0.0f;
    dashCooldownTimer_ = 0.0f;
    crashRecoveryTimer_ = 0.0f;
    lastDashTime_ = -dashCooldown;
    hasTriggeredSpecialAttack_ = false;
    PlayMotorSound();
}

void VeskIceCarBoss::PlayMotorSound() {
    PlayBossSound(moveAudioName);
}

void VeskIceCarBoss::PlayBossSound(const std::string& name) {
    AudioManager* audio = AudioManager::Instance();
    if (audio != nullptr && !name.empty()) {
        audio->PlaySFX(name, 1.0f);
    }
}

void VeskIceCarBoss::StopMotorSound() {
    engine::AudioSource* source = moveAudioSource.Get();
    if (source != nullptr && source->isPlaying()) {
        source->Stop();
    }
}

void VeskIceCarBoss::Update() {
    if (isDead_) {
        return;
    }
    timeSinceSpawn_ += Time::deltaTime();
    CheckRage();
    UpdateDirectionTimer();
    // A reverse starts at or beyond the left boundary. Checking during it would call
    // StartReversing again each frame, putting the timer back to 0, and the boss would never get
    // away.
    if (enableBoundaryCheck && iceCarState_ != IceCarState::Reversing &&
        iceCarState_ != IceCarState::Paused) {
        CheckBoundaries();
    }
    // Reads the state after CheckBoundaries, so a reverse begun there takes its first step in this
    // same frame.
    switch (iceCarState_) {
        case IceCarState::Moving:
            StepMoving();
            break;
        case IceCarState::Dashing:
            StepDashing();
            break;
        case IceCarState::Cooling:
            StepCooling();
            break;
        case IceCarState::Crashed:
            StepCrashed();
            break;
        case IceCarState::Reversing:
            StepReversing();
            break;
        case IceCarState::Paused:
            StepPaused();
            break;
    }
    // Copied before the base update, which may pick a new target; AttackPlant sets both handles
    // itself when it finds a plant.
    cachedTargetPlant_ = targetPlant_;
    // Tests the state as the step left it: a dash that has just crashed or ended already looks for
    // plants in this frame.
    if (iceCarState_ == IceCarState::Moving || iceCarState_ == IceCarState::Cooling ||
        iceCarState_ == IceCarState::Crashed) {
        BaseZombie::Update();  // the plant ray, then the bite circle while attacking
    }
}

// Once per life; what it changes stays for the object's life, through later resets.
void VeskIceCarBoss::CheckRage() {
    if (hasTriggeredSpecialAttack_) {
        return;
    }
    // Cast to float first, since an integer division would give 0 for anything below full health.
    // For example, 500 of 2000 hit points is a share of 0.25.
    const float share = static_cast<float>(hitPoints) / static_cast<float>(bossHitPoints);
    if (!(share <= specialAttackHealthThreshold)) {
        return;
    }
    // The factors multiply the current values, so a second life that rages compounds them: a
    // dashCooldown of 8 becomes 4, then 2. Dash and reverse durations are worked out anew each
    // frame, so a move already under way speeds up too.
    dashCooldown *= 0.5f;
    verticalMoveSpeed *= 1.5f;
    moveSpeed *= 1.3f;
    dashSpeedMultiplier *= 1.5f;
    sinFrequency *= 1.3f;
    sinAmplitude *= 1.2f;
    hasTriggeredSpecialAttack_ = true;
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect("boss_rage", transform()->position(), 0.0f, nullptr, true, 2.0f);
    }
    PlayBossSound("boss_rage");
}

void VeskIceCarBoss::UpdateDirectionTimer() {
    if (!enableVerticalMovement) {
        return;
    }
    directionChangeTimer_ += Time::deltaTime();
    if (directionChangeTimer_ >= directionChangeInterval) {
        ChooseVerticalDirection();
        directionChangeTimer_ = 0.0f;
    }
    // Comes after the random choice so that the limit wins: at or past the range the boss heads
    // back, whatever was just chosen. The offset is the one left by an earlier step.
    if (std::abs(currentVerticalOffset_) >= verticalMoveRange) {
        verticalDirection_ = currentVerticalOffset_ >= 0.0f ? -1.0f : 1.0f;
    }
}

void VeskIceCarBoss::ChooseVerticalDirection() {
    // The kept direction may still point outwards, even beyond the steer-back share;
    // UpdateDirectionTimer turns it round at the full range.
    if (engine::Random::value() < kKeepDirectionChance) {
        return;
    }
    // With a range of 2 the share ends at 1.4: an offset of 1.5 steers down, -1.5 steers up, and
    // 1.0 leaves it to an even chance.
    if (currentVerticalOffset_ > kSteerBackShare * verticalMoveRange) {
        verticalDirection_ = -1.0f;
    } else if (currentVerticalOffset_ < -kSteerBackShare * verticalMoveRange) {
        verticalDirection_ = 1.0f;
    } else {
        verticalDirection_ = engine::Random::value() > 0.5f ? 1.0f : -1.0f;
    }
}

// Returns a vertical speed in units per second and also updates currentVerticalOffset_. Call it
// once per frame at most: in the steady mode a second call would advance the offset twice.
float VeskIceCarBoss::VerticalSpeed() {
    if (!enableVerticalMovement) {
        return 0.0f;
    }
    if (enableSinMovement) {
        // sinAmplitude is a speed here, not a height. The phase comes from timeSinceSpawn_, which
        // also runs on through dashes and pauses, so the wave does not resume where it left off.
        float speed = sinAmplitude * std::sin(timeSinceSpawn_ * sinFrequency);
        // The sine mode measures the offset from the height taken in Start, while the steady mode
        // below adds it up from its own speed.
        currentVerticalOffset_ = transform()->position().y - initialYPosition_;
        const float beyond = std::abs(currentVerticalOffset_) - verticalMoveRange;
        if (beyond > 0.0f) {
            speed -= std::min(0.1f * beyond, 0.05f);
        }
        return speed;
    }
    const float speed = verticalDirection_ * verticalMoveSpeed;
    currentVerticalOffset_ += speed * Time::deltaTime();
    if (std::abs(currentVerticalOffset_) > verticalMoveRange) {
        // Clamps to the range with the sign kept, then turns round. The speed returned is still
        // the old one, so the new direction counts from the next call.
        currentVerticalOffset_ = std::copysign(verticalMoveRange, currentVerticalOffset_);
        verticalDirection_ = -verticalDirection_;
    }
    return speed;
}

// horizontal is a direction that speed scales, whereas vertical is already a speed. With -1, 0.4,
// a speed of 2 and a frame of 0.5 s the step is (-1.0, 0.2).
void VeskIceCarBoss::MoveInDirection(float horizontal, float vertical, float speed) {
    const float dt = Time::deltaTime();
    transform()->Translate(
        transform()->TransformDirection(Vector3(horizontal * speed * dt, vertical * dt, 0.0f)));
}

void VeskIceCarBoss::CheckBoundaries() {
    const Vector3 position = transform()->position();
    float newDirection = 0.0f;
    if (position.y >= topBoundary) {
        newDirection = -1.0f;
    } else if (position.y <= bottomBoundary) {
        newDirection = 1.0f;
    }
    if (newDirection != 0.0f) {
        verticalDirection_ = newDirection;
        // In a corner the reverse takes precedence, but the vertical direction set above is kept
        // for afterwards.
        if (position.x <= leftBoundary) {
            StartReversing();
        } else {
            currentVerticalOffset_ = kBoundaryOffsetShare * verticalMoveRange * newDirection;
            // Puts the next timed direction choice off by a full interval.
            directionChangeTimer_ = 0.0f;
        }
    } else if (position.x <= leftBoundary) {
        StartReversing();
    }
}

void VeskIceCarBoss::StepMoving() {
    MoveInDirection(-1.0f, VerticalSpeed(), moveSpeed);
    // lastDashTime_ is set when cooling ends, not when a dash starts. With a dashCooldown of 5 the
    // boss cools for 5 seconds and then moves for another 5 before it dashes again.
    if (Time::time() - lastDashTime_ >= dashCooldown) {
        StartDash();
    }
}

void VeskIceCarBoss::StartDash() {
    iceCarState_ = IceCarState::Dashing;
    dashTimer_ = 0.0f;
    dashStartPosition_ = transform()->position();
    // Only a first aim, straight left; ScanDashPath may replace it with a plant's position while
    // the dash runs.
    dashTargetPosition_ = dashStartPosition_ + Vector3(-dashDistance, 0.0f, 0.0f);
    StopMotorSound();
    PlayBossSound(dashAudioName);
}

void VeskIceCarBoss::StepDashing() {
    dashTimer_ += Time::deltaTime();
    // The dash lasts what its full length takes, also when it is aimed at a nearer plant.
    const float t = Progress(dashTimer_, dashDistance, moveSpeed * dashSpeedMultiplier);
    // Moved before the scan, so that the scan looks around the new position. The path is always
    // drawn from the dash's start: 6 units at a speed of 3 take 2 seconds, and after 0.5 seconds t
    // is 0.25 and the boss is 1.5 units along.
    transform()->SetPosition(Lerp(dashStartPosition_, dashTargetPosition_, t));
    ScanDashPath();
    if (t >= 1.0f) {
        iceCarState_ = IceCarState::Cooling;  // also after a crush in this very frame
        dashCooldownTimer_ = 0.0f;
        PlayMotorSound();
        if (changeDirectionAfterDash && enableVerticalMovement) {
            ChooseVerticalDirection();
        }
    }
}

void VeskIceCarBoss::ScanDashPath() {
    const Vector3 position = transform()->position();
    const Vector2 center = Vector2(position) + attackRaycastOffset;
    // plantColliders_ is a buffer shared with AttackPlant. Only its first found entries belong to
    // this query, and its size limits how many plants can be considered.
    const int found = engine::Physics2D::OverlapCircle(
        center, dashAttackRadius, std::span<engine::Collider2D*>(plantColliders_),
        plantDetectionLayerMask);
    if (found > 0) {
        Log::Info("Boss检测到{0}个植物在偏移位置: {1}", found,
                  fmt::format("({:.2f}, {:.2f})", center.x, center.y));
        BasePlant* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (int i = 0; i < found; ++i) {
            BasePlant* plant = PlantOf(plantColliders_[static_cast<size_t>(i)]);
            if (plant == nullptr || !plant->gameObject()->activeInHierarchy()) {
                continue;
            }
            const float distance = Vector3::Distance(plant->transform()->position(), position);
            // Nearest to the boss itself, not to the offset centre of the circle.
            if (nearest == nullptr || distance < nearestDistance) {
                nearest = plant;
                nearestDistance = distance;
            }
        }
        if (nearest != nullptr) {
            dashTargetPosition_ = nearest->transform()->position();
            dashTargetPlant_ = nearest;
        }
    }
    // Runs even when this frame's scan found nothing, since a plant picked in an earlier frame
    // remains the target.
    BasePlant* target = dashTargetPlant_.Get();
    if (target != nullptr &&
        Vector3::Distance(target->transform()->position(), position) < CRUSH_DISTANCE) {
        // Cleared before the hit, which may remove the plant, so that no later scan crushes the
        // same pick again.
        dashTargetPlant_ = nullptr;
        CrushPlant(*target);
    }
}

void VeskIceCarBoss::CrushPlant(BasePlant& plant) {
    // Where the plant stood: it may be gone after the hit.
    if (EffectManager* effects = EffectManager::Instance();
        effects != nullptr && !crashEffectName.empty()) {
        effects->PlayEffect(crashEffectName, plant.transform()->position(), 0.0f, nullptr, true,
                            2.0f);
    }
    plant.TakeDamage(crashDamage);
    PlayBossSound(crashAudioName);
    // Leaving Dashing here ends the dash early: the rest of its distance is dropped and the boss
    // stands still until StepCrashed lets it go.
    if (iceCarState_ == IceCarState::Dashing) {
        iceCarState_ = IceCarState::Crashed;  // no cooling after a crash
        crashRecoveryTimer_ = 0.0f;
        PlayMotorSound();
    }
}

void VeskIceCarBoss::StepCooling() {
    // Slower while cooling: 70% of the walking speed and half the vertical speed.
    MoveInDirection(-1.0f, VerticalSpeed() * 0.5f, moveSpeed * 0.7f);
    dashCooldownTimer_ += Time::deltaTime();
    if (dashCooldownTimer_ >= dashCooldown) {
        iceCarState_ = IceCarState::Moving;
        lastDashTime_ = Time::time();
    }
}

void VeskIceCarBoss::StepCrashed() {
    crashRecoveryTimer_ += Time::deltaTime();
    if (crashRecoveryTimer_ >= CRASH_RECOVERY_SECONDS) {
        // lastDashTime_ is left alone, so the cooldown that allowed the last dash still counts as
        // over and the next moving step dashes again.
        iceCarState_ = IceCarState::Moving;
        if (enableVerticalMovement) {
            ChooseVerticalDirection();
        }
    }
}

void VeskIceCarBoss::StartReversing() {
    iceCarState_ = IceCarState::Reversing;
    reverseTimer_ = 0.0f;
    reverseStartPosition_ = transform()->position();
    // The distance must be enough to clear the left boundary. From -8.1 with a boundary of -8, a
    // reverse of 3 ends at -5.1; one that ends at or beyond it is followed by another as soon as
    // the boss moves again.
    reverseTargetPosition_ = reverseStartPosition_ + Vector3(reverseDistance, 0.0f, 0.0f);
    StopMotorSound();
}

void VeskIceCarBoss::StepReversing() {
    reverseTimer_ += Time::deltaTime();
    const float t = Progress(reverseTimer_, reverseDistance, moveSpeed * reverseSpeedMultiplier);
    transform()->SetPosition(Lerp(reverseStartPosition_, reverseTargetPosition_, t));
    if (t >= 1.0f) {
        iceCarState_ = IceCarState::Paused;
        pauseTimer_ = 0.0f;
    }
}

void VeskIceCarBoss::StepPaused() {
    pauseTimer_ += Time::deltaTime();
    if (pauseTimer_ >= boundaryPauseTime) {
        iceCarState_ = IceCarState::Moving;
        RandomizeBehaviour();
        PlayMotorSound();
    }
}

// Varies the movement after each boundary pause, so that the next approach differs from the last.
void VeskIceCarBoss::RandomizeBehaviour() {
    using engine::Random;
    if (Random::value() < kToggleSinChance) {
        enableSinMovement = !enableSinMovement;
    }
    if (enableVerticalMovement) {
        ChooseVerticalDirection();
    }
    // Only an enraged boss has its tuning drift, each time from the current values.
    if (!hasTriggeredSpecialAttack_) {
        return;
    }
    // The clamps also rein in what rage has multiplied: a sinFrequency of 2.8 with 0.5 added gives
    // 3.3 and is held at 3.0.
    sinFrequency = std::clamp(sinFrequency + Random::Range(-0.3f, 0.5f), 1.0f, 3.0f);
    sinAmplitude = std::clamp(sinAmplitude + Random::Range(-0.2f, 0.3f), 0.5f, 1.2f);
    directionChangeInterval =
        std::clamp(directionChangeInterval + Random::Range(-0.5f, 0.5f), 1.0f, 3.0f);
}

void VeskIceCarBoss::AttackPlant() {
    // Update does not reach the base update in these states; the guard covers a call from anywhere
    // else.
    if (iceCarState_ == IceCarState::Dashing || iceCarState_ == IceCarState::Reversing ||
        iceCarState_ == IceCarState::Paused) {
        return;
    }
    const Vector2 center = Vector2(transform()->position()) + attackRaycastOffset;
    const int found = engine::Physics2D::OverlapCircle(
        center, attackRadius, std::span<engine::Collider2D*>(plantColliders_),
        plantDetectionLayerMask);
    for (int i = 0; i < found; ++i) {
        BasePlant* plant = PlantOf(plantColliders_[static_cast<size_t>(i)]);
        // The circle also reports plants whose collider only touches its edge. The plant's own
        // position must lie inside as well: at a radius of 1, one centred 1.2 away is refused. The
        // first match is taken, not the nearest.
        if (plant != nullptr && plant->gameObject()->activeInHierarchy() &&
            Vector2::Distance(Vector2(plant->transform()->position()), center) <= attackRadius) {
            targetPlant_ = plant;
            cachedTargetPlant_ = plant;
            return;
        }
    }
    // No plant left in reach, so the attack ends here rather than waiting for the next bite to
    // find out.
    StopAttackingPlants();
}

void VeskIceCarBoss::StopAttackingPlants() {
    isAttacking = false;
    targetPlant_ = nullptr;
    cachedTargetPlant_ = nullptr;
    // The attack clip raises the bites, so clearing the targets alone would leave it playing; the
    // parameter sends the animator back to walking.
    if (engine::Animator* animator = cachedAnimator_.Get()) {
        animator->SetBool(ATTACK_PARAMETER, false);
    }
}

void VeskIceCarBoss::OnAttackAnimationEvent() {
    // Played before the target is checked, so a bite that meets nothing is still heard.
    PlayBossSound(attackSoundName);
    BasePlant* plant = cachedTargetPlant_.Get();
    if (plant == nullptr) {
        return;
    }
    // A plant can be switched off without being destroyed, which leaves the handle valid; such a
    // plant takes no bite.
    if (!plant->gameObject()->activeInHierarchy()) {
        StopAttackingPlants();
        return;
    }
    // Looked up first: a bite that kills the plant still gets its reaction.
    auto* reaction = plant->GetComponent<PlantSpecialEffect>();
    const bool plantDied = plant->TakeDamage(attackDamage);
    Log::Info("Boss通过动画事件攻击植物，造成{0}点伤害，植物死亡：{1}", attackDamage,
              engine::BoolText(plantDied));
    if (reaction != nullptr) {
        reaction->OnBitten(this);
    }
    if (plantDied) {
        StopAttackingPlants();
    }
}

bool VeskIceCarBoss::TakeDamage(int32_t damageAmount, bool triggerArmorSound) {
    if (iceCarState_ == IceCarState::Dashing) {
        // Half damage during a dash, rounded down: 25 becomes 12 and 1 becomes 0. The base still
        // gets the call when nothing is left.
        damageAmount = static_cast<int32_t>(std::floor(static_cast<double>(damageAmount) / 2.0));
    }
    return BaseZombie::TakeDamage(damageAmount, triggerArmorSound);
}

void VeskIceCarBoss::ResetZombie() {
    BaseZombie::ResetZombie();
    iceCarState_ = IceCarState::Moving;
    crashRecoveryTimer_ = 0.0f;
    dashTimer_ = 0.0f;
    dashCooldownTimer_ = 0.0f;
    hasTriggeredSpecialAttack_ = false;
    // After the base reset, which puts back the hit points kept at creation; this makes the boss's
    // own field decide.
    hitPoints = bossHitPoints;
    lastDashTime_ = -dashCooldown;
    currentVerticalOffset_ = 0.0f;
    // Restarts the sine wave at zero vertical speed.
    timeSinceSpawn_ = 0.0f;
    StopMotorSound();
}

void VeskIceCarBoss::Reflect() {
    engine::ReflectEnum<IceCarState>("IceCarState", {{"Moving", IceCarState::Moving},
                                                     {"Dashing", IceCarState::Dashing},
                                                     {"Cooling", IceCarState::Cooling},
                                                     {"Crashed", IceCarState::Crashed},
                                                     {"Reversing", IceCarState::Reversing},
                                                     {"Paused", IceCarState::Paused}});
    // Registers the authored fields only, not the timers, states and targets that run the boss.
    // Some of them, such as dashCooldown and sinFrequency, are rewritten by CheckRage and
    // RandomizeBehaviour, so a live boss can hold other values than its template.
    engine::Reflect<VeskIceCarBoss>("VeskIceCarBoss")
        .Base<BaseZombie>()
        .Field("bossHitPoints", &VeskIceCarBoss::bossHitPoints)
        // The boss's own speed takes the zombie's field name over.
        .Field("moveSpeed", &VeskIceCarBoss::moveSpeed)
        .Field("dashSpeedMultiplier", &VeskIceCarBoss::dashSpeedMultiplier)
        .Field("dashDistance", &VeskIceCarBoss::dashDistance)
        .Field("dashCooldown", &VeskIceCarBoss::dashCooldown)
        .Field("crashDamage", &VeskIceCarBoss::crashDamage)
        .Field("specialAttackHealthThreshold", &VeskIceCarBoss::specialAttackHealthThreshold)
        .Field("crashEffectName", &VeskIceCarBoss::crashEffectName)
        .Field("moveAudioName", &VeskIceCarBoss::moveAudioName)
        .Field("dashAudioName", &VeskIceCarBoss::dashAudioName)
        .Field("crashAudioName", &VeskIceCarBoss::crashAudioName)
        .Field("plantDetectionLayerMask", &VeskIceCarBoss::plantDetectionLayerMask)
        .Field("enableVerticalMovement", &VeskIceCarBoss::enableVerticalMovement)
        .Field("verticalMoveSpeed", &VeskIceCarBoss::verticalMoveSpeed)
        .Field("verticalMoveRange", &VeskIceCarBoss::verticalMoveRange)
        .Field("directionChangeInterval", &VeskIceCarBoss::directionChangeInterval)
        .Field("changeDirectionAfterDash", &VeskIceCarBoss::changeDirectionAfterDash)
        .Field("enableSinMovement", &VeskIceCarBoss::enableSinMovement)
        .Field("sinFrequency", &VeskIceCarBoss::sinFrequency)
        .Field("sinAmplitude", &VeskIceCarBoss::sinAmplitude)
        .Field("enableBoundaryCheck", &VeskIceCarBoss::enableBoundaryCheck)
        .Field("topBoundary", &VeskIceCarBoss::topBoundary)
        .Field("bottomBoundary", &VeskIceCarBoss::bottomBoundary)
        .Field("leftBoundary", &VeskIceCarBoss::leftBoundary)
        .Field("reverseDistance", &VeskIceCarBoss::reverseDistance)
        .Field("reverseSpeedMultiplier", &VeskIceCarBoss::reverseSpeedMultiplier)
        .Field("boundaryPauseTime", &VeskIceCarBoss::boundaryPauseTime)
        .Field("attackRadius", &VeskIceCarBoss::attackRadius)
        .Field("dashAttackRadius", &VeskIceCarBoss::dashAttackRadius)
        .Field("attackRaycastOffset", &VeskIceCarBoss::attackRaycastOffset)
        .Field("moveAudioSource", &VeskIceCarBoss::moveAudioSource);
}

}  // namespace lawnkeep
