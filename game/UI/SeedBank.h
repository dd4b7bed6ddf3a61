#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

class SeedCard;

// The strip of seed cards the player plants from during a level: one card per slot, each made
// from the card template, named by its plant id and in game mode. The seed selection fills it
// before a level; the planting flow asks it to start a card's cooldown after each planting.
class SeedBank : public engine::ComponentOf<SeedBank, engine::Behaviour>,
                 public Singleton<SeedBank, SingletonLifetime::SceneOnly> {
public:
    // Authored: the card template and the slots, in the order they fill.
    engine::GameObject* cardPrefab = nullptr;
    std::vector<engine::Handle<engine::Transform>> cardSlots;

    // The new card in the next free slot; null with a warning when the bank is full or has no
    // card template.
    SeedCard* AddCard(const std::string& plantId);
    bool IsFull() const { return cards_.size() >= cardSlots.size(); }
    void StartCardCooldown(const std::string& plantId);
    // The cards in slot order.
    std::vector<SeedCard*> Cards() const;

    static void Reflect();

protected:
    void Awake() override;

private:
    std::vector<engine::Handle<SeedCard>> cards_;
};

}  // namespace lawnkeep
