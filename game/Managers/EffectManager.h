#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/render/ParticleSystem.h"
#include "game/Shared/Singleton.h"
#include "game/Shared/TemplateCatalogue.h"

namespace lawnkeep {

class LevelConfigSO;
class ObjectPoolManager;

// The visual effect service: every template of "Prefabs/Effects" under its name in lower case,
// a prewarmed pool per template (keyed by the template's own name), and effects played at a
// position and given back after a time. Loaded once on creation; lives for the whole run.
class EffectManager : public engine::ComponentOf<EffectManager, engine::Behaviour>,
                      public Singleton<EffectManager> {
public:
    static constexpr const char* EFFECTS_PATH = "Prefabs/Effects";
    static constexpr int PREWARM_SIZE = 3;
    static constexpr float DEFAULT_EFFECT_TIME = 2.0f;

    using Templates = TemplateCatalogue;

    bool debugMode = false;

    // The effect playing at the position (rotation in degrees about z), or null when the name
    // has no template or no object could be had (a warning or error says why). With a parent the
    // effect follows it, keeping its world position. With autoDestroy it goes back after
    // destroyTime seconds of game time if it is still active then.
    engine::GameObject* PlayEffect(std::string_view effectName, const engine::Vector3& position,
                                   float rotation = 0.0f, engine::Transform* parent = nullptr,
                                   bool autoDestroy = true,
                                   float destroyTime = DEFAULT_EFFECT_TIME);
    engine::GameObject* PlayExplosion(const engine::Vector3& position);
    engine::GameObject* PlayGlowEffect(const engine::Vector3& position);
    engine::GameObject* PlaySmokeEffect(const engine::Vector3& position);
    // Stops and clears its particles and puts it back in its pool; one already back stays as it
    // is.
    void ReturnEffectToPool(engine::GameObject* effect);
    // Every active particle system's effect, each once.
    void ClearAllActiveEffects();

    bool HasEffect(std::string_view effectName) const;
    // Reserves every effect's pool before the level's first wave: one for each of its zombies
    // (as many as kMostPerLevel at most) besides the prewarmed ones, and a bullet's hit effect
    // twice as many as the bullets that can be in flight, since each lives on after its hit.
    void ReserveLevelPools(const LevelConfigSO& level);
    static constexpr int32_t kMostPerLevel = 40;
    // Room for `count` plays of every effect at once, for a fight bigger than any level's.
    void ReserveEveryEffect(int32_t count);
    const Templates& effectPrefabs() const { return effectPrefabs_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // A timed return kept here rather than in a routine per effect, so playing allocates nothing.
    struct PendingReturn {
        engine::Handle<engine::GameObject> effect;
        double dueTime = 0.0;
    };

    void LoadEffectPrefabs();
    engine::Routine WaitForObjectPoolManager();
    void PrewarmPools();
    void PlayParticles(engine::GameObject* effect);
    // Reserves one effect's pool; the plays it made room for.
    size_t ReserveEffect(ObjectPoolManager& pools, const std::string& key, int32_t count);
    void KeepRoomToPlay(const std::string& key, const engine::GameObject& prefab);
    void ReturnDueEffects();

    Templates effectPrefabs_;
    std::vector<PendingReturn> pendingReturns_;
    std::vector<engine::ParticleSystem*> particleScratch_;
    std::string keyScratch_;
};

}  // namespace lawnkeep
