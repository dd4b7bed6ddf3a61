#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Managers/UIManager.h"
#include "game/UI/SeedCard.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using ResourceType = ResourceManager::ResourceType;

class SeedBankContentTest : public testing::LevelSceneWorld {};

// The scene's own seed selection, not a bare one made by the bootstrap, offers every unlocked
// plant; a tapped card flies into the bank's first slot.
TEST_F(SeedBankContentTest, TheSeedSelectionOffersTheUnlockedPlantsAndFillsTheBank) {
    CardManager* cards = CardManager::Instance();
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->gameObject()->name(), "ChoosePlantsCanvas");
    ASSERT_EQ(cards->cardSlots.size(), 6u);
    ASSERT_TRUE(cards->startGameButton);
    cards->OnShowChoosePlantsPanel();
    engine::FrameLoop::Step();

    std::vector<std::string> offered;
    SeedCard* shooter = nullptr;
    for (const auto& card : cards->GeneratedCards()) {
        offered.push_back(card->GetPlantId());
        if (card->GetPlantId() == "shooter") {
            shooter = card.Get();
        }
    }
    std::vector<std::string> unlocked;
    for (const PlantManager::PlantData* plant : PlantManager::Instance()->GetUnlockedPlants()) {
        unlocked.push_back(plant->plantId);
    }
    EXPECT_THAT(offered, ::testing::UnorderedElementsAreArray(unlocked));
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->sunCostText->text(), "100");
    EXPECT_EQ(shooter->iconImage->sprite(),
              PlantManager::Instance()->GetPlantById("shooter")->icon);

    shooter->OnPointerClick(engine::PointerEventData{});
    for (int frame = 0; frame < 60; ++frame) {
        engine::FrameLoop::Step();
    }
    engine::Transform* slot = cards->cardSlots[0]->transform();
    ASSERT_EQ(slot->childCount(), 1);
    EXPECT_EQ(slot->GetChild(0)->gameObject()->name(), "shooter_SlotCard");
    EXPECT_TRUE(slot->GetChild(0)->gameObject()->activeInHierarchy());
    EXPECT_TRUE(cards->startGameButton->interactable());
}

void RunSeconds(float seconds) {
    engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
}

// Start: the level runs at once, three sun tokens drop 1.5, 2.3 and 3.1 s later, and a second
// after the start the game manager's level (never below 1) is loaded and started anew;
// stopping the level empties the bank.
TEST_F(SeedBankContentTest, TheStartDropsThreeSunAndStartsTheLevelWhoseEndEmptiesTheBank) {
    CardManager* cards = CardManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->LoadLevel(1));
    cards->OnShowChoosePlantsPanel();
    engine::FrameLoop::Step();
    for (const auto& card : cards->GeneratedCards()) {
        if (card->GetPlantId() == "shooter") {
            card->OnPointerClick(engine::PointerEventData{});
        }
    }
    RunSeconds(1.6f);
    ASSERT_EQ(cards->SelectedCards().size(), 1u);

    GameManager::Instance()->SetCurrentLevelIndex(0);  // read as level 1
    ASSERT_TRUE(levels->LoadLevel(2));
    cards->startGameButton->onClick.Invoke();
    EXPECT_TRUE(levels->IsGameActive());
    EXPECT_TRUE(cards->IsGameMode());
    const int32_t firstRun = levels->GetTotalZombiesSpawned();
    struct Moment {
        float after;  // seconds since the previous moment
        size_t tokens;
    };
    RunSeconds(1.1f);
    EXPECT_EQ(levels->GetCurrentLevelIndex(), 1);
    // Level 1 has dialogue, so its new run starts half a second later, with it.
    for (const Moment& m :
         {Moment{0.3f, 0u}, Moment{0.2f, 1u}, Moment{0.8f, 2u}, Moment{0.8f, 3u}}) {
        RunSeconds(m.after);
        EXPECT_EQ(engine::FindObjectsOfType<Sunlight>().size(), m.tokens) << engine::Time::time();
        if (m.tokens == 1u) {
            EXPECT_GT(levels->GetTotalZombiesSpawned(), firstRun) << "the level started anew";
            EXPECT_EQ(levels->GetLiveZombiesCount(), 1) << "only the new run's zombie counts";
        }
    }
    EXPECT_FALSE(cards->cardSelectionPanel->gameObject()->activeSelf()) << "slid away";

    levels->StopGame();
    EXPECT_EQ(cards->cardSlots[0]->transform()->childCount(), 0);
    EXPECT_TRUE(cards->SelectedCards().empty());
}

// Collected sun flies to the tagged point, which must sit on the counter's sun icon.
TEST_F(SeedBankContentTest, TheCounterShowsTheBalanceWhereCollectedSunArrives) {
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->sunCountText);
    ResourceManager* resources = ResourceManager::Instance();
    EXPECT_EQ(ui->sunCountText->text(),
              std::to_string(resources->GetResourceAmount(ResourceType::Sunlight)));
    resources->AddResource(ResourceType::Sunlight, 25);
    EXPECT_EQ(ui->sunCountText->text(),
              std::to_string(resources->GetResourceAmount(ResourceType::Sunlight)));

    engine::Canvas::RefreshAll();
    auto* rect = ui->sunCountText->transform()->parent()->GetComponent<engine::RectTransform>();
    rect->Sync();
    const auto corners = rect->GetWorldCorners();  // screen points
    // The icon's centre is pixel (58, 50) of the 116 x 140 counter picture.
    const engine::Vector3 icon{corners[0].x + (corners[2].x - corners[0].x) * 0.5f,
                               corners[2].y - (corners[2].y - corners[0].y) * (50.0f / 140.0f),
                               0.0f};
    const engine::Vector3 world = engine::Camera::main()->ScreenToWorldPoint(icon);
    engine::GameObject* display = engine::GameObject::FindWithTag(Sunlight::SUN_DISPLAY_TAG);
    ASSERT_NE(display, nullptr);
    EXPECT_NEAR(display->transform()->position().x, world.x, 0.05f);
    EXPECT_NEAR(display->transform()->position().y, world.y, 0.05f);
}

}  // namespace
}  // namespace lawnkeep
