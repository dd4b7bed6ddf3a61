#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "game/Managers/PlantManager.h"
#include "game/Shared/GridPosition.h"

namespace lawnkeep {

// What the fertilizer and the cloner plant share: finding the catalogue record of a plant on
// the lawn, and putting a fresh plant of that kind on a cell, announced as a duplication.
class PlantDuplicator {
public:
    // The object's name with every "(Clone)" removed and blanks trimmed.
    static std::string KindName(const engine::GameObject& plant);
    // The first catalogue record whose template bears the plant's kind name; null without a
    // match or without a plant manager.
    static const PlantManager::PlantData* FindRecord(const engine::GameObject& plant);
    // A new plant of the kind on the cell, with nothing of any other plant's state; null when
    // it could not be made or placed (an error says why; refusedMessage when the lawn refused).
    static engine::GameObject* DuplicateToCell(const std::string& plantId, GridPosition cell,
                                               std::string_view refusedMessage);
};

}  // namespace lawnkeep
