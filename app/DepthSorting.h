#pragma once

#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace lawnkeep {

// Draws characters nearer the bottom of the screen in front of those above them, each one's
// parts kept together. A character is an animated object with the sprite renderers under it;
// its parts keep their authored order (0 to 9) within it, and the object's position decides
// where the whole group goes within its sorting layer: lower rows in front, and within a row
// the one further left. Stands in for a sorting group in the renderer.
class DepthSorting {
public:
    static constexpr int kPartsPerCharacter = 10;

    // Adds the per-frame pass to the frame loop; once per run.
    static void Install();
    // The pass itself: every active character's renderers get their place.
    static void SortAll();
    // The sorting order of a part with authored order `part` on a character at (x, y).
    static int OrderAt(float x, float y, int part);

private:
    static std::vector<engine::SpriteRenderer*>& Scratch();
};

}  // namespace lawnkeep
