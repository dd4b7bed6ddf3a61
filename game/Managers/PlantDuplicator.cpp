/*
 * Leads from a plant object back to its catalogue record, and from a plant id to a new plant on a
 * cell. The look-up cleans the object's name in a stack buffer and compares it with the template
 * names. Duplication goes from id to record to new object to grid cell, and is announced only
 * after the grid has accepted the copy.
 */
#include "game/Managers/PlantDuplicator.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "game/Managers/GridManager.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

constexpr std::string_view kCloneMark = "(Clone)";

// Names are worked on in room on the stack: a plant's kind is found in the middle of play.
using NameRoom = fmt::basic_memory_buffer<char, 128>;

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // Empty or all-blank text ends here, so the length below is worked out from two real
    // positions.
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    // For " Pea " first is 1 and last is 3, which gives a length of 3.
    return text.substr(first, last - first + 1);
}

// Every clone mark taken out, again from the start after each, then the blanks around.
std::string_view KindInto(const std::string& name, NameRoom& room) {
    room.clear();
    room.append(name.data(), name.data() + name.size());
    auto view = [&room] { return std::string_view(room.data(), room.size()); };
    // Searching from the start again catches a mark that a removal has joined together:
    // "(Clo(Clone)ne)" becomes "(Clone)" and then nothing.
    for (size_t at = view().find(kCloneMark); at != std::string_view::npos;
         at = view().find(kCloneMark)) {
        char* mark = room.data() + at;
        // The tail slides left over the mark. Source and target may overlap, which a forward copy
        // allows when the target starts first.
        std::copy(mark + kCloneMark.size(), room.data() + room.size(), mark);
        room.resize(room.size() - kCloneMark.size());
    }
    return Trimmed(view());
}

}  // namespace

std::string PlantDuplicator::KindName(const GameObject& plant) {
    NameRoom room;
    return std::string(KindInto(plant.name(), room));
}

const PlantManager::PlantData* PlantDuplicator::FindRecord(const GameObject& plant) {
    const PlantManager* plants = PlantManager::Instance();
    if (plants == nullptr) {
        return nullptr;
    }
    NameRoom room;
    // kind points into room, so room has to outlive the loop and stay unchanged during it.
    const std::string_view kind = KindInto(plant.name(), room);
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
        // A refused copy is destroyed, not returned to the prepared stock it may have come from.
        GameObject::Destroy(copy);
        return nullptr;
    }
    plants->NotifyPlantDuplicated(plantId, position);
    return copy;
}

}  // namespace lawnkeep
