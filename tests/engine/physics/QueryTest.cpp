/*
 * Tests what physics queries return: which colliders, in what order, and how soon a change shows.
 * Lists come oldest collider first, single overlap queries give the oldest match, and a tap gives
 * the newest. Other tests hide, destroy, move, resize or change the layer of a collider and query
 * at once, mostly without running a frame, since a query must bring the world up to date by
 * itself. Parameterised suites repeat one sequence over several masks, ways of hiding and kinds of
 * change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Collider2D;
using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::testing::BoxAt;
using lawnkeep::testing::CircleAt;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Both numbers are looked up during static initialisation, before any test has set up its world,
// so layer names must resolve without one.
const int kZombie = LayerMask::NameToLayer("Zombie");
const int kPlant = LayerMask::NameToLayer("Plant");

class QueryTest : public lawnkeep::testing::WorldTest {};

TEST_F(QueryTest, ResultsComeInCreationOrderWhereverTheCollidersStand) {
    // Spread so that the tree's own order differs from the creation order.
    Collider2D* a = CircleAt("a", {3.0f, 3.0f});
    Collider2D* b = CircleAt("b", {-3.0f, -3.0f});
    Collider2D* c = BoxAt("c", {0.0f, 0.0f});
    Collider2D* d = CircleAt("d", {3.0f, -3.0f});
    Collider2D* e = BoxAt("e", {-3.0f, 3.0f});

    // The four outer centres are 4.24 from the origin, within the radius of 5.
    EXPECT_THAT(Physics2D::OverlapCircleAll({0.0f, 0.0f}, 5.0f), ElementsAre(a, b, c, d, e));
    EXPECT_THAT(Physics2D::OverlapBoxAll({0.0f, 0.0f}, {8.0f, 8.0f}, 0.0f),
                ElementsAre(a, b, c, d, e));
    // The single-result form gives the oldest match, not the nearest: c stands right at the
    // query's centre, yet a is returned.
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 5.0f), a);
    EXPECT_EQ(Physics2D::OverlapBox({0.0f, 0.0f}, {8.0f, 8.0f}, 0.0f), a);

    std::vector<Collider2D*> buffer = {e, e};  // what an earlier query left in it
    // The list is replaced, not added to; otherwise the two stale entries would still lead it.
    Physics2D::OverlapCircleAll({0.0f, 0.0f}, 5.0f, buffer);
    EXPECT_THAT(buffer, ElementsAre(a, b, c, d, e));
    Physics2D::OverlapBoxAll({0.0f, 0.0f}, {8.0f, 8.0f}, 0.0f, buffer);
    EXPECT_THAT(buffer, ElementsAre(a, b, c, d, e));
    // Finding nothing must also empty the list, or the caller would take the previous results for
    // new ones.
    Physics2D::OverlapCircleAll({20.0f, 0.0f}, 1.0f, buffer);
    EXPECT_THAT(buffer, IsEmpty());
}

TEST_F(QueryTest, ManyResultsComeInCreationOrderToo) {
    // A few results and more than a few, placed so that the tree's order is scrambled.
    std::vector<Collider2D*> made;
    // 37 and 60 share no factor, so the sixty circles take sixty different columns in jumbled
    // order: i = 0, 1, 2 land in columns 0, 37 and 14, at x = -6, 1.4 and -3.2. Columns are 0.2
    // apart and the radius is 0.05, so no two circles overlap.
    for (int i = 0; i < 60; ++i) {
        const float x = static_cast<float>((i * 37) % 60) * 0.2f - 6.0f;
        made.push_back(
            CircleAt("c" + std::to_string(i), {x, static_cast<float>(i % 7) - 3.0f}, 0.05f));
    }
    std::vector<Collider2D*> left;
    for (Collider2D* collider : made) {
        // -3.5 is the right edge of the box query below. Columns 0 to 12 lie left of it, the last
        // at -3.6; the next circle, at -3.4, begins at -3.45 and stays clear of the box, so
        // centres alone decide who is expected.
        if (collider->transform()->position().x < -3.5f) {
            left.push_back(collider);
        }
    }
    // Keeps this the short result, 13 circles, beside the full sixty of the other query, so that
    // ordering is tested on both sizes.
    ASSERT_LT(left.size(), 20u);
    EXPECT_THAT(Physics2D::OverlapCircleAll({0.0f, 0.0f}, 20.0f), ElementsAreArray(made));
    EXPECT_THAT(Physics2D::OverlapBoxAll({-5.0f, 0.0f}, {3.0f, 20.0f}, 0.0f),
                ElementsAreArray(left));
}

struct MaskCase {
    const char* name;
    LayerMask mask;
    // Must be ascending: results come in creation order and whole lists are compared.
    std::vector<int> expected;  // indices into zombie, plant, other
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) {
    return out << c.name;
}

class LayerMaskQueryTest : public lawnkeep::testing::WorldTest,
                           public ::testing::WithParamInterface<MaskCase> {};

// All three circles stand on the same spot, so the mask alone decides which are found.
TEST_P(LayerMaskQueryTest, KeepsOnlyCollidersOnTheMasksLayers) {
    // A braced list is evaluated from left to right, so the creation order is zombie, plant,
    // other, as the expected indices assume.
    const std::array<Collider2D*, 3> colliders = {CircleAt("zombie", {}, 0.5f, kZombie),
                                                  CircleAt("plant", {}, 0.5f, kPlant),
                                                  CircleAt("other", {}, 0.5f, 0)};
    std::vector<Collider2D*> expected;
    for (int index : GetParam().expected) {
        expected.push_back(colliders[static_cast<size_t>(index)]);
    }
    EXPECT_EQ(Physics2D::OverlapCircleAll({}, 1.0f, GetParam().mask), expected);
    EXPECT_EQ(Physics2D::OverlapPointAll({}, GetParam().mask), expected);
    EXPECT_EQ(Physics2D::OverlapBoxAll({}, {1.0f, 1.0f}, 30.0f, GetParam().mask), expected);
    std::vector<Collider2D*> buffer;
    Physics2D::OverlapCircleAll({}, 1.0f, buffer, GetParam().mask);
    EXPECT_EQ(buffer, expected);
    Physics2D::OverlapBoxAll({}, {1.0f, 1.0f}, 30.0f, buffer, GetParam().mask);
    EXPECT_EQ(buffer, expected);
    // The circles are all hit at the same distance, 4.5, and the tie goes to the oldest. A ray
    // that meets nothing has a null collider.
    EXPECT_EQ(Physics2D::Raycast({-5.0f, 0.0f}, Vector2::right(), 10.0f, GetParam().mask).collider,
              expected.empty() ? nullptr : expected.front());
}

// The order of names in a mask makes no difference, and an unknown name adds no layer, so that
// mask finds as little as the empty one.
INSTANTIATE_TEST_SUITE_P(
    Masks, LayerMaskQueryTest,
    ::testing::Values(MaskCase{"Zombie", LayerMask::GetMask({"Zombie"}), {0}},
                      MaskCase{"ZombieAndPlant", LayerMask::GetMask({"Plant", "Zombie"}), {0, 1}},
                      MaskCase{"Everything", LayerMask::Everything(), {0, 1, 2}},
                      MaskCase{"Nothing", LayerMask(), {}},
                      MaskCase{"UnknownName", LayerMask::GetMask({"NoSuchLayer"}), {}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

struct HideCase {
    const char* name;
    std::function<void(Collider2D*)> hide;
    std::function<void(Collider2D*)> show;  // empty when there is no way back
};

std::ostream& operator<<(std::ostream& out, const HideCase& c) {
    return out << c.name;
}

class HiddenColliderTest : public lawnkeep::testing::WorldTest,
                           public ::testing::WithParamInterface<HideCase> {};

// Queries follow the hiding directly, with no frame step between, so even a destroyed collider
// must be out before the sweep has run.
TEST_P(HiddenColliderTest, IsNeverReturnedUntilItIsBack) {
    GameObject* parent = GameObject::Create("parent");
    // The parent is there for the cases that hide the circle through it.
    Collider2D* hidden = lawnkeep::testing::AddCircle(
        lawnkeep::testing::Place("hidden", {{0.0f, 0.0f}}, 0, parent->transform()), 0.5f);
    Collider2D* visible = CircleAt("visible", {0.2f, 0.0f});

    GetParam().hide(hidden);
    EXPECT_THAT(Physics2D::OverlapCircleAll({}, 1.0f), ElementsAre(visible));
    // Only the hidden circle covers this point: it spans -0.5 to 0.5 in x, the visible one -0.3 to
    // 0.7. For the same reason the ray below would hit the hidden one first if it were still
    // there.
    EXPECT_EQ(Physics2D::OverlapPoint({-0.4f, 0.0f}), nullptr);
    EXPECT_EQ(Physics2D::Raycast({-5.0f, 0.0f}, Vector2::right()).collider, visible);

    // An empty std::function tests false, which skips this part for the destroyed cases.
    if (GetParam().show) {
        GetParam().show(hidden);
        // A collider that returns takes its old place ahead of the visible one: order goes by
        // creation, not by when it last joined the world.
        EXPECT_THAT(Physics2D::OverlapCircleAll({}, 1.0f), ElementsAre(hidden, visible));
    }
}

// The first three ways can be undone; the three that destroy something pass an empty function for
// the way back.
INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenColliderTest,
    ::testing::Values(
        HideCase{"DisabledCollider", [](Collider2D* c) { c->SetEnabled(false); },
                 [](Collider2D* c) { c->SetEnabled(true); }},
        HideCase{"InactiveObject", [](Collider2D* c) { c->gameObject()->SetActive(false); },
                 [](Collider2D* c) { c->gameObject()->SetActive(true); }},
        HideCase{"InactiveParent",
                 [](Collider2D* c) { c->transform()->parent()->gameObject()->SetActive(false); },
                 [](Collider2D* c) { c->transform()->parent()->gameObject()->SetActive(true); }},
        HideCase{
            "DestroyedObject", [](Collider2D* c) { engine::Object::Destroy(c->gameObject()); }, {}},
        HideCase{
            "DestroyedParent",
            [](Collider2D* c) { engine::Object::Destroy(c->transform()->parent()->gameObject()); },
            {}},
        HideCase{"DestroyedComponent", [](Collider2D* c) { engine::Object::Destroy(c); }, {}}),
    [](const ::testing::TestParamInfo<HideCase>& info) { return info.param.name; });

TEST_F(QueryTest, DestroyedObjectStaysOutAfterTheSweep) {
    Collider2D* doomed = CircleAt("doomed", {});
    engine::Object::Destroy(doomed->gameObject());
    // Runs the sweep that clears away destroyed objects; the doomed pointer must not be used from
    // here on.
    FrameLoop::Step();
    Collider2D* fresh = CircleAt("fresh", {});
    EXPECT_THAT(Physics2D::OverlapCircleAll({}, 1.0f), ElementsAre(fresh));
}

// No frame runs between a change and its query, so each query must pick up the new pose or shape
// itself. The changes add up: the box is still turned when it is resized.
TEST_F(QueryTest, SeesAMoveOrResizeMadeJustBeforeIt) {
    engine::BoxCollider2D* box = BoxAt("box", {0.0f, 0.0f});
    engine::CircleCollider2D* circle = CircleAt("circle", {10.0f, 0.0f}, 0.5f);
    ASSERT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), box);

    box->transform()->SetPosition({4.0f, 0.0f, 0.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({4.0f, 0.0f}), box);

    box->transform()->SetRotation(45.0f);
    // Only the turn brings the box here: its corner now reaches 0.707 above the centre, where the
    // flat face stopped at 0.5.
    EXPECT_EQ(Physics2D::OverlapPoint({4.0f, 0.65f}), box);

    box->SetSize({4.0f, 4.0f});
    // The corner of the turned 4 by 4 box reaches 2.83; unturned it would stop at 2 and miss.
    EXPECT_EQ(Physics2D::OverlapPoint({4.0f, 2.5f}), box);

    circle->SetRadius(2.0f);
    // The circle now starts at x = 8, while the box's corner ends at 6.83, so only the circle can
    // answer.
    EXPECT_EQ(Physics2D::OverlapPoint({8.5f, 0.0f}), circle);

    circle->SetOffset({0.0f, 5.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({10.0f, 6.5f}), circle);
    // The circle is centred on (10, 5) with radius 2, so a ray going up from y = 0 meets its
    // underside at y = 3.
    EXPECT_FLOAT_EQ(Physics2D::Raycast({10.0f, 0.0f}, Vector2::up(), 10.0f).distance, 3.0f);
}

// A query reads the poses of its own layers only; what it leaves unread must still be read by
// the next query that looks there, however nothing changed in between.
struct OtherLayerCase {
    const char* name;
    std::function<void(Collider2D& zombie)> change;
    std::function<void(Collider2D& zombie)> expect;
};

std::ostream& operator<<(std::ostream& out, const OtherLayerCase& c) {
    return out << c.name;
}

class OtherLayerQueryTest : public lawnkeep::testing::WorldTest,
                            public ::testing::WithParamInterface<OtherLayerCase> {};

// The first query settles the zombie's pose, the change makes that out of date, and the two plant
// queries must not mark the world as current for zombies too. Only then does the case look for the
// zombie where it should now be.
TEST_P(OtherLayerQueryTest, LeavesNoMoveOnOtherLayersUnseen) {
    const LayerMask plants = LayerMask::GetMask({"Plant"});
    Collider2D* zombie = BoxAt("zombie", {}, Vector2::one(), kZombie);
    Collider2D* plant = BoxAt("plant", {5.0f, 0.0f}, Vector2::one(), kPlant);
    ASSERT_EQ(Physics2D::OverlapPoint({}, LayerMask::GetMask({"Zombie"})), zombie);
    GetParam().change(*zombie);
    ASSERT_EQ(Physics2D::OverlapPoint({5.0f, 0.0f}, plants), plant);
    // The ray runs from y = -1 to -0.1 and meets the plant's lower face at -0.5, far from the
    // zombie in every case.
    ASSERT_EQ(Physics2D::Raycast({5.0f, -1.0f}, Vector2::up(), 0.9f, plants).collider, plant);
    GetParam().expect(*zombie);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherLayerQueryTest,
    ::testing::Values(
        OtherLayerCase{"Moved",
                       [](Collider2D& z) {
                           z.transform()->SetPosition({2.0f, 0.0f, 0.0f});
                       },
                       [](Collider2D& z) {
                           const LayerMask zombies = LayerMask::GetMask({"Zombie"});
                           EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 0.0f}, zombies), &z);
                           // The old place must be empty as well, or the zombie would be found in
                           // both.
                           EXPECT_EQ(Physics2D::OverlapPoint({}, zombies), nullptr);
                       }},
        OtherLayerCase{"Resized",
                       [](Collider2D& z) {
                           // The cast holds because the test above makes its zombie with BoxAt().
                           static_cast<engine::BoxCollider2D&>(z).SetSize({4.0f, 4.0f});
                       },
                       [](Collider2D& z) {
                           // Inside the new half width of 2, outside the old one of 0.5.
                           EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0.0f},
                                                             LayerMask::GetMask({"Zombie"})),
                                     &z);
                       }},
        OtherLayerCase{"MovedThenOntoTheQueriedLayer",
                       [](Collider2D& z) {
                           z.transform()->SetPosition({2.0f, 0.0f, 0.0f});
                       },
                       [](Collider2D& z) {
                           const LayerMask plants = LayerMask::GetMask({"Plant"});
                           EXPECT_EQ(Physics2D::OverlapPoint({}, plants), nullptr);
                           // The zombie changes layer while its move may still be unread, so the
                           // move must go with it: plants find it at x = 2 and not at the origin.
                           z.gameObject()->SetLayer(kPlant);
                           EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 0.0f}, plants), &z);
                           EXPECT_EQ(Physics2D::OverlapPoint({}, plants), nullptr);
                       }},
        OtherLayerCase{"MovedAndCrossedByALongRay",
                       [](Collider2D& z) {
                           z.transform()->SetPosition({2.0f, 0.0f, 0.0f});
                       },
                       [](Collider2D& z) {
                           const engine::RaycastHit2D hit =
                               Physics2D::Raycast({2.0f, -5.0f}, Vector2::up(), 10.0f);
                           EXPECT_EQ(hit.collider, &z);
                           // From y = -5 up to the box's lower face at -0.5. The ray has no mask,
                           // so it looks on all layers at once.
                           EXPECT_FLOAT_EQ(hit.distance, 4.5f);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, BufferFormKeepsTheOldestMatchesAndSaysHowMany) {
    std::vector<Collider2D*> made;
    for (int i = 0; i < 5; ++i) {
        // Placed from right to left, x = 0.4 down to 0, so creation order is the reverse of the
        // order in space.
        made.push_back(CircleAt("c", {static_cast<float>(4 - i) * 0.1f, 0.0f}));
    }
    std::array<Collider2D*, 3> small{};
    // Five circles match, but the count is of those written, never more than the buffer holds; the
    // oldest are kept.
    EXPECT_EQ(Physics2D::OverlapCircle({}, 1.0f, small), 3);
    EXPECT_THAT(small, ElementsAre(made[0], made[1], made[2]));

    std::array<Collider2D*, 8> large{};
    EXPECT_EQ(Physics2D::OverlapCircle({}, 1.0f, large), 5);
    EXPECT_EQ(large[4], made[4]);
    // Slots past the count are left alone, so this one keeps the null it started with.
    EXPECT_EQ(large[5], nullptr);

    // An empty buffer is allowed and gives 0 even though there are matches.
    EXPECT_EQ(Physics2D::OverlapCircle({}, 1.0f, std::span<Collider2D*>()), 0);
    EXPECT_EQ(Physics2D::OverlapCircle({20.0f, 0.0f}, 1.0f, large), 0);
}

TEST_F(QueryTest, TapLandsOnTheNewestColliderUnderThePoint) {
    Collider2D* lawn = BoxAt("lawn", {}, {10.0f, 10.0f});
    Collider2D* sun = CircleAt("sun", {1.0f, 1.0f}, 0.5f);
    CircleAt("far", {4.0f, 4.0f}, 0.5f);

    // Lawn and sun both cover this point. A tap takes the newer one, the sun, while OverlapPoint()
    // takes the older, the lawn.
    EXPECT_EQ(Physics2D::TopmostColliderAt({1.0f, 1.2f}), sun);
    EXPECT_EQ(Physics2D::OverlapPoint({1.0f, 1.2f}), lawn);
    EXPECT_EQ(Physics2D::TopmostColliderAt({-2.0f, 0.0f}), lawn);
    EXPECT_EQ(Physics2D::TopmostColliderAt({1.0f, 1.2f}, LayerMask::GetMask({"Zombie"})), nullptr);
    EXPECT_EQ(Physics2D::TopmostColliderAt({30.0f, 0.0f}), nullptr);
}

TEST_F(QueryTest, TriggersAreFoundLikeAnyCollider) {
    Collider2D* bullet = CircleAt("bullet", {}, 0.1f);
    bullet->SetIsTrigger(true);
    EXPECT_EQ(Physics2D::OverlapCircle({}, 1.0f), bullet);
}

TEST_F(QueryTest, TemplatesStayOutUntilTheyAreInstantiated) {
    // The false keeps this scene's objects out of the physics world, though their colliders are
    // complete.
    engine::Scene templates("templates", false);
    GameObject* prefab = GameObject::Create(templates, "zombie");
    lawnkeep::testing::AddBox(prefab, {1.0f, 1.0f});
    EXPECT_THAT(Physics2D::OverlapCircleAll({}, 1.0f), IsEmpty());

    GameObject* copy = engine::Object::Instantiate(*prefab, engine::Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_THAT(Physics2D::OverlapCircleAll({2.0f, 0.0f}, 0.1f),
                ElementsAre(copy->GetComponent<Collider2D>()));
    // The template itself must still be out, and the copy's box starts at x = 1.5, beyond this
    // small circle.
    EXPECT_THAT(Physics2D::OverlapCircleAll({}, 0.1f), IsEmpty());
}

// Whether a layer holds anything follows every way a collider comes, goes or changes layer,
// with no other query in between to bring the world up to date.
TEST_F(QueryTest, AnyOnTellsWhetherALayerHoldsAColliderNow) {
    const LayerMask plants = LayerMask::GetMask({"Plant"});
    EXPECT_FALSE(Physics2D::AnyOn(plants)) << "an empty world";
    Collider2D* collider = CircleAt("walker", {}, 0.5f, kZombie);
    EXPECT_FALSE(Physics2D::AnyOn(plants));
    EXPECT_TRUE(Physics2D::AnyOn(LayerMask::GetMask({"Zombie"})));
    EXPECT_TRUE(Physics2D::AnyOn(LayerMask::Everything()));
    // An empty mask names no layer, so it is false even while the world holds a collider.
    EXPECT_FALSE(Physics2D::AnyOn(LayerMask()));

    collider->gameObject()->SetLayer(kPlant);
    EXPECT_TRUE(Physics2D::AnyOn(plants)) << "moved onto the layer";
    collider->SetEnabled(false);
    EXPECT_FALSE(Physics2D::AnyOn(plants)) << "switched off";
    // Switched on again before the object goes inactive, so that the next false has a single
    // cause.
    collider->SetEnabled(true);
    collider->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics2D::AnyOn(plants)) << "on an inactive object";
    collider->gameObject()->SetActive(true);
    EXPECT_TRUE(Physics2D::AnyOn(plants));
    collider->gameObject()->SetLayer(kZombie);
    EXPECT_FALSE(Physics2D::AnyOn(plants)) << "moved off the layer";
}

}  // namespace
