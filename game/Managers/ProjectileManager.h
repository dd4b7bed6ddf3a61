#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/Shared/Singleton.h"
#include "game/Shared/TemplateCatalogue.h"

namespace lawnkeep {

// The bullet catalogue: every template of "Prefabs/Projectiles" under its name in lower case,
// so kinds match whatever their case; one pool per kind, keyed by the template's own name; and
// firing. Loaded once on creation; lives for the whole run.
class ProjectileManager : public engine::ComponentOf<ProjectileManager, engine::Behaviour>,
                          public Singleton<ProjectileManager> {
public:
    static constexpr const char* PROJECTILES_PATH = "Prefabs/Projectiles";

    using Catalogue = TemplateCatalogue;

    bool debugMode = false;

    // A bullet of the kind flying from the position along the rotation (degrees about z), or
    // null when it could not be fired (a warning or the pool service says why).
    engine::GameObject* FireProjectile(std::string_view projectileType,
                                       const engine::Vector3& position, float rotation);

    const Catalogue& projectilePrefabs() const { return projectilePrefabs_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LoadProjectilePrefabs();
    engine::Routine WaitForObjectPoolManager();
    void WarmUpPools();

    Catalogue projectilePrefabs_;
    // The lower-case kind of the last shot, kept so that firing allocates nothing.
    std::string keyScratch_;
};

}  // namespace lawnkeep
