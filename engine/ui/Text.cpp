#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Wider than any screen: the wrap width only needs to stay an int.
constexpr int kMaxWrapPixels = 1 << 16;

// Screen pixels of a length in canvas units, within [1, limit] before the conversion: a float
// beyond int's range has no int value.
int Pixels(float length, float scale, int limit) {
    const float pixels = std::clamp(length * scale, 1.0f, static_cast<float>(limit));
    return std::isnan(pixels) ? 1 : static_cast<int>(std::lround(pixels));
}

}  // namespace

void Text::SetFontSize(int size) {
    fontSize_ = std::clamp(size, 1, kMaxFontSize);
}

void Text::Draw(const UiDrawState& state, DrawList& out) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || text_.empty()) {
        return;
    }
    const float scale = std::fabs(transform()->lossyScale().y);
    const float scaleX = std::fabs(transform()->lossyScale().x);
    if (scale < 1e-6f || scaleX < 1e-6f) {
        return;
    }
    const Rect box = rt->rect();
    const int pixelSize = Pixels(static_cast<float>(fontSize_), scale, kMaxFontSize);
    const int wrapWidth = wrap_ ? Pixels(box.width, scaleX, kMaxWrapPixels) : 0;
    const Texture* image = TextRenderer::Render(text_, pixelSize, fontStyle_, wrapWidth);
    if (image == nullptr) {
        return;
    }
    const float width = image->width() / scaleX;
    const float height = image->height() / scale;
    const int column = static_cast<int>(alignment_) % 3;
    const int row = static_cast<int>(alignment_) / 3;
    float x = box.x + (box.width - width) * 0.5f * static_cast<float>(column);
    float y = box.yMax() - height - (box.height - height) * 0.5f * static_cast<float>(row);
    Rect source(0.0f, 0.0f, static_cast<float>(image->width()),
                static_cast<float>(image->height()));
    AddQuad(image, source, {x, y, width, height}, DrawColor(state), state, out);
}

}  // namespace engine
