// What a level shows for a player to tell apart, each drawn as what it is.
#include "tools/gamedata/LevelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/CrMath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kGold = 0xf0c830, kGoldDark = 0x3a2808, kShine = 0xfff4b0, kInk = 0x1c1410;

// Darkens every inked pixel beside a clear one, so the shape shows on any floor.
void Outline(Picture& pic) { Art_Rim(pic, [](uint32_t c) { return Art_Mixed(c, 0x000000, 0.55); }); }
// Rows of characters as pixels at (left, top): each character's colour from `colours`, '.' clear.
void Rows(Picture& pic, const std::vector<const char*>& rows, int32_t left, int32_t top,
          uint32_t (*colour)(char)) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (int32_t c = 0; rows[r][c]; ++c)
            if (rows[r][c] != '.') pic.Set(left + c, top + int32_t(r), colour(rows[r][c]));
}

// The "+" of an extra thing, white on a dark edge, in the picture's top right corner.
void Plus(Picture& pic) {
    const int32_t cx = pic.width - 2, cy = 1;
    for (int32_t y = cy - 2; y <= cy + 2; ++y)
        for (int32_t x = cx - 2; x <= cx + 2; ++x)
            if (std::abs(x - cx) + std::abs(y - cy) <= 2 && (x == cx || y == cy || std::abs(x - cx) + std::abs(y - cy) == 2))
                pic.Set(x, y, kInk);
    for (int32_t d = -1; d <= 1; ++d) {
        pic.Set(cx + d, cy, 0xffffff);
        pic.Set(cx, cy + d, 0xffffff);
    }
}
// A pixel up on the middle frames of the bob.
int32_t Bob(int32_t frame, int32_t frames) { return frames > 1 && (frame % 4 == 1 || frame % 4 == 2) ? 1 : 0; }

void CarriedKey(Picture& pic, int32_t frame, int32_t frames) {
    // A key lying on its side, long and thin as a key is: bow, shaft and bit.
    static const std::vector<const char*> kKey = {".GGG......", "G...G.....", "G...GGGGGG", "G...G..G.G",
                                                  ".GGG...G.G"};
    const int32_t top = pic.height - 7 - Bob(frame, frames);
    Rows(pic, kKey, 1, top + 1, [](char) { return kGoldDark; });  // its shadow, a pixel down and right
    Rows(pic, kKey, 0, top, [](char) { return kGold; });
    pic.Set(1 + frame % 4 + 5, top + 2, kShine);
    Plus(pic);
}
void CarriedCoin(Picture& pic, int32_t frame, int32_t frames) {
    // A round gold coin, as wide as it is tall.
    const double r = std::min(pic.width - 3, pic.height - 3) / 2.0;
    const double cx = r, cy = pic.height - r - Bob(frame, frames);
    Art_Ellipse(pic, cx, cy, r, r, 0xf2c21c);
    Outline(pic);
    for (int32_t y = int32_t(cy - r / 2); y < int32_t(cy + r / 2); ++y) pic.Set(int32_t(cx), y, kShine);
    pic.Set(int32_t(cx) - 1 + frame % 2, int32_t(cy - r / 2) - 1, 0xffffff);
    Plus(pic);
}

// A flat pool: see-through in the colour, a lighter rim, a moving glint.
void Puddle(Picture& pic, uint32_t colour, int32_t shape, int32_t frame) {
    const double w = pic.width, h = pic.height;
    struct Blob {
        double cx, cy, rx, ry;
    };
    std::vector<Blob> blobs;
    if (shape == 1) {
        blobs = {{w / 2, h * 0.58, w * 0.46, h * 0.26}};
    } else if (shape == 2) {
        blobs = {{w * 0.44, h * 0.6, w * 0.4, h * 0.22}, {w * 0.7, h * 0.46, w * 0.24, h * 0.16}};
    } else {
        blobs = {{w * 0.42, h * 0.56, w * 0.32, h * 0.2}, {w * 0.82, h * 0.7, w * 0.1, h * 0.07},
                 {w * 0.78, h * 0.36, w * 0.08, h * 0.06}};
    }
    const auto inside = [&](double x, double y, double grow) {
        for (const Blob& b : blobs) {
            const double dx = (x - b.cx) / (b.rx + grow), dy = (y - b.cy) / (b.ry + grow);
            if (dx * dx + dy * dy <= 1.0) return true;
        }
        return false;
    };
    const uint32_t rim = Art_Mixed(colour, 0xffffff, 0.35), deep = Art_Mixed(colour, 0x000000, 0.25);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py, 0)) continue;
            const bool edge = !inside(px, py, -1.0);
            pic.Set(x, y, edge ? rim : deep, edge ? 210 : 160);
        }
    // The glint: a short light stroke on the main pool, shifting over the frames.
    const Blob& b = blobs.front();
    const int32_t gy = int32_t(b.cy - b.ry * 0.35), gx = int32_t(b.cx - b.rx * 0.4) + frame % 4;
    for (int32_t d = 0; d < std::max(1, int32_t(b.rx / 3)); ++d)
        if (inside(gx + d + 0.5, gy + 0.5, -1.0)) pic.Set(gx + d, gy, 0xffffff, 200);
}

void GoldSkull(Picture& pic) {
    const double w = pic.width, h = pic.height;
    const uint32_t gold = 0xffc41c;
    Art_Ellipse(pic, w / 2, h * 0.42, w * 0.4, h * 0.36, gold);
    Art_Box(pic, int32_t(w * 0.3), int32_t(h * 0.6), int32_t(w * 0.7) - 1, int32_t(h * 0.86), gold);
    // Eye sockets, the nose and the teeth's gaps in dark ink.
    // Two sockets a pixel either side of the middle, alike, the nose between them below.
    const int32_t mid = pic.width / 2, eyeY = int32_t(h * 0.34), eyeH = std::max(2, int32_t(h * 0.2));
    const int32_t eyeW = std::max(2, int32_t(w * 0.2));
    Art_Box(pic, mid - 1 - eyeW, eyeY, mid - 2, eyeY + eyeH - 1, kInk);
    Art_Box(pic, mid + 1, eyeY, mid + eyeW, eyeY + eyeH - 1, kInk);
    pic.Set(mid - 1, eyeY + eyeH, kInk);
    pic.Set(mid, eyeY + eyeH, kInk);
    for (int32_t x = int32_t(w * 0.3) + 1; x < int32_t(w * 0.7) - 1; x += 2) pic.Set(x, int32_t(h * 0.86), kInk);
    Outline(pic);
    pic.Set(int32_t(w * 0.34), int32_t(h * 0.18), kShine);
}

// Frame 0 full, the last frame empty: the arc left runs clockwise from the top.
void Countdown(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const double left = frames > 1 ? 1.0 - double(frame) / (frames - 1) : 1.0;
    const double cx = pic.width / 2.0, cy = pic.height / 2.0, r = std::min(pic.width, pic.height) / 2.0 - 0.5;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > r || d < r - 2.5) continue;
            double a = CrMath_Atan2(dx, -dy) / (2 * kPi);  // 0 at the top, growing clockwise
            if (a < 0) a += 1;
            if (a < left) pic.Set(x, y, colour);
            else pic.Set(x, y, 0x202020, 110);
        }
}

void EggBomb(Picture& pic, int32_t frame) {
    const double w = pic.width, h = pic.height;
    Art_Ellipse(pic, w / 2, h * 0.6, w * 0.36, h * 0.38, 0xf4ecd0);
    for (const auto& [fx, fy] : {std::pair<double, double>{0.38, 0.5}, {0.6, 0.66}, {0.46, 0.8}, {0.64, 0.42}})
        pic.Set(int32_t(w * fx), int32_t(h * fy), 0x8a5a30);
    Outline(pic);
    // The fuse from the egg's top, its spark blinking.
    const int32_t fx = int32_t(w / 2), top = int32_t(h * 0.22);
    pic.Set(fx, top, kInk);
    pic.Set(fx + 1, top - 1, kInk);
    const uint32_t spark = frame % 2 ? 0xfff060 : 0xff6020;
    pic.Set(fx + 2, top - 2, spark);
    if (frame % 2) {
        pic.Set(fx + 1, top - 2, spark);
        pic.Set(fx + 2, top - 1, spark);
        pic.Set(fx + 3, top - 2, spark);
    }
}

void Crate(Picture& pic, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    const uint32_t wood = 0xb07a3c, dark = 0x6a4420, brace = 0x8a5a2a;
    Art_Box(pic, 0, 0, w - 1, h - 1, dark);
    Art_Box(pic, 2, 2, w - 3, h - 3, wood);
    for (int32_t i = 2; i < std::min(w, h) - 2; ++i) {
        pic.Set(i, i, brace);
        pic.Set(w - 1 - i, i, brace);
    }
    for (int32_t y = 2 + (h - 4) / 3; y < h - 2; y += (h - 4) / 3) Art_Box(pic, 2, y, w - 3, y, Art_Mixed(wood, dark, 0.4));
    // Over its last frames it splits down the middle, wider frame by frame.
    const int32_t from = frames * 6 / 10;
    if (frames > 1 && frame >= from) {
        const int32_t gap = 1 + (frame - from) * (w / 4) / std::max(1, frames - 1 - from);
        Art_Box(pic, w / 2 - gap / 2, 0, w / 2 - gap / 2 + gap - 1, h - 1, 0, 0);
    }
}

void Spear(Picture& pic, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height, mid = h / 2;
    const int32_t head = std::max(3, w / 3);
    const uint32_t shaft = 0x8a5a2a, steel = 0xc8ccd4;
    for (int32_t x = 0; x < w - head; ++x) {
        pic.Set(x, mid - 1, shaft);
        pic.Set(x, mid, Art_Mixed(shaft, 0x000000, 0.3));
    }
    for (int32_t k = 0; k < head; ++k) {
        const int32_t x = w - head + k;
        const int32_t half = std::max(0, (h / 2) * (head - 1 - k) / std::max(1, head - 1));
        for (int32_t y = mid - 1 - half; y <= mid + half; ++y) pic.Set(x, y, y >= mid ? Art_Mixed(steel, 0x000000, 0.3) : steel);
    }
    // A glint running along the head.
    pic.Set(w - head + (frames > 1 ? frame % head : 0), mid - 1, 0xffffff);
}

bool HexKind(const std::string& kind, const char* prefix, uint32_t& colour, std::string& rest) {
    const std::string p = prefix;
    if (kind.size() < p.size() + 6 || kind.compare(0, p.size(), p) != 0) return false;
    if (!Art_HexColour(kind.substr(p.size(), 6), colour)) return false;
    rest = kind.substr(p.size() + 6);
    return true;
}
// "puddle_RRGGBB_N": the shape number, or 0 when the kind is no puddle.
int32_t PuddleShape(const std::string& kind, uint32_t& colour) {
    std::string rest;
    if (!HexKind(kind, "puddle_", colour, rest) || rest.size() != 2 || rest[0] != '_') return 0;
    return rest[1] >= '1' && rest[1] <= '3' ? rest[1] - '0' : 0;
}

}  // namespace

bool LevelArt_IsKind(const std::string& kind) {
    if (kind == "carried_key" || kind == "carried_coin" || kind == "goldskull" || kind == "eggbomb" ||
        kind == "crate" || kind == "spear")
        return true;
    uint32_t colour;
    std::string rest;
    return PuddleShape(kind, colour) > 0 || (HexKind(kind, "countdown_", colour, rest) && rest.empty());
}

bool LevelArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    uint32_t colour;
    std::string rest;
    if (kind == "carried_key") CarriedKey(pic, frame, frames);
    else if (kind == "carried_coin") CarriedCoin(pic, frame, frames);
    else if (kind == "goldskull") GoldSkull(pic);
    else if (kind == "eggbomb") EggBomb(pic, frame);
    else if (kind == "crate") Crate(pic, frame, frames);
    else if (kind == "spear") Spear(pic, frame, frames);
    else if (const int32_t shape = PuddleShape(kind, colour); shape > 0) Puddle(pic, colour, shape, frame);
    else if (HexKind(kind, "countdown_", colour, rest) && rest.empty()) Countdown(pic, colour, frame, frames);
    else return false;
    return true;
}
