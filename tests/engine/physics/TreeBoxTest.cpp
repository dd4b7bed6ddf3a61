#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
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

// Walkers, one a lane, whose tree no query walks for many frames (only the plants are
// searched); at the end one of them jumps out of its box, still unsearched, and then leaves,
// comes back, changes layer or gives its place to a newcomer. The first query of their tree
// finds each where it stands now, up to its edges, and no other.
struct UnsearchedCase {
    const char* name;
    // Jumps the walker out of its box and searches only the plants.
    using Jump = std::function<void(Collider2D* walker)>;
    std::function<void(std::vector<Collider2D*>& walkers, const Jump& jump)> atTheEnd;
};

TEST_F(TreeBoxTest, WalkersMovedWhileTheirTreeWasUnsearchedAreFoundWhereTheyAreNow) {
    const int zombie = LayerMask::NameToLayer("Zombie");
    const std::vector<UnsearchedCase> cases = {
        {"nothing else happens", [](std::vector<Collider2D*>&, const UnsearchedCase::Jump&) {}},
        {"one is switched off",
         [](std::vector<Collider2D*>& walkers, const UnsearchedCase::Jump& jump) {
             jump(walkers[2]);
             walkers[2]->gameObject()->SetActive(false);
         }},
        {"one is switched off and on again",
         [](std::vector<Collider2D*>& walkers, const UnsearchedCase::Jump& jump) {
             jump(walkers[2]);
             walkers[2]->gameObject()->SetActive(false);
             walkers[2]->gameObject()->SetActive(true);
         }},
        {"one changes layer",
         [](std::vector<Collider2D*>& walkers, const UnsearchedCase::Jump& jump) {
             jump(walkers[3]);
             walkers[3]->gameObject()->SetLayer(LayerMask::NameToLayer("CharmZombie"));
         }},
        {"one leaves and a newcomer takes its place",
         [zombie](std::vector<Collider2D*>& walkers, const UnsearchedCase::Jump& jump) {
             jump(walkers[1]);
             walkers[1]->gameObject()->SetActive(false);
             walkers.push_back(CircleAt("newcomer", {4.0f, 13.0f}, kRadius, zombie));
             jump(walkers.back());
         }},
    };
    for (const UnsearchedCase& unsearched : cases) {
        SCOPED_TRACE(unsearched.name);
        engine::FrameLoop::Reset();
        const LayerMask plants = LayerMask::GetMask({"Plant"});
        CircleAt("plant", {0.0f, -5.0f}, kRadius, LayerMask::NameToLayer("Plant"));
        // The layer changed to holds a tree deep enough for boxes above its leaves, all of
        // them far to the right of where the walkers start.
        for (int i = 0; i < 40; ++i) {
            CircleAt("charmed",
                     {20.0f + 2.0f * static_cast<float>(i % 8), 2.0f * static_cast<float>(i / 8)},
                     kRadius, LayerMask::NameToLayer("CharmZombie"));
        }
        std::vector<Collider2D*> walkers;
        for (int i = 0; i < 6; ++i) {
            walkers.push_back(CircleAt("walker",
                                       {2.0f * static_cast<float>(i), 2.0f * static_cast<float>(i)},
                                       kRadius, zombie));
        }
        ASSERT_EQ(Physics2D::OverlapPoint({}, LayerMask::GetMask({"Zombie"})), walkers[0]);
        for (int frame = 0; frame < 150; ++frame) {
            for (size_t i = 0; i < walkers.size(); ++i) {
                // From a walker's pace to a bullet's.
                walkers[i]->transform()->Translate({-0.005f * static_cast<float>(i * i + 1), 0, 0});
            }
            ASSERT_NE(Physics2D::OverlapPoint({0.0f, -5.0f}, plants), nullptr);
        }
        unsearched.atTheEnd(walkers, [&](Collider2D* walker) {
            walker->transform()->Translate({3.0f, 0.0f, 0.0f});
            ASSERT_NE(Physics2D::OverlapPoint({0.0f, -5.0f}, plants), nullptr);
        });
        for (Collider2D* walker : walkers) {
            const Vector2 at(walker->transform()->position());
            const bool present = walker->gameObject()->activeInHierarchy();
            const LayerMask own(1u << walker->gameObject()->layer());
            const LayerMask others(~own.value);
            for (const Vector2 direction : {Vector2::right(), Vector2::left(), Vector2::up()}) {
                EXPECT_EQ(Physics2D::OverlapPoint(at + direction * kJustInside, own),
                          present ? walker : nullptr)
                    << walker->gameObject()->name();
                EXPECT_EQ(Physics2D::OverlapPoint(at + direction * kJustOutside, own), nullptr);
                EXPECT_EQ(Physics2D::OverlapPoint(at + direction * kJustInside, others), nullptr);
            }
            EXPECT_EQ(
                Physics2D::Raycast(at + Vector2{0.0f, 0.8f}, Vector2::down(), 1.6f, own).collider,
                present ? walker : nullptr);
        }
    }
}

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
