/*
 * Checks the circle query that fills a caller's vector in no promised order against the ordered
 * OverlapCircleAll, and against results worked out by hand. The fixture sets five colliders in and
 * around a circle of radius 2 at the origin; tests then query them as placed, after changes with
 * no step in between, and through an id filter. Comparisons ignore order throughout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Collider2D;
using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::BoxAt;
using lawnkeep::testing::CircleAt;
using lawnkeep::testing::Place;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

const int kZombie = LayerMask::NameToLayer("Zombie");
const int kPlant = LayerMask::NameToLayer("Plant");

std::vector<Collider2D*> Unordered(Vector2 center, float radius,
                                   LayerMask mask = LayerMask::Everything()) {
    std::vector<Collider2D*> found;
    Physics2D::OverlapCircleAllUnordered(center, radius, found, mask);
    return found;
}

class UnorderedQueryTest : public lawnkeep::testing::WorldTest {
protected:
    // Near misses of a circle of radius 2 at the origin as well as hits: a box corner inside
    // the circle's bounds but outside it, a circle touching it, a turned box reaching in.
    void SetUp() override {
        WorldTest::SetUp();
        inside = CircleAt("inside", {0.5f, 0.5f}, 0.2f, kZombie);
        // Its left edge is at 3 - 1 = 2, exactly on the circle, and must count as a hit.
        touching = CircleAt("touching", {3.0f, 0.0f}, 1.0f, kPlant);
        // The nearest corner is (1.5, 1.5), about 2.12 from the origin: within the circle's
        // bounding square but past its radius.
        cornerMiss = BoxAt("cornerMiss", {2.0f, 2.0f}, {1.0f, 1.0f});
        // Half the diagonal is about 0.35, so the turned corner reaches in to about x = 1.85.
        turnedIn = AddBox(Place("turnedIn", {{2.2f, 0.0f}, 45.0f}, kZombie), {0.5f, 0.5f});
        far = CircleAt("far", {8.0f, 0.0f}, 0.5f, kZombie);
    }

    Collider2D* inside = nullptr;
    Collider2D* touching = nullptr;
    Collider2D* cornerMiss = nullptr;
    Collider2D* turnedIn = nullptr;
    Collider2D* far = nullptr;
};

TEST_F(UnorderedQueryTest, FindsWhatTheOrderedQueryFinds) {
    const struct {
        Vector2 center;
        float radius;
        LayerMask mask;
    } queries[] = {
        {{0.0f, 0.0f}, 2.0f, LayerMask::Everything()},
        {{0.0f, 0.0f}, 2.0f, LayerMask::GetMask({"Zombie"})},
        {{0.0f, 0.0f}, 2.0f, LayerMask()},
        {{6.0f, 0.0f}, 2.5f, LayerMask::Everything()},
        {{0.0f, 0.0f}, 20.0f, LayerMask::GetMask({"Plant", "Zombie"})},
        {{-9.0f, 0.0f}, 1.0f, LayerMask::Everything()},
    };
    for (const auto& q : queries) {
        EXPECT_THAT(
            Unordered(q.center, q.radius, q.mask),
            UnorderedElementsAreArray(Physics2D::OverlapCircleAll(q.center, q.radius, q.mask)));
    }
    // Names the expected hits outright, since the comparison above would also pass if both queries
    // made the same mistake.
    EXPECT_THAT(Unordered({}, 2.0f), UnorderedElementsAre(inside, touching, turnedIn));
}

// far moves to about 1.41 from the origin and touching joins the zombie layer, so both must
// appear. The two hidden colliders are zombies within reach and must not.
TEST_F(UnorderedQueryTest, SeesMovesHiddenCollidersAndNewLayersAtOnce) {
    far->transform()->SetPosition({1.0f, -1.0f});
    inside->SetEnabled(false);
    turnedIn->gameObject()->SetActive(false);
    touching->gameObject()->SetLayer(kZombie);

    EXPECT_THAT(Unordered({}, 2.0f, LayerMask::GetMask({"Zombie"})),
                UnorderedElementsAre(touching, far));
}

TEST_F(UnorderedQueryTest, LeavesOutWhatTheFilterRefusesByInstanceId) {
    // far lies outside the circle, so either entry would show up if the query appended instead of
    // replacing.
    std::vector<Collider2D*> found = {far, far};  // what an earlier query left in it
    const int64_t refused = inside->GetInstanceID();
    Physics2D::OverlapCircleAllUnordered({}, 2.0f, found, LayerMask::Everything(),
                                         [refused](int64_t id) { return id != refused; });
    EXPECT_THAT(found, UnorderedElementsAre(touching, turnedIn));

    // Refusing every id must also empty the vector, which still holds two hits from the call
    // before.
    Physics2D::OverlapCircleAllUnordered({}, 2.0f, found, LayerMask::Everything(),
                                         [](int64_t /*id*/) { return false; });
    EXPECT_THAT(found, IsEmpty());
}

}  // namespace
