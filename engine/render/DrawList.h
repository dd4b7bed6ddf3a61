#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

enum class BlendMode { Alpha, Additive };

// One textured (or, without a texture, solid) quad in screen points.
struct DrawCommand {
    const Texture* texture = nullptr;
    Rect source;         // texture pixels, origin bottom-left; ignored without a texture
    Rect dest;           // screen points, origin bottom-left, before rotation
    Vector2 pivot;       // rotation centre, in points from dest's bottom-left corner
    float angle = 0.0f;  // degrees, counter-clockwise
    bool flipX = false;
    bool flipY = false;
    Color color;
    BlendMode blend = BlendMode::Alpha;
    // Draws the texture's shape only (white where it is opaque), for tinted passes such as glow.
    bool silhouette = false;
};

// What one frame draws, back to front: the world's renderers, then overlays (UI).
class DrawList {
public:
    void Clear() { commands_.clear(); }
    void Add(const DrawCommand& command) { commands_.push_back(command); }
    const std::vector<DrawCommand>& commands() const { return commands_; }

private:
    std::vector<DrawCommand> commands_;
};

}  // namespace engine
