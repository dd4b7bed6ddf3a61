/*
 * Builds the names under which levels are stored, checks an authored level for mistakes, and
 * registers its fields for reflection. Check examines the level without changing it and returns a
 * list of findings; Validate runs Check, logs what it found and turns the result into pass or
 * fail. An error ends the check at once, while a warning lets it go on. Only a level that passes
 * gets a missing battle music key filled in.
 */
#include "game/Managers/LevelConfigSO.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/render/Sprite.h"

namespace lawnkeep {

using engine::Log;

namespace {

// Rows 0..5 are the lawn's normal range.
constexpr int32_t kRowCount = 6;

}  // namespace

// The number is written without padding: 3 gives "Level_3" and 12 gives "Level_12".
std::string LevelConfigSO::FileName(int32_t levelIndex) {
    return fmt::format("Level_{0}", levelIndex);
}

std::string LevelConfigSO::AssetPath(int32_t levelIndex) {
    return std::string(RESOURCE_FOLDER) + "/" + FileName(levelIndex);
}

// The order matters, since later tests lean on earlier ones: the boss range test needs totalWaves
// to be positive, or no appearWave could fit. Because the first error ends the run, mending it can
// bring the next one to light.
std::vector<LevelConfigSO::Finding> LevelConfigSO::Check() const {
    std::vector<Finding> findings;
    // Hands back a copy of the list, so that a test can add its error and leave Check in one
    // return statement. The warn helper returns nothing and the tests carry on.
    auto error = [&](std::string field, std::string message) {
        findings.push_back({true, std::move(field), std::move(message)});
        return findings;
    };
    auto warn = [&](std::string field, std::string message) {
        findings.push_back({false, std::move(field), std::move(message)});
    };
    if (totalZombies <= 0) {
        return error("/totalZombies",
                     fmt::format("关卡 {0} 配置错误: 僵尸总数必须大于0", levelIndex));
    }
    if (totalWaves <= 0) {
        return error("/totalWaves", fmt::format("关卡 {0} 配置错误: 波次数必须大于0", levelIndex));
    }
    if (zombies.empty()) {
        return error("/zombies", fmt::format("关卡 {0} 配置错误: 没有配置僵尸", levelIndex));
    }
    // Negative weights lower the sum: 3 and -1 add up to 2 and pass with a warning, while 1 and -1
    // add up to 0 and are refused.
    float weightSum = 0.0f;
    for (size_t i = 0; i < zombies.size(); ++i) {
        const ZombieSpawnInfo& zombie = zombies[i];
        const std::string at = fmt::format("/zombies/{0}", i);
        if (zombie.zombieKey.empty()) {
            return error(at + "/zombieKey",
                         fmt::format("关卡 {0} 配置错误: 存在未命名的僵尸", levelIndex));
        }
        if (zombie.spawnWeight <= 0.0f) {
            warn(at + "/spawnWeight",
                 fmt::format("关卡 {0} 配置警告: 僵尸 {1} 权重为0或负值，不会被生成", levelIndex,
                             zombie.zombieKey));
        }
        weightSum += zombie.spawnWeight;
    }
    if (weightSum <= 0.0f) {
        return error("/zombies",
                     fmt::format("关卡 {0} 配置错误: 所有僵尸权重之和必须大于0", levelIndex));
    }
    if (hasBossWave && bossWaves.empty()) {
        warn("/bossWaves",
             fmt::format("关卡 {0} 配置警告: 启用了Boss波次但未配置任何Boss信息", levelIndex));
    }
    // The entries are tested even when hasBossWave is off, so a faulty one fails the level
    // although its boss would not be spawned. With 4 waves, appearWave 1 to 4 passes, and the
    // default of 0 is an error.
    for (size_t i = 0; i < bossWaves.size(); ++i) {
        const BossWaveInfo& boss = bossWaves[i];
        const std::string at = fmt::format("/bossWaves/{0}", i);
        if (boss.bossZombieKey.empty()) {
            return error(at + "/bossZombieKey",
                         fmt::format("关卡 {0} 配置错误: Boss僵尸标识符不能为空", levelIndex));
        }
        if (boss.appearWave < 1 || boss.appearWave > totalWaves) {
            return error(at + "/appearWave",
                         fmt::format("关卡 {0} 配置错误: Boss出现波次设置错误，必须在1到{1}之间",
                                     levelIndex, totalWaves));
        }
        // Only the upper end is tested, because -1 is a legal request for a random row. Row 5 is
        // the last one without a warning. A higher row is no error, since SpawnBoss draws a random
        // row when the spawner has no such lane.
        if (boss.spawnRow >= kRowCount) {
            warn(at + "/spawnRow", fmt::format("关卡 {0} 配置警告: Boss出现行数{1}超出正常范围",
                                               levelIndex, boss.spawnRow));
        }
    }
    if (battleMusicKey.empty()) {
        warn("/battleMusicKey",
             fmt::format("关卡 {0} 配置警告: 未设置战斗音乐键名，将使用默认音乐", levelIndex));
    }
    if (hasDialogue && dialogues.empty()) {
        warn("/dialogues",
             fmt::format("关卡 {0} 配置警告: 启用了对话功能但未配置任何对话内容", levelIndex));
    }
    // Every wave but the last brings at least one zombie, and each wave's size is kept.
    if (totalWaves > totalZombies) {
        return error("/totalWaves", fmt::format("关卡 {0} 配置错误: 波次数{1}不能超过僵尸总数{2}",
                                                levelIndex, totalWaves, totalZombies));
    }
    // 100 waves still pass and 101 are refused.
    if (totalWaves > MAX_WAVES) {
        return error("/totalWaves", fmt::format("关卡 {0} 配置错误: 波次数{1}超过上限{2}",
                                                levelIndex, totalWaves, MAX_WAVES));
    }
    return findings;
}

bool LevelConfigSO::Validate() {
    const std::vector<Finding> findings = Check();
    for (const Finding& finding : findings) {
        if (finding.error) {
            Log::Error(finding.message);
        } else {
            Log::Warning(finding.message);
        }
    }
    // Looking at the last finding is enough, because Check returns as soon as it has added an
    // error. Returning here also leaves the music key of a refused level as it was.
    if (!findings.empty() && findings.back().error) {
        return false;
    }
    // The default is written into the level itself, after the missing key has been logged. A
    // second Validate on the same object therefore finds a key and gives no warning.
    if (battleMusicKey.empty()) {
        battleMusicKey = "gameplay";
    }
    return true;
}

// The names registered here match the ones in Check's pointers, such as /bossWaves/0/appearWave.
// Rename a field in both places, or findings will point at a name the record does not have.
void LevelConfigSO::Reflect() {
    engine::Reflect<ZombieSpawnInfo>("ZombieSpawnInfo")
        .Field("zombieKey", &ZombieSpawnInfo::zombieKey)
        .Field("spawnWeight", &ZombieSpawnInfo::spawnWeight);
    engine::Reflect<BossWaveInfo>("BossWaveInfo")
        .Field("bossZombieKey", &BossWaveInfo::bossZombieKey)
        .Field("appearWave", &BossWaveInfo::appearWave)
        .Field("pauseNormalZombies", &BossWaveInfo::pauseNormalZombies)
        .Field("spawnRow", &BossWaveInfo::spawnRow);
    engine::Reflect<DialogueData>("DialogueData")
        .Field("speakerName", &DialogueData::speakerName)
        .Field("avatarSprite", &DialogueData::avatarSprite)
        .Field("content", &DialogueData::content)
        .Field("displayTime", &DialogueData::displayTime)
        .Field("voiceKey", &DialogueData::voiceKey);
    engine::Reflect<LevelConfigSO>("LevelConfigSO")
        .Field("levelIndex", &LevelConfigSO::levelIndex)
        .Field("levelName", &LevelConfigSO::levelName)
        .Field("isNightMode", &LevelConfigSO::isNightMode)
        .Field("buttonText", &LevelConfigSO::buttonText)
        .Field("buttonSprite", &LevelConfigSO::buttonSprite)
        .Field("buttonTextColor", &LevelConfigSO::buttonTextColor)
        .Field("battleMusicKey", &LevelConfigSO::battleMusicKey)
        .Field("bossBattleMusicKey", &LevelConfigSO::bossBattleMusicKey)
        .Field("totalZombies", &LevelConfigSO::totalZombies)
        .Field("totalWaves", &LevelConfigSO::totalWaves)
        .Field("zombies", &LevelConfigSO::zombies)
        .Field("hasBossWave", &LevelConfigSO::hasBossWave)
        .Field("bossWaves", &LevelConfigSO::bossWaves)
        .Field("zombieIncreaseCurve", &LevelConfigSO::zombieIncreaseCurve)
        .Field("wavePauseTime", &LevelConfigSO::wavePauseTime)
        .Field("zombieSpawnInterval", &LevelConfigSO::zombieSpawnInterval)
        .Field("zombieSpawnSpeedMultiplier", &LevelConfigSO::zombieSpawnSpeedMultiplier)
        .Field("hasDialogue", &LevelConfigSO::hasDialogue)
        .Field("dialogues", &LevelConfigSO::dialogues)
        .Field("unlockedPlantId", &LevelConfigSO::unlockedPlantId);
}

}  // namespace lawnkeep
