/*
 * Runs a level from loading to victory. LoadLevel validates the configuration, works out the wave
 * sizes and prepares the pools; StartGame then resets the run and starts the first wave. A wave is
 * one SpawnWave routine, which brings its boss and its zombies, advances currentWave_, waits, and
 * starts the next wave through StartNextWave. Zombies spawned by the run are kept in runZombies_
 * and counted in liveZombiesCount_, and the routines wait on that count. When it reaches zero
 * after the last wave, OnLevelComplete leads to GameManager's EndGame.
 */
#include "game/Managers/LevelManager.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "game/Detectors/ZombieEndGameDetector.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/DialogueManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/UIManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Projectiles/Projectile.h"
#include "game/Shared/DamageRounding.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

using engine::Log;
using engine::WaitForSeconds;

namespace {

// Time between the boss warning, which comes with the boss music, and the boss itself.
constexpr float kBossWarningSeconds = 3.0f;
// A cleared lawn can go unnoticed for up to this long.
constexpr float kLawnCheckSeconds = 1.0f;

// Level 3 gives "Level_Unlocked_3". Resetting and unlocking both build their keys here, so they
// address the same entries.
std::string UnlockKey(int32_t levelIndex) {
    return LevelManager::LEVEL_UNLOCKED_KEY_PREFIX + std::to_string(levelIndex);
}

}  // namespace

// Setup is skipped when the singleton claim fails.
void LevelManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeManager();
}

// A spawner set beforehand is kept. Finding none is only logged, because Spawner() searches again
// whenever one is needed.
void LevelManager::InitializeManager() {
    if (!zombieSpawner) {
        zombieSpawner = engine::FindObjectOfType<ZombieSpawner>();
        if (!zombieSpawner) {
            Log::Error("找不到场景中的ZombieSpawner组件！");
        }
    }
}

// An automatic start needs a level that was loaded before this point; without one, nothing is
// started and nothing is logged.
void LevelManager::Start() {
    if (autoStartFirstWave && currentLevelConfig_ != nullptr) {
        StartGame();
    }
    OnLevelComplete.Add(this, &LevelManager::HandleLevelComplete);
    // The reset runs before the unlocking, so with both switches on the levels end up unlocked.
    // Clearing a switch afterwards keeps it from counting as still requested.
    if (resetAllLevelProgress) {
        ResetAllLevelProgress();
        resetAllLevelProgress = false;
    }
    if (unlockAllLevels) {
        UnlockAllLevels();
        unlockAllLevels = false;
    }
}

// Drops the subscribers of the four events, including the completion handler added in Start.
void LevelManager::OnDestroy() {
    OnWaveStart.Clear();
    OnWaveComplete.Clear();
    OnLevelComplete.Clear();
    OnLevelLoaded.Clear();
}

// The level is taken over only after it has loaded and passed Validate. On failure the earlier
// level, its wave sizes and its running routines stay as they are, but currentLevelIndex already
// holds the number asked for.
bool LevelManager::LoadLevel(int32_t levelIndex) {
    currentLevelIndex = levelIndex;
    const std::string fileName = LevelConfigSO::FileName(levelIndex);
    const std::string path = levelResourcePath + "/" + fileName;
    engine::AssetStore* store = engine::AssetStore::Main();
    LevelConfigSO* config = store != nullptr ? store->Load<LevelConfigSO>(path) : nullptr;
    if (config == nullptr) {
        Log::Error("无法加载关卡配置: " + path);
        return false;
    }
    if (!config->Validate()) {
        Log::Error("关卡配置验证失败: " + fileName);
        return false;
    }
    // Has to be set before the warnings are prepared below, because HugeWaveCount reads the wave
    // total from it.
    currentLevelConfig_ = config;
    zombiesPerWave_ = CalculateZombiesPerWave(config->totalZombies, config->totalWaves,
                                              config->zombieIncreaseCurve);
    // Ends the routines of a level still being played and leaves the game inactive, so nothing
    // spawns until StartGame. It also empties runZombies_ before room is reserved in it.
    ResetLevelState();
    // Room for every zombie and boss of the level, so that spawning adds to the run's list
    // without growing it.
    runZombies_.reserve(static_cast<size_t>(std::max(config->totalZombies, 0)) +
                        config->bossWaves.size());
    if (ZombieManager* zombies = ZombieManager::Instance()) {
        zombies->InitializeLevelZombies(config->totalZombies);
        zombies->ReserveLevelPools(*config);
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->ReserveLevelPools(*config);
    }
    if (DialogueManager* dialogue = DialogueManager::Instance();
        dialogue != nullptr && config->hasDialogue) {
        dialogue->PrepareLines(config->dialogues);
    }
    if (UIManager* ui = UIManager::Instance()) {
        ui->PrepareWarnings(HugeWaveCount(), static_cast<int32_t>(config->bossWaves.size()));
    }
    // Every renderer, collider, animator and behaviour the level can show exists by now, awake
    // or asleep in its pool.
    engine::Engine::ReserveLiveRoom();
    if (debugMode) {
        Log::Info("成功加载关卡 {0}，总僵尸数: {1}，总波数: {2}", levelIndex, config->totalZombies,
                  config->totalWaves);
        for (size_t i = 0; i < zombiesPerWave_.size(); ++i) {
            Log::Info("第 {0} 波: {1} 个僵尸", i + 1, zombiesPerWave_[i]);
        }
    }
    // Raised last, so listeners find the new configuration, the wave sizes and the pools in place.
    OnLevelLoaded.Invoke();
    return true;
}

// Single precision throughout, in exactly this order, so authored levels keep their sizes.
std::vector<int32_t> LevelManager::CalculateZombiesPerWave(int32_t totalZombies, int32_t totalWaves,
                                                           const engine::AnimationCurve& curve) {
    std::vector<int32_t> sizes;
    int32_t remaining = totalZombies;
    for (int32_t i = 0; i < totalWaves; ++i) {
        // The last wave takes what is left, so the sizes add up to totalZombies. Testing for it
        // first also keeps a level with one wave away from the division by totalWaves - 1 below.
        if (i == totalWaves - 1) {
            sizes.push_back(remaining);
            break;
        }
        const float progress = static_cast<float>(i) / static_cast<float>(totalWaves - 1);
        const float share = curve.Evaluate(progress);
        // A share of 0.5 gives the average wave. With 1000 zombies over 4 waves, 0.5 comes to 250
        // and 0.1 comes to 50.
        const float x =
            share / static_cast<float>(totalWaves) * 2.0f * static_cast<float>(totalZombies);
        // The floor of 1 is applied before the cap, so the cap wins and the sizes can't add up to
        // more than the total. With 10 zombies, 4 waves and a constant share of 1, the sizes are
        // 5, 5, 0 and 0.
        const int32_t size = std::min(std::max(RoundHalfToEven(x), 1), remaining);
        sizes.push_back(size);
        remaining -= size;
    }
    return sizes;
}

// Returns the run to its state before wave 1 but keeps the loaded level and its wave sizes.
// totalZombiesSpawned_ is left alone because it counts across runs. Zombies still on the lawn are
// not removed; they are merely forgotten, so their deaths no longer change the live count.
void LevelManager::ResetLevelState() {
    currentWave_ = 0;
    liveZombiesCount_ = 0;
    runZombies_.clear();
    isSpawningWave_ = false;
    isGameActive_ = false;
    engine::FindObjectsOfType(*detectorScratch_);
    for (ZombieEndGameDetector* detector : *detectorScratch_) {
        detector->ResetTrigger();
        if (debugMode) {
            Log::Info("已重置僵尸入侵检测器状态");
        }
    }
    StopAllCoroutines();
}

// Also serves as a restart: the reset stops the old routines before the new first wave begins, so
// two runs don't spawn side by side.
void LevelManager::StartGame() {
    if (currentLevelConfig_ == nullptr) {
        Log::Error("无法开始游戏：关卡配置未加载");
        return;
    }
    ResetLevelState();
    isGameActive_ = true;
    StartNextWave();
}

// Call it only when the previous wave has finished spawning. currentWave_ moves on at the end of
// SpawnWave, not here, so an earlier call would start the same wave again.
void LevelManager::StartNextWave() {
    if (!isGameActive_) {
        Log::Warning("游戏尚未开始，无法生成下一波僵尸");
        return;
    }
    const int32_t totalWaves = GetTotalWaves();
    // With no waves left, or no level loaded, the call reports completion instead of spawning.
    if (currentWave_ >= totalWaves) {
        OnLevelComplete.Invoke();
        return;
    }
    // Listeners get the number counted from 1, while SpawnWave below takes the index counted from
    // 0.
    OnWaveStart.Invoke(currentWave_ + 1, totalWaves);
    if (UIManager* ui = UIManager::Instance()) {
        const auto wave = static_cast<size_t>(currentWave_);
        ui->UpdateCurrentWaveInfo(currentWave_ + 1,
                                  wave < zombiesPerWave_.size() ? zombiesPerWave_[wave] : 0);
        if (IsHugeWave(currentWave_ + 1)) {
            ui->ShowHugeWaveWarning();
        }
    }
    StartCoroutine(SpawnWave(currentWave_));
}

// Sizes the warnings prepared while loading. With 5 waves, numbers 2, 4 and 5 count and the result
// is 3; with 4 waves, the last is also an even one and counts once, giving 2.
int32_t LevelManager::HugeWaveCount() const {
    int32_t count = 0;
    for (int32_t wave = 1; wave <= GetTotalWaves(); ++wave) {
        count += IsHugeWave(wave) ? 1 : 0;
    }
    return count;
}

bool LevelManager::IsHugeWave(int32_t waveNumber) const {
    return waveNumber % 2 == 0 || waveNumber == GetTotalWaves();
}

// Plays one wave and then hands over to the next, which runs in a routine of its own. It relies on
// a loaded level.
engine::Routine LevelManager::SpawnWave(int32_t waveIndex) {
    if (waveIndex >= static_cast<int32_t>(zombiesPerWave_.size())) {
        Log::Error("无效的波次索引: {0}", waveIndex);
        co_return;
    }
    const int32_t waveNumber = waveIndex + 1;
    // Set before the boss is dealt with, so IsSpawningWave is already true during the boss
    // warning.
    isSpawningWave_ = true;
    const int32_t zombiesToSpawn = zombiesPerWave_[static_cast<size_t>(waveIndex)];
    int32_t zombiesSpawned = 0;
    if (UIManager* ui = UIManager::Instance()) {
        ui->UpdateCurrentWaveInfo(waveNumber, zombiesToSpawn);
    }
    if (debugMode) {
        Log::Info("开始生成第 {0} 波僵尸，数量: {1}", waveNumber, zombiesToSpawn);
    }
    // The normal zombies wait until SpawnBoss is done, which takes at least the warning time. The
    // boss is not part of the wave's size: a wave of 50 with a boss brings 51 zombies.
    if (currentLevelConfig_->hasBossWave && CheckForBossWave(waveNumber)) {
        co_await SpawnBoss(waveNumber);
    }

    const float spawnInterval = SpawnIntervalOfWave(waveIndex);
    // Logged once here rather than on each turn of the loop. The loop keeps asking Spawner(), so a
    // spawner that turns up later is still used.
    if (zombiesToSpawn > 0 && Spawner() == nullptr) {
        Log::Error("找不到场景中的ZombieSpawner组件！");
    }
    while (zombiesSpawned < zombiesToSpawn && isGameActive_) {
        const std::string* kind = SelectRandomZombieByWeight();
        // Happens when the level lists no kinds. Another try would give the same result, so the
        // loop ends.
        if (kind == nullptr) {
            Log::Error("无法选择僵尸：权重计算错误或僵尸列表为空");
            break;
        }
        // A failed spawn is not counted: the same slot is tried again after the wait.
        ZombieSpawner* spawner = Spawner();
        engine::GameObject* zombie =
            spawner != nullptr ? spawner->SpawnZombieAtRandomPoint(*kind) : nullptr;
        if (zombie != nullptr) {
            // The count, the live total and the list entry change together.
            // DecreaseLiveZombiesCount depends on the list entry to accept the zombie's death
            // later.
            ++zombiesSpawned;
            ++totalZombiesSpawned_;
            ++liveZombiesCount_;
            runZombies_.emplace_back(zombie);
            if (UIManager* ui = UIManager::Instance()) {
                ui->UpdateSpawnedZombies(1);
                ui->DecreaseRemainingZombies(1);
            }
            if (debugMode && zombiesSpawned % 10 == 0) {
                Log::Info("波次 {0}：已生成 {1}/{2} 个僵尸", waveNumber, zombiesSpawned,
                          zombiesToSpawn);
            }
        }
        // The wait also follows the last zombie, so a wave of 50 at 1.5 seconds takes at least 75
        // seconds before it counts as finished.
        co_await WaitForSeconds{spawnInterval};
    }

    isSpawningWave_ = false;
    // Advanced before the event is raised. A listener told that wave 2 of 4 is complete already
    // gets 3 from GetCurrentWave.
    ++currentWave_;
    OnWaveComplete.Invoke(waveNumber, GetTotalWaves());
    if (debugMode) {
        Log::Info("波次 {0} 完成，已生成 {1}/{2} 个僵尸", waveNumber, zombiesSpawned,
                  zombiesToSpawn);
    }

    if (currentWave_ < GetTotalWaves()) {
        if (!isGameActive_) {
            co_return;
        }
        // The pause starts only once the lawn is clear. With the switch off it starts right after
        // the last spawn, and surviving zombies carry over into the next wave.
        if (waitForZombiesClear) {
            co_await WaitForLawnToClear();
        }
        co_await WaitForSeconds{currentLevelConfig_->wavePauseTime};
        StartNextWave();
        co_return;
    }
    if (debugMode) {
        Log::Info("最后一波僵尸生成完毕，等待所有僵尸被清除...");
    }
    // This wait does not depend on waitForZombiesClear: the level is won only when the last of the
    // run's zombies is gone.
    co_await WaitForLawnToClear();
    if (isGameActive_) {
        OnLevelComplete.Invoke();
    }
}

// Looks at once, then after every further second.
engine::Routine LevelManager::WaitForLawnToClear() {
    while (liveZombiesCount_ > 0) {
        co_await WaitForSeconds{kLawnCheckSeconds};
    }
}

// Moves in a straight line from the first wave's interval to the last's and divides by the speed
// multiplier, so 2 halves the wait. With 4 waves and the range 1.5 to 0.5, the waves get about
// 1.5, 1.17, 0.83 and 0.5 seconds. A level with one wave divides by 1 instead of 0 and uses the
// first interval.
float LevelManager::SpawnIntervalOfWave(int32_t waveIndex) const {
    const LevelConfigSO& level = *currentLevelConfig_;
    const float t = std::clamp(
        static_cast<float>(waveIndex) / static_cast<float>(std::max(1, level.totalWaves - 1)), 0.0f,
        1.0f);
    const engine::Vector2 range = level.zombieSpawnInterval;
    return (range.x + (range.y - range.x) * t) / level.zombieSpawnSpeedMultiplier;
}

// Announces the boss, waits out the warning and spawns it. SpawnWave awaits this routine, so the
// time spent here holds back the normal zombies.
engine::Routine LevelManager::SpawnBoss(int32_t waveNumber) {
    const LevelConfigSO::BossWaveInfo* boss = FindBossWave(waveNumber);
    if (boss == nullptr) {
        Log::Error("无法找到波次 {0} 的Boss配置", waveNumber);
        co_return;
    }
    // Copied: the routine outlives any reload of the level asset's lists.
    const LevelConfigSO::BossWaveInfo entry = *boss;
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowBossWarning();
    }
    PlayLevelMusic(&LevelConfigSO::bossBattleMusicKey);
    co_await WaitForSeconds{kBossWarningSeconds};

    ZombieSpawner* spawner = Spawner();
    const int32_t lanes = spawner != nullptr ? spawner->GetSpawnPointCount() : 0;
    int32_t row = entry.spawnRow;
    // Covers -1 as well as rows the spawner does not have. With 5 lanes, row 5 is drawn at random
    // although Check gave no warning about it.
    if (row < 0 || row >= lanes) {
        row = engine::Random::Range(0, lanes);
    }
    engine::GameObject* spawned =
        spawner != nullptr ? spawner->SpawnZombieAtPoint(entry.bossZombieKey, row) : nullptr;
    if (spawned != nullptr) {
        ++totalZombiesSpawned_;
        // The boss counts as a living zombie, so the lawn is not clear while it stands.
        ++liveZombiesCount_;
        runZombies_.emplace_back(spawned);
        if (debugMode) {
            Log::Info("成功在第 {0} 行生成Boss: {1}", row, entry.bossZombieKey);
        }
        if (entry.pauseNormalZombies) {
            // Both live in this routine's frame while it waits: the condition is made in place.
            const engine::Handle<engine::GameObject> bossObject(spawned);
            // The boss counts as gone when its object has been destroyed or is no longer active in
            // the scene.
            engine::WaitUntil bossGone{
                [&bossObject] { return !bossObject || !bossObject->activeInHierarchy(); }};
            co_await bossGone;
            if (debugMode) {
                Log::Info("Boss被击败，恢复普通僵尸生成");
            }
        }
    } else {
        Log::Error("生成Boss失败: " + entry.bossZombieKey);
    }
    // Reached after a failed spawn too, so the boss music does not stay on.
    PlayLevelMusic(&LevelConfigSO::battleMusicKey);
}

// Read when played: the level may have been reloaded while a boss routine waited.
void LevelManager::PlayLevelMusic(std::string LevelConfigSO::*musicKey) const {
    AudioManager* audio = AudioManager::Instance();
    if (audio != nullptr && currentLevelConfig_ != nullptr &&
        !(currentLevelConfig_->*musicKey).empty()) {
        audio->PlayMusic(currentLevelConfig_->*musicKey, true);
    }
}

// A level with hasBossWave off has no boss waves, even if bosses are listed.
bool LevelManager::CheckForBossWave(int32_t waveNumber) const {
    if (currentLevelConfig_ == nullptr || !currentLevelConfig_->hasBossWave) {
        return false;
    }
    const LevelConfigSO::BossWaveInfo* boss = FindBossWave(waveNumber);
    if (boss == nullptr) {
        return false;
    }
    if (debugMode) {
        Log::Info("波次 {0} 是Boss波次，Boss: {1}", waveNumber, boss->bossZombieKey);
    }
    return true;
}

// The first entry for a wave wins. If two bosses name wave 3, only the one listed earlier appears.
const LevelConfigSO::BossWaveInfo* LevelManager::FindBossWave(int32_t waveNumber) const {
    if (currentLevelConfig_ == nullptr) {
        return nullptr;
    }
    for (const LevelConfigSO::BossWaveInfo& boss : currentLevelConfig_->bossWaves) {
        if (boss.appearWave == waveNumber) {
            return &boss;
        }
    }
    return nullptr;
}

const std::string* LevelManager::SelectZombieByWeight(float roll) const {
    if (currentLevelConfig_ == nullptr || currentLevelConfig_->zombies.empty()) {
        return nullptr;
    }
    const std::vector<LevelConfigSO::ZombieSpawnInfo>& kinds = currentLevelConfig_->zombies;
    float runningWeight = 0.0f;
    for (const LevelConfigSO::ZombieSpawnInfo& kind : kinds) {
        runningWeight += kind.spawnWeight;
        if (roll <= runningWeight) {
            return &kind.zombieKey;
        }
    }
    return &kinds.front().zombieKey;
}

// The weights are added in the same order as in SelectZombieByWeight, so the upper end of the roll
// equals the running weight reached there, down to the rounding.
const std::string* LevelManager::SelectRandomZombieByWeight() const {
    if (currentLevelConfig_ == nullptr || currentLevelConfig_->zombies.empty()) {
        return nullptr;
    }
    float total = 0.0f;
    for (const LevelConfigSO::ZombieSpawnInfo& kind : currentLevelConfig_->zombies) {
        total += kind.spawnWeight;
    }
    return SelectZombieByWeight(engine::Random::Range(0.0f, total));
}

// Start adds this as a listener of OnLevelComplete, so victory is passed on in one place,
// whichever routine raised the event.
void LevelManager::HandleLevelComplete() {
    if (debugMode) {
        Log::Info("所有波次僵尸已清除，关卡完成！");
    }
    if (GameManager* game = GameManager::Instance()) {
        game->EndGame(true);
    } else {
        Log::Error("GameManager实例不存在，无法通知游戏胜利！");
    }
}

// The routines are stopped first so that nothing spawns while the lawn is being emptied. The reset
// comes last, so whatever the cleanup does to the counts, they end at zero. The level stays loaded
// and StartGame can play it again.
void LevelManager::StopGame() {
    isGameActive_ = false;
    StopAllCoroutines();
    CleanupAllGameObjects();
    ResetLevelState();
}

// Managers that are absent are passed over, and zombies are recycled only if a ZombieManager
// exists. Zombies and bullets go through their own recycle methods instead of being destroyed
// here.
void LevelManager::CleanupAllGameObjects() {
    if (ZombieManager::Instance() != nullptr) {
        const std::vector<BaseZombie*> zombies = engine::FindObjectsOfType<BaseZombie>();
        for (BaseZombie* zombie : zombies) {
            zombie->RecycleZombie();
        }
        if (debugMode) {
            Log::Info("清理了 {0} 个僵尸", zombies.size());
        }
    }
    if (GridManager* grid = GridManager::Instance()) {
        grid->RemoveAllPlants();
    } else {
        // Without a grid to remove the plants, their objects are destroyed directly.
        const std::vector<BasePlant*> plants = engine::FindObjectsOfType<BasePlant>();
        for (BasePlant* plant : plants) {
            engine::Object::Destroy(plant->gameObject());
        }
        if (debugMode) {
            Log::Info("清理了 {0} 个植物", plants.size());
        }
    }
    const std::vector<Projectile*> bullets = engine::FindObjectsOfType<Projectile>();
    for (Projectile* bullet : bullets) {
        bullet->RecycleProjectile();
    }
    if (debugMode) {
        Log::Info("清理了 {0} 个子弹", bullets.size());
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->ClearAllActiveEffects();
    }
    if (UIManager* ui = UIManager::Instance()) {
        ui->ClearTemporaryUI();
    }
    if (CardManager* cards = CardManager::Instance()) {
        cards->ClearAllCardSlots();
        if (debugMode) {
            Log::Info("已清理卡槽中的所有卡牌");
        }
    }
}

// Removing the entry makes a repeated report of the same death harmless: the second search finds
// nothing and the count stays. A zombie from an earlier run is ignored in the same way, because
// the reset emptied the list.
void LevelManager::DecreaseLiveZombiesCount(const engine::GameObject* zombie) {
    const auto found = std::find_if(
        runZombies_.begin(), runZombies_.end(),
        [zombie](const engine::Handle<engine::GameObject>& own) { return own == zombie; });
    if (found == runZombies_.end()) {
        return;
    }
    runZombies_.erase(found);
    liveZombiesCount_ = std::max(0, liveZombiesCount_ - 1);
}

// Tells whether the waves have finished spawning, not whether the lawn is clear; OnLevelComplete
// comes later if zombies are still alive. It is also true before a level is loaded, as the wave
// total is then 0.
bool LevelManager::IsLevelComplete() const {
    return currentWave_ >= GetTotalWaves() && !isSpawningWave_;
}

int32_t LevelManager::GetTotalWaves() const {
    return currentLevelConfig_ != nullptr ? currentLevelConfig_->totalWaves : 0;
}

int32_t LevelManager::GetTotalZombies() const {
    return currentLevelConfig_ != nullptr ? currentLevelConfig_->totalZombies : 0;
}

void LevelManager::SetShouldPlayDialogue(bool shouldPlay) {
    shouldPlayDialogue_ = shouldPlay;
    if (debugMode) {
        Log::Info("设置对话播放状态: {0}", engine::BoolText(shouldPlay));
    }
}

// Can still return null when the scene has no spawner, so callers test the result.
ZombieSpawner* LevelManager::Spawner() {
    if (!zombieSpawner) {
        zombieSpawner = engine::FindObjectOfType<ZombieSpawner>();
    }
    return zombieSpawner.Get();
}

// Levels come from levelResourcePath, the folder LoadLevel reads too. Without an asset store the
// list is empty, and the two progress methods then change nothing.
std::vector<LevelConfigSO*> LevelManager::AllLevels() const {
    engine::AssetStore* store = engine::AssetStore::Main();
    return store != nullptr ? store->LoadAll<LevelConfigSO>(levelResourcePath)
                            : std::vector<LevelConfigSO*>{};
}

void LevelManager::ResetAllLevelProgress() {
    const std::vector<LevelConfigSO*> levels = AllLevels();
    if (levels.empty()) {
        return;
    }
    engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    // The key is made from the index inside the level, not from its file name. Entries for levels
    // that are no longer in the folder are left as they are.
    for (const LevelConfigSO* level : levels) {
        prefs.DeleteKey(UnlockKey(level->levelIndex));
    }
    // Must follow the loop, which deletes the entry of level 1 along with the others.
    prefs.SetInt(UnlockKey(1), 1);
    prefs.Save();
    if (debugMode) {
        Log::Info("已清空所有关卡进度，仅保留第一关解锁状态");
    }
    // LevelSelectionManager::RefreshLevelButtons() here, when the UI manager has an instance
    // and a level selection is in the scene, once both land.
}

void LevelManager::UnlockAllLevels() {
    const std::vector<LevelConfigSO*> levels = AllLevels();
    if (levels.empty()) {
        return;
    }
    engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    for (const LevelConfigSO* level : levels) {
        prefs.SetInt(UnlockKey(level->levelIndex), 1);
    }
    prefs.Save();
    if (debugMode) {
        Log::Info("已解锁所有 {0} 个关卡", levels.size());
    }
    // LevelSelectionManager::RefreshLevelButtons() here, when the UI manager has an instance
    // and a level selection is in the scene, once both land.
}

// Registers the authored settings only. The state of a run, such as the current wave, the live
// count and the loaded level, is left out.
void LevelManager::Reflect() {
    engine::Reflect<LevelManager>("LevelManager")
        .Field("levelResourcePath", &LevelManager::levelResourcePath)
        .Field("currentLevelIndex", &LevelManager::currentLevelIndex)
        .Field("debugMode", &LevelManager::debugMode)
        .Field("autoStartFirstWave", &LevelManager::autoStartFirstWave)
        .Field("waitForZombiesClear", &LevelManager::waitForZombiesClear)
        .Field("resetAllLevelProgress", &LevelManager::resetAllLevelProgress)
        .Field("unlockAllLevels", &LevelManager::unlockAllLevels)
        .Field("zombieSpawner", &LevelManager::zombieSpawner);
}

}  // namespace lawnkeep
