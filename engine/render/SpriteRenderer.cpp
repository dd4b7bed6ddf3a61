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
// The edge glow: "_EdgeGlow" 8 with "_EdgeThreshold" 0.5 rims the shape 2.4 points wide.
constexpr float kEdgePointsPerGlow = 0.6f;
constexpr int kEdgeDirections = 8;

float GlowStrength(const Material& material) {
    return material.GetFloat("_GlowIntensity") * kGlowPerIntensity *
           material.GetColor("_GlowColor").a;
}

// A rim of the glow colour just outside the shape: its silhouette shifted all round, drawn
// before the sprite so the sprite covers all of it but the rim. Nothing at intensity 0.
void AddEdgeGlow(const Material& material, DrawCommand command, DrawList& out) {
    const Color glow = material.GetColor("_GlowColor");
    const float width = material.GetFloat("_EdgeGlow") *
                        (1.0f - std::clamp(material.GetFloat("_EdgeThreshold"), 0.0f, 1.0f)) *
                        kEdgePointsPerGlow;
    const float alpha = std::min(GlowStrength(material), 1.0f) * command.color.a;
    if (width <= 0.0f || alpha <= 0.0f) {
        return;
    }
    command.silhouette = true;
    command.color = {glow.r, glow.g, glow.b, alpha};
    const Rect at = command.dest;
    for (int i = 0; i < kEdgeDirections; ++i) {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kEdgeDirections;
        command.dest = {at.x + width * std::cos(angle), at.y + width * std::sin(angle), at.width,
                        at.height};
        out.Add(command);
    }
}

void AddGlowPasses(const Material& material, DrawCommand command, DrawList& out) {
    Color glow = material.GetColor("_GlowColor");
    float strength = GlowStrength(material);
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
    const bool glows = material_->shader()->kind() == ShaderKind::Glow;
    if (glows) {
        AddEdgeGlow(*material_, command, out);
    }
    out.Add(command);
    if (glows) {
        AddGlowPasses(*material_, command, out);
    }
}

}  // namespace engine
