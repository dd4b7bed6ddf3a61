#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>

#include "engine/physics/ColliderShape.h"

// The exact test in closed form must answer as the general distance algorithm does (distance
// within the contact tolerance), for every pair of circles and turned boxes, touching edges and
// corners included.
namespace {

using engine::ColliderShape;
using engine::Vector2;

// The general algorithm over the same shapes.
bool ByDistance(const ColliderShape& a, const ColliderShape& b) {
    struct Placed {
        b2CircleShape circle;
        b2PolygonShape box;
        b2Transform transform;
        const b2Shape* shape = nullptr;
        explicit Placed(const ColliderShape& s) {
            transform.p = {s.center.x, s.center.y};
            transform.q.c = s.axis.x;
            transform.q.s = s.axis.y;
            if (s.kind == ColliderShape::Kind::Circle) {
                circle.m_radius = s.radius;
                shape = &circle;
            } else {
                box.SetAsBox(s.halfExtents.x, s.halfExtents.y);
                box.m_radius = 0.0f;
                shape = &box;
            }
        }
    } placedA(a), placedB(b);
    b2DistanceInput input;
    input.proxyA.Set(placedA.shape, 0);
    input.proxyB.Set(placedB.shape, 0);
    input.transformA = placedA.transform;
    input.transformB = placedB.transform;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance <= ColliderShape::kContactTolerance;
}

struct PairCase {
    const char* name;
    ColliderShape a;
    ColliderShape b;
    bool overlaps;
};

std::ostream& operator<<(std::ostream& out, const PairCase& c) {
    return out << c.name;
}

class ShapePairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(ShapePairTest, AnswersAsTheDistanceDoesBothWaysRound) {
    const PairCase& c = GetParam();
    ASSERT_EQ(ByDistance(c.a, c.b), c.overlaps) << "the case itself is wrong";
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps);
}

const float kGapInside = ColliderShape::kContactTolerance * 0.5f;
const float kGapOutside = ColliderShape::kContactTolerance * 4.0f;
// Half the diagonal of a unit box.
const float kHalfDiagonal = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(
    Pairs, ShapePairTest,
    ::testing::Values(
        PairCase{"CirclesTouching", ColliderShape::Circle({0, 0}, 1),
                 ColliderShape::Circle({2, 0}, 1), true},
        PairCase{"CirclesWithinTolerance", ColliderShape::Circle({0, 0}, 1),
                 ColliderShape::Circle({2 + kGapInside, 0}, 1), true},
        PairCase{"CirclesApart", ColliderShape::Circle({0, 0}, 1),
                 ColliderShape::Circle({2 + kGapOutside, 0}, 1), false},
        PairCase{"CircleInsideBox", ColliderShape::Circle({0.1f, 0.1f}, 0.1f),
                 ColliderShape::Box({0, 0}, {2, 2}, 0), true},
        PairCase{"CircleTouchingBoxFace", ColliderShape::Circle({1.5f, 0}, 0.5f),
                 ColliderShape::Box({0, 0}, {2, 2}, 0), true},
        PairCase{"CircleNearBoxCornerButApart",
                 ColliderShape::Circle({1.0f + 0.4f, 1.0f + 0.4f}, 0.5f),
                 ColliderShape::Box({0, 0}, {2, 2}, 0), false},
        PairCase{"CircleTouchingTurnedBoxCorner",
                 ColliderShape::Circle({kHalfDiagonal + 0.25f, 0}, 0.25f),
                 ColliderShape::Box({0, 0}, {1, 1}, 45), true},
        PairCase{"CircleJustPastTurnedBoxCorner",
                 ColliderShape::Circle({kHalfDiagonal + 0.25f + kGapOutside, 0}, 0.25f),
                 ColliderShape::Box({0, 0}, {1, 1}, 45), false},
        PairCase{"BoxesTouchingFaces", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({1, 0.3f}, {1, 1}, 0), true},
        PairCase{"BoxesWithinTolerance", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({1 + kGapInside, 0}, {1, 1}, 0), true},
        PairCase{"BoxesApart", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({1 + kGapOutside, 0}, {1, 1}, 0), false},
        PairCase{"BoxesTouchingCorners", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({1, 1}, {1, 1}, 0), true},
        // Apart along the diagonal by more than the tolerance, though by less along each axis:
        // the edge normals alone would call it a touch.
        PairCase{"BoxCornersApartOnlyAlongTheDiagonal", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({1 + 0.8e-5f, 1 + 0.8e-5f}, {1, 1}, 0), false},
        PairCase{"TurnedBoxCornerOnAFace", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({0.5f + kHalfDiagonal, 0}, {1, 1}, 45), true},
        PairCase{"TurnedBoxCornerJustOffAFace", ColliderShape::Box({0, 0}, {1, 1}, 0),
                 ColliderShape::Box({0.5f + kHalfDiagonal + kGapOutside, 0}, {1, 1}, 45), false},
        PairCase{"TurnedBoxesCrossed", ColliderShape::Box({0, 0}, {4, 0.2f}, 30),
                 ColliderShape::Box({0, 0}, {4, 0.2f}, -60), true},
        PairCase{"BoxInsideBox", ColliderShape::Box({0, 0}, {4, 4}, 10),
                 ColliderShape::Box({0.2f, -0.1f}, {0.5f, 0.5f}, 70), true},
        PairCase{"TurnedBoxesTouchingFarFromOrigin", ColliderShape::Box({300, 200}, {1, 1}, 90),
                 ColliderShape::Box({301, 200}, {1, 1}, 0), true}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// Pairs thrown at random, all of them at a hair's breadth: gaps from a third of the tolerance to
// four times it, either side of touching, in every turn. Nearer than that the two ways round
// their sums differently.
TEST(ShapeOverlapTest, RandomPairsNearTouchingAnswerAsTheDistanceDoes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-8.0f, 8.0f);
    std::uniform_real_distribution<float> size(0.05f, 2.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto shape = [&](Vector2 at) {
        return unit(random) < 0.5f ? ColliderShape::Circle(at, size(random) * 0.5f)
                                   : ColliderShape::Box(at, {size(random), size(random)},
                                                        unit(random) < 0.3f ? 0.0f : angle(random));
    };
    int disagreements = 0;
    for (int i = 0; i < 20000; ++i) {
        const ColliderShape a = shape({place(random), place(random)});
        ColliderShape b = shape({place(random), place(random)});
        // Slide b along the line between centres to a random gap around touching.
        const Vector2 toward = (a.center - b.center).normalized();
        // Past the rounding of either way (a few millionths) to the tolerance's four times.
        const float gap = (unit(random) < 0.5f ? -1.0f : 1.0f) * (0.3f + unit(random) * 3.7f) *
                          ColliderShape::kContactTolerance;
        float low = 0.0f;
        float high = (a.center - b.center).magnitude() + 10.0f;
        const Vector2 start = b.center;
        for (int step = 0; step < 60; ++step) {
            const float mid = (low + high) * 0.5f;
            b.center = start + toward * mid;
            (ByDistance(a, b) ? high : low) = mid;
        }
        b.center = start + toward * (low - gap);
        const bool expected = ByDistance(a, b);
        if (a.Overlaps(b) != expected || b.Overlaps(a) != expected) {
            ++disagreements;
            ADD_FAILURE() << "pair " << i << ": expected " << expected << ", gap " << gap;
        }
        if (disagreements > 5) {
            return;
        }
    }
}

// Shapes that stand straight get their axis without a call, to the bit of what the call gives.
TEST(ShapeOverlapTest, AStraightBoxHasTheAxisTheTurnWouldGive) {
    for (const float degrees : {0.0f, -0.0f}) {
        const ColliderShape box = ColliderShape::Box({0, 0}, {1, 1}, degrees);
        const float radians = degrees * static_cast<float>(M_PI) / 180.0f;
        EXPECT_EQ(box.axis.x, std::cos(radians));
        EXPECT_EQ(std::signbit(box.axis.y), std::signbit(std::sin(radians)));
    }
}

}  // namespace
