/*
 * Checks the button that leads to level selection in three settings: with a game manager, whose
 * state must change on a tap; without one, where the tap must log an error; and on an object that
 * lacks the engine's button component.
 */
#include "game/UI/ToLevelSelectButton.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/Managers/GameManager.h"
#include "tests/game/support/LevelMenuWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

class ToLevelSelectButtonTest : public testing::LevelMenuWorldTest {
protected:
    GameObject* CreateButton(bool withButton) {
        GameObject* object = GameObject::Create("ToLevels", CreateCanvas()->transform());
        object->AddComponent<engine::RectTransform>()->SetSizeDelta({300.0f, 150.0f});
        object->AddComponent<engine::Image>();
        // Left out on purpose in one test, to see the component report what it is missing.
        if (withButton) {
            object->AddComponent<engine::Button>();
        }
        object->AddComponent<ToLevelSelectButton>();
        engine::FrameLoop::Run(2);
        return object;
    }
};

TEST_F(ToLevelSelectButtonTest, ATapEntersTheLevelSelectState) {
    GameManager* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject* button = CreateButton(true);
    LogCapture log;
    Tap(CentreOf(button));
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "正在切换到选关界面..."));
}

TEST_F(ToLevelSelectButtonTest, WithoutTheGameManagerATapIsAnError) {
    GameObject* button = CreateButton(true);
    LogCapture log;
    Tap(CentreOf(button));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameManager不存在，无法切换到选关界面"));
    // The success line must not appear beside the error, so the check for the manager has to come
    // before it.
    EXPECT_FALSE(log.Contains("正在切换到选关界面..."));
}

TEST_F(ToLevelSelectButtonTest, AnObjectWithoutAButtonSaysSo) {
    // Opened before the object is made, because the error comes while it is being set up and not
    // on a tap.
    LogCapture log;
    CreateButton(false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ToLevels 缺少Button组件"));
}

}  // namespace
}  // namespace lawnkeep
