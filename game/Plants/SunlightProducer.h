#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"
#include "game/Shared/RoomyList.h"

namespace lawnkeep {

class SunlightGenerator;

// A plant that makes sun: every sunGenerationInterval seconds it asks the sky sun generator for
// a token just above itself and throws it in a short arc to one side. The token's own behaviour
// is off during the arc, so it neither falls, counts down nor answers taps until it lands.
class SunlightProducer : public engine::ComponentOf<SunlightProducer, engine::Behaviour> {
public:
    // Raised on the plant's animator, when its controller has it, as each sun is made.
    static constexpr const char* PRODUCE_TRIGGER = "Produce";
    static constexpr float MIN_INTERVAL = 0.1f;

    // Sun generation settings.
    float sunGenerationInterval = 20.0f;
    engine::Vector3 sunSpawnOffset{0.0f, 0.5f, 0.0f};
    bool startWithRandomDelay = true;
    // Sun animation settings.
    float arcHeight = 1.5f;  // control point above the midpoint of start and end
    float horizontalOffsetMax = 0.8f;
    float animationDuration = 0.8f;
    float heightPeakTime = 0.4f;  // fraction of the duration at which the arc reaches its middle

    void Activate() { isActive_ = true; }
    // The timer keeps its value and resumes from it on Activate.
    void Deactivate() { isActive_ = false; }
    void SetGenerationInterval(float interval);

    float GenerationTimer() const { return sunGenerationTimer_; }
    // Tokens still in their arc.
    size_t ActiveSunlightCount() const { return activeSunlights_->size(); }

    static void Reflect();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void GenerateSunlight();
    // The point of the arc at normalised time s (0..1): the time warp, then the Bezier curve.
    engine::Vector3 ArcPoint(const engine::Vector3& start, const engine::Vector3& control,
                             const engine::Vector3& end, float s) const;
    engine::Routine AnimateSunlight(engine::Handle<engine::GameObject> token,
                                    engine::Vector3 launch);
    void Forget(const engine::GameObject* token);

    float sunGenerationTimer_ = 0.0f;
    engine::Handle<SunlightGenerator> sunlightGenerator_;
    bool isActive_ = true;
    // A token's arc is short against the interval: seldom more than one is in the air.
    RoomyList<engine::Handle<engine::GameObject>, 2> activeSunlights_;
};

}  // namespace lawnkeep
