#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Plants/SunlightProducer.h"
#include "game/UI/SeedCard.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {
namespace {

using engine::InputEvent;

// Enough shooters per row for the zombies a row gets at once.
constexpr int kShootersPerThreatenedRow = 2;
// Columns a zombie walks before it is a threat that the sun must answer at once.
constexpr int kWalkInColumns = 3;
// How far in front of the lead zombie the mine goes.
constexpr int kMineLead = 1;

enum class Role { SunMaker, Shooter, Mine, Other };

// What a plant does, as its card's plant shows it.
template <typename T>
bool Has(const engine::GameObject* plant) {
    return plant != nullptr && plant->GetComponentInChildren<T>(true) != nullptr;
}

Role RoleOf(const SeedCard& card) {
    const PlantManager::PlantData* data = card.GetPlantData();
    const engine::GameObject* prefab = data != nullptr ? data->prefab : nullptr;
    if (Has<SunlightProducer>(prefab)) {
        return Role::SunMaker;
    }
    if (Has<PlantShooter>(prefab)) {
        return Role::Shooter;
    }
    return Has<PotatoMine>(prefab) ? Role::Mine : Role::Other;
}

engine::Vector2 CentreOf(engine::RectTransform* rect) {
    const auto corners = rect->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2.0f, (corners[0].y + corners[2].y) / 2.0f};
}

std::optional<engine::Vector2> ScreenPointOf(const engine::Vector3& world) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return std::nullopt;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    return engine::Vector2{screen.x, screen.y};
}

std::vector<const BaseZombie*> LiveZombies() {
    std::vector<const BaseZombie*> zombies;
    for (const BaseZombie* zombie : engine::FindObjectsOfType<BaseZombie>()) {
        if (!zombie->IsDead()) {
            zombies.push_back(zombie);
        }
    }
    std::sort(zombies.begin(), zombies.end(), [](const BaseZombie* a, const BaseZombie* b) {
        return a->transform()->position().x < b->transform()->position().x;
    });
    return zombies;  // the lead zombie first
}

// A zombie's cell; its column may lie past the lawn while it walks in.
GridPosition CellOf(const GridManager& grid, const BaseZombie& zombie) {
    const engine::Vector3 at = zombie.transform()->position();
    GridPosition cell = grid.WorldToGridPosition({at.x, at.y});
    cell.y = std::clamp(cell.y, 0, grid.rows - 1);
    return cell;
}

int CountInRow(const GridManager& grid, int row, bool (*is)(const engine::GameObject*)) {
    int count = 0;
    for (int column = 0; column < grid.columns; ++column) {
        count += is(grid.GetPlantAt({column, row})) ? 1 : 0;
    }
    return count;
}

std::optional<GridPosition> FreeCellInRow(const GridManager& grid, int row, int fromColumn,
                                          int toColumn) {
    for (int column = std::max(fromColumn, 0); column < std::min(toColumn, grid.columns);
         ++column) {
        if (!grid.IsCellOccupied({column, row})) {
            return GridPosition{column, row};
        }
    }
    return std::nullopt;
}

// The bank's cards as they sit in their slots.
std::vector<SeedCard*> BankCards(const CardManager& cards) {
    std::vector<SeedCard*> bank;
    for (const auto& slot : cards.cardSlots) {
        if (!slot) {
            continue;
        }
        for (engine::Transform* child : slot->transform()->children()) {
            if (auto* card = child->gameObject()->GetComponent<SeedCard>();
                card != nullptr && !card->IsInSelectionMode()) {
                bank.push_back(card);
            }
        }
    }
    return bank;
}

}  // namespace

void AutoPlayer::InstallSystem() {
    static AutoPlayer player;
    engine::FrameLoop::AddSystem(
        engine::FramePhase::EndOfFrame, "auto player", [] { player.Step(); },
        [] { player.Reset(); });
}

void AutoPlayer::Reset() {
    plan_.clear();
    releasePending_ = false;
}

void AutoPlayer::Step() {
    if (releasePending_) {
        InputEvent up{InputEvent::Type::ButtonUp, releasePoint_};
        engine::Input::Queue(up);
        releasePending_ = false;
        return;
    }
    if (!plan_.empty()) {
        DeliverDueTaps();
        return;
    }
    if (!StepSeedSelection()) {
        StepPlay();
    }
}

void AutoPlayer::DeliverDueTaps() {
    Tap& next = plan_.front();
    if (next.delayFrames-- > 0) {
        return;
    }
    engine::Input::Queue({InputEvent::Type::PointerMove, next.screenPoint});
    if (!next.moveOnly) {
        engine::Input::Queue({InputEvent::Type::ButtonDown, next.screenPoint});
        releasePending_ = true;
        releasePoint_ = next.screenPoint;
    }
    plan_.pop_front();
}

void AutoPlayer::PlanTap(engine::Vector2 screenPoint, int delayFrames) {
    plan_.push_back({delayFrames, screenPoint, false});
}

// Taps panel cards into the bank until it is full, then start, once the panel has come to rest.
bool AutoPlayer::StepSeedSelection() {
    CardManager* cards = CardManager::Instance();
    if (cards == nullptr || cards->IsGameMode() || !cards->cardSelectionPanel ||
        !cards->cardSelectionPanel->gameObject()->activeInHierarchy()) {
        return false;
    }
    engine::RectTransform* panel = cards->cardSelectionPanel.Get();
    if (std::abs(panel->anchoredPosition().y - cards->targetYPosition) > 0.5f) {
        return true;  // still sliding in
    }
    const int wanted = std::min<int>(
        {kMaxCards, cards->maxSelectedCards, static_cast<int>(cards->cardSlots.size())});
    if (static_cast<int>(cards->SelectedCards().size()) < wanted) {
        for (const auto& card : cards->GeneratedCards()) {
            if (card && !card->IsSelected() && card->gameObject()->activeInHierarchy()) {
                auto* rect = card->gameObject()->GetComponent<engine::RectTransform>();
                PlanTap(CentreOf(rect), kFramesBetweenTaps);
                return true;
            }
        }
    }
    if (cards->startGameButton && cards->startGameButton->IsInteractable()) {
        auto* rect = cards->startGameButton->gameObject()->GetComponent<engine::RectTransform>();
        PlanTap(CentreOf(rect), kFramesBetweenTaps * 3);  // the last card's flight first
    }
    return true;
}

void AutoPlayer::StepPlay() {
    const GameManager* game = GameManager::Instance();
    if (game == nullptr || game->CurrentGameState() != GameState::Playing) {
        return;
    }
    if (!TapSunToken()) {
        PlantSomething();
    }
}

bool AutoPlayer::TapSunToken() {
    for (const Sunlight* sun : engine::FindObjectsOfType<Sunlight>()) {
        if (sun->IsBeingCollected() || sun->CurrentState() == Sunlight::SunState::Moving) {
            continue;
        }
        if (auto point = ScreenPointOf(sun->transform()->position())) {
            PlanTap(*point, 0);
            return true;
        }
    }
    return false;
}

bool AutoPlayer::PlantSomething() {
    const CardManager* cards = CardManager::Instance();
    const ResourceManager* purse = ResourceManager::Instance();
    if (cards == nullptr || purse == nullptr || GridManager::Instance() == nullptr) {
        return false;
    }
    const int32_t sun = purse->GetResourceAmount(ResourceManager::ResourceType::Sunlight);
    std::vector<SeedCard*> ready;
    for (SeedCard* card : BankCards(*cards)) {
        const PlantManager::PlantData* data = card->GetPlantData();
        if (data != nullptr && !card->IsOnCooldown() && data->sunCost <= sun) {
            ready.push_back(card);
        }
    }
    // A card the bot cannot place now waits; the first card with a cell is planted.
    for (const SeedCard* card : ready) {
        if (auto cell = ChooseCell(*card)) {
            PlanPlanting(*card, *cell);
            return true;
        }
    }
    return false;
}

// Economy first: sun makers fill the back column while no zombie walks a row left open;
// shooters answer the rows with zombies, then cover the others; a mine goes in front of the
// lead zombie when its row has no shooter.
std::optional<GridPosition> AutoPlayer::ChooseCell(const SeedCard& card) const {
    const GridManager& grid = *GridManager::Instance();
    const std::vector<const BaseZombie*> zombies = LiveZombies();
    auto shooters = [&](int row) { return CountInRow(grid, row, Has<PlantShooter>); };
    std::vector<int> openRows;  // rows with a zombie and no shooter, the nearest zombie first
    for (const BaseZombie* zombie : zombies) {
        const int row = CellOf(grid, *zombie).y;
        if (shooters(row) == 0 &&
            std::find(openRows.begin(), openRows.end(), row) == openRows.end()) {
            openRows.push_back(row);
        }
    }
    // A zombie still walking in leaves time for a sun maker first.
    bool nearOpenRow = false;
    for (const BaseZombie* zombie : zombies) {
        const GridPosition at = CellOf(grid, *zombie);
        nearOpenRow = nearOpenRow || (shooters(at.y) == 0 && at.x < grid.columns - kWalkInColumns);
    }
    switch (RoleOf(card)) {
        case Role::Shooter: {
            for (int row : openRows) {
                if (auto cell = FreeCellInRow(grid, row, 1, grid.columns)) {
                    return cell;
                }
            }
            for (const BaseZombie* zombie : zombies) {
                const int row = CellOf(grid, *zombie).y;
                if (shooters(row) < kShootersPerThreatenedRow) {
                    if (auto cell = FreeCellInRow(grid, row, 1, grid.columns)) {
                        return cell;
                    }
                }
            }
            for (int row = 0; row < grid.rows; ++row) {
                if (shooters(row) == 0) {
                    if (auto cell = FreeCellInRow(grid, row, 1, grid.columns)) {
                        return cell;
                    }
                }
            }
            return std::nullopt;
        }
        case Role::SunMaker:
            if (nearOpenRow) {
                return std::nullopt;  // the sun goes to a shooter first
            }
            for (int row = 0; row < grid.rows; ++row) {
                if (auto cell = FreeCellInRow(grid, row, 0, 1)) {
                    return cell;
                }
            }
            return std::nullopt;
        case Role::Mine: {
            if (zombies.empty() || shooters(CellOf(grid, *zombies.front()).y) > 0) {
                return std::nullopt;
            }
            GridPosition lead = CellOf(grid, *zombies.front());
            GridPosition front{std::min(lead.x, grid.columns) - kMineLead, lead.y};
            if (grid.IsValidGridPosition(front) && !grid.IsCellOccupied(front)) {
                return front;
            }
            return std::nullopt;
        }
        case Role::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

// A tap on the bank card, the pointer over the cell, a tap on the cell.
void AutoPlayer::PlanPlanting(const SeedCard& card, GridPosition cell) {
    const GridManager& grid = *GridManager::Instance();
    auto* rect = card.gameObject()->GetComponent<engine::RectTransform>();
    auto target = ScreenPointOf(grid.GridToWorldPosition(cell));
    if (rect == nullptr || !target) {
        return;
    }
    PlanTap(CentreOf(rect), 0);
    plan_.push_back({kFramesBetweenTaps, *target, true});
    PlanTap(*target, kFramesBetweenTaps);
}

}  // namespace lawnkeep
