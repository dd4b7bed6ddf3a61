#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

// The tree keeps a box per collider that is looser than the shape while the collider moves and
// is refitted now and then. However a collider moves, turns or resizes, a query must see its
// shape exactly: nothing past its edge, and its very edge.
namespace {

using engine::Collider2D;
using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::testing::BoxAt;
using lawnkeep::testing::CircleAt;

constexpr float kRadius = 0.25f;
constexpr float kJustInside = kRadius - 0.002f;
constexpr float kJustOutside = kRadius + 0.002f;
constexpr int kSteps = 120;

struct MotionCase {
    const char* name;
    std::function<Vector2(int step)> positionAt;
};

std::ostream& operator<<(std::ostream& out, const MotionCase& c) {
    return out << c.name;
}

class MovingColliderTest : public lawnkeep::testing::WorldTest,
                           public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MovingColliderTest, IsFoundUpToItsEdgesAtEveryStep) {
    // Neighbours keep the tree from being a single leaf.
    for (int i = 0; i < 8; ++i) {
        CircleAt("neighbour", {static_cast<float>(i) * 3.0f - 12.0f, -6.0f}, kRadius);
    }
    Collider2D* mover = CircleAt("mover", GetParam().positionAt(0), kRadius);
    for (int step = 0; step < kSteps; ++step) {
        const Vector2 at = GetParam().positionAt(step);
        mover->transform()->SetPosition({at.x, at.y, 0.0f});
        for (const Vector2 direction :
             {Vector2::right(), Vector2::left(), Vector2::up(), Vector2::down()}) {
            ASSERT_EQ(Physics2D::OverlapPoint(at + direction * kJustInside), mover)
                << "step " << step << " towards (" << direction.x << ", " << direction.y << ")";
            ASSERT_EQ(Physics2D::OverlapPoint(at + direction * kJustOutside), nullptr)
                << "step " << step << " towards (" << direction.x << ", " << direction.y << ")";
        }
    }
}

float Step(int step) {
    return static_cast<float>(step);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, MovingColliderTest,
    ::testing::Values(
        MotionCase{"CreepsLeftLikeAWalker",
                   [](int s) {
                       return Vector2{-0.004f * Step(s), 0.0f};
                   }},
        MotionCase{"FliesRightLikeABullet",
                   [](int s) {
                       return Vector2{0.1f * Step(s), 0.0f};
                   }},
        MotionCase{"TurnsBackHalfway",
                   [](int s) {
                       const float out = 0.05f * Step(s < kSteps / 2 ? s : kSteps - s);
                       return Vector2{out, 0.0f};
                   }},
        MotionCase{"Diagonally",
                   [](int s) {
                       return Vector2{0.03f * Step(s), -0.02f * Step(s)};
                   }},
        MotionCase{"SpeedsUp",
                   [](int s) {
                       return Vector2{0.0005f * Step(s) * Step(s), 0.0f};
                   }},
        MotionCase{"JumpsBackAndForth",
                   [](int s) {
                       return Vector2{s % 2 == 0 ? 5.0f : -3.0f, 0.1f * Step(s)};
                   }},
        MotionCase{"StopsAndGoes",
                   [](int s) {
                       return Vector2{0.02f * Step(s < 40 ? s : (s < 80 ? 40 : s - 40)), 0.0f};
                   }}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

class TreeBoxTest : public lawnkeep::testing::WorldTest {};

TEST_F(TreeBoxTest, ShapeChangedInPlaceIsFoundUpToItsNewEdge) {
    engine::CircleCollider2D* circle = CircleAt("circle", {}, 1.0f);
    // Moving first leaves room in its tree box; shrinking then growing past it must refit.
    circle->transform()->SetPosition({0.01f, 0.0f, 0.0f});
    ASSERT_EQ(Physics2D::OverlapPoint({1.0f, 0.0f}), circle);
    for (const float radius : {0.5f, 0.3f, 0.9f, 1.2f, 2.0f}) {
        circle->SetRadius(radius);
        EXPECT_EQ(Physics2D::OverlapPoint({0.01f + radius - 0.002f, 0.0f}), circle) << radius;
        EXPECT_EQ(Physics2D::OverlapPoint({0.01f + radius + 0.002f, 0.0f}), nullptr) << radius;
    }
    circle->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({3.9f, 0.0f}), circle);
}

TEST_F(TreeBoxTest, EdgeFarFromTheOriginIsStillTouched) {
    // Near 2048 a float step is about 1e-4: the tree's own margin, taken off and put back on,
    // would leave the stored box short of this edge.
    constexpr float kEdge = 2047.9375f;
    Collider2D* box = BoxAt("far", {kEdge + 0.5f, 0.0f}, {1.0f, 1.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({kEdge, 0.0f}), box);
    EXPECT_EQ(Physics2D::OverlapCircle({kEdge - 0.5f, 0.0f}, 0.5f), box);
}

TEST_F(TreeBoxTest, LayerChangeIsSeenByTheNextQueryWithoutAMove) {
    const int zombie = LayerMask::NameToLayer("Zombie");
    const LayerMask zombies = LayerMask::GetMask({"Zombie"});
    Collider2D* charmed = CircleAt("charmed", {}, 0.5f, zombie);
    ASSERT_EQ(Physics2D::OverlapPoint({}, zombies), charmed);

    charmed->gameObject()->SetLayer(LayerMask::NameToLayer("CharmZombie"));
    EXPECT_EQ(Physics2D::OverlapPoint({}, zombies), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({}, LayerMask::GetMask({"CharmZombie"})), charmed);
}

TEST_F(TreeBoxTest, LayerChangeIsSeenByRaysAndWithAutoSyncOff) {
    const LayerMask zombies = LayerMask::GetMask({"Zombie"});
    const LayerMask charmed = LayerMask::GetMask({"CharmZombie"});
    Collider2D* walker =
        BoxAt("walker", {2.0f, 0.0f}, Vector2::one(), LayerMask::NameToLayer("Zombie"));
    ASSERT_EQ(Physics2D::Raycast({}, Vector2::right(), 5.0f, zombies).collider, walker);
    Physics2D::SetAutoSyncTransforms(false);

    walker->gameObject()->SetLayer(LayerMask::NameToLayer("CharmZombie"));
    EXPECT_FALSE(Physics2D::Raycast({}, Vector2::right(), 5.0f, zombies));
    EXPECT_EQ(Physics2D::Raycast({}, Vector2::right(), 5.0f, charmed).collider, walker);
    EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 0.0f}, zombies), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 0.0f}, charmed), walker);
}

TEST_F(TreeBoxTest, ALayerOutsideTheTableIsNeverFoundUntilItComesBack) {
    Collider2D* stray = CircleAt("stray", {}, 0.5f, 3);
    stray->gameObject()->SetLayer(40);
    EXPECT_EQ(Physics2D::OverlapPoint({}), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({-2.0f, 0.0f}, Vector2::right()));

    stray->gameObject()->SetLayer(3);
    EXPECT_EQ(Physics2D::OverlapPoint({}), stray);
    EXPECT_EQ(Physics2D::Raycast({-2.0f, 0.0f}, Vector2::right()).collider, stray);
}

// Layers hold trees of their own: one query over several layers still lists every match in
// creation order, and a ray still stops at the nearest.
TEST_F(TreeBoxTest, QueriesOverSeveralLayersMergeTheirResults) {
    Collider2D* second = CircleAt("second", {0.5f, 0.0f}, 0.5f, 2);
    Collider2D* first = CircleAt("first", {0.0f, 0.0f}, 0.5f, 5);
    Collider2D* third = CircleAt("third", {-0.5f, 0.0f}, 0.5f, 2);
    const LayerMask both(1u << 2 | 1u << 5);
    EXPECT_EQ(Physics2D::OverlapCircleAll({}, 0.2f, both),
              (std::vector<Collider2D*>{second, first, third}));
    EXPECT_EQ(Physics2D::Raycast({-3.0f, 0.0f}, Vector2::right(), 10.0f, both).collider, third);
    EXPECT_EQ(Physics2D::Raycast({3.0f, 0.0f}, Vector2::left(), 10.0f, both).collider, second);
}

}  // namespace
