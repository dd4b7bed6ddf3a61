#include "game/Plants/PotatoMine.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

using engine::Physics2D;

void PotatoMine::Awake() {
    plantBase_ = GetComponent<BasePlant>();
    if (zombieLayer == engine::LayerMask()) {
        zombieLayer = engine::LayerMask::GetMask({"Zombie"});
    }
}

// A mine without an arming time is live from the moment it is planted: its first watch, which
// runs at once, already looks.
void PotatoMine::OnEnable() {
    isArmed_ = isArmed_ || armingTime <= 0.0f;
    StartWatch();
}

void PotatoMine::Start() {
    if (isArmed_) {
        ShowArmed();
    }
    StartWatch();
}

void PotatoMine::OnDisable() {
    StopWatch();
}

// Arming runs on game time and only while the mine is switched on.
void PotatoMine::Update() {
    if (isArmed_ || isExploded_) {
        return;
    }
    armingTimer_ += engine::Time::deltaTime();
    if (armingTimer_ >= armingTime) {
        isArmed_ = true;
        ShowArmed();
    }
}

void PotatoMine::ShowArmed() {
    if (auto* animator = GetComponent<engine::Animator>();
        animator != nullptr && animator->HasParameter(ARMED_PARAMETER)) {
        animator->SetBool(ARMED_PARAMETER, true);
    }
}

void PotatoMine::HandlePositionChange() {
    StopWatch();
    StartWatch();
}

void PotatoMine::StartWatch() {
    if (!detectionCoroutine_.IsRunning()) {
        detectionCoroutine_ = StartCoroutine(Watch());
    }
}

void PotatoMine::StopWatch() {
    if (detectionCoroutine_) {
        StopCoroutine(detectionCoroutine_);
        detectionCoroutine_ = {};
    }
}

namespace {

// Lists shared by every mine and made before play, so an explosion allocates nothing: each
// mine goes off once, so lists of its own would be new every time.
template <class T>
std::vector<T*> kept = [] {
    std::vector<T*> list;
    list.reserve(64);
    return list;
}();

template <class T>
std::vector<T*>& Kept() {
    kept<T>.clear();
    return kept<T>;
}

template <class T>
const std::vector<T*>& KeptComponentsInChildren(const engine::GameObject& object) {
    std::vector<T*>& found = Kept<T>();
    object.GetComponentsInChildren(found, true);
    return found;
}

}  // namespace

// Any collider on the zombie layers sets it off, living zombie or not.
engine::Routine PotatoMine::Watch() {
    while (true) {
        const BasePlant* base = plantBase_.Get();
        if (isExploded_ || base == nullptr || base->hitPoints <= 0) {
            co_return;
        }
        if (isArmed_ &&
            Physics2D::OverlapCircle(transform()->position(), TRIGGER_RADIUS, zombieLayer)) {
            Explode();
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void PotatoMine::Explode() {
    isExploded_ = true;
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(explosionSoundName, 1.0f);
    }
    EffectManager* effects = EffectManager::Instance();
    if (effects != nullptr && !explosionEffectKey.empty()) {
        // Not given back on a timer: its particles end by themselves, and clean-up clears it.
        effects->PlayEffect(explosionEffectKey, transform()->position() + effectOffset, 0.0f,
                            nullptr, false, EFFECT_TIME);
    }
    DamageZombiesInRange();
    if (GridManager* grid = GridManager::Instance()) {
        const GridPosition cell = grid->WorldToGridPosition(transform()->position());
        grid->RemovePlant(cell);
        engine::Log::Info("土豆雷爆炸，已清除格子 {0} 的占用状态", cell);
    }
    StartCoroutine(SelfDestruct());
}

// Zombies of the neighbouring rows inside the radius are hit as well.
void PotatoMine::DamageZombiesInRange() const {
    std::vector<engine::Collider2D*>& hits = Kept<engine::Collider2D>();
    Physics2D::OverlapCircleAll(transform()->position(), explosionRadius, hits, zombieLayer);
    for (engine::Collider2D* collider : hits) {
        if (auto* zombie = collider->gameObject()->GetComponent<BaseZombie>()) {
            zombie->SetCharred();
            zombie->TakeDamage(explosionDamage, true);
        }
    }
}

engine::Routine PotatoMine::SelfDestruct() {
    SwitchOffEverythingElse();
    co_await engine::WaitForSeconds{SELF_DESTRUCT_DELAY};
    if (GridManager* grid = GridManager::Instance()) {
        const GridPosition cell = grid->WorldToGridPosition(transform()->position());
        // The cell was free for the last 1.5 s: a plant set there since then keeps it.
        const engine::GameObject* standing = grid->GetPlantAt(cell);
        if (standing == nullptr || standing == gameObject()) {
            grid->RemovePlant(cell);
            engine::Log::Info("土豆雷销毁前再次清除格子 {0} 的占用状态", cell);
        }
    }
    engine::Object::Destroy(gameObject());
}

// Hidden and inert while it waits to go: no collider, no plant base, no animation, no picture.
// Every part of the cut-out is hidden, not only a sprite on the root.
void PotatoMine::SwitchOffEverythingElse() {
    for (auto* collider : KeptComponentsInChildren<engine::Collider2D>(*gameObject())) {
        collider->SetEnabled(false);
    }
    for (auto* behaviour : KeptComponentsInChildren<engine::Behaviour>(*gameObject())) {
        if (behaviour != this) {
            behaviour->SetEnabled(false);
        }
    }
    for (auto* animator : KeptComponentsInChildren<engine::Animator>(*gameObject())) {
        animator->SetEnabled(false);
    }
    for (auto* renderer : KeptComponentsInChildren<engine::Renderer>(*gameObject())) {
        renderer->SetEnabled(false);
    }
}

void PotatoMine::Reflect() {
    engine::Reflect<PotatoMine>("PotatoMine")
        .Field("explosionRadius", &PotatoMine::explosionRadius)
        .Field("explosionDamage", &PotatoMine::explosionDamage)
        .Field("zombieLayer", &PotatoMine::zombieLayer)
        .Field("explosionEffectKey", &PotatoMine::explosionEffectKey)
        .Field("effectOffset", &PotatoMine::effectOffset)
        .Field("explosionSoundName", &PotatoMine::explosionSoundName)
        .Field("armingTime", &PotatoMine::armingTime);
}

}  // namespace lawnkeep
