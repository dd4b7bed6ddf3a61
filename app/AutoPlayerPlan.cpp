#include "app/AutoPlayerPlan.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantManager.h"
#include "game/Plants/PlantHealer.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Plants/SunlightProducer.h"
#include "game/UI/SeedCard.h"
#include "game/Zombies/BaseZombie.h"
#include "game/Zombies/VeskIceCarBoss.h"

namespace lawnkeep {
namespace {

// A plain zombie's hit points: what one unit of toughness stands for.
constexpr float kPlainHitPoints = 200.0f;
constexpr float kBossToughness = 6.0f;
// Toughness one shooter holds off in its row.
constexpr float kToughnessPerShooter = 1.5f;
// A waiting mine takes the lead zombie and those this close behind it.
constexpr int kMineReachColumns = 1;
// A zombie at least this tough is met with a mine as soon as it is on the lawn.
constexpr float kMineWorthy = 3.0f;
// Columns from the house at which any zombie is mined, whatever the row's shooters.
constexpr int kLastDitchColumns = 2;

template <typename T>
bool Has(const engine::GameObject* object) {
    return object != nullptr && object->GetComponentInChildren<T>(true) != nullptr;
}

float ArmourLeft(BaseZombie::ArmorDamageState state) {
    switch (state) {
        case BaseZombie::ArmorDamageState::Intact:
            return 1.0f;
        case BaseZombie::ArmorDamageState::Damaged:
            return 0.5f;
        case BaseZombie::ArmorDamageState::SeverelyDamaged:
            return 0.25f;
    }
    return 0.0f;
}

}  // namespace

AutoPlayerPlan::Role AutoPlayerPlan::RoleOf(const engine::GameObject* plant) {
    if (Has<SunlightProducer>(plant)) {
        return Role::SunMaker;
    }
    if (Has<PlantShooter>(plant)) {
        return Role::Shooter;
    }
    if (Has<PotatoMine>(plant)) {
        return Role::Mine;
    }
    return Has<PlantHealer>(plant) ? Role::Healer : Role::Other;
}

AutoPlayerPlan::Role AutoPlayerPlan::RoleOf(const SeedCard& card) {
    const PlantManager::PlantData* data = card.GetPlantData();
    return RoleOf(data != nullptr ? data->prefab : nullptr);
}

float AutoPlayerPlan::Toughness(const BaseZombie& zombie) {
    if (Has<VeskIceCarBoss>(zombie.gameObject())) {
        return kBossToughness;
    }
    float toughness = 1.0f;
    if (zombie.armorType != BaseZombie::ArmorType::None && zombie.CurrentArmorObject() != nullptr) {
        toughness += static_cast<float>(zombie.armorHitPoints) / kPlainHitPoints *
                     ArmourLeft(zombie.armorState);
    }
    return toughness;
}

AutoPlayerPlan::AutoPlayerPlan(const GridManager& grid)
    : grid_(grid), lanes_(static_cast<size_t>(std::max(grid.rows, 0))) {
    if (lanes_.empty()) {
        return;  // a lawn without rows has nothing to plant on
    }
    for (const BaseZombie* zombie : engine::FindObjectsOfType<BaseZombie>()) {
        if (!zombie->IsDead()) {
            zombies_.push_back(zombie);
        }
    }
    std::sort(zombies_.begin(), zombies_.end(), [](const BaseZombie* a, const BaseZombie* b) {
        return a->transform()->position().x < b->transform()->position().x;
    });
    for (const BaseZombie* zombie : zombies_) {
        const GridPosition at = CellOf(*zombie);
        Lane& lane = lanes_[static_cast<size_t>(at.y)];
        const float toughness = Toughness(*zombie);
        lane.threat += toughness;
        lane.leadColumn = std::min(lane.leadColumn, at.x);
        if (at.x <= lane.leadColumn + kMineReachColumns) {
            lane.leadGroup += toughness;
        }
    }
    for (int row = 0; row < grid.rows; ++row) {
        Lane& lane = lanes_[static_cast<size_t>(row)];
        for (int column = 0; column < grid.columns; ++column) {
            switch (RoleOf(grid.GetPlantAt({column, row}))) {
                case Role::Shooter:
                    ++lane.shooters;
                    lane.frontShooter = column;
                    break;
                case Role::SunMaker:
                    ++lane.sunMakers;
                    break;
                case Role::Healer:
                    ++lane.healers;
                    break;
                case Role::Mine:
                    lane.mines += column <= lane.leadColumn ? 1 : 0;
                    break;
                default:
                    break;
            }
        }
        sunMakers_ += lane.sunMakers;
    }
}

// A zombie's cell; its column may lie past the lawn while it walks in.
GridPosition AutoPlayerPlan::CellOf(const BaseZombie& zombie) const {
    const engine::Vector3 at = zombie.transform()->position();
    GridPosition cell = grid_.WorldToGridPosition({at.x, at.y});
    cell.y = std::clamp(cell.y, 0, std::max(grid_.rows - 1, 0));
    return cell;
}

int AutoPlayerPlan::ShootersWanted(const Lane& lane) {
    const float left = lane.threat - (lane.mines > 0 ? lane.leadGroup : 0.0f);
    if (left <= 0.0f) {
        return 0;
    }
    const int wanted = static_cast<int>(std::ceil(left / kToughnessPerShooter));
    return std::clamp(wanted, 1, kMostShootersPerRow);
}

// A zombie on the lawn and nothing in its row to stop it.
bool AutoPlayerPlan::Open(const Lane& lane) const {
    return lane.leadColumn < grid_.columns && lane.shooters == 0 && lane.mines == 0;
}

bool AutoPlayerPlan::Near(const Lane& lane) const {
    return lane.leadColumn < grid_.columns - kWalkInColumns;
}

std::vector<AutoPlayerPlan::Want> AutoPlayerPlan::Wants() const {
    std::vector<Want> wants;
    AddMines(wants);
    AddShooters(wants, true);
    AddSunMakers(wants, kSunMakersFirst);
    AddShooters(wants, false);
    AddSunMakers(wants, kSunMakers);
    AddShootersUpTo(wants, 1);
    AddHealers(wants);
    AddShootersUpTo(wants, 2);
    AddSunMakers(wants, grid_.rows * kSunMakerColumns);
    AddShootersUpTo(wants, 3);
    return wants;
}

// In front of the zombie, or under it when it is eating the plant in front.
void AutoPlayerPlan::AddMines(std::vector<Want>& wants) const {
    for (const BaseZombie* zombie : zombies_) {
        const GridPosition at = CellOf(*zombie);
        if (at.x >= grid_.columns) {
            continue;  // still walking in
        }
        const Lane& lane = lanes_[static_cast<size_t>(at.y)];
        const bool outrun = lane.shooters < ShootersWanted(lane) && Near(lane);
        const bool worthy = Toughness(*zombie) >= kMineWorthy && lane.mines == 0;
        if (!Open(lane) && !outrun && !worthy && at.x >= kLastDitchColumns) {
            continue;
        }
        for (const GridPosition cell : {GridPosition{at.x - 1, at.y}, at}) {
            if (grid_.IsValidGridPosition(cell) && !grid_.IsCellOccupied(cell)) {
                wants.push_back({Role::Mine, cell});
                break;
            }
        }
    }
}

// Rows by their lead zombie, the nearest to the house first.
void AutoPlayerPlan::AddShooters(std::vector<Want>& wants, bool nearOnly) const {
    std::vector<int> rows;
    for (int row = 0; row < grid_.rows; ++row) {
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return lanes_[static_cast<size_t>(a)].leadColumn <
               lanes_[static_cast<size_t>(b)].leadColumn;
    });
    for (int row : rows) {
        const Lane& lane = lanes_[static_cast<size_t>(row)];
        GridPosition cell;
        if ((!nearOnly || Near(lane)) && lane.shooters < ShootersWanted(lane) &&
            FreeShooterCell(row, cell)) {
            wants.push_back({Role::Shooter, cell});
        }
    }
}

// Round the rows, the back column first, so each row gets its share of sun.
void AutoPlayerPlan::AddSunMakers(std::vector<Want>& wants, int upTo) const {
    if (sunMakers_ >= upTo) {
        return;
    }
    for (int column = 0; column < std::min(kSunMakerColumns, grid_.columns); ++column) {
        for (int row = 0; row < grid_.rows; ++row) {
            if (!grid_.IsCellOccupied({column, row})) {
                wants.push_back({Role::SunMaker, {column, row}});
                return;
            }
        }
    }
}

void AutoPlayerPlan::AddShootersUpTo(std::vector<Want>& wants, int perRow) const {
    for (int row = 0; row < grid_.rows; ++row) {
        GridPosition cell;
        if (lanes_[static_cast<size_t>(row)].shooters < perRow && FreeShooterCell(row, cell)) {
            wants.push_back({Role::Shooter, cell});
        }
    }
}

// Right behind the front shooter of a row that holds zombies, so it reaches the plants they bite.
void AutoPlayerPlan::AddHealers(std::vector<Want>& wants) const {
    for (int row = 0; row < grid_.rows; ++row) {
        const Lane& lane = lanes_[static_cast<size_t>(row)];
        if (lane.healers > 0 || lane.shooters == 0) {
            continue;
        }
        for (int column = lane.frontShooter - 1; column >= kSunMakerColumns; --column) {
            if (!grid_.IsCellOccupied({column, row})) {
                wants.push_back({Role::Healer, {column, row}});
                break;
            }
        }
    }
}

// The free cell nearest the house in front of the sun makers, the back ones while the front is
// full; always behind the row's lead zombie, as a shooter fires only ahead.
bool AutoPlayerPlan::FreeShooterCell(int row, GridPosition& cell) const {
    const int before = std::min(grid_.columns, lanes_[static_cast<size_t>(row)].leadColumn);
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? std::min(kSunMakerColumns, grid_.columns - 1) : 0;
        const int to = std::min(before, pass == 0 ? grid_.columns : kSunMakerColumns);
        for (int column = from; column < to; ++column) {
            if (!grid_.IsCellOccupied({column, row})) {
                cell = {column, row};
                return true;
            }
        }
    }
    return false;
}

}  // namespace lawnkeep
