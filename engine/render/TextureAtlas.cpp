/*
 * Decides for each draw command whether its picture can come from a shared page, and packs it
 * there on first use. Find works out the drawn scale and looks up the placement; Pack reserves a
 * slot, resamples the whole texture and hands the cell to the caller's upload function.
 * SourceOnPage then converts the command's source rectangle to page coordinates. Placements
 * remember failures as well as successes, so a refused picture is not resampled for each draw.
 */
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// A picture drawn this much larger than it was packed is packed again.
constexpr float kGrowthRepacked = 1.25f;

// Gives a texture's two forms neighbouring keys: id 7 has 14 for the picture and 15 for the
// silhouette.
uint64_t PlacementKey(uint64_t textureId, bool silhouette) {
    return textureId * 2 + (silhouette ? 1 : 0);
}

// Window pixels a texture pixel, never above 1 (a picture is never packed larger than it is);
// 0 when unknown.
float DrawnScale(const DrawCommand& command) {
    const Rect& s = command.source;
    const Rect& d = command.dest;
    if (s.width <= 0.0f || s.height <= 0.0f) {
        return 0.0f;
    }
    // The larger ratio wins, so neither direction is packed too coarsely: 200 x 100 drawn at 100 x
    // 80 gives max(0.5, 0.8) = 0.8.
    const float scale = std::max(d.width / s.width, d.height / s.height);
    if (!std::isfinite(scale) || scale <= 0.0f) {
        return 0.0f;
    }
    return std::min(1.0f, scale);
}

int PackedSide(int side, float scale) {
    // Rounds up, but the small subtraction keeps float error from adding a pixel: a product of
    // 210.00002 stays 210. A tiny picture keeps at least one pixel.
    return std::max(1, static_cast<int>(std::ceil(static_cast<float>(side) * scale - 1e-3f)));
}

// Output cell i of `outSize` covers [i, i + 1) * in / out of the input; each input cell adds the
// part of it that lies inside.
void ResampleLine(const float* in, int inSize, int inStep, float* out, int outSize, int outStep) {
    // With 3 cells in and 2 out the ratio is 1.5: output 0 covers 0 to 1.5 and takes input 0 with
    // weight 1 / 1.5 and input 1 with 0.5 / 1.5. The weights add up to 1, so brightness is kept.
    // Steps count floats, which lets one routine walk rows and columns.
    const double ratio = static_cast<double>(inSize) / outSize;
    for (int i = 0; i < outSize; ++i) {
        const double from = i * ratio;
        const double to = (i + 1) * ratio;
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int j = static_cast<int>(from); j < inSize && j < to; ++j) {
            const auto weight = static_cast<float>(
                (std::min<double>(j + 1, to) - std::max<double>(j, from)) / ratio);
            const float* p = in + static_cast<ptrdiff_t>(j) * inStep;
            for (int c = 0; c < 4; ++c) {
                sum[c] += p[c] * weight;
            }
        }
        float* q = out + static_cast<ptrdiff_t>(i) * outStep;
        std::copy(sum, sum + 4, q);
    }
}

uint8_t ToByte(float value) {
    // Rounding in the weights can leave a sum slightly above 1, hence the clamp.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

TextureAtlas::TextureAtlas(AtlasPacker packer) : packer_(std::move(packer)) {}

const AtlasEntry* TextureAtlas::Find(const DrawCommand& command, const Upload& upload) {
    const Texture& texture = *command.texture;
    if (!texture.fromFile() || texture.filterMode() != FilterMode::Bilinear) {
        return nullptr;
    }
    const float scale = DrawnScale(command);
    if (scale <= 0.0f) {
        return nullptr;
    }
    Placement& placement = placements_[PlacementKey(texture.id(), command.silhouette)];
    // Zero marks a placement just inserted by the lookup, as scale is above 0 by now. Pack stores
    // the scale even when it fails, so this branch runs once until Release or Clear.
    if (placement.scale == 0.0f) {
        placement.version = texture.version();
        placement.packed = Pack(command, scale, upload, placement);
    } else if (placement.version != texture.version()) {
        // The stored version is left as it was, so the mismatch lasts and the picture keeps to its
        // own texture.
        placement.packed = false;  // changed since it was loaded: it may change again
    } else if (placement.packed && scale > placement.scale * kGrowthRepacked) {
        // Works on a copy, so a failed attempt leaves the old entry usable. A picture packed at
        // 0.5 gets here once its scale passes 0.625.
        Placement larger = placement;
        if (Pack(command, scale, upload, larger)) {
            placement = larger;
        } else {
            placement.scale = scale;  // kept as it was; not tried again at this size
        }
    }
    return placement.packed ? &placement.entry : nullptr;
}

bool TextureAtlas::Pack(const DrawCommand& command, float scale, const Upload& upload,
                        Placement& placement) {
    const Texture& texture = *command.texture;
    placement.scale = scale;
    const int width = PackedSide(texture.width(), scale);
    const int height = PackedSide(texture.height(), scale);
    if (width > kMaxPackedSide || height > kMaxPackedSide) {
        return false;
    }
    const std::optional<AtlasSlot> slot = packer_.Place(width, height);
    if (!slot) {
        return false;
    }
    const int gutter = packer_.gutter();
    const std::vector<uint8_t> pixels =
        Resample(texture, command.silhouette, width, height, gutter);
    // The slot's position is that of the picture itself, so the cell with its gutters starts one
    // gutter further left and up.
    if (!upload(slot->page, slot->x - gutter, slot->y - gutter, width + 2 * gutter,
                height + 2 * gutter, pixels)) {
        return false;
    }
    placement.entry = {slot->page, slot->x, slot->y, width, height};
    return true;
}

Rect TextureAtlas::SourceOnPage(const DrawCommand& command, const AtlasEntry& entry) const {
    const Texture& texture = *command.texture;
    // Taken from the packed size, not the scale, because PackedSide rounds up. The source's y
    // counts from the bottom and the page's from the top: for a texture 100 high packed 50 high at
    // y = 20, a source with yMax 90 starts at 20 + 10 * 0.5 = 25.
    const float sx = static_cast<float>(entry.width) / static_cast<float>(texture.width());
    const float sy = static_cast<float>(entry.height) / static_cast<float>(texture.height());
    const Rect& s = command.source;
    const auto page = static_cast<float>(pageSide());
    const float left = static_cast<float>(entry.x) + s.x * sx;
    const float top =
        static_cast<float>(entry.y) + (static_cast<float>(texture.height()) - s.yMax()) * sy;
    return {left / page, top / page, s.width * sx / page, s.height * sy / page};
}

void TextureAtlas::Release(uint64_t textureId) {
    placements_.erase(PlacementKey(textureId, false));
    placements_.erase(PlacementKey(textureId, true));
}

void TextureAtlas::Clear() {
    // Both must be emptied together, or old entries would point at space the packer hands out
    // again.
    placements_.clear();
    packer_.Clear();
}

std::vector<uint8_t> TextureAtlas::Resample(const Texture& texture, bool silhouette, int width,
                                            int height, int gutter) {
    const int inWidth = texture.width();
    const int inHeight = texture.height();
    const std::vector<uint8_t>& bytes = texture.pixels();
    std::vector<float> premultiplied(bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const float alpha = bytes[i + 3] / 255.0f;
        for (size_t c = 0; c < 3; ++c) {
            // Weighting by alpha before averaging keeps the hidden colour of clear pixels out of
            // the edges. A silhouette counts each pixel as white and keeps only the alpha.
            premultiplied[i + c] = (silhouette ? 1.0f : bytes[i + c] / 255.0f) * alpha;
        }
        premultiplied[i + 3] = alpha;
    }
    // Across each row, then down each column.
    std::vector<float> across(static_cast<size_t>(width) * static_cast<size_t>(inHeight) * 4);
    for (int y = 0; y < inHeight; ++y) {
        ResampleLine(premultiplied.data() + static_cast<ptrdiff_t>(y) * inWidth * 4, inWidth, 4,
                     across.data() + static_cast<ptrdiff_t>(y) * width * 4, width, 4);
    }
    std::vector<float> both(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int x = 0; x < width; ++x) {
        // A step of width * 4 floats moves down one row, so this call reads and writes a single
        // column.
        ResampleLine(across.data() + x * 4, inHeight, width * 4, both.data() + x * 4, height,
                     width * 4);
    }
    const int cellWidth = width + 2 * gutter;
    std::vector<uint8_t> cell(
        static_cast<size_t>(cellWidth) * static_cast<size_t>(height + 2 * gutter) * 4, 0);
    for (int y = 0; y < height; ++y) {
        const float* from = both.data() + static_cast<ptrdiff_t>(y) * width * 4;
        // The cell starts out all zero, so skipping the gutters leaves them clear. With gutter 2
        // and width 10 a row has 14 pixels and the picture starts at byte (2 * 14 + 2) * 4 = 120.
        uint8_t* to = cell.data() + (static_cast<ptrdiff_t>(y + gutter) * cellWidth + gutter) * 4;
        for (int i = 0; i < width * 4; ++i) {
            to[i] = ToByte(from[i]);
        }
    }
    return cell;
}

}  // namespace engine
