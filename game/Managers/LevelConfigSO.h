#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/DataAsset.h"

namespace engine {
class Sprite;
}

namespace lawnkeep {

// One level as authored in content/config/Level/Level_N.json: its map, its button, its music,
// its zombies and waves, its bosses, its dialogue and its reward plant. Read-only at run time,
// except that Validate fills in a missing battle music key.
class LevelConfigSO : public engine::DataAsset {
public:
    // Every loader of levels reads this folder; level N lives in it as "Level_N".
    static constexpr const char* RESOURCE_FOLDER = "config/Level";
    static std::string FileName(int32_t levelIndex);
    // "config/Level/Level_N"
    static std::string AssetPath(int32_t levelIndex);

    struct ZombieSpawnInfo {
        std::string zombieKey;
        float spawnWeight = 0.0f;
    };

    struct BossWaveInfo {
        std::string bossZombieKey;
        int32_t appearWave = 0;  // counted from 1
        bool pauseNormalZombies = true;
        int32_t spawnRow = -1;  // -1 picks a random row
    };

    struct DialogueData {
        std::string speakerName;
        engine::Sprite* avatarSprite = nullptr;
        std::string content;
        float displayTime = 3.0f;  // <= 0 waits for the continue button
        std::string voiceKey;
    };

    int32_t levelIndex = 1;
    std::string levelName;
    bool isNightMode = false;
    std::string buttonText;
    engine::Sprite* buttonSprite = nullptr;
    engine::Color buttonTextColor = engine::Color::white();
    std::string battleMusicKey = "gameplay";
    std::string bossBattleMusicKey = "boss_battle";
    int32_t totalZombies = 1000;
    int32_t totalWaves = 4;
    std::vector<ZombieSpawnInfo> zombies;
    bool hasBossWave = false;
    std::vector<BossWaveInfo> bossWaves;
    engine::AnimationCurve zombieIncreaseCurve =
        engine::AnimationCurve::EaseInOut(0, 0.1f, 1, 0.6f);
    float wavePauseTime = 10.0f;
    engine::Vector2 zombieSpawnInterval{1.5f, 0.5f};  // first wave, last wave
    float zombieSpawnSpeedMultiplier = 1.0f;
    bool hasDialogue = false;
    std::vector<DialogueData> dialogues;
    std::string unlockedPlantId;

    // Levels with more waves than this are refused: the wave sizes are worked out up front.
    static constexpr int32_t MAX_WAVES = 100;

    // What a check found, about the field at the JSON pointer `field` ("/bossWaves/0/appearWave").
    struct Finding {
        bool error = false;
        std::string field;
        std::string message;
    };

    // The checks of Validate, in its order and with its messages, without logging or changing
    // anything. They stop at the first error, which is then the last finding.
    std::vector<Finding> Check() const;
    // Checks the level before it is played: logs every finding and returns false at the first
    // error. Warnings never fail it.
    [[nodiscard]] bool Validate();

    // Registers the record and its nested records with the engine's reflection.
    static void Reflect();
};

}  // namespace lawnkeep
