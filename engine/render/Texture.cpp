#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

uint64_t NextTextureId() {
    static uint64_t next = 0;
    return ++next;
}

Texture::ReleaseListener& Listener() {
    static Texture::ReleaseListener listener = nullptr;
    return listener;
}

uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// The size a PNG's header claims (signature, then the IHDR chunk), checked before anything is
// decoded; false with the reason when the file is no PNG or the size is refused.
bool CheckPngHeader(const std::string& filePath, std::string& why) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24] = {};
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    if (in.gcount() < static_cast<std::streamsize>(sizeof(header)) ||
        std::memcmp(header, kSignature, sizeof(kSignature)) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        why = "not a PNG file";
        return false;
    }
    auto bigEndian = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]};
    };
    const uint32_t width = bigEndian(16);
    const uint32_t height = bigEndian(20);
    const auto limit = static_cast<uint32_t>(Texture::kMaxFileSide);
    if (width == 0 || height == 0 || width > limit || height > limit) {
        why = fmt::format("{0} x {1} pixels; a picture may be at most {2} x {2}", width, height,
                          limit);
        return false;
    }
    return true;
}

// The art's SVG source stands for its PNG when a source folder is checked before a build.
bool IsSvgSource(const std::string& filePath) {
    static constexpr std::string_view kSvg = ".svg";
    return filePath.size() >= kSvg.size() &&
           filePath.compare(filePath.size() - kSvg.size(), kSvg.size(), kSvg) == 0;
}

}  // namespace

Texture::Texture(int width, int height, FilterMode filter)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      filter_(filter),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0),
      id_(NextTextureId()) {}

Texture::~Texture() {
    if (Listener() != nullptr) {
        Listener()(id_);
    }
}

std::shared_ptr<Texture> Texture::Create(int width, int height, FilterMode filter) {
    return std::make_shared<Texture>(width, height, filter);
}

std::unique_ptr<Texture> Texture::Load(const std::string& filePath, std::string* error) {
    auto fail = [&](const char* reason) -> std::unique_ptr<Texture> {
        std::string message = fmt::format("not a readable image ({0})", reason);
        if (error != nullptr) {
            *error = message;
        } else {
            Log::Error("Texture {0}: {1}", filePath, message);
        }
        return nullptr;
    };
    const bool svg = IsSvgSource(filePath);
    if (std::string why; !svg && !CheckPngHeader(filePath, why)) {
        return fail(why.c_str());
    }
    SDL_RWops* file = SDL_RWFromFile(filePath.c_str(), "rb");
    SDL_Surface* loaded =
        file != nullptr ? IMG_LoadTyped_RW(file, 1, svg ? "SVG" : "PNG") : nullptr;
    if (loaded == nullptr) {
        return fail(IMG_GetError());
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return fail(SDL_GetError());
    }
    auto texture = std::make_unique<Texture>(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(texture->pixels_.data() + rowBytes * static_cast<size_t>(row),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(row), rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    texture->name_ = filePath;
    return texture;
}

void Texture::SetFilterMode(FilterMode filter) {
    if (filter_ != filter) {
        filter_ = filter;
        ++version_;
    }
}

size_t Texture::Offset(int x, int y) const {
    int row = height_ - 1 - y;
    return (static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = pixels_.data() + Offset(x, y);
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear();
    }
    const uint8_t* p = pixels_.data() + Offset(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetReleaseListener(ReleaseListener listener) {
    Listener() = listener;
}

}  // namespace engine
