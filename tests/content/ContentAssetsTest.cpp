/*
 * Checks the built content piece by piece: that the store validates it, that its JSON reads the
 * same through two readers, and that chosen levels, zombies and the shooter carry the parts the
 * game looks up. Tests on ContentAssetsTest and the suites derived from it get a fresh store from
 * ContentWorld's SetUp, while the JSON test reads files straight from disk and needs no world.
 * Tables of expected values drive the level and zombie suites. Outline() flattens an object tree
 * into text so that whole bodies can be compared at once.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/data/JsonReader.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/content/ContentWorld.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using ArmorType = BaseZombie::ArmorType;

class ContentAssetsTest : public testing::ContentWorld {};

TEST_F(ContentAssetsTest, EveryAssetAndSceneLoadsWithoutAnError) {
    // Comparing with an empty list, rather than asking whether the result is empty, makes a
    // failure print the strings that came back.
    EXPECT_EQ(std::vector<std::string>{}, store->ValidateAll());
}

// Content is read by the quick reader; it must read every shipped file as the library does.
TEST(ContentJsonTest, EveryContentFileReadsAsTheLibraryReadsIt) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(LAWNKEEP_TEST_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        // Binary mode keeps line endings as they are on disk, so both readers get the file's exact
        // bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        std::optional<nlohmann::json> read = engine::JsonReader::Read(text);
        ASSERT_TRUE(read) << entry.path();
        // Comparing the dumped text is stricter than comparing the values: nlohmann's == treats 1
        // and 1.0 as equal, while their dumps differ. The order of keys in the file does not
        // matter, because the library's default object type sorts them.
        EXPECT_EQ(read->dump(), nlohmann::json::parse(text).dump()) << entry.path();
        ++files;
    }
    // Without this, a content directory that holds no JSON file would pass, since the loop would
    // check nothing.
    EXPECT_GT(files, 0);
}

struct LevelCase {
    int index;
    bool night;
    std::vector<std::string> kinds;
    std::string boss;  // empty: no boss wave
};

// Takes WithParamInterface rather than TestWithParam, which derives from ::testing::Test itself
// and would give the fixture a second copy of that base.
class LevelContentTest : public ContentAssetsTest,
                         public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelContentTest, IsValidAndBringsItsKindsOnItsMap) {
    const LevelCase& c = GetParam();
    LevelConfigSO* level = store->Load<LevelConfigSO>(LevelConfigSO::AssetPath(c.index));
    ASSERT_NE(nullptr, level);
    EXPECT_TRUE(level->Validate());
    EXPECT_EQ(c.index, level->levelIndex);
    EXPECT_EQ(c.night, level->isNightMode);
    std::vector<std::string> kinds;
    for (const auto& kind : level->zombies) {
        kinds.push_back(kind.zombieKey);
        // Every kind a level names must be a zombie template, or its spawns fail.
        EXPECT_NE(nullptr, store->Load<GameObject>("Prefabs/Zombies/" + kind.zombieKey));
    }
    // Vectors are compared, so order and repeats count: level 2 must list NormalZombie and then
    // ConeZombie, each once.
    EXPECT_EQ(c.kinds, kinds);
    ASSERT_EQ(!c.boss.empty(), level->hasBossWave);
    // Several boss waves are allowed, but they must share one key: in level 3 each of them has to
    // be bucketZombie.
    for (const auto& boss : level->bossWaves) {
        EXPECT_EQ(c.boss, boss.bossZombieKey);
    }
}

// No name generator is given, so googletest numbers the cases from 0: the case ending in /0 is
// level 1.
INSTANTIATE_TEST_SUITE_P(FirstLevels, LevelContentTest,
                         ::testing::Values(LevelCase{1, false, {"NormalZombie"}, ""},
                                           LevelCase{2, false, {"NormalZombie", "ConeZombie"}, ""},
                                           LevelCase{3,
                                                     true,
                                                     {"NormalZombie", "ConeZombie", "bucketZombie"},
                                                     "bucketZombie"}));

TEST_F(ContentAssetsTest, TheFirstLevelIsGentlerThanTheNext) {
    const auto* first = store->Load<LevelConfigSO>(LevelConfigSO::AssetPath(1));
    const auto* second = store->Load<LevelConfigSO>(LevelConfigSO::AssetPath(2));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_GE(first->totalWaves, 2);
    EXPECT_LE(first->totalWaves, 3);
    EXPECT_LT(first->totalZombies, second->totalZombies);
    // With the bounds above, a first level of 2 waves needs at least 3 in the second, and one of 3
    // needs at least 4.
    EXPECT_LT(first->totalWaves, second->totalWaves);
}

struct ZombieCase {
    const char* name;
    ArmorType armor;
    const char* armorPiece;
};

class ZombieTemplateTest : public ContentAssetsTest,
                           public ::testing::WithParamInterface<ZombieCase> {};

TEST_P(ZombieTemplateTest, CarriesWhatTheGameLooksUp) {
    const ZombieCase& c = GetParam();
    GameObject* zombie = store->Load<GameObject>(std::string("Prefabs/Zombies/") + c.name);
    ASSERT_NE(nullptr, zombie);
    // The template's name is its pool key.
    EXPECT_EQ(c.name, zombie->name());
    auto* base = zombie->GetComponent<BaseZombie>();
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(c.armor, base->armorType);
    auto* animator = zombie->GetComponent<engine::Animator>();
    ASSERT_NE(nullptr, animator);
    for (const char* parameter : {"IsAttacking", "Die", "CharredDie"}) {
        EXPECT_TRUE(animator->HasParameter(parameter)) << parameter;
    }
    EXPECT_NE(nullptr, zombie->GetComponent<engine::Collider2D>());
    // A null armorPiece marks a kind without armour, for which the checks below do not apply.
    if (c.armorPiece == nullptr) {
        return;
    }
    ASSERT_NE(nullptr, base->damagedArmorPrefab);
    EXPECT_EQ(c.armorPiece, base->damagedArmorPrefab->name());
    EXPECT_NE(nullptr, base->damagedArmorPrefab->GetComponent<engine::SpriteRenderer>());
    ASSERT_TRUE(base->armorMount);
    EXPECT_EQ("ArmorMount", base->armorMount->gameObject()->name());
    // One picture per damage state.
    ASSERT_EQ(3u, base->armorSprites.size());
    for (const engine::Sprite* sprite : base->armorSprites) {
        EXPECT_NE(nullptr, sprite);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, ZombieTemplateTest,
    ::testing::Values(ZombieCase{"NormalZombie", ArmorType::None, nullptr},
                      ZombieCase{"ConeZombie", ArmorType::Light, "ConeArmor"},
                      ZombieCase{"bucketZombie", ArmorType::Heavy, "BucketArmor"},
                      ZombieCase{"RunnerZombie", ArmorType::None, nullptr},
                      ZombieCase{"GiantZombie", ArmorType::None, nullptr},
                      ZombieCase{"FlagZombie", ArmorType::None, nullptr},
                      ZombieCase{"ScreenDoorZombie", ArmorType::Heavy, "ScreenDoorArmor"}),
    [](const auto& info) { return std::string(info.param.name); });

// One line per object of a zombie: its path, transform, flags and the picture it draws.
std::vector<std::string> Outline(const GameObject& object, const std::string& path) {
    // Lines come depth first, a parent before its children and the children in their stored order,
    // so two trees match only if their order does too. The root's path is passed in as empty and
    // its name is never written, which lets zombies of different names compare equal. Components
    // are counted, not named, and "-" stands for no picture.
    const engine::Transform& t = *object.transform();
    const auto* renderer = object.GetComponent<engine::SpriteRenderer>();
    std::vector<std::string> lines = {fmt::format(
        "{0} {1} {2} {3} ({4}, {5}) {6} ({7}, {8}) {9} {10}", path, object.activeSelf(),
        object.layer(), object.tag(), t.localPosition().x, t.localPosition().y, t.localRotation(),
        t.localScale().x, t.localScale().y, object.components().size(),
        renderer != nullptr && renderer->sprite() != nullptr ? renderer->sprite()->name()
                                                             : std::string("-"))};
    for (const engine::Transform* child : t.children()) {
        const std::vector<std::string> below =
            Outline(*child->gameObject(), path + "/" + child->gameObject()->name());
        lines.insert(lines.end(), below.begin(), below.end());
    }
    return lines;
}

// The armoured kinds extend the ordinary zombie: the same body, plus where the armour sits.
TEST_F(ContentAssetsTest, ArmouredKindsWearTheOrdinaryBody) {
    GameObject* normal = store->Load<GameObject>("Prefabs/Zombies/NormalZombie");
    ASSERT_NE(nullptr, normal);
    const auto* walker = normal->GetComponent<BaseZombie>();
    std::vector<std::string> body = Outline(*normal, "");
    for (const char* name : {"ConeZombie", "bucketZombie"}) {
        GameObject* zombie = store->Load<GameObject>(std::string("Prefabs/Zombies/") + name);
        ASSERT_NE(nullptr, zombie) << name;
        std::vector<std::string> outline = Outline(*zombie, "");
        // rfind with position 0 is a test for a prefix. The space that ends the prefix closes the
        // path, so "/Body/Torso/Head/ArmorMount (…" is not confused with an object below the
        // mount, whose path goes on with a slash.
        const auto mount = std::find_if(outline.begin(), outline.end(), [](const std::string& l) {
            return l.rfind("/Body/Torso/Head/ArmorMount ", 0) == 0;
        });
        ASSERT_NE(outline.end(), mount) << name;
        // Takes out the mount's own line and nothing else, so an object hung under the mount would
        // still make the outlines differ.
        outline.erase(mount);
        EXPECT_EQ(body, outline) << name;

        const auto* armoured = zombie->GetComponent<BaseZombie>();
        // The body's own numbers stay the ordinary zombie's, so these kinds gain strength through
        // their armour alone.
        EXPECT_EQ(walker->hitPoints, armoured->hitPoints) << name;
        EXPECT_EQ(walker->attackDamage, armoured->attackDamage) << name;
        EXPECT_EQ(walker->moveSpeed, armoured->moveSpeed) << name;
        // Mounts are the zombie's own objects, not the ordinary zombie's.
        EXPECT_EQ(zombie, armoured->effectMount->root()->gameObject()) << name;
        EXPECT_EQ(zombie, armoured->armorMount->root()->gameObject()) << name;
    }
}

TEST_F(ContentAssetsTest, TheShooterHasItsCatalogueRecord) {
    const PlantDataSO* record = PlantRecord("shooter");
    ASSERT_NE(record, nullptr);
    const PlantDataSO& shooter = *record;
    // Compares pointers: the record must refer to the very object the store returns for that path,
    // not to an equal copy.
    EXPECT_EQ(shooter.prefab, store->Load<GameObject>("Prefabs/Plants/Shooter"));
    EXPECT_NE(shooter.prefab->GetComponent<PlantShooter>(), nullptr);
    EXPECT_NE(shooter.icon, nullptr);
    EXPECT_TRUE(shooter.unlocked);  // the first plant a new player has
}

TEST_F(ContentAssetsTest, TheShooterFiresFromItsMuzzleAndAnimatesItsAttack) {
    GameObject* shooter = store->Load<GameObject>("Prefabs/Plants/Shooter");
    ASSERT_NE(nullptr, shooter);
    EXPECT_NE(nullptr, shooter->GetComponent<BasePlant>());
    auto* gun = shooter->GetComponent<PlantShooter>();
    ASSERT_NE(nullptr, gun);
    EXPECT_FALSE(gun->projectileType.empty());
    ASSERT_TRUE(gun->shootPoint);
    EXPECT_EQ("Muzzle", gun->shootPoint->gameObject()->name());
    auto* animator = shooter->GetComponent<engine::Animator>();
    ASSERT_NE(nullptr, animator);
    // The name comes from the constant in PlantShooter, so changing it without changing the
    // animator's parameter fails here.
    EXPECT_TRUE(animator->HasParameter(PlantShooter::ATTACK_PARAMETER));
}

}  // namespace
}  // namespace lawnkeep
