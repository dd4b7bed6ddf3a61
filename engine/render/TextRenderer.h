#pragma once

#include <string>

#include "engine/render/Texture.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// Rasterises UTF-8 text (Chinese included) with the game's font into white images that callers
// tint when drawing. Images are cached by text, size, style and wrap width, so a label that does
// not change costs no rasterisation per frame.
class TextRenderer {
public:
    static constexpr const char* kFontFamily = "WenQuanYi Micro Hei";
    static constexpr const char* kFontFallbackPath =
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // fontconfig's file for the family, else the package's install path; empty with a logged
    // error naming the package when neither exists.
    static std::string FindDefaultFont();
    // Uses this font file from now on (closes the open sizes).
    static void SetFontPath(std::string filePath);

    // The text's image, owned by the cache and kept for at least the next 256 calls; null with a
    // logged error when the font is missing, and null without one for empty text. wrapWidth 0 keeps
    // each line whole.
    static const Texture* Render(const std::string& utf8, int pixelSize,
                                 FontStyle style = FontStyle::Normal, int wrapWidth = 0);

    // How many images were rasterised since start (cache misses).
    static int rasterizations();
    // Drops the cache and the open fonts.
    static void Shutdown();
};

}  // namespace engine
