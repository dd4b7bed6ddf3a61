#pragma once

namespace engine {

// Registers the colliders' and rigid bodies' fields, so templates and scenes can carry them.
// The app calls it once at start-up; calling it again is harmless.
void RegisterPhysicsTypes();

}  // namespace engine
