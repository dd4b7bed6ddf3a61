#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider2D.h"
#include "game/Plants/BasePlant.h"
#include "game/Shared/Singleton.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

// The ice-car boss. Unlike other zombies it drives itself: its clips only pose it. It weaves up
// and down, dashes left at intervals and crushes the plant it dashes into, backs off and waits
// at the left boundary, and speeds up for good once its hit points fall to a threshold. One at a
// time: a second boss object made while one exists (in its pool too) destroys itself.
class VeskIceCarBoss : public engine::ComponentOf<VeskIceCarBoss, BaseZombie>,
                       public Singleton<VeskIceCarBoss, SingletonLifetime::SceneOnly,
                                        SingletonDuplicate::DestroyGameObject> {
public:
    enum class IceCarState : int32_t {
        Moving = 0,
        Dashing = 1,
        Cooling = 2,
        Crashed = 3,
        Reversing = 4,
        Paused = 5
    };

    static constexpr int kPlantScanCapacity = 10;
    static constexpr float CRASH_RECOVERY_SECONDS = 1.0f;
    static constexpr float CRUSH_DISTANCE = 0.5f;
    static constexpr int32_t BOSS_ATTACK_DAMAGE = 100;

    // Ice car boss attributes.
    int32_t bossHitPoints = 300000;
    float moveSpeed = 1.5f;  // the boss's own; the zombie's field of that name is not used
    float dashSpeedMultiplier = 3.0f;
    float dashDistance = 5.0f;
    float dashCooldown = 2000.0f;  // also the length of the cooling phase
    int32_t crashDamage = 100;
    float specialAttackHealthThreshold = 0.5f;
    std::string crashEffectName = "car_crash";
    std::string moveAudioName = "car_engine";
    std::string dashAudioName = "car_dash";
    std::string crashAudioName = "car_crash";
    // Collision detection: "Plant" when left empty.
    engine::LayerMask plantDetectionLayerMask;
    // Movement path.
    bool enableVerticalMovement = true;
    float verticalMoveSpeed = 0.8f;
    float verticalMoveRange = 1.5f;
    float directionChangeInterval = 2.0f;
    bool changeDirectionAfterDash = true;
    bool enableSinMovement = true;
    float sinFrequency = 1.5f;
    float sinAmplitude = 0.8f;
    // Boundary behaviour.
    bool enableBoundaryCheck = true;
    float topBoundary = 4.5f;
    float bottomBoundary = -4.5f;
    float leftBoundary = -8.0f;
    float reverseDistance = 2.0f;
    float reverseSpeedMultiplier = 2.0f;
    float boundaryPauseTime = 5.0f;
    // Attack range: both circles are centred at the boss plus the offset.
    float attackRadius = 3.0f;
    float dashAttackRadius = 2.0f;
    engine::Vector2 attackRaycastOffset{-1.5f, 0.0f};
    // Authored only when the boss has its own source; made on creation otherwise.
    engine::Handle<engine::AudioSource> moveAudioSource;

    // Halved (rounded down) while dashing, whole otherwise.
    bool TakeDamage(int32_t damageAmount, bool triggerArmorSound) override;
    void ResetZombie() override;
    void OnAttackAnimationEvent() override;

    IceCarState State() const { return iceCarState_; }
    bool HasTriggeredSpecialAttack() const { return hasTriggeredSpecialAttack_; }
    float VerticalDirection() const { return verticalDirection_; }
    float CurrentVerticalOffset() const { return currentVerticalOffset_; }
    BasePlant* DashTargetPlant() const { return dashTargetPlant_.Get(); }
    engine::Vector3 DashTargetPosition() const { return dashTargetPosition_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void InitializeZombie() override;
    void Update() override;
    void AttackPlant() override;

private:
    void CheckRage();
    void UpdateDirectionTimer();
    void ChooseVerticalDirection();
    float VerticalSpeed();
    void MoveInDirection(float horizontal, float vertical, float speed);
    void CheckBoundaries();

    void StepMoving();
    void StepDashing();
    void StepCooling();
    void StepCrashed();
    void StepReversing();
    void StepPaused();

    void StartDash();
    void ScanDashPath();
    void CrushPlant(BasePlant& plant);
    void StartReversing();
    void RandomizeBehaviour();
    void StopAttackingPlants();

    void PlayMotorSound();
    void PlayBossSound(const std::string& name);
    void StopMotorSound();

    IceCarState iceCarState_ = IceCarState::Moving;
    float dashTimer_ = 0.0f;
    float dashCooldownTimer_ = 0.0f;
    float lastDashTime_ = -2000.0f;  // -dashCooldown from creation on
    float crashRecoveryTimer_ = 0.0f;
    engine::Vector3 dashStartPosition_;
    engine::Vector3 dashTargetPosition_;
    bool hasTriggeredSpecialAttack_ = false;
    engine::Handle<BasePlant> dashTargetPlant_;
    std::array<engine::Collider2D*, kPlantScanCapacity> plantColliders_{};
    float verticalDirection_ = 1.0f;
    float directionChangeTimer_ = 0.0f;
    float initialYPosition_ = 0.0f;
    float currentVerticalOffset_ = 0.0f;
    float timeSinceSpawn_ = 0.0f;
    engine::Vector3 reverseStartPosition_;
    engine::Vector3 reverseTargetPosition_;
    float reverseTimer_ = 0.0f;
    float pauseTimer_ = 0.0f;
    engine::Handle<BasePlant> cachedTargetPlant_;
    engine::Handle<engine::Animator> cachedAnimator_;
};

}  // namespace lawnkeep
