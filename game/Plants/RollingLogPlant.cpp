#include "game/Plants/RollingLogPlant.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GridManager.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

// A template without a body gets one that neither falls nor turns.
void RollingLogPlant::Awake() {
    BasePlant::Awake();
    if (GetComponent<engine::Rigidbody2D>() == nullptr) {
        auto* body = gameObject()->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        body->SetFreezeRotation(true);
    }
    zombieLayer_ = engine::LayerMask::GetMask({"Zombie"});
}

void RollingLogPlant::Start() {
    BasePlant::Start();
    StartRolling();
}

// The cell is free at once, so another plant can go there while the log rolls away.
void RollingLogPlant::StartRolling() {
    timer_ = 0.0f;
    isRolling_ = true;
    if (GridManager* grid = GridManager::Instance()) {
        grid->RemovePlant(grid->WorldToGridPosition(transform()->position()));
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX(ROLL_SOUND, 1.0f);
    }
}

// No move detection: the log moves by itself every frame.
void RollingLogPlant::Update() {
    if (!isRolling_ || isDestroyed_) {
        return;
    }
    const float delta = engine::Time::deltaTime();
    timer_ += delta;
    const engine::Vector2 ahead = transform()->right() * (moveSpeed * delta);
    transform()->Translate({ahead.x, ahead.y, 0.0f});
    Crush();
    if (timer_ >= lifetime) {
        Die();
    }
}

// Every frame of contact costs a zombie the damage again.
void RollingLogPlant::Crush() {
    engine::Physics2D::OverlapCircleAll(transform()->position(), CRUSH_RADIUS, hits_, zombieLayer_);
    for (engine::Collider2D* collider : hits_) {
        if (auto* zombie = collider->gameObject()->GetComponent<BaseZombie>()) {
            zombie->TakeDamage(damage, true);
        }
    }
}

// The cell was freed when rolling began; there is nothing to free now.
void RollingLogPlant::Die() {
    isDestroyed_ = true;
    engine::Object::Destroy(gameObject());
}

void RollingLogPlant::Reflect() {
    engine::Reflect<RollingLogPlant>("RollingLogPlant")
        .Base<BasePlant>()
        .Field("moveSpeed", &RollingLogPlant::moveSpeed)
        .Field("damage", &RollingLogPlant::damage)
        .Field("lifetime", &RollingLogPlant::lifetime);
}

}  // namespace lawnkeep
