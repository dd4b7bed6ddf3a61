#include "app/AutoPlayer.h"

#include <gtest/gtest.h>

#include "app/TapTarget.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/Managers/GameManager.h"
#include "tests/game/support/EconomyWorldTest.h"

namespace lawnkeep {
namespace {

// A token lying on the lawn in play, under a camera, and the bot looking at it.
class AutoPlayerTest : public testing::EconomyWorldTest {
protected:
    void SetUp() override {
        EconomyWorldTest::SetUp();
        StartServices();
        engine::GameObject* eye = engine::GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<engine::Camera>();
        engine::Input::SetTapTargetQuery(TapTargetAt);
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    void TearDown() override {
        engine::Input::Reset();
        EconomyWorldTest::TearDown();
    }

    // Steps the bot after every frame, as the installed system does.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::FrameLoop::Step();
            bot.Step();
        }
    }

    GameManager* game = nullptr;
    AutoPlayer bot;
};

TEST_F(AutoPlayerTest, InPlayItTapsTheSunTokenOnTheLawn) {
    game->ChangeGameState(GameState::Playing);
    const int32_t before = Sun();
    Sunlight* token = TakeToken({-2.0f, -1.0f, 0.0f}, false);
    Play(3);
    EXPECT_TRUE(token->IsBeingCollected()) << "tapped before its own auto-collect delay";
    RunSeconds(2.0f);
    EXPECT_EQ(before + token->sunValue, Sun());
}

// Outside play the lawn is not the player's to touch: the token waits for its own flight.
TEST_F(AutoPlayerTest, OutsidePlayItLeavesTheTokenAlone) {
    game->ChangeGameState(GameState::Paused);
    Sunlight* token = TakeToken({-2.0f, -1.0f, 0.0f}, false);
    Play(3);
    EXPECT_FALSE(token->IsBeingCollected());
}

}  // namespace
}  // namespace lawnkeep
