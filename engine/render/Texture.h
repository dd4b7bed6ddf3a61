#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/platform/RgbaImage.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

enum class Decode { OnFirstUse, Now };

// An image in memory, 8-bit RGBA with straight alpha. Pixel (0, 0) is the bottom-left one, as
// world y points up. Backends upload it lazily and again after Apply; the pixels stay here so a
// headless run loads and inspects textures without any display. A PNG is decoded only when its
// pixels are first asked for: a headless run draws nothing, and its size comes from the header.
class Texture {
public:
    Texture(int width, int height, FilterMode filter = FilterMode::Bilinear);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The largest side a picture file may have: far above this game's art, and a bound on what
    // a small file that claims a huge size can make us allocate (8192 x 8192 x 4 = 256 MiB).
    static constexpr int kMaxFileSide = 8192;

    // A PNG, or the SVG source of one; null when it cannot be read, with the reason in *error
    // when given, else logged. A PNG's header size is checked before anything is decoded; with
    // Decode::OnFirstUse a body that turns out broken later is logged and reads as clear.
    [[nodiscard]] static std::unique_ptr<Texture> Load(const std::string& filePath,
                                                       std::string* error = nullptr,
                                                       Decode when = Decode::OnFirstUse);
    // These pixels, as they are (a side of 0 becomes 1, padded clear).
    static std::unique_ptr<Texture> FromImage(RgbaImage image,
                                              FilterMode filter = FilterMode::Bilinear);
    // A transparent texture to fill with SetPixel at run time.
    static std::shared_ptr<Texture> Create(int width, int height,
                                           FilterMode filter = FilterMode::Bilinear);

    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode filter);
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Out-of-range coordinates are ignored on write and read as clear.
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;
    // Publishes SetPixel changes to the backend.
    void Apply() { ++version_; }

    // Rows top to bottom, 4 bytes a pixel (R, G, B, A), the layout backends upload.
    const std::vector<uint8_t>& pixels() const {
        DecodeIfPending();
        return pixels_;
    }
    // False while a loaded picture waits to be decoded.
    bool decoded() const { return pendingFile_.empty(); }
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    // Read from a picture file (not made or filled at run time): such pixels hold still.
    bool fromFile() const { return fromFile_; }

    // The backend that caches uploads learns here when a texture goes away.
    using ReleaseListener = void (*)(uint64_t textureId);
    static void SetReleaseListener(ReleaseListener listener);

private:
    struct Pending {};
    Texture(Pending, int width, int height, std::string filePath);
    size_t Offset(int x, int y) const;
    void DecodeIfPending() const {
        if (!pendingFile_.empty()) {
            DecodePending();
        }
    }
    void DecodePending() const;

    int width_;
    int height_;
    FilterMode filter_;
    std::string name_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::string pendingFile_;  // the PNG still to decode into pixels_
    uint64_t id_;
    uint32_t version_ = 1;
    bool fromFile_ = false;
};

}  // namespace engine
