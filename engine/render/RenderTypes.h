#pragma once

namespace engine {

// Registers the fields templates and scenes set on SpriteRenderer, SortingGroup, Camera and
// ParticleSystem, and the SortingLayers data asset.
// Call once at start-up; again is harmless.
void RegisterRenderTypes();

}  // namespace engine
