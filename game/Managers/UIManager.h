/*
 * Splits the interface into authored handles, calls for level code and buttons, and private
 * handlers reached through events and coroutines. A level calls InitializeLevelProgress first,
 * since it sets the total that caps UpdateSpawnedZombies, and PrepareWarnings ahead of the waves
 * that show them. The two subscribed flags record what OnDestroy has to undo. isUpdatingProgress_
 * and progressRoutine_ describe the same animation and have to be reset together.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Managers/ResourceManager.h"
#include "game/Shared/GameState.h"
#include "game/Shared/NotCopied.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// Owns the game's panels and makes them follow the game state; hands the level over to and from
// the seed selection; fills the victory panel; runs the in-game menu, the HUD counters, the level
// progress bar, the warnings and the settings sliders. Lives for the whole run.
class UIManager : public engine::ComponentOf<UIManager, engine::Behaviour>,
                  public Singleton<UIManager> {
public:
    using ChoosePlantsHandler = void();

    // Menu texts and limits.
    static constexpr const char* VICTORY_TITLE = "胜利！";
    // Used when the level's config names a reward plant; it gives way to VICTORY_TITLE if
    // PlantManager does not know that plant.
    static constexpr const char* VICTORY_WITH_PLANT_TITLE = "胜利！解锁新植物！";
    static constexpr const char* HUGE_WAVE_TEXT = "一大波僵尸即将来袭！";
    static constexpr const char* BOSS_WARNING_TEXT = "警告：Boss来袭！";
    // Active objects with this tag are destroyed by ClearTemporaryUI, whatever their name.
    static constexpr const char* TEMP_UI_TAG = "TempUI";
    // Tag by which leftover sun tokens are found and destroyed when a level is left or restarted.
    static constexpr const char* SUN_TAG = "Sun";
    static constexpr int32_t REGISTRATION_TRIES = 10;
    // With 0.2 s between tries, ResourceManager gets about two seconds to appear; after that the
    // counters are not updated by its events.
    static constexpr int32_t RESOURCE_WAIT_TRIES = 10;
    // Preference keys of the volumes, owned by the audio service.
    static constexpr const char* SFX_VOLUME_KEY = "SFXVolume";
    static constexpr const char* MUSIC_VOLUME_KEY = "MusicVolume";

    // Authored panels and widgets; a missing one makes the step that uses it do nothing.
    engine::Handle<engine::GameObject> mainMenuPanel;
    // Shown from two places, the GameOver state and a lost OnLevelEnd; showing it twice does no
    // harm.
    engine::Handle<engine::GameObject> gameOverPanel;
    engine::Handle<engine::GameObject> victoryPanel;
    // The three reward widgets are shown and hidden together, by their whole GameObject.
    engine::Handle<engine::Image> unlockedPlantImage;
    engine::Handle<engine::Text> unlockedPlantName;
    engine::Handle<engine::Text> unlockedPlantDescription;
    // Its click listeners are cleared and replaced on each victory, so a listener added elsewhere
    // will not last.
    engine::Handle<engine::Button> nextLevelButton;
    engine::Handle<engine::Text> victoryTitle;
    // Has to be authored for the level menu to work: ShowLevelSelectionPanel leaves the game state
    // alone without it.
    engine::Handle<engine::GameObject> levelSelectionPanel;
    engine::Handle<engine::GameObject> gamePlayPanel;
    engine::Handle<engine::Button> menuButton;
    engine::Handle<engine::Button> closeMenuButton;
    engine::Handle<engine::Button> mainMenuRestartButton;
    engine::Handle<engine::Button> gameOverRestartButton;
    // Its limits come from GameManager and replace whatever was authored; the volume sliders get 0
    // to 1 in the same way.
    engine::Handle<engine::Slider> gameSpeedSlider;
    engine::Handle<engine::Slider> sfxVolumeSlider;
    engine::Handle<engine::Slider> musicVolumeSlider;
    engine::Handle<engine::Text> gameSpeedText;
    engine::Handle<engine::Text> sfxVolumeText;
    engine::Handle<engine::Text> musicVolumeText;
    engine::Handle<engine::RectTransform> settingsPanel;
    engine::Handle<engine::Button> returnToLevelMenuButton;
    engine::Handle<engine::Text> sunCountText;
    engine::Handle<engine::Text> coinCountText;
    // Its maximum is the level's zombie total, so its value is a number of zombies.
    engine::Handle<engine::Slider> levelProgressSlider;
    engine::Handle<engine::Text> waveInfoText;

    // Raised before CardManager opens or closes the card selection, so listeners act first.
    engine::Event<ChoosePlantsHandler> OnShowChoosePlantsPanel;
    engine::Event<ChoosePlantsHandler> OnHideChoosePlantsPanel;

    // Overwritten at start-up with the stored speed when there is a speed slider; otherwise it
    // keeps its authored value.
    float defaultGameSpeed = 1.0f;
    // Share of the remaining gap closed per second, applied frame by frame: at 3, a frame of 0.02
    // s closes 6% of it. Zero would leave the bar standing still with its coroutine running.
    float progressSmoothSpeed = 3.0f;

    // Panels.
    void ShowLevelSelectionPanel();
    // Relies on the Playing state change to bring up the gameplay panel.
    void ShowGamePlayPanel();
    void ShowMainMenuPanel();
    void HideMainMenuPanel();
    void HideAllGamePanels();
    void ShowChoosePlantsPanel();
    void HideChoosePlantsPanel();
    // Reads the panel's own active flag, and is false when no panel is authored.
    bool IsLevelSelectionPanelActive() const;
    void ShowConfirmationDialog(const std::string& title, const std::string& message,
                                const std::function<void()>& confirmAction,
                                const std::function<void()>& cancelAction);

    // Buttons.
    void OnFinishChoosingPlantsButtonClicked();
    void OnMenuButtonClicked();
    void OnCloseMenuButtonClicked();
    void OnReturnToLevelMenuButtonClicked();
    void OnRestartButtonClicked();
    void OnNextLevelButtonClicked(int32_t nextLevelIndex);
    void UnlockLevel(int32_t levelIndex);

    // HUD.
    void UpdateSunCount(int32_t count);
    void InitializeLevelProgress(int32_t totalZombies);
    // Expects the number of new spawns since the last call, not the total so far.
    void UpdateSpawnedZombies(int32_t zombiesSpawned);
    void UpdateCurrentWaveInfo(int32_t waveNumber, int32_t remainingZombies);
    // Lowers the shown count only; it stops at zero.
    void DecreaseRemainingZombies(int32_t count);
    void ShowHugeWaveWarning();
    void ShowBossWarning();
    // Makes, hidden, the warnings a level will show (made with the level, so a wave's warning
    // builds no object in the middle of play); tops up what an earlier load left.
    void PrepareWarnings(int32_t hugeWaves, int32_t bossWaves);
    // Stops all coroutines of this object as well as destroying the active temporary objects, so
    // warnings and the bar's movement end at once.
    void ClearTemporaryUI();

    int32_t TotalZombiesInLevel() const { return totalZombiesInLevel_; }
    int32_t SpawnedZombies() const { return spawnedZombies_; }
    int32_t CurrentWaveZombiesRemaining() const { return currentWaveZombiesRemaining_; }
    int32_t CurrentWaveNumber() const { return currentWaveNumber_; }
    // Where the bar is heading; the slider's own value trails behind it while IsUpdatingProgress
    // is true.
    float TargetProgressValue() const { return targetProgressValue_; }
    bool IsUpdatingProgress() const { return isUpdatingProgress_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitializeUI();
    engine::Routine RegisterGameManagerEvents();
    void OnGameStateChanged(GameState newState);
    void OnLevelStart(int32_t levelIndex);
    void OnLevelEnd(bool isVictory);
    void ShowVictoryPanelWithUnlockedPlant(int32_t levelIndex);
    void HideRewardWidgets();
    void SetupNextLevelButton(int32_t levelIndex);
    void ReturnToLevelMenu();
    void ClearLevelLeftovers();

    void InitializeSliders();
    // Takes the handler as a member pointer so both volume sliders share one set-up.
    void InitializeVolumeSlider(engine::Slider& slider, const char* key, float fallback,
                                void (UIManager::*handler)(float));
    void OnGameSpeedChanged(float value);
    void OnSFXVolumeChanged(float value);
    void OnMusicVolumeChanged(float value);
    void UpdateGameSpeedText(float value);
    void UpdateSFXVolumeText(float value);
    void UpdateMusicVolumeText(float value);

    void ConnectResourceCounters();
    engine::Routine WaitForResourceManager();
    void SubscribeToResources(ResourceManager& resources);
    void UpdateResourceDisplay();
    void OnResourceChanged(ResourceManager::ResourceType type, int32_t oldAmount,
                           int32_t newAmount);
    void UpdateCoinCount(int32_t count);

    engine::Routine SmoothProgressBarUpdate();
    void ResetProgressBar();
    void UpdateWaveInfoText();
    engine::Routine ShowHugeWaveAnimation();
    engine::Routine ShowBossWarningAnimation();
    using Warnings = std::vector<engine::Handle<engine::GameObject>>;
    using WarningMaker = engine::GameObject* (UIManager::*)();
    engine::GameObject* MakeWarning(const std::string& name, const std::string& text, int fontSize,
                                    engine::FontStyle style, engine::Vector2 size);
    engine::GameObject* MakeHugeWaveWarning();
    engine::GameObject* MakeBossWarning();
    void KeepWarnings(Warnings& spares, int32_t count, WarningMaker make);
    // A prepared warning shown, or one made now when none is left.
    engine::GameObject* TakeWarning(Warnings& spares, WarningMaker make);

    int32_t totalZombiesInLevel_ = 0;
    // Never above totalZombiesInLevel_, as each update caps it.
    int32_t spawnedZombies_ = 0;
    int32_t currentWaveZombiesRemaining_ = 0;
    int32_t currentWaveNumber_ = 0;
    float targetProgressValue_ = 0.0f;
    // Guards against a second smoothing coroutine; true while one is moving the bar.
    bool isUpdatingProgress_ = false;
    engine::RoutineHandle progressRoutine_;
    // Each flag is set only once its handlers have been added, so OnDestroy never removes a
    // subscription that was not made.
    bool subscribedToGame_ = false;
    bool subscribedToResources_ = false;
    // Hidden warnings waiting for use. An entry may be empty if its object has been destroyed, so
    // both KeepWarnings and TakeWarning check for that.
    NotCopied<Warnings> spareHugeWaveWarnings_;
    NotCopied<Warnings> spareBossWarnings_;
};

}  // namespace lawnkeep
