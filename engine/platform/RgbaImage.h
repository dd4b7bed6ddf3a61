#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Pixels as rows top to bottom, 4 bytes a pixel (R, G, B, A), straight alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace engine
