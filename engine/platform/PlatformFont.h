#pragma once

#include <string>

#include "engine/platform/Platform.h"

namespace engine {

enum class FontStyle;

// One font file opened at one pixel size.
class PlatformFont {
public:
    virtual ~PlatformFont() = default;
    // The text in white on clear; false with the reason in `why`. wrapWidth 0 keeps each line
    // whole.
    virtual bool Render(const std::string& utf8, FontStyle style, int wrapWidth, RgbaImage& image,
                        std::string& why) = 0;
};

}  // namespace engine
