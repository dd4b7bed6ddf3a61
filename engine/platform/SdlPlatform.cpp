/*
 * Carries out the platform's calls with SDL: window, events and sound are passed on to their own
 * SDL classes, while images are decoded here. DecodeImage loads a file to a surface, converts it
 * to RGBA32 and has CopyRows pack it into an RgbaImage, a step SdlFont shares. The exported
 * function at the end creates the object for whoever loads the module.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/input/SdlEventPump.h"
#include "engine/platform/SdlFont.h"
#include "engine/render/SdlBackend.h"

namespace engine {

std::unique_ptr<RenderBackend> SdlPlatform::CreateWindowBackend() {
    return std::make_unique<SdlBackend>();
}

WindowRequests SdlPlatform::PollEvents() {
    return SdlEventPump::Poll();
}

int SdlPlatform::DisplayRefreshRate(RenderBackend* window) {
    // The cast gives null both for a null pointer and for another kind of backend, so either ends
    // in 0.
    auto* sdl = dynamic_cast<SdlBackend*>(window);
    SDL_DisplayMode mode{};
    if (sdl == nullptr || sdl->window() == nullptr ||
        SDL_GetWindowDisplayMode(sdl->window(), &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

std::unique_ptr<AudioBackend> SdlPlatform::OpenAudio(std::string& error) {
    return SdlMixerBackend::Open(error);
}

bool SdlPlatform::DecodeImage(const std::string& filePath, bool svg, RgbaImage& image,
                              std::string& why) {
    SDL_RWops* file = SDL_RWFromFile(filePath.c_str(), "rb");
    // The 1 makes SDL_image close the file, whether or not decoding succeeds.
    SDL_Surface* loaded =
        file != nullptr ? IMG_LoadTyped_RW(file, 1, svg ? "SVG" : "PNG") : nullptr;
    if (loaded == nullptr) {
        // SDL_image shares SDL's error text, so this also covers a file that could not be opened.
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        why = SDL_GetError();
        return false;
    }
    CopyRows(rgba, image);
    SDL_FreeSurface(rgba);
    return true;
}

std::unique_ptr<PlatformFont> SdlPlatform::OpenFont(const std::string& filePath, int pixelSize,
                                                    std::string& why) {
    return SdlFont::Open(filePath, pixelSize, why);
}

void SdlPlatform::CopyRows(SDL_Surface* rgba, RgbaImage& image) {
    SDL_LockSurface(rgba);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    // A row of 5 pixels takes 20 bytes in the image, even where the surface's pitch is 32; the
    // source therefore steps by pitch and the destination by rowBytes.
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(rowBytes * static_cast<size_t>(rgba->h));
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(image.pixels.data() + rowBytes * static_cast<size_t>(row),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(row), rowBytes);
    }
    SDL_UnlockSurface(rgba);
}

void SdlPlatform::Quit() {
    SDL_Quit();
}

}  // namespace engine

// C linkage keeps the name unmangled for lookup, and default visibility exports it even when the
// module hides its other symbols.
extern "C" __attribute__((visibility("default"))) engine::Platform* lawnkeep_platform_create() {
    return new engine::SdlPlatform();
}
