/*
 * Draws a sprite or a flat colour as a single quad, cut to a band or shaped by a generated pie
 * texture. Draw sends a filled radial image to DrawRadial and everything else to DrawBand, and
 * both finish in AddQuad. The radial path copies the sprite's pixels into a cached texture that is
 * reused until the sprite, fill step, origin or direction differs. Drawing reads sprite_ alone;
 * ownedSprite_ just holds a share in a run-time sprite.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The fill is rounded to 1/256 of a turn, so smaller movements can reuse the cached pie.
constexpr int kRadialSteps = 256;
constexpr int kFlatMaskSize = 64;
// Bounds the per-pixel loop in RadialMask, however large the sprite is.
constexpr int kMaxMaskSize = 256;

// Angle of the origin direction, counter-clockwise from +x.
float OriginAngle(Image::FillOrigin origin) {
    switch (origin) {
        case Image::FillOrigin::Bottom:
            return -Mathf::PI * 0.5f;
        case Image::FillOrigin::Right:
            return 0.0f;
        case Image::FillOrigin::Top:
            return Mathf::PI * 0.5f;
        case Image::FillOrigin::Left:
            return Mathf::PI;
    }
    return 0.0f;
}

}  // namespace

void Image::SetSprite(const Sprite* sprite) {
    sprite_ = sprite;
    ownedSprite_.reset();
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // The raw pointer is taken before the move, which leaves the parameter empty.
    sprite_ = sprite.get();
    ownedSprite_ = std::move(sprite);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::Draw(const UiDrawState& state, DrawList& out) const {
    if (type_ == Type::Filled && fillMethod_ == FillMethod::Radial360) {
        DrawRadial(state, out);
    } else {
        DrawBand(state, out);
    }
}

void Image::DrawBand(const UiDrawState& state, DrawList& out) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) {
        return;
    }
    Rect local = rt->rect();
    const Texture* texture = sprite_ != nullptr ? sprite_->texture() : nullptr;
    Rect source = sprite_ != nullptr ? sprite_->rect() : Rect();
    if (type_ == Type::Filled) {
        if (fillAmount_ <= 0.0f) {
            return;
        }
        const float f = fillAmount_;
        if (fillMethod_ == FillMethod::Horizontal) {
            // Any origin other than Right fills from the left, including the default Bottom.
            bool fromRight = fillOrigin_ == FillOrigin::Right;
            // The quad and its source lose the same share, so the picture is uncovered rather than
            // squeezed. A width of 200 at fill 0.25 from the right skips 150 and draws the last
            // 50.
            float cut = local.width * (1.0f - f);
            float sourceCut = source.width * (1.0f - f);
            local = {fromRight ? local.x + cut : local.x, local.y, local.width * f, local.height};
            source = {fromRight ? source.x + sourceCut : source.x, source.y, source.width * f,
                      source.height};
        } else {
            bool fromTop = fillOrigin_ == FillOrigin::Top;
            float cut = local.height * (1.0f - f);
            float sourceCut = source.height * (1.0f - f);
            local = {local.x, fromTop ? local.y + cut : local.y, local.width, local.height * f};
            source = {source.x, fromTop ? source.y + sourceCut : source.y, source.width,
                      source.height * f};
        }
    }
    AddQuad(texture, source, local, DrawColor(state), state, out);
}

void Image::DrawRadial(const UiDrawState& state, DrawList& out) const {
    const RectTransform* rt = rectTransform();
    const Texture* mask = fillAmount_ > 0.0f ? RadialMask() : nullptr;
    if (rt == nullptr || mask == nullptr) {
        return;
    }
    AddQuad(mask,
            Rect(0.0f, 0.0f, static_cast<float>(mask->width()), static_cast<float>(mask->height())),
            rt->rect(), DrawColor(state), state, out);
}

// The sprite's pixels (or white) where the pie covers them, clear elsewhere.
const Texture* Image::RadialMask() const {
    // A fill of 0.5 is step 128. A fill under 1/512 rounds to step 0, for which no pixel is
    // covered.
    const int step = static_cast<int>(std::lround(fillAmount_ * kRadialSteps));
    // Colour, tint and alpha are left out of the key because they are applied when the quad is
    // drawn, so changing them keeps the texture.
    if (radial_.texture && radial_.sprite == sprite_ && radial_.step == step &&
        radial_.origin == fillOrigin_ && radial_.clockwise == fillClockwise_) {
        return radial_.texture.get();
    }
    const Texture* source = sprite_ != nullptr ? sprite_->texture() : nullptr;
    Rect area = sprite_ != nullptr ? sprite_->rect() : Rect();
    int width = source != nullptr ? std::clamp(static_cast<int>(area.width), 1, kMaxMaskSize)
                                  : kFlatMaskSize;
    int height = source != nullptr ? std::clamp(static_cast<int>(area.height), 1, kMaxMaskSize)
                                   : kFlatMaskSize;
    auto texture = Texture::Create(width, height);
    const float fill = static_cast<float>(step) / kRadialSteps;
    const float start = OriginAngle(fillOrigin_);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel centres as a fraction of each side, from -0.5 to 0.5, so on a rectangle that
            // is not square the pie's angles stretch with it.
            float dx = (x + 0.5f) / width - 0.5f;
            float dy = (y + 0.5f) / height - 0.5f;
            // The share of a turn from the origin to this pixel. With origin Top, a pixel straight
            // to the right gives -0.25: clockwise flips it to 0.25, while counter-clockwise wraps
            // it to 0.75.
            float turn = (std::atan2(dy, dx) - start) / (2.0f * Mathf::PI);
            if (fillClockwise_) {
                turn = -turn;
            }
            turn -= std::floor(turn);
            // A full pie skips the test, since rounding in the wrap can yield exactly 1 and would
            // leave a hole.
            if (turn >= fill && fill < 1.0f) {
                continue;
            }
            Color c = Color::white();
            if (source != nullptr) {
                // Takes the nearest sprite pixel. A 512-wide sprite in a 256-wide mask steps by 2,
                // starting at offset 1.
                int sx = static_cast<int>(area.x + (x + 0.5f) * area.width / width);
                int sy = static_cast<int>(area.y + (y + 0.5f) * area.height / height);
                c = source->GetPixel(sx, sy);
            }
            texture->SetPixel(x, y, c);
        }
    }
    texture->Apply();
    radial_ = {std::move(texture), sprite_, step, fillOrigin_, fillClockwise_};
    return radial_.texture.get();
}

}  // namespace engine
