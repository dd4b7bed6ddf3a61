#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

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
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
    const int wrapWidth =
        wrap_ ? std::max(1, static_cast<int>(std::lround(box.width * scaleX))) : 0;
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
