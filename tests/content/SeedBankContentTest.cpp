#include <gtest/gtest.h>

#include <string>

#include "engine/core/ObjectQuery.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Managers/UIManager.h"
#include "game/UI/SeedBank.h"
#include "game/UI/SeedCard.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using ResourceType = ResourceManager::ResourceType;

class SeedBankContentTest : public testing::LevelSceneWorld {};

TEST_F(SeedBankContentTest, EverySlotOfTheBankTakesACardOfTheShooter) {
    SeedBank* bank = SeedBank::Instance();
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->cardSlots.size(), 6u);
    const PlantManager::PlantData* shooter = PlantManager::Instance()->GetPlantById("shooter");
    ASSERT_NE(shooter, nullptr);
    EXPECT_TRUE(shooter->unlocked);
    EXPECT_NE(shooter->icon, nullptr);
    EXPECT_NE(shooter->dragPrefab, nullptr);

    for (size_t slot = 0; slot < bank->cardSlots.size(); ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(bank->cardSlots[slot]);
        ASSERT_NE(bank->AddCard("shooter"), nullptr);
    }
    engine::FrameLoop::Step();
    for (SeedCard* card : bank->Cards()) {
        EXPECT_EQ(card->sunCostText->text(), "100");
        EXPECT_EQ(card->iconImage->sprite(), shooter->icon);
    }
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
