/*
 * Opens a font file through SDL_ttf and turns text into RGBA pixels. Open starts the library,
 * opens the font and hands it to an SdlFont, whose destructor undoes both steps. Render sets the
 * style, draws white text to a surface, converts that to RGBA32 and copies its rows into the
 * caller's image.
 */
#include "engine/platform/SdlFont.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/core.h>

#include "engine/platform/SdlPlatform.h"
#include "engine/render/TextRenderer.h"

namespace engine {
namespace {

int TtfStyle(FontStyle style) {
    switch (style) {
        case FontStyle::Normal:
            return TTF_STYLE_NORMAL;
        case FontStyle::Bold:
            return TTF_STYLE_BOLD;
        case FontStyle::Italic:
            return TTF_STYLE_ITALIC;
        case FontStyle::BoldAndItalic:
            return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    }
    // Reached only by a value outside the four enumerators, which draws as normal text.
    return TTF_STYLE_NORMAL;
}

}  // namespace

std::unique_ptr<SdlFont> SdlFont::Open(const std::string& filePath, int pixelSize,
                                       std::string& why) {
    // SDL_ttf counts its starts; each font's close gives its own back.
    if (TTF_Init() != 0) {
        why = fmt::format("cannot start SDL_ttf: {0}", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(filePath.c_str(), pixelSize, 0);
    if (font == nullptr) {
        why = TTF_GetError();
        // No SdlFont exists yet whose destructor would give this start back, so it is done here,
        // after the error text has been copied.
        TTF_Quit();
        return nullptr;
    }
    return std::unique_ptr<SdlFont>(new SdlFont(font));
}

SdlFont::~SdlFont() {
    // The font goes first: closing it needs SDL_ttf still started.
    TTF_CloseFont(font_);
    TTF_Quit();
}

bool SdlFont::Render(const std::string& utf8, FontStyle style, int wrapWidth, RgbaImage& image,
                     std::string& why) {
    // The style stays set on the font between calls, so each call sets its own.
    TTF_SetFontStyle(font_, TtfStyle(style));
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = wrapWidth > 0
                                ? TTF_RenderUTF8_Blended_Wrapped(font_, utf8.c_str(), white,
                                                                 static_cast<Uint32>(wrapWidth))
                                : TTF_RenderUTF8_Blended(font_, utf8.c_str(), white);
    if (rendered == nullptr) {
        why = TTF_GetError();
        return false;
    }
    // Blended text comes as ARGB surfaces, while CopyRows expects bytes in R, G, B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        why = SDL_GetError();
        return false;
    }
    SdlPlatform::CopyRows(rgba, image);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine
