/*
 * Checks which object TapTargetAt picks for a point in the world. Tests build objects from a
 * circle collider and an optional picture on a child, stack them at the origin or move them away,
 * and compare the returned pointer. The collider decides whether an object is hit, and the sorting
 * order of its visible picture decides between several hits.
 */
#include "app/TapTarget.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::GameObject;
using lawnkeep::TapTargetAt;

class TapTargetTest : public lawnkeep::testing::WorldTest {
protected:
    // A tappable object at the origin; its picture sits on a child, as characters' parts do.
    static GameObject* Tappable(const char* name, int pictureOrder) {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<engine::CircleCollider2D>()->SetRadius(0.5f);
        // A negative order leaves the object without a picture, yet its collider can still be hit.
        if (pictureOrder >= 0) {
            GameObject* picture = GameObject::Create("picture", object->transform());
            picture->AddComponent<engine::SpriteRenderer>()->SetSortingOrder(pictureOrder);
        }
        return object;
    }
};

struct StackCase {
    const char* name;
    int olderOrder;  // -1: no picture
    int newerOrder;
    bool olderWins;
};

class TapStackTest : public TapTargetTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(TapStackTest, TheTapGoesToWhatIsDrawnOnTop) {
    // Creation order matters: when neither object has a picture, the newer one is expected to win.
    GameObject* older = Tappable("older", GetParam().olderOrder);
    GameObject* newer = Tappable("newer", GetParam().newerOrder);
    // The point lies about 0.14 from the origin, inside both circles of radius 0.5, so both
    // objects are candidates.
    EXPECT_EQ(TapTargetAt({0.1f, 0.1f}), GetParam().olderWins ? older : newer);
}

INSTANTIATE_TEST_SUITE_P(Stacks, TapStackTest,
                         ::testing::Values(StackCase{"OlderDrawnAbove", 5, 0, true},
                                           StackCase{"NewerDrawnAbove", 0, 5, false},
                                           StackCase{"OnlyTheOlderIsDrawn", 0, -1, true},
                                           StackCase{"NeitherIsDrawn", -1, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TapTargetTest, NothingUnderThePointIsNoTarget) {
    // The centre is about 7.07 away from the tapped point, well outside the 0.5 radius.
    Tappable("far", 0)->transform()->SetPosition({5.0f, 5.0f});
    EXPECT_EQ(TapTargetAt({0.0f, 0.0f}), nullptr);
}

TEST_F(TapTargetTest, AHiddenPictureDoesNotWinTheTap) {
    GameObject* older = Tappable("older", 5);
    GameObject* newer = Tappable("newer", 0);
    // Order 5 against 0 would give the older object the tap, as in OlderDrawnAbove. Only its
    // picture is switched off; the object and its collider stay active, so it loses on drawing
    // alone.
    older->transform()->GetChild(0)->gameObject()->SetActive(false);
    EXPECT_EQ(TapTargetAt({0.0f, 0.0f}), newer);
}

}  // namespace
