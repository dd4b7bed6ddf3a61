/*
 * Fills the slots of the in-game card strip and passes cooldowns on to its cards. AddCard clones
 * the template into the next slot, and the plant id travels to the SeedCard through the object's
 * name.
 */
#include "game/UI/SeedBank.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "game/UI/SeedCard.h"

namespace lawnkeep {

using engine::Log;

void SeedBank::Awake() {
    ClaimInstance();
}

SeedCard* SeedBank::AddCard(const std::string& plantId) {
    if (cardPrefab == nullptr) {
        Log::Warning("卡槽没有卡牌模板，无法添加 " + plantId);
        return nullptr;
    }
    // The number of cards added is also the next slot's index. Entries are not removed, so a
    // destroyed card still counts.
    const size_t slot = cards_.size();
    if (slot >= cardSlots.size() || !cardSlots[slot]) {
        Log::Warning("卡槽已满，无法添加 " + plantId);
        return nullptr;
    }
    engine::GameObject* object =
        engine::GameObject::Instantiate(*cardPrefab, cardSlots[slot].Get());
    // SeedCard reads its plant id from this name when it starts.
    object->SetName(plantId);
    if (auto* rect = object->GetComponent<engine::RectTransform>()) {
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    auto* card = object->GetComponent<SeedCard>();
    if (card == nullptr) {
        Log::Warning("卡牌模板没有 SeedCard 组件，无法添加 " + plantId);
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    // SeedCard's Awake puts a card in selection mode, so this switch must follow it.
    card->SwitchToGameMode();
    cards_.emplace_back(card);
    return card;
}

void SeedBank::StartCardCooldown(const std::string& plantId) {
    for (SeedCard* card : Cards()) {
        // Several cards with the same plant all start cooling down.
        if (card->GetPlantId() == plantId) {
            card->StartCooldown();
        }
    }
}

std::vector<SeedCard*> SeedBank::Cards() const {
    std::vector<SeedCard*> cards;
    for (const engine::Handle<SeedCard>& card : cards_) {
        if (card) {
            cards.push_back(card.Get());
        }
    }
    return cards;
}

void SeedBank::Reflect() {
    engine::Reflect<SeedBank>("SeedBank")
        .Field("cardPrefab", &SeedBank::cardPrefab)
        .Field("cardSlots", &SeedBank::cardSlots);
}

}  // namespace lawnkeep
