#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using engine::Collider2D;
using engine::ColliderShape;
using engine::FrameLoop;
using engine::GameObject;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::bench::AllocationCount;

constexpr float kWorldWidth = 14.0f;
constexpr float kWorldHeight = 7.0f;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Half circles, half turned boxes, the size of plants and zombies.
std::vector<Collider2D*> SpreadColliders(int count, std::mt19937& random) {
    std::uniform_real_distribution<float> x(0.0f, kWorldWidth);
    std::uniform_real_distribution<float> y(0.0f, kWorldHeight);
    std::uniform_real_distribution<float> size(0.3f, 0.8f);
    std::uniform_real_distribution<float> angle(0.0f, 90.0f);
    std::vector<Collider2D*> colliders;
    for (int i = 0; i < count; ++i) {
        GameObject* object = GameObject::Create("collider");
        object->transform()->SetPosition({x(random), y(random), 0.0f});
        if (i % 2 == 0) {
            auto* circle = object->AddComponent<engine::CircleCollider2D>();
            circle->SetRadius(size(random) * 0.5f);
            colliders.push_back(circle);
        } else {
            object->transform()->SetRotation(angle(random));
            auto* box = object->AddComponent<engine::BoxCollider2D>();
            box->SetSize({size(random), size(random)});
            colliders.push_back(box);
        }
    }
    return colliders;
}

// What an engine without a broad phase does for one query: walk every collider, skip the
// ones that are off, filter by layer and test the collider's current shape.
int64_t BruteForceOverlaps(const std::vector<Collider2D*>& colliders, const ColliderShape& query,
                           engine::LayerMask mask) {
    int64_t hits = 0;
    for (const Collider2D* collider : colliders) {
        if (collider->isActiveAndEnabled() && mask.Contains(collider->gameObject()->layer()) &&
            query.Overlaps(collider->WorldShape())) {
            ++hits;
        }
    }
    return hits;
}

// The same circle queries answered by the broad phase and by two brute-force loops: the live
// one above, and a lower bound that tests shapes computed once into one vector (overlap tests
// alone, nothing a real query could skip). Reports the times and their ratios from one run.
void BM_CircleQueriesBroadPhaseVersusBruteForce(benchmark::State& state) {
    const int colliderCount = static_cast<int>(state.range(0));
    const int queryCount = static_cast<int>(state.range(1));
    constexpr float kRadius = 0.5f;
    const engine::LayerMask mask = engine::LayerMask::Everything();
    FrameLoop::Reset();
    std::mt19937 random(7);
    const std::vector<Collider2D*> colliders = SpreadColliders(colliderCount, random);
    std::vector<Vector2> points;
    std::uniform_real_distribution<float> x(0.0f, kWorldWidth);
    std::uniform_real_distribution<float> y(0.0f, kWorldHeight);
    for (int i = 0; i < queryCount; ++i) {
        points.push_back({x(random), y(random)});
    }
    std::vector<ColliderShape> shapes;
    for (const Collider2D* collider : colliders) {
        shapes.push_back(collider->WorldShape());
    }
    std::array<Collider2D*, 64> buffer{};

    // The broad phase twice: rereading every pose before each query (the default), and synced
    // once for the batch with auto-sync off.
    double autoSyncMs = 0.0;
    double syncedOnceMs = 0.0;
    double bruteLiveMs = 0.0;
    double brutePrecomputedMs = 0.0;
    int64_t autoSyncHits = 0;
    int64_t syncedOnceHits = 0;
    int64_t bruteLiveHits = 0;
    int64_t brutePrecomputedHits = 0;
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (Vector2 point : points) {
            autoSyncHits += Physics2D::OverlapCircle(point, kRadius, buffer, mask);
        }
        autoSyncMs += MillisecondsSince(start);

        start = std::chrono::steady_clock::now();
        Physics2D::SyncTransforms();
        Physics2D::SetAutoSyncTransforms(false);
        for (Vector2 point : points) {
            syncedOnceHits += Physics2D::OverlapCircle(point, kRadius, buffer, mask);
        }
        Physics2D::SetAutoSyncTransforms(true);
        syncedOnceMs += MillisecondsSince(start);
        state.counters["query_allocs"] = static_cast<double>(AllocationCount() - allocationsBefore);

        start = std::chrono::steady_clock::now();
        for (Vector2 point : points) {
            bruteLiveHits +=
                BruteForceOverlaps(colliders, ColliderShape::Circle(point, kRadius), mask);
        }
        bruteLiveMs += MillisecondsSince(start);
        benchmark::DoNotOptimize(bruteLiveHits);

        start = std::chrono::steady_clock::now();
        for (Vector2 point : points) {
            const ColliderShape query = ColliderShape::Circle(point, kRadius);
            for (const ColliderShape& shape : shapes) {
                brutePrecomputedHits += query.Overlaps(shape) ? 1 : 0;
            }
        }
        brutePrecomputedMs += MillisecondsSince(start);
        benchmark::DoNotOptimize(brutePrecomputedHits);
    }
    if (autoSyncHits != bruteLiveHits || syncedOnceHits != bruteLiveHits ||
        brutePrecomputedHits != bruteLiveHits) {
        state.SkipWithError("the broad phase and the brute-force loops disagree");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["auto_sync_ms"] = autoSyncMs / iterations;
    state.counters["synced_once_ms"] = syncedOnceMs / iterations;
    state.counters["brute_live_ms"] = bruteLiveMs / iterations;
    state.counters["brute_precomputed_ms"] = brutePrecomputedMs / iterations;
    state.counters["speedup_vs_live"] = bruteLiveMs / autoSyncMs;
    state.counters["speedup_vs_precomputed"] = brutePrecomputedMs / autoSyncMs;
    state.counters["hits_per_query"] =
        static_cast<double>(bruteLiveHits) / (iterations * static_cast<double>(queryCount));
    FrameLoop::Reset();
}
BENCHMARK(BM_CircleQueriesBroadPhaseVersusBruteForce)
    ->Args({1000, 10000})
    ->Args({250, 10000})
    ->Unit(benchmark::kMillisecond);

// A bullet that flies across the lawn and starts over at the left edge.
class LoopingBullet : public engine::ComponentOf<LoopingBullet, engine::Behaviour> {
public:
    int64_t hits = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++hits; }

protected:
    void Update() override {
        engine::Vector3 position = transform()->position();
        if (position.x > kWorldWidth) {
            transform()->SetPosition({0.0f, position.y, 0.0f});
        }
    }
};

// Whole frames of 500 trigger bullets on bodies flying through 500 slowly walking zombies.
void BM_TriggerStepBulletsThroughZombies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0.0f, kWorldWidth);
    std::uniform_int_distribution<int> row(0, 4);
    const int zombieLayer = engine::LayerMask::NameToLayer("Zombie");
    const int projectileLayer = engine::LayerMask::NameToLayer("Projectile");
    for (int i = 0; i < count; ++i) {
        GameObject* zombie = GameObject::Create("zombie");
        zombie->SetLayer(zombieLayer);
        zombie->transform()->SetPosition({x(random), 0.5f + static_cast<float>(row(random)), 0.0f});
        zombie->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.9f});
        auto* body = zombie->AddComponent<engine::Rigidbody2D>();
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetVelocity({-0.2f, 0.0f});
    }
    std::vector<LoopingBullet*> bullets;
    for (int i = 0; i < count; ++i) {
        GameObject* bullet = GameObject::Create("bullet");
        bullet->SetLayer(projectileLayer);
        bullet->transform()->SetPosition({x(random), 0.5f + static_cast<float>(row(random)), 0.0f});
        auto* collider = bullet->AddComponent<engine::CircleCollider2D>();
        collider->SetRadius(0.1f);
        collider->SetIsTrigger(true);
        auto* body = bullet->AddComponent<engine::Rigidbody2D>();
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetVelocity({6.0f, 0.0f});
        bullets.push_back(bullet->AddComponent<LoopingBullet>());
    }
    FrameLoop::Run(10);

    const uint64_t allocationsBefore = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        FrameLoop::Step();
        ++frames;
    }
    int64_t hits = 0;
    for (const LoopingBullet* bullet : bullets) {
        hits += bullet->hits;
    }
    state.counters["enters_per_step"] =
        static_cast<double>(hits) / static_cast<double>(frames + 10);
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(frames);
    FrameLoop::Reset();
}
BENCHMARK(BM_TriggerStepBulletsThroughZombies)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
