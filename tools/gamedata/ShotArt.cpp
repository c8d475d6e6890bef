// The later guns' shots and what they leave, and the plain bullet's re-inked slug (see ShotArt.h).
#include "tools/gamedata/ShotArt.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"

namespace {

// The shots' hues; "gold" is the coin bullet's and its sparks'.
bool ShotHue(const std::string& name, uint32_t& colour) {
    static const struct { const char* name; uint32_t rgb; } kHues[] = {
        {"red", 0xf03838},    {"orange", 0xf08820}, {"green", 0x50e040}, {"white", 0xe8eef4},
        {"olive", 0x6a7a30},  {"yellow", 0xf0e040}, {"gold", 0xffc41c},  {"cyan", 0x40e0e8},
        {"azure", 0x3090ff},  {"steel", 0xa8b4c0},  {"lime", 0xc0f030},  {"ice", 0xb8f4ff},
        {"violet", 0xc850ff}, {"teal", 0x20c8a8},   {"brown", 0xa06a38}, {"blue", 0x4068f0},
        {"crimson", 0xd01840}, {"sky", 0x78c8ff},   {"frost", 0xd8ecff},  {"pearl", 0xf4f0e0},
        {"rust", 0xc05a28},   {"pink", 0xff80b8},   {"mint", 0x70f0b0},   {"purple", 0x8030e0},
        {"amber", 0xffb020},  {"magenta", 0xf030d0}, {"sea", 0x1890b0}, {"ember", 0x9a3a12}};
    for (const auto& h : kHues)
        if (name == h.name) {
            colour = h.rgb;
            return true;
        }
    return false;
}

// "<prefix><hue>": the hue after a known prefix.
bool Hued(const std::string& kind, const char* prefix, uint32_t& colour) {
    const std::string p = prefix;
    return kind.compare(0, p.size(), p) == 0 && ShotHue(kind.substr(p.size()), colour);
}

uint32_t Lighter(uint32_t c) { return ((c >> 1) & 0x7f7f7f) + 0x7f7f7f; }
uint32_t Darker(uint32_t c) { return (c >> 1) & 0x7f7f7f; }

// A streak filling its box, its bright head on the left: a bullet is drawn
// turned half a turn from its flight, so the left end leads. A glint runs
// down its length frame by frame.
void DrawBolt(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const double ax = pic.width / 2.0, ay = pic.height / 2.0;
    const int32_t glint = frames > 1 ? 1 + frame * std::max(1, pic.width - 2) / frames : -1;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double ex = (x + 0.5 - ax) / ax, ey = (y + 0.5 - ay) / ay;
            if (ex * ex + ey * ey > 1.15) continue;
            const bool head = x == 0 || (x == 1 && y * 2 + 1 == pic.height);
            const bool rim = y == 0 || y == pic.height - 1;
            uint32_t c = head ? 0xffffff : rim ? Darker(colour) : colour;
            if (x == glint && !rim) c = Lighter(colour);
            pic.Set(x, y, c);
        }
}

// A burst of short rays in the hue that opens frame by frame and fades.
void DrawImpact(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    const double r = std::min(pic.width, pic.height) / 2.0;
    const double t = frames > 1 ? double(frame) / (frames - 1) : 1.0;
    const double inner = (r - 1) * t * 0.6, outer = 1 + (r - 1) * (0.4 + 0.6 * t);
    const uint8_t alpha = uint8_t(255 - 150 * t);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = x - cx, dy = y - cy, d = CrMath_Hypot(dx, dy);
            const bool ray = std::fabs(dx) < 0.6 || std::fabs(dy) < 0.6 || std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.6;
            if (d <= 1.0 && t < 0.5) pic.Set(x, y, 0xffffff, alpha);
            else if (ray && d >= inner && d <= outer) pic.Set(x, y, d < outer - 1 ? Lighter(colour) : colour, alpha);
        }
}

// A swing: a crescent bulging to the left (the side that leads, as a swing
// is drawn turned back along its travel) that sweeps from the top down over
// the frames, its edge bright, fading behind.
void DrawArc(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const double cx = pic.width - 1.0, cy = (pic.height - 1) / 2.0;
    const double outer = std::min(pic.width - 1.0, pic.height / 2.0), inner = outer * 0.62;
    // The part of the half circle shown: from its top to `reach`, growing with the frames.
    const double t = frames > 1 ? double(frame + 1) / frames : 1.0;
    const double reach = -90 + 180 * t;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = x - cx, dy = y - cy, d = CrMath_Hypot(dx, dy);
            if (dx > 0 || d > outer || d < inner) continue;
            const double a = CrMath_Atan2(dy, -dx) * 180 / 3.14159265358979323846;  // -90 top, 90 bottom
            if (a > reach) continue;
            const bool edge = d > outer - 1.2 || a > reach - 20;
            pic.Set(x, y, edge ? 0xffffff : colour, uint8_t(edge ? 255 : 150 + 105 * (a + 90) / 180));
        }
}

// A spray of drops in the hue that spreads outward and thins over the frames.
void DrawSpray(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    // Drops big and light enough to read on a dark floor beside the muzzle's
    // flash: a light core with arms of the hue, shrinking to single pixels
    // on the last frame as they thin out.
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    const double r = std::min(pic.width, pic.height) / 2.0 - 1;
    const double t = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    for (int32_t k = 0; k < 9; ++k) {
        const double a = k * 2.3998, d = (0.25 + 0.75 * t) * r * (0.5 + 0.5 * ((k * 7) % 5) / 4.0);
        const int32_t x = int32_t(std::lround(cx + d * CrMath_Cos(a))), y = int32_t(std::lround(cy + d * CrMath_Sin(a)));
        const uint8_t alpha = uint8_t(255 - 80 * t);
        if (frame < frames - 1)
            for (const auto& arm : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                pic.Set(x + arm.first, y + arm.second, colour, alpha);
        pic.Set(x, y, k % 3 == 0 ? 0xffffff : Lighter(colour), alpha);
    }
}

// The grenade: a dark round shell with a bright band; on the fuse's frames
// (1 on) its cap blinks red, faster toward the end.
void DrawGrenade(Picture& pic, int32_t frame) {
    constexpr uint32_t kShell = 0x4a5a22, kBand = 0xa8b848, kFuse = 0xff3020;
    const double cx = (pic.width - 1) / 2.0, cy = pic.height / 2.0;
    const double r = std::min(pic.width, pic.height) / 2.0 - 0.5;
    for (int32_t y = 1; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = CrMath_Hypot(x - cx, y - cy);
            if (d > r) continue;
            pic.Set(x, y, std::fabs(y - cy) < 0.6 ? kBand : (d > r - 1 ? Darker(kShell) : kShell));
        }
    const bool lit = frame > 0 && (frame % 2 == 1 || frame >= 5);
    const int32_t mid = pic.width / 2;
    for (int32_t x = mid - 1; x <= mid; ++x) pic.Set(x, 0, lit ? kFuse : 0x303030);
    if (lit) pic.Set(mid, 1, 0xffe0a0);
}

// The grenade's shadow: a dark ellipse, smaller while the grenade flies
// (frame 0) than once it lies on the ground (frame 1).
void DrawGrenadeShadow(Picture& pic, int32_t frame) {
    const double ax = pic.width / 2.0 * (frame == 0 ? 0.7 : 1.0), ay = pic.height / 2.0 * (frame == 0 ? 0.7 : 1.0);
    const double cx = pic.width / 2.0, cy = pic.height / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double ex = (x + 0.5 - cx) / ax, ey = (y + 0.5 - cy) / ay;
            if (ex * ex + ey * ey <= 1.0) pic.Set(x, y, 0x101018, 140);
        }
}

// A drop of the hue: round, darker at its rim, with a white glint.
void DrawDrop(Picture& pic, uint32_t colour) {
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    const double r = std::min(pic.width, pic.height) / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = CrMath_Hypot(x - cx, y - cy);
            if (d <= r - 0.4) pic.Set(x, y, d > r - 1.4 ? Darker(colour) : colour, 230);
        }
    pic.Set(int32_t(cx - r / 3), int32_t(cy - r / 3), 0xffffff);
}

// A spark of the hue: a plus on even frames, a cross on odd ones, white at
// its heart.
void DrawSpark(Picture& pic, uint32_t colour, int32_t frame) {
    const int32_t cx = pic.width / 2, cy = pic.height / 2;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const int32_t dx = std::abs(x - cx), dy = std::abs(y - cy);
            const bool on = frame % 2 == 0 ? (dx == 0 || dy == 0) : dx == dy;
            if (on) pic.Set(x, y, dx + dy == 0 ? 0xffffff : colour);
        }
}

// A scratch of the hue: three short parallel strokes slanting up to the
// right, as a shot leaves on a wall.
void DrawScratch(Picture& pic, uint32_t colour) {
    const int32_t n = std::min(pic.width, pic.height);
    for (int32_t k = -1; k <= 1; ++k)
        for (int32_t t = 1; t < n - 1; ++t) {
            const int32_t x = t + k * 2, y = n - 1 - t;
            if (t < 2 && k != 0) continue;
            pic.Set(x, y, t == n / 2 ? 0xffffff : colour);
        }
}

// "back_<hue>": the bolt turned round, led by its right end, for a shot
// flying home.
void DrawBack(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    Picture bolt(pic.width, pic.height);
    DrawBolt(bolt, colour, frame, frames);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const size_t from = (size_t(y) * size_t(pic.width) + size_t(pic.width - 1 - x)) * 4;
            const size_t to = (size_t(y) * size_t(pic.width) + size_t(x)) * 4;
            for (size_t c = 0; c < 4; ++c) pic.rgba[to + c] = bolt.rgba[from + c];
        }
}

}  // namespace

// "slug_<hue>": the plain bullet's own shape (its disc and the pixel that
// walks its edge, so its precise mask stays as it was), re-inked to read on
// dark and light floors alike: a deep orange rim round a bright core in the
// hue, a white heart on the odd frames.
void DrawSlug(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const Picture shape = Art_Draw("bullet", pic.width, pic.height, frame, frames, 0);
    const auto in = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < shape.width && y < shape.height && shape.Alpha(x, y) != 0;
    };
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            if (!in(x, y)) continue;
            const bool rim = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            const bool heart = std::abs(x - cx) < 1 && std::abs(y - cy) < 1;
            pic.Set(x, y, rim ? 0xe06010 : heart && frame % 2 ? 0xffffff : colour, shape.Alpha(x, y));
        }
}

bool ShotArt_IsKind(const std::string& kind) {
    uint32_t colour;
    return kind == "grenade" || kind == "grenade_shadow" || Hued(kind, "bolt_", colour) || Hued(kind, "back_", colour) || Hued(kind, "arc_", colour) ||
           Hued(kind, "spray_", colour) ||
           Hued(kind, "impact_", colour) || Hued(kind, "drop_", colour) || Hued(kind, "spark_", colour) ||
           Hued(kind, "scratch_", colour) || Hued(kind, "slug_", colour);
}

bool ShotArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    uint32_t colour;
    if (kind == "grenade") DrawGrenade(pic, frame);
    else if (kind == "grenade_shadow") DrawGrenadeShadow(pic, frame);
    else if (Hued(kind, "bolt_", colour)) DrawBolt(pic, colour, frame, frames);
    else if (Hued(kind, "back_", colour)) DrawBack(pic, colour, frame, frames);
    else if (Hued(kind, "arc_", colour)) DrawArc(pic, colour, frame, frames);
    else if (Hued(kind, "spray_", colour)) DrawSpray(pic, colour, frame, frames);
    else if (Hued(kind, "impact_", colour)) DrawImpact(pic, colour, frame, frames);
    else if (Hued(kind, "drop_", colour)) DrawDrop(pic, colour);
    else if (Hued(kind, "spark_", colour)) DrawSpark(pic, colour, frame);
    else if (Hued(kind, "scratch_", colour)) DrawScratch(pic, colour);
    else if (Hued(kind, "slug_", colour)) DrawSlug(pic, colour, frame, frames);
    else return false;
    return true;
}
