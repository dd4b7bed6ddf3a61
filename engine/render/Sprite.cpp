/*
 * Builds sprites whose rectangle is fitted to their texture on construction. Load and Create end
 * in the shared-pointer constructor, which delegates to the raw-pointer one and then takes
 * ownership.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {
namespace {

// A rectangle inside the texture, at least one pixel wide and high.
Rect ClampToTexture(const Texture* texture, Rect rect) {
    // With no texture there are no bounds to fit, so the rectangle stays as given.
    if (texture == nullptr) {
        return rect;
    }
    float w = static_cast<float>(texture->width());
    float h = static_cast<float>(texture->height());
    // The corner is fitted first, since the room left depends on it: on a 64-wide texture, x 60
    // and width 10 give width 4.
    float x = std::clamp(rect.x, 0.0f, w - 1.0f);
    float y = std::clamp(rect.y, 0.0f, h - 1.0f);
    return {x, y, std::clamp(rect.width, 1.0f, w - x), std::clamp(rect.height, 1.0f, h - y)};
}

}  // namespace

// A scale of zero, below zero or NaN falls back to the default, so size() never divides by zero.
Sprite::Sprite(const Texture* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(texture),
      rect_(ClampToTexture(texture, rect)),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : kDefaultPixelsPerUnit) {
    if (texture_ != nullptr) {
        name_ = texture_->name();
    }
}

Sprite::Sprite(std::shared_ptr<const Texture> texture, Rect rect, Vector2 pivot,
               float pixelsPerUnit)
    : Sprite(texture.get(), rect, pivot, pixelsPerUnit) {
    owned_ = std::move(texture);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, Rect rect,
                                       Vector2 pivot, float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& filePath, float pixelsPerUnit) {
    std::shared_ptr<const Texture> texture = Texture::Load(filePath);
    if (!texture) {
        return nullptr;
    }
    // Measured before the move below empties the pointer.
    Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
               static_cast<float>(texture->height())};
    return Create(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace engine
