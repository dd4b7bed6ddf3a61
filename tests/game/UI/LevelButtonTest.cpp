/*
 * Checks a single level button on its own: what its labels say, how its lock looks, and whether a
 * tap is accepted. Level files are written first, then the store is opened, and Level loads them
 * by index. MakeButton supplies a started button whose selection event feeds the selected list, so
 * an accepted tap shows up there and a refused one in the log. The level and the lock are set by
 * separate calls, and a test may leave either out.
 */
#include "game/UI/LevelButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "tests/game/support/LevelMenuWorldTest.h"

namespace lawnkeep {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class LevelButtonTest : public testing::LevelMenuWorldTest {
protected:
    // One button from the template on a canvas, awake and started.
    LevelButton* MakeButton() {
        engine::GameObject* canvas = CreateCanvas();
        engine::GameObject* made =
            engine::Object::Instantiate(*buttonTemplate, canvas->transform());
        // Lets the button start before a test sets its level or lock, so that start-up cannot
        // overwrite those values.
        engine::FrameLoop::Step();
        auto* button = made->GetComponent<LevelButton>();
        button->OnLevelSelected.Add(
            [this](const LevelConfigSO* config) { selected.push_back(config); });
        return button;
    }
    // Tests compare the result by pointer, so they rely on the store returning the same object for
    // the same index each time.
    const LevelConfigSO* Level(int index) {
        return engine::AssetStore::Main()->Load<LevelConfigSO>(LevelConfigSO::AssetPath(index));
    }

    // One entry for each accepted tap, in order; it stays empty when a tap is refused.
    std::vector<const LevelConfigSO*> selected;
};

TEST_F(LevelButtonTest, TheLabelsShowTheButtonTextOrElseTheLevelName) {
    struct Case {
        const char* what;
        int index;
        const char* fields;
        const char* name;
    };
    const Case cases[] = {
        {"button text wins", 4, R"("levelName": "前院", "buttonText": "第四关")", "第四关"},
        {"empty button text", 5, R"("levelName": "前院", "buttonText": "")", "前院"},
    };
    for (const Case& c : cases) {
        // The colour is appended after a comma, so the fields of a case must not be empty.
        WriteLevel(c.index, std::string(c.fields) + R"(, "buttonTextColor": [0.2, 0.1, 0, 1])");
    }
    OpenStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelButton* button = MakeButton();
        button->SetLevelData(Level(c.index));
        // Level 4 has both texts and shows 第四关. Level 5 has an empty button text and falls back to
        // its level name, 前院.
        EXPECT_EQ(button->levelNameText->text(), c.name);
        EXPECT_EQ(button->levelIndexText->text(), std::to_string(c.index));
        const engine::Color ink{0.2f, 0.1f, 0.0f, 1.0f};
        EXPECT_EQ(button->levelNameText->color(), ink);
        EXPECT_EQ(button->levelIndexText->color(), ink);
    }
}

TEST_F(LevelButtonTest, AMissingLevelKeepsTheOneShown) {
    WriteLevel(2, R"("levelName": "二")");
    OpenStore();
    LevelButton* button = MakeButton();
    button->SetLevelData(Level(2));
    // A null level is ignored and does not clear the button: level 2 and its label must both
    // survive.
    button->SetLevelData(nullptr);
    EXPECT_EQ(button->levelConfig(), Level(2));
    EXPECT_EQ(button->levelNameText->text(), "二");
}

TEST_F(LevelButtonTest, TheLockShowsOnlyWhileLockedAndTintsTheButton) {
    LevelButton* button = MakeButton();
    auto* image = button->GetComponent<engine::Image>();
    // The second false matters: locking again after an unlock must bring back the icon, the tint
    // and the disabled state.
    for (bool unlocked : {false, true, false}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        button->SetUnlocked(unlocked);
        EXPECT_EQ(button->isUnlocked(), unlocked);
        EXPECT_EQ(button->GetComponent<engine::Button>()->interactable(), unlocked);
        EXPECT_EQ(button->lockIcon->activeSelf(), !unlocked);
        EXPECT_EQ(image->color(), unlocked ? button->unlockedColor : button->lockedColor);
    }
    EXPECT_EQ(button->lockedColor, (engine::Color{0.5f, 0.5f, 0.5f, 0.7f}));
}

// The level menu builds its buttons while the UI manager keeps the menu hidden.
TEST_F(LevelButtonTest, ALockedButtonMadeUnderAHiddenMenuStaysLockedWhenShown) {
    engine::GameObject* canvas = CreateCanvas();
    canvas->SetActive(false);
    engine::GameObject* made = engine::Object::Instantiate(*buttonTemplate, canvas->transform());
    auto* button = made->GetComponent<LevelButton>();
    // Set while the canvas is still hidden. Whatever the button does on first becoming active must
    // keep this lock and not fall back to a default.
    button->SetUnlocked(false);
    canvas->SetActive(true);
    engine::FrameLoop::Step();
    EXPECT_FALSE(made->GetComponent<engine::Button>()->IsInteractable());
    EXPECT_EQ(made->GetComponent<engine::Image>()->color(), button->lockedColor);
}

TEST_F(LevelButtonTest, ATapOnAnUnlockedButtonChoosesItsLevel) {
    WriteLevel(1);
    OpenStore();
    LevelButton* button = MakeButton();
    button->SetLevelData(Level(1));
    button->SetUnlocked(true);
    LogCapture log;
    Tap(CentreOf(button->gameObject()));
    // Comparing the whole list also catches a single tap that reports its level twice.
    EXPECT_EQ(selected, std::vector<const LevelConfigSO*>{Level(1)});
    EXPECT_FALSE(log.Contains("关卡未解锁，无法选择"));
}

TEST_F(LevelButtonTest, ATapOnALockedButtonIsRefusedWithItsMessage) {
    WriteLevel(2);
    OpenStore();
    LevelButton* button = MakeButton();
    button->SetLevelData(Level(2));
    button->SetUnlocked(false);
    LogCapture log;
    // The engine button is not interactable while locked, yet the tap must still be noticed,
    // because the player is owed the message.
    Tap(CentreOf(button->gameObject()));
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"关卡未解锁，无法选择"});
}

TEST_F(LevelButtonTest, ATapOnAButtonWithoutALevelIsAnError) {
    // Neither SetLevelData nor SetUnlocked is called, so the tap meets a button fresh from the
    // template. The missing level must be reported as an error, and no null entry may reach the
    // listeners.
    LevelButton* button = MakeButton();
    LogCapture log;
    Tap(CentreOf(button->gameObject()));
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{"未设置关卡配置！"});
}

}  // namespace
}  // namespace lawnkeep
