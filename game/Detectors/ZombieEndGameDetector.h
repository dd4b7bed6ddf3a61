#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"

namespace lawnkeep {

// Watches a box at the house line: the first zombie found in it loses the level. It stops game
// time and ends the game as a defeat, once, until ResetTrigger.
class ZombieEndGameDetector : public engine::ComponentOf<ZombieEndGameDetector, engine::Behaviour> {
public:
    // Authored settings.
    engine::Vector2 detectorSize{0.5f, 5.0f};    // width and height of the box
    engine::Vector2 detectorOffset{0.0f, 0.0f};  // box centre from the detector's position
    engine::LayerMask zombieLayer;               // empty means "Zombie"
    float detectionInterval = 0.2f;              // seconds of game time between box checks
    bool useTrigger = false;                     // trigger contacts instead of box checks

    // Lets a later breach end the game again.
    void ResetTrigger() { gameEndTriggered_ = false; }
    bool IsGameEndTriggered() const { return gameEndTriggered_; }

    void OnTriggerEnter2D(engine::Collider2D* other) override;

    static void Reflect();

protected:
    void Awake() override;
    void Update() override;

private:
    void CheckForZombies();
    void TriggerGameOver();

    float lastDetectionTime_ = 0.0f;
    bool gameEndTriggered_ = false;
};

}  // namespace lawnkeep
