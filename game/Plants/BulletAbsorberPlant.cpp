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

// The few newcomers of a frame are caught in the order of their colliders, the order a sorted
// query gives.
void BulletAbsorberPlant::CatchBullets() {
    static std::vector<Newcomer> newcomers;  // every absorber's, one after the other
    FindNewcomers(newcomers);
    std::sort(newcomers.begin(), newcomers.end(),
              [](const Newcomer& a, const Newcomer& b) { return a.colliderId < b.colliderId; });
    for (const Newcomer& newcomer : newcomers) {
        // A bullet with two colliders comes twice.
        if (!heldObjects_->Contains(newcomer.bullet->gameObject()->GetInstanceID())) {
            Catch(*newcomer.bullet, newcomer.colliderId);
        }
    }
    DropFinishedBullets();
}

void BulletAbsorberPlant::FindNewcomers(std::vector<Newcomer>& newcomers) const {
    const Vector2 center(transform()->position());
    const InstanceIdSet& held = *heldColliders_;
    InstanceIdSet& withoutBullet = CollidersWithoutBullet();
    static std::vector<engine::Collider2D*> hits;  // shared, as the list
    engine::Physics2D::OverlapCircleAllUnordered(
        center, absorptionRadius, hits, engine::LayerMask::Everything(),
        [&held, &withoutBullet](int64_t collider) {
            return !held.Contains(collider) && !withoutBullet.Contains(collider);
        });
    newcomers.clear();
    for (engine::Collider2D* collider : hits) {
        engine::GameObject* object = collider->gameObject();
        auto* bullet = object->GetComponent<Projectile>();
        if (bullet == nullptr) {
            withoutBullet.Insert(collider->GetInstanceID());
            continue;
        }
        if (bullet->canBeAbsorbed && object->GetComponent<engine::Rigidbody2D>() != nullptr) {
            newcomers.push_back({collider->GetInstanceID(), bullet});
        }
    }
}

// The zombies and plants in reach, shared by every absorber so that each is looked into once.
// An object gains a bullet only by having a component attached, which starts the set afresh.
InstanceIdSet& BulletAbsorberPlant::CollidersWithoutBullet() {
    static InstanceIdSet colliders;
    static uint64_t attachCount = 0;
    if (attachCount != engine::GameObject::AttachCount()) {
        attachCount = engine::GameObject::AttachCount();
        colliders.Clear();
    }
    return colliders;
}

// Aimed once, at the moment of catching; it keeps its own lifetime and contacts meanwhile.
void BulletAbsorberPlant::Catch(Projectile& bullet, int64_t colliderId) {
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
    engine::GameObject* object = bullet.gameObject();
    absorbedBullets_->push_back({&bullet, object, object->GetInstanceID(), colliderId});
    heldColliders_->Insert(colliderId);
    heldObjects_->Insert(object->GetInstanceID());
}

void BulletAbsorberPlant::DropFinishedBullets() {
    for (size_t i = absorbedBullets_->size(); i-- > 0;) {
        const HeldBullet& held = (*absorbedBullets_)[i];
        Projectile* bullet = held.bullet.Get();
        if (bullet != nullptr && held.object->activeInHierarchy()) {
            continue;
        }
        if (bullet != nullptr) {
            LetGo(*bullet);
        }
        Forget(i);
    }
}

// The last one takes its place: the order of the held bullets makes no difference.
void BulletAbsorberPlant::Forget(size_t index) {
    std::vector<HeldBullet>& held = *absorbedBullets_;
    heldColliders_->Erase(held[index].colliderId);
    heldObjects_->Erase(held[index].objectId);
    if (index + 1 != held.size()) {
        held[index] = held.back();
    }
    held.pop_back();
}

void BulletAbsorberPlant::ForgetAll() {
    absorbedBullets_->clear();
    heldColliders_->Clear();
    heldObjects_->Clear();
}

void BulletAbsorberPlant::StopAbsorbing() {
    isAbsorbing_ = false;
    if (engine::SpriteRenderer* renderer = spriteRenderer_.Get()) {
        renderer->SetColor(originalColor_);
    }
    for (const HeldBullet& held : *absorbedBullets_) {
        Projectile* bullet = held.bullet.Get();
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
    ForgetAll();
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
