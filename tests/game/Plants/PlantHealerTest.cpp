/*
 * Checks which plants a healer heals, by how much and how often, and how its particles, disc and
 * rings follow a heal. Each test places plants with chosen hit points around a healer, runs frames
 * and reads back the hit points and the active flags of the effect objects. HealerAt shortens the
 * interval to a single frame so that one step gives one heal; tests that then watch the effects
 * raise it to 100 s, so that no second heal disturbs them.
 */
#include "game/Plants/PlantHealer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Plants/BasePlant.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;

void RunSeconds(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a quotient just under a whole
    // number does not lose one.
    FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
}

int ActiveCount(const std::vector<engine::Handle<GameObject>>& objects) {
    int count = 0;
    for (const auto& object : objects) {
        // The handle is tested first, so an object that no longer exists counts as not active.
        count += object && object->activeSelf() ? 1 : 0;
    }
    return count;
}

// Plants on the lawn, each a collider on the "Plant" layer with its hit points.
class PlantHealerTest : public testing::WorldTest {
protected:
    static BasePlant* PlantAt(engine::Vector2 at, int32_t hitPoints, const char* name = "Nut") {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition(at);
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
        BasePlant* plant = object->AddComponent<BasePlant>();
        plant->hitPoints = hitPoints;
        return plant;
    }
    // A healer of its own hit points, healing on its first frame unless told otherwise.
    static PlantHealer* HealerAt(engine::Vector2 at, int32_t hitPoints = 100,
                                 int32_t particles = 5) {
        BasePlant* plant = PlantAt(at, hitPoints, "Healer");
        GameObject* object = plant->gameObject();
        // The object is switched off while the healer is added, so the particle count and interval
        // are set before it becomes active.
        object->SetActive(false);
        PlantHealer* healer = object->AddComponent<PlantHealer>();
        healer->particleCount = particles;
        healer->healInterval = engine::Time::kFixedStep;  // the first frame heals
        object->SetActive(true);
        return healer;
    }
};

// One heal gives 10 points: 50 becomes 60, and 95 stops at 100. A plant already at 150 keeps its
// points instead of being cut down to the maximum.
TEST_F(PlantHealerTest, HealsTheDamagedPlantsInRangeUpToTheMaximumButNeverItself) {
    struct Case {
        const char* name;
        engine::Vector2 at;
        int32_t hitPoints;
        int32_t healed;
    };
    const std::vector<Case> cases{
        {"next to it", {1.0f, 0.0f}, 50, 60},
        {"near full", {0.0f, 1.0f}, 95, 100},
        {"full", {-1.0f, 0.0f}, 100, 100},
        {"authored above the maximum", {0.0f, -1.0f}, 150, 150},
        {"out of range", {3.5f, 0.0f}, 50, 50},
    };
    std::vector<BasePlant*> plants;
    for (const Case& c : cases) {
        plants.push_back(PlantAt(c.at, c.hitPoints, c.name));
    }
    // The healer itself is damaged, so healing itself would show as 50 instead of 40.
    PlantHealer* healer = HealerAt({0.0f, 0.0f}, 40);
    FrameLoop::Step();

    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(plants[i]->hitPoints, cases[i].healed) << cases[i].name;
    }
    EXPECT_EQ(healer->GetComponent<BasePlant>()->hitPoints, 40) << "never heals itself";
    // Only the plants at 50 and 95 gained points, hence two particles for five neighbours.
    EXPECT_EQ(ActiveCount(healer->healingParticles()), 2) << "a plus for each healed plant";
}

// Skipping itself does not mean skipping healers: each gains 10 points from the other in the same
// frame.
TEST_F(PlantHealerTest, TwoHealersHealEachOther) {
    PlantHealer* left = HealerAt({0.0f, 0.0f}, 50);
    PlantHealer* right = HealerAt({1.0f, 0.0f}, 70);
    FrameLoop::Step();
    EXPECT_EQ(left->GetComponent<BasePlant>()->hitPoints, 60);
    EXPECT_EQ(right->GetComponent<BasePlant>()->hitPoints, 80);
}

TEST_F(PlantHealerTest, ParticlesAreReusedAndNeverMoreThanMade) {
    struct Case {
        int32_t particles;
        int flying;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {5, 5}}) {
        // Both cases share one test, so the world is torn down and built again by hand for each.
        TearDown();
        SetUp();
        std::vector<BasePlant*> plants;
        for (int i = 0; i < 7; ++i) {
            // The seven plants stand from x = -0.9 to 0.9 in one row, close enough for the healer
            // to reach each of them. With five particles, two plants are healed without one.
            plants.push_back(PlantAt({0.3f * static_cast<float>(i) - 0.9f, 1.0f}, 30));
        }
        PlantHealer* healer = HealerAt({0.0f, 0.0f}, 100, c.particles);
        FrameLoop::Step();
        for (BasePlant* plant : plants) {
            EXPECT_EQ(plant->hitPoints, 40) << c.particles << " particles: healing still works";
        }
        EXPECT_EQ(ActiveCount(healer->healingParticles()), c.flying) << c.particles;
        healer->healInterval = 100.0f;
        RunSeconds(1.1f);
        EXPECT_EQ(ActiveCount(healer->healingParticles()), 0) << "each flies for a second";
    }
}

TEST_F(PlantHealerTest, TheDiscShowsWhileHealingAndTheRingsSpreadOneAfterAnother) {
    PlantAt({1.0f, 0.0f}, 50);
    PlantHealer* healer = HealerAt({0.0f, 0.0f});
    FrameLoop::Step();
    healer->healInterval = 100.0f;
    ASSERT_NE(healer->healArea(), nullptr);
    ASSERT_EQ(healer->ripples().size(), 3u);
    EXPECT_TRUE(healer->healArea()->activeSelf());
    // Rings start at 0, 0.2 and 0.4 s, so two are out at 0.25 s. The last ends at 0.4 + 0.75 =
    // 1.15 s, before the final check at about 1.55 s.
    RunSeconds(0.25f);
    EXPECT_EQ(ActiveCount(healer->ripples()), 2) << "0.2 s apart";
    RunSeconds(0.3f);
    EXPECT_FALSE(healer->healArea()->activeSelf()) << "hidden half a second after the heal";
    RunSeconds(1.0f);
    EXPECT_EQ(ActiveCount(healer->ripples()), 0) << "each ring lasts 0.75 s";
}

// With the audio service a heal that healed something is heard and its disc stays longer.
TEST_F(PlantHealerTest, WithTheAudioServiceAHealKeepsItsDiscForOneAndAHalfSeconds) {
    ASSERT_NE(GameObject::Create("AudioManager")->AddComponent<AudioManager>(), nullptr);
    PlantAt({1.0f, 0.0f}, 50);
    PlantHealer* healer = HealerAt({0.0f, 0.0f});
    FrameLoop::Step();
    healer->healInterval = 100.0f;
    // At 1 s the disc would already be gone without the audio service; at 1.6 s it has passed its
    // longer time as well.
    RunSeconds(1.0f);
    EXPECT_TRUE(healer->healArea()->activeSelf());
    RunSeconds(0.6f);
    EXPECT_FALSE(healer->healArea()->activeSelf());
}

TEST_F(PlantHealerTest, TheFirstHealComesBetweenOneAndAHalfAndThreeSeconds) {
    for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
        TearDown();
        SetUp();
        engine::Random::InitState(seed);
        BasePlant* plant = PlantAt({1.0f, 0.0f}, 50);
        // Built without HealerAt, whose one-frame interval would replace the default timing tested
        // here.
        GameObject* object = PlantAt({0.0f, 0.0f}, 100, "Healer")->gameObject();
        object->AddComponent<PlantHealer>();
        RunSeconds(1.45f);
        EXPECT_EQ(plant->hitPoints, 50) << seed;
        // By 3.05 s exactly one heal has happened: 60 points, not 70. Several seeds sample the
        // random first delay.
        RunSeconds(1.6f);
        EXPECT_EQ(plant->hitPoints, 60) << seed;
    }
}

}  // namespace
}  // namespace lawnkeep
