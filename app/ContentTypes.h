#pragma once

namespace lawnkeep {

// Teaches the asset store every kind of asset and component the content uses (each engine
// module's and the game's), and routes animation sprite keys to sprite renderers. Call once
// before any content is read; again is harmless.
void RegisterContentTypes();

}  // namespace lawnkeep
