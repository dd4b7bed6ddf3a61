/*
 * Checks that one tap on the return button loads the menu scene while the level manager survives
 * the change. The fixture registers two scenes that the button can lead to, and a single test runs
 * the same steps for the default scene name and for another one.
 */
#include "game/UI/ReturnToMenuButton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "game/Managers/LevelManager.h"
#include "tests/game/support/LevelMenuWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

class ReturnToMenuButtonTest : public testing::LevelMenuWorldTest {
protected:
    void SetUp() override {
        LevelMenuWorldTest::SetUp();
        for (const char* scene : {"MainMenu", "Title"}) {
            engine::SceneManager::RegisterBuilder(scene,
                                                  [](const std::string&, engine::Scene& made) {
                                                      // The object is created in the scene being built, so
                                                      // finding it later shows that the builder ran and
                                                      // its scene is loaded.
                                                      GameObject::Create(made, "title scenery");
                                                      return true;
                                                  });
        }
    }
    ReturnToMenuButton* CreateButton() {
        GameObject* object = GameObject::Create("ReturnButton", CreateCanvas()->transform());
        object->AddComponent<engine::RectTransform>()->SetSizeDelta({300.0f, 150.0f});
        object->AddComponent<engine::Image>();
        object->AddComponent<engine::Button>();
        auto* made = object->AddComponent<ReturnToMenuButton>();
        engine::FrameLoop::Run(2);
        return made;
    }
};

TEST_F(ReturnToMenuButtonTest, ATapLoadsTheMenuSceneAndKeepsTheWaveDirector) {
    struct Case {
        const char* scene;  // nullptr: the default
        bool confirmation;
    };
    // The two rounds vary the scene name and the confirmation flag together: the default name with
    // the flag on, then another name with it off. Either way a single tap has to be enough.
    for (const Case c : {Case{nullptr, true}, Case{"Title", false}}) {
        SCOPED_TRACE(c.scene != nullptr ? c.scene : "default");
        auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        ReturnToMenuButton* button = CreateButton();
        // Read before the override, so the default is checked in both rounds.
        EXPECT_EQ(button->menuSceneName, "MainMenu");
        if (c.scene != nullptr) {
            button->menuSceneName = c.scene;
        }
        button->showConfirmation = c.confirmation;
        LogCapture log;
        Tap(CentreOf(button->gameObject()));
        EXPECT_TRUE(log.Contains(LogLevel::Info, "正在返回主菜单..."));
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(),
                  c.scene != nullptr ? c.scene : "MainMenu");
        EXPECT_NE(GameObject::Find("title scenery"), nullptr);
        // Comparing with the pointer from before the tap shows that it is the same manager, not a
        // new one made by the loaded scene.
        EXPECT_EQ(LevelManager::Instance(), levels) << "the wave director lives on";
        // The manager outlives the scene change, so it has to be removed by hand; the frame after
        // it lets the removal take effect before the next round creates its own.
        engine::Object::Destroy(levels->gameObject());
        engine::FrameLoop::Step();
    }
}

}  // namespace
}  // namespace lawnkeep
