#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/Shared/GameState.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

class LevelConfigSO;

// The long-lived audio service: every clip by lower-case name, one looping music player and two
// one-shot players (game sounds, throttled per sound, and interface sounds), music that follows
// the game state, and the three volumes in the mixer and the preference store.
class AudioManager : public engine::ComponentOf<AudioManager, engine::Behaviour>,
                     public Singleton<AudioManager> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    using ClipMap = std::map<std::string, Clip>;

    struct SoundPoolInfo {
        int32_t playingInstances = 0;
        float lastPlayTime = 0.0f;
        // Entries are made for every sound at load, so that a first play adds none in the
        // middle of a level; until a sound is first played or set up, its entry stands unseen.
        bool known = false;
    };

    // The keys of the common clips.
    struct AudioKeys {
        static constexpr const char* MAIN_MENU = "MenuTheme";
        static constexpr const char* LEVEL_SELECT = "LevelSelectTheme";
        static constexpr const char* GAMEPLAY = "gameplay";
        static constexpr const char* VICTORY = "winmusic";
        static constexpr const char* DEFEAT = "losemusic";
        static constexpr const char* CHOOSE_PLANTS = "Chooseyourseeds";
        static constexpr const char* BUTTON_CLICK = "tap";
        static constexpr const char* BUTTON_HOVER = "bleep";
        static constexpr const char* TYPING_SOUND = "tap2";
        static constexpr const char* CARD_SELECT = "PokerCheers";
        static constexpr const char* PAUSE = "pause";
        static constexpr const char* WAVE_ALERT = "groan";
        static constexpr const char* HUGE_WAVE = "awooga";
        static constexpr const char* BUZZER = "buzzer";
    };

    static constexpr const char* MASTER_VOLUME = "MasterVolume";
    static constexpr const char* MUSIC_VOLUME = "MusicVolume";
    static constexpr const char* SFX_VOLUME = "SFXVolume";
    static constexpr const char* AUDIO_ROOT_PATH = "Audio";
    static constexpr const char* MUSIC_PATH = "Audio/Music";
    static constexpr const char* SOUNDS_PATH = "Audio/Sounds";
    static constexpr const char* UI_SOUNDS_PATH = "Audio/Sounds/UI";
    static constexpr const char* GAMEPLAY_SOUNDS_PATH = "Audio/Sounds/Gameplay";

    float masterVolume = 1.0f;
    float musicVolume = 0.8f;
    float sfxVolume = 1.0f;
    engine::AudioMixer* audioMixer = nullptr;
    engine::Handle<engine::AudioSource> musicSource;
    engine::Handle<engine::AudioSource> sfxSource;
    engine::Handle<engine::AudioSource> uiSfxSource;
    int32_t maxSameSoundInstances = 3;
    float minSoundInterval = 0.05f;

    Clip GetMusicClip(std::string_view name) const;
    Clip GetSFXClip(std::string_view name) const;

    void PlayMusic(const Clip& clip, bool loop);
    void PlayMusic(std::string_view musicKey, bool loop);
    void PlayChoosePlantsMusic();
    void SwitchToGameplayMusic();
    void SwitchToBattleMusicByLevel(const LevelConfigSO* level);
    void PauseMusic();
    void UnpauseMusic();
    void StopMusic();
    void CrossfadeMusic(const Clip& clip, float fadeDuration);
    void CrossfadeMusic(std::string_view musicKey, float fadeDuration);

    void PlaySFX(const Clip& clip, float volumeScale);
    void PlaySFX(std::string_view sfxName, float volumeScale);
    void PlayUISFX(const Clip& clip);
    void PlayUISFX(std::string_view sfxName);
    void PlayRandomPitchSFX(const Clip& clip, float minPitch, float maxPitch);
    void PlayRandomPitchSFX(std::string_view sfxName, float minPitch, float maxPitch);
    void SetSoundParameters(const std::string& soundKey, int32_t maxInstances, float minInterval);

    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);

    void PlayButtonClickSound();
    void PlayButtonHoverSound();
    void PlayCardSelectSound();
    void PlayDisabledSound();
    void PlayPlantCardClickSound(bool inSelectionMode);

    const ClipMap& musicClips() const { return musicClips_; }
    const ClipMap& sfxClips() const { return sfxClips_; }
    // The throttling record of a sound key (the clip's own name), or null before its first use.
    const SoundPoolInfo* SoundPool(const std::string& soundKey) const;

    static void Reflect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CreateAudioSources();
    engine::Handle<engine::AudioSource> CreateSource(const char* name, bool loop, int priority,
                                                     const char* group, const char* createdInfo);
    void LoadAllAudioClips();
    void LoadFolder(const char* folder, bool recursive, ClipMap& into);
    void CacheClips();
    void ApplyStoredVolumes();
    void ApplyVolume(const char* key, float volume);

    engine::Routine SubscribeToGameManager();
    void HandleGameStateChanged(GameState newState);

    bool CanPlaySound(const std::string& soundKey);
    struct PitchRange {
        float min;
        float max;
    };
    // The game sound path: throttle, play, count the play until the clip has run out.
    void PlayThrottled(const Clip& clip, float volume, const PitchRange* pitch);
    engine::Routine ReleaseSoundInstance(SoundPoolInfo* info, float seconds);
    engine::Routine ResetPitchNextFrame();
    engine::Routine CrossfadeRoutine(Clip clip, float fadeDuration);

    std::map<std::string, SoundPoolInfo> soundPoolDictionary_;
    float defaultPitch_ = 1.0f;
    ClipMap musicClips_;
    ClipMap sfxClips_;
    ClipMap sfxDictionary_;
    Clip mainMenuMusic_, gameplayMusic_, victoryMusic_, defeatMusic_, choosePlantsMusic_;
    Clip buttonClickSound_, buttonHoverSound_, plantCardClickSound_, cardSelectSound_, pauseSound_,
        waveAlertSound_, hugeWaveSound_;
    bool subscribed_ = false;
};

}  // namespace lawnkeep
