/*
 * Checks how drawing order follows from a character's place on the lawn. Small characters of two
 * sprites are set up in the test world, sorted, and compared by the orders their sprites end up
 * with. A larger order is drawn in front, and a character's parts must stay together between those
 * of its neighbours.
 */
#include "app/DepthSorting.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::SpriteRenderer;

// A character: an animated root with a back part (order 0) and a front part (order 7).
struct Character {
    SpriteRenderer* back;
    SpriteRenderer* front;
};

class DepthSortingTest : public testing::WorldTest {
protected:
    static Character Make(float x, float y) {
        // The parts are children of the root, so moving the root moves both.
        GameObject* root = GameObject::Create("Zombie");
        root->transform()->SetPosition({x, y, 0.0f});
        root->AddComponent<engine::Animator>();
        Character c{};
        c.back = GameObject::Create("Back", root->transform())->AddComponent<SpriteRenderer>();
        c.front = GameObject::Create("Front", root->transform())->AddComponent<SpriteRenderer>();
        c.front->SetSortingOrder(7);
        return c;
    }
};

TEST_F(DepthSortingTest, LowerRowsAndThenFurtherLeftComeInFrontWithTheirPartsTogether) {
    Character upper = Make(0.0f, 0.7f);
    Character lower = Make(2.0f, -0.3f);
    Character ahead = Make(-1.0f, -0.3f);

    DepthSorting::SortAll();

    // Read together, the three checks form one chain: all of upper, then lower, then ahead. Row
    // decides first (0.7 is behind -0.3), then x within the row (-1 is in front of 2).
    EXPECT_LT(upper.back->sortingOrder(), upper.front->sortingOrder());
    EXPECT_LT(upper.front->sortingOrder(), lower.back->sortingOrder());
    EXPECT_LT(lower.front->sortingOrder(), ahead.back->sortingOrder());
}

TEST_F(DepthSortingTest, SortingAgainAfterAMoveKeepsEachPartsPlace) {
    Character walker = Make(3.0f, 0.2f);
    DepthSorting::SortAll();
    walker.back->transform()->parent()->SetPosition({-2.5f, 0.2f, 0.0f});

    DepthSorting::SortAll();
    // The second pass without a move shows that a part's own 0 or 7 is not added onto the previous
    // result.
    DepthSorting::SortAll();

    EXPECT_EQ(DepthSorting::OrderAt(-2.5f, 0.2f, 0), walker.back->sortingOrder());
    EXPECT_EQ(DepthSorting::OrderAt(-2.5f, 0.2f, 7), walker.front->sortingOrder());
}

TEST_F(DepthSortingTest, FarOffPlacesStillSortWithinTheLayer) {
    // Equality is allowed, since places beyond the sortable range may share its end value.
    EXPECT_LE(DepthSorting::OrderAt(100.0f, 100.0f, 0), DepthSorting::OrderAt(0.0f, 0.0f, 0));
    EXPECT_GE(DepthSorting::OrderAt(-100.0f, -100.0f, 9), DepthSorting::OrderAt(0.0f, 0.0f, 9));
    EXPECT_GE(DepthSorting::OrderAt(-100.0f, -100.0f, 0), 0);
}

}  // namespace
}  // namespace lawnkeep
