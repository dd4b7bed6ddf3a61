#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>

namespace lawnkeep::testing {

// A PNG read back into memory, four bytes a pixel (R, G, B, A).
class PngPicture {
public:
    explicit PngPicture(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~PngPicture() { SDL_FreeSurface(surface_); }
    PngPicture(const PngPicture&) = delete;
    PngPicture& operator=(const PngPicture&) = delete;
    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Channel x from the left, y from the top, as the file stores it.
    int At(int x, int y, int channel) const {
        return static_cast<const uint8_t*>(surface_->pixels)[y * surface_->pitch + x * 4 + channel];
    }

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace lawnkeep::testing
