// The family pictures: birds, enemy silhouettes, area walls, key caps, pickups and the logo.
#include "tools/gamedata/FamilyArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/code/CrMath.h"

namespace {

uint32_t Darker(uint32_t c) { return (c >> 1) & 0x7f7f7f; }
uint32_t Mixed(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double v = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
        return uint32_t(std::clamp(int(v + 0.5), 0, 255)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}
uint32_t Brightness(uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); }

bool Filled(const Picture& pic, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < pic.width && y < pic.height && pic.Alpha(x, y) != 0;
}

// Darkens every drawn pixel beside an empty one, so a shape shows on any ground.
void Rim(Picture& pic) { Art_Rim(pic, Darker); }


// Fills the triangle a, b, c (pixel centres inside it).
void Triangle(Picture& pic, double ax, double ay, double bx, double by, double cx, double cy, uint32_t colour) {
    const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py),
                         d3 = side(cx, cy, ax, ay, px, py);
            const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
            if (!(neg && pos)) pic.Set(x, y, colour);
        }
}


// ---------------------------------------------------------------- birds

enum class Beak { Point, Bill, Hook };
enum class Crown { None, Comb, Crest, Tuft };
struct BirdLook {
    uint32_t body = 0x8a8a8a, beak = 0x8a8a8a, belly = 0, crown = 0, head = 0;
    Beak bill = Beak::Point;
    Crown top = Crown::None;
    bool egg = false, sleepy = false, mask = false, broadTail = false, eyed = true;
    uint32_t rim = 0;  // a pale edge round a bird dark enough to vanish on a dark floor (0: none)
};

bool HeroLook(const std::string& kind, BirdLook& look) {
    if (kind == "bird_crow") {  // the shop's crow: black with a grey beak
        look = BirdLook{};
        look.body = 0x2a2a34, look.beak = 0x8a909a, look.top = Crown::Tuft, look.crown = 0x2a2a34;
        return true;
    }
    if (kind == "bird_penguin") {  // the shop's penguin: the penguin's look with a red scarf
        HeroLook("hero_5", look);
        look.top = Crown::Crest, look.crown = 0xd03030;
        return true;
    }
    if (kind == "hero_locked") {
        look = BirdLook{};
        look.eyed = false;
        return true;
    }
    if (kind == "hero_custom") {  // a mod's stand-in: the plain grey bird, marked "?" below
        look = BirdLook{};
        return true;
    }
    if (kind.size() != 6 || kind.compare(0, 5, "hero_") != 0 || kind[5] < '0' || kind[5] > '9') return false;
    BirdLook b;
    switch (kind[5] - '0') {
        case 0: b.body = 0xf0d030, b.beak = 0xf07818, b.bill = Beak::Bill; break;                      // duck
        case 1: b.body = 0x40a8a0, b.beak = 0x6a4424, b.bill = Beak::Bill, b.broadTail = true; break;  // platypus
        case 2: b.body = 0x3070f0, b.beak = 0xf0c020, b.belly = 0xe0ecff; break;                        // bluebird
        case 3: b.body = 0xf4f0e8, b.beak = 0xf0b020, b.top = Crown::Comb, b.crown = 0xe02020; break;   // chicken
        case 4:                                                                                         // parrot
            b.body = 0x40c040, b.beak = 0xf0e060, b.bill = Beak::Hook, b.top = Crown::Crest, b.crown = 0xe83030;
            break;
        case 5: b.body = 0x303848, b.beak = 0xf08020, b.belly = 0xf4f4f4; break;  // penguin
        case 6: b.body = 0xa8b0b8, b.beak = 0xf0d020, b.head = 0xffffff, b.bill = Beak::Hook; break;  // seagull
        case 7: b.body = 0xf0e0b0, b.beak = 0xf0a030, b.egg = true; break;                            // egg
        case 8:                                                                                       // enigma
            b.body = 0x9048d0, b.beak = 0xc8c8d0, b.mask = true, b.top = Crown::Tuft, b.crown = 0x301850;
            break;
        default: b.body = 0x9a6a3a, b.beak = 0xf0a040, b.sleepy = true, b.belly = 0xc8a070; break;  // slacker
    }
    look = b;
    return true;
}

// A bird seen from the side, facing right: a round body with a wing, a head
// with an eye and a beak, feet below; the wing flaps and the feet step from
// frame to frame, and the whole bird bobs a pixel.
void DrawBird(Picture& pic, const BirdLook& b, int32_t frame, double scale = 1.0) {
    const double w = pic.width, h = pic.height, s = std::min(w, h) * scale;
    const double ox = (w - s) / 2, oy = (h - s) / 2 + (frame % 2 ? 0.0 : 0.0);
    const double bob = frame % 2;
    auto X = [&](double u) { return ox + u * s; };
    auto Y = [&](double v) { return oy + v * s + bob; };
    const uint32_t wing = Mixed(b.body, 0x000000, 0.3);
    if (b.egg) {
        Art_Ellipse(pic, X(0.5), Y(0.54), 0.34 * s, 0.42 * s, b.body);
        // A zigzag crack round its middle, and a small beak poking through.
        for (int32_t x = 0; x < pic.width; ++x) {
            const int32_t y = int32_t(Y(0.52) + ((x / 2) % 2 ? 1 : -1) * std::max(1.0, s / 16));
            if (Filled(pic, x, y)) pic.Set(x, y, Mixed(b.body, 0x604020, 0.6));
        }
        Triangle(pic, X(0.8), Y(0.34), X(0.8), Y(0.44), X(0.95), Y(0.39), b.beak);
    } else {
        // Tail, body, head.
        if (b.broadTail)
            Art_Ellipse(pic, X(0.16), Y(0.66), 0.14 * s, 0.10 * s, b.beak);
        else
            Triangle(pic, X(0.04), Y(0.50), X(0.04), Y(0.66), X(0.30), Y(0.64), wing);
        Art_Ellipse(pic, X(0.46), Y(0.64), 0.32 * s, 0.26 * s, b.body);
        Art_Ellipse(pic, X(0.64), Y(0.36), 0.20 * s, 0.20 * s, b.head ? b.head : b.body);
        if (b.belly) Art_Ellipse(pic, X(0.54), Y(0.72), 0.18 * s, 0.14 * s, b.belly);
        // The wing lifts on odd frames.
        Art_Ellipse(pic, X(0.40), Y(frame % 2 ? 0.56 : 0.62), 0.19 * s, 0.11 * s, wing);
        // Feet: one forward, one back, swapping each frame.
        const double step = frame % 2 ? 0.06 : -0.06;
        for (double u : {0.40 + step, 0.54 - step})
            Art_Box(pic, int32_t(X(u)), int32_t(Y(0.89)), int32_t(X(u)) + std::max(0, int32_t(s / 16) - 1),
                int32_t(Y(0.97)), b.beak == b.body ? Darker(b.body) : Mixed(b.beak, 0x000000, 0.2));
    }
    Rim(pic);
    // The beak after the rim, so that a small one keeps its colour.
    if (!b.egg) {
            switch (b.bill) {
                case Beak::Point: Triangle(pic, X(0.80), Y(0.31), X(0.80), Y(0.43), X(0.98), Y(0.38), b.beak); break;
                case Beak::Bill: Art_Ellipse(pic, X(0.86), Y(0.41), 0.13 * s, 0.07 * s, b.beak); break;
                case Beak::Hook:
                    Triangle(pic, X(0.80), Y(0.28), X(0.80), Y(0.46), X(1.0), Y(0.32), b.beak);
                    Art_Box(pic, int32_t(X(0.92)), int32_t(Y(0.34)), int32_t(X(0.98)), int32_t(Y(0.44)), b.beak);
                    break;
            }
            switch (b.top) {
                case Crown::Comb:
                    for (double u : {0.56, 0.64, 0.72}) Art_Ellipse(pic, X(u), Y(0.15), 0.05 * s, 0.07 * s, b.crown);
                    break;
                case Crown::Crest: Triangle(pic, X(0.50), Y(0.28), X(0.62), Y(0.18), X(0.34), Y(0.04), b.crown); break;
                case Crown::Tuft: Triangle(pic, X(0.58), Y(0.20), X(0.70), Y(0.18), X(0.64), Y(0.02), b.crown); break;
                case Crown::None: break;
            }
    }
    if (!b.eyed) return;
    const uint32_t dark = Brightness(b.head ? b.head : b.body) < 3 * 0x60 ? 0xffffff : 0x101010;
    const int32_t ex = int32_t(X(b.egg ? 0.62 : 0.68)), ey = int32_t(Y(b.egg ? 0.34 : 0.31));
    const int32_t px = std::max(1, int32_t(s / 16));
    if (b.mask) Art_Box(pic, ex - 2 * px, ey - px, ex + px, ey + px, 0x101018);
    if (b.sleepy) {
        Art_Box(pic, ex - px, ey + px / 2, ex + px, ey + px / 2 + px - 1, dark);  // a half-shut eye: a line
    } else {
        Art_Box(pic, ex, ey, ex + px - 1, ey + px - 1, b.mask ? 0xffffff : dark);
        if (b.egg) Art_Box(pic, ex - 3 * px, ey, ex - 2 * px - 1, ey + px - 1, dark);
    }
}

// "riftboss_<P>", "teal_<P>", "riftcrow_<P>": the rift's birds in pose P,
// facing left: the final boss, a teal swollen and gone dark in the rift's
// violet with a teal head; the small teal, brown with a teal head; the rift's
// crow, black with a grey beak. Each carries its pose's letter in its top
// left corner, so that one can tell the animations apart.
bool RiftBirdLook(const std::string& kind, BirdLook& look, char& pose) {
    static const struct { const char* prefix; uint32_t body, beak, head; Beak bill; Crown top; uint32_t crown; } kBirds[] = {
        {"riftboss_", 0x6a2aa0, 0xd8c040, 0x2a8a80, Beak::Bill, Crown::Crest, 0x30104a},
        {"teal_", 0x8a7050, 0x303030, 0x2a9a80, Beak::Bill, Crown::None, 0},
        {"riftcrow_", 0x2a2a34, 0xb8bec8, 0, Beak::Point, Crown::Tuft, 0x2a2a34}};
    for (const auto& b : kBirds) {
        const size_t n = std::char_traits<char>::length(b.prefix);
        if (kind.size() != n + 1 || kind.compare(0, n, b.prefix) != 0 || kind[n] < 'A' || kind[n] > 'Z') continue;
        look = BirdLook{};
        look.body = b.body, look.beak = b.beak, look.head = b.head, look.bill = b.bill, look.top = b.top,
        look.crown = b.crown;
        // The crow is black on the rift's dark floor: a grey-violet edge shows its shape.
        if (std::string(b.prefix) == "riftcrow_") look.rim = 0x8a82a6;
        pose = kind[n];
        return true;
    }
    return false;
}

void DrawRiftBird(Picture& pic, const BirdLook& look, char pose, int32_t frame) {
    Picture bird(pic.width, pic.height);
    DrawBird(bird, look, frame);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const uint8_t* p = &bird.rgba[(size_t(y) * size_t(pic.width) + size_t(pic.width - 1 - x)) * 4];
            if (p[3]) pic.Set(x, y, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], p[3]);
        }
    if (look.rim) {
        const auto opaque = [&](int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < pic.width && y < pic.height &&
                   bird.rgba[(size_t(y) * size_t(pic.width) + size_t(pic.width - 1 - x)) * 4 + 3] != 0;
        };
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x)
                if (!opaque(x, y) && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)))
                    pic.Set(x, y, look.rim);
    }
    const uint8_t* glyph = Art_Glyph3x5(pose);
    if (!glyph) return;
    // Twice as large on the boss, so that it reads at its size.
    const int32_t k = std::max(1, std::min(pic.width, pic.height) / 24);
    Art_Box(pic, 0, 0, 4 * k, 6 * k, 0x101010, 200);
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 3; ++col)
            if (glyph[row] & (0x4 >> col)) Art_Box(pic, k * (1 + col), k * (1 + row), k * (2 + col) - 1, k * (2 + row) - 1, 0xffffff);
}

// The guiding eagle: a large brown bird with a white head and a hooked
// yellow beak; standing it folds its wings, flying it beats them up and down,
// talking it opens its beak every other frame.
void DrawEagle(Picture& pic, const std::string& pose, int32_t frame) {
    const uint32_t brown = 0x6e4424, white = 0xf6f4ee, yellow = 0xf2c21c;
    const double w = pic.width, h = pic.height, s = std::min(w, h);
    const double ox = (w - s) / 2, oy = (h - s) / 2;
    auto X = [&](double u) { return ox + u * s; };
    auto Y = [&](double v) { return oy + v * s; };
    if (pose == "fly") {
        // Wide wings from the body's shoulders, tips up on even frames, down on odd.
        const double tip = frame % 2 ? 0.90 : 0.10, thick = h * 0.16;
        for (int side : {-1, 1}) {
            const double sx = w * (0.5 + side * 0.08), tx = side < 0 ? 0.5 : w - 0.5;
            Triangle(pic, sx, h * 0.50 - thick, sx, h * 0.50 + thick, tx, h * tip, brown);
            Triangle(pic, sx, h * 0.50 - thick, tx, h * tip - thick / 2, tx, h * tip + thick / 2, brown);
        }
    }
    Triangle(pic, X(0.06), Y(0.56), X(0.10), Y(0.76), X(0.34), Y(0.66), Darker(brown));
    Art_Ellipse(pic, X(0.46), Y(0.64), 0.30 * s, 0.26 * s, brown);
    Art_Ellipse(pic, X(0.64), Y(0.34), 0.20 * s, 0.19 * s, white);
    const bool open = pose == "talk" && frame % 2 == 1;
    Triangle(pic, X(0.80), Y(0.26), X(0.80), Y(0.40), X(0.98), Y(0.30), yellow);
    Art_Box(pic, int32_t(X(0.90)), int32_t(Y(0.30)), int32_t(X(0.97)), int32_t(Y(0.40)), yellow);
    if (open) Triangle(pic, X(0.80), Y(0.42), X(0.80), Y(0.50), X(0.94), Y(0.50), yellow);
    if (pose != "fly") Art_Ellipse(pic, X(0.42), Y(0.62), 0.18 * s, 0.13 * s, Darker(brown));
    for (double u : {0.40, 0.54})
        Art_Box(pic, int32_t(X(u)), int32_t(Y(0.88)), int32_t(X(u)) + 1, int32_t(Y(0.97)), yellow);
    Rim(pic);
    const int32_t px = std::max(1, int32_t(s / 16));
    Art_Box(pic, int32_t(X(0.68)), int32_t(Y(0.28)), int32_t(X(0.68)) + px - 1, int32_t(Y(0.28)) + px - 1, 0x101010);
}

// ---------------------------------------------------------------- enemies

constexpr int kFirstPopUpFoe = 29;
int FoeNumber(const std::string& kind) {
    if (kind.size() != 8 || kind.compare(0, 4, "foe_") != 0 || kind[6] != '_') return -1;
    if (kind[4] < '0' || kind[4] > '9' || kind[5] < '0' || kind[5] > '9' || kind[7] < 'A' || kind[7] > 'Z') return -1;
    const int n = (kind[4] - '0') * 10 + (kind[5] - '0');
    return n > kFirstPopUpFoe + 4 ? -1 : n;
}

uint32_t HueOf(double h) {
    const double r = std::clamp(std::abs(h * 6 - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::abs(h * 6 - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::abs(h * 6 - 4), 0.0, 1.0);
    return (uint32_t(r * 215 + 40) << 16) | (uint32_t(g * 215 + 40) << 8) | uint32_t(b * 215 + 40);
}

// Whether (u, v), -1 to 1 from the middle of the body's box, lies inside body shape `shape`.
bool InBody(int shape, double u, double v) {
    const double au = std::abs(u), av = std::abs(v);
    switch (shape) {
        case 0: return u * u + v * v <= 1.0;                                      // a ball
        case 1: return CrMath_Pow(au, 4) + CrMath_Pow(av, 4) <= 1.0;                  // a rounded block
        case 2: return v <= 1.0 && v >= -1.0 && au <= (v + 1.0) / 2.0 + 0.05;     // a cone, point up
        case 3: return au + av <= 1.05;                                           // a diamond
        case 4: return u * u + (v * 1.6) * (v * 1.6) <= 1.0;                      // a flat, wide slug
        default: {                                                                // a six-lobed blob
            const double r = std::sqrt(u * u + v * v), a = CrMath_Atan2(v, u);
            return r <= 0.78 + 0.22 * CrMath_Cos(6 * a);
        }
    }
}

// A fallen walking enemy: its body lies flat where it stood, wider than
// tall, greyed, its eyes two dark crosses and its limbs gone, so that a
// corpse never reads as a foe standing by.
void DrawCorpse(Picture& pic, int shape, uint32_t colour) {
    const double w = pic.width, h = pic.height, s = std::min(w, h);
    const double r = 0.34 * s, flat = 0.45, wide = 1.15;
    // Its underside stays where the standing body's was.
    const double cx = w / 2, cy = h / 2 + 0.04 * s + r * (1.0 - flat);
    const uint32_t grey = Mixed(colour, 0x505050, 0.6);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x)
            if (InBody(shape, (x + 0.5 - cx) / (r * wide), (y + 0.5 - cy) / (r * flat))) pic.Set(x, y, grey);
    Rim(pic);
    const int32_t px = std::max(1, int32_t(s / 16));
    const int32_t ey = int32_t(cy - 1.5 * px), gap = std::max(3, int32_t(0.5 * r));
    for (int side : {-1, 1}) {
        const int32_t e0 = int32_t(cx) + side * gap - (side < 0 ? 2 * px : px);
        static constexpr int32_t kCross[5][2] = {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
        for (const auto& [dx, dy] : kCross)
            Art_Box(pic, e0 + dx * px, ey + dy * px, e0 + (dx + 1) * px - 1, ey + (dy + 1) * px - 1, 0x101010);
    }
}

// A walking enemy: a body of one of six shapes with one of five sets of
// limbs (none, horns, spikes, legs, feelers), in the kind's hue, with white
// eyes under an angry brow. Pose 'D' (dying) shrinks and dims frame by
// frame, 'H' (hit) shows pale, 'A' (attack) opens a mouth; every pose bobs.
// With `fallen`, a dying pose's frames after its first (the blow) are the
// corpse: a death plays once and then holds one of them.
void DrawFoe(Picture& pic, int shape, int limbs, uint32_t colour, char pose, int32_t frame, int32_t frames,
             bool fallen = false) {
    if (fallen && pose == 'D' && frame >= 1) return DrawCorpse(pic, shape, colour);
    const double w = pic.width, h = pic.height, s = std::min(w, h);
    const double shrink = pose == 'D' && frames > 1 ? double(frame) / frames : 0.0;
    const double bob = pose == 'D' ? 0 : frame % 2;
    if (pose == 'H') colour = Mixed(colour, 0xffffff, 0.55);
    if (pose == 'D') colour = Mixed(colour, 0x404040, shrink);
    const double cx = w / 2, cy = h / 2 + bob + 0.04 * s, r = 0.34 * s * (1.0 - 0.5 * shrink);
    const uint32_t limb = Darker(colour);
    switch (limbs) {
        case 1:  // two horns
            Triangle(pic, cx - 0.6 * r, cy - 0.5 * r, cx - 0.1 * r, cy - 0.7 * r, cx - 0.85 * r, cy - 1.42 * r, limb);
            Triangle(pic, cx + 0.6 * r, cy - 0.5 * r, cx + 0.1 * r, cy - 0.7 * r, cx + 0.85 * r, cy - 1.42 * r, limb);
            break;
        case 2:  // spikes all round
            for (int k = 0; k < 8; ++k) {
                const double a = k * 3.14159265358979 / 4 + 0.39, c = CrMath_Cos(a), d = CrMath_Sin(a);
                Triangle(pic, cx + 0.8 * r * CrMath_Cos(a - 0.35), cy + 0.8 * r * CrMath_Sin(a - 0.35),
                         cx + 0.8 * r * CrMath_Cos(a + 0.35), cy + 0.8 * r * CrMath_Sin(a + 0.35), cx + 1.4 * r * c,
                         cy + 1.4 * r * d, limb);
            }
            break;
        case 3:  // four legs, stepping
            for (int k = 0; k < 4; ++k) {
                const double lx = cx + (k - 1.5) * 0.5 * r + ((k + frame) % 2 ? 0.1 : -0.1) * r;
                Art_Box(pic, int32_t(lx), int32_t(cy + 0.5 * r), int32_t(lx + std::max(1.0, 0.18 * r)),
                    int32_t(cy + 1.4 * r), limb);
            }
            break;
        case 4:  // two feelers with knobs
            for (int side : {-1, 1}) {
                const double tx = cx + side * 0.9 * r, ty = cy - 1.3 * r;
                for (double t = 0; t <= 1.0; t += 0.05)
                    pic.Set(int32_t(cx + side * 0.3 * r + (tx - cx - side * 0.3 * r) * t),
                            int32_t(cy - 0.6 * r + (ty - cy + 0.6 * r) * t), limb);
                Art_Ellipse(pic, tx + 0.5, ty + 0.5, std::max(1.0, 0.2 * r), std::max(1.0, 0.2 * r), limb);
            }
            break;
        default: break;
    }
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x)
            if (InBody(shape, (x + 0.5 - cx) / r, (y + 0.5 - cy) / r)) pic.Set(x, y, colour);
    Rim(pic);
    if (shrink > 0.5) return;
    // Two white eyes with dark pupils near the middle, under brows slanting down to the middle.
    const int32_t px = std::max(1, int32_t(s / 16));
    const int32_t ey = int32_t(cy - 0.15 * r), gap = std::max(2, int32_t(0.4 * r));
    for (int side : {-1, 1}) {
        const int32_t e0 = int32_t(cx) + side * gap - px;
        const int32_t inner = side < 0 ? e0 + px : e0, outer = side < 0 ? e0 : e0 + px;
        Art_Box(pic, e0, ey, e0 + 2 * px - 1, ey + 2 * px - 1, 0xffffff);
        Art_Box(pic, inner, ey + px, inner + px - 1, ey + 2 * px - 1, 0x101010);
        Art_Box(pic, outer, ey - 2 * px, outer + px - 1, ey - px - 1, 0x101010);
        Art_Box(pic, inner, ey - px, inner + px - 1, ey - 1, 0x101010);
    }
    if (pose == 'A') Art_Box(pic, int32_t(cx - 0.3 * r), int32_t(cy + 0.35 * r), int32_t(cx + 0.3 * r),
                         int32_t(cy + 0.35 * r) + px, 0x200808);
}

// "boss_<area>": an area's boss, a foe's body and limbs of its own at the
// boss's size in a dark hue, a gold crown on its head.
bool BossLook(const std::string& kind, int& shape, int& limbs, uint32_t& colour) {
    static const struct { const char* name; int shape, limbs; uint32_t rgb; } kBosses[] = {
        {"boss_swamp", 4, 3, 0x3c7a30},   {"boss_graveyard", 1, 1, 0x7a8890}, {"boss_redforest", 5, 2, 0xb03424},
        {"boss_lake", 3, 4, 0xc09050},    {"boss_dungeon", 0, 2, 0x5a4a70},   {"boss_rift", 2, 4, 0x6a2aa0}};
    for (const auto& b : kBosses)
        if (kind == b.name) {
            shape = b.shape, limbs = b.limbs, colour = b.rgb;
            return true;
        }
    return false;
}

void DrawBoss(Picture& pic, int shape, int limbs, uint32_t colour, int32_t frame, int32_t frames, char pose = 'I') {
    Picture body(pic.width, pic.height);
    DrawFoe(body, shape, limbs, colour, pose == 'D' || pose == 'A' ? pose : 'I', frame, frames);
    // A little room above the body for the crown: shift the body down by a tenth.
    const int32_t down = pic.height / 10;
    for (int32_t y = 0; y + down < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const uint8_t* p = &body.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
            if (p[3]) pic.Set(x, y + down, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    const double cx = pic.width / 2.0, top = pic.height * 0.06 + frame % 2, cw = pic.width * 0.16;
    Art_Box(pic, int32_t(cx - cw), int32_t(top + cw * 0.6), int32_t(cx + cw), int32_t(top + cw), 0xf2c21c);
    for (int k = -1; k <= 1; ++k)
        Triangle(pic, cx + k * cw * 0.8 - cw * 0.3, top + cw * 0.6, cx + k * cw * 0.8 + cw * 0.3, top + cw * 0.6,
                 cx + k * cw * 0.8, top - cw * 0.2, 0xf2c21c);
}

// "bosspose_<area>_<P>": an area's boss (as "boss_<area>") in pose P, the
// pose's letter marked small in its lower right corner so that a fight's
// sprites tell apart at a glance ('D' shrinks and dims as it dies, 'A' opens
// a mouth, 'R' and 'U' rise out of the ground and 'S' sinks into it); "bosspose_<area>_flash": its hit flash, the same shape in white.
bool BossPose(const std::string& kind, int& shape, int& limbs, uint32_t& colour, char& pose) {
    const std::string prefix = "bosspose_";
    if (kind.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t bar = kind.rfind('_');
    if (bar <= prefix.size()) return false;
    const std::string rest = kind.substr(bar + 1);
    if (rest == "flash") pose = '*';
    else if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') pose = rest[0];
    else return false;
    return BossLook("boss_" + kind.substr(prefix.size(), bar - prefix.size()), shape, limbs, colour);
}

void DrawBossPose(Picture& pic, int shape, int limbs, uint32_t colour, char pose, int32_t frame, int32_t frames) {
    DrawBoss(pic, shape, limbs, colour, frame, frames, pose == '*' ? 'I' : pose);
    if (pose == '*') {
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x)
                if (pic.Alpha(x, y)) pic.Set(x, y, 0xffffff, pic.Alpha(x, y));
        return;
    }
    // Rising ('R', 'U') it shows from the ground up over its frames, sinking
    // ('S') it goes down into it: the rows above the ground line are cleared.
    if ((pose == 'R' || pose == 'U' || pose == 'S') && frames > 1) {
        const double shown = pose == 'S' ? 1.0 - double(frame) / frames : double(frame + 1) / frames;
        const int32_t line = pic.height - int32_t(pic.height * shown + 0.5);
        for (int32_t y = 0; y < std::min(line, pic.height); ++y)
            for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, y, 0, 0);
    }
    const std::string mark(1, pose);
    const int32_t left = pic.width - Art_TextWidth(mark, 1, true) - 2, top = pic.height - 8;
    Art_Box(pic, left - 1, top - 1, pic.width - 2, top + 5, 0x101010);
    Art_Text(pic, mark, left, top, 1, true, 0xffffff);
}

// "swampboss_<P>": the swamp's boss in pose P, a great toad: a ball filling
// its box (bobbing, shrinking as it dies; bullets and beams meet the whole
// ball) in dark green with paler warts, a wide mouth, eyes under a brow and a
// gold crown inside its top. "swampboss_flash": its hit flash, the same ball
// a pixel smaller, pale.
bool SwampBossPose(const std::string& kind, char& pose) {
    if (kind == "swampboss_flash") return pose = '*', true;
    if (kind.size() != 11 || kind.compare(0, 10, "swampboss_") != 0 || kind[10] < 'A' || kind[10] > 'Z') return false;
    pose = kind[10];
    return true;
}

void DrawSwampBoss(Picture& pic, char pose, int32_t frame, int32_t frames) {
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0, full = std::min(pic.width, pic.height) / 2.0;
    const bool flash = pose == '*';
    const double shrink = pose == 'D' && frames > 1 ? double(frame) / frames : 0.0;
    const double r = flash ? full - 0.5 : full * (1.0 - 0.6 * shrink), bob = pose == 'D' ? 0 : frame % 2;
    const uint32_t skin = flash ? 0xf4f0e8 : Mixed(0x3c7a30, 0x404040, shrink), wart = Mixed(skin, 0xffffff, 0.25);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = x - cx, dy = y - cy - bob, d = std::sqrt(dx * dx + dy * dy);
            if (d > r - 0.5) continue;
            const bool spot = !flash && (int32_t(x * 7 + y * 13) % 29 == 0);
            pic.Set(x, y, d > r - 2 ? Darker(skin) : spot ? wart : skin);
        }
    if (flash || shrink > 0.5) return;
    const double s = r / 24.0;  // the drawing's scale against the full 48-pixel boss
    const int32_t px = std::max(1, int32_t(2 * s));
    for (int side : {-1, 1}) {
        const int32_t ex = int32_t(cx + side * 9 * s) - px, ey = int32_t(cy + bob - 4 * s);
        Art_Box(pic, ex, ey, ex + 2 * px - 1, ey + 2 * px - 1, 0xffffff);
        Art_Box(pic, side < 0 ? ex + px : ex, ey + px, (side < 0 ? ex + px : ex) + px - 1, ey + 2 * px - 1, 0x101010);
        Art_Box(pic, ex - (side < 0 ? px : 0), ey - px, ex + 2 * px - 1 + (side > 0 ? px : 0), ey - 1, 0x102010);
    }
    const bool open = pose == 'A' || pose == 'O' || pose == 'S';
    Art_Box(pic, int32_t(cx - 10 * s), int32_t(cy + bob + 6 * s), int32_t(cx + 10 * s),
        int32_t(cy + bob + 6 * s) + (open ? 3 * px : px) - 1, open ? 0x501818 : 0x102010);
    const double top = cy + bob - r + 3 * s, cw = 6 * s;
    Art_Box(pic, int32_t(cx - cw), int32_t(top + cw * 0.6), int32_t(cx + cw), int32_t(top + cw), 0xf2c21c);
    for (int k = -1; k <= 1; ++k)
        Triangle(pic, cx + k * cw * 0.7 - cw * 0.3, top + cw * 0.6, cx + k * cw * 0.7 + cw * 0.3, top + cw * 0.6,
                 cx + k * cw * 0.7, top - cw * 0.1, 0xf2c21c);
}

// "bosspart_RRGGBB": a boss's part, piece or mark on the plain enemy's own
// shape (its diamond and the pixel that walks its edge, whose alpha is the
// precise mask the part hurts or is hit through, so collision stays as it
// was), re-inked in the boss's colour: a dark rim, a lit upper-left edge and
// paler flecks, so that it reads as of its boss rather than as a red foe.
void DrawBossPart(Picture& pic, uint32_t colour, int32_t frame, int32_t frames) {
    const Picture shape = Art_Draw("enemy", pic.width, pic.height, frame, frames, 0);
    const auto in = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < shape.width && y < shape.height && shape.Alpha(x, y) != 0;
    };
    const uint32_t rim = Mixed(colour, 0x000000, 0.55), lit = Mixed(colour, 0xffffff, 0.35);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            if (!in(x, y)) continue;
            uint32_t c = colour;
            if (!in(x + 1, y) || !in(x, y + 1)) c = rim;
            else if (!in(x - 1, y) || !in(x, y - 1)) c = lit;
            else if ((x * 7 + y * 13) % 17 == 0) c = Mixed(colour, 0xffffff, 0.2);
            pic.Set(x, y, c, shape.Alpha(x, y));
        }
}

// A pop-up enemy: it stands on the ground, each of the five kinds a shape
// of its own (a dome, a spiked dome, a column, a mushroom cap, a slab with
// one eye), rising a pixel on odd frames and sinking when dying.
void DrawPopUp(Picture& pic, int k, char pose, int32_t frame, int32_t frames) {
    const double w = pic.width, h = pic.height;
    const double shrink = pose == 'D' && frames > 1 ? double(frame) / frames : 0.0;
    uint32_t colour = HueOf((k + 0.5) / 5.0);
    if (pose == 'H') colour = Mixed(colour, 0xffffff, 0.55);
    const double base = h - 1, top = 1 + (h - 2) * (0.15 + 0.6 * shrink) + (frame % 2 ? 0 : 1), cx = w / 2;
    const double half = w / 2 - 1, height = base - top;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double u = (x + 0.5 - cx) / half, v = (base - (y + 0.5)) / std::max(1.0, height);  // 0 ground, 1 top
            if (v < 0 || v > 1) continue;
            bool in = false;
            switch (k) {
                case 0: in = u * u + v * v <= 1.0; break;
                case 1:  // a dome with a comb of spikes on top
                    in = u * u + v * v <= 0.8 ||
                         (v > 0.7 && std::fmod(std::abs(u) * 4, 1.0) < 0.5 && std::abs(u) < 0.7);
                    break;
                case 2: in = std::abs(u) <= 0.45; break;
                case 3: in = v > 0.5 ? u * u + (v - 0.5) * (v - 0.5) * 4 <= 1.0 : std::abs(u) <= 0.3; break;
                default: in = std::abs(u) <= 0.95 && v <= 0.55; break;
            }
            if (in) pic.Set(x, y, colour);
        }
    Rim(pic);
    if (shrink > 0.5) return;
    const int32_t ey = int32_t(base - height * (k == 3 ? 0.7 : 0.4));
    if (k == 4) {
        Art_Box(pic, int32_t(cx) - 1, ey - 1, int32_t(cx) + 1, ey + 1, 0xffffff);
        pic.Set(int32_t(cx), ey, 0x101010);
    } else {
        for (int side : {-1, 1}) {
            pic.Set(int32_t(cx) + side * 2, ey, 0xffffff);
            pic.Set(int32_t(cx) + side * 2, ey - 1, 0x101010);
        }
    }
}

// ---------------------------------------------------------------- walls


// A brick wall in a lighter, greyer shade of the area's floor, with dark
// joints and a lit top row, the same for every piece of the area so that
// the pieces join into one wall.
void DrawWall(Picture& pic, uint32_t area) {
    const uint32_t brick = Mixed(area, 0xd0d0d0, 0.35), joint = Mixed(area, 0x000000, 0.6);
    const uint32_t lit = Mixed(brick, 0xffffff, 0.3);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const bool row = y % 8 == 7, col = (x + (y / 8 % 2) * 4) % 8 == 7;
            pic.Set(x, y, row || col ? joint : (y % 8 == 0 ? lit : brick));
        }
}

// Draws a one-pixel line from (x0, y0) to (x1, y1) with no gaps between its pixels.
void Stroke(Picture& pic, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int32_t err = dx + dy;;) {
        pic.Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// A breakable block: the area's floor colour warmed towards straw, chipped
// at its corners, lit along its top and left edges like a loose stone, and
// split by one dark crack that runs unbroken from a blow near its middle out
// to three of its sides, each line of the crack lit on its lower edge so it
// reads cut into the stone. A wall is whole brick; this is the stone that
// gives way.
void DrawCrack(Picture& pic, uint32_t area) {
    const uint32_t body = Mixed(area, 0xe0c070, 0.45), crack = Mixed(area, 0x000000, 0.75);
    const uint32_t lit = Mixed(body, 0xffffff, 0.35);
    const int32_t w = pic.width, h = pic.height, chip = std::max(1, std::min(w, h) / 6);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t ix = std::min(x, w - 1 - x), iy = std::min(y, h - 1 - y);
            if (ix + iy < chip) continue;
            pic.Set(x, y, x == 1 || y == 1 ? lit : body);
        }
    Rim(pic);
    // The crack's corners, as fractions of the block: the blow, then a run to
    // the upper left, one to the lower edge and a branch to the right side.
    struct Run {
        double from[2], to[2];
    };
    static constexpr Run kRuns[] = {
        {{0.48, 0.52}, {0.30, 0.34}}, {{0.30, 0.34}, {0.34, 0.16}}, {{0.34, 0.16}, {0.14, 0.00}},
        {{0.48, 0.52}, {0.62, 0.70}}, {{0.62, 0.70}, {0.52, 0.84}}, {{0.52, 0.84}, {0.60, 1.00}},
        {{0.48, 0.52}, {0.70, 0.42}}, {{0.70, 0.42}, {0.84, 0.50}}, {{0.84, 0.50}, {1.00, 0.30}},
    };
    const auto px = [&](double f) { return int32_t(std::lround(f * (w - 1))); };
    const auto py = [&](double f) { return int32_t(std::lround(f * (h - 1))); };
    Picture cut(w, h);
    for (const Run& r : kRuns) Stroke(cut, px(r.from[0]), py(r.from[1]), px(r.to[0]), py(r.to[1]), crack);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!cut.Alpha(x, y)) continue;
            if (Filled(pic, x, y + 1) && !cut.Alpha(x, y + 1)) pic.Set(x, y + 1, lit);
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (cut.Alpha(x, y) && Filled(pic, x, y)) pic.Set(x, y, crack);
}

// ---------------------------------------------------------------- keys, pickups, logo

// A pad button's legend takes the small letters when the large ones overrun its rim.
bool ButtonSmall(const std::string& text, int32_t width) { return Art_TextWidth(text, 1, false) > width - 4; }

// A round pad button, dark with a light rim, lettered in light blue.
void DrawPad(Picture& pic, const std::string& text) {
    const double cx = pic.width / 2.0, cy = pic.height / 2.0, r = std::min(pic.width, pic.height) / 2.0;
    Art_Ellipse(pic, cx, cy, r, r, 0xa0d0ff);
    Art_Ellipse(pic, cx, cy, r - 1, r - 1, 0x283040);
    const bool small = ButtonSmall(text, pic.width);
    const int32_t tw = Art_TextWidth(text, 1, small), th = small ? 5 : 7;
    Art_Text(pic, text, (pic.width - tw) / 2, (pic.height - th) / 2, 1, small, 0xa0d0ff);
}

// The mouse of the tutorial's board: its body in the lower two thirds of
// the picture, so that the labels centred over its two buttons stay clear
// of it; the buttons parted by a line and a seam under them, both lit in the
// board's gold, so that each reads as the button to press for the sign over
// it (fire over the left one, the ability over the right one).
void DrawMouse(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    const double top = h / 3.0 - 1, cx = w / 2.0, rx = std::max(2.0, w * 0.32), ry = (h - top) / 2.0;
    const double cy = top + ry;
    Art_Ellipse(pic, cx, cy, rx, ry, 0xa0d0ff);
    Art_Ellipse(pic, cx, cy, rx - 1, ry - 1, 0x283040);
    const int32_t seam = int32_t(top + ry * 0.8);
    Picture buttons(w, h);
    Art_Ellipse(buttons, cx, cy, rx - 1, ry - 1, 0xffe080);
    for (int32_t y = 0; y < seam; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (buttons.Alpha(x, y) != 0) pic.Set(x, y, 0xffe080);
    for (int32_t x = int32_t(cx - rx) + 1; x < int32_t(cx + rx); ++x)
        if (pic.Alpha(x, seam) != 0) pic.Set(x, seam, 0xa0d0ff);
    for (int32_t y = int32_t(top) + 1; y < seam; ++y) pic.Set(int32_t(cx), y, 0x283040);
}

// A practice target: red and white rings on a round board standing on a
// wooden post; the post's foot is the picture's bottom.
void DrawTarget(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    const double r = std::min(w, h - h / 3) / 2.0, cx = w / 2.0, cy = r;
    Art_Box(pic, int32_t(cx) - 1, int32_t(cy), int32_t(cx), h - 1, 0x8a5a2e);
    Art_Box(pic, int32_t(cx) - 3, h - 2, int32_t(cx) + 2, h - 1, 0x6a4020);
    for (int ring = 0; ring < 4; ++ring)
        Art_Ellipse(pic, cx, cy, r * (1.0 - ring * 0.25), r * (1.0 - ring * 0.25), ring % 2 ? 0xffffff : 0xe02828);
    Rim(pic);
}

// The tutorial's practice target: red and white rings on a round board over
// a short wooden post, filling a walking enemy's square. Walking ('W') it
// bobs a pixel on its post; hit ('H') its rings flash pale and the
// board jolts back; dying ('D') it splits and the halves drop, smaller each
// frame, to splinters on the ground.
void DrawPractice(Picture& pic, char pose, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    const double r = std::min(w, h) * 0.38;
    double cx = w / 2.0, cy = r + 0.5;
    if (pose == 'W') cy += frame % 2;
    if (pose == 'H') cy += frame % 2 ? 0.0 : 1.0;
    const double fall = pose == 'D' && frames > 1 ? double(frame) / (frames - 1) : 0.0;
    const uint32_t red = pose == 'H' && frame % 2 == 0 ? 0xffb0b0 : 0xe02828;
    const uint32_t white = pose == 'H' && frame % 2 == 0 ? 0xffffff : 0xf4f0e8;
    const int32_t postX = int32_t(std::floor(cx)) - 1;
    if (fall < 0.99) {
        Art_Box(pic, postX, int32_t(cy + r * 0.5), postX + 1, h - 2, 0x8a5a2e);
        Art_Box(pic, postX - 2, h - 2, postX + 3, h - 1, 0x6a4020);
    } else {
        Art_Box(pic, postX - 3, h - 2, postX + 4, h - 1, 0x6a4020);
    }
    if (fall < 0.99) {
        // Dying, the board's two halves part and sink as they shrink.
        const double s = 1.0 - 0.6 * fall, part = r * fall, drop = (h - 2 - cy - r * s) * fall;
        for (int ring = 0; ring < 4; ++ring) {
            const double rr = r * s * (1.0 - ring * 0.25);
            const uint32_t c = ring % 2 ? white : red;
            if (fall == 0.0) {
                Art_Ellipse(pic, cx, cy, rr, rr, c);
                continue;
            }
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    for (const double side : {-1.0, 1.0}) {
                        const double hx = cx + side * part, hy = cy + drop;
                        const double dx = x + 0.5 - hx, dy = y + 0.5 - hy;
                        if (dx * side >= 0 && dx * dx + dy * dy <= rr * rr) pic.Set(x, y, c);
                    }
        }
    }
    // Splinters on the ground once it has broken.
    if (fall > 0.5)
        for (const int32_t x : {2, 5, w - 6, w - 3}) pic.Set(x, h - 3, 0xe02828);
    Rim(pic);
}

// A gold coin that turns: narrowest on the middle frame, a bright stripe on its face.
void DrawCoin(Picture& pic, int32_t frame, int32_t frames) {
    const double turn = frames > 1 ? std::abs(CrMath_Cos(3.14159265358979 * frame / frames)) : 1.0;
    const double cx = pic.width / 2.0, cy = pic.height / 2.0, r = std::min(pic.width, pic.height) / 2.0;
    Art_Ellipse(pic, cx, cy, std::max(1.0, r * (0.35 + 0.65 * turn)), r, 0xf2c21c);
    Rim(pic);
    for (int32_t y = int32_t(cy - r / 2); y <= int32_t(cy + r / 2 - 1); ++y) pic.Set(int32_t(cx), y, 0xfff4b0);
}

// A key lying on its side: a round bow with a hole on the left, a shaft to
// the right and a bit of two teeth below its end, in gold over its own dark
// shadow a pixel down and right (so it reads on any floor), long and thin,
// never a coin's round disc. Drawn
// pixel by pixel, in a small and a large cut, as large as the picture takes.
// Over the frames of a hop it rises and falls two pixels and a glint runs
// along the shaft.
void DrawKeyPickup(Picture& pic, int32_t frame, int32_t frames) {
    // 'G' gold, 'o' the bow's hole (clear, and no shadow falls in it).
    static const std::vector<const char*> kKeySmall = {".GG.....", "GooG....", "GooGGGGG", ".GG..G.G"};
    static const std::vector<const char*> kKeyLarge = {".GGG......", "GoooG.....", "GoooGGGGGG", "GoooG..G.G",
                                                       ".GGG...G.G"};
    const std::vector<const char*>& rows = pic.width >= 12 && pic.height >= 9 ? kKeyLarge : kKeySmall;
    const int32_t rw = int32_t(std::char_traits<char>::length(rows[0])), rh = int32_t(rows.size());
    const int32_t hop = frames > 1 ? int32_t(std::lround(2 * CrMath_Sin(3.14159265358979 * frame / (frames - 1)))) : 0;
    const int32_t left = std::max(0, (pic.width - rw - 1) / 2), top = std::max(0, (pic.height - rh - 1) / 2 - hop);
    const auto at = [&](int32_t x, int32_t y) {
        const int32_t cx = x - left, cy = y - top;
        return cx >= 0 && cy >= 0 && cx < rw && cy < rh ? rows[size_t(cy)][cx] : '.';
    };
    const auto gold = [&](int32_t x, int32_t y) { return at(x, y) == 'G'; };
    constexpr uint32_t kKeyGold = 0xf0c830, kKeyShadow = 0x3a2808, kKeyShine = 0xfff4b0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            if (gold(x, y)) pic.Set(x, y, kKeyGold);
            else if (at(x, y) != 'o' && (gold(x - 1, y - 1) || gold(x - 1, y) || gold(x, y - 1)))
                pic.Set(x, y, kKeyShadow);
        }
    // The glint: on the bow's top at rest, stepping along the shaft as it hops.
    const int32_t shaft = rh / 2;
    const int32_t gx = frames > 1 ? left + rw / 2 - 1 + frame % (rw / 2 + 1) : left + 1;
    if (gold(gx, top + shaft)) pic.Set(gx, top + shaft, kKeyShine);
    else if (gold(left + 1, top)) pic.Set(left + 1, top, kKeyShine);
}

// A red heart that beats: a pixel smaller on odd frames.
void DrawHeart(Picture& pic, int32_t frame) {
    const double w = pic.width, h = pic.height, shrink = frame % 2 ? 0.88 : 1.0;
    const double cx = w / 2, cy = h * 0.55, s = std::min(w, h) / 2 / 1.2 * shrink;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double u = (x + 0.5 - cx) / s, v = -(y + 0.5 - cy) / s;
            const double a = u * u + v * v - 1.0;  // the heart curve
            if (a * a * a - u * u * v * v * v <= 0) pic.Set(x, y, 0xe82838);
        }
    Rim(pic);
    pic.Set(int32_t(cx - s / 2), int32_t(cy - s / 3), 0xffc0c8);
}

// A wooden chest with a gold band and lock; over its frames the lid lifts.
void DrawChest(Picture& pic, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    const int32_t lift = frames > 1 ? frame * (h / 4) / (frames - 1) : 0;
    const int32_t lidTop = h / 5 - lift, lidBottom = h * 2 / 5 - lift, bodyTop = h * 2 / 5;
    Art_Box(pic, 1, bodyTop, w - 2, h - 2, 0x8a5424);
    if (lift > 0) Art_Box(pic, 2, bodyTop - lift, w - 3, bodyTop, 0x201008);
    Art_Box(pic, 1, std::max(0, lidTop), w - 2, lidBottom, 0xa06830);
    Art_Box(pic, w / 2 - 1, bodyTop, w / 2, h - 2, 0xf0c030);
    Art_Box(pic, 1, bodyTop + (h - bodyTop) / 2, w - 2, bodyTop + (h - bodyTop) / 2, 0xf0c030);
    Rim(pic);
}

// The title: the text in large capitals, as large as the picture allows, a
// gold face over a dark shadow on a dark green board with a light rim; over
// the first frames the letters drop in from above, one after another, and
// from the middle frame on they stand still.
void DrawLogo(Picture& pic, const std::string& text, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            pic.Set(x, y, rim ? 0xe8e0c0 : 0x24402a);
        }
    const int32_t n = std::max<int32_t>(1, int32_t(text.size()));
    const int32_t scale = std::max(1, std::min((w - 8) / (6 * n), (h - 8) / 9));
    const int32_t tw = Art_TextWidth(text, scale, false), left = (w - tw) / 2, top = (h - 7 * scale) / 2;
    const int32_t settle = std::max(1, frames / 2);  // from this frame on all letters stand
    for (int32_t k = 0; k < n; ++k) {
        const double t = std::clamp(double(frame) / settle * 1.5 - double(k) / n * 0.5, 0.0, 1.0);
        if (frame < settle && t <= 0.0) continue;
        const int32_t drop = frame >= settle ? 0 : int32_t((1.0 - t) * (top + 7 * scale));
        const std::string letter = text.substr(size_t(k), 1);
        const int32_t lx = left + k * 6 * scale;
        Art_Text(pic, letter, lx + scale / 2 + 1, top - drop + scale / 2 + 1, scale, false, 0x101810);
        Art_Text(pic, letter, lx, top - drop, scale, false, 0xf2c21c);
    }
}

// An opaque stone slab: the colour with a darker rim two pixels wide and a
// few darker flecks, so that text drawn over it reads and nothing shows through.
// Rows a foot leaves clear at its top.
constexpr int32_t kFootClear = 2;

void DrawSlab(Picture& pic, uint32_t colour) {
    const int32_t w = pic.width, h = pic.height;
    uint32_t state = 0x9e3779b9u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const uint32_t fleck = state % 23 == 0 ? Mixed(colour, 0x000000, 0.12) : colour;
            pic.Set(x, y, rim ? Mixed(colour, 0x000000, 0.45) : fleck);
        }
}

// A toadstool standing on its cell: a domed cap in the colour with pale
// spots over a short pale stem.
void DrawMushroom(Picture& pic, uint32_t colour) {
    const double w = pic.width, h = pic.height;
    Art_Box(pic, int32_t(w * 0.38), int32_t(h * 0.5), int32_t(w * 0.62) - 1, int32_t(h) - 2, 0xe8dcc0);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double u = (x + 0.5 - w / 2) / (w / 2 - 0.5), v = (h * 0.58 - (y + 0.5)) / (h * 0.5);
            if (v >= 0 && u * u + v * v <= 1.0) pic.Set(x, y, colour);
        }
    Rim(pic);
    static const double kSpots[3][2] = {{0.3, 0.3}, {0.62, 0.22}, {0.5, 0.44}};
    for (const auto& spot : kSpots)
        Art_Ellipse(pic, w * spot[0] + 0.5, h * spot[1] + 0.5, std::max(1.0, w / 14), std::max(1.0, h / 14), 0xfff4e0);
}

// A stone statue of a bird on a plinth, in the colour, its eyes blank.
void DrawStatue(Picture& pic, uint32_t colour) {
    BirdLook b;
    b.body = colour;
    b.beak = Mixed(colour, 0x000000, 0.2);
    b.eyed = false;
    Picture bird(pic.width, pic.height - std::max(2, pic.height / 5));
    DrawBird(bird, b, 0);
    for (int32_t y = 0; y < bird.height; ++y)
        for (int32_t x = 0; x < bird.width; ++x) {
            const uint8_t* p = &bird.rgba[(size_t(y) * size_t(bird.width) + size_t(x)) * 4];
            if (p[3]) pic.Set(x, y, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    Art_Box(pic, 1, bird.height, pic.width - 2, pic.height - 1, Mixed(colour, 0x000000, 0.35));
}

// A trap's floor plate: dull steel with a grid of dark holes, its rim a
// shade darker; its second frame shows the holes a little lit, about to fire.
void DrawTrapPlate(Picture& pic, int32_t frame) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool hole = x % 4 == 2 && y % 4 == 2;
            pic.Set(x, y, rim ? 0x50545c : hole ? (frame % 2 ? 0x804040 : 0x202228) : 0x8a8e96);
        }
}

// Steel spikes out of the trap's holes, longer from frame to frame.
void DrawSpikes(Picture& pic, int32_t frame, int32_t frames) {
    const double grow = frames > 1 ? double(frame + 1) / frames : 1.0;
    for (int32_t hy = 2; hy < pic.height; hy += 4)
        for (int32_t hx = 2; hx < pic.width; hx += 4) {
            const int32_t len = std::max(1, int32_t(3 * grow + 0.5));
            for (int32_t k = 0; k < len; ++k) pic.Set(hx, hy - k, k == len - 1 ? 0xf0f4f8 : 0xa8b0bc);
        }
}


// "<prefix>TEXT" with TEXT of capitals and digits (and "_" where `spaces`), into `text`.
bool Lettered(const std::string& kind, const char* prefix, std::string& text, bool spaces = false) {
    const std::string p = prefix;
    if (kind.size() <= p.size() || kind.compare(0, p.size(), p) != 0) return false;
    text = kind.substr(p.size());
    for (char& c : text) {
        if (spaces && c == '_') c = ' ';
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?')) return false;
    }
    return true;
}

}  // namespace

bool FamilyArt_IsKind(const std::string& kind) {
    if (kind == "target" || kind == "practice_W" || kind == "practice_H" || kind == "practice_D" || kind == "mouse" || kind == "coin" || kind == "keypickup" || kind == "heart" || kind == "chest") return true;
    if (kind == "trapplate" || kind == "spikes") return true;
    if (kind == "eagle_stand" || kind == "eagle_fly" || kind == "eagle_talk") return true;
    if (kind == "hero_custom_portrait" || kind == "hero_locked_card") return true;
    if (kind.size() == 10 && kind.compare(0, 9, "herodead_") == 0 && kind[9] >= '0' && kind[9] <= '9') return true;
    BirdLook bird;
    uint32_t colour;
    std::string text;
    int shape, limbs;
    char pose;
    if (HeroLook(kind, bird) || FoeNumber(kind) >= 0 || BossLook(kind, shape, limbs, colour)) return true;
    if (SwampBossPose(kind, pose) || BossPose(kind, shape, limbs, colour, pose)) return true;
    if (RiftBirdLook(kind, bird, pose)) return true;
    if (kind.compare(0, 5, "wall_") == 0 && Art_AreaFloorNamed(kind.substr(5), colour)) return true;
    if (kind.compare(0, 6, "crack_") == 0 && Art_AreaFloorNamed(kind.substr(6), colour)) return true;
    if (kind.compare(0, 5, "slab_") == 0 && Art_HexColour(kind.substr(5), colour)) return true;
    if (kind.compare(0, 5, "foot_") == 0 && Art_HexColour(kind.substr(5), colour)) return true;
    if (kind.compare(0, 9, "mushroom_") == 0 && Art_HexColour(kind.substr(9), colour)) return true;
    if (kind.compare(0, 7, "statue_") == 0 && Art_HexColour(kind.substr(7), colour)) return true;
    if (kind.compare(0, 9, "bosspart_") == 0 && Art_HexColour(kind.substr(9), colour)) return true;
    return Lettered(kind, "button_", text) || Lettered(kind, "logo_", text, true);
}

// The player select's portrait frame, which a menu picture is drawn from the corner of.
constexpr int32_t kPortraitWidth = 39, kPortraitHeight = 38;

bool FamilyArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    if (kind == "hero_custom_portrait") {
        // A mod's menu picture is larger than the select's portrait frame
        // (39 x 38) it is drawn from the corner of: the stand-in bird keeps
        // to that corner, so it stays inside the frame.
        Picture inner(std::min(pic.width, kPortraitWidth), std::min(pic.height, kPortraitHeight));
        FamilyArt_Draw(inner, "hero_custom", frame, frames);
        pic.rgba.assign(pic.rgba.size(), 0);
        for (int32_t y = 0; y < inner.height; ++y)
            std::copy_n(&inner.rgba[size_t(y) * size_t(inner.width) * 4], size_t(inner.width) * 4,
                        &pic.rgba[size_t(y) * size_t(pic.width) * 4]);
        return true;
    }
    if (kind == "hero_locked_card") {
        // A hero not yet to be had, on player select: the card unlit, a dim
        // slate face with the eyeless bird's shape dark on it, so that it
        // never reads as a chosen hero, whose card is lit. Its outer two
        // pixels stay clear, so the player's colour round it still shows.
        Picture bird(pic.width, pic.height);
        FamilyArt_Draw(bird, "hero_locked", frame, frames);
        for (int32_t y = 2; y < pic.height - 2; ++y)
            for (int32_t x = 2; x < pic.width - 2; ++x) pic.Set(x, y, bird.Alpha(x, y) ? 0x18171c : 0x3c3b44);
        return true;
    }
    BirdLook bird;
    uint32_t colour;
    std::string text;
    int shape, limbs;
    char pose;
    if (kind.size() == 10 && kind.compare(0, 9, "herodead_") == 0 && HeroLook("hero_" + kind.substr(9), bird)) {
        // A dead hero: its bird belly up, its feet in the air, lying still in
        // drab shades, half as light, so that it never looks alive and a
        // white text drawn over it (the results' hint row) still stands out.
        Picture alive(pic.width, pic.height);
        DrawBird(alive, bird, 0);
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x) {
                const size_t at = (size_t(pic.height - 1 - y) * size_t(pic.width) + size_t(pic.width - 1 - x)) * 4;
                if (alive.rgba[at + 3] == 0) continue;
                const uint32_t c = uint32_t(alive.rgba[at]) << 16 | uint32_t(alive.rgba[at + 1]) << 8 | alive.rgba[at + 2];
                pic.Set(x, y, Mixed(c, 0x000000, 0.55), alive.rgba[at + 3]);
            }
    } else if (HeroLook(kind, bird)) {
        DrawBird(pic, bird, frame);
        if (kind == "hero_custom") {
            // A white "?" on the body, as large as the picture allows.
            const int32_t scale = std::max(1, std::min(pic.width, pic.height) / 16);
            const int32_t left = pic.width * 46 / 100 - 5 * scale / 2, top = pic.height * 64 / 100 - 7 * scale / 2;
            Art_Text(pic, "?", left, top + frame % 2, scale, false, 0xffffff);
        }
    } else if (RiftBirdLook(kind, bird, pose)) {
        DrawRiftBird(pic, bird, pose, frame);
    } else if (SwampBossPose(kind, pose)) {
        DrawSwampBoss(pic, pose, frame, frames);
    } else if (BossPose(kind, shape, limbs, colour, pose)) {
        DrawBossPose(pic, shape, limbs, colour, pose, frame, frames);
    } else if (BossLook(kind, shape, limbs, colour)) {
        DrawBoss(pic, shape, limbs, colour, frame, frames);
    } else if (kind.compare(0, 6, "eagle_") == 0 && FamilyArt_IsKind(kind)) {
        DrawEagle(pic, kind.substr(6), frame);
    } else if (const int n = FoeNumber(kind); n >= 0) {
        if (n >= kFirstPopUpFoe) DrawPopUp(pic, n - kFirstPopUpFoe, kind[7], frame, frames);
        else DrawFoe(pic, n % 6, n / 6 % 5, HueOf(n / 29.0), kind[7], frame, frames, true);
    } else if (kind.compare(0, 5, "wall_") == 0 && Art_AreaFloorNamed(kind.substr(5), colour)) {
        DrawWall(pic, colour);
    } else if (kind.compare(0, 6, "crack_") == 0 && Art_AreaFloorNamed(kind.substr(6), colour)) {
        DrawCrack(pic, colour);
    } else if (kind.compare(0, 5, "slab_") == 0 && Art_HexColour(kind.substr(5), colour)) {
        DrawSlab(pic, colour);
    } else if (kind.compare(0, 5, "foot_") == 0 && Art_HexColour(kind.substr(5), colour)) {
        DrawSlab(pic, colour);
        // What stands on the foot overlaps its top rows: they stay clear, so
        // nothing drawn there (the sign's last entry) is hidden.
        for (int32_t y = 0; y < std::min(kFootClear, pic.height); ++y)
            for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, y, 0, 0);
    } else if (kind.compare(0, 9, "mushroom_") == 0 && Art_HexColour(kind.substr(9), colour)) {
        DrawMushroom(pic, colour);
    } else if (kind.compare(0, 7, "statue_") == 0 && Art_HexColour(kind.substr(7), colour)) {
        DrawStatue(pic, colour);
    } else if (kind.compare(0, 9, "bosspart_") == 0 && Art_HexColour(kind.substr(9), colour)) {
        DrawBossPart(pic, colour, frame, frames);
    } else if (Lettered(kind, "button_", text)) {
        DrawPad(pic, text);
    } else if (Lettered(kind, "logo_", text, true)) {
        DrawLogo(pic, text, frame, frames);
    } else if (kind == "mouse") {
        DrawMouse(pic);
    } else if (kind == "target") {
        DrawTarget(pic);
    } else if (kind == "practice_W" || kind == "practice_H" || kind == "practice_D") {
        DrawPractice(pic, kind[9], frame, frames);
    } else if (kind == "coin") {
        DrawCoin(pic, frame, frames);
    } else if (kind == "keypickup") {
        DrawKeyPickup(pic, frame, frames);
    } else if (kind == "trapplate") {
        DrawTrapPlate(pic, frame);
    } else if (kind == "spikes") {
        DrawSpikes(pic, frame, frames);
    } else if (kind == "heart") {
        DrawHeart(pic, frame);
    } else if (kind == "chest") {
        DrawChest(pic, frame, frames);
    } else {
        return false;
    }
    return true;
}

void FamilyArt_DrawSlab(Picture& pic, uint32_t colour) { DrawSlab(pic, colour); }

bool FamilyArt_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out) {
    std::string text;
    if (!Lettered(kind, "button_", text)) return false;
    const bool small = ButtonSmall(text, width);
    *out = {text, small ? 3 : 5, small ? 5 : 7, Art_TextWidth(text, 1, small), 1};  // inside the rim
    return true;
}
