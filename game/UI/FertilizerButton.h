#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/Shared/GridPosition.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The HUD's fertilizer: once armed, a press on a planted cell puts a fresh plant of the same
// kind on the first free cell above, right, below or left of it, free of sun, and then the
// button_ cools down. Usable from the start.
class FertilizerButton : public engine::ComponentOf<FertilizerButton, engine::Behaviour>,
                         public Singleton<FertilizerButton, SingletonLifetime::SceneOnly> {
public:
    // Authored settings.
    float cooldownTime = 25.0f;
    engine::Handle<engine::Image> cooldownMask;  // fill 1 = cooldown just started, 0 = ready

    // Ignored while cooling down.
    void ToggleFertilizerMode();
    void CancelFertilizerMode();
    // Once; later calls do nothing.
    void EnableButton();

    bool IsFertilizerActive() const { return isFertilizerActive_; }
    bool IsOnCooldown() const { return isOnCooldown_; }
    float CurrentCooldown() const { return currentCooldown_; }
    engine::GameObject* Cursor() const { return fertilizerCursor_.Get(); }
    // Where a copy of the plant on `cell` would go: the first free cell above, right, below or
    // left of it on the lawn; none when all are taken or there is no lawn.
    static std::optional<GridPosition> FindAdjacentEmptyCell(GridPosition cell);

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateFertilizerCursor();
    void ActivateFertilizer();
    void DeactivateFertilizer();
    void RunCooldown();
    void TryDuplicatePlant(const engine::Vector3& worldPoint);
    static std::optional<std::string> FindPlantId(const engine::GameObject* plant);
    static void DuplicatePlantToPosition(const std::string& plantId, GridPosition cell);
    void StartCooldown();

    engine::Handle<engine::Button> button_;
    engine::Handle<engine::GameObject> fertilizerCursor_;
    bool isFertilizerActive_ = false;
    engine::Handle<engine::SpriteRenderer> cursorRenderer_;
    bool isButtonEnabled_ = false;
    float currentCooldown_ = 0.0f;
    bool isOnCooldown_ = false;
};

}  // namespace lawnkeep
