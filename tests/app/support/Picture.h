#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>

namespace lawnkeep::testing {

struct Pixel {
    int r, g, b;
};

// A part of the 1280 x 720 screenshot, in pixels from the top left (2/3 of the 1920 x 1080
// canvas).
struct Box {
    int left, top, right, bottom;
    int Area() const { return (right - left) * (bottom - top); }
};

// A screenshot the executable wrote, probed where each part must show: fonts and the software
// renderer differ a little between machines, so tests count pixels rather than compare pictures.
class Picture {
protected:
    Picture() = default;
    ~Picture() { Release(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // False unless the file is a 1280 x 720 picture.
    bool Load(const std::filesystem::path& file) {
        Release();
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (loaded == nullptr) {
            return false;
        }
        shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return shot_ != nullptr && shot_->w == 1280 && shot_->h == 720;
    }
    void Release() {
        if (shot_ != nullptr) {
            SDL_FreeSurface(shot_);
            shot_ = nullptr;
        }
    }

    Pixel At(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(shot_->pixels) + y * shot_->pitch;
        return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    }
    int Count(Box box, const std::function<bool(Pixel)>& test) const {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                count += test(At(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    double Brightness(Box box) const {
        double sum = 0.0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const Pixel p = At(x, y);
                sum += p.r + p.g + p.b;
            }
        }
        return sum / (box.Area() * 3.0);
    }

private:
    SDL_Surface* shot_ = nullptr;
};

}  // namespace lawnkeep::testing
