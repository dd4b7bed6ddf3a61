#pragma once

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Managers/CardManager.h"
#include "game/UI/SeedCard.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep::testing {

// A 1920 x 1080 screen (canvas units are screen points), a seed bank of six slots along the
// top, a card template with a cost label, an icon, a cooldown mask and the three backgrounds,
// and the seed selection (CardManager) holding both; its panel and buttons are left to each test.
class SeedBankWorldTest : public PlantingWorldTest {
protected:
    static constexpr int kSlots = 6;

    void SetUp() override {
        PlantingWorldTest::SetUp();
        engine::Screen::SetSize(1920, 1080);
        templates_ = std::make_unique<engine::Scene>("Templates", false);
        BuildCardTemplate();
    }
    void TearDown() override {
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        PlantingWorldTest::TearDown();
        templates_.reset();
    }

    // The catalogue, the sun and the bank's canvas and slots; the seed selection is added with
    // its references set by `configure` before it wakes.
    template <class Configure>
    void StartBank(int32_t sun, Configure configure) {
        StartCatalogue();
        SetSun(sun);
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        bankStrip = engine::GameObject::Create("SeedBank", canvas->transform());
        bankStrip->AddComponent<engine::RectTransform>()->SetSizeDelta({1920.0f, 1080.0f});
        holder_ = engine::GameObject::Create(*templates_, "CardManager");
        auto* manager = holder_->AddComponent<CardManager>();
        manager->cardPrefab = cardTemplate_;
        manager->autoShowOnStart = false;  // the UI manager opens it in the game
        manager->seedBankTransform = bankStrip->transform();
        for (int i = 0; i < kSlots; ++i) {
            engine::GameObject* slot =
                engine::GameObject::Create("Slot" + std::to_string(i), bankStrip->transform());
            auto* rect = slot->AddComponent<engine::RectTransform>();
            rect->SetSizeDelta({140.0f, 196.0f});
            rect->SetAnchoredPosition(SlotCentre(i) - engine::Vector2{960.0f, 540.0f});
            manager->cardSlots.emplace_back(rect);
        }
        configure(*manager);
        engine::GameObject* live = engine::Object::Instantiate(*holder_, canvas->transform());
        cards = live->GetComponent<CardManager>();
    }
    void StartBank(int32_t sun) {
        StartBank(sun, [](CardManager&) {});
    }
    static engine::Vector2 SlotCentre(int slot) { return {300.0f + 160.0f * slot, 960.0f}; }

    // A card in the next free slot, in game mode as the start of a level leaves it.
    SeedCard* AddCard(const std::string& plantId) {
        engine::RectTransform* slot = cards->GetNextAvailableCardSlot();
        if (slot == nullptr) {
            return nullptr;
        }
        engine::GameObject* object = engine::Object::Instantiate(*cardTemplate_, slot->transform());
        object->SetName(plantId);
        cards->OnHideChoosePlantsPanel();
        engine::FrameLoop::Step();  // the card looks its plant up before its first frame
        return object->GetComponent<SeedCard>();
    }
    // A tap on a slot's card, through the UI, as a finger makes it.
    static void TapScreen(engine::Vector2 at) {
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, at});
        engine::FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, at});
        engine::FrameLoop::Step();
    }
    static void TapSlot(int slot) { TapScreen(SlotCentre(slot)); }

    static bool Enabled(const SeedCard* card) {
        return card->GetComponent<engine::Button>()->interactable();
    }
    static float Alpha(const SeedCard* card) {
        return card->GetComponent<engine::Image>()->color().a;
    }
    static engine::Color CostColor(const SeedCard* card) { return card->sunCostText->color(); }
    static float Mask(const SeedCard* card) { return card->cooldownMask->fillAmount(); }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* bankStrip = nullptr;
    CardManager* cards = nullptr;
    engine::Sprite normal_{nullptr, engine::Rect{}};
    engine::Sprite rare_{nullptr, engine::Rect{}};
    engine::Sprite legendary_{nullptr, engine::Rect{}};
    engine::GameObject* cardTemplate_ = nullptr;

private:
    void BuildCardTemplate() {
        cardTemplate_ = engine::GameObject::Create(*templates_, "SeedCard");
        cardTemplate_->AddComponent<engine::RectTransform>()->SetSizeDelta({140.0f, 196.0f});
        cardTemplate_->AddComponent<engine::Image>();
        cardTemplate_->AddComponent<engine::Button>();
        auto* card = cardTemplate_->AddComponent<SeedCard>();
        card->normalBackground = &normal_;
        card->rareBackground = &rare_;
        card->legendaryBackground = &legendary_;
        auto part = [&](const char* name) {
            engine::GameObject* child =
                engine::GameObject::Create(name, cardTemplate_->transform());
            child->AddComponent<engine::RectTransform>();
            return child;
        };
        card->sunCostText = part("Cost")->AddComponent<engine::Text>();
        card->iconImage = part("Icon")->AddComponent<engine::Image>();
        card->cooldownMask = part("Mask")->AddComponent<engine::Image>();
        card->sunCostText->SetRaycastTarget(false);
        card->iconImage->SetRaycastTarget(false);
        card->cooldownMask->SetRaycastTarget(false);
    }

    std::unique_ptr<engine::Scene> templates_;
    engine::GameObject* holder_ = nullptr;
};

}  // namespace lawnkeep::testing
