/*
 * Checks box, circle and point queries against a single collider, right at the limits where shapes
 * start or stop meeting. Each case describes a body and a query; Build() turns the body into an
 * object with a collider, RunQuery() picks the matching Physics2D call, and the test compares the
 * list that comes back. The cases cover touching faces and corners, rounding far from the origin,
 * and how turning, scaling and mirroring an object carry over to its collider. A last test does
 * the same for a collider under a parent that moves.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Collider2D;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::AddCircle;
using lawnkeep::testing::Place;
using lawnkeep::testing::Pose;

// Bodies use Box or Circle only; Point is for queries, and Build() makes a circle of anything that
// is not a Box.
enum class Shape { Box, Circle, Point };

struct Body {
    Shape shape;
    // Size and offset below are in the object's own space, so this pose turns and scales them.
    Pose pose;
    Vector2 size;  // a box's size, or a circle's radius in x
    Vector2 offset;
};

struct Query {
    Shape shape;
    Vector2 at;
    Vector2 size;  // a box's size, or a circle's radius in x
    // In degrees, and read only for box queries.
    float angle = 0.0f;
};

struct OverlapCase {
    const char* name;
    Body body;
    Query query;
    bool overlaps;
};

std::ostream& operator<<(std::ostream& out, const OverlapCase& c) {
    return out << c.name;
}

// For a circle only size.x counts, as the radius; size.y is ignored.
Collider2D* Build(const Body& body) {
    engine::GameObject* object = Place("body", body.pose);
    if (body.shape == Shape::Box) {
        return AddBox(object, body.size, body.offset);
    }
    return AddCircle(object, body.size.x, body.offset);
}

// Point leaves the switch and is answered by the last return, so every path returns a list. Having
// no default lets the compiler warn when a new Shape is not handled.
std::vector<Collider2D*> RunQuery(const Query& query) {
    switch (query.shape) {
        case Shape::Box:
            return Physics2D::OverlapBoxAll(query.at, query.size, query.angle);
        case Shape::Circle:
            return Physics2D::OverlapCircleAll(query.at, query.size.x);
        case Shape::Point:
            break;
    }
    return Physics2D::OverlapPointAll(query.at);
}

class OverlapTest : public lawnkeep::testing::WorldTest,
                    public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapTest, FindsTheColliderExactlyWhenTheShapesMeet) {
    const OverlapCase& c = GetParam();
    Collider2D* collider = Build(c.body);
    const std::vector<Collider2D*> found = RunQuery(c.query);
    if (c.overlaps) {
        EXPECT_EQ(found, std::vector<Collider2D*>{collider});
    } else {
        EXPECT_TRUE(found.empty());
    }
}

// As a box its faces lie 0.5 from the centre and its corners 0.707. Turned 45 degrees it therefore
// reaches a circle whose near side is at 0.55, which it misses unturned, but gives up the point
// (0.45, 0.45), which lies 0.636 out along a diagonal where the turned face stands at 0.5.
const Vector2 kUnit{1.0f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Boundaries, OverlapTest,
    ::testing::Values(
        OverlapCase{"CircleTouchingBoxFace",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Circle, {1.0f, 0.0f}, {0.5f, 0.0f}},
                    true},
        OverlapCase{"CircleJustOffBoxFace",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Circle, {1.001f, 0.0f}, {0.5f, 0.0f}},
                    false},
        // The corner is 0.4243 from the circle's centre.
        OverlapCase{"CircleShortOfBoxCorner",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Circle, {0.8f, 0.8f}, {0.42f, 0.0f}},
                    false},
        OverlapCase{"CircleOverBoxCorner",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Circle, {0.8f, 0.8f}, {0.43f, 0.0f}},
                    true},
        OverlapCase{"BoxTouchingBoxFace",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Box, {1.0f, 0.0f}, kUnit},
                    true},
        OverlapCase{"BoxTouchingBoxCorner",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Box, {1.0f, 1.0f}, kUnit},
                    true},
        OverlapCase{"BoxJustOffBoxFace",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Box, {1.001f, 0.0f}, kUnit},
                    false},
        // Float noise at x = 10 is larger than Box2D's own overlap threshold.
        OverlapCase{"BoxTouchingBoxFarFromOrigin",
                    {Shape::Box, {{10.3f, 4.7f}}, {0.7f, 1.1f}, {}},
                    {Shape::Box, {11.1f, 4.7f}, {0.9f, 1.0f}},
                    true},
        // Turned boxes meeting face to face, where float noise reads them 1.9e-6 apart.
        OverlapCase{"RotatedBoxesTouchingFarFromOrigin",
                    {Shape::Box, {{11.35f, 0.85f}, 50.0f}, kUnit, {}},
                    {Shape::Box, {11.9927874f, 1.61604452f}, kUnit, 50.0f},
                    true},
        OverlapCase{"CircleTouchingCircle",
                    {Shape::Circle, {}, {0.5f, 0.0f}, {}},
                    {Shape::Circle, {0.75f, 0.0f}, {0.25f, 0.0f}},
                    true},
        OverlapCase{
            "PointOnBoxEdge", {Shape::Box, {}, kUnit, {}}, {Shape::Point, {0.5f, 0.2f}, {}}, true},
        OverlapCase{"PointOutsideCircle",
                    {Shape::Circle, {}, {0.5f, 0.0f}, {}},
                    {Shape::Point, {0.36f, 0.36f}, {}},
                    false},
        // Turned 45 degrees, the box's corner reaches x = 0.707.
        OverlapCase{"RotatedBoxReachesWithItsCorner",
                    {Shape::Box, {{}, 45.0f}, kUnit, {}},
                    {Shape::Circle, {0.65f, 0.0f}, {0.1f, 0.0f}},
                    true},
        OverlapCase{"UnrotatedBoxDoesNotReach",
                    {Shape::Box, {}, kUnit, {}},
                    {Shape::Circle, {0.65f, 0.0f}, {0.1f, 0.0f}},
                    false},
        OverlapCase{"RotatedBoxMissesWhereTheUnrotatedOneCovers",
                    {Shape::Box, {{}, 45.0f}, kUnit, {}},
                    {Shape::Point, {0.45f, 0.45f}, {}},
                    false},
        OverlapCase{"RotatedQueryBoxReaches",
                    {Shape::Circle, {{0.65f, 0.0f}}, {0.05f, 0.0f}, {}},
                    {Shape::Box, {}, kUnit, 45.0f},
                    true},
        OverlapCase{"UnrotatedQueryBoxDoesNotReach",
                    {Shape::Circle, {{0.65f, 0.0f}}, {0.05f, 0.0f}, {}},
                    {Shape::Box, {}, kUnit, 0.0f},
                    false},
        OverlapCase{"BoxScaledWider",
                    {Shape::Box, {{}, 0.0f, {2.0f, 1.0f}}, kUnit, {}},
                    {Shape::Point, {0.95f, 0.0f}, {}},
                    true},
        OverlapCase{"BoxScaledFlatter",
                    {Shape::Box, {{}, 0.0f, {1.0f, 0.5f}}, kUnit, {}},
                    {Shape::Point, {0.0f, 0.3f}, {}},
                    false},
        OverlapCase{"CircleScaledByItsLargerAxis",
                    {Shape::Circle, {{}, 0.0f, {1.0f, 3.0f}}, {0.5f, 0.0f}, {}},
                    {Shape::Point, {1.4f, 0.0f}, {}},
                    true},
        OverlapCase{"OffsetScalesWithTheObject",
                    {Shape::Circle, {{}, 0.0f, {2.0f, 2.0f}}, {0.25f, 0.0f}, {1.0f, 0.0f}},
                    {Shape::Point, {2.4f, 0.0f}, {}},
                    true},
        OverlapCase{"MirroredObjectMirrorsItsOffset",
                    {Shape::Box, {{}, 0.0f, {-1.0f, 1.0f}}, {0.5f, 0.5f}, {1.0f, 0.0f}},
                    {Shape::Point, {-1.0f, 0.0f}, {}},
                    true},
        OverlapCase{"MirroredObjectLeavesTheUnmirroredSide",
                    {Shape::Box, {{}, 0.0f, {-1.0f, 1.0f}}, {0.5f, 0.5f}, {1.0f, 0.0f}},
                    {Shape::Point, {1.0f, 0.0f}, {}},
                    false},
        OverlapCase{"OffsetTurnsWithTheObject",
                    {Shape::Circle, {{}, 90.0f}, {0.2f, 0.0f}, {1.0f, 0.0f}},
                    {Shape::Point, {0.0f, 1.0f}, {}},
                    true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

class ChildColliderTest : public lawnkeep::testing::WorldTest {};

TEST_F(ChildColliderTest, FollowsTheParentsPositionRotationAndScale) {
    engine::GameObject* parent = Place("parent", {{5.0f, 0.0f}, 90.0f, {2.0f, 2.0f}});
    engine::GameObject* child = Place("child", {{1.0f, 0.0f}}, 0, parent->transform());
    Collider2D* collider = AddCircle(child, 0.5f);

    // Local (1, 0) turned 90 degrees and doubled: (5, 2); the radius doubles to 1.
    EXPECT_EQ(Physics2D::OverlapPoint({5.0f, 2.9f}), collider);
    // The child would stand here if only the parent's position counted; from the real centre the
    // point is 2.24 away, beyond the radius of 1.
    EXPECT_EQ(Physics2D::OverlapPoint({6.0f, 0.0f}), nullptr);

    // Only the parent moves, and no frame runs before the query. The circle's centre goes to (-5,
    // 2), so its top at y = 3 still covers the probe at 2.9.
    parent->transform()->SetLocalPosition({-5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({-5.0f, 2.9f}), collider);
}

}  // namespace
