/*
 * Measures how long the first level's waves take to begin after the start button, with and without
 * a dialogue manager in the scene. The test goes the player's way: load the level, open the plant
 * choice, click a card, press start. It then steps frames until the spawn count rises and compares
 * the game time that has passed with the case's value. The dialogue's state is read in that same
 * frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/DialogueManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/UI/SeedCard.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

struct StartCase {
    const char* name;
    bool withDialogueManager;
    float startsAfter;  // seconds from the start button to the new run of the waves
};

class LevelDialogueContentTest : public testing::LevelSceneWorld,
                                 public ::testing::WithParamInterface<StartCase> {};

// Level 1 has dialogue: the start sequence waits half a second more and then shows it in the
// same frame as the waves start; without a dialogue manager the waves start at once.
TEST_P(LevelDialogueContentTest, TheWavesStartWithTheDialogue) {
    const StartCase& c = GetParam();
    CardManager* cards = CardManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(DialogueManager::Instance(), nullptr) << "the level scene brings one";
    if (!c.withDialogueManager) {
        // Removed before the level is loaded and started, so the start sequence finds no manager.
        engine::Object::Destroy(DialogueManager::Instance()->gameObject());
    }
    GameManager::Instance()->SetCurrentLevelIndex(1);
    ASSERT_TRUE(levels->LoadLevel(1));
    cards->OnShowChoosePlantsPanel();
    engine::FrameLoop::Step();
    // Exactly one card should match; the selection is counted only after the click has had 100
    // frames to take effect.
    for (const auto& card : cards->GeneratedCards()) {
        if (card->GetPlantId() == "shooter") {
            card->OnPointerClick(engine::PointerEventData{});
        }
    }
    engine::FrameLoop::Run(100);
    ASSERT_EQ(cards->SelectedCards().size(), 1u);

    cards->startGameButton->onClick.Invoke();
    const float pressed = engine::Time::time();
    // Zombies may already have been spawned since LoadLevel, so a rise above this count, not a
    // nonzero count, marks the new run.
    const int32_t firstRun = levels->GetTotalZombiesSpawned();
    ASSERT_TRUE(engine::FrameLoop::RunUntil(
        [&] { return levels->GetTotalZombiesSpawned() > firstRun; }, 300));
    // The start can only be seen on a frame boundary, hence a tolerance of one fixed step plus a
    // millisecond.
    EXPECT_NEAR(c.startsAfter, engine::Time::time() - pressed, engine::Time::kFixedStep + 1e-3f);
    DialogueManager* dialogue = DialogueManager::Instance();
    if (c.withDialogueManager) {
        ASSERT_NE(dialogue, nullptr);
        // The wait above ends in the first frame with a new zombie, so dialogue that is active
        // here, still at its first entry, started no later than the waves.
        EXPECT_TRUE(dialogue->IsDialogueActive());
        EXPECT_EQ(0, dialogue->CurrentDialogueIndex());
    } else {
        EXPECT_EQ(dialogue, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Level1, LevelDialogueContentTest,
                         ::testing::Values(StartCase{"WithTheDialogueManager", true, 1.5f},
                                           StartCase{"WithoutOne", false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lawnkeep
