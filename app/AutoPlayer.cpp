/*
 * Plays the game through queued pointer events, as a player with one pointer would. Step runs once
 * a frame and does one thing: it releases the pressed button, waits for or delivers the tap at the
 * front of plan_, or looks at the game and plans new taps. A look handles seed selection first and
 * the battle otherwise. There is no new look while taps or a release are outstanding, so a
 * decision is not made halfway through the one before.
 */
#include "app/AutoPlayer.h"

#include "app/AutoPlayerPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ScreenPoints.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/UI/FertilizerButton.h"
#include "game/UI/SeedCard.h"

namespace lawnkeep {
namespace {

using engine::InputEvent;
using Role = AutoPlayerPlan::Role;

// The order the bot takes cards in: what it knows how to use first, economy before defence.
int Rank(Role role) {
    // A lower rank is taken earlier; roles without a case of their own share the last place.
    switch (role) {
        case Role::SunMaker:
            return 0;
        case Role::Shooter:
            return 1;
        case Role::Mine:
            return 2;
        case Role::Healer:
            return 3;
        case Role::Other:
            break;
    }
    return 4;
}

// The bank's cards as they sit in their slots.
std::vector<SeedCard*> BankCards(const CardManager& cards) {
    std::vector<SeedCard*> bank;
    for (const auto& slot : cards.cardSlots) {
        if (!slot) {
            continue;
        }
        for (engine::Transform* child : slot->transform()->children()) {
            // Skips cards still in selection mode. The result follows the slots, so of two cards
            // with the same role a search finds the one in the earlier slot.
            if (auto* card = child->gameObject()->GetComponent<SeedCard>();
                card != nullptr && !card->IsInSelectionMode()) {
                bank.push_back(card);
            }
        }
    }
    return bank;
}

}  // namespace

void AutoPlayer::InstallSystem(bool plants) {
    // Static, so the lambdas can use it without a capture and it lives as long as the frame loop
    // may call them.
    static AutoPlayer player;
    player.plants_ = plants;
    engine::FrameLoop::AddSystem(
        engine::FramePhase::EndOfFrame, "auto player", [] { player.Step(); },
        [] { player.Reset(); });
}

// Drops taps aimed at a world that is gone, including a release still owed. With the counter at 0
// the next Step looks at once.
void AutoPlayer::Reset() {
    plan_.clear();
    releasePending_ = false;
    framesToLook_ = 0;
    pressedInLastStep_ = false;
}

void AutoPlayer::Step() {
    pressedInLastStep_ = false;
    // The release comes before everything else, one step after its press, so the button is held
    // across a frame and no other tap can slip between.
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
    if (framesToLook_-- > 0) {
        return;
    }
    // The look itself uses up one step, hence the minus 1: for a gap of 10 the counter starts at
    // 9, nine steps return above and the tenth looks again.
    framesToLook_ = AtGameSpeed(kFramesBetweenLooks) - 1;
    // True means that the selection panel is up, even if no tap was planned; the battle is not
    // looked at then.
    if (!StepSeedSelection()) {
        StepPlay();
    }
}

void AutoPlayer::DeliverDueTaps() {
    Tap& next = plan_.front();
    // The delay counts from when a tap reaches the front, not from when it was planned. With
    // delays 0 and 4, step 1 presses, step 2 releases, steps 3 to 6 wait and step 7 presses again.
    if (next.delayFrames-- > 0) {
        return;
    }
    engine::Input::Queue({InputEvent::Type::PointerMove, next.screenPoint});
    if (!next.moveOnly) {
        engine::Input::Queue({InputEvent::Type::ButtonDown, next.screenPoint});
        pressedInLastStep_ = true;
        releasePending_ = true;
        releasePoint_ = next.screenPoint;
    }
    // Has to come last: next refers into plan_, and releasePoint_ keeps the position for the
    // release.
    plan_.pop_front();
}

// Shortens a wait as the game runs faster: 12 frames at speed 4 become 3. Speeds below 1, a paused
// 0 included, count as 1, which also rules out dividing by zero, and the result is at least one
// frame.
int AutoPlayer::AtGameSpeed(int frames) {
    const float speed = std::max(engine::Time::timeScale(), 1.0f);
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(frames) / speed)));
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
    // While the panel moves, a card's centre would no longer be right when the tap arrives.
    if (std::abs(panel->anchoredPosition().y - cards->targetYPosition) > 0.5f) {
        return true;  // still sliding in
    }
    // The smallest of the three limits holds, so the bot does not wait for more cards than there
    // are slots.
    const int wanted = std::min<int>(
        {kMaxCards, cards->maxSelectedCards, static_cast<int>(cards->cardSlots.size())});
    if (static_cast<int>(cards->SelectedCards().size()) < wanted) {
        SeedCard* best = nullptr;
        for (const auto& card : cards->GeneratedCards()) {
            // The strict comparison keeps the earlier card when ranks are equal. One card is
            // planned per look, and the next look counts the selected cards again.
            if (card && !card->IsSelected() && card->gameObject()->activeInHierarchy() &&
                (best == nullptr ||
                 Rank(AutoPlayerPlan::RoleOf(*card)) < Rank(AutoPlayerPlan::RoleOf(*best)))) {
                best = card.Get();
            }
        }
        if (best != nullptr) {
            PlanTap(CentreOf(best->gameObject()->GetComponent<engine::RectTransform>()),
                    AtGameSpeed(kFramesBetweenTaps));
            return true;
        }
    }
    // Also reached with fewer cards than wanted, once no card is left to pick. The wait below is
    // not shortened by game speed.
    if (cards->startGameButton && cards->startGameButton->IsInteractable()) {
        auto* rect = cards->startGameButton->gameObject()->GetComponent<engine::RectTransform>();
        PlanTap(CentreOf(rect), kFramesBetweenTaps * 3);  // the last card's flight first
    }
    return true;
}

void AutoPlayer::StepPlay() {
    const GameManager* game = GameManager::Instance();
    if (!plants_ || game == nullptr || game->CurrentGameState() != GameState::Playing) {
        return;
    }
    // One action per look, in this order: sun first, then the fertilizer, and planting only when
    // neither had anything to tap.
    if (!TapSunToken() && !UseFertilizer()) {
        PlantSomething();
    }
}

// A ready fertilizer copies a sun maker, else a shooter, that has a free cell beside it: a
// plant for nothing. The copy goes where the tool puts it; the bot only taps the button and
// the plant.
bool AutoPlayer::UseFertilizer() {
    FertilizerButton* fertilizer = FertilizerButton::Instance();
    const GridManager* grid = GridManager::Instance();
    if (fertilizer == nullptr || grid == nullptr || fertilizer->IsOnCooldown() ||
        fertilizer->IsFertilizerActive()) {
        return false;
    }
    const auto* button = fertilizer->GetComponent<engine::Button>();
    auto* rect = fertilizer->GetComponent<engine::RectTransform>();
    if (button == nullptr || rect == nullptr || !button->IsInteractable()) {
        return false;
    }
    // The role is the outer loop, so a sun maker in the last row still goes before a shooter in
    // the first.
    for (const AutoPlayerPlan::Role role :
         {AutoPlayerPlan::Role::SunMaker, AutoPlayerPlan::Role::Shooter}) {
        for (int row = 0; row < grid->rows; ++row) {
            for (int column = 0; column < grid->columns; ++column) {
                const GridPosition cell{column, row};
                if (AutoPlayerPlan::RoleOf(grid->GetPlantAt(cell)) != role ||
                    !FertilizerButton::FindAdjacentEmptyCell(cell)) {
                    continue;
                }
                auto target = ScreenPointOf(grid->GridToWorldPosition(cell));
                // A cell with no screen point ends the search, and the look goes on to planting.
                if (!target) {
                    return false;
                }
                // The button first, then the plant after a pause, since the tool has to be active
                // when the plant is tapped.
                PlanTap(CentreOf(rect), 0);
                PlanTap(*target, AtGameSpeed(kFramesBetweenTaps));
                return true;
            }
        }
    }
    return false;
}

bool AutoPlayer::TapSunToken() {
    for (const Sunlight* sun : engine::FindObjectsOfType<Sunlight>()) {
        // A token already on its way needs no tap. One with no screen point is passed over for the
        // next.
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

// The most urgent want whose card is in the bank: planted when the sun allows, else saved for;
// a card still cooling down lets the next want go first.
bool AutoPlayer::PlantSomething() {
    const CardManager* cards = CardManager::Instance();
    const ResourceManager* purse = ResourceManager::Instance();
    const GridManager* grid = GridManager::Instance();
    if (cards == nullptr || purse == nullptr || grid == nullptr) {
        return false;
    }
    const int32_t sun = purse->GetResourceAmount(ResourceManager::ResourceType::Sunlight);
    const std::vector<SeedCard*> bank = BankCards(*cards);
    for (const AutoPlayerPlan::Want& want : AutoPlayerPlan(*grid).Wants()) {
        // Cards without plant data are left out here, so the cost can be read below without
        // another test.
        auto card = std::find_if(bank.begin(), bank.end(), [&](const SeedCard* candidate) {
            return AutoPlayerPlan::RoleOf(*candidate) == want.role &&
                   candidate->GetPlantData() != nullptr;
        });
        if (card == bank.end() || (*card)->IsOnCooldown()) {
            continue;
        }
        // Stops instead of trying the next want, which would spend the savings: with 75 sun, a
        // first want costing 100 and a second costing 50, nothing is planted.
        if ((*card)->GetPlantData()->sunCost > sun) {
            return false;
        }
        PlanPlanting(**card, want.cell);
        return true;
    }
    return false;
}

// A tap on the bank card, the pointer over the cell, a tap on the cell.
void AutoPlayer::PlanPlanting(const SeedCard& card, GridPosition cell) {
    const GridManager& grid = *GridManager::Instance();
    auto* rect = card.gameObject()->GetComponent<engine::RectTransform>();
    auto target = ScreenPointOf(grid.GridToWorldPosition(cell));
    // Both points are known before any tap is planned, so a card is not picked up without a cell
    // to put it in.
    if (rect == nullptr || !target) {
        return;
    }
    PlanTap(CentreOf(rect), 0);
    // Moves the pointer without pressing, so it rests over the cell for a while before the tap
    // that plants.
    plan_.push_back({AtGameSpeed(kFramesBetweenTaps), *target, true});
    PlanTap(*target, AtGameSpeed(kFramesBetweenTaps));
}

}  // namespace lawnkeep
