#include "engine/physics/BroadPhase.h"

#include <box2d/box2d.h>

namespace engine {
namespace {

b2AABB ToB2(const Aabb& box) {
    b2AABB out;
    out.lowerBound = {box.lower.x, box.lower.y};
    out.upperBound = {box.upper.x, box.upper.y};
    return out;
}

}  // namespace

struct BroadPhase::Tree {
    b2DynamicTree tree;

    Collider2D* ColliderOf(int32 proxy) const {
        return static_cast<Collider2D*>(tree.GetUserData(proxy));
    }
};

BroadPhase::BroadPhase() : tree_(std::make_unique<Tree>()) {}

BroadPhase::~BroadPhase() = default;

int BroadPhase::Add(const Aabb& bounds, Collider2D* collider) {
    return tree_->tree.CreateProxy(ToB2(bounds), collider);
}

void BroadPhase::Move(int proxy, const Aabb& bounds, Vector2 displacement) {
    tree_->tree.MoveProxy(proxy, ToB2(bounds), {displacement.x, displacement.y});
}

void BroadPhase::Remove(int proxy) {
    tree_->tree.DestroyProxy(proxy);
}

void BroadPhase::Clear() {
    tree_ = std::make_unique<Tree>();
}

void BroadPhase::Query(const Aabb& area, std::vector<Collider2D*>& candidates) const {
    struct Collector {
        const Tree* owner;
        std::vector<Collider2D*>* out;
        bool QueryCallback(int32 proxy) {
            out->push_back(owner->ColliderOf(proxy));
            return true;
        }
    } collector{tree_.get(), &candidates};
    tree_->tree.Query(&collector, ToB2(area));
}

void BroadPhase::RayCast(Vector2 from, Vector2 to,
                         const std::function<float(Collider2D* collider)>& visit) const {
    struct Visitor {
        const Tree* owner;
        const std::function<float(Collider2D*)>* visit;
        float RayCastCallback(const b2RayCastInput& /*input*/, int32 proxy) {
            return (*visit)(owner->ColliderOf(proxy));
        }
    } visitor{tree_.get(), &visit};
    b2RayCastInput input;
    input.p1 = {from.x, from.y};
    input.p2 = {to.x, to.y};
    input.maxFraction = 1.0f;
    tree_->tree.RayCast(&visitor, input);
}

}  // namespace engine
