/*
 * Checks the three starting plants, first as catalogue entries and then at work in the level
 * scene. The catalogue test follows a record to its template and drag picture and makes sure that
 * the animator has the parameter the plant's code uses. The play tests let a sunflower raise the
 * sun counter and a mine kill a zombie, stepping frames until the effect shows and then checking
 * what else must hold at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/ResourceManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Plants/SunlightProducer.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kFramesPerSecond = 60;

struct PlantKindCase {
    const char* id;
    const char* prefab;
    const char* animatorParameter;  // what the plant's behaviour drives
};

// Needs only the loaded content, so it does without the level scene.
class PlantKindContentTest : public testing::ContentWorld,
                             public ::testing::WithParamInterface<PlantKindCase> {};

TEST_P(PlantKindContentTest, HasARecordATemplateADragPictureAndAnAnimation) {
    const PlantKindCase& c = GetParam();
    const PlantDataSO* record = PlantRecord(c.id);
    ASSERT_NE(nullptr, record) << c.id;
    EXPECT_TRUE(record->unlocked) << "a new player has it";
    EXPECT_FALSE(record->plantName.empty());
    EXPECT_NE(nullptr, record->icon);
    ASSERT_EQ(store->Load<GameObject>(c.prefab), record->prefab);
    const GameObject& plant = *record->prefab;
    EXPECT_NE(nullptr, plant.GetComponent<BasePlant>());
    EXPECT_NE(nullptr, plant.GetComponent<engine::Collider2D>()) << "zombies must see it";
    auto* animator = plant.GetComponent<engine::Animator>();
    ASSERT_NE(nullptr, animator);
    // An animator without this parameter would leave the plant's behaviour with nothing to drive.
    // The names come from the plant classes' own constants, so a rename on one side only is caught
    // here.
    EXPECT_TRUE(animator->HasParameter(c.animatorParameter));
    // The planting flow tints the drag picture's first sprite renderer as the cell preview.
    ASSERT_NE(nullptr, record->dragPrefab);
    const auto renderers =
        record->dragPrefab->GetComponentsInChildren<engine::SpriteRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    // Fully transparent until the planting flow tints it; otherwise the frame would be dragged
    // along with the plant.
    EXPECT_EQ(0.0f, renderers.front()->color().a) << "the cell frame shows only as the preview";
    for (const auto* renderer : renderers) {
        EXPECT_NE(nullptr, renderer->sprite());
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PlantKindContentTest,
                         ::testing::Values(PlantKindCase{"sunflower", "Prefabs/Plants/Sunflower",
                                                         SunlightProducer::PRODUCE_TRIGGER},
                                           PlantKindCase{"potatomine", "Prefabs/Plants/PotatoMine",
                                                         PotatoMine::ARMED_PARAMETER},
                                           PlantKindCase{"shooter", "Prefabs/Plants/Shooter",
                                                         PlantShooter::ATTACK_PARAMETER}),
                         [](const auto& info) { return std::string(info.param.id); });

// The real level scene: plants from their templates, zombies from the spawner.
class PlantKindsInPlayTest : public testing::LevelSceneWorld {
protected:
    // Goes through the grid, so the cell is recorded as occupied and the mine test can later check
    // that it was freed.
    GameObject* PlantFrom(const char* prefab, GridPosition cell) {
        GameObject* made = engine::Object::Instantiate(*store->Load<GameObject>(prefab));
        EXPECT_TRUE(GridManager::Instance()->PlacePlant(cell, made));
        return made;
    }
    static int32_t Sun() {
        return ResourceManager::Instance()->GetResourceAmount(
            ResourceManager::ResourceType::Sunlight);
    }
};

TEST_F(PlantKindsInPlayTest, ASunflowerMakesSunThatReachesTheCounter) {
    PlantFrom("Prefabs/Plants/Sunflower", {1, 2});
    // Taken before any frame has run, so no sun from this flower can be in it yet.
    const int32_t before = Sun();
    // Up to one interval, the arc, the wait before it collects itself and the flight.
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return Sun() > before; }, 35 * kFramesPerSecond));
    // The wait ends in the first frame with a higher count, so the gain must be exactly one sun of
    // 25.
    EXPECT_EQ(before + 25, Sun());
}

// The shipped mine is live from the moment it is planted.
TEST_F(PlantKindsInPlayTest, AMineBlowsUpTheZombieThatWalksOntoItBeforeABite) {
    // A handle, because the mine destroys itself after the explosion and the test has to see both
    // the time before and after that.
    engine::Handle<GameObject> mine = PlantFrom("Prefabs/Plants/PotatoMine", {5, 1});
    BaseZombie* zombie = Spawn("NormalZombie", 1);
    ASSERT_NE(nullptr, zombie);

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return zombie->IsDead(); }, 40 * kFramesPerSecond));
    // Being charred ties the death to the blast, as no other plant stands in the scene.
    EXPECT_TRUE(zombie->isCharred);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->GetComponent<PotatoMine>()->IsExploded());
    // Full hit points show that the explosion came before the zombie could bite.
    EXPECT_EQ(BasePlant::MAX_HIT_POINTS, mine->GetComponent<BasePlant>()->hitPoints)
        << "not a bite taken";
    // The cell is free at once, while the exploded mine still exists. Only after two more seconds,
    // 120 frames, must the object itself be gone.
    EXPECT_FALSE(GridManager::Instance()->IsCellOccupied({5, 1}));
    FrameLoop::Run(2 * kFramesPerSecond);
    EXPECT_FALSE(mine);
}

}  // namespace
}  // namespace lawnkeep
