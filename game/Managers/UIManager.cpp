/*
 * Drives the on-screen interface from two sides: GameManager and ResourceManager events that
 * arrive on their own, and calls or button clicks that ask for something. Awake hides the panels,
 * loads the sliders and starts the subscriptions, retrying in coroutines when a manager is not
 * there yet. From then on OnGameStateChanged decides which panels show, while the level calls feed
 * the counters, the progress bar and the warnings. Button handlers tidy the level away before they
 * ask GameManager to change anything. The progress coroutine and its callers share
 * targetProgressValue_ and isUpdatingProgress_, so whatever stops that coroutine must also clear
 * the flag.
 */
#include "game/Managers/UIManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantManager.h"
#include "game/UI/LevelSelectionManager.h"

namespace lawnkeep {

using engine::Color;
using engine::GameObject;
using engine::Log;
using engine::PreferenceStore;
using engine::Time;
using ResourceType = ResourceManager::ResourceType;

namespace {

// Pause between looks for GameManager; with REGISTRATION_TRIES at 10 the wait lasts about one
// second before it gives up.
constexpr float kRegistrationRetrySeconds = 0.1f;
constexpr float kResourceRetrySeconds = 0.2f;
// Measured in slider units, and one unit is one zombie, so the bar snaps to its target once it is
// within a hundredth of a zombie.
constexpr float kProgressSettled = 0.01f;
// Shown in the sun counter as a level starts; it changes the text only, not the amount
// ResourceManager holds.
constexpr int32_t kLevelStartSun = 50;
// The two volume defaults apply when the preference store has no value under the key.
constexpr float kDefaultSfxVolume = 1.0f;
constexpr float kDefaultMusicVolume = 0.8f;
const Color kWarningRed{1.0f, 0.0f, 0.0f, 1.0f};

// An empty handle is skipped, so callers can pass a panel that was never authored.
void SetActive(const engine::Handle<GameObject>& object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

// Takes a component's handle but switches the whole GameObject that carries it, so anything else
// on that object goes with it.
template <class T>
void SetWidgetActive(const engine::Handle<T>& widget, bool active) {
    if (widget) {
        widget->gameObject()->SetActive(active);
    }
}

void SetText(const engine::Handle<engine::Text>& label, std::string text) {
    if (label) {
        label->SetText(std::move(text));
    }
}

// Formatted on the stack into the label's own room: the wave line changes with every spawn.
template <class... Args>
void FormatText(const engine::Handle<engine::Text>& label, fmt::format_string<Args...> format,
                Args&&... args) {
    if (label) {
        // The buffer keeps short text inline, so a wave line needs no heap allocation of its own.
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
        // Passes a view of the buffer, which dies at the end of this block, so the characters have
        // to be taken during the call.
        label->AssignText({line.data(), line.size()});
    }
}

// Works on a copy of kWarningRed, so a blink changes only the opacity and the shared colour stays
// as it is.
Color WarningRed(float alpha) {
    Color color = kWarningRed;
    color.a = alpha;
    return color;
}

// Truncated, never rounded: 0.555 reads 55.
int Percent(float value) {
    return static_cast<int>(value * 100.0f);
}

// Matches a case-sensitive piece anywhere in the name: "HugeWaveWarning" and "BossWarning" both
// match through "Warning". A new object whose name holds one of these words will be swept up by
// ClearTemporaryUI while it is active.
bool NameMarksTemporaryUI(const std::string& name) {
    for (const char* part : {"Warning", "Popup", "Notification", "HugeWave"}) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Stays silent when there is no AudioManager, so the button handlers need no check of their own.
void PlayButtonClickSound() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
}

void PlayUISFX(const char* key) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayUISFX(key);
    }
}

}  // namespace

void UIManager::Awake() {
    // When the claim is refused nothing below runs, so this object opens no subscriptions and both
    // subscribed flags stay false.
    if (!ClaimInstance()) {
        return;
    }
    InitializeUI();
}

void UIManager::InitializeUI() {
    // Every panel starts hidden; the first one appears when RegisterGameManagerEvents replays the
    // current state.
    HideAllGamePanels();
    InitializeSliders();
    if (menuButton) {
        menuButton->onClick.Add(this, &UIManager::OnMenuButtonClicked);
    }
    if (closeMenuButton) {
        closeMenuButton->onClick.Add(this, &UIManager::OnCloseMenuButtonClicked);
    }
    // Runs as a coroutine because GameManager may not exist yet at this point; nothing after this
    // line waits for it.
    StartCoroutine(RegisterGameManagerEvents());
    Log::Info("场景中已加载游戏管理器");
    ConnectResourceCounters();
}

void UIManager::Start() {
    if (returnToLevelMenuButton) {
        returnToLevelMenuButton->onClick.Add(this, &UIManager::OnReturnToLevelMenuButtonClicked);
    }
    // Both restart buttons share one handler, which works out for itself which of the two panels
    // is open.
    for (const engine::Handle<engine::Button>& restart :
         {mainMenuRestartButton, gameOverRestartButton}) {
        if (restart) {
            restart->onClick.Add(this, &UIManager::OnRestartButtonClicked);
        }
    }
}

void UIManager::OnDestroy() {
    // Either manager may already be gone at teardown, and a subscription may never have been made,
    // so each removal needs both the instance and its flag.
    GameManager* game = GameManager::Instance();
    if (game != nullptr && subscribedToGame_) {
        game->OnGameStateChanged.Remove(this, &UIManager::OnGameStateChanged);
        game->OnLevelStart.Remove(this, &UIManager::OnLevelStart);
        game->OnLevelEnd.Remove(this, &UIManager::OnLevelEnd);
    }
    ResourceManager* resources = ResourceManager::Instance();
    if (resources != nullptr && subscribedToResources_) {
        resources->OnResourceChanged.Remove(this, &UIManager::OnResourceChanged);
    }
}

engine::Routine UIManager::RegisterGameManagerEvents() {
    int32_t tries = 0;
    // The instance is tested before the counter, so a GameManager that is already there is used
    // without any pause.
    while (GameManager::Instance() == nullptr && tries < REGISTRATION_TRIES) {
        ++tries;
        Log::Info("等待GameManager实例可用，尝试次数: {0}/{1}", tries, REGISTRATION_TRIES);
        co_await engine::WaitForSeconds{kRegistrationRetrySeconds};
    }
    // Asked for again because the loop ends in two ways: the instance appeared, or the tries ran
    // out.
    GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        Log::Error("GameManager实例未找到！UI管理器需要GameManager来工作。");
        co_return;
    }
    game->OnGameStateChanged.Add(this, &UIManager::OnGameStateChanged);
    game->OnLevelStart.Add(this, &UIManager::OnLevelStart);
    game->OnLevelEnd.Add(this, &UIManager::OnLevelEnd);
    subscribedToGame_ = true;
    Log::Info("UIManager成功注册GameManager事件");
    // Any state change made before the subscription was missed, so the current state is replayed
    // once to bring the panels in line.
    OnGameStateChanged(game->CurrentGameState());
}

// Paused, GameOver and Victory lay their panel over the level; the others replace every panel.
void UIManager::OnGameStateChanged(GameState newState) {
    switch (newState) {
        case GameState::MainMenu:
            HideAllGamePanels();
            SetActive(mainMenuPanel, true);
            break;
        case GameState::LevelSelect:
            HideAllGamePanels();
            SetActive(levelSelectionPanel, true);
            break;
        case GameState::Playing:
            // Clearing everything first is also what takes the pause menu down when play resumes.
            HideAllGamePanels();
            SetActive(gamePlayPanel, true);
            break;
        // The pause menu is mainMenuPanel itself, laid over gamePlayPanel, so an active
        // mainMenuPanel does not prove that the game is in the MainMenu state.
        case GameState::Paused:
            SetActive(mainMenuPanel, true);
            break;
        case GameState::GameOver:
            SetActive(gameOverPanel, true);
            break;
        case GameState::Victory:
            SetActive(victoryPanel, true);
            break;
    }
}

// Covers the five state panels only. settingsPanel and the card selection are not in the list and
// have to be closed by other means.
void UIManager::HideAllGamePanels() {
    for (const engine::Handle<GameObject>& panel :
         {mainMenuPanel, gameOverPanel, victoryPanel, levelSelectionPanel, gamePlayPanel}) {
        SetActive(panel, false);
    }
}

void UIManager::OnLevelStart(int32_t /*levelIndex*/) {
    // Puts 50 in the counter at once; later OnResourceChanged calls overwrite it with the real
    // amount.
    UpdateSunCount(kLevelStartSun);
    ShowChoosePlantsPanel();
}

// Listeners of the event run before CardManager opens the selection, and HideChoosePlantsPanel
// keeps the same order for closing.
void UIManager::ShowChoosePlantsPanel() {
    OnShowChoosePlantsPanel.Invoke();
    if (CardManager* cards = CardManager::Instance()) {
        cards->ShowCardSelection();
    }
}

void UIManager::HideChoosePlantsPanel() {
    OnHideChoosePlantsPanel.Invoke();
    if (CardManager* cards = CardManager::Instance()) {
        cards->HideCardSelection();
    }
}

// The selection is closed before StartGame, so its listeners have finished by the time the level
// begins.
void UIManager::OnFinishChoosingPlantsButtonClicked() {
    PlayButtonClickSound();
    HideChoosePlantsPanel();
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StartGame();
    }
}

void UIManager::OnLevelEnd(bool isVictory) {
    if (!isVictory) {
        SetActive(gameOverPanel, true);
        return;
    }
    // Without a victory panel the reward step is skipped too, so the plant unlock made in
    // ShowVictoryPanelWithUnlockedPlant does not happen.
    if (!victoryPanel) {
        return;
    }
    victoryPanel->SetActive(true);
    if (GameManager* game = GameManager::Instance()) {
        ShowVictoryPanelWithUnlockedPlant(game->CurrentLevelIndex());
    }
}

// Loads the level's config and picks between a reward view and a plain one. A config that names a
// known plant unlocks it and fills the image, name and description; a missing config, an empty
// plant id or an unknown id ends in the plain title with the reward widgets hidden. Every path
// sets up the next-level button.
void UIManager::ShowVictoryPanelWithUnlockedPlant(int32_t levelIndex) {
    const std::string path = LevelConfigSO::AssetPath(levelIndex);
    engine::AssetStore* store = engine::AssetStore::Main();
    // A missing asset store is treated like a config that failed to load: a warning is logged and
    // the plain view follows.
    const LevelConfigSO* level = store != nullptr ? store->Load<LevelConfigSO>(path) : nullptr;
    if (level == nullptr) {
        Log::Warning("无法加载关卡配置: " + path);
    } else if (!level->unlockedPlantId.empty()) {
        SetText(victoryTitle, VICTORY_WITH_PLANT_TITLE);
        PlantManager* plants = PlantManager::Instance();
        if (plants == nullptr) {
            SetupNextLevelButton(levelIndex);
            return;
        }
        if (const PlantManager::PlantData* plant = plants->GetPlantById(level->unlockedPlantId)) {
            // Winning is what unlocks the reward plant, for good.
            plants->UnlockPlantPermanently(level->unlockedPlantId);
            // Each reward widget is filled and then switched on, because HideRewardWidgets may
            // have turned it off after an earlier victory.
            if (unlockedPlantImage) {
                unlockedPlantImage->SetSprite(plant->icon);
                SetWidgetActive(unlockedPlantImage, true);
            }
            if (unlockedPlantName) {
                unlockedPlantName->SetText(plant->plantName);
                SetWidgetActive(unlockedPlantName, true);
            }
            if (unlockedPlantDescription) {
                unlockedPlantDescription->SetText(plant->description);
                SetWidgetActive(unlockedPlantDescription, true);
            }
            SetupNextLevelButton(levelIndex);
            return;
        }
        Log::Warning("无法找到植物数据: " + level->unlockedPlantId);
    }
    // Reached without a reward to show. The title is written again because an unknown plant id
    // gets here after the new-plant title has already been set.
    SetText(victoryTitle, VICTORY_TITLE);
    HideRewardWidgets();
    SetupNextLevelButton(levelIndex);
}

void UIManager::HideRewardWidgets() {
    SetWidgetActive(unlockedPlantImage, false);
    SetWidgetActive(unlockedPlantName, false);
    SetWidgetActive(unlockedPlantDescription, false);
}

// Shown even after the last level: its unlock key is stored all the same.
void UIManager::SetupNextLevelButton(int32_t levelIndex) {
    if (!nextLevelButton) {
        return;
    }
    nextLevelButton->gameObject()->SetActive(true);
    // The panel is reused for each victory, so old listeners must go first; otherwise one click
    // would also run the handlers of levels won earlier.
    nextLevelButton->onClick.Clear();
    // The index is captured by value when the panel opens: after winning level 3 the button
    // unlocks and selects level 4, whatever GameManager's index is by then.
    nextLevelButton->onClick.Add([this, levelIndex] { OnNextLevelButtonClicked(levelIndex + 1); });
}

void UIManager::OnNextLevelButtonClicked(int32_t nextLevelIndex) {
    PlayButtonClickSound();
    SetActive(victoryPanel, false);
    // The unlock is stored before the buttons are refreshed, so a refresh that reads the
    // preferences finds the new level open.
    UnlockLevel(nextLevelIndex);
    Log::Info("点击下一关按钮后解锁关卡: {0}", nextLevelIndex);
    if (auto* menu = engine::FindObjectOfType<LevelSelectionManager>()) {
        menu->RefreshLevelButtons();
        Log::Info("已刷新关卡选择UI");
    } else {
        Log::Warning("未找到LevelSelectionManager，无法刷新关卡按钮");
    }
    ReturnToLevelMenu();
    if (GameManager* game = GameManager::Instance()) {
        // Written last, after ReturnToLevelMenu has stopped the old level, so the clean-up still
        // runs under the old index.
        game->SetCurrentLevelIndex(nextLevelIndex);
    }
}

void UIManager::UnlockLevel(int32_t levelIndex) {
    PreferenceStore& prefs = PreferenceStore::Main();
    // One key per level, the shared prefix followed by the index, with 1 meaning unlocked.
    // Unlocking a level twice just writes the same value again.
    prefs.SetInt(LevelManager::LEVEL_UNLOCKED_KEY_PREFIX + std::to_string(levelIndex), 1);
    prefs.Save();
    Log::Info("已解锁关卡: {0}", levelIndex);
}

void UIManager::OnReturnToLevelMenuButtonClicked() {
    PlayButtonClickSound();
    ReturnToLevelMenu();
}

// Clears the leftovers, stops the game, then swaps the panels. The panel is switched here directly
// as well as through the state change, so the menu appears even without a GameManager.
void UIManager::ReturnToLevelMenu() {
    ClearLevelLeftovers();
    if (GameManager* game = GameManager::Instance()) {
        game->StopGame();
    }
    HideAllGamePanels();
    ShowLevelSelectionPanel();
}

// What a level leaves on screen: the bar's progress, sun tokens and effects.
void UIManager::ClearLevelLeftovers() {
    // The progress coroutine has to stop here, or it would go on moving the bar after the level
    // has been left.
    ResetProgressBar();
    const std::vector<GameObject*> suns = GameObject::FindGameObjectsWithTag(SUN_TAG);
    for (GameObject* sun : suns) {
        engine::Object::Destroy(sun);
    }
    if (!suns.empty()) {
        Log::Info("已销毁 {0} 个阳光对象，避免对象池警告", suns.size());
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->ClearAllActiveEffects();
    }
}

void UIManager::OnRestartButtonClicked() {
    PlayButtonClickSound();
    // Only an open menu is closed through HideMainMenuPanel, since that call plays a tap sound
    // even if the panel is already hidden.
    if (mainMenuPanel && mainMenuPanel->activeSelf()) {
        HideMainMenuPanel();
    }
    if (gameOverPanel && gameOverPanel->activeSelf()) {
        gameOverPanel->SetActive(false);
    }
    // Done before the GameManager check, so suns and effects are cleared even when the restart
    // itself cannot go ahead.
    ClearLevelLeftovers();
    GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        Log::Error("无法重新开始游戏：GameManager实例未找到");
        return;
    }
    // The running level is stopped before the restart is requested; keep these two calls in this
    // order.
    game->StopGame();
    game->RestartCurrentLevel();
}

// Works as a toggle that reads the panel, not the game state: an open menu is closed and play
// resumes, otherwise the menu opens and the pause is toggled. With no mainMenuPanel authored, each
// click takes the second branch.
void UIManager::OnMenuButtonClicked() {
    GameManager* game = GameManager::Instance();
    if (mainMenuPanel && mainMenuPanel->activeSelf()) {
        HideMainMenuPanel();
        if (game != nullptr) {
            game->ResumeGame();
        }
    } else {
        if (mainMenuPanel) {
            mainMenuPanel->SetActive(true);
            PlayUISFX("tap");
        }
        if (game != nullptr) {
            // Has to come before UnpauseMusic below, so that the music is resumed after the pause
            // has had its effect on it.
            game->TogglePause();
        }
        // The music plays on behind this menu, unlike a pause by Escape.
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->UnpauseMusic();
        }
    }
    PlayButtonClickSound();
}

void UIManager::OnCloseMenuButtonClicked() {
    HideMainMenuPanel();
    if (GameManager* game = GameManager::Instance()) {
        game->ResumeGame();
    }
    PlayButtonClickSound();
}

// Changes the panel only; callers that want play to go on must call ResumeGame themselves.
void UIManager::HideMainMenuPanel() {
    if (mainMenuPanel) {
        mainMenuPanel->SetActive(false);
        PlayUISFX("tap");
    }
}

void UIManager::ShowLevelSelectionPanel() {
    HideAllGamePanels();
    // Without the panel the state is left alone too, so the game does not enter LevelSelect with
    // nothing to show. By then the other panels are already hidden.
    if (!levelSelectionPanel) {
        return;
    }
    levelSelectionPanel->SetActive(true);
    if (GameManager* game = GameManager::Instance()) {
        game->ChangeGameState(GameState::LevelSelect);
    }
}

// Hides the level menu but does not turn gamePlayPanel on; that happens in the Playing case of
// OnGameStateChanged once the state change is announced.
void UIManager::ShowGamePlayPanel() {
    SetActive(levelSelectionPanel, false);
    if (GameManager* game = GameManager::Instance()) {
        game->ChangeGameState(GameState::Playing);
    }
}

// Goes to the real main menu and changes the game state, unlike OnMenuButtonClicked, which opens
// the same panel as a pause menu.
void UIManager::ShowMainMenuPanel() {
    HideAllGamePanels();
    if (!mainMenuPanel) {
        return;
    }
    mainMenuPanel->SetActive(true);
    PlayUISFX("tap");
    if (GameManager* game = GameManager::Instance()) {
        game->ChangeGameState(GameState::MainMenu);
    }
}

// Every confirmation is accepted: no dialog is shown and the cancel action never runs.
void UIManager::ShowConfirmationDialog(const std::string& title, const std::string& message,
                                       const std::function<void()>& confirmAction,
                                       const std::function<void()>& /*cancelAction*/) {
    Log::Info("确认对话框: " + title + " - " + message);
    if (confirmAction) {
        confirmAction();
    }
}

bool UIManager::IsLevelSelectionPanelActive() const {
    return levelSelectionPanel && levelSelectionPanel->activeSelf();
}

// Settings.

void UIManager::InitializeSliders() {
    // The limits are set before the value so that the clamp works against the right range. Loading
    // the value fires no handler, so the field, the label and the time scale are updated by hand
    // from the slider's clamped value.
    if (gameSpeedSlider) {
        gameSpeedSlider->SetMinValue(GameManager::MIN_GAME_SPEED);
        gameSpeedSlider->SetMaxValue(GameManager::MAX_GAME_SPEED);
        // A stored speed off the slider's range would run the game at it; the slider's own
        // clamp brings it back.
        gameSpeedSlider->SetValueWithoutNotify(
            PreferenceStore::Main().GetFloat(GameManager::GAME_SPEED_KEY, 1.0f));
        defaultGameSpeed = gameSpeedSlider->value();
        gameSpeedSlider->onValueChanged.Add(this, &UIManager::OnGameSpeedChanged);
        UpdateGameSpeedText(defaultGameSpeed);
        Time::SetTimeScale(defaultGameSpeed);
    }
    // The volumes belong to the audio service: without it the sliders stay as authored.
    if (AudioManager::Instance() == nullptr) {
        return;
    }
    if (sfxVolumeSlider) {
        InitializeVolumeSlider(*sfxVolumeSlider, SFX_VOLUME_KEY, kDefaultSfxVolume,
                               &UIManager::OnSFXVolumeChanged);
        // Read back from the slider, so the label shows the value the slider accepted and not the
        // raw stored one.
        UpdateSFXVolumeText(sfxVolumeSlider->value());
    }
    if (musicVolumeSlider) {
        InitializeVolumeSlider(*musicVolumeSlider, MUSIC_VOLUME_KEY, kDefaultMusicVolume,
                               &UIManager::OnMusicVolumeChanged);
        UpdateMusicVolumeText(musicVolumeSlider->value());
    }
}

// Sets the range, then the value, then the listener. Loading silently keeps start-up from running
// the handler, which for the effects slider would also play a click.
void UIManager::InitializeVolumeSlider(engine::Slider& slider, const char* key, float fallback,
                                       void (UIManager::*handler)(float)) {
    slider.SetMinValue(0.0f);
    slider.SetMaxValue(1.0f);
    slider.SetValueWithoutNotify(PreferenceStore::Main().GetFloat(key, fallback));
    slider.onValueChanged.Add(this, handler);
}

// Takes effect at once and is stored under the same key that InitializeSliders reads at the next
// start.
void UIManager::OnGameSpeedChanged(float value) {
    Time::SetTimeScale(value);
    UpdateGameSpeedText(value);
    PreferenceStore::Main().SetFloat(GameManager::GAME_SPEED_KEY, value);
}

// Without an AudioManager nothing changes, not even the label. The click comes last, after the new
// volume has been handed over, so each slider step is heard.
void UIManager::OnSFXVolumeChanged(float value) {
    AudioManager* audio = AudioManager::Instance();
    if (audio == nullptr) {
        return;
    }
    audio->SetSFXVolume(value);
    UpdateSFXVolumeText(value);
    PlayButtonClickSound();
}

void UIManager::OnMusicVolumeChanged(float value) {
    AudioManager* audio = AudioManager::Instance();
    if (audio == nullptr) {
        return;
    }
    audio->SetMusicVolume(value);
    UpdateMusicVolumeText(value);
}

void UIManager::UpdateGameSpeedText(float value) {
    // One decimal place: 1.5 reads "1.5x" and 1.25 is shortened to a single digit after the point.
    SetText(gameSpeedText, fmt::format("游戏速度: {:.1f}x", value));
}

void UIManager::UpdateSFXVolumeText(float value) {
    // The slider's 0 to 1 range becomes whole percent, so 0.5 reads 50%.
    SetText(sfxVolumeText, fmt::format("音效音量: {}%", Percent(value)));
}

void UIManager::UpdateMusicVolumeText(float value) {
    SetText(musicVolumeText, fmt::format("音乐音量: {}%", Percent(value)));
}

// Counters.

void UIManager::ConnectResourceCounters() {
    // Subscribes straight away when ResourceManager is already up; only otherwise is the waiting
    // coroutine started, so the handler is added once.
    if (ResourceManager* resources = ResourceManager::Instance()) {
        SubscribeToResources(*resources);
        return;
    }
    StartCoroutine(WaitForResourceManager());
}

engine::Routine UIManager::WaitForResourceManager() {
    for (int32_t tries = 0; tries < RESOURCE_WAIT_TRIES && ResourceManager::Instance() == nullptr;
         ++tries) {
        co_await engine::WaitForSeconds{kResourceRetrySeconds};
    }
    ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr) {
        Log::Warning("无法找到ResourceManager实例，UI将不会自动更新资源显示");
        co_return;
    }
    SubscribeToResources(*resources);
    Log::Info("UI管理器成功订阅资源变化事件");
}

void UIManager::SubscribeToResources(ResourceManager& resources) {
    // The event reports changes only, so the present amounts are read once here; without this the
    // counters would keep their authored text until the first change.
    UpdateResourceDisplay();
    resources.OnResourceChanged.Add(this, &UIManager::OnResourceChanged);
    subscribedToResources_ = true;
}

void UIManager::UpdateResourceDisplay() {
    const ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr) {
        return;
    }
    UpdateSunCount(resources->GetResourceAmount(ResourceType::Sunlight));
    UpdateCoinCount(resources->GetResourceAmount(ResourceType::Coins));
}

void UIManager::OnResourceChanged(ResourceType type, int32_t /*oldAmount*/, int32_t newAmount) {
    // Other resource types have no counter here and are ignored.
    if (type == ResourceType::Sunlight) {
        UpdateSunCount(newAmount);
    } else if (type == ResourceType::Coins) {
        UpdateCoinCount(newAmount);
    }
}

void UIManager::UpdateSunCount(int32_t count) {
    SetText(sunCountText, std::to_string(count));
}

void UIManager::UpdateCoinCount(int32_t count) {
    SetText(coinCountText, std::to_string(count));
}

// Level progress.

void UIManager::InitializeLevelProgress(int32_t totalZombies) {
    totalZombiesInLevel_ = totalZombies;
    spawnedZombies_ = 0;
    currentWaveZombiesRemaining_ = 0;
    currentWaveNumber_ = 0;
    targetProgressValue_ = 0.0f;
    if (levelProgressSlider) {
        levelProgressSlider->SetMinValue(0.0f);
        // The bar counts zombies, not a fraction: with 20 zombies it runs from 0 to 20.
        levelProgressSlider->SetMaxValue(static_cast<float>(totalZombies));
        levelProgressSlider->SetValue(0.0f);
    }
    UpdateWaveInfoText();
}

void UIManager::UpdateSpawnedZombies(int32_t zombiesSpawned) {
    // Takes the number just spawned, not a running total, and caps the sum: with 18 of 20 spawned,
    // a report of 5 gives 20.
    spawnedZombies_ = std::min(spawnedZombies_ + zombiesSpawned, totalZombiesInLevel_);
    targetProgressValue_ = static_cast<float>(spawnedZombies_);
    // A running coroutine reads the target again each frame, so moving the target is enough; a
    // second one would push the bar twice per frame.
    if (!isUpdatingProgress_) {
        progressRoutine_ = StartCoroutine(SmoothProgressBarUpdate());
    }
    UpdateWaveInfoText();
}

// Each frame closes a share of the remaining gap, so the bar moves fast at first and then slows.
// With a target of 3, a frame of 0.02 s and speed 3 the share is 0.06: the bar goes from 0 to
// 0.18, then to about 0.35.
engine::Routine UIManager::SmoothProgressBarUpdate() {
    isUpdatingProgress_ = true;
    while (levelProgressSlider &&
           std::abs(levelProgressSlider->value() - targetProgressValue_) > kProgressSettled) {
        // Capped at 1 so a long frame lands on the target instead of passing it: 0.5 s at speed 3
        // would give 1.5.
        const float step = std::clamp(Time::deltaTime() * progressSmoothSpeed, 0.0f, 1.0f);
        const float value = levelProgressSlider->value();
        levelProgressSlider->SetValue(value + (targetProgressValue_ - value) * step);
        co_await engine::NextFrame{};
    }
    if (levelProgressSlider) {
        // The approach never quite closes the gap, so the last hundredth is set directly.
        levelProgressSlider->SetValue(targetProgressValue_);
    }
    isUpdatingProgress_ = false;
}

// Stops the coroutine and clears the flag with it, since a stopped coroutine never reaches its own
// last line. The spawn counts are kept; InitializeLevelProgress is what resets them.
void UIManager::ResetProgressBar() {
    if (progressRoutine_) {
        StopCoroutine(progressRoutine_);
        progressRoutine_ = {};
    }
    isUpdatingProgress_ = false;
    if (levelProgressSlider) {
        targetProgressValue_ = 0.0f;
        levelProgressSlider->SetValue(0.0f);
    }
}

void UIManager::UpdateCurrentWaveInfo(int32_t waveNumber, int32_t remainingZombies) {
    currentWaveNumber_ = waveNumber;
    currentWaveZombiesRemaining_ = remainingZombies;
    UpdateWaveInfoText();
}

void UIManager::DecreaseRemainingZombies(int32_t count) {
    // Held at zero: with 2 left, a decrease of 5 shows 0 and not -3.
    currentWaveZombiesRemaining_ = std::max(0, currentWaveZombiesRemaining_ - count);
    UpdateWaveInfoText();
}

void UIManager::UpdateWaveInfoText() {
    FormatText(waveInfoText, "波次: {} 剩余僵尸: {}", currentWaveNumber_,
               currentWaveZombiesRemaining_);
}

// Warnings.

void UIManager::ShowHugeWaveWarning() {
    StartCoroutine(ShowHugeWaveAnimation());
}

void UIManager::ShowBossWarning() {
    StartCoroutine(ShowBossWarningAnimation());
}

// Builds a centred red label as a child of this object. The name matters beyond display, because
// ClearTemporaryUI picks objects by it.
GameObject* UIManager::MakeWarning(const std::string& name, const std::string& text, int fontSize,
                                   engine::FontStyle style, engine::Vector2 size) {
    GameObject* warning = GameObject::Create(name);
    warning->transform()->SetParent(transform(), false);
    auto* rect = warning->AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({0.0f, 0.0f});
    rect->SetSizeDelta(size);
    auto* label = warning->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetFontStyle(style);
    label->SetColor(kWarningRed);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    return warning;
}

GameObject* UIManager::MakeHugeWaveWarning() {
    return MakeWarning("HugeWaveWarning", HUGE_WAVE_TEXT, 36, engine::FontStyle::Normal,
                       {600.0f, 100.0f});
}

GameObject* UIManager::MakeBossWarning() {
    GameObject* warning = MakeWarning("BossWarning", BOSS_WARNING_TEXT, 48, engine::FontStyle::Bold,
                                      {800.0f, 150.0f});
    // Marks it for ClearTemporaryUI by tag; the huge-wave warning has no tag and is found by its
    // name.
    warning->SetTag(TEMP_UI_TAG);
    return warning;
}

void UIManager::PrepareWarnings(int32_t hugeWaves, int32_t bossWaves) {
    KeepWarnings(*spareHugeWaveWarnings_, hugeWaves, &UIManager::MakeHugeWaveWarning);
    KeepWarnings(*spareBossWarnings_, bossWaves, &UIManager::MakeBossWarning);
}

// Brings the list up to count and never shrinks it: one usable spare and a count of 3 makes two
// more, while a count of 1 makes none.
void UIManager::KeepWarnings(Warnings& spares, int32_t count, WarningMaker make) {
    // Spares whose object has been destroyed leave empty handles behind; counted as usable, they
    // would leave the level short.
    std::erase_if(spares, [](const engine::Handle<GameObject>& spare) { return !spare; });
    // A negative count is raised to zero first, since cast to size_t it would ask for an enormous
    // reservation. The loop below then makes nothing.
    spares.reserve(static_cast<size_t>(std::max(count, 0)));
    while (static_cast<int32_t>(spares.size()) < count) {
        GameObject* spare = (this->*make)();
        // Hidden both from the player and from ClearTemporaryUI, which destroys active objects
        // only.
        spare->SetActive(false);
        spares.emplace_back(spare);
    }
}

GameObject* UIManager::TakeWarning(Warnings& spares, WarningMaker make) {
    // Empty handles met on the way are dropped. The spare leaves the list when taken, so two
    // warnings shown together never share an object.
    while (!spares.empty()) {
        GameObject* spare = spares.back().Get();
        spares.pop_back();
        if (spare != nullptr) {
            spare->SetActive(true);
            return spare;
        }
    }
    return (this->*make)();
}

// Blinks three times between full and half opacity, one second per blink, so it stays for about
// three seconds. The object is then destroyed, not returned to the spares, which is why
// PrepareWarnings has to top the list up.
engine::Routine UIManager::ShowHugeWaveAnimation() {
    engine::Handle<GameObject> warning =
        TakeWarning(*spareHugeWaveWarnings_, &UIManager::MakeHugeWaveWarning);
    engine::Handle<engine::Text> label = warning->GetComponent<engine::Text>();
    for (int blink = 0; blink < 3; ++blink) {
        // Checked again after each wait, because the warning can be destroyed while the coroutine
        // is suspended.
        if (label) {
            label->SetColor(WarningRed(1.0f));
        }
        co_await engine::WaitForSeconds{0.5f};
        if (label) {
            label->SetColor(WarningRed(0.5f));
        }
        co_await engine::WaitForSeconds{0.5f};
    }
    if (warning) {
        engine::Object::Destroy(warning.Get());
    }
}

engine::Routine UIManager::ShowBossWarningAnimation() {
    engine::Handle<GameObject> warning =
        TakeWarning(*spareBossWarnings_, &UIManager::MakeBossWarning);
    engine::Handle<engine::Text> label = warning->GetComponent<engine::Text>();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX("boss_warning", 1.0f);
    }
    // Five pulses of 0.6 s, about three seconds in all, each going from 1.2 times size at full
    // opacity to normal size at 0.7.
    for (int pulse = 0; pulse < 5; ++pulse) {
        if (warning) {
            warning->transform()->SetLocalScale({1.2f, 1.2f, 1.0f});
            label->SetColor(WarningRed(1.0f));
        }
        co_await engine::WaitForSeconds{0.3f};
        if (warning) {
            warning->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
            label->SetColor(WarningRed(0.7f));
        }
        co_await engine::WaitForSeconds{0.3f};
    }
    if (warning) {
        engine::Object::Destroy(warning.Get());
    }
}

void UIManager::ClearTemporaryUI() {
    for (engine::Scene* scene : engine::SceneManager::RunningScenes()) {
        for (const auto& object : scene->objects()) {
            // Only active objects qualify, so the hidden spares made by PrepareWarnings survive
            // for the next level.
            if (!object->IsDestroyed() && object->activeInHierarchy() &&
                (object->CompareTag(TEMP_UI_TAG) || NameMarksTemporaryUI(object->name()))) {
                engine::Object::Destroy(object.get());
            }
        }
    }
    // Ends the warning animations together with the progress coroutine, so the progress handle and
    // flag are reset just below. A flag left true would keep UpdateSpawnedZombies from ever
    // starting the bar again.
    StopAllCoroutines();
    progressRoutine_ = {};
    isUpdatingProgress_ = false;
    if (settingsPanel) {
        // Puts the settings panel back at normal size and at its local origin, whatever a stopped
        // animation left behind.
        settingsPanel->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        settingsPanel->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
}

void UIManager::Reflect() {
    // Registers the authored handles and the two tuning values under their member names. A new
    // authored field needs a line here; counters, flags and spare warnings are run-time state and
    // stay out.
    engine::Reflect<UIManager>("UIManager")
        .Field("mainMenuPanel", &UIManager::mainMenuPanel)
        .Field("gameOverPanel", &UIManager::gameOverPanel)
        .Field("victoryPanel", &UIManager::victoryPanel)
        .Field("unlockedPlantImage", &UIManager::unlockedPlantImage)
        .Field("unlockedPlantName", &UIManager::unlockedPlantName)
        .Field("unlockedPlantDescription", &UIManager::unlockedPlantDescription)
        .Field("nextLevelButton", &UIManager::nextLevelButton)
        .Field("victoryTitle", &UIManager::victoryTitle)
        .Field("levelSelectionPanel", &UIManager::levelSelectionPanel)
        .Field("gamePlayPanel", &UIManager::gamePlayPanel)
        .Field("menuButton", &UIManager::menuButton)
        .Field("closeMenuButton", &UIManager::closeMenuButton)
        .Field("mainMenuRestartButton", &UIManager::mainMenuRestartButton)
        .Field("gameOverRestartButton", &UIManager::gameOverRestartButton)
        .Field("gameSpeedSlider", &UIManager::gameSpeedSlider)
        .Field("sfxVolumeSlider", &UIManager::sfxVolumeSlider)
        .Field("musicVolumeSlider", &UIManager::musicVolumeSlider)
        .Field("gameSpeedText", &UIManager::gameSpeedText)
        .Field("sfxVolumeText", &UIManager::sfxVolumeText)
        .Field("musicVolumeText", &UIManager::musicVolumeText)
        .Field("settingsPanel", &UIManager::settingsPanel)
        .Field("returnToLevelMenuButton", &UIManager::returnToLevelMenuButton)
        .Field("sunCountText", &UIManager::sunCountText)
        .Field("coinCountText", &UIManager::coinCountText)
        .Field("levelProgressSlider", &UIManager::levelProgressSlider)
        .Field("waveInfoText", &UIManager::waveInfoText)
        .Field("defaultGameSpeed", &UIManager::defaultGameSpeed)
        .Field("progressSmoothSpeed", &UIManager::progressSmoothSpeed);
}

}  // namespace lawnkeep
