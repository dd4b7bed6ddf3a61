#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite at its object's position, rotation and scale, tinted by a colour, through a
// material (the default sprite material unless one is set).
class SpriteRenderer final : public ComponentOf<SpriteRenderer, Renderer> {
public:
    const Sprite* sprite() const { return sprite_; }
    // An asset sprite: the store keeps it alive.
    void SetSprite(const Sprite* sprite);
    // A run-time sprite: the renderer shares in keeping it alive.
    void SetSprite(std::shared_ptr<const Sprite> sprite);

    Color color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool flip) { flipY_ = flip; }

    const std::shared_ptr<Material>& material() const { return material_; }
    // Null puts the default sprite material back.
    void SetMaterial(std::shared_ptr<Material> material);

    void Draw(const Camera& camera, DrawList& out) const override;

protected:
    bool JoinsSortingGroup() const override { return true; }

private:
    const Sprite* sprite_ = nullptr;
    std::shared_ptr<const Sprite> ownedSprite_;
    Color color_;
    bool flipX_ = false;
    bool flipY_ = false;
    std::shared_ptr<Material> material_ = Material::DefaultSprite();
};

}  // namespace engine
