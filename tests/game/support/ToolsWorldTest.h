#pragma once

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Managers/GridManager.h"
#include "game/UI/FertilizerButton.h"
#include "game/UI/GloveButton.h"
#include "game/UI/ShovelButton.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep::testing {

// The planting world with the three tool buttons on a canvas above the lawn (top right of the
// screen, clear of every cell), another HUD button beside them, and the standard plants.
// Presses go through the engine's input, so the UI and the tools see them as a player's.
class ToolsWorldTest : public PlantingWorldTest {
protected:
    void StartTools() {
        WriteStandardPlants();
        StartCatalogue();
        canvas_ = engine::GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        canvas_->AddComponent<engine::RectTransform>();
        shovel = MakeButton("ShovelButton", 240.0f)->AddComponent<ShovelButton>();
        glove = MakeButton("GloveButton", 400.0f)->AddComponent<GloveButton>();
        fertilizer = MakeButton("FertilizerButton", 560.0f)->AddComponent<FertilizerButton>();
        otherButton = MakeButton("MenuButton", 800.0f);
        engine::FrameLoop::Step();  // the buttons make their cursors
    }

    // A pea standing on the cell, as the planting flow leaves it.
    engine::GameObject* PlantPea(GridPosition cell) const {
        const auto* record = plants->GetPlantById("pea");
        const engine::Vector2 at = grid->GridToWorldPosition(cell);
        engine::GameObject* pea = engine::GameObject::Instantiate(*record->prefab, {at.x, at.y, 0});
        EXPECT_TRUE(grid->PlacePlant(cell, pea));
        return pea;
    }

    // A press and release at a button's centre, through the UI.
    static void Click(const engine::Component* widget) { Click(widget->gameObject()); }
    static void Click(engine::GameObject* widget) {
        auto corners = widget->GetComponent<engine::RectTransform>()->GetWorldCorners();
        const engine::Vector2 at{(corners[0].x + corners[2].x) / 2.0f,
                                 (corners[0].y + corners[2].y) / 2.0f};
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, at});
        engine::FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, at});
        engine::FrameLoop::Step();
    }
    void TapCell(GridPosition cell,
                 engine::PointerButton button = engine::PointerButton::Primary) const {
        TapAt(CellCentre(cell), button);
    }
    // A cell far enough off the lawn that it is no cell of it.
    static engine::Vector2 OffTheLawn() { return {-6.5f, -1.0f}; }

    ShovelButton* shovel = nullptr;
    GloveButton* glove = nullptr;
    FertilizerButton* fertilizer = nullptr;
    engine::GameObject* otherButton = nullptr;

private:
    engine::GameObject* MakeButton(const char* name, float x) const {
        engine::GameObject* made = engine::GameObject::Create(name, canvas_->transform());
        auto* rect = made->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({140.0f, 140.0f});
        rect->SetAnchoredPosition({x, 430.0f});
        made->AddComponent<engine::Image>();
        made->AddComponent<engine::Button>();
        return made;
    }

    engine::GameObject* canvas_ = nullptr;
};

}  // namespace lawnkeep::testing
