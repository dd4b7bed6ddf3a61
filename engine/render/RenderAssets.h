#pragma once

namespace engine {

// Teaches the asset store to read PNG files as textures and as whole-image sprites (pivot in
// the centre, 100 pixels a unit). Call once at start-up; again is harmless. With `svgSources`
// an SVG picture stands in for the PNG the build rasterises from it ("art/x.svg" for
// "art/x.png"), so that a source folder can be checked before it is built.
void RegisterRenderAssets(bool svgSources = false);

}  // namespace engine
