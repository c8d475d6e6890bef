// Engine colours (red in the low byte, then green, blue and, where carried,
// alpha) and their blends, alpha bytes and hue-saturation-value forms.
#pragma once

#include <cstdint>

// A float triple; holds hue, saturation and value, each 0..255 (hue 255 is a
// full turn).
struct ColourRGB {
    float h;
    float s;
    float v;
};

// Three bytes: blue, green, red in that order.
struct ColourBytes {
    uint8_t b[3];
};

// Per channel c1 * (1 - amount) + c2 * amount, rounded to nearest (halves to
// even) and kept to its low byte; the alpha byte of the result is 0.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
uint32_t Colour_MergeReal(uint32_t colour1, uint32_t colour2, double amount);
// Inline: vertex writers call these once per vertex.
inline uint32_t Colour_WithAlphaByte(uint32_t colour, uint8_t alpha) {
    return static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFF);
}
// Clamps to 0..1 and truncates alpha * 255.
inline uint8_t Alpha_ToByte(float alpha) {
    if (!(alpha > 0.0f)) return 0;  // NaN too
    if (alpha > 1.0f) alpha = 1.0f;
    return static_cast<uint8_t>(alpha * 255.0f);
}

void ColourRGB_Set(ColourRGB* triple, float a, float b, float c);  // each clamped to 0..255
uint32_t Colour_FromHSV(const ColourRGB& hsv);
ColourRGB Colour_ToHSV(uint32_t colour);
void ColourHSV_Set(ColourBytes* triple, uint8_t r, uint8_t g, uint8_t b);  // stored b, g, r
uint32_t Colour_PackTriple(const ColourBytes& triple);
