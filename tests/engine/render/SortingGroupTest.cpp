/*
 * Builds small scenes from lists of nodes and checks the order in which Renderer::CollectSorted
 * returns their renderers when sorting groups are involved. The table of cases covers fixed
 * scenes, one expected order each; the tests after it change a built scene, by moving,
 * reparenting, disabling or destroying, and ask for the order again. Build creates the objects in
 * list order and remembers them by name, and DrawOrder turns the sorted renderers back into names,
 * so both sides of a comparison are plain strings. The sorting layers are static state that the
 * fixture sets before each test and resets afterwards.
 */
#include "engine/render/SortingGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::GameObject;
using engine::Renderer;
using engine::SortingGroup;
using engine::SortingLayer;
using engine::SpriteRenderer;
using engine::Vector2;

// One object of a little scene, made in the order listed; `parent` names an earlier one.
struct Node {
    enum class Kind { Group, Sprite, Particles, Empty };
    Kind kind;
    // Also the key under which Build stores the object, so it must be unique within a scene.
    std::string name;
    std::string parent;  // empty for a root
    std::string layer;
    int order = 0;
    Vector2 at;  // groups only, in the world
    bool byPosition = false;
};

// Sorts by position unless told otherwise, unlike the bare Node, whose default is false. A group
// given no place stands at the origin.
Node Group(std::string name, std::string layer, int order, Vector2 at = {}, bool byPosition = true,
           std::string parent = "") {
    return {Node::Kind::Group, std::move(name), std::move(parent), std::move(layer), order, at,
            byPosition};
}
Node Sprite(std::string name, std::string parent, std::string layer, int order) {
    return {Node::Kind::Sprite, std::move(name), std::move(parent), std::move(layer), order, {}};
}
Node Particles(std::string name, std::string parent, std::string layer, int order) {
    return {Node::Kind::Particles, std::move(name), std::move(parent), std::move(layer), order, {}};
}
Node Empty(std::string name, std::string parent) {
    return {Node::Kind::Empty, std::move(name), std::move(parent), "", 0, {}};
}

class SortingGroupTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Listed from back to front: a renderer on UIButton with order -100 is still drawn after
        // one on Zombies with order 100.
        SortingLayer::SetLayers(
            {"Background", "Default", "Plants", "Zombies", "Effects", "UIButton"});
    }
    void TearDown() override {
        SortingLayer::ResetToDefaults();
        WorldTest::TearDown();
    }

    // Creation order is the last tie-break in sorting, so the order of the nodes is part of each
    // scene. A parent must be listed before its children; otherwise at() throws.
    void Build(const std::vector<Node>& nodes) {
        for (const Node& node : nodes) {
            engine::Transform* parent =
                node.parent.empty() ? nullptr : objects_.at(node.parent)->transform();
            GameObject* object = GameObject::Create(node.name, parent);
            objects_[node.name] = object;
            switch (node.kind) {
                case Node::Kind::Group: {
                    // Set after the object has its parent, so that the place is the one in the
                    // world and not relative to an outer group.
                    object->transform()->SetPosition({node.at.x, node.at.y, 0.0f});
                    auto* group = object->AddComponent<SortingGroup>();
                    group->SetSortingLayerName(node.layer);
                    group->SetSortingOrder(node.order);
                    group->SetSortByPosition(node.byPosition);
                    break;
                }
                case Node::Kind::Sprite:
                    Place(object->AddComponent<SpriteRenderer>(), node);
                    break;
                case Node::Kind::Particles:
                    Place(object->AddComponent<engine::ParticleSystem>(), node);
                    break;
                case Node::Kind::Empty:
                    break;
            }
        }
    }
    static void Place(Renderer* renderer, const Node& node) {
        renderer->SetSortingLayerName(node.layer);
        renderer->SetSortingOrder(node.order);
    }
    GameObject* Object(const std::string& name) const { return objects_.at(name); }

    // The names run from back to front: the first is drawn first and the last ends up on top.
    static std::vector<std::string> DrawOrder() {
        std::vector<const Renderer*> sorted;
        Renderer::CollectSorted(sorted);
        std::vector<std::string> names;
        for (const Renderer* renderer : sorted) {
            names.push_back(renderer->name());
        }
        return names;
    }

private:
    std::map<std::string, GameObject*> objects_;
};

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Node> scene;
    std::vector<std::string> drawn;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SortingGroupOrderTest : public SortingGroupTest, public testing::WithParamInterface<Case> {};

TEST_P(SortingGroupOrderTest, DrawsEachGroupAsOnePiece) {
    Build(GetParam().scene);
    EXPECT_EQ(GetParam().drawn, DrawOrder());
}

// Sorting compares layer, then order; on a tie, lone renderers precede position-sorted groups,
// which go from higher y to lower, then from right to left, then by creation. A group takes one
// place, and its parts are sorted inside it by order and creation, their own layers ignored: arm
// (-2), hat (1), jaw (5), head (5), although hat names UIButton. A part belongs to its nearest
// group only, so inner.hat follows Effects and not outer's Default. Particles ignore the group:
// the sparks on Background come first.
const Case kCases[] = {
    {"TheLowerGroupIsInFrontWhateverWasMadeFirst",
     {Group("low", "Zombies", 0, {0.0f, -1.0f}), Sprite("low.back", "low", "Zombies", 0),
      Sprite("low.front", "low", "Zombies", 7), Group("high", "Zombies", 0, {0.0f, 1.0f}),
      Sprite("high.back", "high", "Zombies", 0), Sprite("high.front", "high", "Zombies", 7)},
     {"high.back", "high.front", "low.back", "low.front"}},
    {"OnOneRowTheGroupFurtherLeftIsInFront",
     {Group("left", "Zombies", 0, {-1.0f, 0.5f}), Sprite("left.body", "left", "Zombies", 0),
      Group("right", "Zombies", 0, {2.0f, 0.5f}), Sprite("right.body", "right", "Zombies", 3)},
     {"right.body", "left.body"}},
    {"GroupsOnOneSpotGoInCreationOrder",
     {Group("first", "Zombies", 0, {1.0f, 1.0f}), Sprite("first.body", "first", "Zombies", 9),
      Group("second", "Zombies", 0, {1.0f, 1.0f}), Sprite("second.body", "second", "Zombies", 0)},
     {"first.body", "second.body"}},
    {"PartsKeepTheirOrderAndThenCreationInsideTheGroup",
     {Group("zombie", "Zombies", 0), Sprite("jaw", "zombie", "Zombies", 5),
      Sprite("arm", "zombie", "Zombies", -2), Sprite("head", "zombie", "Zombies", 5),
      Sprite("hat", "zombie", "UIButton", 1)},
     {"arm", "hat", "jaw", "head"}},
    {"TheNearestOfNestedGroupsCounts",
     {Group("outer", "Default", 0, {}, false), Sprite("outer.body", "outer", "Default", 5),
      Group("inner", "Effects", 0, {}, false, "outer"), Empty("bone", "inner"),
      Sprite("inner.hat", "bone", "Default", 0), Sprite("lone", "", "Zombies", 0)},
     {"outer.body", "lone", "inner.hat"}},
    {"ALoneRendererSitsBetweenGroupsByOrderNotByTheirParts",
     {Group("b", "Zombies", 2, {}, false), Sprite("b.bottom", "b", "Zombies", -5),
      Sprite("lone", "", "Zombies", 1), Group("a", "Zombies", 0, {}, false),
      Sprite("a.top", "a", "Zombies", 9)},
     {"a.top", "lone", "b.bottom"}},
    {"AGroupOnAHigherLayerIsOverEverythingBelow",
     {Group("cursor", "UIButton", -100), Sprite("cursor.hand", "cursor", "Default", -100),
      Sprite("zombie", "", "Zombies", 100)},
     {"zombie", "cursor.hand"}},
    {"LoneRenderersComeBeforePositionSortedGroupsOfTheirLayerAndOrder",
     {Group("zombie", "Zombies", 0, {0.0f, -3.0f}), Sprite("zombie.body", "zombie", "Zombies", 0),
      Sprite("fallen cone", "", "Zombies", 0)},
     {"fallen cone", "zombie.body"}},
    {"ParticlesUnderAGroupKeepTheirOwnPlace",
     {Sprite("bullet", "", "Zombies", 5), Group("zombie", "Zombies", 0),
      Sprite("zombie.body", "zombie", "Zombies", 0),
      Particles("zombie.sparks", "zombie", "Background", 0)},
     {"zombie.sparks", "zombie.body", "bullet"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SortingGroupOrderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(SortingGroupTest, MovesAndReparentingShowInTheNextFrame) {
    Build({Group("walker", "Zombies", 0, {3.0f, 0.0f}),
           Sprite("walker.body", "walker", "Zombies", 0),
           Group("waiting", "Zombies", 0, {1.0f, 0.0f}),
           Sprite("waiting.body", "waiting", "Zombies", 0), Sprite("cone", "", "Zombies", 0)});
    // All tie on layer and order, so the lone cone comes first. The groups share a row, and the
    // walker at x = 3 is further right than the one waiting at x = 1, so it is drawn earlier.
    EXPECT_EQ((std::vector<std::string>{"cone", "walker.body", "waiting.body"}), DrawOrder());

    // At x = -1 the walker is now the one further left and moves to the front.
    Object("walker")->transform()->SetPosition({-1.0f, 0.0f, 0.0f});
    EXPECT_EQ((std::vector<std::string>{"cone", "waiting.body", "walker.body"}), DrawOrder());

    // The cone stops being a lone renderer and becomes a part of the waiting group. Both parts
    // have order 0, so creation decides and the cone follows waiting.body.
    Object("cone")->transform()->SetParent(Object("waiting")->transform());
    EXPECT_EQ((std::vector<std::string>{"waiting.body", "cone", "walker.body"}), DrawOrder());
}

TEST_F(SortingGroupTest, WithoutItsGroupAPartFallsBackToTheNextGroupOrToItsOwnPlace) {
    Build({Group("outer", "Zombies", 0, {}, false), Sprite("outer.body", "outer", "Zombies", 0),
           Group("inner", "Zombies", 10, {}, false, "outer"),
           Sprite("inner.hat", "inner", "Zombies", 20), Sprite("lone", "", "Zombies", 5)});
    auto* inner = Object("inner")->GetComponent<SortingGroup>();
    auto* outer = Object("outer")->GetComponent<SortingGroup>();
    // Three separate places: outer at 0, lone at 5, inner at 10. The hat's own 20 counts only
    // inside inner.
    EXPECT_EQ((std::vector<std::string>{"outer.body", "lone", "inner.hat"}), DrawOrder());

    // The hat now belongs to outer, where 20 puts it after the body's 0. The group as a whole
    // stays at 0, so both parts come before lone at 5.
    inner->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"outer.body", "inner.hat", "lone"}), DrawOrder());

    // Destroys only the component; the object and its children stay. With inner still disabled, no
    // group is left and each renderer stands by its own order: 0, 5, 20.
    engine::Object::Destroy(outer);
    EXPECT_EQ((std::vector<std::string>{"outer.body", "lone", "inner.hat"}), DrawOrder());

    // 15 lies between inner's 10 and the hat's own 20, so the hat comes before lone only if the
    // re-enabled group places it.
    Object("lone")->GetComponent<SpriteRenderer>()->SetSortingOrder(15);
    inner->SetEnabled(true);
    EXPECT_EQ((std::vector<std::string>{"outer.body", "inner.hat", "lone"}), DrawOrder());
}

TEST_F(SortingGroupTest, AnUnknownLayerIsKeptAndDrawnAsDefault) {
    // Made before Build, so that a warning logged at any point from there on is caught.
    engine::LogCapture log;
    Build({Group("lost", "Nowhere", 0), Sprite("lost.body", "lost", "UIButton", 0),
           Sprite("plant", "", "Plants", 0)});
    // The unknown name is kept as given; only the drawing falls back to Default.
    EXPECT_EQ("Nowhere", Object("lost")->GetComponent<SortingGroup>()->sortingLayerName());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "SortingGroup: unknown sorting layer "
                             "\"Nowhere\", drawn on \"Default\""));
    // Default lies below Plants, so the lost group comes first. Its part's UIButton layer has no
    // say, or lost.body would be drawn last.
    EXPECT_EQ((std::vector<std::string>{"lost.body", "plant"}), DrawOrder());
}

}  // namespace
