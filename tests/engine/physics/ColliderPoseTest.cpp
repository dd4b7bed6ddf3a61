/*
 * Holds box colliders to the shape their transform gives, first bit for bit under chains of
 * parents, then through point queries while a box keeps moving. The first suite places the parents
 * outermost first, hangs a box on the last one and compares WorldShape() with ShapeAt() fed from
 * the transform's world values. The second moves a lone box step by step, changes it once on the
 * way, and probes both sides of its four edges after each step. Its cases run in one test, so each
 * begins by resetting the world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

// A collider reads its pose through its parents in a shortcut when they leave it as it is; the
// shape must be the one the transform's own world position, rotation and scale give, to the bit.
namespace {

using engine::ColliderPose;
using engine::ColliderShape;
using engine::Vector2;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::Place;
using lawnkeep::testing::Pose;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct ChainCase {
    const char* name;
    // Each pose is local to the one before it; an empty list leaves the walker without a parent.
    std::vector<Pose> parents;  // outermost first
    Pose local;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ChainCase& c) {
    return out << c.name;
}

// Compares representations because == cannot: it calls 0.0f and -0.0f equal, and a NaN unequal to
// itself. Copying with memcpy reads the bits without breaking the aliasing rules.
bool SameBits(float a, float b) {
    uint32_t bitsA = 0;
    uint32_t bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof(a));
    std::memcpy(&bitsB, &b, sizeof(b));
    return bitsA == bitsB;
}

class ColliderPoseTest : public lawnkeep::testing::WorldTest,
                         public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ColliderPoseTest, ShapeIsTheOneTheWorldPoseGives) {
    engine::Transform* parent = nullptr;
    // Every object placed becomes the parent of the next, so the walker ends up under the last
    // pose. With no poses the parent stays null.
    for (const Pose& pose : GetParam().parents) {
        parent = Place("folder", pose, 0, parent)->transform();
    }
    engine::GameObject* object = Place("walker", GetParam().local, 0, parent);
    // An offset makes the turn and the scale count.
    engine::Collider2D* collider = AddBox(object, {0.5f, 1.4f}, {0.1f, 0.75f});
    const engine::Transform* t = object->transform();
    // The reference shape takes the long way, through the transform's own world accessors, so it
    // does not depend on how WorldShape() walks the parents.
    const ColliderShape expected = collider->ShapeAt(
        ColliderPose{Vector2(t->position()), t->rotation(), Vector2(t->lossyScale())});
    const ColliderShape shape = collider->WorldShape();
    EXPECT_TRUE(SameBits(shape.center.x, expected.center.x))
        << shape.center.x << " against " << expected.center.x;
    EXPECT_TRUE(SameBits(shape.center.y, expected.center.y))
        << shape.center.y << " against " << expected.center.y;
    EXPECT_TRUE(SameBits(shape.axis.x, expected.axis.x));
    EXPECT_TRUE(SameBits(shape.axis.y, expected.axis.y));
    EXPECT_TRUE(SameBits(shape.halfExtents.x, expected.halfExtents.x));
    EXPECT_TRUE(SameBits(shape.halfExtents.y, expected.halfExtents.y));
}

// Stands at the origin, unturned and at scale one, so it leaves its children's pose as it is.
const Pose kFolder{};

// The folder cases probe values that a skipped parent could alter. For instance -0.0f + 0.0f is
// +0.0f, a change of sign bit that only a bitwise comparison sees, and 1e-40f is subnormal, below
// the smallest normal float of about 1.18e-38. The last four cases have a direct parent that is
// moved, at negative zero, turned or scaled.
INSTANTIATE_TEST_SUITE_P(
    Chains, ColliderPoseTest,
    ::testing::Values(
        ChainCase{"NoParent", {}, {{3.25f, -1.5f}, 12.0f, {1.5f, 0.5f}}},
        ChainCase{"UnderFolders", {kFolder, kFolder, kFolder}, {{3.25f, -1.5f}, 0.0f, {-1, 1}}},
        ChainCase{"NegativeZerosUnderAFolder", {kFolder}, {{-0.0f, -0.0f}, -0.0f, {1, 1}}},
        ChainCase{"TurnedAndScaledUnderAFolder", {kFolder}, {{0.1f, 7.3f}, 33.0f, {0.7f, 1.2f}}},
        ChainCase{"TinyValuesUnderAFolder", {kFolder}, {{1e-40f, -1e-40f}, 1e-40f, {1, 1}}},
        ChainCase{"FarUnderAFolder", {kFolder}, {{kInfinity, 2.0f}, 0.0f, {1, 1}}},
        ChainCase{"UnderAMovedParent", {{{0.5f, 0.0f}}}, {{3.25f, -1.5f}, 0.0f, {1, 1}}},
        ChainCase{"UnderAParentAtNegativeZero", {{{-0.0f, 0.0f}}}, {{-0.0f, 1.0f}, 0.0f, {1, 1}}},
        ChainCase{"UnderATurnedParent", {kFolder, {{}, 90.0f}}, {{1.0f, 2.0f}, 10.0f, {1, 1}}},
        ChainCase{"UnderAScaledParent", {{{}, 0.0f, {2.0f, 1.0f}}}, {{1.0f, 2.0f}, 0.0f, {1, 1}}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Between shifts, a walker turns, scales or changes its box; the world keeps each shape it
// placed and, while a move only shifts it, moves that shape. Every query must meet the shape its
// pose gives now: just inside each edge found, just outside not.
struct ChangeCase {
    const char* name;
    std::function<void(engine::BoxCollider2D& box)> change;
};

class ShiftedShapeTest : public lawnkeep::testing::WorldTest {};

TEST_F(ShiftedShapeTest, QueriesMeetTheShapeThePoseGivesAfterEveryChangeAndShift) {
    const std::vector<ChangeCase> cases = {
        {"only shifts", [](engine::BoxCollider2D&) {}},
        {"turns", [](engine::BoxCollider2D& box) { box.transform()->SetLocalRotation(35.0f); }},
        {"scales",
         [](engine::BoxCollider2D& box) {
             box.transform()->SetLocalScale({-1.5f, 0.5f, 1.0f});
         }},
        {"moves its offset",
         [](engine::BoxCollider2D& box) {
             box.SetOffset({-0.4f, 0.2f});
         }},
        {"resizes",
         [](engine::BoxCollider2D& box) {
             box.SetSize({0.9f, 0.2f});
         }},
    };
    // Small beside the thinnest half extent tested, 0.1 for the box resized to 0.2 high, so the
    // inner probe stays well within the box.
    constexpr float kInset = 0.002f;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a new world; the walker of the case before would otherwise still be there to
        // answer this one's probes.
        engine::FrameLoop::Reset();
        engine::BoxCollider2D* box = AddBox(Place("walker", {{2.0f, 1.0f}, 10.0f, {1.0f, 1.0f}}),
                                            {0.5f, 1.4f}, {0.1f, 0.3f});
        for (int step = 0; step < 40; ++step) {
            // Ten steps only shift the box; the change then comes together with the eleventh
            // shift, with no query between the two, and 29 plain shifts follow.
            if (step == 10) {
                c.change(*box);
            }
            box->transform()->Translate({-0.013f, 0.004f, 0.0f});
            const ColliderShape shape = box->WorldShape();
            // The box's axis turned a quarter counter-clockwise, so (1, 0) becomes (0, 1);
            // halfExtents.y is measured along it.
            const Vector2 across{-shape.axis.y, shape.axis.x};
            for (const auto& [direction, half] :
                 {std::pair{shape.axis, shape.halfExtents.x},
                  std::pair{shape.axis * -1.0f, shape.halfExtents.x},
                  std::pair{across, shape.halfExtents.y},
                  std::pair{across * -1.0f, shape.halfExtents.y}}) {
                // Probes the middle of the face. Before any change the half width is 0.25, so
                // 0.248 from the centre must hit and 0.252 must miss.
                ASSERT_EQ(
                    engine::Physics2D::OverlapPoint(shape.center + direction * (half - kInset)),
                    box)
                    << "step " << step;
                // The walker is the only collider in the world, so a miss must give null.
                ASSERT_EQ(
                    engine::Physics2D::OverlapPoint(shape.center + direction * (half + kInset)),
                    nullptr)
                    << "step " << step;
            }
        }
    }
}

}  // namespace
