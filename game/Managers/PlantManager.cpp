/*
 * Builds the plant list from the data assets, keeps the unlock flags in step with the preference
 * store, and runs planting from the chosen card to the paid plant on the grid. The dictionary
 * holds pointers into the list, so each reload clears both and rebuilds the dictionary after the
 * list. A drag begins in StartPlantingProcess, is driven by Update and ends in CancelPlanting,
 * whether it succeeded or not. NewPlant supplies plants for both planting and duplication, taking
 * from the stock that PreparePlantCopies fills and cloning the template when that stock is empty.
 */
#include "game/Managers/PlantManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/ResourceManager.h"
#include "game/Plants/SunlightProducer.h"
#include "game/Shared/Vector3Text.h"
#include "game/UI/ShovelButton.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::PreferenceStore;
using ResourceType = ResourceManager::ResourceType;

namespace {

// Means that the preview stands on no cell, so the next valid cell counts as a change and the
// preview is positioned and shown again.
constexpr GridPosition kNoCell{-1, -1};

// Has to build the same key as PlantDataSO::GetRealUnlockState, or the two would read different
// entries.
std::string UnlockKey(const std::string& plantId) {
    return PlantDataSO::UNLOCK_KEY_PREFIX + plantId;
}

std::string Describe(const PlantDataSO& asset) {
    return asset.plantName + " (ID: " + asset.plantId + ")";
}

std::vector<PlantDataSO*> LoadPlantAssets() {
    engine::AssetStore* store = engine::AssetStore::Main();
    // Without a store the result is an empty list, which callers treat like an empty folder.
    return store != nullptr ? store->LoadAll<PlantDataSO>(PlantManager::plantConfigFolder)
                            : std::vector<PlantDataSO*>{};
}

// Clones that only show a picture must never touch zombies, bullets or sun tokens.
void SwitchOffColliders(GameObject& object) {
    // The flag asks for inactive children too, so a collider on a part switched on later is
    // already disabled.
    for (engine::Collider2D* collider : object.GetComponentsInChildren<engine::Collider2D>(true)) {
        collider->SetEnabled(false);
    }
}

}  // namespace

void PlantManager::Awake() {
    // An object that fails to claim the instance loads nothing and hooks up no handlers.
    if (!ClaimInstance()) {
        return;
    }
    InitializePlants();
    engine::Application::OnPause().Add(this, &PlantManager::OnApplicationPause);
    engine::Application::OnQuit().Add(this, &PlantManager::OnApplicationQuit);
}

void PlantManager::OnDestroy() {
    engine::Application::OnPause().Remove(this, &PlantManager::OnApplicationPause);
    engine::Application::OnQuit().Remove(this, &PlantManager::OnApplicationQuit);
}

void PlantManager::OnApplicationPause(bool paused) {
    if (paused) {
        SavePlantUnlockStatus();
        Log::Info("应用暂停，已保存植物解锁状态");
    } else {
        // Resuming reads the store over the flags in memory; a plant without a stored key keeps
        // the flag it has.
        LoadPlantUnlockStatus();
        Log::Info("应用恢复，已重新加载植物解锁状态");
    }
}

void PlantManager::OnApplicationQuit() {
    SavePlantUnlockStatus();
    Log::Info("应用退出，已保存植物解锁状态");
}

void PlantManager::InitializePlants() {
    // The order matters: the dictionary takes addresses of list elements, so the list must be
    // complete first, and the room to reserve is measured from the same list.
    LoadPlantConfigurations();
    RebuildDictionary();
    MakeRoomToPlace();
    LoadPlantUnlockStatus();
    Log::Info("植物管理器初始化完成，已加载 {0} 个植物配置", plantDatabase_.size());
}

void PlantManager::LoadPlantConfigurations() {
    plantDatabase_.clear();
    plantDictionary_.clear();  // it points into the list
    std::vector<PlantDataSO*> assets = LoadPlantAssets();
    if (assets.empty()) {
        Log::Warning("未在 Resources/config/plantconfig 找到任何植物配置文件");
        return;
    }
    // A stable sort leaves assets with equal sortingOrder in the order the store returned them.
    std::stable_sort(assets.begin(), assets.end(), [](const PlantDataSO* a, const PlantDataSO* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    plantDatabase_.reserve(assets.size());
    for (const PlantDataSO* asset : assets) {
        if (asset->plantId.empty()) {
            Log::Error("植物配置 " + asset->name() + " 中的植物ID为空，跳过加载");
            continue;
        }
        // A missing template is only warned about and the record stays listed.
        // StartPlantingProcess refuses a plant without a drag template, and NewPlant returns null
        // without a planting template.
        if (asset->prefab == nullptr) {
            Log::Warning("植物 " + Describe(*asset) + " 的预制体未设置");
        }
        if (asset->dragPrefab == nullptr) {
            Log::Warning("植物 " + Describe(*asset) + " 的拖动预制体未设置");
        }
        plantDatabase_.push_back(BuildRecord(*asset));
        Log::Info("成功加载植物配置: " + Describe(*asset));
    }
}

PlantManager::PlantData PlantManager::BuildRecord(const PlantDataSO& asset) {
    PlantData record;
    record.plantId = asset.plantId;
    record.plantName = asset.plantName;
    record.description = asset.description;
    record.prefab = asset.prefab;
    record.dragPrefab = asset.dragPrefab;
    record.sunCost = asset.sunCost;
    record.cooldown = asset.cooldown;
    record.icon = asset.icon;
    // The authored flag is only the default for a missing key. Once a value is stored it decides,
    // so a stored 0 gives a locked record even when the asset is unlocked.
    record.unlocked =
        PreferenceStore::Main().GetInt(UnlockKey(asset.plantId), asset.unlocked ? 1 : 0) == 1;
    return record;
}

// The record being planted is copied into kept room as big as the biggest, so that planting
// copies without allocating.
void PlantManager::MakeRoomToPlace() {
    // Reserving less than the present capacity does not shrink a string, so the longest text
    // decides: lengths 4, 20 and 9 leave room for at least 20.
    for (const PlantData& record : plantDatabase_) {
        placingPlant_.plantId.reserve(record.plantId.size());
        placingPlant_.plantName.reserve(record.plantName.size());
        placingPlant_.description.reserve(record.description.size());
    }
}

// A later record with the same id wins the look-up; both stay in the list.
void PlantManager::RebuildDictionary() {
    plantDictionary_.clear();
    for (PlantData& record : plantDatabase_) {
        // The address stays good only while the list neither grows nor is cleared; code that adds
        // records must rebuild the dictionary afterwards.
        plantDictionary_[record.plantId] = &record;
    }
}

void PlantManager::LoadPlantUnlockStatus() {
    const PreferenceStore& prefs = PreferenceStore::Main();
    for (PlantData& record : plantDatabase_) {
        record.unlocked = prefs.GetInt(UnlockKey(record.plantId), record.unlocked ? 1 : 0) == 1;
    }
}

void PlantManager::SavePlantUnlockStatus() {
    PreferenceStore& prefs = PreferenceStore::Main();
    for (const PlantData& record : plantDatabase_) {
        // Locked plants are written as 0 as well, so after one save the stored value, not the
        // asset's flag, decides each listed record at the next load. The run-wide unlock is not
        // part of record.unlocked and is not saved here.
        prefs.SetInt(UnlockKey(record.plantId), record.unlocked ? 1 : 0);
    }
    prefs.Save();
}

void PlantManager::ReloadPlantConfigurations() {
    // Flags are remembered by id because the records themselves are about to be destroyed, and
    // with them the target of each pointer handed out by GetPlantById or GetUnlockedPlants.
    std::map<std::string, bool> remembered;
    for (const PlantData& record : plantDatabase_) {
        remembered[record.plantId] = record.unlocked;
    }
    LoadPlantConfigurations();
    RebuildDictionary();
    MakeRoomToPlace();
    for (PlantData& record : plantDatabase_) {
        // A plant that was not in the old list keeps the state BuildRecord gave it.
        if (auto it = remembered.find(record.plantId); it != remembered.end()) {
            record.unlocked = it->second;
        }
    }
    Log::Info("植物配置重新加载完成，共加载 {0} 个植物", plantDatabase_.size());
}

std::vector<const PlantManager::PlantData*> PlantManager::GetUnlockedPlants() const {
    std::vector<const PlantData*> unlocked;
    for (const PlantData& record : plantDatabase_) {
        if (record.unlocked || PlantDataSO::EveryPlantUnlockedForRun()) {
            unlocked.push_back(&record);
        }
    }
    return unlocked;
}

const PlantManager::PlantData* PlantManager::GetPlantById(const std::string& plantId) const {
    auto it = plantDictionary_.find(plantId);
    return it != plantDictionary_.end() ? it->second : nullptr;
}

bool PlantManager::IsPlantUnlocked(const std::string& plantId) const {
    const PlantData* record = GetPlantById(plantId);
    return record != nullptr && (record->unlocked || PlantDataSO::EveryPlantUnlockedForRun());
}

bool PlantManager::UnlockPlant(const std::string& plantId) {
    auto it = plantDictionary_.find(plantId);
    // Tests the record's own flag and not IsPlantUnlocked, so a plant that is open only through
    // the run-wide unlock can still be unlocked and stored.
    if (it == plantDictionary_.end() || it->second->unlocked) {
        return false;
    }
    it->second->unlocked = true;
    PreferenceStore& prefs = PreferenceStore::Main();
    prefs.SetInt(UnlockKey(plantId), 1);
    prefs.Save();
    // Listeners run after the flag is set and saved, so they already see the plant as unlocked.
    OnPlantUnlocked.Invoke(plantId);
    return true;
}

bool PlantManager::UnlockPlantPermanently(const std::string& plantId) {
    // The result is ignored on purpose of the steps below: a plant that was already unlocked still
    // gets its asset flag and permanent key. The ordinary unlock also stands when the asset is not
    // found and false is returned.
    UnlockPlant(plantId);
    PlantDataSO* asset = GetPlantAsset(plantId);
    if (asset == nullptr) {
        Log::Error("无法找到植物资源文件: " + plantId);
        return false;
    }
    asset->unlocked = true;
    PreferenceStore& prefs = PreferenceStore::Main();
    prefs.SetInt(PERMANENT_UNLOCK_KEY_PREFIX + plantId, 1);
    prefs.Save();
    Log::Info("植物 " + plantId + " 已标记为永久解锁，将在下次编辑器中打开时生效");
    return true;
}

PlantDataSO* PlantManager::GetPlantAsset(const std::string& plantId) const {
    if (plantId.empty()) {
        return nullptr;
    }
    for (PlantDataSO* asset : LoadPlantAssets()) {
        if (asset->plantId == plantId) {
            return asset;
        }
    }
    Log::Warning("找不到ID为 " + plantId + " 的植物资源");
    return nullptr;
}

bool PlantManager::CanAffordPlant(const std::string& plantId) const {
    const PlantData* record = GetPlantById(plantId);
    if (record == nullptr) {
        return false;
    }
    const ResourceManager* resources = ResourceManager::Instance();
    // A missing resource manager counts as no sun, so a plant with a positive cost is then
    // refused.
    const int32_t sun =
        resources != nullptr ? resources->GetResourceAmount(ResourceType::Sunlight) : 0;
    return sun >= record->sunCost;
}

bool PlantManager::StartPlantingProcess(const std::string& plantId) {
    // Shovel mode ends even when the planting is refused further down.
    if (ShovelButton* shovel = ShovelButton::Instance()) {
        shovel->CancelShovelMode();
    }
    if (!IsPlantUnlocked(plantId)) {
        Log::Warning("植物 {0} 尚未解锁，无法种植", plantId);
        return false;
    }
    if (!CanAffordPlant(plantId)) {
        Log::Warning("阳光不足，无法种植 {0}", plantId);
        return false;
    }
    const PlantData* record = GetPlantById(plantId);
    if (record == nullptr || record->dragPrefab == nullptr) {
        Log::Error("植物 " + plantId + " 数据无效或拖动预制体为空");
        return false;
    }
    // The checks above return before this point, so a refused request leaves a drag already under
    // way untouched. An accepted one replaces the selection and removes the earlier clones before
    // making its own.
    currentSelectedPlant_ = *record;
    DestroyClones();

    GameObject* drag = GameObject::Instantiate(*record->dragPrefab);
    SwitchOffColliders(*drag);
    currentDragObject_ = drag;

    GameObject* preview = GameObject::Instantiate(*record->dragPrefab);
    auto* renderer = preview->GetComponentInChildren<engine::SpriteRenderer>(true);
    // The drag goes on without a preview; both preview handles stay empty and FollowPointer skips
    // the preview step.
    if (renderer == nullptr) {
        Log::Warning("植物 " + plantId + " 的拖动预制体没有 SpriteRenderer，无法显示格子预览");
        GameObject::Destroy(preview);
    } else {
        renderer->SetColor(invalidPlacementColor);
        // Hidden until UpdatePreview finds the pointer over a valid cell.
        preview->SetActive(false);
        SwitchOffColliders(*preview);
        gridPreviewObject_ = preview;
        gridPreviewRenderer_ = renderer;
    }

    isDragging_ = true;
    lastGridPosition_ = kNoCell;
    Log::Info("开始拖动植物: {0}", record->plantName);
    return true;
}

void PlantManager::Update() {
    if (!isDragging_ || !currentDragObject_) {
        return;
    }
    FollowPointer();
}

void PlantManager::FollowPointer() {
    const engine::Camera* camera = engine::Camera::main();
    const GridManager* grid = GridManager::Instance();
    // The drag is kept and simply waits for a frame that has both a camera and a grid.
    if (camera == nullptr || grid == nullptr) {
        return;
    }
    engine::Vector3 world = camera->ScreenToWorldPoint(engine::Input::mousePosition());
    // The lawn is flat, so the depth that came from the camera is dropped.
    world.z = 0.0f;
    currentDragObject_->transform()->SetPosition(world);

    const GridPosition cell = grid->WorldToGridPosition({world.x, world.y});
    // Occupancy is asked only for a valid cell, as the first test cuts the second short.
    const bool canPlace = grid->IsValidGridPosition(cell) && !grid->IsCellOccupied(cell);
    if (gridPreviewObject_ && gridPreviewRenderer_) {
        UpdatePreview(cell, canPlace);
    }

    // A press on a widget belongs to the UI (a second tap on the card), never to the cell below.
    if (engine::Input::GetMouseButtonDown(0) && !engine::Input::IsPointerOverUI()) {
        if (canPlace) {
            AttemptPlacePlantOnGrid(cell);
        } else {
            Log::Info("无法在此处放置植物");
        }
    }
    // The left press above may already have ended the drag through CancelPlanting; testing again
    // avoids cancelling a second time in the same frame.
    if (isDragging_ && engine::Input::GetMouseButtonDown(1)) {
        CancelPlanting();
    }
}

void PlantManager::UpdatePreview(GridPosition cell, bool canPlace) {
    // Not tested for null here because FollowPointer, the caller, has already returned when there
    // is no grid.
    const GridManager* grid = GridManager::Instance();
    if (!grid->IsValidGridPosition(cell)) {
        if (gridPreviewObject_->activeSelf()) {
            gridPreviewObject_->SetActive(false);
        }
        // Forgetting the cell makes a return to that same cell take the full path below, which
        // shows the preview again.
        lastGridPosition_ = kNoCell;
        return;
    }
    const engine::Color tint = canPlace ? validPlacementColor : invalidPlacementColor;
    if (cell == lastGridPosition_) {
        // The pointer may rest on a cell while its occupancy changes, so the tint is compared each
        // frame and set only when it differs.
        if (gridPreviewRenderer_->color() != tint) {
            gridPreviewRenderer_->SetColor(tint);
        }
        return;
    }
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    gridPreviewObject_->transform()->SetPosition({standing.x, standing.y, 0.0f});
    gridPreviewRenderer_->SetColor(tint);
    gridPreviewObject_->SetActive(true);
    lastGridPosition_ = cell;
}

bool PlantManager::AttemptPlacePlantOnGrid(GridPosition cell) {
    // A copy, since cancelling below forgets the selection; kept room, so it costs no strings.
    placingPlant_ = *currentSelectedPlant_;
    const PlantData& plant = placingPlant_;
    // Sun may have been spent since the drag began, so the price is checked again before anything
    // is taken.
    if (!CanAffordPlant(plant.plantId)) {
        Log::Warning("阳光在最后一刻不足，无法种植 {0}", plant.plantName);
        CancelPlanting();
        return false;
    }
    ResourceManager* resources = ResourceManager::Instance();
    // The sun is taken before the plant exists, so a failure after this point has to give it back.
    // With 120 sun and a cost of 50, a refused cell goes from 120 to 70 and back to 120.
    if (resources == nullptr ||
        !resources->ConsumeResource(ResourceType::Sunlight, plant.sunCost)) {
        Log::Error("扣除阳光失败，种植取消");
        CancelPlanting();
        return false;
    }
    GridManager* grid = GridManager::Instance();
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    const engine::Vector3 position{standing.x, standing.y, 0.0f};
    GameObject* planted = NewPlant(plant, position);
    if (planted == nullptr || !grid->PlacePlant(cell, planted)) {
        Log::Error("GridManager 在格子 {0} 放置植物失败！回滚阳光消耗。", cell);
        if (planted != nullptr) {
            GameObject::Destroy(planted);
        }
        resources->AddResource(ResourceType::Sunlight, plant.sunCost);
        CancelPlanting();
        return false;
    }
    // The event and the cooldown come before CancelPlanting, so listeners still find IsDragging
    // true and the selection set.
    OnPlantPlaced.Invoke(plant.plantId, position);
    if (CardManager* cards = CardManager::Instance()) {
        cards->StartCardCooldown(plant.plantId);
    }
    Log::Info("植物 {0} 成功放置在格子 {1}", plant.plantName, cell);
    // Success clears the drag through the same path as a cancel, so the cancel message is logged
    // after the success message.
    CancelPlanting();
    return true;
}

void PlantManager::DestroyClones() {
    // A handle may already be empty, as the preview's is when its template had no renderer, so
    // each is tested before Destroy.
    if (currentDragObject_) {
        GameObject::Destroy(currentDragObject_.Get());
    }
    if (gridPreviewObject_) {
        GameObject::Destroy(gridPreviewObject_.Get());
    }
    currentDragObject_ = nullptr;
    gridPreviewObject_ = nullptr;
    gridPreviewRenderer_ = nullptr;
}

void PlantManager::CancelPlanting() {
    DestroyClones();
    currentSelectedPlant_.reset();
    isDragging_ = false;
    lastGridPosition_ = kNoCell;
    Log::Info("种植过程已取消");
}

void PlantManager::NotifyPlantDuplicated(const std::string& plantId,
                                         const engine::Vector3& position) {
    OnPlantDuplicated.Invoke(plantId, position);
    Log::Info("植物 {0} 被复制到位置 {1}", plantId, Vector3Text(position));
}

float PlantManager::EstimatedLevelSeconds(const LevelConfigSO& level) {
    constexpr float kClearingSeconds = 60.0f;
    const float slowest = std::max(level.zombieSpawnInterval.x, level.zombieSpawnInterval.y);
    // A multiplier of zero or below counts as 1, which keeps the division sound. With 20 zombies,
    // intervals 4 and 8, multiplier 2, 3 waves and a pause of 10, the result is 20 * 8 / 2 + 3 *
    // 10 + 60 = 170 seconds. Negative inputs count as zero, so the estimate does not fall below
    // 60.
    const float pace =
        level.zombieSpawnSpeedMultiplier > 0.0f ? level.zombieSpawnSpeedMultiplier : 1.0f;
    return static_cast<float>(std::max(level.totalZombies, 0)) * std::max(slowest, 0.0f) / pace +
           static_cast<float>(std::max(level.totalWaves, 0)) * std::max(level.wavePauseTime, 0.0f) +
           kClearingSeconds;
}

void PlantManager::PreparePlantCopies(const std::string& plantId, const LevelConfigSO& level) {
    const PlantData* record = GetPlantById(plantId);
    const GridManager* grid = GridManager::Instance();
    if (record == nullptr || record->prefab == nullptr || grid == nullptr) {
        return;
    }
    const float seconds = EstimatedLevelSeconds(level);
    const int32_t cells = grid->rows * grid->columns;
    // The extra one is the planting at the start, before any cooldown has run. With 170 seconds
    // and a cooldown of 7.5, 22.67 rounds up to 23 and gives 24; on a grid of 45 cells 24 is kept,
    // on one of 20 it is cut to 20. Without a cooldown only the number of cells limits the stock.
    const int32_t byCooldown = record->cooldown > 0.0f
                                   ? static_cast<int32_t>(std::ceil(seconds / record->cooldown)) + 1
                                   : cells;
    const int32_t wanted = std::clamp(byCooldown, 0, cells);
    // The staging scene and its root are made on first use and shared by the copies of every plant
    // kind.
    if (prepared_.staging == nullptr) {
        prepared_.staging =
            std::make_unique<engine::Scene>("PlantStaging", false, engine::Scene::Order::None);
        prepared_.stagingRoot = GameObject::Create(*prepared_.staging, "Staging");
    }
    std::vector<engine::Handle<GameObject>>& stock = prepared_.byPlant[plantId];
    // Handles whose object is gone are dropped first, or they would count towards wanted and leave
    // the stock short.
    std::erase_if(stock, [](const engine::Handle<GameObject>& held) { return !held; });
    stock.reserve(static_cast<size_t>(wanted));
    // Taken before cloning, so the difference below covers just the objects this call added, and
    // is zero when the stock was already full.
    const size_t staged = prepared_.staging->objects().size();
    while (static_cast<int32_t>(stock.size()) < wanted) {
        GameObject* copy =
            GameObject::Instantiate(*record->prefab, prepared_.stagingRoot->transform());
        // Copies wait inactive; NewPlant sets their active state once they stand in the running
        // scene.
        copy->SetActive(false);
        stock.emplace_back(copy);
    }
    engine::SceneManager::GetActiveScene().ReserveArrivals(prepared_.staging->objects().size() -
                                                           staged);
    ReserveProducedSun(*record->prefab, wanted, seconds);
    // The copies' renderers, colliders, animators and behaviours join the live ones when they
    // are planted.
    engine::Engine::ReserveLiveRoom();
}

// Copies planted through the level make sun for half of it on average.
void PlantManager::ReserveProducedSun(const GameObject& prefab, int32_t copies, float seconds) {
    const auto* producer = prefab.GetComponent<SunlightProducer>();
    auto* generator = engine::FindObjectOfType<SunlightGenerator>();
    if (producer == nullptr || generator == nullptr || producer->sunGenerationInterval <= 0.0f) {
        return;
    }
    // With 170 seconds and an interval of 10, each copy is reckoned at 170 / 10 * 0.5 = 8.5
    // tokens, so 24 copies reserve 204.
    const float each = seconds / producer->sunGenerationInterval * 0.5f;
    generator->ReserveNewTokens(static_cast<int32_t>(std::ceil(static_cast<float>(copies) * each)));
}

int PlantManager::PreparedCopyCount(const std::string& plantId) const {
    // Uses find and not the index operator, so asking about an unprepared plant adds no empty
    // entry.
    const auto stock = prepared_.byPlant.find(plantId);
    if (stock == prepared_.byPlant.end()) {
        return 0;
    }
    return static_cast<int>(
        std::count_if(stock->second.begin(), stock->second.end(),
                      [](const auto& held) { return static_cast<bool>(held); }));
}

// The copy joins the running scene inactive and wakes there, as a fresh clone would.
GameObject* PlantManager::NewPlant(const PlantData& record, const engine::Vector3& position) {
    if (record.prefab == nullptr) {
        return nullptr;
    }
    // Stock is found by id alone, while the template of the passed record serves for the active
    // state and the fallback clone.
    const auto stock = prepared_.byPlant.find(record.plantId);
    // The oldest first, so that plants keep the order of their making.
    while (stock != prepared_.byPlant.end() && !stock->second.empty()) {
        GameObject* copy = stock->second.front().Get();
        // Removed before the null test, so a dead handle is used up too and the loop moves on to
        // its end.
        stock->second.erase(stock->second.begin());
        if (copy == nullptr) {
            continue;
        }
        // The copy leaves the staging root, takes its position and changes scene before it is
        // activated, so it wakes at its final place and not in the staging scene.
        copy->transform()->SetParent(nullptr, false);
        copy->transform()->SetPosition(position);
        engine::SceneManager::MoveGameObjectToScene(copy, engine::SceneManager::GetActiveScene());
        // Follows the template's own state: a copy of an inactive template stays inactive.
        copy->SetActive(record.prefab->activeSelf());
        return copy;
    }
    // Reached when the plant was never prepared or its stock has run out, so preparing copies is
    // optional.
    return GameObject::Instantiate(*record.prefab, position);
}

void PlantManager::Reflect() {
    // Only the two tints are registered; the catalogue and the drag state are built at run time.
    engine::Reflect<PlantManager>("PlantManager")
        .Field("validPlacementColor", &PlantManager::validPlacementColor)
        .Field("invalidPlacementColor", &PlantManager::invalidPlacementColor);
}

}  // namespace lawnkeep
