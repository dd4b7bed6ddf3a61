/*
 * Plays effects in the level scene and steps the frame loop to see them start, end and go back to
 * their pool. Some tests call EffectManager directly, and others cause an effect through the game:
 * damage to a zombie, planting, healing, or stopping the level. Running effects are found by
 * searching the scene for particle systems, often by object name through Playing(). Time passes
 * only when a test runs frames, so the frame counts decide what each check sees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantHealer.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::ParticleSystem;

constexpr int kFramesPerSecond = 60;

// Every effect the game's code plays by name, and those its plants, bullets and zombies name.
const std::vector<std::string>& NamedEffects() {
    static const std::vector<std::string> names{
        "rock",          "pea_splat",     "snow_splat", "explosion",         "cherry_boom",
        "Zombie_cone",   "Zombie_bucket", "fertilizer", "FertilizerToolSfx", "glow",
        "lightning_Hit", "smoke",         "car_crash",  "boss_rage"};
    return names;
}

class EffectsContentTest : public testing::LevelSceneWorld {
protected:
    // Effects of that name out of their pool now.
    static int Playing(const std::string& name) {
        // Counts particle systems whose own object bears the name, so an effect with child systems
        // under other names still counts as one.
        int count = 0;
        for (const ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
            count += system->gameObject()->name() == name ? 1 : 0;
        }
        return count;
    }
};

TEST_F(EffectsContentTest, EveryNamedEffectHasATemplateThatEndsByItself) {
    EffectManager* effects = EffectManager::Instance();
    ASSERT_NE(nullptr, effects);
    for (const std::string& name : NamedEffects()) {
        ASSERT_TRUE(effects->HasEffect(name)) << name;
        GameObject* effect = effects->PlayEffect(name, {0.0f, 0.0f, 0.0f}, 0.0f, nullptr, false);
        ASSERT_NE(nullptr, effect) << name;
        const auto systems = effect->GetComponentsInChildren<ParticleSystem>();
        ASSERT_FALSE(systems.empty()) << name;
        for (const ParticleSystem* system : systems) {
            // An explosion is played without a timed return: it must not emit for ever.
            EXPECT_FALSE(system->settings.looping) << name;
            EXPECT_GT(system->settings.burstCount, 0) << name << ": shows at once";
        }
    }
    // One run of 180 frames serves the whole list, since the loop above started the effects
    // without letting a frame pass. Each must have lost its last particle within those 3 s.
    FrameLoop::Run(3 * kFramesPerSecond);
    for (const ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
        EXPECT_EQ(0, system->particleCount()) << system->gameObject()->name();
    }
}

TEST_F(EffectsContentTest, TheLevelSceneGlowsAZombieOnAHit) {
    ASSERT_NE(nullptr, ShaderManager::Instance());
    BaseZombie* zombie = Spawn("NormalZombie", 2);
    ASSERT_NE(nullptr, zombie);
    zombie->TakeDamage(10, false);
    FrameLoop::Run(2);
    const auto renderers = zombie->gameObject()->GetComponentsInChildren<engine::SpriteRenderer>();
    ASSERT_FALSE(renderers.empty());
    for (const engine::SpriteRenderer* renderer : renderers) {
        EXPECT_EQ(engine::ShaderKind::Glow, renderer->material()->shader()->kind());
    }
    // Another 30 frames, half a second, must bring the plain sprite shader back. The same renderer
    // pointers are read again, so the zombie has to outlive the hit.
    FrameLoop::Run(kFramesPerSecond / 2);
    for (const engine::SpriteRenderer* renderer : renderers) {
        EXPECT_EQ(engine::ShaderKind::Sprite, renderer->material()->shader()->kind());
    }
}

TEST_F(EffectsContentTest, ABucketBreakingSendsItsPiecesFlying) {
    BaseZombie* zombie = Spawn("bucketZombie", 2);
    ASSERT_NE(nullptr, zombie);
    // Deals exactly what the armour has left, so that it breaks with no damage over for the body.
    zombie->TakeDamage(zombie->currentArmorHitPoints, false);
    ASSERT_EQ(nullptr, zombie->CurrentArmorObject());
    FrameLoop::Step();
    int flying = 0;
    for (const ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
        flying += system->particleCount();
    }
    EXPECT_GT(flying, 1) << "the bucket and its bits";
}

// The healer's record, and the level whose victory gives it.
TEST_F(EffectsContentTest, TheHealerIsLockedAtFirstAndALaterLevelsReward) {
    const PlantDataSO* healer = PlantRecord("healer");
    ASSERT_NE(nullptr, healer);
    EXPECT_FALSE(healer->unlocked);
    ASSERT_NE(nullptr, healer->prefab);
    EXPECT_NE(nullptr, healer->prefab->GetComponent<PlantHealer>());
    EXPECT_NE(nullptr, healer->dragPrefab);
    EXPECT_NE(nullptr, healer->icon);
    int rewardedBy = 0;
    for (const LevelConfigSO* level : store->LoadAll<LevelConfigSO>("config/Level")) {
        if (level->unlockedPlantId == "healer") {
            EXPECT_GT(level->levelIndex, 1);
            // Keeps the number of a level that gives the healer. Zero means none was found, as the
            // check above asks for numbers over 1.
            rewardedBy = level->levelIndex;
        }
    }
    EXPECT_NE(0, rewardedBy);
}

TEST_F(EffectsContentTest, APlantedHealerMendsItsNeighbourButNotAPlantFurtherOff) {
    // Puts a fresh copy of the prefab on the grid. It uses EXPECT_TRUE because googletest's ASSERT
    // macros return without a value, which a lambda that returns a plant does not allow.
    auto plantFrom = [&](const char* prefab, GridPosition cell) {
        GameObject* made = engine::Object::Instantiate(*store->Load<GameObject>(prefab));
        EXPECT_TRUE(GridManager::Instance()->PlacePlant(cell, made));
        return made->GetComponent<BasePlant>();
    };
    plantFrom("Prefabs/Plants/Healer", {2, 2});
    // Seen from the healer at {2, 2}, this plant is one cell away, {1, 3} is one cell off on both
    // axes, and {5, 2} is three cells away.
    BasePlant* neighbour = plantFrom("Prefabs/Plants/Sunflower", {3, 2});
    BasePlant* diagonal = plantFrom("Prefabs/Plants/Sunflower", {1, 3});
    BasePlant* faraway = plantFrom("Prefabs/Plants/Sunflower", {5, 2});
    for (BasePlant* plant : {neighbour, diagonal, faraway}) {
        plant->hitPoints = 40;
    }
    // Stops on the first frame that shows the neighbour healed, with 185 frames as the limit.
    // Stopping there keeps a second heal out of the numbers below, where one heal of 10 takes 40
    // to 50.
    ASSERT_TRUE(
        FrameLoop::RunUntil([&] { return neighbour->hitPoints > 40; }, 3 * kFramesPerSecond + 5));
    EXPECT_EQ(50, neighbour->hitPoints);
    EXPECT_EQ(50, diagonal->hitPoints);
    EXPECT_EQ(40, faraway->hitPoints);
    EXPECT_EQ(2, Playing("glow")) << "a heal effect on each healed plant, none on the others";
}

TEST_F(EffectsContentTest, PlantingThrowsUpSoilWhereThePlantStands) {
    GameObject* plant =
        engine::Object::Instantiate(*store->Load<GameObject>("Prefabs/Plants/Shooter"));
    ASSERT_TRUE(GridManager::Instance()->PlacePlant({4, 1}, plant));
    ASSERT_EQ(1, Playing("rock"));
    for (const ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
        if (system->gameObject()->name() == "rock") {
            EXPECT_EQ(plant->transform()->position(), system->transform()->position());
        }
    }
    // Runs 122 frames: the 2 s the effect is out, and two to spare.
    FrameLoop::Run(2 * kFramesPerSecond + 2);
    EXPECT_EQ(0, Playing("rock")) << "back in its pool after 2 s";
}

TEST_F(EffectsContentTest, StoppingTheLevelPutsEveryEffectAway) {
    EffectManager* effects = EffectManager::Instance();
    // As the mine plays it: no timed return of its own.
    effects->PlayEffect("explosion", {0.0f, 0.0f, 0.0f}, 0.0f, nullptr, false);
    // Played with the default arguments, unlike the explosion, so that stopping the level is tried
    // on both ways of playing an effect.
    effects->PlayEffect("pea_splat", {1.0f, 0.0f, 0.0f});
    FrameLoop::Step();
    ASSERT_EQ(2, Playing("explosion") + Playing("pea_splat"));
    LevelManager::Instance()->StopGame();
    // No frame runs between the stop and this count, so StopGame() has to put the effects away
    // before it returns.
    EXPECT_EQ(0, Playing("explosion") + Playing("pea_splat"));
}

}  // namespace
}  // namespace lawnkeep
