#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <array>
#include <chrono>
#include <cstdint>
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

// A bare b2DynamicTree over the same shapes, doing the same exact tests: the library's tree
// with nothing around it, against Physics2D with its own tree and all its bookkeeping (syncing,
// layers, sorting the results). Each move refits the box as the tree would.
class BareTree {
public:
    explicit BareTree(const std::vector<ColliderShape>& shapes) : shapes_(shapes) {
        // A query finds each shape once at most: its list grows here, not in a batch.
        hits_.reserve(shapes_.size());
        for (size_t i = 0; i < shapes_.size(); ++i) {
            bounds_.push_back(shapes_[i].Bounds());
            nodes_.push_back(tree_.CreateProxy(ToB2(bounds_[i]),
                                               reinterpret_cast<void*>(static_cast<intptr_t>(i))));
        }
    }

    void Move(size_t index, const ColliderShape& shape, Vector2 displacement) {
        shapes_[index] = shape;
        bounds_[index] = shape.Bounds();
        tree_.MoveProxy(nodes_[index], ToB2(bounds_[index]), {displacement.x, displacement.y});
    }

    int64_t Overlaps(const ColliderShape& query) {
        hits_.clear();
        const engine::Aabb area = query.Bounds().Expanded(ColliderShape::kContactTolerance);
        struct Visitor {
            BareTree& owner;
            const ColliderShape& query;
            engine::Aabb area;
            bool QueryCallback(int32 node) {
                const auto index =
                    static_cast<size_t>(reinterpret_cast<intptr_t>(owner.tree_.GetUserData(node)));
                if (owner.bounds_[index].Overlaps(area) && query.Overlaps(owner.shapes_[index])) {
                    owner.hits_.push_back(static_cast<int>(index));
                }
                return true;
            }
        } visitor{*this, query, area};
        tree_.Query(&visitor, ToB2(area));
        return static_cast<int64_t>(hits_.size());
    }

private:
    static b2AABB ToB2(const engine::Aabb& box) {
        b2AABB out;
        out.lowerBound = {box.lower.x, box.lower.y};
        out.upperBound = {box.upper.x, box.upper.y};
        return out;
    }

    b2DynamicTree tree_;
    std::vector<ColliderShape> shapes_;
    std::vector<engine::Aabb> bounds_;
    std::vector<int32> nodes_;
    std::vector<int> hits_;
};

// The fair baseline without a broad phase: every shape computed once, side by side in one
// array with its bounds, and every query tests them all (the bounds first).
int64_t BruteForceOverlaps(const std::vector<ColliderShape>& shapes,
                           const std::vector<engine::Aabb>& bounds, const ColliderShape& query) {
    const engine::Aabb area = query.Bounds().Expanded(ColliderShape::kContactTolerance);
    int64_t hits = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        hits += bounds[i].Overlaps(area) && query.Overlaps(shapes[i]) ? 1 : 0;
    }
    return hits;
}

constexpr float kStepX = 1.0f / 60.0f;  // a walker's step; every collider takes one per batch

// The same batch of circle queries answered by Physics2D, by a bare b2DynamicTree doing the
// same exact tests, and by the fair brute-force loop, from one run. All three call the one
// exact test, ColliderShape::Overlaps. With moving set, every
// collider steps before each batch, and each answers its queries after bringing itself up to
// date: Physics2D syncs the transforms, the tree refits, the loop recomputes its array.
void BM_BroadPhaseQueries(benchmark::State& state) {
    const int colliderCount = static_cast<int>(state.range(0));
    const int queryCount = static_cast<int>(state.range(1));
    const bool moving = state.range(2) != 0;
    constexpr float kRadius = 0.5f;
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
    std::vector<engine::Aabb> bounds;
    for (const Collider2D* collider : colliders) {
        shapes.push_back(collider->WorldShape());
        bounds.push_back(shapes.back().Bounds());
    }
    BareTree bare(shapes);
    std::array<Collider2D*, 64> buffer{};
    Physics2D::SyncTransforms();

    double wrapperMs = 0.0;
    double bareMs = 0.0;
    double bruteMs = 0.0;
    int64_t wrapperHits = 0;
    int64_t bareHits = 0;
    int64_t bruteHits = 0;
    int64_t batches = 0;
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        // Walkers turn back at the edge, so the field keeps its spread.
        const float step = (batches++ / 300) % 2 == 0 ? kStepX : -kStepX;
        auto start = std::chrono::steady_clock::now();
        if (moving) {
            for (Collider2D* collider : colliders) {
                collider->transform()->Translate({step, 0.0f, 0.0f});
            }
        }
        for (Vector2 point : points) {
            wrapperHits += Physics2D::OverlapCircle(point, kRadius, buffer);
        }
        wrapperMs += MillisecondsSince(start);

        start = std::chrono::steady_clock::now();
        if (moving) {
            for (size_t i = 0; i < colliders.size(); ++i) {
                bare.Move(i, colliders[i]->WorldShape(), {step, 0.0f});
            }
        }
        for (Vector2 point : points) {
            bareHits += bare.Overlaps(ColliderShape::Circle(point, kRadius));
        }
        bareMs += MillisecondsSince(start);

        start = std::chrono::steady_clock::now();
        if (moving) {
            for (size_t i = 0; i < colliders.size(); ++i) {
                shapes[i] = colliders[i]->WorldShape();
                bounds[i] = shapes[i].Bounds();
            }
        }
        for (Vector2 point : points) {
            bruteHits += BruteForceOverlaps(shapes, bounds, ColliderShape::Circle(point, kRadius));
        }
        bruteMs += MillisecondsSince(start);
        benchmark::DoNotOptimize(bruteHits);
    }
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    // The buffer holds 64: a denser spot than that would make the counts differ.
    if (wrapperHits != bruteHits || bareHits != bruteHits) {
        state.SkipWithError("Physics2D, the bare tree and the brute-force loop disagree");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["physics2d_ms"] = wrapperMs / iterations;
    state.counters["bare_tree_ms"] = bareMs / iterations;
    state.counters["brute_force_ms"] = bruteMs / iterations;
    state.counters["physics2d_vs_bare_tree"] = wrapperMs / bareMs;
    state.counters["speedup_vs_brute_force"] = bruteMs / wrapperMs;
    state.counters["hits_per_query"] =
        static_cast<double>(bruteHits) / (iterations * static_cast<double>(queryCount));
    state.counters["allocs_per_batch"] = static_cast<double>(allocations) / iterations;
    FrameLoop::Reset();
}
BENCHMARK(BM_BroadPhaseQueries)
    ->ArgNames({"colliders", "queries", "moving"})
    ->Args({1000, 10000, 0})
    ->Args({1000, 10000, 1})
    ->Args({250, 10000, 0})
    ->Args({250, 10000, 1})
    ->Unit(benchmark::kMillisecond);

// Crosses the lawn and starts over at the other edge: a bullet flying right, a zombie walking
// left, so the crowd stays on the lawn however long the benchmark runs.
class LoopingMover : public engine::ComponentOf<LoopingMover, engine::Behaviour> {
public:
    int64_t hits = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++hits; }

protected:
    void Update() override {
        const engine::Vector3 position = transform()->position();
        if (position.x > kWorldWidth) {
            transform()->SetPosition({0.0f, position.y, 0.0f});
        } else if (position.x < 0.0f) {
            transform()->SetPosition({kWorldWidth, position.y, 0.0f});
        }
    }
};

constexpr int kTriggerWarmupSteps = 300;  // every bullet has crossed: buffers at their peak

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
        zombie->AddComponent<LoopingMover>();
    }
    std::vector<LoopingMover*> bullets;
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
        bullets.push_back(bullet->AddComponent<LoopingMover>());
    }
    FrameLoop::Run(kTriggerWarmupSteps);

    const uint64_t allocationsBefore = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        FrameLoop::Step();
        ++frames;
    }
    // Read before the counters below, whose first insertion allocates.
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    int64_t hits = 0;
    for (const LoopingMover* bullet : bullets) {
        hits += bullet->hits;
    }
    state.counters["enters_per_step"] =
        static_cast<double>(hits) / static_cast<double>(frames + kTriggerWarmupSteps);
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    FrameLoop::Reset();
}
BENCHMARK(BM_TriggerStepBulletsThroughZombies)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
