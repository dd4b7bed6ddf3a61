#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace engine {
namespace {

// Glow intensity 4 adds the full glow colour once; higher values add it again, up to 4 times.
constexpr float kGlowPerIntensity = 0.25f;
constexpr int kMaxGlowPasses = 4;

void AddGlowPasses(const Material& material, DrawCommand command, DrawList& out) {
    Color glow = material.GetColor("_GlowColor");
    float strength = material.GetFloat("_GlowIntensity") * kGlowPerIntensity * glow.a;
    command.blend = BlendMode::Additive;
    command.silhouette = true;
    for (int pass = 0; pass < kMaxGlowPasses && strength > 0.0f; ++pass) {
        float amount = std::min(strength, 1.0f);
        // The sprite's shape carries the glow colour, whatever the sprite's own colours.
        command.color = {glow.r * amount, glow.g * amount, glow.b * amount, command.color.a};
        out.Add(command);
        strength -= 1.0f;
    }
}

}  // namespace

void SpriteRenderer::SetSprite(const Sprite* sprite) {
    sprite_ = sprite;
    ownedSprite_.reset();
}

void SpriteRenderer::SetSprite(std::shared_ptr<const Sprite> sprite) {
    sprite_ = sprite.get();
    ownedSprite_ = std::move(sprite);
}

void SpriteRenderer::SetMaterial(std::shared_ptr<Material> material) {
    material_ = material ? std::move(material) : Material::DefaultSprite();
}

void SpriteRenderer::Draw(const Camera& camera, DrawList& out) const {
    if (sprite_ == nullptr || sprite_->texture() == nullptr) {
        return;
    }
    const Transform* t = transform();
    Vector3 scale = t->lossyScale();
    Rect view = camera.pixelRect();
    float pointsPerUnit = view.height / (2.0f * camera.orthographicSize());
    Vector2 size = sprite_->size();
    float width = size.x * std::fabs(scale.x) * pointsPerUnit;
    float height = size.y * std::fabs(scale.y) * pointsPerUnit;
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    bool flipX = flipX_ != (scale.x < 0.0f);
    bool flipY = flipY_ != (scale.y < 0.0f);
    Vector2 pivot = sprite_->pivot();
    Vector2 pivotPoints{(flipX ? 1.0f - pivot.x : pivot.x) * width,
                        (flipY ? 1.0f - pivot.y : pivot.y) * height};
    Vector3 anchor = camera.WorldToScreenPoint(t->position());

    DrawCommand command;
    command.texture = sprite_->texture();
    command.source = sprite_->rect();
    command.dest = {anchor.x - pivotPoints.x, anchor.y - pivotPoints.y, width, height};
    command.pivot = pivotPoints;
    command.angle = t->rotation();
    command.flipX = flipX;
    command.flipY = flipY;
    command.color = color_ * material_->color();

    // Anything within the quad's diagonal of the view may show once rotated.
    float reach = std::sqrt(width * width + height * height);
    Rect bounds{anchor.x - reach, anchor.y - reach, 2.0f * reach, 2.0f * reach};
    if (!bounds.Overlaps(view)) {
        return;
    }
    out.Add(command);
    if (material_->shader()->kind() == ShaderKind::Glow) {
        AddGlowPasses(*material_, command, out);
    }
}

}  // namespace engine
