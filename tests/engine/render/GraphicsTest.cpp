/*
 * Checks the draw list and background that Graphics::BuildFrame gives for a small world, with and
 * without a camera, and that a screenshot fails without a backend. Overlays are registered with
 * the static Graphics and each adds one command when the frame is built, so the order of commands
 * shows what was drawn when.
 */
#include "engine/render/Graphics.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::Frame;
using engine::GameObject;
using engine::Graphics;

class GraphicsTest : public lawnkeep::testing::WorldTest {
protected:
    void TearDown() override {
        // Overlays belong to static state and would draw in later tests. A test may have removed
        // one already, so its token can reach RemoveOverlay a second time here.
        for (uint64_t token : overlays_) {
            Graphics::RemoveOverlay(token);
        }
        WorldTest::TearDown();
    }
    // The marker becomes the command's dest.x, which lets a test tell its overlays apart in the
    // list.
    uint64_t AddOverlay(float marker) {
        uint64_t token = Graphics::AddOverlay([marker](DrawList& list) {
            DrawCommand command;
            command.dest = {marker, 0, 1, 1};
            list.Add(command);
        });
        overlays_.push_back(token);
        return token;
    }
    std::vector<uint64_t> overlays_;
};

TEST_F(GraphicsTest, WithoutACameraOnlyOverlaysAndBarsAreDrawn) {
    auto sprite = engine::Sprite::Create(engine::Texture::Create(4, 4), {0, 0, 4, 4});
    GameObject::Create("Pea")->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
    AddOverlay(7);
    DrawList list;
    Frame frame;
    Graphics::BuildFrame(list, frame);
    // The one command is the overlay's; the sprite is left out because there is no camera.
    ASSERT_EQ(1u, list.commands().size());
    EXPECT_FLOAT_EQ(7.0f, list.commands()[0].dest.x);
    EXPECT_EQ(Color::black(), frame.background);
}

TEST_F(GraphicsTest, OverlaysDrawOverTheWorldInTheOrderAdded) {
    GameObject* eye = GameObject::Create("Main Camera");
    eye->transform()->SetPosition({0, 0, -10});
    eye->AddComponent<engine::Camera>()->SetBackgroundColor(Color::green());
    auto sprite = engine::Sprite::Create(engine::Texture::Create(4, 4), {0, 0, 4, 4});
    GameObject::Create("Pea")->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
    AddOverlay(1);
    uint64_t second = AddOverlay(2);
    AddOverlay(3);
    Graphics::RemoveOverlay(second);

    DrawList list;
    Frame frame;
    Graphics::BuildFrame(list, frame);
    // The sprite, then the overlays marked 1 and 3, the second having been removed.
    ASSERT_EQ(3u, list.commands().size());
    EXPECT_EQ(sprite->texture(), list.commands()[0].texture);
    EXPECT_FLOAT_EQ(1.0f, list.commands()[1].dest.x);
    EXPECT_FLOAT_EQ(3.0f, list.commands()[2].dest.x);
    EXPECT_EQ(Color::green(), frame.background);
    EXPECT_EQ(&list, frame.drawList);
}

TEST_F(GraphicsTest, AScreenshotNeedsABackend) {
    Graphics::Shutdown();
    // Must exist before the call to catch the error it logs.
    engine::LogCapture log;
    EXPECT_FALSE(Graphics::RenderScreenshot("frame.png"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "frame.png"));
}

}  // namespace
