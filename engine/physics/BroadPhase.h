#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/ColliderShape.h"

namespace engine {

class Collider2D;

// A bounding-volume tree over the colliders' boxes, so a query looks at the colliders near it
// and not at all of them. Stored boxes are a little larger than asked, so a collider that
// moves a short way keeps its place in the tree.
class BroadPhase {
public:
    BroadPhase();
    ~BroadPhase();
    BroadPhase(const BroadPhase&) = delete;
    BroadPhase& operator=(const BroadPhase&) = delete;

    int Add(const Aabb& bounds, Collider2D* collider);
    void Move(int proxy, const Aabb& bounds, Vector2 displacement);
    void Remove(int proxy);
    void Clear();

    // Appends every collider whose stored box overlaps the area; the caller tests exactly.
    void Query(const Aabb& area, std::vector<Collider2D*>& candidates) const;
    // Offers the colliders whose stored boxes the segment from..to crosses. The visitor returns
    // the fraction of the segment still worth searching (a nearer hit shortens it), or a
    // negative value to keep the length unchanged.
    void RayCast(Vector2 from, Vector2 to,
                 const std::function<float(Collider2D* collider)>& visit) const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

}  // namespace engine
