#pragma once

#include "engine/core/Behaviour.h"

namespace lawnkeep {

// Marks a bullet an absorber holds; it goes when the bullet is let go.
class BulletAbsorbed : public engine::ComponentOf<BulletAbsorbed, engine::Behaviour> {
public:
    static void Reflect();
};

}  // namespace lawnkeep
