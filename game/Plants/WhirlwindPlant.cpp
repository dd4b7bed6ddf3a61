/*
 * Pulls nearby zombies towards the plant in bursts separated by a cooldown. Update watches for a
 * sudden move, which resets the ability, and starts the Attract coroutine once the cooldown has
 * passed. Attract takes one snapshot of the zombies in range and calls PullOnce every frame until
 * the duration is over. The isAttracting_ flag keeps pulls from overlapping, so whatever stops the
 * coroutine early must also clear the flag through SetAttracting.
 */
#include "game/Plants/WhirlwindPlant.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

void WhirlwindPlant::Awake() {
    if (zombieLayer == engine::LayerMask()) {
        zombieLayer = engine::LayerMask::GetMask({"Zombie"});
    }
    plantBase_ = GetComponent<BasePlant>();
    animator_ = GetComponent<engine::Animator>();
    lastAttractTime_ = -attractCooldown;
    // Gives Update a real starting point, so its first distance check does not take the plant's
    // placement for a move.
    lastPosition_ = transform()->position();
}

void WhirlwindPlant::OnEnable() {
    ResetAttractAbility();
}

void WhirlwindPlant::Start() {
    isActive_ = true;
}

void WhirlwindPlant::OnDestroy() {
    StopAllCoroutines();
}

void WhirlwindPlant::ResetAttractAbility() {
    SetAttracting(false);
    // Leaves half the cooldown to wait: with a cooldown of 10, a reset at time 30 stores 25, and
    // the next pull can start at 35.
    lastAttractTime_ = engine::Time::time() - 0.5f * attractCooldown;
    StopAllCoroutines();
    engine::Log::Info("旋风植物能力已重置");
}

// The pull it stops can no longer clear its own flag, which would keep it from ever pulling again.
void WhirlwindPlant::Disable() {
    isActive_ = false;
    SetAttracting(false);
    StopAllCoroutines();
}

// Unlike a reset, this starts a full cooldown from now.
void WhirlwindPlant::Enable() {
    isActive_ = true;
    lastAttractTime_ = engine::Time::time();
}

// A jump of more than the threshold within one frame is a move by the glove, not a drift.
void WhirlwindPlant::Update() {
    // Without a BasePlant beside it the component never pulls. lastPosition_ is not updated while
    // inactive, so a move made in that time is noticed on the first active frame.
    if (!plantBase_ || !isActive_) {
        return;
    }
    const engine::Vector3 position = transform()->position();
    if (engine::Vector3::Distance(position, lastPosition_) > MOVE_THRESHOLD) {
        ResetAttractAbility();
    }
    // The flag is checked as well as the time because the cooldown runs from the start of a pull,
    // and a long pull could outlast it.
    if (engine::Time::time() >= lastAttractTime_ + attractCooldown && !isAttracting_) {
        StartCoroutine(Attract());
    }
    lastPosition_ = position;
}

// The zombies caught at the start are the ones pulled, for the whole pull.
engine::Routine WhirlwindPlant::Attract() {
    SetAttracting(true);
    // Stamped before the search, so a pull that finds nobody still uses up the cooldown.
    lastAttractTime_ = engine::Time::time();
    engine::Physics2D::OverlapCircleAll(transform()->position(), attractRadius, hits_, zombieLayer);
    // The list outlives this frame, and a collider destroyed during the pull then reads as null in
    // PullOnce.
    caught_.assign(hits_.begin(), hits_.end());
    if (!caught_.empty()) {
        if (AudioManager* audio = AudioManager::Instance();
            audio != nullptr && !attractSoundName.empty()) {
            audio->PlaySFX(attractSoundName, 1.0f);
        }
        float elapsed = 0.0f;
        while (elapsed < attractDuration && isActive_) {
            const float delta = engine::Time::deltaTime();
            PullOnce(delta);
            // Added after the pull, so the first frame already moves the zombies and the last one
            // may run slightly past the duration.
            elapsed += delta;
            co_await engine::NextFrame{};
        }
    }
    // The flag and the animation stay on through this pause, even when nothing was caught.
    co_await engine::WaitForSeconds{CLOSING_PAUSE};
    SetAttracting(false);
}

void WhirlwindPlant::PullOnce(float delta) const {
    const engine::Vector3 centre = transform()->position();
    // The share of the remaining distance covered this frame. With a delta of 0.02 and a force of
    // 5 it is 0.01, so a zombie 2 units away moves 0.02 and slows as it nears. The upper clamp
    // keeps a long frame from throwing it past the centre.
    const float k = std::clamp(delta * forceMagnitude * 0.1f, 0.0f, 1.0f);
    for (const engine::Handle<engine::Collider2D>& handle : caught_) {
        engine::Collider2D* collider = handle.Get();
        if (collider == nullptr) {
            continue;
        }
        engine::GameObject* object = collider->gameObject();
        if (object->GetComponent<BaseZombie>() == nullptr || !object->activeInHierarchy()) {
            continue;
        }
        const engine::Vector3 at = object->transform()->position();
        object->transform()->SetPosition(
            {at.x + (centre.x - at.x) * k, at.y + (centre.y - at.y) * k, 0.0f});
    }
}

// Changes the flag and the animator parameter together, so the animation follows the state. The
// flag is set even when there is no animator or its controller lacks the parameter.
void WhirlwindPlant::SetAttracting(bool attracting) {
    isAttracting_ = attracting;
    if (engine::Animator* animator = animator_.Get();
        animator != nullptr && animator->HasParameter(ATTACK_PARAMETER)) {
        animator->SetBool(ATTACK_PARAMETER, attracting);
    }
}

void WhirlwindPlant::Reflect() {
    // Registers the settings only; the timer, flags and caught zombies are runtime state and stay
    // out.
    engine::Reflect<WhirlwindPlant>("WhirlwindPlant")
        .Field("attractRadius", &WhirlwindPlant::attractRadius)
        .Field("attractCooldown", &WhirlwindPlant::attractCooldown)
        .Field("attractDuration", &WhirlwindPlant::attractDuration)
        .Field("forceMagnitude", &WhirlwindPlant::forceMagnitude)
        .Field("zombieLayer", &WhirlwindPlant::zombieLayer)
        .Field("attractSoundName", &WhirlwindPlant::attractSoundName);
}

}  // namespace lawnkeep
