#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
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
    std::vector<Pose> parents;  // outermost first
    Pose local;
};

std::ostream& operator<<(std::ostream& out, const ChainCase& c) {
    return out << c.name;
}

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
    for (const Pose& pose : GetParam().parents) {
        parent = Place("folder", pose, 0, parent)->transform();
    }
    engine::GameObject* object = Place("walker", GetParam().local, 0, parent);
    // An offset makes the turn and the scale count.
    engine::Collider2D* collider = AddBox(object, {0.5f, 1.4f}, {0.1f, 0.75f});
    const engine::Transform* t = object->transform();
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

const Pose kFolder{};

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

}  // namespace
