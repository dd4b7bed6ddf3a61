#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/data/AnimationCurve.h"

namespace engine {
class Collider2D;
}

namespace lawnkeep {

// A sun token: falls until the "Ground" layer stops it, bobs where it landed, and is collected
// by a tap or by itself after a random delay. A collected token flies to the sun counter and
// pays its value once it arrives; one left alone vanishes when its lifetime runs out. Tokens
// are pooled, so each activation starts a fresh life.
class Sunlight : public engine::ComponentOf<Sunlight, engine::Behaviour> {
public:
    enum class SunState : int32_t { Falling = 0, Idle = 1, Moving = 2 };

    static constexpr const char* SUN_DISPLAY_TAG = "SunDisplay";
    static constexpr const char* GROUND_LAYER = "Ground";

    // Basic settings.
    int32_t sunValue = 25;
    float lifeTime = 10.0f;
    float fallSpeed = 1.0f;     // units per second
    float collectSpeed = 8.0f;  // units per second; sets the flight's duration
    float minAutoCollectTime = 3.0f;
    float maxAutoCollectTime = 6.0f;
    // Movement settings: the curve maps flight time (0..1) to progress along the line.
    // The template holds it, so a token made in play copies it rather than building it.
    engine::AnimationCurve moveCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    float floatAmplitude = 0.1f;
    float floatFrequency = 1.0f;  // radians per second
    // The sun counter; found by its tag when nothing sets it.
    engine::Handle<engine::Transform> collectPoint;

    // Puts the token at the position; it falls from there, or lies there when shouldFall is false.
    void SetupSunlight(const engine::Vector3& spawnPosition, bool shouldFall);
    void SetCollectionPoint(engine::Transform* point) { collectPoint = point; }
    // Starts the flight to the counter, or collects at once when the flight cannot start.
    void MoveToCollectionPoint();

    SunState CurrentState() const { return currentState_; }
    bool IsBeingCollected() const { return isBeingCollected_; }
    float AutoCollectDelay() const { return autoCollectDelay_; }
    float RemainingLifetime() const { return lifetimeTimer_; }
    float MoveDuration() const { return moveDuration_; }

    void OnMouseDown() override;

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void ResetState();
    void HandleFalling();
    void HandleIdle();
    void HandleMoving();
    void CollectSunlight();
    void ReturnToPool();
    // Given back to its pool or destroyed: nothing more may happen to it this tick.
    bool IsGone() const;

    SunState currentState_ = SunState::Falling;
    engine::Vector3 startPosition_;
    engine::Vector3 targetPosition_;
    float moveStartTime_ = 0.0f;
    float moveDuration_ = 0.0f;
    bool isBeingCollected_ = false;
    engine::Handle<engine::Collider2D> sunCollider_;
    float lifetimeTimer_ = 0.0f;
    float autoCollectTimer_ = 0.0f;
    float autoCollectDelay_ = 0.0f;
};

}  // namespace lawnkeep
