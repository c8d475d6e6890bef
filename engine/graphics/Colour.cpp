// Colour blends and hue-saturation-value conversions.
#include "engine/graphics/Colour.h"

#include <cmath>

namespace {

// A NaN channel (a hue from ln(-1), say) clamps to 0, as a NaN alpha gives
// the byte 0: it would otherwise reach the float-to-int conversions below,
// whose result C++ leaves undefined.
float Clamp255(float x) { return x > 0.0f ? (x > 255.0f ? 255.0f : x) : 0.0f; }

// Rounded to nearest with halves to even (the default rounding mode), then
// kept to the low byte.
template <typename Real>
uint32_t MergeChannel(uint32_t c1, uint32_t c2, int shift, Real amount) {
    const Real a = static_cast<Real>((c1 >> shift) & 0xFF);
    const Real b = static_cast<Real>((c2 >> shift) & 0xFF);
    const Real mixed = a * (Real(1) - amount) + b * amount;
    // Past long's range lrint's result is left open. From 2^62 on a float or
    // double is a whole multiple of 256, whose low byte is 0; a NaN or
    // infinite amount gives 0 too, as a NaN channel does elsewhere.
    if (!(std::fabs(mixed) < Real(4611686018427387904.0))) return 0;
    const long rounded = std::lrint(mixed);
    return (static_cast<uint32_t>(rounded) & 0xFF) << shift;
}

template <typename Real>
uint32_t Merge(uint32_t c1, uint32_t c2, Real amount) {
    return MergeChannel(c1, c2, 0, amount) | MergeChannel(c1, c2, 8, amount) | MergeChannel(c1, c2, 16, amount);
}

uint32_t ChannelByte(float c) {
    const int value = static_cast<int>(c * 255.0f + 0.5f);
    if (value > 254) return 255;
    if (value < 0) return 0;
    return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount) { return Merge(colour1, colour2, amount); }

uint32_t Colour_MergeReal(uint32_t colour1, uint32_t colour2, double amount) {
    return Merge(colour1, colour2, amount);
}

void ColourRGB_Set(ColourRGB* triple, float a, float b, float c) {
    triple->h = Clamp255(a);
    triple->s = Clamp255(b);
    triple->v = Clamp255(c);
}

uint32_t Colour_FromHSV(const ColourRGB& hsv) {
    const float s = hsv.s / 255.0f;
    const float v = hsv.v / 255.0f;
    float r, g, b;
    if (s == 0.0f) {
        r = g = b = v;
    } else {
        float h = hsv.h * 360.0f / 255.0f;
        if (h == 360.0f) h = 0.0f;
        h /= 60.0f;
        const int i = static_cast<int>(h);
        const float f = h - static_cast<float>(i);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
            case 0: r = v, g = t, b = p; break;
            case 1: r = q, g = v, b = p; break;
            case 2: r = p, g = v, b = t; break;
            case 3: r = p, g = q, b = v; break;
            case 4: r = t, g = p, b = v; break;
            default: r = v, g = p, b = q; break;
        }
    }
    return ChannelByte(r) | ChannelByte(g) << 8 | ChannelByte(b) << 16;
}

ColourRGB Colour_ToHSV(uint32_t colour) {
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    const float b = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    ColourRGB hsv{0.0f, 0.0f, max * 255.0f};
    if (max != 0.0f) {
        const float delta = max - min;
        hsv.s = delta / max * 255.0f;
        if (hsv.s != 0.0f) {
            float hue;
            if (r == max)
                hue = (g - b) * 60.0f / delta;
            else if (g != max)
                hue = (r - g) * 60.0f / delta + 240.0f;
            else
                hue = (b - r) * 60.0f / delta + 120.0f;
            if (hue < 0.0f) hue += 360.0f;
            hsv.h = hue * 255.0f / 360.0f;
        }
    }
    hsv.h = Clamp255(hsv.h);
    hsv.s = Clamp255(hsv.s);
    hsv.v = Clamp255(hsv.v);
    return hsv;
}

void ColourHSV_Set(ColourBytes* triple, uint8_t r, uint8_t g, uint8_t b) {
    triple->b[0] = b;
    triple->b[1] = g;
    triple->b[2] = r;
}

uint32_t Colour_PackTriple(const ColourBytes& triple) {
    return static_cast<uint32_t>(triple.b[0]) << 16 | static_cast<uint32_t>(triple.b[1]) << 8 | triple.b[2];
}
