// In-place fixes of 32-bit pixel blocks (4 bytes a pixel, rows packed) read
// back from the screen before they are saved.
#pragma once

#include <cstdint>

// Swaps the first and third byte of each pixel of a width x rows block, so
// blue-green-red-alpha becomes red-green-blue-alpha and back.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t rows);
// Sets the alpha (fourth) byte of each pixel of a width x rows block to 255.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t rows);
