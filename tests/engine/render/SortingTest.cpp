#include <gtest/gtest.h>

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
    EXPECT_EQ((std::vector<std::string>{"back", "lost", "zombie"}), DrawOrder());
}

TEST_F(SortingTest, ChangingTheListReordersExistingRenderers) {
    Make("zombie", "Zombies", 0);
    Make("back", "Background", 0);
    SortingLayer::SetLayers({"Zombies", "Background"});
    EXPECT_EQ((std::vector<std::string>{"zombie", "back"}), DrawOrder());
    EXPECT_EQ(0, SortingLayer::IndexOf("Default")) << "Default is always there";
}

TEST_F(SortingTest, RepeatedAndEmptyNamesAreDropped) {
    engine::LogCapture log;
    SortingLayer::SetLayers({"Default", "A", "", "A", "B"});
    EXPECT_EQ((std::vector<std::string>{"Default", "A", "B"}), SortingLayer::layers());
    EXPECT_EQ(2, log.Count(engine::LogLevel::Warning));
}

}  // namespace
