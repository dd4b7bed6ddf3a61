#include "engine/render/SoftwareCopies.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// A copy larger than this is mapped from the picture each time: nothing of the game is this large.
constexpr int kMaxSide = 2048;
constexpr uint64_t kFramesKeptUnused = 120;
// Farther than this from the window (in pixels or degrees), a quad is mapped rather than copied.
constexpr float kFarAway = 1e6f;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// std::lround of a finite float, halves away from zero, without the library call: in a double
// the half added is exact.
int Rounded(float value) {
    const double exact = value;
    return static_cast<int>(exact < 0.0 ? exact - 0.5 : exact + 0.5);
}

uint8_t ToByte(float channel) {
    const float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
    return scaled >= 0.0f ? static_cast<uint8_t>(Rounded(scaled)) : 0;  // NaN shows nothing
}

Paint PaintOf(const DrawCommand& command) {
    return {ToByte(command.color.r), ToByte(command.color.g), ToByte(command.color.b),
            ToByte(command.color.a), command.blend == BlendMode::Additive};
}

PixelTarget TargetOf(PremultipliedPicture& picture) {
    return {picture.Row(0), picture.width, picture.height, picture.stride()};
}

// Copies are drawn at whole pixels: of a size they can be made at, within reach of the window.
bool Copyable(const DrawCommand& command, float top) {
    const Rect& d = command.dest;
    const auto near = [](float value) { return std::fabs(value) < kFarAway; };
    return d.width >= 1.0f && d.height >= 1.0f && d.width < kMaxSide + 1 &&
           d.height < kMaxSide + 1 && near(d.x) && near(top) && near(command.pivot.x) &&
           near(command.pivot.y) && near(command.angle);
}

bool Nearest(const DrawCommand& command) {
    return command.texture->filterMode() == FilterMode::Point;
}

}  // namespace

bool SoftwareCopies::Draw(const DrawCommand& command, int outputHeight, PixelTarget& target) {
    const Texture& picture = *command.texture;
    const Rect& s = command.source;
    if (s.x != 0.0f || s.y != 0.0f || s.width != static_cast<float>(picture.width()) ||
        s.height != static_cast<float>(picture.height())) {
        return false;
    }
    const Rect& d = command.dest;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.width) ||
        !std::isfinite(d.height) || !std::isfinite(command.angle)) {
        return true;  // at no real place: nothing to show
    }
    const Paint paint = PaintOf(command);
    const float top = static_cast<float>(outputHeight) - d.yMax();
    if (!Copyable(command, top)) {
        DrawMapped(command, {d.x, top, d.width, d.height},
                   {command.pivot.x, d.height - command.pivot.y}, -command.angle, paint, target);
        return true;
    }
    // Copies are made at whole pixels, the size cut down as here, and drawn at whole pixels.
    const int width = static_cast<int>(d.width);
    const int height = static_cast<int>(d.height);
    const int x = static_cast<int>(d.x);
    const int y = static_cast<int>(top);
    // Whole degrees: a swinging limb goes through a few dozen of them, over and over.
    const int halfDegrees = Rounded(-command.angle) % 360 * 2;
    const bool turned = halfDegrees != 0;
    const int flips = (command.flipX ? 1 : 0) | (command.flipY ? 2 : 0);
    const bool resized = width != picture.width() || height != picture.height();
    if (!turned && flips == 0 && !resized) {
        bands_.Blit(Source(command), x, y, paint, target);
        return true;
    }
    // Turned about its pivot put on a whole pixel.
    const float pivotX = command.pivot.x;
    const float pivotY = static_cast<float>(height) - command.pivot.y;  // from the top
    const float pivotLeft = std::round(d.x + pivotX);
    const float pivotTop = std::round(top + pivotY);
    const int pivotX4 = turned ? Rounded(pivotX * 4.0f) : 0;
    const int pivotY4 = turned ? Rounded(pivotY * 4.0f) : 0;
    // A picture whose size holds still gets its copies; one that grows or shrinks is mapped
    // from the picture, where its copy would show.
    const Copy* upright =
        resized ? Lookup(command, Key{picture.id(), command.silhouette, width, height, 0, 0, 0, 0},
                         false, nullptr)
                : nullptr;
    if (resized && upright == nullptr) {
        const auto wide = static_cast<float>(width);
        const auto high = static_cast<float>(height);
        if (turned) {
            const Vector2 pivot{pivotX4 / 4.0f, pivotY4 / 4.0f};
            DrawMapped(command, {pivotLeft - pivot.x, pivotTop - pivot.y, wide, high}, pivot,
                       halfDegrees * 0.5f, paint, target);
        } else {
            DrawMapped(command, {static_cast<float>(x), static_cast<float>(y), wide, high}, {},
                       0.0f, paint, target);
        }
        return true;
    }
    if (!turned && flips == 0) {
        bands_.Blit(upright->picture, x, y, paint, target);
        return true;
    }
    const Key key{picture.id(), command.silhouette, width, height, halfDegrees, pivotX4, pivotY4,
                  flips};
    const PremultipliedPicture& from = upright != nullptr ? upright->picture : Source(command);
    const Copy* copy = Lookup(command, key, true, &from);
    if (turned) {
        bands_.Blit(copy->picture, static_cast<int>(pivotLeft) + copy->left,
                    static_cast<int>(pivotTop) + copy->top, paint, target);
    } else {
        bands_.Blit(copy->picture, x, y, paint, target);
    }
    return true;
}

void SoftwareCopies::DrawMapped(const DrawCommand& command, const Rect& quad, const Vector2& pivot,
                                float degrees, const Paint& paint, PixelTarget& target) {
    const PremultipliedPicture& from = Source(command);
    const QuadMap map =
        QuadRasterizer::MapQuad(quad.x, quad.y, quad.width, quad.height, pivot.x, pivot.y, degrees,
                                command.flipX, command.flipY, from.width, from.height);
    const auto edges = degrees != 0.0f ? QuadRasterizer::Edges::Faded : QuadRasterizer::Edges::Held;
    bands_.Draw(from, map, Nearest(command), edges, paint, target);
}

const PremultipliedPicture& SoftwareCopies::Source(const DrawCommand& command) {
    Copy& source = copies_[Key{command.texture->id(), command.silhouette, 0, 0, 0, 0, 0, 0}];
    source.lastFrame = frame_;
    if (source.version != command.texture->version()) {
        if (source.version != 0) {
            bands_.Flush();  // queued quads may draw from the picture it was
        }
        source.picture = QuadRasterizer::FromTexture(*command.texture, command.silhouette);
        source.version = command.texture->version();
    }
    return source.picture;
}

const SoftwareCopies::Copy* SoftwareCopies::Lookup(const DrawCommand& command, const Key& key,
                                                   bool atOnce, const PremultipliedPicture* from) {
    auto made = copies_.find(key);
    if (made == copies_.end()) {
        if (!atOnce && askedBefore_.count(key) == 0) {
            asked_.insert(key);
            return nullptr;
        }
        made = copies_.emplace(key, Copy{}).first;
    }
    Copy& copy = made->second;
    copy.lastFrame = frame_;
    if (copy.version != command.texture->version()) {
        if (copy.version != 0) {
            bands_.Flush();
        }
        Make(command, key, from != nullptr ? *from : Source(command), copy);
    }
    return &copy;
}

// Flipped first, then turned clockwise on screen about the pivot, as the renderer does it.
void SoftwareCopies::Make(const DrawCommand& command, const Key& key,
                          const PremultipliedPicture& from, Copy& copy) {
    const auto [id, silhouette, width, height, halfDegrees, pivotX4, pivotY4, flips] = key;
    copy.left = 0;
    copy.top = 0;
    if (halfDegrees == 0) {
        copy.picture.Resize(width, height);
        PixelTarget into = TargetOf(copy.picture);
        QuadRasterizer::Draw(
            from,
            QuadRasterizer::MapQuad(0.0, 0.0, width, height, 0.0, 0.0, 0.0, (flips & 1) != 0,
                                    (flips & 2) != 0, from.width, from.height),
            Nearest(command), QuadRasterizer::Edges::Held, Paint{}, into);
    } else {
        const double degrees = halfDegrees * 0.5;
        const double cosine = std::cos(degrees * kDegreesToRadians);
        const double sine = std::sin(degrees * kDegreesToRadians);
        const double cx = pivotX4 / 4.0;
        const double cy = pivotY4 / 4.0;
        double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
        bool first = true;
        for (double x : {0.0, static_cast<double>(width)}) {
            for (double y : {0.0, static_cast<double>(height)}) {
                const double tx = (x - cx) * cosine - (y - cy) * sine;
                const double ty = (x - cx) * sine + (y - cy) * cosine;
                minX = first ? tx : std::min(minX, tx);
                maxX = first ? tx : std::max(maxX, tx);
                minY = first ? ty : std::min(minY, ty);
                maxY = first ? ty : std::max(maxY, ty);
                first = false;
            }
        }
        // Half a pixel more all round for the edges fading out.
        copy.left = static_cast<int>(std::floor(minX - 0.5));
        copy.top = static_cast<int>(std::floor(minY - 0.5));
        copy.picture.Resize(static_cast<int>(std::ceil(maxX + 0.5)) - copy.left,
                            static_cast<int>(std::ceil(maxY + 0.5)) - copy.top);
        PixelTarget into = TargetOf(copy.picture);
        // The pivot sits at (-left, -top) of the copy.
        QuadRasterizer::Draw(
            from,
            QuadRasterizer::MapQuad(-copy.left - cx, -copy.top - cy, width, height, cx, cy, degrees,
                                    (flips & 1) != 0, (flips & 2) != 0, from.width, from.height),
            Nearest(command), QuadRasterizer::Edges::Faded, Paint{}, into);
    }
    copy.picture.FindShownSpans();
    copy.version = command.texture->version();
}

void SoftwareCopies::EndFrame() {
    bands_.Flush();
    askedBefore_.swap(asked_);
    asked_.clear();
    if (++frame_ % kFramesKeptUnused != 0) {
        return;
    }
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastFrame + kFramesKeptUnused < frame_) {
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoftwareCopies::Release(uint64_t textureId) {
    bands_.Flush();
    auto it = copies_.lower_bound(Key{textureId, false, 0, 0, 0, 0, 0, 0});
    while (it != copies_.end() && std::get<0>(it->first) == textureId) {
        it = copies_.erase(it);
    }
}

}  // namespace engine
