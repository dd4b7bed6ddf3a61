#pragma once

namespace engine {

// Teaches the asset store to read PNG files as textures and as whole-image sprites (pivot in
// the centre, 100 pixels a unit). Call once at start-up; again is harmless.
void RegisterRenderAssets();

}  // namespace engine
