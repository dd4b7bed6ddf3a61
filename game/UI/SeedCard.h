#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ResourceManager.h"

namespace engine {
class Sprite;
}

namespace lawnkeep {

// One seed card: the plant's icon and sun cost, greyed while the sun is short or while it cools
// down after a planting, with a mask that empties as the cooldown runs out. In the seed
// selection a tap on a panel card flies a copy of it into the next free seed-bank slot, and a
// tap on that slot card flies it back. In game mode a tap starts the planting flow and a second
// tap on the same card puts the plant back. The object's name is the plant id; the card also
// carries a button and its background image.
class SeedCard : public engine::ComponentOf<SeedCard, engine::Behaviour>,
                 public engine::PointerEnterHandler,
                 public engine::PointerClickHandler {
public:
    static constexpr int32_t RARE_COST = 200;
    static constexpr int32_t LEGENDARY_COST = 500;

    // Authored parts of the card template.
    engine::Handle<engine::Image> cooldownMask;  // fill 1 = cooldown just started, 0 = ready
    engine::Handle<engine::Text> sunCostText;
    engine::Handle<engine::Image> iconImage;
    engine::Sprite* normalBackground = nullptr;
    engine::Sprite* rareBackground = nullptr;
    engine::Sprite* legendaryBackground = nullptr;
    float flyDuration = 0.5f;  // the flight into a slot and back

    void InitializeCard();
    void StartCooldown();
    void ResetCooldown();
    void SwitchToSelectionMode();
    void SwitchToGameMode();
    // Undoes a panel card's selection, without a flight.
    void DeselectCard();
    // Only reported in the click line; nothing in the game sets it.
    void SetCardSlot(engine::RectTransform* slot) { cardSlot_ = slot; }
    bool IsSelected() const { return isSelected_; }
    bool IsSlotCard() const { return isSlotCard_; }
    void SetSlotCard(bool isSlotCard) { isSlotCard_ = isSlotCard; }
    // For a slot card: the panel card it was copied from.
    SeedCard* OriginalCard() const { return originalCard_.Get(); }

    const std::string& GetPlantId() const { return plantId_; }
    const PlantManager::PlantData* GetPlantData() const;
    bool IsOnCooldown() const { return isOnCooldown_; }
    float CurrentCooldown() const { return currentCooldown_; }
    bool IsInSelectionMode() const { return isInSelectionMode_; }

    void OnPointerEnter(const engine::PointerEventData& data) override;
    void OnPointerClick(const engine::PointerEventData& data) override;

    // The plant id a card's object name stands for ("Card_shooter(Clone)" -> "shooter").
    static std::string GetPlantIdFromName(const std::string& objectName);

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateCardUI();
    void UpdateCardBackground();
    void SelectCard();
    void RemoveFromSlot();
    // A copy of this card over everything, at this card's place, that only shows a flight.
    engine::GameObject* MakeFlyingCopy(engine::Transform* canvas, const std::string& suffix);
    void TryPlantCard();
    void OnResourceChanged(ResourceManager::ResourceType type, int32_t oldAmount,
                           int32_t newAmount);
    void UpdateCooldown();
    void UpdateCardAvailability();
    void SetCardEnabled(bool enabled);

    std::string plantId_;
    engine::Handle<engine::Image> backgroundImage_;
    engine::Handle<engine::Button> cardButton_;
    int32_t sunCost_ = 0;
    float cooldownTime_ = 0.0f;
    float currentCooldown_ = 0.0f;
    bool isInSelectionMode_ = true;
    bool isSelected_ = false;
    bool isSlotCard_ = false;
    bool isOnCooldown_ = false;
    bool subscribed_ = false;
    engine::Handle<engine::RectTransform> cardSlot_;
    engine::Handle<SeedCard> originalCard_;
};

}  // namespace lawnkeep
