/*
 * Reports sound and music keys that match no clip file. Run first collects the clip names on disk
 * into sounds_ and music_, then takes keys from three sources: a table for the game code, the
 * prefab templates and the level configs. Each key ends in Sound or Music, which look it up in
 * lower case and add to findings_ when it is missing. The name sets must be filled before the
 * checks, or each key that is not empty would be reported.
 */
#include "app/AudioKeyCheck.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Projectiles/Projectile.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {
namespace {

using Keys = AudioManager::AudioKeys;

constexpr const char* kPrefabFolder = "Prefabs";

// The keys the game's code plays by name, with the clip folder each belongs in.
struct CodeKey {
    const char* key;
    // True looks the key up among the music clips, false among the sounds.
    bool music;
};
// Kept by hand: a key that the game code newly plays is checked only once it has a row here.
constexpr CodeKey kCodeKeys[] = {
    {Keys::MAIN_MENU, true},
    {Keys::LEVEL_SELECT, true},
    {Keys::GAMEPLAY, true},
    {Keys::VICTORY, true},
    {Keys::DEFEAT, true},
    {Keys::CHOOSE_PLANTS, true},
    {Keys::BUTTON_CLICK, false},
    {Keys::BUTTON_HOVER, false},
    {Keys::TYPING_SOUND, false},
    {Keys::CARD_SELECT, false},
    {Keys::PAUSE, false},
    {Keys::WAVE_ALERT, false},
    {Keys::HUGE_WAVE, false},
    {Keys::BUZZER, false},
    {"plantCardClickSound", false},
    {"seedlift", false},
    {"plant", false},
    {"plant2", false},
    {"points", false},
    {"shovel", false},
    {"fertilizer", false},
    {"boss_warning", false},
    {"boss_rage", false},
    {"thud", false},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Keeps a reference, so the store has to outlive the check.
AudioKeyCheck::AudioKeyCheck(engine::AssetStore& store) : store_(store) {}

std::vector<AudioKeyCheck::Finding> AudioKeyCheck::Run() {
    // Cleared so that a second Run does not repeat the findings of the first; the caller gets a
    // copy.
    findings_.clear();
    // Sounds are searched through subfolders, music only in its top folder: a song one folder
    // deeper does not count as a clip.
    sounds_ = ClipNames(AudioManager::SOUNDS_PATH, true);
    music_ = ClipNames(AudioManager::MUSIC_PATH, false);
    CheckCodeKeys();
    CheckTemplates();
    for (const LevelConfigSO* level :
         store_.LoadAll<LevelConfigSO>(LevelConfigSO::RESOURCE_FOLDER)) {
        CheckLevel(*level);
    }
    return findings_;
}

// Clip names as the files give them: a clip is named after its file, and in the source folder
// a recipe stands for the clip the build makes of it. A file that does not load as a sound is
// reported by the store's own check.
std::set<std::string> AudioKeyCheck::ClipNames(const char* folder, bool recursive) {
    static const std::set<std::string> kExtensions = {".wav", ".ogg", ".sfx", ".song"};
    std::set<std::string> names;
    std::error_code error;
    const std::filesystem::path root = store_.root() / folder;
    // A missing folder gives an empty set, so each key that belongs in it becomes a finding.
    if (!std::filesystem::is_directory(root, error)) {
        return names;
    }
    // The two iterators below are different types, so the filter they share is written once here.
    auto add = [&](const std::filesystem::directory_entry& entry) {
        if (entry.is_regular_file() && kExtensions.count(entry.path().extension().string()) != 0) {
            // Thud.wav gives "thud". A recipe and a built clip with the same stem fall together in
            // the set.
            names.insert(Lower(entry.path().stem().string()));
        }
    };
    if (recursive) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            add(entry);
        }
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            add(entry);
        }
    }
    return names;
}

void AudioKeyCheck::CheckCodeKeys() {
    for (const CodeKey& code : kCodeKeys) {
        if (code.music) {
            Music(code.key, AudioManager::MUSIC_PATH, "(game code)");
        } else {
            Sound(code.key, AudioManager::SOUNDS_PATH, "(game code)");
        }
    }
}

void AudioKeyCheck::CheckTemplates() {
    std::error_code error;
    const std::filesystem::path folder = store_.root() / kPrefabFolder;
    if (!std::filesystem::is_directory(folder, error)) {
        return;
    }
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            std::filesystem::path relative = entry.path().lexically_relative(store_.root());
            paths.push_back(relative.replace_extension().generic_string());
        }
    }
    // Directory iteration has no fixed order; sorting makes the findings come out alike on each
    // machine.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        // A template that does not load has been reported by its own file.
        if (const engine::GameObject* root = store_.Load<engine::GameObject>(path)) {
            CheckTemplate(*root, path + ".json");
        }
    }
}

// Goes through the components that name sounds, one kind after another. A template may hold
// several of a kind, and each missing key is its own finding, even when two components share it.
void AudioKeyCheck::CheckTemplate(const engine::GameObject& root, const std::string& file) {
    std::vector<PlantShooter*> shooters;
    root.GetComponentsInChildren(shooters, true);
    for (const PlantShooter* shooter : shooters) {
        Sound(shooter->shootSoundName, file, "shootSoundName");
    }
    std::vector<PotatoMine*> mines;
    root.GetComponentsInChildren(mines, true);
    for (const PotatoMine* mine : mines) {
        Sound(mine->explosionSoundName, file, "explosionSoundName");
    }
    std::vector<Projectile*> projectiles;
    root.GetComponentsInChildren(projectiles, true);
    for (const Projectile* projectile : projectiles) {
        Sound(projectile->hitSoundName, file, "hitSoundName");
        // The key matters only while area damage is on, so one left behind on a projectile without
        // it is not reported. The armour sounds below follow their own switches in the same way.
        if (projectile->enableAreaDamage) {
            Sound(projectile->areaSoundName, file, "areaSoundName");
        }
    }
    std::vector<BaseZombie*> zombies;
    root.GetComponentsInChildren(zombies, true);
    for (const BaseZombie* zombie : zombies) {
        Sound(zombie->attackSoundName, file, "attackSoundName");
        if (zombie->useArmorHitSound) {
            Sound(zombie->armorHitSoundName, file, "armorHitSoundName");
        }
        if (zombie->useArmorBreakSound) {
            Sound(zombie->armorBreakSoundName, file, "armorBreakSoundName");
        }
    }
}

void AudioKeyCheck::CheckLevel(const LevelConfigSO& level) {
    const std::string file = level.assetPath() + ".json";
    // An empty battle key falls back to the default battle music, which the code keys cover.
    Music(level.battleMusicKey, file, "/battleMusicKey");
    // Without boss waves the boss music has no use, and its key may name anything.
    if (!level.bossWaves.empty()) {
        Music(level.bossBattleMusicKey, file, "/bossBattleMusicKey");
    }
    for (size_t i = 0; i < level.dialogues.size(); ++i) {
        // The index counts from 0, so the third dialogue is reported as "/dialogues/2/voiceKey".
        Sound(level.dialogues[i].voiceKey, file, fmt::format("/dialogues/{0}/voiceKey", i));
    }
}

// Empty keys play nothing.
void AudioKeyCheck::Sound(const std::string& key, const std::string& file,
                          const std::string& field) {
    // Only the lookup is in lower case; the message shows the key as written, so that it can be
    // searched for in the file.
    if (!key.empty() && sounds_.count(Lower(key)) == 0) {
        findings_.push_back(
            {file, field,
             fmt::format("no sound clip \"{0}\" in {1}", key, AudioManager::SOUNDS_PATH)});
    }
}

void AudioKeyCheck::Music(const std::string& key, const std::string& file,
                          const std::string& field) {
    // The same test as in Sound against the other set: a sound clip of the same name does not
    // satisfy a music key.
    if (!key.empty() && music_.count(Lower(key)) == 0) {
        findings_.push_back(
            {file, field,
             fmt::format("no music clip \"{0}\" in {1}", key, AudioManager::MUSIC_PATH)});
    }
}

}  // namespace lawnkeep
