#pragma once

namespace lawnkeep {

// Teaches the asset store every kind of asset and component the content uses (each engine
// module's and the game's), and routes animation sprite keys to sprite renderers. Call once
// before any content is read; again is harmless. A run that draws (`drawing`) decodes its
// pictures as they load and keeps its sounds; one that does not never decodes the pictures and
// keeps only the sounds' lengths. A content check (`checking`)
// decodes every picture as it loads and lets the SVG art of a source folder stand in for the
// PNG pictures the build makes of it.
void RegisterContentTypes(bool checking = false, bool drawing = false);

}  // namespace lawnkeep
