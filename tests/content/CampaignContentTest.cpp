/*
 * Loads the built assets through the store that ContentWorld sets up and checks them against each
 * other as one campaign: rewards against the plant catalogue, zombie templates against the kinds
 * that levels send, dialogue against what is new. Levels() supplies the levels in number order,
 * which matters where a test looks back, at kinds already seen or at the reward of the level
 * before. ZombieKindTest then compares single templates with the ordinary zombie.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/content/ContentWorld.h"

namespace lawnkeep {
namespace {

using engine::GameObject;

// The shipped levels, in order, as the level menu numbers them.
class CampaignContentTest : public testing::ContentWorld {
protected:
    std::vector<LevelConfigSO*> Levels() const {
        std::vector<LevelConfigSO*> levels;
        // Numbers start at 1 and the first one that loads nothing ends the list, so a gap cuts it
        // short: with levels 1, 2 and 4 the result holds two. Element i is therefore the level
        // loaded under number i + 1.
        for (int32_t n = 1;; ++n) {
            auto* level = store->Load<LevelConfigSO>(LevelConfigSO::AssetPath(n));
            if (level == nullptr) {
                return levels;
            }
            levels.push_back(level);
        }
    }
    // Every kind a level sends, its bosses included.
    static std::set<std::string> Kinds(const LevelConfigSO& level) {
        // The set merges a kind that is both an ordinary zombie and a boss of the level, as
        // bucketZombie is in level 3, into one name.
        std::set<std::string> kinds;
        for (const auto& kind : level.zombies) {
            kinds.insert(kind.zombieKey);
        }
        for (const auto& boss : level.bossWaves) {
            kinds.insert(boss.bossZombieKey);
        }
        return kinds;
    }
    // The speed of the walk animation, from the root velocity of its clip. Walking goes towards
    // negative x, so the sign is turned: a root velocity of -0.5 gives 0.5. A template without an
    // animator, controller, Walk state or clip gives 0, which fails the comparison with a nonzero
    // moveSpeed instead of dereferencing null.
    static float WalkSpeed(const GameObject& zombie) {
        const auto* animator = zombie.GetComponent<engine::Animator>();
        if (animator == nullptr || animator->runtimeAnimatorController() == nullptr) {
            return 0.0f;
        }
        const engine::AnimatorController& controller = *animator->runtimeAnimatorController();
        const int walk = controller.FindState("Walk");
        if (walk < 0 || controller.states[walk].clip == nullptr) {
            return 0.0f;
        }
        return -controller.states[walk].clip->rootVelocity.x;
    }
};

TEST_F(CampaignContentTest, TwelveValidLevelsOfDaysNightsAndAtLeastTwoBosses) {
    const std::vector<LevelConfigSO*> levels = Levels();
    ASSERT_GE(levels.size(), 12u);
    int nights = 0;
    int bosses = 0;
    for (LevelConfigSO* level : levels) {
        EXPECT_TRUE(level->Validate()) << level->levelIndex;
        EXPECT_FALSE(level->levelName.empty()) << level->levelIndex;
        nights += level->isNightMode ? 1 : 0;
        bosses += level->hasBossWave && !level->bossWaves.empty() ? 1 : 0;
    }
    EXPECT_GE(nights, 3);
    // nights grows by at most one per level, so this unsigned subtraction cannot wrap: 12 levels
    // with 4 nights leave 8 days.
    EXPECT_GE(levels.size() - nights, 3u);
    EXPECT_GE(bosses, 2);
}

// A reward names a plant of the catalogue, and every plant of the catalogue is either there
// from the start or the reward of exactly one level.
TEST_F(CampaignContentTest, EveryPlantIsThereAtTheStartOrTheRewardOfOneLevel) {
    std::map<std::string, bool> unlockedAtStart;
    for (const PlantDataSO* plant : store->LoadAll<PlantDataSO>("config/plantconfig")) {
        unlockedAtStart[plant->plantId] = plant->unlocked;
    }
    std::map<std::string, int> given;
    for (const LevelConfigSO* level : Levels()) {
        if (!level->unlockedPlantId.empty()) {
            // Checked here because the last loop walks the catalogue's ids and would not meet a
            // reward that names no plant.
            EXPECT_EQ(1u, unlockedAtStart.count(level->unlockedPlantId)) << level->levelIndex;
            ++given[level->unlockedPlantId];
        }
    }
    for (const auto& [id, atStart] : unlockedAtStart) {
        // given[id] makes a 0 for a plant that no level gives. A starting plant needs that 0 and a
        // locked one needs exactly 1, so a locked plant given by two levels fails with 2.
        EXPECT_EQ(atStart ? 0 : 1, given[id]) << id;
    }
}

TEST_F(CampaignContentTest, EveryZombieKindAppearsInSomeLevel) {
    std::set<std::string> sent;
    for (const LevelConfigSO* level : Levels()) {
        const std::set<std::string> kinds = Kinds(*level);
        sent.insert(kinds.begin(), kinds.end());
    }
    for (const GameObject* zombie : store->LoadAll<GameObject>("Prefabs/Zombies")) {
        EXPECT_EQ(1u, sent.count(zombie->name())) << zombie->name() << " is never sent";
    }
}

// The player is told about a zombie kind in the level that first sends it.
TEST_F(CampaignContentTest, ALevelThatBringsANewKindHasDialogue) {
    std::set<std::string> seen;
    for (const LevelConfigSO* level : Levels()) {
        bool brings = false;
        for (const std::string& kind : Kinds(*level)) {
            // The insert stands first so that || cannot skip it. Otherwise a level with two new
            // kinds would record just the first, and a later level would be held to bring the
            // second.
            brings = seen.insert(kind).second || brings;
        }
        if (brings) {
            EXPECT_TRUE(level->hasDialogue) << "level " << level->levelIndex;
        }
    }
}

// The level after a reward tells the player what the new plant does, by its name.
TEST_F(CampaignContentTest, TheLevelAfterARewardIntroducesTheNewPlant) {
    std::map<std::string, std::string> names;
    for (const PlantDataSO* plant : store->LoadAll<PlantDataSO>("config/plantconfig")) {
        names[plant->plantId] = plant->plantName;
    }
    const std::vector<LevelConfigSO*> levels = Levels();
    // Starts at 1 because each step looks back one level. The reward of the last level has no
    // level after it, so no introduction is asked for.
    for (size_t i = 1; i < levels.size(); ++i) {
        const std::string& reward = levels[i - 1]->unlockedPlantId;
        if (reward.empty()) {
            continue;
        }
        const std::string& name = names[reward];
        const auto& lines = levels[i]->dialogues;
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const auto& line) { return line.content.find(name) != std::string::npos; }))
            << "level " << levels[i]->levelIndex << " says nothing of " << name;
    }
}

TEST_F(CampaignContentTest, EveryLineHasASpeakerATextAndItsPortraitLoads) {
    for (const LevelConfigSO* level : Levels()) {
        EXPECT_EQ(level->hasDialogue, !level->dialogues.empty()) << level->levelIndex;
        for (const auto& line : level->dialogues) {
            EXPECT_FALSE(line.speakerName.empty()) << level->levelIndex;
            EXPECT_FALSE(line.content.empty()) << level->levelIndex;
            EXPECT_NE(nullptr, line.avatarSprite) << level->levelIndex << " " << line.speakerName;
            // A line that waits for the button would hold its panel over the lawn.
            EXPECT_GT(line.displayTime, 0.0f) << level->levelIndex << " " << line.content;
        }
    }
}

struct KindCase {
    const char* name;
    bool faster;   // than the ordinary zombie
    bool tougher;  // more hit points, armour included
};

class ZombieKindTest : public CampaignContentTest,
                       public ::testing::WithParamInterface<KindCase> {};

// Each kind walks at the speed its template says, and differs from the ordinary zombie.
TEST_P(ZombieKindTest, WalksAtItsOwnSpeedWithItsOwnStrength) {
    const KindCase& c = GetParam();
    const GameObject* normal = store->Load<GameObject>("Prefabs/Zombies/NormalZombie");
    const GameObject* zombie = store->Load<GameObject>(std::string("Prefabs/Zombies/") + c.name);
    ASSERT_NE(nullptr, normal);
    ASSERT_NE(nullptr, zombie);
    const auto* base = zombie->GetComponent<BaseZombie>();
    const auto* ordinary = normal->GetComponent<BaseZombie>();
    EXPECT_FLOAT_EQ(base->moveSpeed, WalkSpeed(*zombie));
    // Armour points count only when the template has an armour type. GiantZombie has none, so its
    // own hit points must exceed the ordinary zombie's.
    const auto strength = [](const BaseZombie& z) {
        return z.hitPoints + (z.armorType != BaseZombie::ArmorType::None ? z.armorHitPoints : 0);
    };
    if (c.faster) {
        EXPECT_GT(WalkSpeed(*zombie), WalkSpeed(*normal));
    } else {
        // A kind that is not faster may be slower or equal. NormalZombie is compared with itself
        // here, which needs the equal case.
        EXPECT_LE(WalkSpeed(*zombie), WalkSpeed(*normal));
    }
    EXPECT_EQ(c.tougher, strength(*base) > strength(*ordinary));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ZombieKindTest,
                         ::testing::Values(KindCase{"NormalZombie", false, false},
                                           KindCase{"RunnerZombie", true, false},
                                           KindCase{"GiantZombie", false, true},
                                           KindCase{"FlagZombie", false, false},
                                           KindCase{"ScreenDoorZombie", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lawnkeep
