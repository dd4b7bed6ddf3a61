#include "game/Plants/BulletAbsorberPlant.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Projectiles/BulletAbsorbed.h"

namespace lawnkeep {

using engine::Vector2;

namespace {

constexpr float kTooCloseToAim = 0.00001f;

}  // namespace

void BulletAbsorberPlant::Awake() {
    BasePlant::Awake();
    spriteRenderer_ = GetComponent<engine::SpriteRenderer>();
    if (engine::SpriteRenderer* renderer = spriteRenderer_.Get()) {
        originalColor_ = renderer->color();
    }
}

void BulletAbsorberPlant::Start() {
    BasePlant::Start();
    started_ = true;
    cycle_ = StartCoroutine(AbsorptionCycle());
}

// Shown again after a move (the glove hides it meanwhile): a fresh absorbing phase at once.
// Switching the behaviour off and on leaves the old cycle running, so it is stopped first.
void BulletAbsorberPlant::OnEnable() {
    if (!started_) {
        return;
    }
    StopCoroutine(cycle_);
    isOnCooldown_ = false;
    cycle_ = StartCoroutine(AbsorptionCycle());
}

engine::Routine BulletAbsorberPlant::AbsorptionCycle() {
    while (true) {
        if (!isOnCooldown_) {
            StartAbsorbing();
            co_await engine::WaitForSeconds{absorbTime};
            StopAbsorbing();
            isOnCooldown_ = true;
        }
        co_await engine::WaitForSeconds{releaseDelay};
        isOnCooldown_ = false;
    }
}

void BulletAbsorberPlant::Update() {
    CheckPositionChange();
    if (isAbsorbing_) {
        CatchBullets();
    }
}

void BulletAbsorberPlant::StartAbsorbing() {
    isAbsorbing_ = true;
    if (engine::SpriteRenderer* renderer = spriteRenderer_.Get()) {
        renderer->SetColor(absorbingColor);
    }
}

void BulletAbsorberPlant::CatchBullets() {
    const Vector2 center(transform()->position());
    engine::Physics2D::OverlapCircleAll(center, absorptionRadius, hits_);
    for (engine::Collider2D* collider : hits_) {
        auto* bullet = collider->gameObject()->GetComponent<Projectile>();
        if (bullet != nullptr && bullet->canBeAbsorbed && !IsHeld(*bullet) &&
            bullet->GetComponent<engine::Rigidbody2D>() != nullptr) {
            Catch(*bullet);
        }
    }
    DropFinishedBullets();
}

// Aimed once, at the moment of catching; it keeps its own lifetime and contacts meanwhile.
void BulletAbsorberPlant::Catch(Projectile& bullet) {
    const Vector2 toPlant =
        Vector2(transform()->position()) - Vector2(bullet.transform()->position());
    const float distance = toPlant.magnitude();
    const Vector2 direction = distance < kTooCloseToAim ? Vector2() : toPlant / distance;
    bullet.GetComponent<engine::Rigidbody2D>()->SetVelocity(direction * absorptionForce);
    // A pooled bullet keeps its marker between flights, switched off, so catching allocates
    // only the first time.
    if (auto* marker = bullet.GetComponent<BulletAbsorbed>()) {
        marker->SetEnabled(true);
    } else {
        bullet.gameObject()->AddComponent<BulletAbsorbed>();
    }
    absorbedBullets_->emplace_back(&bullet);
    heldIds_->insert(std::lower_bound(heldIds_->begin(), heldIds_->end(), bullet.GetInstanceID()),
                     bullet.GetInstanceID());
}

bool BulletAbsorberPlant::IsHeld(const Projectile& bullet) const {
    return std::binary_search(heldIds_->begin(), heldIds_->end(), bullet.GetInstanceID());
}

void BulletAbsorberPlant::DropFinishedBullets() {
    auto finished = [](const engine::Handle<Projectile>& held) {
        Projectile* bullet = held.Get();
        if (bullet != nullptr && !bullet->gameObject()->activeInHierarchy()) {
            LetGo(*bullet);
            return true;
        }
        return bullet == nullptr;
    };
    const auto kept = std::remove_if(absorbedBullets_->begin(), absorbedBullets_->end(), finished);
    if (kept == absorbedBullets_->end()) {
        return;
    }
    absorbedBullets_->erase(kept, absorbedBullets_->end());
    heldIds_->clear();
    for (const auto& held : *absorbedBullets_) {
        heldIds_->push_back(held.Get()->GetInstanceID());
    }
    std::sort(heldIds_->begin(), heldIds_->end());
}

void BulletAbsorberPlant::StopAbsorbing() {
    isAbsorbing_ = false;
    if (engine::SpriteRenderer* renderer = spriteRenderer_.Get()) {
        renderer->SetColor(originalColor_);
    }
    for (const auto& held : *absorbedBullets_) {
        Projectile* bullet = held.Get();
        if (bullet == nullptr) {
            continue;
        }
        LetGo(*bullet);
        if (!bullet->gameObject()->activeInHierarchy()) {
            continue;  // back in its pool: its next flight starts afresh
        }
        if (auto* body = bullet->GetComponent<engine::Rigidbody2D>()) {
            body->SetVelocity(Vector2(releaseSpeed, 0.0f));
            bullet->transform()->SetRotation(0.0f);
        }
    }
    absorbedBullets_->clear();
    heldIds_->clear();
}

void BulletAbsorberPlant::LetGo(Projectile& bullet) {
    if (auto* marker = bullet.GetComponent<BulletAbsorbed>()) {
        marker->SetEnabled(false);
    }
}

void BulletAbsorberPlant::Reflect() {
    engine::Reflect<BulletAbsorberPlant>("BulletAbsorberPlant")
        .Base<BasePlant>()
        .Field("absorptionRadius", &BulletAbsorberPlant::absorptionRadius)
        .Field("absorptionForce", &BulletAbsorberPlant::absorptionForce)
        .Field("absorbTime", &BulletAbsorberPlant::absorbTime)
        .Field("releaseDelay", &BulletAbsorberPlant::releaseDelay)
        .Field("releaseSpeed", &BulletAbsorberPlant::releaseSpeed)
        .Field("absorbingColor", &BulletAbsorberPlant::absorbingColor)
        .Field("glowIntensity", &BulletAbsorberPlant::glowIntensity);
}

}  // namespace lawnkeep
