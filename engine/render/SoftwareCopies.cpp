#include "engine/render/SoftwareCopies.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// The layout of the window's pixels, whose blits with alpha SDL does fastest.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// A turned copy larger than this is left to the renderer: nothing of the game is this large.
constexpr int kMaxSide = 2048;
constexpr uint64_t kFramesKeptUnused = 120;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// The picture's pixels, or white where it is opaque, at `width` x `height` in kFormat.
SDL_Surface* Sized(const Texture& texture, bool silhouette, int width, int height) {
    std::vector<uint8_t> pixels = texture.pixels();
    if (silhouette) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
        }
    }
    SDL_Surface* wrapped =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), texture.width(), texture.height(), 32,
                                           texture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* full =
        wrapped != nullptr ? SDL_ConvertSurfaceFormat(wrapped, kFormat, 0) : nullptr;
    SDL_FreeSurface(wrapped);
    if (full == nullptr || (full->w == width && full->h == height)) {
        return full;
    }
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
    // As the renderer itself resamples for a draw at this size.
    const bool stretched =
        sized != nullptr && (texture.filterMode() == FilterMode::Point
                                 ? SDL_SoftStretch(full, nullptr, sized, nullptr)
                                 : SDL_SoftStretchLinear(full, nullptr, sized, nullptr)) == 0;
    SDL_FreeSurface(full);
    if (!stretched) {
        SDL_FreeSurface(sized);
        return nullptr;
    }
    return sized;
}

// x / 255 rounded, for x up to 255 * 255, without a division.
Uint32 Scale255(Uint32 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

Uint32 Texel(const SDL_Surface* from, int x, int y) {
    if (x < 0 || y < 0 || x >= from->w || y >= from->h) {
        return 0;
    }
    return static_cast<const Uint32*>(from->pixels)[y * (from->pitch / 4) + x];
}

// Each channel of the four texels weighed by fx, fy in 1/256ths.
Uint32 Blend(Uint32 a, Uint32 b, Uint32 c, Uint32 d, Uint32 fx, Uint32 fy) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 top = ((a >> shift) & 0xFF) * (256 - fx) + ((b >> shift) & 0xFF) * fx;
        const Uint32 bottom = ((c >> shift) & 0xFF) * (256 - fx) + ((d >> shift) & 0xFF) * fx;
        out |= (((top * (256 - fy) + bottom * fy) + 32768) >> 16) << shift;
    }
    return out;
}

// The source sampled between its pixels at (u, v), clear outside it.
Uint32 Sample(const SDL_Surface* from, double u, double v, bool nearest) {
    if (nearest) {
        return Texel(from, static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }
    const double x = u - 0.5;
    const double y = v - 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const auto fx = static_cast<Uint32>((x - x0) * 256.0);
    const auto fy = static_cast<Uint32>((y - y0) * 256.0);
    return Blend(Texel(from, x0, y0), Texel(from, x0 + 1, y0), Texel(from, x0, y0 + 1),
                 Texel(from, x0 + 1, y0 + 1), fx, fy);
}

}  // namespace

SoftwareCopies::~SoftwareCopies() {
    for (auto& [key, copy] : copies_) {
        Free(copy);
    }
}

void SoftwareCopies::Free(Copy& copy) {
    SDL_DestroyTexture(copy.texture);
    SDL_FreeSurface(copy.surface);
    copy.texture = nullptr;
    copy.surface = nullptr;
    copy.pixels.clear();
}

bool SoftwareCopies::BlendOnto(const Found& found, SDL_Surface* screen, uint8_t r, uint8_t g,
                               uint8_t b, uint8_t a, bool additive) {
    const Uint32 format = screen->format->format;
    if ((format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) ||
        found.pixels == nullptr || SDL_MUSTLOCK(screen)) {
        return false;
    }
    const int x0 = static_cast<int>(found.x);
    const int y0 = static_cast<int>(found.y);
    const int left = std::max(0, -x0);
    const int right = std::min(found.width, screen->w - x0);
    const int first = std::max(0, -y0);
    const int last = std::min(found.height, screen->h - y0);
    const Uint32 tint[3] = {r, g, b};
    for (int row = first; row < last; ++row) {
        const uint32_t* from = found.pixels + static_cast<ptrdiff_t>(row) * found.width;
        auto* to = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(screen->pixels) +
                                             static_cast<ptrdiff_t>(y0 + row) * screen->pitch) +
                   x0;
        for (int column = left; column < right; ++column) {
            const Uint32 source = from[column];
            const Uint32 alpha = Scale255((source >> 24) * a);
            if (alpha == 0) {
                continue;
            }
            Uint32 out = to[column] & 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - 8 * channel;
                const Uint32 colour = Scale255(((source >> shift) & 0xFF) * tint[channel]);
                const Uint32 under = (to[column] >> shift) & 0xFF;
                const Uint32 mixed = additive
                                         ? std::min<Uint32>(255, under + Scale255(colour * alpha))
                                         : Scale255(colour * alpha + under * (255 - alpha));
                out |= mixed << shift;
            }
            to[column] = out;
        }
    }
    return true;
}

bool SoftwareCopies::Find(const DrawCommand& command, int outputHeight, Found& found) {
    const Texture& picture = *command.texture;
    const Rect& s = command.source;
    // The renderer draws at whole pixels, the size cut down as here.
    const int width = static_cast<int>(command.dest.width);
    const int height = static_cast<int>(command.dest.height);
    const bool whole = s.x == 0.0f && s.y == 0.0f &&
                       s.width == static_cast<float>(picture.width()) &&
                       s.height == static_cast<float>(picture.height());
    // Whole degrees: a swinging limb goes through a few dozen of them, over and over.
    const int halfDegrees = static_cast<int>(std::lround(-command.angle)) % 360 * 2;
    const bool turned = halfDegrees != 0 || command.flipX || command.flipY;
    const bool resized = width != picture.width() || height != picture.height();
    if (!whole || (!turned && !resized) || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide) {
        return false;
    }
    const float pivotX = command.pivot.x;
    const float pivotY = static_cast<float>(height) - command.pivot.y;  // from the top
    const float top = static_cast<float>(outputHeight) - command.dest.yMax();
    const int flips = (command.flipX ? 1 : 0) | (command.flipY ? 2 : 0);
    // A picture whose size holds still is turned from its copies at once; one that grows or
    // shrinks (a particle, a tween) is turned by the renderer.
    const Copy* upright =
        resized ? Lookup(command, Key{picture.id(), command.silhouette, width, height, 0, 0, 0, 0},
                         false)
                : nullptr;
    if (turned && (upright != nullptr || !resized)) {
        const Key key{picture.id(),
                      command.silhouette,
                      width,
                      height,
                      halfDegrees,
                      static_cast<int>(std::lround(pivotX * 4.0f)),
                      static_cast<int>(std::lround(pivotY * 4.0f)),
                      flips};
        if (const Copy* copy = Lookup(command, key, true)) {
            found = {copy->texture,
                     copy->surface,
                     copy->pixels.data(),
                     std::round(command.dest.x + pivotX) + static_cast<float>(copy->left),
                     std::round(top + pivotY) + static_cast<float>(copy->top),
                     copy->width,
                     copy->height,
                     false};
            return true;
        }
    }
    if (upright == nullptr) {
        return false;
    }
    found = {upright->texture,
             upright->surface,
             upright->pixels.data(),
             command.dest.x,
             top,
             width,
             height,
             turned};
    return true;
}

const SoftwareCopies::Copy* SoftwareCopies::Lookup(const DrawCommand& command, const Key& key,
                                                   bool atOnce) {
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
    if ((copy.texture == nullptr || copy.version != command.texture->version()) &&
        !Make(command, key, copy)) {
        Free(copy);
        copies_.erase(made);
        return nullptr;
    }
    return &copy;
}

// Flipped first, then turned clockwise on screen about the pivot, as the renderer does it.
bool SoftwareCopies::Make(const DrawCommand& command, const Key& key, Copy& copy) const {
    const auto [id, silhouette, width, height, halfDegrees, pivotX4, pivotY4, flips] = key;
    SDL_Surface* sized = Sized(*command.texture, silhouette, width, height);
    if (sized == nullptr) {
        return false;
    }
    SDL_Surface* result = sized;
    copy.left = 0;
    copy.top = 0;
    if (halfDegrees != 0 || flips != 0) {
        const double angle = halfDegrees * 0.5 * kDegreesToRadians;
        const double cosine = std::cos(angle);
        const double sine = std::sin(angle);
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
        copy.left = static_cast<int>(std::floor(minX));
        copy.top = static_cast<int>(std::floor(minY));
        const int turnedWidth = static_cast<int>(std::ceil(maxX)) - copy.left;
        const int turnedHeight = static_cast<int>(std::ceil(maxY)) - copy.top;
        result = SDL_CreateRGBSurfaceWithFormat(0, turnedWidth, turnedHeight, 32, kFormat);
        if (result == nullptr) {
            SDL_FreeSurface(sized);
            return false;
        }
        const bool nearest = command.texture->filterMode() == FilterMode::Point;
        auto* out = static_cast<Uint32*>(result->pixels);
        for (int row = 0; row < turnedHeight; ++row) {
            for (int column = 0; column < turnedWidth; ++column) {
                const double px = copy.left + column + 0.5;
                const double py = copy.top + row + 0.5;
                double u = px * cosine + py * sine + cx;
                double v = -px * sine + py * cosine + cy;
                u = (flips & 1) != 0 ? width - u : u;
                v = (flips & 2) != 0 ? height - v : v;
                out[row * (result->pitch / 4) + column] = Sample(sized, u, v, nearest);
            }
        }
        SDL_FreeSurface(sized);
    }
    Free(copy);
    copy.texture =
        SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STATIC, result->w, result->h);
    if (copy.texture != nullptr) {
        SDL_UpdateTexture(copy.texture, nullptr, result->pixels, result->pitch);
    }
    SDL_SetSurfaceBlendMode(result, SDL_BLENDMODE_BLEND);
    copy.pixels.resize(static_cast<size_t>(result->w) * static_cast<size_t>(result->h));
    for (int row = 0; row < result->h; ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(result->pixels) + static_cast<size_t>(row) * result->pitch);
        std::copy(from, from + result->w,
                  copy.pixels.begin() + static_cast<ptrdiff_t>(row) * result->w);
    }
    SDL_SetSurfaceRLE(result, 1);
    copy.surface = result;
    copy.width = result->w;
    copy.height = result->h;
    copy.version = command.texture->version();
    return copy.texture != nullptr;
}

void SoftwareCopies::EndFrame() {
    askedBefore_.swap(asked_);
    asked_.clear();
    if (++frame_ % kFramesKeptUnused != 0) {
        return;
    }
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastFrame + kFramesKeptUnused < frame_) {
            Free(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoftwareCopies::Release(uint64_t textureId) {
    auto it = copies_.lower_bound(Key{textureId, false, 0, 0, 0, 0, 0, 0});
    while (it != copies_.end() && std::get<0>(it->first) == textureId) {
        Free(it->second);
        it = copies_.erase(it);
    }
}

}  // namespace engine
