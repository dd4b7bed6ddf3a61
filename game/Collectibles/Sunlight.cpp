/*
 * Runs a sun token through three states: Falling until ground is near, Idle while it bobs, and
 * Moving on its flight to the collection point. Update first advances the current state, then ages
 * the token, which ends by expiring or by setting off on its own. A click starts the same flight.
 * Collecting pays out and then goes through ReturnToPool, while expiry goes there directly and
 * pays nothing. Tokens are reused, so OnEnable resets the timers and SetupSunlight then gives the
 * place and the state.
 */
#include "game/Collectibles/Sunlight.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Collectibles/SunlightAudio.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Shared/Vector3Text.h"

namespace lawnkeep {

using engine::Log;
using engine::Time;
using engine::Vector3;

namespace {

constexpr float kGroundProbeLength = 0.5f;
constexpr float kArrivedDistance = 0.001f;
constexpr float kMinimumCollectSpeed = 0.001f;
// Farther than this from the origin a flight is taken as broken.
constexpr float kMaxFlightSqrDistance = 1000.0f * 1000.0f;

// Looks at x and y only, for the ends of a flight; HasNaN3 adds z for the position about to be
// set.
bool HasNaN(const Vector3& v) {
    return std::isnan(v.x) || std::isnan(v.y);
}

bool HasNaN3(const Vector3& v) {
    return HasNaN(v) || std::isnan(v.z);
}

}  // namespace

void Sunlight::Awake() {
    sunCollider_ = GetComponent<engine::Collider2D>();
    // A curve with no keys gets a smooth run from 0 to 1, so a token without an authored curve
    // still travels the whole way.
    if (moveCurve.length() == 0) {
        moveCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    }
}

void Sunlight::OnEnable() {
    ResetState();
}

// The state is left alone: a token is pooled in Falling and SetupSunlight sets it afresh.
void Sunlight::ResetState() {
    lifetimeTimer_ = lifeTime;
    autoCollectDelay_ = engine::Random::Range(minAutoCollectTime, maxAutoCollectTime);
    autoCollectTimer_ = 0.0f;
    isBeingCollected_ = false;
    // The last flight switched the collider off; without this a reused token could not be clicked.
    if (engine::Collider2D* collider = sunCollider_.Get()) {
        collider->SetEnabled(true);
    }
}

void Sunlight::Start() {
    // A point that is already set wins; the search by tag only fills an empty one.
    if (!collectPoint) {
        if (engine::GameObject* display = engine::GameObject::FindWithTag(SUN_DISPLAY_TAG)) {
            collectPoint = display->transform();
        }
    }
}

void Sunlight::SetupSunlight(const Vector3& spawnPosition, bool shouldFall) {
    transform()->SetPosition(spawnPosition);
    // While idle this is the centre of the bob; MoveToCollectionPoint later reuses it as the start
    // of the flight.
    startPosition_ = spawnPosition;
    if (shouldFall) {
        currentState_ = SunState::Falling;
    } else {
        currentState_ = SunState::Idle;
        autoCollectTimer_ = 0.0f;
    }
}

// Everything runs on scaled time, so a paused game holds every token as it is.
void Sunlight::Update() {
    switch (currentState_) {
        case SunState::Falling:
            HandleFalling();
            break;
        case SunState::Idle:
            HandleIdle();
            break;
        case SunState::Moving:
            HandleMoving();
            break;
    }
    // A token collected just now is already back in its pool: it must not age or be collected
    // a second time.
    if (isBeingCollected_ || IsGone()) {
        return;
    }
    lifetimeTimer_ -= Time::deltaTime();
    // Expiry is tested before auto-collection and wins a tie. With a lifeTime of 8 and a drawn
    // delay of 5 the token collects itself after 5 seconds; with a delay of 9 it is gone at 8 and
    // pays nothing. Both timers also run during the fall, so a token that never meets ground still
    // ends.
    if (lifetimeTimer_ <= 0.0f) {
        ReturnToPool();
        return;
    }
    autoCollectTimer_ += Time::deltaTime();
    if (autoCollectTimer_ >= autoCollectDelay_) {
        MoveToCollectionPoint();
    }
}

void Sunlight::HandleFalling() {
    transform()->Translate(Vector3::down() * (fallSpeed * Time::deltaTime()));
    const Vector3 position = transform()->position();
    const engine::LayerMask ground = engine::LayerMask::GetMask({GROUND_LAYER});
    // Probes from the position after this frame's step, so the token comes to rest up to 0.5 above
    // the ground, and that spot becomes the centre of its bob.
    if (engine::Physics2D::Raycast(position, Vector3::down(), kGroundProbeLength, ground)) {
        currentState_ = SunState::Idle;
        startPosition_ = position;
    }
}

// Every idle token bobs on the same clock, so they move in step.
void Sunlight::HandleIdle() {
    // Zero is taken as no resting place set, and the token stays where it is.
    if (startPosition_ == Vector3::zero()) {
        return;
    }
    // The offset is added to the fixed centre, not to the current position, so it cannot build up:
    // an amplitude of 0.2 keeps y within 0.2 of the centre.
    const float bob = floatAmplitude * std::sin(Time::time() * floatFrequency);
    transform()->SetPosition({startPosition_.x, startPosition_.y + bob, startPosition_.z});
}

void Sunlight::OnMouseDown() {
    if (!isBeingCollected_ && currentState_ != SunState::Moving) {
        MoveToCollectionPoint();
    }
}

// Every way out ends in CollectSunlight: a token the player chose is never lost.
void Sunlight::MoveToCollectionPoint() {
    engine::Transform* point = collectPoint.Get();
    if (point == nullptr) {
        Log::Warning("阳光收集点未设置!");
        CollectSunlight();
        return;
    }
    isBeingCollected_ = true;
    currentState_ = SunState::Moving;
    startPosition_ = transform()->position();
    targetPosition_ = point->position();
    // NaN compares false with everything, so it would slip past the distance test below and end up
    // in moveDuration_.
    if (HasNaN(startPosition_) || HasNaN(targetPosition_)) {
        Log::Error("检测到无效的位置值：起始位置={0}, 目标位置={1}", Vector3Text(startPosition_),
                   Vector3Text(targetPosition_));
        CollectSunlight();
        return;
    }
    moveStartTime_ = Time::time();
    const float distance = Vector3::Distance(startPosition_, targetPosition_);
    // Already there: collecting at once also avoids a duration of almost nothing, which
    // HandleMoving would divide by.
    if (distance <= kArrivedDistance) {
        CollectSunlight();
        return;
    }
    // Catches zero and negative speeds before the division below.
    if (collectSpeed <= kMinimumCollectSpeed) {
        Log::Warning(fmt::format("阳光移动速度无效：速度={}", collectSpeed));
        CollectSunlight();
        return;
    }
    // A distance of 6 at a speed of 3 gives a flight of 2 seconds.
    moveDuration_ = distance / collectSpeed;
    // With the collider off, a token in flight no longer takes clicks or blocks those meant for
    // others.
    if (engine::Collider2D* collider = sunCollider_.Get()) {
        collider->SetEnabled(false);
    }
}

// The flight lasts distance / collectSpeed whatever the curve; the curve only shapes it.
void Sunlight::HandleMoving() {
    // The target was fixed at take-off, so a point that moves is not followed; one that has gone
    // ends the flight early with the sun still paid.
    if (!collectPoint) {
        CollectSunlight();
        return;
    }
    const float t = (Time::time() - moveStartTime_) / moveDuration_;
    if (!std::isfinite(t)) {
        Log::Warning("检测到无效的移动参数，强制完成收集");
        CollectSunlight();
        return;
    }
    const float progress = moveCurve.Evaluate(t);
    if (startPosition_.sqrMagnitude() > kMaxFlightSqrDistance ||
        targetPosition_.sqrMagnitude() > kMaxFlightSqrDistance) {
        Log::Warning("检测到无效的位置值，强制完成收集");
        CollectSunlight();
        return;
    }
    // A curve may overshoot, so progress is clamped and the token stays on the line between start
    // and target.
    const Vector3 position =
        startPosition_ + (targetPosition_ - startPosition_) * std::clamp(progress, 0.0f, 1.0f);
    if (HasNaN3(position)) {
        Log::Error("计算出无效的位置值: {0}", Vector3Text(position));
        CollectSunlight();
        return;
    }
    transform()->SetPosition(position);
    // Time decides the arrival, not progress, so a curve that never reaches 1 still ends in a
    // collection.
    if (t >= 1.0f) {
        CollectSunlight();
    }
}

// The payout comes before ReturnToPool, after which the token may be inactive or destroyed.
// Without a ResourceManager nothing is added, but the token is still handed back.
void Sunlight::CollectSunlight() {
    if (ResourceManager* resources = ResourceManager::Instance()) {
        resources->AddResource(ResourceManager::ResourceType::Sunlight, sunValue);
    }
    SunlightAudio::PlaySunCollectSound();
    ReturnToPool();
}

void Sunlight::ReturnToPool() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        engine::Object::Destroy(gameObject());
        return;
    }
    // Set before the hand-over, so the pool receives the token in its resting state and nothing
    // here touches it afterwards.
    currentState_ = SunState::Falling;
    isBeingCollected_ = false;
    pools->ReturnObjectToPool(gameObject());
}

// Covers both endings of ReturnToPool: destroyed when there is no pool manager, inactive once
// pooled.
bool Sunlight::IsGone() const {
    const engine::GameObject* object = gameObject();
    return object == nullptr || object->IsDestroyed() || !object->activeInHierarchy();
}

// Registers the tuning values and the collection point; timers, state and flight data stay out, as
// they are set at run time.
void Sunlight::Reflect() {
    engine::Reflect<Sunlight>("Sunlight")
        .Field("sunValue", &Sunlight::sunValue)
        .Field("lifeTime", &Sunlight::lifeTime)
        .Field("fallSpeed", &Sunlight::fallSpeed)
        .Field("collectSpeed", &Sunlight::collectSpeed)
        .Field("minAutoCollectTime", &Sunlight::minAutoCollectTime)
        .Field("maxAutoCollectTime", &Sunlight::maxAutoCollectTime)
        .Field("moveCurve", &Sunlight::moveCurve)
        .Field("floatAmplitude", &Sunlight::floatAmplitude)
        .Field("floatFrequency", &Sunlight::floatFrequency)
        .Field("collectPoint", &Sunlight::collectPoint);
}

}  // namespace lawnkeep
