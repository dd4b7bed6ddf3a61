/*
 * Checks that ElectricRangePlant zaps once every two seconds, taking 20 hit points from each
 * living zombie in a circle around it, with one sound per zap and a flash per zombie. Zombies are
 * placed first and kept still; MakePlant then starts the interval, and RunSeconds stops just
 * before or just after a zap is due. What happened is read from hit points, from warnings naming
 * the sound, and from the particle systems in the world. Moving the plant or switching it off and
 * on restarts the wait, while losing its hit points ends the zaps for good.
 */
#include "game/Plants/ElectricRangePlant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/Managers/AudioManager.h"
#include "tests/game/support/EffectsWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

// An audio service without clips names every sound it is asked for in a warning.
constexpr const char* kZapHeard = "音效 'Lightning' 未找到";

// Counts whole lines that match exactly, so other warnings logged in the meantime do not disturb
// the result.
int Count(const std::vector<std::string>& lines, const std::string& line) {
    int count = 0;
    for (const std::string& each : lines) {
        count += each == line ? 1 : 0;
    }
    return count;
}

// The plant at the origin; zombies stand still where they are put.
class ElectricRangePlantTest : public testing::EffectsWorldTest {
protected:
    ElectricRangePlant* MakePlant(int32_t hitPoints = 100) {
        GameObject* object = GameObject::Create("Electric");
        // Kept inactive while it is put together, so the BasePlant and its hit points are in place
        // before the electric part wakes. Activating it at the end marks the start of the first
        // interval.
        object->SetActive(false);
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        base = object->AddComponent<BasePlant>();
        base->hitPoints = hitPoints;
        plant = object->AddComponent<ElectricRangePlant>();
        object->SetActive(true);
        return plant;
    }
    BaseZombie* StandingZombie(Vector2 at, int32_t hitPoints = 1000) {
        BaseZombie* z = Spawn(at);
        // Written after Spawn has reset the zombie, so the reset cannot overwrite the value.
        z->hitPoints = hitPoints;
        // With its animator stopped the zombie does not walk, so its distance to the plant stays
        // as the test placed it.
        z->animator()->SetSpeed(0.0f);
        return z;
    }
    // Each zombie from its own pool, so several stand on the lawn at once.
    BaseZombie* Spawn(Vector2 at) {
        GameObject* object = GameObject::Instantiate(*zombieTemplate);
        object->transform()->SetPosition(at);
        auto* z = object->GetComponent<BaseZombie>();
        z->ResetZombie();
        return z;
    }

    // Both are null until MakePlant runs and point to parts of the same object. Tests change hit
    // points through base and move or switch off the object through plant.
    BasePlant* base = nullptr;
    ElectricRangePlant* plant = nullptr;
};

TEST_F(ElectricRangePlantTest, OneZapHitsEveryLivingZombieInTheCircleWhateverTheRow) {
    struct Case {
        const char* name;
        Vector2 at;
        bool hit;
    };
    // The circle of 2 reaches a zombie collider of 0.3 whose centre is within 2.3.
    const std::vector<Case> cases{
        {"ahead in its row", {1.5f, 0.0f}, true},  {"behind it", {-1.0f, 0.0f}, true},
        {"two rows up", {0.0f, 2.0f}, true},       {"row below, ahead", {1.2f, -1.2f}, true},
        {"just reached", {2.25f, 0.0f}, true},     {"out of reach", {2.4f, 0.0f}, false},
        {"far down the lane", {5.0f, 0.0f}, false}};
    std::vector<BaseZombie*> zombies;
    for (const Case& c : cases) {
        zombies.push_back(StandingZombie(c.at));
    }
    MakePlant();
    // Just past the first zap at 2 s and far from the second, so a zombie that was hit has lost 20
    // exactly once.
    RunSeconds(2.05f);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].hit ? 980 : 1000, zombies[i]->hitPoints) << cases[i].name;
    }
}

TEST_F(ElectricRangePlantTest, TheFirstZapComesAfterOneIntervalThenOneEveryInterval) {
    BaseZombie* z = StandingZombie({1.0f, 0.0f});
    MakePlant();
    const struct {
        float at;
        int32_t hitPoints;
    } checks[] = {{1.95f, 1000}, {2.05f, 980}, {3.95f, 980}, {4.05f, 960}, {6.05f, 940}};
    float now = 0.0f;
    for (const auto& check : checks) {
        // The table holds times since the start, so each run covers the gap to the next check,
        // such as 0.10 s from 1.95 to 2.05 s.
        RunSeconds(check.at - now);
        now = check.at;
        EXPECT_EQ(check.hitPoints, z->hitPoints) << "at " << check.at << " s";
    }
}

TEST_F(ElectricRangePlantTest, AMoveStartsTheIntervalAgain) {
    BaseZombie* z = StandingZombie({1.0f, 1.0f});
    MakePlant();
    RunSeconds(1.5f);
    // Zombie and plant are 1.4 units apart before the move and 1 unit after it, so only the timing
    // can change the result. Moving at 1.5 s shifts the zap from 2.0 to 3.5 s, which the checks at
    // 2.1, 3.4 and 3.6 s enclose.
    plant->transform()->SetPosition({0.0f, 1.0f});
    RunSeconds(0.6f);
    EXPECT_EQ(1000, z->hitPoints) << "the wait began again at the move";
    RunSeconds(1.3f);
    EXPECT_EQ(1000, z->hitPoints);
    RunSeconds(0.2f);
    EXPECT_EQ(980, z->hitPoints) << "two seconds after the move";
}

TEST_F(ElectricRangePlantTest, SwitchingItOffAndOnStartsTheIntervalAgain) {
    BaseZombie* z = StandingZombie({1.0f, 0.0f});
    MakePlant();
    RunSeconds(1.5f);
    plant->gameObject()->SetActive(false);
    RunSeconds(3.0f);
    plant->gameObject()->SetActive(true);
    // Neither the 1.5 s before the switch nor the 3 s spent inactive count: 1.9 s after coming
    // back there is still no zap, and at 2.1 s there has been one.
    RunSeconds(1.9f);
    EXPECT_EQ(1000, z->hitPoints);
    RunSeconds(0.2f);
    EXPECT_EQ(980, z->hitPoints);
}

TEST_F(ElectricRangePlantTest, APlantWithoutHitPointsNeverZapsAgain) {
    BaseZombie* z = StandingZombie({1.0f, 0.0f});
    MakePlant();
    RunSeconds(2.05f);
    ASSERT_EQ(980, z->hitPoints);
    base->hitPoints = 0;
    // Spans the zap due at 4 s, where the plant is found without hit points. Giving them back
    // afterwards starts nothing, although two more intervals pass.
    RunSeconds(2.0f);
    base->hitPoints = 100;
    RunSeconds(4.0f);
    EXPECT_EQ(980, z->hitPoints) << "the routine ended for good";
}

TEST_F(ElectricRangePlantTest, WithoutAPlantBaseItNeverZaps) {
    BaseZombie* z = StandingZombie({1.0f, 0.0f});
    GameObject::Create("Bare")->AddComponent<ElectricRangePlant>();
    // Two full intervals pass, so neither the first nor a later zap comes from an object that has
    // no BasePlant.
    RunSeconds(4.1f);
    EXPECT_EQ(1000, z->hitPoints);
}

TEST_F(ElectricRangePlantTest, AZapIsHeardOnceHoweverManyItHitsAndNotAtAllWhenNoneLives) {
    ASSERT_NE(nullptr, GameObject::Create("AudioManager")->AddComponent<AudioManager>());
    // With 30 hit points a zombie survives the first zap at 10 and dies on the second at -10. That
    // gives one zap that wounds two, one that kills two, and a third that finds nobody alive and
    // stays silent.
    BaseZombie* a = StandingZombie({1.0f, 0.0f}, 30);
    BaseZombie* b = StandingZombie({0.0f, 1.0f}, 30);
    MakePlant();
    LogCapture log;
    RunSeconds(2.05f);
    EXPECT_EQ(1, Count(log.Messages(LogLevel::Warning), kZapHeard));

    RunSeconds(2.0f);
    ASSERT_TRUE(a->IsDead());
    ASSERT_TRUE(b->IsDead());
    EXPECT_EQ(2, Count(log.Messages(LogLevel::Warning), kZapHeard));
    RunSeconds(2.0f);
    EXPECT_EQ(2, Count(log.Messages(LogLevel::Warning), kZapHeard)) << "only dead zombies";
}

// A zombie on its way out may still have a collider on: it is not hit and not heard.
TEST_F(ElectricRangePlantTest, ADeadZombieWhoseColliderIsStillOnIsPassedOver) {
    ASSERT_NE(nullptr, GameObject::Create("AudioManager")->AddComponent<AudioManager>());
    BaseZombie* dying = StandingZombie({1.0f, 0.0f}, 10);
    MakePlant();
    RunSeconds(1.9f);
    ASSERT_TRUE(dying->TakeDamage(10, false));
    // Switched back on by hand, so the circle can still find the body and the plant has to look at
    // whether the zombie is dead.
    dying->GetComponent<engine::Collider2D>()->SetEnabled(true);
    // Read after the fatal hit, so any loss from the zap at 2 s would show.
    const int32_t left = dying->hitPoints;
    LogCapture log;
    RunSeconds(0.15f);
    EXPECT_EQ(left, dying->hitPoints);
    EXPECT_EQ(0, Count(log.Messages(LogLevel::Warning), kZapHeard));
}

TEST_F(ElectricRangePlantTest, EachZappedZombieShowsAFlashWhereItWasStruckForOneSecond) {
    // The effect has to be available before the first zap asks for it.
    StartEffects({"lightning_Hit"});
    BaseZombie* z = StandingZombie({1.0f, 0.0f});
    MakePlant();
    RunSeconds(2.05f);
    // The only particles in this world are effects.
    const auto playing = engine::FindObjectsOfType<engine::ParticleSystem>();
    ASSERT_EQ(1u, playing.size()) << "one flash for one zombie";
    GameObject* flash = playing.front()->gameObject();
    // Remembered before the zombie is moved, so the later check can tell a flash that stays where
    // it struck from one that follows.
    const Vector3 struck = z->GetEffectMountPosition();
    EXPECT_NEAR(struck.x, flash->transform()->position().x, 1e-4f);
    EXPECT_NEAR(struck.y, flash->transform()->position().y, 1e-4f);
    z->transform()->SetPosition({0.5f, 0.0f});
    RunSeconds(0.5f);
    EXPECT_NEAR(struck.x, flash->transform()->position().x, 1e-4f) << "it does not follow";
    EXPECT_TRUE(flash->activeSelf());
    // The flash began at 2 s and this reaches about 3.15 s, past its one second. It is switched
    // off rather than destroyed, so it can be used again.
    RunSeconds(0.6f);
    EXPECT_FALSE(flash->activeSelf()) << "given back after a second";
}

TEST_F(ElectricRangePlantTest, AFlashIsGivenBackEvenWhenThePlantIsGoneBeforeItsSecondIsOver) {
    StartEffects({"lightning_Hit"});
    StandingZombie({1.0f, 0.0f});
    MakePlant();
    RunSeconds(2.05f);
    const auto playing = engine::FindObjectsOfType<engine::ParticleSystem>();
    ASSERT_EQ(1u, playing.size());
    // A handle turns false once its object is destroyed, so the check below can tell a flash that
    // was given back from one that went with the plant.
    Handle<GameObject> flash = playing.front()->gameObject();
    // The plant goes about 0.05 s into the flash, so the return at the end of the second cannot
    // depend on the plant still being there.
    engine::Object::Destroy(plant->gameObject());
    RunSeconds(1.1f);
    ASSERT_TRUE(flash);
    EXPECT_FALSE(flash->activeSelf());
}

}  // namespace
}  // namespace lawnkeep
