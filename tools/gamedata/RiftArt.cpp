// The rift boss room's placeholder pictures (see RiftArt.h).
#include "tools/gamedata/RiftArt.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kEarth = 0x4a3a5a, kViolet = 0x8a3ac8, kGoo = 0x5a2a7a, kDark = 0x24103a, kDarkRim = 0x6a3f9a;
constexpr uint32_t kBlack = 0x0a0610, kSpikeEdge = 0xc8a8f0;

uint32_t Mixed(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double v = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
        return uint32_t(std::clamp(int(v + 0.5), 0, 255)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

double Centre(int32_t size) { return (size - 1) / 2.0; }

// A mound filling the lower part of the box; a stage tears violet seams in it.
void DrawPile(Picture& pic, int32_t stage) {
    const double cx = Centre(pic.width), base = pic.height - 1, rx = pic.width / 2.0, ry = pic.height - 1.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double u = (x - cx) / rx, v = (base - y) / ry;
            if (v < 0 || u * u + v * v > 1.0) continue;
            const bool rim = u * u + v * v > 0.8;
            const bool seam = stage > 0 && (x * 5 + y * 3) % (12 - 3 * stage) == 0;
            pic.Set(x, y, seam ? kViolet : rim ? Mixed(kEarth, 0x000000, 0.4) : Mixed(kEarth, 0xffffff, 0.1 * (y % 3)));
        }
}

// A round blob filling the box with a darker rim and a glint.
void DrawBlob(Picture& pic, uint32_t colour, double squash) {
    const double cx = Centre(pic.width), cy = Centre(pic.height), rx = pic.width / 2.0, ry = pic.height / 2.0 * squash;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double u = (x - cx) / rx, v = (y - cy) / ry, d = u * u + v * v;
            if (d > 1.0) continue;
            const bool glint = u < -0.2 && u > -0.6 && v < -0.2 && v > -0.6;
            pic.Set(x, y, glint ? Mixed(colour, 0xffffff, 0.5) : d > 0.7 ? Mixed(colour, 0x000000, 0.4) : colour);
        }
}

// A ring that swells over the frames and breaks on the last ones.
void DrawBubble(Picture& pic, int32_t frame, int32_t frames) {
    const double t = frames > 1 ? double(frame) / (frames - 1) : 1.0;
    const double cx = Centre(pic.width), cy = Centre(pic.height), r = std::min(pic.width, pic.height) / 2.0 * (0.3 + 0.7 * t);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d > r || d < r - 1.5) continue;
            if (t > 0.8 && (x + y) % 2) continue;  // popping
            pic.Set(x, y, Mixed(kGoo, 0xffffff, 0.4));
        }
}

// Smoke: a soft dark violet puff, `thick` the alpha at its heart.
void DrawSmoke(Picture& pic, double thick, int32_t frame) {
    const double cx = Centre(pic.width), cy = Centre(pic.height), r = std::min(pic.width, pic.height) / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double a = CrMath_Atan2(y - cy, x - cx);
            const double edge = r * (0.85 + 0.15 * CrMath_Cos(5 * a + frame));
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / edge;
            if (d > 1.0) continue;
            pic.Set(x, y, d > 0.8 ? kDarkRim : Mixed(kDark, kDarkRim, d * 0.4), uint8_t(255 * thick * (1.0 - 0.5 * d)));
        }
}

// A black spike from its base at the left edge to its point at the right,
// edged in pale violet so that it reads against the dark smoke it stands in.
void DrawSpike(Picture& pic) {
    const double cy = Centre(pic.height), half = pic.height / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double reach = half * (1.0 - double(x) / pic.width);
            const double off = std::abs(y - cy);
            if (off > reach) continue;
            pic.Set(x, y, off > reach - 1.2 ? kSpikeEdge : kBlack);
        }
}

// A thin tapering splinter through the middle, turned by the picture's size,
// so that the debris of several sizes does not all lie one way.
void DrawShard(Picture& pic) {
    const double cx = Centre(pic.width), cy = Centre(pic.height), r = std::min(pic.width, pic.height) / 2.0;
    const double turn = kPi * double((pic.width * 7 + pic.height * 3) % 12) / 12.0;
    const double ux = CrMath_Cos(turn), uy = CrMath_Sin(turn);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double along = (x - cx) * ux + (y - cy) * uy, across = std::abs((x - cx) * uy - (y - cy) * ux);
            const double reach = 1.8 * (1.0 - std::abs(along) / r);
            if (std::abs(along) > r || across > reach) continue;
            pic.Set(x, y, across < reach - 0.8 ? kDark : kDarkRim);
        }
}

// A zigzag bolt from top to bottom, its kinks moving frame by frame.
void DrawBolt(Picture& pic, int32_t frame) {
    double x = Centre(pic.width);
    for (int32_t y = 0; y < pic.height; ++y) {
        const int32_t kink = (y / 3 + frame) % 4;
        x += kink < 2 ? 1 : -1;
        x = std::clamp(x, 1.0, pic.width - 2.0);
        pic.Set(int32_t(x), y, 0xf0d8ff);
        pic.Set(int32_t(x) - 1, y, kViolet);
        pic.Set(int32_t(x) + 1, y, kViolet);
    }
}

// A two-armed spiral turned a little further each frame; `shrink` 0 to 1
// pulls it in.
void DrawSpiral(Picture& pic, int32_t frame, int32_t frames, double shrink) {
    const double cx = Centre(pic.width), cy = Centre(pic.height);
    const double r = std::min(pic.width, pic.height) / 2.0 * (1.0 - 0.9 * shrink);
    const double turn = frames > 0 ? 2 * kPi * frame / frames : 0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d > r) continue;
            const double a = CrMath_Atan2(y - cy, x - cx) + turn - 3.0 * d / std::max(1.0, r);
            const bool arm = std::fmod(std::abs(a), kPi) < kPi * 0.35;
            pic.Set(x, y, arm ? kDarkRim : kDark, uint8_t(d < r - 1 ? 255 : 160));
        }
}

// A small bright diamond.
void DrawMote(Picture& pic) {
    const double cx = Centre(pic.width), cy = Centre(pic.height), r = std::min(pic.width, pic.height) / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = std::abs(x - cx) + std::abs(y - cy);
            if (d <= r) pic.Set(x, y, d < r / 2 ? 0xf0d8ff : kViolet);
        }
}

bool PileStage(const std::string& kind, int32_t& stage) {
    if (kind.size() != 6 || kind.compare(0, 5, "pile_") != 0 || kind[5] < '0' || kind[5] > '2') return false;
    stage = kind[5] - '0';
    return true;
}

const char* const kKinds[] = {"clod",       "goo",        "goo_puddle", "goo_bubble",    "dark_cloud",
                              "dark_puff",  "dark_smoke", "dark_spike", "dark_shard",    "dark_bolt",
                              "dark_vortex", "dark_collapse", "dark_mote"};

}  // namespace

bool RiftArt_IsKind(const std::string& kind) {
    int32_t stage;
    if (PileStage(kind, stage)) return true;
    for (const char* k : kKinds)
        if (kind == k) return true;
    return false;
}

bool RiftArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    int32_t stage;
    const double t = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    if (PileStage(kind, stage)) DrawPile(pic, stage);
    else if (kind == "clod") DrawBlob(pic, kEarth, 0.8);
    else if (kind == "goo") DrawBlob(pic, kGoo, frame % 2 ? 0.85 : 1.0);
    else if (kind == "goo_puddle") DrawBlob(pic, kGoo, 1.0);
    else if (kind == "goo_bubble") DrawBubble(pic, frame, frames);
    else if (kind == "dark_cloud") DrawSmoke(pic, 1.0, frame);
    else if (kind == "dark_puff") DrawSmoke(pic, 0.8, frame);
    else if (kind == "dark_smoke") DrawSmoke(pic, 0.6, frame);
    else if (kind == "dark_spike") DrawSpike(pic);
    else if (kind == "dark_shard") DrawShard(pic);
    else if (kind == "dark_bolt") DrawBolt(pic, frame);
    else if (kind == "dark_vortex") DrawSpiral(pic, frame, frames, 0.0);
    else if (kind == "dark_collapse") DrawSpiral(pic, frame, frames, t);
    else if (kind == "dark_mote") DrawMote(pic);
    else return false;
    return true;
}
