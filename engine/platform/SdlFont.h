/*
 * Declares a font that owns its SDL_ttf handle from Open until destruction.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/platform/PlatformFont.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// A font through SDL_ttf; each open font holds SDL_ttf started.
class SdlFont final : public PlatformFont {
public:
    [[nodiscard]] static std::unique_ptr<SdlFont> Open(const std::string& filePath, int pixelSize,
                                                       std::string& why);
    ~SdlFont() override;
    // A copy would close the same handle and give back the same start twice.
    SdlFont(const SdlFont&) = delete;
    SdlFont& operator=(const SdlFont&) = delete;

    bool Render(const std::string& utf8, FontStyle style, int wrapWidth, RgbaImage& image,
                std::string& why) override;

private:
    // Private, since the destructor's TTF_Quit is matched by the TTF_Init in Open.
    explicit SdlFont(TTF_Font* font) : font_(font) {}

    TTF_Font* font_;
};

}  // namespace engine
