#pragma once

namespace lawnkeep {

// Registers the fields of every game component and data asset with the engine's reflection,
// so templates, scenes and data assets can set them. Call once at start-up; again is harmless.
void RegisterGameTypes();

}  // namespace lawnkeep
