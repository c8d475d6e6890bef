// How far a text's colour stands out from the colour under it: each colour's
// relative luminance (from its sRGB channels) and the contrast ratio of two.
#pragma once

#include <algorithm>
#include <cmath>

namespace contrast {

// A colour's relative luminance, its channels 0 to 255: 0 (black) to 1 (white).
inline double Luminance(double r, double g, double b) {
    const auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
// The contrast ratio of two luminances, lighter over darker: 1 (alike) to 21 (black on white).
inline double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace contrast
