/*
 * Registers the absorbed-bullet marker with the engine's reflection under its class name.
 */
#include "game/Projectiles/BulletAbsorbed.h"

#include "engine/data/Reflect.h"

namespace lawnkeep {

void BulletAbsorbed::Reflect() {
    engine::Reflect<BulletAbsorbed>("BulletAbsorbed");
}

}  // namespace lawnkeep
