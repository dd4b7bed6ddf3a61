#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/Shared/GridPosition.h"

namespace lawnkeep {

class BasePlant;

// Makes its plant copy itself: every cloningInterval seconds it puts cloningAmount fresh plants
// of its own kind on free cells next to it (or two or three cells away when the neighbours are
// taken), up to maxClones over its life. A copy that is a cloner too clones a little slower.
class PlantCloner : public engine::ComponentOf<PlantCloner, engine::Behaviour> {
public:
    // Cloning settings.
    float cloningInterval = 20.0f;
    int32_t cloningAmount = 1;  // 1 .. 3
    int32_t maxClones = 4;      // 0 = no limit
    // Advanced settings.
    engine::GameObject* cloneEffectPrefab = nullptr;  // optional, left in the scene
    int32_t maxAttempts = 8;                          // random tries two or three cells away

    // One cycle now; the next comes after about an interval, give or take two seconds.
    void ForceCreateClone();
    void ResetTimer() { timer_ = cloningInterval; }

    float timer() const { return timer_; }
    int32_t clonesCreated() const { return clonesCreated_; }
    const std::string& plantId() const { return plantId_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool ReachedLimit() const { return maxClones > 0 && clonesCreated_ >= maxClones; }
    void FindPlantId();
    void RunCloningCycle();
    GridPosition FindTargetCell(GridPosition home) const;
    void CopyPlantOnto(GridPosition cell) const;
    void PlayCloneEffect() const;

    float timer_ = 0.0f;
    engine::Handle<BasePlant> basePlant_;
    int32_t clonesCreated_ = 0;
    std::string plantId_;
};

}  // namespace lawnkeep
