#pragma once

#include <memory>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

// A rectangle of a texture with a pivot and a scale from pixels to world units. The rectangle is
// in texture pixels with the origin at the bottom-left; the pivot is normalised within it
// ((0.5, 0.5) is the centre).
class Sprite {
public:
    // The scale the game's art is drawn at.
    static constexpr float kDefaultPixelsPerUnit = 128.0f;

    // The texture must outlive the sprite (assets live as long as their store).
    Sprite(const Texture* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = kDefaultPixelsPerUnit);
    // Keeps a run-time texture alive for as long as the sprite exists.
    Sprite(std::shared_ptr<const Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = kDefaultPixelsPerUnit);

    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);
    // The whole image of a file; null with a logged error when it cannot be read.
    static std::shared_ptr<Sprite> Load(const std::string& filePath,
                                        float pixelsPerUnit = kDefaultPixelsPerUnit);

    const Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units at scale 1.
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::shared_ptr<const Texture> owned_;
    const Texture* texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    std::string name_;
};

}  // namespace engine
