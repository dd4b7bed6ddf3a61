/*
 * Ends the level as a defeat when a collider on the zombie layer is found at this object.
 * useTrigger picks one of two sources, timed box checks in Update or the engine's contact
 * callback, and both lead to TriggerGameOver. That method latches gameEndTriggered_, so further
 * finds do nothing until the latch is reset.
 */
#include "game/Detectors/ZombieEndGameDetector.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/GameManager.h"

namespace lawnkeep {

using engine::Log;
using engine::Time;

void ZombieEndGameDetector::Awake() {
    if (zombieLayer.value == 0) {
        zombieLayer = engine::LayerMask::GetMask({"Zombie"});
    }
}

void ZombieEndGameDetector::Update() {
    if (gameEndTriggered_ || useTrigger) {
        return;
    }
    // Game time: a paused or breached game (time scale 0) checks nothing.
    if (Time::time() - lastDetectionTime_ >= detectionInterval) {
        lastDetectionTime_ = Time::time();
        CheckForZombies();
    }
}

void ZombieEndGameDetector::CheckForZombies() {
    const engine::Vector3 position = transform()->position();
    // The offset is added along the world axes and the box is queried at angle 0, so turning the
    // detector does not turn its box.
    const engine::Vector2 center{position.x + detectorOffset.x, position.y + detectorOffset.y};
    // Dead zombies have their collider switched off, so only walking ones are found.
    if (engine::Physics2D::OverlapBox(center, detectorSize, 0.0f, zombieLayer) != nullptr) {
        TriggerGameOver();
    }
}

void ZombieEndGameDetector::OnTriggerEnter2D(engine::Collider2D* other) {
    if (useTrigger && other != nullptr && zombieLayer.Contains(other->gameObject()->layer())) {
        TriggerGameOver();
    }
}

void ZombieEndGameDetector::TriggerGameOver() {
    if (gameEndTriggered_) {
        return;
    }
    // Latched before EndGame runs, so nothing that call sets off can enter here a second time.
    gameEndTriggered_ = true;
    Log::Info("僵尸已入侵，游戏结束！");
    // Time stops before the look-up, so the game freezes even when no GameManager exists.
    Time::SetTimeScale(0.0f);
    if (GameManager* game = GameManager::Instance()) {
        game->EndGame(false);
    } else {
        Log::Error("GameManager实例不可用，无法触发游戏结束逻辑");
    }
}

void ZombieEndGameDetector::Reflect() {
    engine::Reflect<ZombieEndGameDetector>("ZombieEndGameDetector")
        .Field("detectorSize", &ZombieEndGameDetector::detectorSize)
        .Field("detectorOffset", &ZombieEndGameDetector::detectorOffset)
        .Field("zombieLayer", &ZombieEndGameDetector::zombieLayer)
        .Field("detectionInterval", &ZombieEndGameDetector::detectionInterval)
        .Field("useTrigger", &ZombieEndGameDetector::useTrigger);
}

}  // namespace lawnkeep
