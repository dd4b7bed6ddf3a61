#pragma once

#include "engine/core/Behaviour.h"

namespace lawnkeep {

// Marks a bullet an absorber holds; it is switched off when the bullet is let go.
class BulletAbsorbed : public engine::ComponentOf<BulletAbsorbed, engine::Behaviour> {
public:
    static void Reflect();
};

}  // namespace lawnkeep
