#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"

namespace lawnkeep {

// Makes every sun token of the game from one pooled template: a sky drop from just above the
// view every generationInterval seconds of game time while generating, and single tokens on
// request (the first drops of a level, the sun of sun plants). Lives in the level scene.
class SunlightGenerator : public engine::ComponentOf<SunlightGenerator, engine::Behaviour> {
public:
    // Sun generation settings.
    engine::GameObject* sunlightPrefab = nullptr;  // the token template; also its pool's key
    float generationInterval = 10.0f;              // seconds between two sky drops
    bool generateRandomly = true;                  // whether sky drops happen at all
    // Object pool settings.
    int32_t initialPoolSize = 10;
    int32_t maxPoolSize = 50;
    int32_t expandSize = 5;
    // The sun counter, handed to every token made here.
    engine::Handle<engine::Transform> sunlightCollectionPoint;
    engine::Handle<engine::Camera> mainCamera;

    // Sky drops from now on, the first one a full interval away.
    void StartGenerator();
    void StopGenerator();
    bool IsGenerating() const { return isGenerating_; }

    // One token at the position, pulled inside the middle 80 % of the view when it lies outside;
    // taken from the pool when it has one. Null when there is no template.
    [[nodiscard]] engine::GameObject* GenerateSingleSunlight(const engine::Vector3& position,
                                                             bool shouldFall);
    // The same, but always a newly made token that joins the pool when it is given back.
    // Sets aside never-used tokens for the plants that produce sun, which always take a new one.
    void ReserveNewTokens(int32_t count);
    [[nodiscard]] engine::GameObject* GenerateSingleSunlightWithoutRecycling(
        const engine::Vector3& position, bool shouldFall);
    void SetCollectionPoint(engine::Transform* point) { sunlightCollectionPoint = point; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine RegisterChoosePlantsEvent();
    void OnChoosePlantsFinished();
    bool IsInLevelSelectionMenu() const;
    void GenerateRandomSunlight();
    engine::Vector3 ClampToView(const engine::Vector3& position) const;
    // A token from the pool service (recycled or newly made) or, without one, a fresh clone.
    engine::GameObject* TakeToken(const engine::Vector3& position, bool recycle);
    void SetUpToken(engine::GameObject& token, const engine::Vector3& position,
                    bool shouldFall) const;

    float timer_ = 0.0f;  // since the last sky drop
    bool isGenerating_ = false;
};

}  // namespace lawnkeep
