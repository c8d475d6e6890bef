// Pixel block fixes.
#include "engine/graphics/Pixels.h"

#include <cstddef>

namespace {

// Pixels in the block; 0 for no block or a size that is not above 0.
size_t PixelCount(const uint8_t* pixels, int32_t width, int32_t rows) {
    if (!pixels || width <= 0 || rows <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(rows);
}

}  // namespace

void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t rows) {
    const size_t count = PixelCount(pixels, width, rows);
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const uint8_t first = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = first;
    }
}

void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t rows) {
    const size_t count = PixelCount(pixels, width, rows);
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}
