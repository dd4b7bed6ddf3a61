#pragma once

#include "engine/platform/Platform.h"

struct SDL_Surface;

namespace engine {

// The platform on SDL2 with SDL_image, SDL_ttf and SDL_mixer.
class SdlPlatform final : public Platform {
public:
    std::unique_ptr<RenderBackend> CreateWindowBackend() override;
    WindowRequests PollEvents() override;
    int DisplayRefreshRate(RenderBackend* window) override;
    std::unique_ptr<AudioBackend> OpenAudio(std::string& error) override;
    bool DecodeImage(const std::string& filePath, bool svg, RgbaImage& image,
                     std::string& why) override;
    std::unique_ptr<PlatformFont> OpenFont(const std::string& filePath, int pixelSize,
                                           std::string& why) override;
    void Quit() override;

    // The rows of an RGBA32 surface, without its pitch's padding.
    static void CopyRows(SDL_Surface* rgba, RgbaImage& image);
};

}  // namespace engine

// The module's one entry point, looked up by name.
extern "C" engine::Platform* lawnkeep_platform_create();
