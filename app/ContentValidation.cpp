/*
 * Checks the content as a whole and collects every fault as a line of text. Run starts from the
 * store's own list of load problems and adds the findings of the level, audio and effect checks,
 * skipping a group whose folder is absent. The level checks compare keys with two name sets, so
 * these are filled before the first level is looked at. Problem and Warning format their lines
 * alike, but only Problem adds to the list that decides the result.
 */
#include "app/ContentValidation.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/AudioKeyCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/PlantHealer.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Projectiles/Projectile.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {
namespace {

// Paths are relative to the content root, as asset paths are, and the plant folder also appears in
// messages.
constexpr const char* kPlantFolder = "config/plantconfig";
constexpr const char* kAudioFolder = "Audio";
constexpr const char* kPlantTemplateFolder = "Prefabs/Plants";

std::string LowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char holds for bytes above 127 where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The effects a template plays by name, with the field that names each; empty names and the
// settings that are switched off play nothing.
std::vector<std::pair<std::string, std::string>> NamedEffects(const engine::GameObject& prefab) {
    // Pairs rather than a map: two components may fill the same field with different names, and
    // each one has to be checked.
    std::vector<std::pair<std::string, std::string>> named;
    auto add = [&](const char* field, const std::string& name, bool used = true) {
        if (used && !name.empty()) {
            named.emplace_back(field, name);
        }
    };
    for (const auto* zombie : prefab.GetComponentsInChildren<BaseZombie>(true)) {
        // An armour effect counts only when the zombie wears armour: with ArmorType::None the name
        // may be anything and is not looked up.
        add("BaseZombie.armorBreakEffectName", zombie->armorBreakEffectName,
            zombie->armorType != BaseZombie::ArmorType::None);
    }
    for (const auto* bullet : prefab.GetComponentsInChildren<Projectile>(true)) {
        add("Projectile.hitEffectName", bullet->hitEffectName);
        add("Projectile.slowEffectKey", bullet->slowEffectKey, bullet->useSlowEffect);
    }
    for (const auto* shooter : prefab.GetComponentsInChildren<PlantShooter>(true)) {
        add("PlantShooter.shootEffectName", shooter->shootEffectName, shooter->enableShootEffect);
    }
    for (const auto* mine : prefab.GetComponentsInChildren<PotatoMine>(true)) {
        add("PotatoMine.explosionEffectKey", mine->explosionEffectKey);
    }
    for (const auto* healer : prefab.GetComponentsInChildren<PlantHealer>(true)) {
        add("PlantHealer.healEffectName", healer->healEffectName);
    }
    return named;
}

// A plant asset without an id goes by its file name, lower case, blanks as "_".
std::string IdOf(const PlantDataSO& plant) {
    if (!plant.plantId.empty()) {
        return plant.plantId;
    }
    std::string id = plant.name();
    // "Potato Mine" becomes "potato_mine". A plantId that is filled in is returned above as it
    // stands, without this change of case.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) {
        return c == ' ' ? '_' : static_cast<char>(std::tolower(c));
    });
    return id;
}

}  // namespace

// Keeps a reference, so the store has to outlive this object.
ContentValidation::ContentValidation(engine::AssetStore& store) : store_(store) {}

bool ContentValidation::Run() {
    // Assigning replaces the list of an earlier run. Loading comes first because later checks pass
    // over assets that failed to load, counting on their errors being in this list already.
    problems_ = store_.ValidateAll();
    if (HasFolder(LevelConfigSO::RESOURCE_FOLDER)) {
        // Both sets have to be complete before the loop: CheckKeys reads them, and an empty set
        // would make good keys look unknown.
        zombieKinds_ = ZombieKinds();
        plantIds_ = PlantIds();
        for (const LevelConfigSO* level :
             store_.LoadAll<LevelConfigSO>(LevelConfigSO::RESOURCE_FOLDER)) {
            CheckLevel(*level);
        }
    }
    if (HasFolder(kAudioFolder)) {
        for (const AudioKeyCheck::Finding& missing : AudioKeyCheck(store_).Run()) {
            Problem(missing.file, missing.field, missing.message);
        }
    }
    if (HasFolder(EffectManager::EFFECTS_PATH)) {
        CheckEffectNames();
    }
    return problems_.empty();
}

void ContentValidation::CheckLevel(const LevelConfigSO& level) {
    const std::string file = level.assetPath() + ".json";
    // An error fails the validation; any other finding is logged and leaves the result alone.
    for (const LevelConfigSO::Finding& finding : level.Check()) {
        if (finding.error) {
            Problem(file, finding.field, finding.message);
        } else {
            Warning(file, finding.field, finding.message);
        }
    }
    CheckLevelNumber(level, file);
    CheckKeys(level, file);
}

void ContentValidation::CheckLevelNumber(const LevelConfigSO& level, const std::string& file) {
    // Compares the asset's name with the name its levelIndex would give. A level file copied under
    // a new name but still holding the old number is caught here.
    if (level.name() != LevelConfigSO::FileName(level.levelIndex)) {
        Problem(file, "/levelIndex",
                fmt::format("levelIndex {0} differs from the file's number: level {0} is read "
                            "from \"{1}.json\"",
                            level.levelIndex, LevelConfigSO::FileName(level.levelIndex)));
    }
}

void ContentValidation::CheckKeys(const LevelConfigSO& level, const std::string& file) {
    // The index goes into the field path and counts from 0, so a bad key in the second entry is
    // reported at /zombies/1/zombieKey. Empty keys are passed over here.
    for (size_t i = 0; i < level.zombies.size(); ++i) {
        const std::string& key = level.zombies[i].zombieKey;
        if (!key.empty() && !KnownOrReported(key)) {
            Problem(
                file, fmt::format("/zombies/{0}/zombieKey", i),
                fmt::format("no zombie template \"{0}\" in {1}", key, ZombieManager::ZOMBIES_PATH));
        }
    }
    for (size_t i = 0; i < level.bossWaves.size(); ++i) {
        const std::string& key = level.bossWaves[i].bossZombieKey;
        if (!key.empty() && !KnownOrReported(key)) {
            Problem(
                file, fmt::format("/bossWaves/{0}/bossZombieKey", i),
                fmt::format("no zombie template \"{0}\" in {1}", key, ZombieManager::ZOMBIES_PATH));
        }
    }
    // The comparison is exact, case included. For a plant asset without an id, the level has to
    // use the form IdOf derives from the file name.
    if (!level.unlockedPlantId.empty() && plantIds_.count(level.unlockedPlantId) == 0) {
        Problem(file, "/unlockedPlantId",
                fmt::format("no plant \"{0}\" in {1}", level.unlockedPlantId, kPlantFolder));
    }
}

bool ContentValidation::KnownOrReported(const std::string& key) {
    if (zombieKinds_.count(key) != 0) {
        return true;
    }
    // A template file of that name that failed to load has been reported by that file.
    const std::string path = std::string(ZombieManager::ZOMBIES_PATH) + "/" + key;
    std::error_code error;
    // The order matters: a key with a slash is turned down first, so it cannot point outside the
    // zombie folder's own files, and the file must exist before the store is asked to load it.
    // Null then means the load failed. A template that loads but has no zombie on its root gives
    // false, and the caller reports the key.
    return key.find_first_of("/\\") == std::string::npos &&
           std::filesystem::is_regular_file(store_.root() / (path + ".json"), error) &&
           store_.Load<engine::GameObject>(path) == nullptr;
}

// Effect names are looked up in lower case, as the effect service does.
void ContentValidation::CheckEffectNames() {
    // Names go in lower case here and are lowered again when looked up, so a template "Boom"
    // answers to "BOOM" as well.
    std::set<std::string> effects;
    for (const engine::GameObject* prefab :
         store_.LoadAll<engine::GameObject>(EffectManager::EFFECTS_PATH)) {
        effects.insert(LowerCase(prefab->name()));
    }
    for (const char* folder :
         {ZombieManager::ZOMBIES_PATH, ProjectileManager::PROJECTILES_PATH, kPlantTemplateFolder}) {
        // Goes file by file so that the path is at hand for the message. A name missing from
        // several templates is reported for each of them.
        for (const std::string& path : TemplatePaths(folder)) {
            const engine::GameObject* prefab = store_.Load<engine::GameObject>(path);
            if (prefab == nullptr) {
                continue;  // its own load error has been reported
            }
            for (const auto& [field, name] : NamedEffects(*prefab)) {
                if (effects.count(LowerCase(name)) == 0) {
                    Problem(path + ".json", field,
                            fmt::format("no effect template \"{0}\" in {1}", name,
                                        EffectManager::EFFECTS_PATH));
                }
            }
        }
    }
}

// The folder's template files as asset paths, in name order.
std::vector<std::string> ContentValidation::TemplatePaths(const std::string& folder) const {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, so an absent folder simply has no templates. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(store_.root() / folder, error)) {
        if (entry.path().extension() == ".json") {
            paths.push_back(folder + "/" + entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting keeps the messages in the same order from run to
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool ContentValidation::HasFolder(const std::string& folder) const {
    std::error_code error;
    return std::filesystem::is_directory(store_.root() / folder, error);
}

// The kinds the zombie catalogue takes: templates of the folder with a zombie on the root.
std::set<std::string> ContentValidation::ZombieKinds() {
    std::set<std::string> kinds;
    // Without the folder the set stays empty, and every zombie or boss key a level names is then
    // reported.
    if (!HasFolder(ZombieManager::ZOMBIES_PATH)) {
        return kinds;
    }
    for (const engine::GameObject* prefab :
         store_.LoadAll<engine::GameObject>(ZombieManager::ZOMBIES_PATH)) {
        if (prefab->GetComponent<BaseZombie>() != nullptr) {
            kinds.insert(prefab->name());
        }
    }
    return kinds;
}

std::set<std::string> ContentValidation::PlantIds() {
    std::set<std::string> ids;
    // As with the zombies, no folder means no ids, so any reward plant a level names becomes a
    // problem.
    if (!HasFolder(kPlantFolder)) {
        return ids;
    }
    for (const PlantDataSO* plant : store_.LoadAll<PlantDataSO>(kPlantFolder)) {
        ids.insert(IdOf(*plant));
    }
    return ids;
}

void ContentValidation::Problem(const std::string& file, const std::string& field,
                                const std::string& message) {
    // Stored first and logged from the stored copy, so the list and the log carry the same text.
    problems_.push_back(fmt::format("{0}: {1}: {2}", file, field, message));
    engine::Log::Error(problems_.back());
}

void ContentValidation::Warning(const std::string& file, const std::string& field,
                                const std::string& message) {
    // Leaves problems_ untouched, which is why Run can still return true after warnings.
    engine::Log::Warning(fmt::format("{0}: {1}: {2}", file, field, message));
}

}  // namespace lawnkeep
