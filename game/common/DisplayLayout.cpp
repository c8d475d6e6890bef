// The display-mode arithmetic of the options.
#include "game/common/DisplayLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/ScriptSupport.h"

namespace display_layout {

namespace {
constexpr double kBaseWidth = 480, kBaseHeight = 270;
}  // namespace

DisplayLayout ComputeDisplayLayout(double dw, double dh, double vw, double vh, double value) {
    using script::Eq;
    DisplayLayout d;
    const double rw = dw / kBaseWidth, rh = dh / kBaseHeight;
    // The scale is the smaller of the two ratios, so the picture fits both ways: 1366 x 768 gives
    // about 2.84 here and 2 once rounded down for value 1.
    if (Eq(value, 0)) {
        d.wscale = std::min(rw, rh);
        d.fullscreen = true;
    } else if (Eq(value, 1)) {
        d.wscale = std::min(std::floor(rw), std::floor(rh));
        d.fullscreen = true;
    } else if (Eq(value, 2) || Eq(value, 3) || Eq(value, 4)) {
        d.wscale = Eq(value, 2) ? 1 : Eq(value, 3) ? 2 : 3;
    } else if (Eq(value, 5)) {
        // The height ratio rounded down is compared with the width ratio itself.
        const double m = std::min(std::floor(rw), std::floor(rh));
        const bool wholeWidth = Eq(rw, std::floor(rw));
        // A picture as wide as the display drops one step: 1920 x 1080 has both ratios at 4 and
        // gets 3, but never below 1. On 2560 x 1080 the width ratio is 5.33, so 4 stays.
        d.wscale = wholeWidth && Eq(std::floor(rh), rw) ? std::max(m - 1, 1.0) : m;
    } else {
        // An unnamed value leaves with `known` false and the defaults, which PictureForWindow
        // takes as no match.
        return d;
    }
    d.known = true;
    // No display, or one smaller than the picture, would scale it to nothing.
    if (Eq(d.wscale, 0)) d.wscale = 1;
    // Only a zero was replaced: value 0 on 240 x 135 keeps its scale of 0.5.
    const double s = d.wscale;
    d.guiScaleX = d.guiScaleY = s;
    if (d.fullscreen) {
        d.guiWidth = vw * s;
        d.guiHeight = vh * s;
        d.guiX = dw / 2 - vw * s / 2;
        d.guiY = dh / 2 - vh * s / 2;
        // The offsets centre the base picture, not the view: 1366 x 768 at scale 2 leaves 203 and
        // 114.
        d.offsetX = Math_Round((dw - kBaseWidth * s) * 0.5);
        d.offsetY = Math_Round((dh - kBaseHeight * s) * 0.5);
    } else {
        // A windowed GUI keeps the base size, with its position and the offsets left at 0.
        d.guiWidth = kBaseWidth;
        d.guiHeight = kBaseHeight;
        d.windowWidth = vw * s;
        d.windowHeight = vh * s;
        d.windowX = dw / 2 - vw * s / 2;
        d.windowY = dh / 2 - vh * s / 2;
    }
    return d;
}

DisplayLayout PictureForWindow(double dw, double dh, double vw, double vh, double value, double w, double h,
                               bool fullscreen) {
    const DisplayLayout chosen = ComputeDisplayLayout(dw, dh, vw, vh, value);
    if (chosen.known && chosen.fullscreen == fullscreen) {
        // The window takes the option's size in whole pixels, as window_set_size does.
        const bool asChosen = fullscreen ? w == dw && h == dh
                                         : w == std::trunc(chosen.windowWidth) && h == std::trunc(chosen.windowHeight);
        if (asChosen) return chosen;
    }
    // The window stands in for the display: 1200 x 715 gives scale 2.5 and an offsetY of 20.
    DisplayLayout fitted = ComputeDisplayLayout(w, h, vw, vh, fullscreen && script::Eq(value, 1) ? 1 : 0);
    // Values 0 and 1 both set `fullscreen`, so the window's real state is put back; the window
    // fields stay 0.
    fitted.fullscreen = fullscreen;
    return fitted;
}

}  // namespace display_layout
