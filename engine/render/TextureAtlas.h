#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/render/AtlasPacker.h"
#include "engine/render/Rect.h"

namespace engine {

struct DrawCommand;
class Texture;

// A picture's place on an atlas page: page pixels from the top-left, gutters excluded, holding
// the whole texture resampled to this size.
struct AtlasEntry {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pictures that hold still, packed onto a few large pages at the size they are drawn, so that
// quads of many pictures draw from one texture. Each is resampled once, by area, to its drawn
// size (at most its own), premultiplied; its silhouette form is a picture of its own. Pictures
// made or changed at run time, point-filtered ones and very large ones keep their own textures.
// A picture later drawn much larger than it was packed is packed again at that size.
class TextureAtlas {
public:
    // Packed pictures are at most this many pixels a side; larger ones (backdrops, big panels)
    // gain nothing from sharing a page.
    static constexpr int kMaxPackedSide = 1024;

    // Puts a packed picture on its page: the cell (picture and clear gutters) at (x, y), its
    // pixels premultiplied RGBA bytes, rows top to bottom. False when it could not.
    using Upload = std::function<bool(int page, int x, int y, int width, int height,
                                      const std::vector<uint8_t>& pixels)>;

    explicit TextureAtlas(AtlasPacker packer = AtlasPacker());

    // Where the command's picture is drawn from, packed and uploaded now when it is new; null
    // when it is drawn from its own texture.
    const AtlasEntry* Find(const DrawCommand& command, const Upload& upload);
    // The command's source rectangle on its page, in 0..1 from the page's top-left.
    Rect SourceOnPage(const DrawCommand& command, const AtlasEntry& entry) const;
    void Release(uint64_t textureId);
    // Forgets every placement (the pages are to be drawn anew, e.g. at another window size).
    void Clear();
    int pageSide() const { return packer_.pageSide(); }
    int pageCount() const { return packer_.pageCount(); }

    // The picture (or its silhouette) resampled by area to width x height, premultiplied, inside
    // `gutter` clear pixels all round.
    static std::vector<uint8_t> Resample(const Texture& texture, bool silhouette, int width,
                                         int height, int gutter);

private:
    struct Placement {
        bool packed = false;
        AtlasEntry entry;
        uint32_t version = 0;
        float scale = 0.0f;  // the drawn scale it was packed (or last tried) at
    };
    bool Pack(const DrawCommand& command, float scale, const Upload& upload, Placement& placement);

    AtlasPacker packer_;
    std::unordered_map<uint64_t, Placement> placements_;
};

}  // namespace engine
