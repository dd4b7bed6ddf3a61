/*
 * Builds the grid of level buttons from the level assets and carries a chosen level through to the
 * seed selection. Loading fills levelConfigs_ in number order, and generation then makes one clone
 * per entry, so the two steps must run in that order. A button's event and SelectLevel both end in
 * OnLevelSelected, which prepares music, map and panel and hands over to the LoadAndStartLevel
 * coroutine. Unlock state lives in the preference store, not in this object, and is read when the
 * buttons are made.
 */
#include "game/UI/LevelSelectionManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/MapManager.h"
#include "game/Managers/UIManager.h"
#include "game/UI/LevelButton.h"

namespace lawnkeep {

using engine::Log;
using engine::Vector2;

namespace {

// A template without a rectangle takes this cell.
constexpr Vector2 kDefaultCell{200.0f, 50.0f};
// Seconds between a successful load and the opening of the seed selection.
constexpr float kSeedSelectionDelay = 0.5f;

}  // namespace

// The prefix comes from LevelManager, so both classes name the same key; level 3 gives the prefix
// followed by 3.
std::string LevelSelectionManager::UnlockKey(int32_t levelIndex) {
    return LevelManager::LEVEL_UNLOCKED_KEY_PREFIX + std::to_string(levelIndex);
}

void LevelSelectionManager::Start() {
    LoadAllLevelConfigs();
    GenerateLevelButtons();
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowLevelSelectionPanel();
    }
}

// Buttons destroyed elsewhere are skipped, so the result can be shorter than the stored list.
std::vector<engine::GameObject*> LevelSelectionManager::levelButtons() const {
    std::vector<engine::GameObject*> buttons;
    for (const engine::Handle<engine::GameObject>& button : levelButtons_) {
        if (button) {
            buttons.push_back(button.Get());
        }
    }
    return buttons;
}

void LevelSelectionManager::RefreshLevelButtons() {
    LoadAllLevelConfigs();
    GenerateLevelButtons();
}

void LevelSelectionManager::LoadAllLevelConfigs() {
    levelConfigs_.clear();
    engine::AssetStore* store = engine::AssetStore::Main();
    // A missing store counts as an empty folder and takes the same warning path.
    std::vector<LevelConfigSO*> loaded = store != nullptr
                                             ? store->LoadAll<LevelConfigSO>(levelResourcePath)
                                             : std::vector<LevelConfigSO*>{};
    // levelConfigs_ was cleared above, so after this return the next generation removes the old
    // buttons and makes none.
    if (loaded.empty()) {
        Log::Warning("未找到任何关卡配置，请检查路径: " + levelResourcePath);
        return;
    }
    // Levels sharing a number keep the order the store gave them, and SelectLevel takes the first
    // of them.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const LevelConfigSO* a, const LevelConfigSO* b) {
                         return a->levelIndex < b->levelIndex;
                     });
    levelConfigs_ = std::move(loaded);
    if (debugMode) {
        Log::Info("成功加载 {0} 个关卡配置", levelConfigs_.size());
    }
}

void LevelSelectionManager::GenerateLevelButtons() {
    for (const engine::Handle<engine::GameObject>& button : levelButtons_) {
        if (button) {
            // Destroyed objects stay until the frame ends; inactive ones take no grid cell.
            button->SetActive(false);
            engine::Object::Destroy(button.Get());
        }
    }
    // The old handles go even if the checks below fail, so the list does not mix old buttons with
    // new ones.
    levelButtons_.clear();
    if (!buttonContainer || levelButtonPrefab == nullptr) {
        Log::Error("缺少必要组件：按钮容器或按钮预制体");
        return;
    }
    const auto* templateRect = levelButtonPrefab->GetComponent<engine::RectTransform>();
    const Vector2 cell = templateRect != nullptr ? templateRect->sizeDelta() : kDefaultCell;
    const auto count = static_cast<int32_t>(levelConfigs_.size());
    // Division rounded up: with 9 columns, 9 levels give 17 / 9 = 1 row, 10 give 18 / 9 = 2, and
    // none give 8 / 9 = 0.
    const int32_t rows = (count + COLUMNS - 1) / COLUMNS;
    LayOutContainer(cell, rows);

    for (const LevelConfigSO* config : levelConfigs_) {
        engine::GameObject* clone =
            engine::Object::Instantiate(*levelButtonPrefab, buttonContainer.Get());
        if (auto* button = clone->GetComponent<LevelButton>()) {
            // The level is set before the button can report a press, so the handler added next
            // receives a real config.
            button->SetLevelData(config);
            button->OnLevelSelected.Add(this, &LevelSelectionManager::OnLevelSelected);
            button->SetUnlocked(IsLevelUnlocked(config->levelIndex));
        } else {
            Log::Error("按钮预制体上没有LevelButton组件！");
        }
        // A clone without a LevelButton is recorded too, so the next regeneration removes it with
        // the others.
        levelButtons_.emplace_back(clone);
        if (auto* rect = clone->GetComponent<engine::RectTransform>()) {
            rect->SetAnchorMin({0.0f, 0.0f});
            rect->SetAnchorMax({1.0f, 1.0f});
            rect->SetPivot({0.5f, 0.5f});
        }
    }
    if (debugMode) {
        Log::Info("成功生成 {0} 个关卡按钮，共 {1} 行，每行最多 {2} 个", levelButtons_.size(), rows,
                  COLUMNS);
    }
}

// The container grows from its top left to hold the rows; the grid places the buttons in it.
void LevelSelectionManager::LayOutContainer(Vector2 cell, int32_t rows) {
    if (auto* rect = buttonContainer->GetComponent<engine::RectTransform>()) {
        // No levels would give a height of minus one gap.
        const float height =
            std::max(0.0f, (cell.y + buttonSpacing) * static_cast<float>(rows) - buttonSpacing);
        // The last column needs no gap after it. A 200 by 50 cell with spacing 20 and 2 rows gives
        // a width of 220 * 9 - 20 = 1960 and a height of 70 * 2 - 20 = 120.
        rect->SetSizeDelta({(cell.x + buttonSpacing) * COLUMNS - buttonSpacing, height});
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    auto* grid = buttonContainer->GetComponent<engine::GridLayoutGroup>();
    // A grid found on the container is reused, so refreshing does not stack up a second one.
    if (grid == nullptr) {
        grid = buttonContainer->gameObject()->AddComponent<engine::GridLayoutGroup>();
    }
    grid->cellSize = cell;
    grid->spacing = {buttonSpacing, buttonSpacing};
    grid->startCorner = engine::GridLayoutGroup::Corner::UpperLeft;
    grid->startAxis = engine::GridLayoutGroup::Axis::Horizontal;
    grid->childAlignment = engine::TextAnchor::UpperLeft;
    // The fixed column count must match the one used for the row count and the width, or the
    // buttons would not fit the container.
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = COLUMNS;
}

bool LevelSelectionManager::IsLevelUnlocked(int32_t levelIndex) const {
    // Level 1 is open without a key. For the others a missing key reads as 0, and only a stored 1
    // unlocks.
    return levelIndex == 1 || engine::PreferenceStore::Main().GetInt(UnlockKey(levelIndex), 0) == 1;
}

// Writes and saves the key only. Buttons already on screen keep their lock until
// RefreshLevelButtons rebuilds them.
void LevelSelectionManager::UnlockLevel(int32_t levelIndex) {
    engine::PreferenceStore& prefs = engine::PreferenceStore::Main();
    prefs.SetInt(UnlockKey(levelIndex), 1);
    prefs.Save();
    if (debugMode) {
        Log::Info("已解锁关卡: {0}", levelIndex);
    }
}

bool LevelSelectionManager::SelectLevel(int32_t levelIndex) {
    for (const LevelConfigSO* config : levelConfigs_) {
        if (config->levelIndex == levelIndex) {
            OnLevelSelected(config);
            // True means the level was found; its loading continues in a coroutine after this
            // returns.
            return true;
        }
    }
    // The message of every other loader of a missing level.
    Log::Error("无法加载关卡配置: " + levelResourcePath + "/" +
               LevelConfigSO::FileName(levelIndex));
    return false;
}

void LevelSelectionManager::OnLevelSelected(const LevelConfigSO* levelConfig) {
    UIManager* ui = UIManager::Instance();
    // Checked before any music, map or panel changes, so a missing manager leaves the selection
    // screen as it was.
    if (levelConfig == nullptr || LevelManager::Instance() == nullptr || ui == nullptr) {
        return;
    }
    const int32_t levelIndex = levelConfig->levelIndex;
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayChoosePlantsMusic();
    }
    if (MapManager* map = MapManager::Instance()) {
        if (levelConfig->isNightMode) {
            map->SetNightScene();
            if (debugMode) {
                Log::Info("已为关卡 {0} 设置夜晚场景", levelIndex);
            }
        } else {
            map->SetDayScene();
            if (debugMode) {
                Log::Info("已为关卡 {0} 设置白天场景", levelIndex);
            }
        }
    }
    if (GameManager* game = GameManager::Instance()) {
        game->LoadAndApplyLevelConfig(levelIndex);
    }
    ui->ShowGamePlayPanel();
    StartCoroutine(LoadAndStartLevel(levelIndex));
}

// Managers are looked up again after each wait, so no pointer to one is carried across a
// suspension.
engine::Routine LevelSelectionManager::LoadAndStartLevel(int32_t levelIndex) {
    ShowLoadingHint(true);
    // LoadLevel runs a frame later, after OnLevelSelected has finished switching panels.
    co_await engine::NextFrame{};
    LevelManager* levels = LevelManager::Instance();
    // A missing LevelManager fails in the same way as a refused load. The current level index is
    // recorded only after success.
    if (levels != nullptr && levels->LoadLevel(levelIndex)) {
        if (GameManager* game = GameManager::Instance()) {
            game->SetCurrentLevelIndex(levelIndex);
        }
        co_await engine::WaitForSeconds{kSeedSelectionDelay};
        ShowLoadingHint(false);
        if (UIManager* ui = UIManager::Instance()) {
            ui->ShowChoosePlantsPanel();
        }
        co_return;
    }
    Log::Error("关卡 {0} 加载失败！", levelIndex);
    ShowLoadingHint(false);
    // OnLevelSelected has already switched to the play panel, so a failed load has to bring the
    // selection panel back.
    ReturnToLevelMenu();
}

void LevelSelectionManager::ShowLoadingHint(bool show) {
    // The hint is a log line; no widget is involved.
    Log::Info(show ? "正在加载关卡..." : "关卡加载完成");
}

void LevelSelectionManager::ReturnToLevelMenu() {
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StopGame();
    }
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowLevelSelectionPanel();
    }
}

void LevelSelectionManager::Reflect() {
    // The config and button lists are not registered, because Start rebuilds them.
    engine::Reflect<LevelSelectionManager>("LevelSelectionManager")
        .Field("buttonContainer", &LevelSelectionManager::buttonContainer)
        .Field("levelButtonPrefab", &LevelSelectionManager::levelButtonPrefab)
        .Field("levelResourcePath", &LevelSelectionManager::levelResourcePath)
        .Field("debugMode", &LevelSelectionManager::debugMode)
        .Field("buttonSpacing", &LevelSelectionManager::buttonSpacing);
}

}  // namespace lawnkeep
