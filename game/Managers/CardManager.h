#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

class SeedCard;

// The seed selection before a level and the seed bank during it. Opening the selection makes
// one panel card per selectable plant in a grid and slides the panel up; the player (or the
// random pick) moves cards into the bank's slots and presses start, which slides the panel
// away, switches every card to game mode, drops the first sun and starts the level. During
// play it starts the cooldown of the bank card whose plant was just planted.
class CardManager : public engine::ComponentOf<CardManager, engine::Behaviour>,
                    public Singleton<CardManager> {
public:
    // Card selection UI.
    engine::Handle<engine::ScrollRect> cardScrollView;  // not driven by code
    engine::Handle<engine::RectTransform> cardSelectionPanel;
    float animationDuration = 1.5f;  // slide, both ways
    float startYPosition = -300.0f;  // hidden
    float targetYPosition = 0.0f;    // shown
    engine::Ease animationEase = engine::Ease::OutBack;
    // Card generation settings.
    engine::GameObject* cardPrefab = nullptr;
    engine::Handle<engine::Transform> cardContentTransform;
    engine::Handle<engine::Transform> seedBankTransform;           // only its presence is checked
    std::vector<engine::Handle<engine::RectTransform>> cardSlots;  // free while childless
    int32_t maxSelectedCards = 6;
    // Card layout settings.
    engine::Vector2 cardSize{78.5f, 110.0f};
    engine::Vector2 cardSpacing{10.0f, 10.0f};
    int32_t cardsPerRow = 4;
    engine::Handle<engine::Button> startGameButton;
    engine::Handle<engine::Button> resetSelectionButton;
    engine::Handle<engine::Button> randomSelectionButton;
    // Debug settings.
    bool autoShowOnStart = true;
    bool debugMode = false;

    void ShowCardSelection();
    void HideCardSelection();
    void OnStartGameButtonClicked();
    // The first slot without a card; none (with a log line) when every slot is taken.
    engine::RectTransform* GetNextAvailableCardSlot() const;
    void AddSelectedCard(SeedCard* card);
    // Copies of the card's plant for the loaded level, made when the card is chosen: its flight
    // to the bank may land after the level has started.
    void PreparePlantsOfCard(const std::string& plantId) const;
    void RemoveSelectedCard(SeedCard* card);
    void ResetCardSelection();
    void RandomCardSelection();
    void StartCardCooldown(const std::string& plantId);
    void ClearAllCardSlots();
    bool IsGameMode() const { return isGameMode_; }

    // Observers of the UI manager's two choose-plants events.
    void OnShowChoosePlantsPanel();
    void OnHideChoosePlantsPanel();

    const std::vector<engine::Handle<SeedCard>>& GeneratedCards() const { return generatedCards_; }
    // The chosen panel cards, in the order their flights ended.
    std::vector<SeedCard*> SelectedCards() const;

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitializeCardSystem();
    void ValidateReferences() const;
    void InitializeStartGameButton();
    void UpdateStartGameButton();
    void GenerateCards();
    void ClearGeneratedCards();
    void ArrangeCards();
    void InitializeCardSlots();
    void ClearSelectedCards();
    void DestroySlotChildren();
    bool HasSlots() const { return !cardSlots.empty(); }
    template <class T>
    static void ShuffleList(std::vector<T>& list);

    engine::Routine RegisterUIEvents();
    engine::Routine DelayedShowCards();
    engine::Routine SelectCardsWithDelay(std::vector<engine::Handle<SeedCard>> cards,
                                         int32_t count);
    engine::Routine DropInitialSunlight();
    engine::Routine StartLevelAfterUITransition();

    engine::Vector2 originalPosition_;
    bool isAnimating_ = false;
    std::vector<engine::Handle<SeedCard>> generatedCards_;
    std::vector<engine::Handle<SeedCard>> selectedCards_;
    bool isGameMode_ = false;
};

}  // namespace lawnkeep
