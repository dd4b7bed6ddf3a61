/*
 * Checks the order in which renderers come up for drawing: by the place of their layer in the
 * list, then by sorting order, then by creation. Tests build sprites through Make, and DrawOrder
 * turns what Renderer::CollectSorted gives into object names to compare. The layer list belongs to
 * the class SortingLayer, not to one test, so the fixture installs its own list before a test and
 * restores the defaults after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::GameObject;
using engine::Renderer;
using engine::SortingLayer;
using engine::SpriteRenderer;

class SortingTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Listed from back to front: "Background" is drawn first, whatever sorting orders its
        // renderers have.
        SortingLayer::SetLayers({"Background", "Default", "Zombies", "UIButton"});
    }
    void TearDown() override {
        SortingLayer::ResetToDefaults();
        WorldTest::TearDown();
    }
    SpriteRenderer* Make(const std::string& name, const char* layer, int order) {
        auto* renderer = GameObject::Create(name)->AddComponent<SpriteRenderer>();
        renderer->SetSortingLayerName(layer);
        renderer->SetSortingOrder(order);
        return renderer;
    }
    static std::vector<std::string> DrawOrder() {
        std::vector<const Renderer*> sorted;
        Renderer::CollectSorted(sorted);
        std::vector<std::string> names;
        for (const Renderer* renderer : sorted) {
            names.push_back(renderer->name());
        }
        return names;
    }
};

// Layer beats order: the cursor at -50 still comes last and the lawn at 100 first. The two zombies
// of order 2 keep creation order, so "late" precedes "early".
TEST_F(SortingTest, LayerThenOrderThenCreation) {
    Make("cursor", "UIButton", -50);
    Make("zombie late", "Zombies", 2);
    Make("lawn", "Background", 100);
    Make("zombie first", "Zombies", 1);
    Make("plant a", "Default", 0);
    Make("plant b", "Default", 0);
    Make("zombie early", "Zombies", 2);
    EXPECT_EQ((std::vector<std::string>{"lawn", "plant a", "plant b", "zombie first", "zombie late",
                                        "zombie early", "cursor"}),
              DrawOrder());
}

TEST_F(SortingTest, OnlyActiveEnabledRenderersAreDrawn) {
    Make("shown", "Default", 0);
    Make("disabled", "Default", 0)->SetEnabled(false);
    Make("inactive", "Default", 0)->gameObject()->SetActive(false);
    SpriteRenderer* destroyed = Make("destroyed", "Default", 0);
    // No frame runs before DrawOrder, so a destroyed object must drop out of the list at once.
    engine::Object::Destroy(destroyed->gameObject());
    EXPECT_EQ(std::vector<std::string>{"shown"}, DrawOrder());
}

TEST_F(SortingTest, AnUnknownLayerDrawsAsDefaultAndKeepsItsName) {
    engine::LogCapture log;
    SpriteRenderer* lost = Make("lost", "Nowhere", 5);
    Make("zombie", "Zombies", 0);
    Make("back", "Background", 0);
    EXPECT_EQ("Nowhere", lost->sortingLayerName());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Nowhere\""));
    // Between "Background" and "Zombies" is where "Default" stands in the fixture's list.
    EXPECT_EQ((std::vector<std::string>{"back", "lost", "zombie"}), DrawOrder());
}

TEST_F(SortingTest, ChangingTheListReordersExistingRenderers) {
    Make("zombie", "Zombies", 0);
    Make("back", "Background", 0);
    SortingLayer::SetLayers({"Zombies", "Background"});
    EXPECT_EQ((std::vector<std::string>{"zombie", "back"}), DrawOrder());
    EXPECT_EQ(0, SortingLayer::IndexOf("Default")) << "Default is always there";
}

// Each frame starts from the order of the frame before: what changed since must still land where
// a fresh sort puts it, a few changes or many.
TEST_F(SortingTest, FrameAfterFrameTheOrderFollowsEveryChange) {
    struct Made {
        SpriteRenderer* renderer;
        int order;
    };
    std::vector<Made> made;  // in creation order
    uint32_t state = 12345u;
    // The low 8 bits are dropped because in a generator of this kind they repeat after short
    // cycles. The fixed seed makes a failing run repeatable.
    const auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const auto make = [&] {
        // Twenty values for 150 or more renderers give many ties, which creation order must
        // settle.
        const int order = static_cast<int>(next(20));
        made.push_back({Make("r" + std::to_string(made.size()), "Default", order), order});
    };
    for (int i = 0; i < 150; ++i) {
        make();
    }
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        // Every tenth frame reorders everything; the others change a few.
        const uint32_t changed = frame % 10 == 9 ? 150u : 1u + next(6);
        for (uint32_t i = 0; i < changed; ++i) {
            // The reference holds because nothing is added to made within this loop. A renderer
            // may be picked twice; the last order wins.
            Made& m = made[next(static_cast<uint32_t>(made.size()))];
            m.order = static_cast<int>(next(20));
            m.renderer->SetSortingOrder(m.order);
        }
        for (uint32_t i = next(3); i > 0; --i) {
            SpriteRenderer* toggled = made[next(static_cast<uint32_t>(made.size()))].renderer;
            toggled->SetEnabled(!toggled->enabled());
        }
        for (uint32_t i = next(3); i > 0; --i) {
            make();
        }
        // Pointers into made are taken after the frame's last make(), since a push_back may move
        // the elements.
        std::vector<const Made*> expected;
        for (const Made& m : made) {
            if (m.renderer->enabled()) {
                expected.push_back(&m);
            }
        }
        // made is in creation order and the sort is stable, so equal orders stay as created.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Made* a, const Made* b) { return a->order < b->order; });
        std::vector<std::string> names;
        for (const Made* m : expected) {
            names.push_back(m->renderer->name());
        }
        ASSERT_EQ(names, DrawOrder());
    }
}

TEST_F(SortingTest, RepeatedAndEmptyNamesAreDropped) {
    engine::LogCapture log;
    SortingLayer::SetLayers({"Default", "A", "", "A", "B"});
    EXPECT_EQ((std::vector<std::string>{"Default", "A", "B"}), SortingLayer::layers());
    // One warning for the empty name and one for the second "A".
    EXPECT_EQ(2, log.Count(engine::LogLevel::Warning));
}

}  // namespace
