/*
 * Casts rays into a small fixed world and checks which collider is struck, how far away, at what
 * point and with what normal. The fixture places a box, a circle and a turned box around the
 * origin. The parameterised suite fires one ray per table row at those three, while the tests
 * after it add, disable, relayer or destroy objects to settle which of several candidates wins.
 * Each test gets a fresh fixture, so such changes do not carry over through its members.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Collider2D;
using engine::LayerMask;
using engine::Physics2D;
using engine::RaycastHit2D;
using engine::Vector2;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::BoxAt;
using lawnkeep::testing::CircleAt;
using lawnkeep::testing::Place;

constexpr float kTolerance = 1e-4f;
// Half the diagonal of a 1 x 1 box, about 0.7071. It serves twice: as the distance from the turned
// box's centre to its corners, and as the size of each component of a unit normal at 45 degrees.
const float kDiagonal = std::sqrt(0.5f);

// One box at x = 5 (1 x 1), one circle at y = 5 (radius 1), a box turned 45 degrees at x = -5.
class RaycastTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The order of creation matters: this box is older than anything a test adds later, and
        // the tie between equal distances is decided by age.
        box = BoxAt("box", {5.0f, 0.0f});
        circle = CircleAt("circle", {0.0f, 5.0f}, 1.0f);
        diamond = AddBox(Place("diamond", {{-5.0f, 0.0f}, 45.0f}), {1.0f, 1.0f});
    }
    Collider2D* box = nullptr;
    Collider2D* circle = nullptr;
    Collider2D* diamond = nullptr;
};

struct RayCase {
    const char* name;
    Vector2 origin;
    Vector2 direction;
    float distance;
    const char* hit;  // the collider's object name, or null for a miss
    // This and the two fields below are compared when a hit is expected; for a miss they stay zero
    // and unread.
    float hitDistance;
    Vector2 point;
    Vector2 normal;
};

RayCase Miss(const char* name, Vector2 origin, Vector2 direction, float distance) {
    return {name, origin, direction, distance, nullptr, 0.0f, {}, {}};
}

std::ostream& operator<<(std::ostream& out, const RayCase& c) {
    return out << c.name;
}

// The base fixture is already a gtest test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RaycastCaseTest : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCaseTest, HitsTheNearFaceWithinTheDistance) {
    const RayCase& c = GetParam();
    const RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance);
    if (c.hit == nullptr) {
        // The message is evaluated only if the expectation fails, that is when there is a hit, so
        // the collider is not dereferenced on a proper miss.
        EXPECT_FALSE(hit) << hit.collider->name();
        return;
    }
    // A fatal check, because the lines below go through hit.collider.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.hitDistance, kTolerance);
    EXPECT_NEAR(hit.point.x, c.point.x, kTolerance);
    EXPECT_NEAR(hit.point.y, c.point.y, kTolerance);
    EXPECT_NEAR(hit.normal.x, c.normal.x, kTolerance);
    EXPECT_NEAR(hit.normal.y, c.normal.y, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCaseTest,
    ::testing::Values(
        RayCase{"BoxNearFace", {}, {1.0f, 0.0f}, 10.0f, "box", 4.5f, {4.5f, 0.0f}, {-1.0f, 0.0f}},
        RayCase{"BoxExactlyAtTheDistance",
                {},
                {1.0f, 0.0f},
                4.5f,
                "box",
                4.5f,
                {4.5f, 0.0f},
                {-1.0f, 0.0f}},
        Miss("BoxPastTheDistance", {}, {1.0f, 0.0f}, 4.49f),
        RayCase{"BoxFromBehind",
                {10.0f, 0.2f},
                {-1.0f, 0.0f},
                10.0f,
                "box",
                4.5f,
                {5.5f, 0.2f},
                {1.0f, 0.0f}},
        RayCase{"DirectionNeedNotBeUnit",
                {},
                {7.0f, 0.0f},
                10.0f,
                "box",
                4.5f,
                {4.5f, 0.0f},
                {-1.0f, 0.0f}},
        RayCase{"DefaultDistanceIsUnlimited",
                {0.0f, -500.0f},
                {0.0f, 1.0f},
                Physics2D::kInfinity,
                "circle",
                504.0f,
                {0.0f, 4.0f},
                {0.0f, -1.0f}},
        RayCase{
            "CircleNearSide", {}, {0.0f, 1.0f}, 10.0f, "circle", 4.0f, {0.0f, 4.0f}, {0.0f, -1.0f}},
        Miss("CirclePastTheDistance", {}, {0.0f, 1.0f}, 3.9f),
        Miss("CircleGrazedAside", {1.1f, 0.0f}, {0.0f, 1.0f}, 10.0f),
        // The face between the left corner (-5.707, 0) and the top corner (-5, 0.707).
        RayCase{"RotatedBoxFace",
                {-10.0f, 0.1f},
                {1.0f, 0.0f},
                10.0f,
                "diamond",
                10.0f - 5.0f - kDiagonal + 0.1f,
                {-5.0f - kDiagonal + 0.1f, 0.1f},
                {-kDiagonal, kDiagonal}},
        Miss("RotatedBoxMissedAboveItsCorner", {-10.0f, 0.75f}, {1.0f, 0.0f}, 10.0f),
        RayCase{"StartInsideHitsAtTheOrigin",
                {5.2f, 0.1f},
                {0.0f, 1.0f},
                10.0f,
                "box",
                0.0f,
                {5.2f, 0.1f},
                {0.0f, -1.0f}},
        Miss("ZeroDirection", {}, {0.0f, 0.0f}, 10.0f),
        Miss("NegativeDistance", {}, {1.0f, 0.0f}, -1.0f),
        Miss("NotANumberOrigin", {std::nanf(""), 0.0f}, {1.0f, 0.0f}, 10.0f),
        Miss("ZeroDistanceOutside", {}, {1.0f, 0.0f}, 0.0f)),
    [](const ::testing::TestParamInfo<RayCase>& info) { return info.param.name; });

TEST_F(RaycastTest, FirstHitIsTheNearestNotTheOldest) {
    // Newer than the fixture's box but with its near face at 2.5 instead of 4.5. The second ray
    // stops at 2.4, short of both.
    Collider2D* nearer = BoxAt("nearer", {3.0f, 0.0f});
    EXPECT_EQ(Physics2D::Raycast({}, Vector2::right()).collider, nearer);
    EXPECT_EQ(Physics2D::Raycast({}, Vector2::right(), 2.4f).collider, nullptr);
}

TEST_F(RaycastTest, EqualDistancesGoToTheOldest) {
    Collider2D* twin = BoxAt("twin", {5.0f, 0.0f});
    EXPECT_EQ(Physics2D::Raycast({}, Vector2::right()).collider, box);
    // With the older box disabled the same ray finds the twin, which shows that the twin was a
    // real candidate and lost only the tie.
    box->SetEnabled(false);
    EXPECT_EQ(Physics2D::Raycast({}, Vector2::right()).collider, twin);
}

TEST_F(RaycastTest, MaskSkipsNearerCollidersOnOtherLayers) {
    const int zombie = LayerMask::NameToLayer("Zombie");
    const int plant = LayerMask::NameToLayer("Plant");
    box->gameObject()->SetLayer(plant);
    // This box stands in front of the plant, with its near face at 2.5, so an unmasked ray would
    // stop here first.
    BoxAt("zombie", {3.0f, 0.0f}, {1.0f, 1.0f}, zombie);

    const RaycastHit2D hit =
        Physics2D::Raycast({}, Vector2::right(), 10.0f, LayerMask::GetMask({"Plant"}));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 4.5f, kTolerance);
    // A collider the ray starts in counts only on the mask, too.
    EXPECT_EQ(
        Physics2D::Raycast({3.0f, 0.0f}, Vector2::right(), 10.0f, LayerMask::GetMask({"Plant"}))
            .collider,
        box);
}

TEST_F(RaycastTest, SeesNothingInAnEmptyWorld) {
    // No frame runs between these calls and the ray, so destroyed objects must be out of its reach
    // at once.
    engine::Object::Destroy(box->gameObject());
    engine::Object::Destroy(circle->gameObject());
    engine::Object::Destroy(diamond->gameObject());
    EXPECT_FALSE(Physics2D::Raycast({}, Vector2::right()));
}

}  // namespace
