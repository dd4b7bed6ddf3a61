#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "game/Shared/GridPosition.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The HUD's garden glove: once armed, a press on a planted cell picks the plant up (it hides,
// a copy follows the pointer and a tinted copy previews the cell under it) and the next press
// on a free cell, or on its own, puts it down there, free of charge. Disabled until a level
// starts.
class GloveButton : public engine::ComponentOf<GloveButton, engine::Behaviour>,
                    public Singleton<GloveButton, SingletonLifetime::SceneOnly> {
public:
    // Authored settings.
    engine::Color validPlacementColor{0.5f, 1.0f, 0.5f, 0.5f};
    engine::Color invalidPlacementColor{1.0f, 0.5f, 0.5f, 0.5f};

    void ToggleGloveMode();
    // Also puts a carried plant back where it was.
    void CancelGloveMode();
    // Once; later calls do nothing.
    void EnableButton();

    bool IsGloveActive() const { return isGloveActive_; }
    bool IsDragging() const { return isDragging_; }
    engine::GameObject* Cursor() const { return gloveCursor_.Get(); }
    engine::GameObject* CurrentDragObject() const { return currentDragObject_.Get(); }
    engine::GameObject* GridPreviewObject() const { return gridPreviewObject_.Get(); }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateGloveCursor();
    void ActivateGlove();
    void DeactivateGlove();
    void TrySelectOrMovePlant(const engine::Vector3& worldPoint);
    void PickUp(engine::GameObject& plant, GridPosition cell);
    void PutDown(GridPosition cell);
    void FindPlantId(const engine::GameObject& plant);
    void CreateDragObjects();
    void CleanupDragObjects();
    void CancelMovingPlant();
    void FollowWithCarriedPlant(const engine::Vector3& worldPoint);
    bool CanTake(GridPosition cell) const;
    void ResetPlantShooterState(GridPosition cell);

    engine::Handle<engine::Button> button_;
    engine::Handle<engine::GameObject> gloveCursor_;
    bool isGloveActive_ = false;
    engine::Handle<engine::SpriteRenderer> cursorRenderer_;
    engine::Handle<engine::GameObject> currentSelectedPlant_;
    GridPosition originalGridPosition_{0, 0};
    bool isDragging_ = false;
    std::string currentPlantId_;
    engine::Handle<engine::GameObject> currentDragObject_;
    engine::Handle<engine::GameObject> gridPreviewObject_;
    engine::Handle<engine::SpriteRenderer> gridPreviewRenderer_;
    GridPosition lastGridPosition_{-1, -1};
    bool isButtonEnabled_ = false;
};

}  // namespace lawnkeep
