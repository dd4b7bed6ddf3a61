#pragma once

#include "engine/render/Texture.h"

namespace engine {

// Teaches the asset store to read PNG files as textures and as whole-image sprites (pivot in
// the centre, 100 pixels a unit). Call once at start-up; again is harmless. Pictures are decoded
// when first drawn, unless `pictures` says at load: a window decodes them during start-up, not
// in the middle of play. A content check (`checking`) decodes each as it loads, so a broken
// one is reported, and lets an SVG picture stand in for the PNG the build rasterises from it
// ("art/x.svg" for "art/x.png"), so that a source folder can be checked before it is built.
void RegisterRenderAssets(bool checking = false, Decode pictures = Decode::OnFirstUse);

}  // namespace engine
