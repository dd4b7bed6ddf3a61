/*
 * Loads the music and effect clips at start-up and plays them through three sources: music, game
 * effects and interface effects. Awake prepares sources, clips and volumes before it starts the
 * routine that subscribes to GameManager, because that routine may ask for music at once. From
 * then on state changes choose the music. Game effects pass through PlayThrottled, which holds
 * back repeats using the per-clip records in soundPoolDictionary_; interface effects bypass it.
 * The volume setters clamp a value, pass it to the mixer and store it for the next start.
 */
#include "game/Managers/AudioManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelConfigSO.h"

namespace lawnkeep {

using engine::Log;
using Clip = AudioManager::Clip;

namespace {

// Ten waits of 0.1 seconds give GameManager about one second to appear.
constexpr int kSubscribeRetries = 10;
constexpr float kSubscribeRetrySeconds = 0.1f;
// Volumes at or below this count as silence, since the logarithm of 0 is minus infinity. The
// formula would give -60 dB here.
constexpr float kSilentVolume = 0.001f;

// Makes map keys independent of case. The lambda takes unsigned char because std::tolower is
// undefined for negative values other than EOF, which a plain char may hold.
std::string Lower(std::string_view name) {
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Returns null on a miss without logging, which leaves each caller to choose its own warning or
// none.
Clip Find(const AudioManager::ClipMap& clips, std::string_view name) {
    auto found = clips.find(Lower(name));
    return found != clips.end() ? found->second : nullptr;
}

// Turns a linear volume into the mixer's decibels: 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20
// dB.
float Decibels(float volume) {
    return volume > kSilentVolume ? 20.0f * std::log10(volume)
                                  : engine::AudioMixer::kSilentDecibels;
}

}  // namespace

void AudioManager::Awake() {
    // When the claim fails nothing is set up, and subscribed_ stays false, so OnDestroy has
    // nothing to remove.
    if (!ClaimInstance()) {
        return;
    }
    CreateAudioSources();
    LoadAllAudioClips();
    // Needs the sources in place, because SetMusicVolume also writes to the music source.
    ApplyStoredVolumes();
    StartCoroutine(SubscribeToGameManager());
}

void AudioManager::OnDestroy() {
    GameManager* game = GameManager::Instance();
    if (subscribed_ && game != nullptr) {
        game->OnGameStateChanged.Remove(this, &AudioManager::HandleGameStateChanged);
    }
}

void AudioManager::CreateAudioSources() {
    // A source assigned in the scene is kept; just the empty handles are filled.
    if (!musicSource) {
        musicSource = CreateSource("MusicSource", true, 0, "Master/Music", "自动创建音乐播放器");
    }
    if (!sfxSource) {
        sfxSource = CreateSource("SFXSource", false, 128, "Master/SFX", "自动创建音效播放器");
    }
    // Shares the effects group with the source above, so one mixer level governs both, but as a
    // separate player it is untouched by pitch changes there.
    if (!uiSfxSource) {
        uiSfxSource = CreateSource("UISFXSource", false, 64, "Master/SFX", "自动创建UI音效播放器");
    }
}

// Our mixer's group look-up cannot fail; a path it does not have leaves the output unset.
engine::Handle<engine::AudioSource> AudioManager::CreateSource(const char* name, bool loop,
                                                               int priority, const char* group,
                                                               const char* createdInfo) {
    // Made as a child of this object, so the source belongs to the manager's own hierarchy.
    engine::GameObject* child = engine::GameObject::Create(name, transform());
    auto* source = child->AddComponent<engine::AudioSource>();
    source->SetLoop(loop);
    source->SetPriority(priority);
    source->SetPlayOnAwake(false);
    if (audioMixer != nullptr) {
        auto groups = audioMixer->FindMatchingGroups(group);
        if (!groups.empty()) {
            source->SetOutputAudioMixerGroup(groups.front());
        }
    }
    Log::Info(createdInfo);
    return engine::Handle<engine::AudioSource>(source);
}

void AudioManager::LoadAllAudioClips() {
    Log::Info("开始加载音频资源...");
    // Music is read from its folder alone, effects from subfolders as well. Both maps must be
    // filled before CacheClips looks names up in them.
    LoadFolder(MUSIC_PATH, false, musicClips_);
    LoadFolder(SOUNDS_PATH, true, sfxClips_);
    CacheClips();
    for (const auto& [key, clip] : sfxClips_) {
        sfxDictionary_.emplace(key, clip);
        // Records are keyed by the clip's own name, not the lower-case map key, to match what
        // PlayThrottled passes. They start as not yet known, which lets the first play through.
        soundPoolDictionary_.try_emplace(clip->name());
    }
    Log::Info("音频资源加载完成! 音乐: {0} 个, 音效: {1} 个", musicClips_.size(), sfxClips_.size());
}

void AudioManager::LoadFolder(const char* folder, bool recursive, ClipMap& into) {
    engine::AssetStore* store = engine::AssetStore::Main();
    // Without a store the maps stay empty, and later look-ups simply find nothing.
    if (store == nullptr) {
        Log::Info("从 {0} 加载音频剪辑: {1} 个", folder, 0);
        return;
    }
    std::vector<engine::AudioClip*> clips = store->LoadAll<engine::AudioClip>(folder, recursive);
    Log::Info("从 {0} 加载音频剪辑: {1} 个", folder, clips.size());
    for (engine::AudioClip* clip : clips) {
        std::string key = Lower(clip->name());
        // The first clip loaded keeps the name. Keys ignore case and folder, so "Click" and
        // "click" from two subfolders collide.
        if (into.count(key) != 0) {
            Log::Warning("音频 " + key + " 已存在，跳过重复项");
            continue;
        }
        // The store owns its assets for the run; the map only borrows them.
        into.emplace(key, Clip(clip, [](const engine::AudioClip*) {}));
        Log::Info("加载音频: " + key);
    }
}

// Looks up the frequent clips once. A miss is logged here and leaves the pointer null, which
// methods such as PlayButtonClickSound test before they use it.
void AudioManager::CacheClips() {
    mainMenuMusic_ = GetMusicClip(AudioKeys::MAIN_MENU);
    gameplayMusic_ = GetMusicClip(AudioKeys::GAMEPLAY);
    victoryMusic_ = GetMusicClip(AudioKeys::VICTORY);
    defeatMusic_ = GetMusicClip(AudioKeys::DEFEAT);
    choosePlantsMusic_ = GetMusicClip(AudioKeys::CHOOSE_PLANTS);
    buttonClickSound_ = GetSFXClip(AudioKeys::BUTTON_CLICK);
    buttonHoverSound_ = GetSFXClip(AudioKeys::BUTTON_HOVER);
    plantCardClickSound_ = GetSFXClip("plantCardClickSound");
    cardSelectSound_ = GetSFXClip(AudioKeys::CARD_SELECT);
    pauseSound_ = GetSFXClip(AudioKeys::PAUSE);
    waveAlertSound_ = GetSFXClip(AudioKeys::WAVE_ALERT);
    hugeWaveSound_ = GetSFXClip(AudioKeys::HUGE_WAVE);
}

void AudioManager::ApplyStoredVolumes() {
    const engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    // HasKey tells a stored 0 from no stored value. The setters save what they apply, so from the
    // next start the stored value wins over the field set in data.
    SetMasterVolume(prefs.HasKey(MASTER_VOLUME) ? prefs.GetFloat(MASTER_VOLUME) : masterVolume);
    SetMusicVolume(prefs.HasKey(MUSIC_VOLUME) ? prefs.GetFloat(MUSIC_VOLUME) : musicVolume);
    SetSFXVolume(prefs.HasKey(SFX_VOLUME) ? prefs.GetFloat(SFX_VOLUME) : sfxVolume);
}

Clip AudioManager::GetMusicClip(std::string_view name) const {
    Clip clip = Find(musicClips_, name);
    if (!clip) {
        Log::Warning("音乐 '" + std::string(name) + "' 未找到");
    }
    return clip;
}

Clip AudioManager::GetSFXClip(std::string_view name) const {
    Clip clip = Find(sfxClips_, name);
    if (!clip) {
        Log::Warning("音效 '" + std::string(name) + "' 未找到");
    }
    return clip;
}

// Null until the sound has been let through once or SetSoundParameters has named it; a record made
// at loading alone does not count.
const AudioManager::SoundPoolInfo* AudioManager::SoundPool(const std::string& soundKey) const {
    auto found = soundPoolDictionary_.find(soundKey);
    return found != soundPoolDictionary_.end() && found->second.known ? &found->second : nullptr;
}

// --- game state -------------------------------------------------------------------------------

engine::Routine AudioManager::SubscribeToGameManager() {
    int retries = 0;
    while (GameManager::Instance() == nullptr && retries < kSubscribeRetries) {
        ++retries;
        co_await engine::WaitForSeconds{kSubscribeRetrySeconds};
    }
    // Asked once more because the service may have appeared during the last wait.
    GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        Log::Warning("AudioManager无法注册GameManager事件，GameManager实例不可用");
        co_return;
    }
    game->OnGameStateChanged.Add(this, &AudioManager::HandleGameStateChanged);
    subscribed_ = true;
    Log::Info("AudioManager成功注册GameManager事件");
    // Changes made before the subscription were missed, so the current state is handled now. A
    // game already in the main menu gets its music here.
    HandleGameStateChanged(game->CurrentGameState());
}

// Defeat music plays once, while menu and victory music loop. LevelSelect and Playing leave the
// music alone, so entering Playing after a pause does not resume it; UnpauseMusic does that.
void AudioManager::HandleGameStateChanged(GameState newState) {
    switch (newState) {
        case GameState::MainMenu:
            PlayMusic(AudioKeys::MAIN_MENU, true);
            break;
        case GameState::Paused:
            PauseMusic();
            PlaySFX(AudioKeys::PAUSE, 1.0f);
            break;
        case GameState::GameOver:
            PlayMusic(AudioKeys::DEFEAT, false);
            break;
        case GameState::Victory:
            PlayMusic(AudioKeys::VICTORY, true);
            break;
        case GameState::LevelSelect:
        case GameState::Playing:
            break;
    }
}

// --- music ------------------------------------------------------------------------------------

void AudioManager::PlayMusic(const Clip& clip, bool loop) {
    engine::AudioSource* source = musicSource.Get();
    // A clip that is already playing runs on undisturbed, loop flag included, so a repeated
    // request does not restart it.
    if (source == nullptr || !clip || (source->clip() == clip && source->isPlaying())) {
        return;
    }
    source->SetClip(clip);
    source->SetLoop(loop);
    source->Play();
}

void AudioManager::PlayMusic(std::string_view musicKey, bool loop) {
    if (Clip clip = GetMusicClip(musicKey)) {
        PlayMusic(clip, loop);
    }
}

void AudioManager::PlayChoosePlantsMusic() {
    if (choosePlantsMusic_) {
        PlayMusic(choosePlantsMusic_, true);
        return;
    }
    Log::Warning("选卡音乐资源未找到");
    PlayMusic(AudioKeys::CHOOSE_PLANTS, true);
}

void AudioManager::SwitchToGameplayMusic() {
    if (gameplayMusic_) {
        PlayMusic(gameplayMusic_, true);
    } else {
        PlayMusic(AudioKeys::GAMEPLAY, true);
    }
}

// Ends in some music request whatever the level holds: no level or an unknown key leads to
// SwitchToGameplayMusic, and an empty key is replaced by the gameplay key before the look-up.
void AudioManager::SwitchToBattleMusicByLevel(const LevelConfigSO* level) {
    if (level == nullptr) {
        Log::Warning("无法切换战斗音乐：关卡配置为空");
        SwitchToGameplayMusic();
        return;
    }
    std::string key = level->battleMusicKey;
    if (key.empty()) {
        Log::Warning("关卡 {0} 未设置战斗音乐键名，使用默认音乐", level->levelIndex);
        key = AudioKeys::GAMEPLAY;
    }
    // A quiet look-up: the miss has its own warning here.
    if (Clip clip = Find(musicClips_, key)) {
        Log::Info("切换到关卡 {0} 的战斗音乐: {1}", level->levelIndex, key);
        PlayMusic(clip, true);
        return;
    }
    Log::Warning("找不到音乐: " + key + "，使用默认战斗音乐");
    SwitchToGameplayMusic();
}

void AudioManager::PauseMusic() {
    // Pausing needs a playing source, so a second pause does nothing.
    if (engine::AudioSource* source = musicSource.Get(); source != nullptr && source->isPlaying()) {
        source->Pause();
    }
}

void AudioManager::UnpauseMusic() {
    if (engine::AudioSource* source = musicSource.Get();
        source != nullptr && !source->isPlaying()) {
        source->UnPause();
    }
}

void AudioManager::StopMusic() {
    if (engine::AudioSource* source = musicSource.Get()) {
        source->Stop();
    }
}

void AudioManager::CrossfadeMusic(const Clip& clip, float fadeDuration) {
    StartCoroutine(CrossfadeRoutine(clip, fadeDuration));
}

void AudioManager::CrossfadeMusic(std::string_view musicKey, float fadeDuration) {
    if (Clip clip = GetMusicClip(musicKey)) {
        CrossfadeMusic(clip, fadeDuration);
    }
}

// Plays the new clip on a temporary source while the music source fades out, then moves the clip
// to the music source and destroys the temporary one. The clip is taken by value because the
// routine outlives the call that started it.
engine::Routine AudioManager::CrossfadeRoutine(Clip clip, float fadeDuration) {
    if (!musicSource || !clip) {
        co_return;
    }
    engine::GameObject* temp = engine::GameObject::Create("TempMusicSource");
    auto* incoming = temp->AddComponent<engine::AudioSource>();
    incoming->SetClip(clip);
    // Loop flag and mixer group are copied, so the new clip sounds through the same bus as the old
    // one.
    incoming->SetLoop(musicSource->loop());
    incoming->SetOutputAudioMixerGroup(musicSource->outputAudioMixerGroup());
    incoming->SetVolume(0.0f);
    incoming->Play();
    engine::Handle<engine::GameObject> tempHandle(temp);
    const float startVolume = musicSource->volume();
    float t = 0.0f;
    // A duration of 0 skips the loop, which makes the switch immediate and avoids dividing by
    // zero.
    while (t < fadeDuration) {
        t += engine::Time::deltaTime();
        // Capped at 1 because the last frame usually overshoots. With a fade of 2 seconds, t = 0.5
        // gives 0.25: the old clip is at 75 % of its start volume, the new one at 25 % of
        // musicVolume.
        const float progress = std::min(t / fadeDuration, 1.0f);
        // Either object may be destroyed while the routine waits, so both handles are tested each
        // frame. The raw incoming pointer is used just while its object's handle holds.
        if (musicSource) {
            musicSource->SetVolume((1.0f - progress) * startVolume);
        }
        if (tempHandle) {
            incoming->SetVolume(progress * musicVolume);
        }
        co_await engine::NextFrame{};
    }
    if (engine::AudioSource* source = musicSource.Get()) {
        source->Stop();
        source->SetClip(clip);
        // Takes the current musicVolume, not the volume at the start, so a setting changed during
        // the fade is kept.
        source->SetVolume(musicVolume);
        source->Play();
    }
    if (tempHandle) {
        engine::Object::Destroy(tempHandle.Get());
    }
}

// --- sound effects ----------------------------------------------------------------------------

void AudioManager::PlaySFX(std::string_view sfxName, float volumeScale) {
    // An empty name means no sound is wanted and passes silently; an unknown one is logged.
    if (sfxName.empty()) {
        return;
    }
    if (Clip clip = Find(sfxClips_, sfxName)) {
        PlaySFX(clip, volumeScale);
        return;
    }
    Log::Warning("音效 '" + std::string(sfxName) + "' 未找到");
}

void AudioManager::PlaySFX(const Clip& clip, float volumeScale) {
    // The scale multiplies the effects volume: 0.5 with a scale of 0.8 plays at 0.4.
    PlayThrottled(clip, sfxVolume * volumeScale, nullptr);
}

// The common end of the game effect calls: it checks the limits, plays the clip, then records the
// play. A null pitch leaves the source's pitch alone.
void AudioManager::PlayThrottled(const Clip& clip, float volume, const PitchRange* pitch) {
    engine::AudioSource* source = sfxSource.Get();
    // CanPlaySound must come last: it needs a clip to name, and it marks the sound as known, which
    // should happen only when a source can play it.
    if (source == nullptr || !clip || !CanPlaySound(clip->name())) {
        return;
    }
    if (pitch != nullptr) {
        // The whole player takes the pitch until the next frame sets it back.
        source->SetPitch(engine::Random::Range(pitch->min, pitch->max));
        StartCoroutine(ResetPitchNextFrame());
    }
    source->PlayOneShot(clip, volume);
    SoundPoolInfo& info = soundPoolDictionary_[clip->name()];
    // Counted now and given back by ReleaseSoundInstance after the clip's length, so the count
    // stands for copies still sounding.
    ++info.playingInstances;
    info.lastPlayTime = engine::Time::time();
    // Entries are never erased, so the routine may hold on to this one.
    StartCoroutine(ReleaseSoundInstance(&info, clip->length()));
}

// The first request for a sound passes without a check. Later ones need a free instance and enough
// time since the last play: with a limit of 3, a fourth request is refused while three are still
// counted.
bool AudioManager::CanPlaySound(const std::string& soundKey) {
    SoundPoolInfo& info = soundPoolDictionary_[soundKey];
    if (!info.known) {
        info.known = true;
        return true;
    }
    if (info.playingInstances >= maxSameSoundInstances) {
        return false;
    }
    return engine::Time::time() - info.lastPlayTime >= minSoundInterval;
}

engine::Routine AudioManager::ReleaseSoundInstance(SoundPoolInfo* info, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // Keeps the count from going below zero.
    if (info->playingInstances > 0) {
        --info->playingInstances;
    }
}

void AudioManager::PlayRandomPitchSFX(const Clip& clip, float minPitch, float maxPitch) {
    // A local is enough here, because PlayThrottled reads the range before it returns and does not
    // keep the pointer.
    const PitchRange pitch{minPitch, maxPitch};
    PlayThrottled(clip, sfxVolume, &pitch);
}

void AudioManager::PlayRandomPitchSFX(std::string_view sfxName, float minPitch, float maxPitch) {
    // A missing name is passed over without a warning, unlike in PlaySFX.
    if (Clip clip = Find(sfxClips_, sfxName)) {
        PlayRandomPitchSFX(clip, minPitch, maxPitch);
    }
}

engine::Routine AudioManager::ResetPitchNextFrame() {
    co_await engine::NextFrame{};
    // Looked up again after the wait, since the source may have gone in the meantime.
    if (engine::AudioSource* source = sfxSource.Get()) {
        source->SetPitch(defaultPitch_);
    }
}

// Plays without the repeat limits, so quick clicks each sound, and leaves no record in
// soundPoolDictionary_.
void AudioManager::PlayUISFX(const Clip& clip) {
    if (engine::AudioSource* source = uiSfxSource.Get(); source != nullptr && clip) {
        source->PlayOneShot(clip, sfxVolume);
    }
}

void AudioManager::PlayUISFX(std::string_view sfxName) {
    if (sfxName.empty()) {
        return;
    }
    if (Clip clip = Find(sfxClips_, sfxName)) {
        PlayUISFX(clip);
        return;
    }
    Log::Warning("UI音效 '" + std::string(sfxName) + "' 未找到");
}

void AudioManager::SetSoundParameters(const std::string& soundKey,
                                      [[maybe_unused]] int32_t maxInstances,
                                      [[maybe_unused]] float minInterval) {
    soundPoolDictionary_[soundKey].known = true;
}

void AudioManager::PlayButtonClickSound() {
    // Without a cached clip the name is looked up again, and that route logs the miss.
    buttonClickSound_ ? PlayUISFX(buttonClickSound_) : PlayUISFX(AudioKeys::BUTTON_CLICK);
}

void AudioManager::PlayButtonHoverSound() {
    buttonHoverSound_ ? PlayUISFX(buttonHoverSound_) : PlayUISFX(AudioKeys::BUTTON_HOVER);
}

void AudioManager::PlayCardSelectSound() {
    cardSelectSound_ ? PlayUISFX(cardSelectSound_) : PlayUISFX(AudioKeys::CARD_SELECT);
}

void AudioManager::PlayDisabledSound() {
    // The buzzer has no cached clip, so its name is looked up on each call.
    PlayUISFX(AudioKeys::BUZZER);
}

void AudioManager::PlayPlantCardClickSound(bool inSelectionMode) {
    // Goes through PlaySFX, so unlike the other button sounds it falls under the repeat limits and
    // plays on the game effects source.
    PlaySFX(inSelectionMode ? AudioKeys::BUTTON_CLICK : "seedlift", 1.0f);
}

// --- volumes ----------------------------------------------------------------------------------

void AudioManager::SetMasterVolume(float volume) {
    // The field keeps the clamped value: 1.4 becomes 1 and -0.2 becomes 0.
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(MASTER_VOLUME, masterVolume);
}

void AudioManager::SetMusicVolume(float volume) {
    musicVolume = std::clamp(volume, 0.0f, 1.0f);
    // Set on the source as well, so the music level takes effect even without a mixer.
    if (engine::AudioSource* source = musicSource.Get()) {
        source->SetVolume(musicVolume);
    }
    ApplyVolume(MUSIC_VOLUME, musicVolume);
}

// No source is touched here: each play reads sfxVolume afresh, so a change reaches the next sound.
void AudioManager::SetSFXVolume(float volume) {
    sfxVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(SFX_VOLUME, sfxVolume);
}

// Clamped before the mixer too: a volume above 1 would boost the bus past full scale.
void AudioManager::ApplyVolume(const char* key, float volume) {
    // The mixer takes decibels under the same key that stores the preference. A parameter it
    // refuses is logged, and the value is saved all the same.
    if (audioMixer != nullptr && !audioMixer->SetFloat(key, Decibels(volume))) {
        Log::Warning("混音器没有公开参数 {0}", key);
    }
    engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    // The linear value is stored, not the decibels, so ApplyStoredVolumes can hand it straight
    // back to the setters.
    prefs.SetFloat(key, volume);
    prefs.Save();
}

// The sources are registered so that a scene can supply its own, in which case CreateAudioSources
// leaves them in place.
void AudioManager::Reflect() {
    engine::Reflect<AudioManager>("AudioManager")
        .Field("masterVolume", &AudioManager::masterVolume)
        .Field("musicVolume", &AudioManager::musicVolume)
        .Field("sfxVolume", &AudioManager::sfxVolume)
        .Field("audioMixer", &AudioManager::audioMixer)
        .Field("musicSource", &AudioManager::musicSource)
        .Field("sfxSource", &AudioManager::sfxSource)
        .Field("uiSfxSource", &AudioManager::uiSfxSource)
        .Field("maxSameSoundInstances", &AudioManager::maxSameSoundInstances)
        .Field("minSoundInterval", &AudioManager::minSoundInterval);
}

}  // namespace lawnkeep
