// The scenes' living decor pictures (see SceneArt.h): simple shapes in the
// scene's own colours, each with the motion its animation plays.
#include "tools/gamedata/SceneArt.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void Line(Picture& pic, double x0, double y0, double x1, double y1, uint32_t colour) {
    const int32_t n = int32_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int32_t i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        pic.Set(int32_t(x0 + (x1 - x0) * t), int32_t(y0 + (y1 - y0) * t), colour);
    }
}
double Phase(int32_t frame, int32_t frames) { return frames > 1 ? double(frame) / (frames - 1) : 1.0; }


// A tall grey bird facing left on the bank, a rod held out over the water;
// the line's float dips on alternate frames.
void DrawFisher(Picture& pic, int32_t frame) {
    const double w = pic.width, h = pic.height;
    Art_Ellipse(pic, w * 0.55, h * 0.62, w * 0.22, h * 0.2, 0x8a93a0);            // body
    Art_Ellipse(pic, w * 0.42, h * 0.3, w * 0.13, h * 0.1, 0xb8c0cc);             // head
    Line(pic, w * 0.3, h * 0.32, w * 0.16, h * 0.34, 0xe0a030);            // beak
    pic.Set(int32_t(w * 0.4), int32_t(h * 0.27), 0x101010);                // eye
    Line(pic, w * 0.5, h * 0.8, w * 0.48, h - 1, 0xe0a030);                // legs
    Line(pic, w * 0.62, h * 0.8, w * 0.64, h - 1, 0xe0a030);
    Line(pic, w * 0.58, h * 0.55, 1, h * 0.12, 0x7a5230);                  // rod
    const double bob = frame % 2 ? 2 : 0;
    Line(pic, 1, h * 0.12, 1, h * 0.45 + bob, 0xdcdcdc);                   // line
    Art_Ellipse(pic, 1.5, h * 0.47 + bob, 1.5, 1.2, 0xe03030);                    // float
}

// A frog's head rising out of the water and sinking back.
void DrawFrog(Picture& pic, int32_t frame, int32_t frames) {
    const double t = CrMath_Sin(Phase(frame, frames) * kPi), w = pic.width, h = pic.height;
    const double top = h * (0.85 - 0.5 * t);
    Art_Ellipse(pic, w * 0.5, h * 0.9, w * 0.45, h * 0.1, 0x9fd4e8, 200);        // ripple
    if (t < 0.05) return;
    for (int32_t y = int32_t(top); y < int32_t(h * 0.88); ++y)
        for (int32_t x = int32_t(w * 0.2); x < int32_t(w * 0.8); ++x) pic.Set(x, y, 0x4c9a3a);
    Art_Ellipse(pic, w * 0.33, top, 2, 2, 0x4c9a3a);
    Art_Ellipse(pic, w * 0.67, top, 2, 2, 0x4c9a3a);
    pic.Set(int32_t(w * 0.33), int32_t(top), 0x101010);
    pic.Set(int32_t(w * 0.67), int32_t(top), 0x101010);
}

// A fish leaping in an arc across the picture, a splash where it left.
void DrawFish(Picture& pic, int32_t frame, int32_t frames) {
    const double t = Phase(frame, frames), w = pic.width, h = pic.height;
    const double cx = w * (0.2 + 0.6 * t), cy = h * (0.85 - 0.6 * CrMath_Sin(t * kPi));
    Art_Ellipse(pic, cx, cy, std::max(2.0, w * 0.18), std::max(1.5, h * 0.1), 0xd88a3a);
    pic.Set(int32_t(cx - w * 0.1), int32_t(cy - 1), 0x101010);
    Line(pic, cx + w * 0.16, cy, cx + w * 0.26, cy - 2, 0xd88a3a);
    Line(pic, cx + w * 0.16, cy, cx + w * 0.26, cy + 2, 0xd88a3a);
    Art_Ellipse(pic, w * 0.2, h * 0.92, w * 0.18, h * 0.06, 0x9fd4e8, 200);
}

// A four-pointed glint that swells to the middle frame and fades.
void DrawGlint(Picture& pic, int32_t frame, int32_t frames) {
    const double t = CrMath_Sin(Phase(frame, frames) * kPi);
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    const double r = std::max(0.5, t * std::min(cx, cy));
    const uint8_t alpha = uint8_t(120 + 135 * t);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = std::abs(x - cx), dy = std::abs(y - cy);
            if ((dx < 0.6 && dy <= r) || (dy < 0.6 && dx <= r) || (dx + dy <= r * 0.4))
                pic.Set(x, y, 0xf4fbff, alpha);
        }
}

// Two wings round a dark body, open wide then folded.
void DrawButterfly(Picture& pic, uint32_t colour, int32_t frame) {
    const double w = pic.width, h = pic.height;
    const double open = frame % 2 ? 0.45 : 1.0;
    Art_Ellipse(pic, w * 0.5 - w * 0.25 * open, h * 0.4, w * 0.25 * open + 0.5, h * 0.3, colour);
    Art_Ellipse(pic, w * 0.5 + w * 0.25 * open, h * 0.4, w * 0.25 * open + 0.5, h * 0.3, colour);
    Art_Ellipse(pic, w * 0.5 - w * 0.18 * open, h * 0.75, w * 0.16 * open + 0.5, h * 0.2, colour);
    Art_Ellipse(pic, w * 0.5 + w * 0.18 * open, h * 0.75, w * 0.16 * open + 0.5, h * 0.2, colour);
    Line(pic, w * 0.5, h * 0.15, w * 0.5, h * 0.9, 0x202020);
}

// A brown log with bark lines, cut ends and a patch of moss.
void DrawLog(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x)
            pic.Set(x, y, y == 1 || y == h - 2 ? 0x4a2e18 : (y % 4 == 0 ? 0x6a4424 : 0x86582e));
    Art_Ellipse(pic, 2.5, h / 2.0, 2.5, h / 2.0 - 1, 0xc8a070);
    Art_Ellipse(pic, w - 2.5, h / 2.0, 2.5, h / 2.0 - 1, 0xc8a070);
    Art_Ellipse(pic, w * 0.45, 2.5, w * 0.15, 2, 0x5a8a34);
}

// A stone column: a lighter shaft between a capital and a base.
void DrawColumn(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool cap = y < 3 || y >= h - 3;
            if (!cap && (x < 2 || x >= w - 2)) continue;
            pic.Set(x, y, cap ? 0x6c6a64 : (x == 2 || x == w - 3 ? 0x8a8880 : 0xa8a69c));
        }
}

}  // namespace

// The place a run ended, as a framed view into its area: a band of the
// area's bricks along the top over a checkered floor in darker shades of
// its colour, framed in the colour; the results draw the killer's picture
// standing on that floor.
void DrawArea(Picture& pic, uint32_t colour) {
    const int32_t w = pic.width, h = pic.height, band = std::max(4, h / 5);
    const uint32_t dark = (colour >> 1) & 0x7f7f7f, darker = (dark >> 1) & 0x7f7f7f, darkest = (darker >> 1) & 0x7f7f7f;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                c = colour;
            } else if (y < band) {
                // Rows of bricks, their joints shifted by half a brick each row.
                const int32_t row = (y - 1) / 4, shift = row % 2 ? 4 : 0;
                c = (y - 1) % 4 == 3 || (x + shift) % 8 == 0 ? darker : dark;
            } else if (y == band) {
                c = darkest;
            } else {
                c = ((x / 8) + ((y - band) / 8)) % 2 ? darker : darkest;
            }
            pic.Set(x, y, c);
        }
}

bool SceneArt_IsKind(const std::string& kind) {
    static const char* const kPlain[] = {"fisher", "pond_frog", "pond_fish", "glint", "log",
                                         "column",    "column_light", "column_shadow"};
    for (const char* k : kPlain)
        if (kind == k) return true;
    uint32_t colour;
    if (kind.compare(0, 5, "area_") == 0) return kind.size() == 11 && Art_HexColour(kind.substr(5), colour);
    return kind.compare(0, 10, "butterfly_") == 0 && Art_HexColour(kind.substr(10), colour);
}

bool SceneArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    if (!SceneArt_IsKind(kind)) return false;
    const double w = pic.width, h = pic.height;
    uint32_t colour;
    if (kind == "fisher") DrawFisher(pic, frame);
    else if (kind == "pond_frog") DrawFrog(pic, frame, frames);
    else if (kind == "pond_fish") DrawFish(pic, frame, frames);
    else if (kind == "glint") DrawGlint(pic, frame, frames);
    else if (kind == "log") DrawLog(pic);
    else if (kind == "column") DrawColumn(pic);
    else if (kind == "column_light") Art_Ellipse(pic, w / 2, h / 2, w / 2, h / 2, 0xfff0c0, 90);
    else if (kind == "column_shadow") Art_Ellipse(pic, w / 2, h / 2, w / 2, h / 2, 0x000000, 110);
    else if (kind.compare(0, 5, "area_") == 0 && Art_HexColour(kind.substr(5), colour)) DrawArea(pic, colour);
    else if (Art_HexColour(kind.substr(10), colour)) DrawButterfly(pic, colour, frame);
    return true;
}
