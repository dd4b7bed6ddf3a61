#include "game/Managers/PlantDuplicator.h"

#include "engine/core/Log.h"
#include "game/Managers/GridManager.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

constexpr std::string_view kCloneMark = "(Clone)";

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string PlantDuplicator::KindName(const GameObject& plant) {
    std::string name = plant.name();
    for (size_t at = name.find(kCloneMark); at != std::string::npos; at = name.find(kCloneMark)) {
        name.erase(at, kCloneMark.size());
    }
    return Trimmed(name);
}

const PlantManager::PlantData* PlantDuplicator::FindRecord(const GameObject& plant) {
    const PlantManager* plants = PlantManager::Instance();
    if (plants == nullptr) {
        return nullptr;
    }
    const std::string kind = KindName(plant);
    for (const PlantManager::PlantData& record : plants->GetAllPlants()) {
        if (record.prefab != nullptr && record.prefab->name() == kind) {
            return &record;
        }
    }
    return nullptr;
}

GameObject* PlantDuplicator::DuplicateToCell(const std::string& plantId, GridPosition cell,
                                             std::string_view refusedMessage) {
    PlantManager* plants = PlantManager::Instance();
    if (plants == nullptr) {
        Log::Error("无法复制植物：PlantManager未找到");
        return nullptr;
    }
    const PlantManager::PlantData* record = plants->GetPlantById(plantId);
    GridManager* grid = GridManager::Instance();
    if (record == nullptr || record->prefab == nullptr) {
        Log::Error("无法获取植物数据或预制体: " + plantId);
        return nullptr;
    }
    if (grid == nullptr) {
        Log::Error(refusedMessage);
        return nullptr;
    }
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    const engine::Vector3 position{standing.x, standing.y, 0.0f};
    GameObject* copy = plants->NewPlant(*record, position);
    if (!grid->PlacePlant(cell, copy)) {
        Log::Error(refusedMessage);
        GameObject::Destroy(copy);
        return nullptr;
    }
    plants->NotifyPlantDuplicated(plantId, position);
    return copy;
}

}  // namespace lawnkeep
