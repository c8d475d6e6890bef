// The shop's keeper and ware pictures: the crow in its poses, its wish bubble,
// the emptied stand, the numbered floor plates and the shop's furniture (see ShopArt.h).
#include "tools/gamedata/ShopArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/code/CrMath.h"

namespace {

constexpr uint32_t kCrowBody = 0x1c1c26, kCrowRim = 0x9aa2bc, kBeak = 0xf0c030, kWhite = 0xffffff;

bool CrowPose(const std::string& kind, char& pose) {
    if (kind.size() != 6 || kind.compare(0, 5, "crow_") != 0) return false;
    pose = kind[5];
    return pose == 'I' || pose == 'P' || pose == 'W' || pose == 'G';
}

// A filled ellipse with a rim of its own colour one pixel wide.
void Ellipse(Picture& pic, double cx, double cy, double rx, double ry, uint32_t fill, uint32_t rim) {
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry, d = dx * dx + dy * dy;
            if (d > 1) continue;
            const double inner =
                ((x - cx) / (rx - 1)) * ((x - cx) / (rx - 1)) + ((y - cy) / (ry - 1)) * ((y - cy) / (ry - 1));
            pic.Set(x, y, inner > 1 ? rim : fill);
        }
}

// The crow facing left: body, tail, head with eye and beak, legs. Preening
// drops the head to the breast, amazement widens the eye under a "!", giving
// opens the beak; idling and giving bob a pixel frame by frame.
void DrawCrow(Picture& pic, char pose, int32_t frame) {
    const double s = pic.height / 24.0;  // drawn for 24 pixels high, scaled to fit
    const double bob = (pose == 'I' || pose == 'G') ? frame % 2 : 0;
    Ellipse(pic, 13 * s, (14 + bob) * s, 7 * s, 5.5 * s, kCrowBody, kCrowRim);
    for (int32_t k = 0; k < 3; ++k) pic.Set(int32_t((19 + k) * s), int32_t((15 + k + bob) * s), kCrowRim);
    const double hx = 9 * s, hy = (pose == 'P' ? 11 + frame % 2 : 7 + bob) * s;
    Ellipse(pic, hx, hy, 4 * s, 4 * s, kCrowBody, kCrowRim);
    const int32_t ex = int32_t(hx - 1 * s), ey = int32_t(hy - 1 * s);
    pic.Set(ex, ey, kWhite);
    if (pose == 'W') {
        pic.Set(ex - 1, ey, kWhite);
        pic.Set(ex, ey - 1, kWhite);
        pic.Set(ex - 1, ey - 1, kWhite);
        for (int32_t y = 0; y < 4; ++y) pic.Set(int32_t(20 * s), y, kWhite);
        pic.Set(int32_t(20 * s), 5, kWhite);
    }
    const int32_t bx = int32_t(hx - 4 * s), by = int32_t(hy + 1 * s);
    for (int32_t k = 0; k < 3; ++k) {
        pic.Set(bx - k, by, kBeak);
        if (pose == 'G' && frame % 2 == 0) pic.Set(bx - k, by + 2, kBeak);
    }
    if (pose == 'G' && frame % 2 == 0) pic.Set(bx, by + 1, kBeak);
    for (int32_t k = 0; k < 3; ++k) {
        pic.Set(int32_t(11 * s), int32_t(20 * s) + k, kBeak);
        pic.Set(int32_t(15 * s), int32_t(20 * s) + k, kBeak);
    }
}

// A white bubble with a dark rim and a tail out of its right side, up to the
// crow who stands beside it, an artefact's cyan gem in it; a glint runs over
// the gem from frame to frame.
void DrawWish(Picture& pic, int32_t frame, int32_t frames) {
    constexpr uint32_t kRim = 0x303038;
    const int32_t right = pic.width - 4, top = 2, bottom = pic.height - 3;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = 0; x <= right; ++x) {
            const bool corner = (x == 0 || x == right) && (y == top || y == bottom);
            if (corner) continue;
            const bool rim = x == 0 || x == right || y == top || y == bottom;
            pic.Set(x, y, rim ? kRim : kWhite);
        }
    for (int32_t k = 1; k <= 3; ++k) {
        pic.Set(right + k - 1, top + 4 - k, kWhite);
        pic.Set(right + k, top + 4 - k, kRim);
    }
    const int32_t cx = right / 2, cy = (top + bottom) / 2, r = std::max(2, (bottom - top - 3) / 2);
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x) {
            const int32_t d = std::abs(x - cx) + std::abs(y - cy);
            if (d <= r) pic.Set(x, y, d == r ? 0x1a6a80 : 0x40d8f0);
        }
    // The glint goes round the gem's upper half, a place a frame.
    constexpr int32_t kGlint[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {0, 0}};
    const int32_t* g = kGlint[(frames > 0 ? frame % frames : 0) % 4];
    pic.Set(cx + g[0], cy + g[1], kWhite);
}

// A wooden rack whose hooks hold nothing.
void DrawEmptyStand(Picture& pic) {
    constexpr uint32_t kWood = 0xc08a4a, kDark = 0x6a4424;
    for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, 1, kWood);
    for (int32_t y = 1; y < pic.height; ++y) {
        pic.Set(1, y, kWood);
        pic.Set(pic.width - 2, y, kWood);
    }
    for (int32_t x = 3; x < pic.width - 3; x += 3) pic.Set(x, 2, kDark);
    for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, pic.height - 1, kDark);
}

// Digits 3 x 5, a row a byte (bit 2 the left column).
constexpr uint8_t kSmallDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// A stone plate with its number: dim with a pale number, and lit gold with a
// dark one while someone stands on it.
void DrawPlate(Picture& pic, int32_t digit, bool lit) {
    const uint32_t fill = lit ? 0xe8c050 : 0x4a4436, rim = lit ? 0xfff0a0 : 0x8a7a58, ink = lit ? 0x3a2810 : 0xe0c888;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const bool corner = (x == 0 || x == pic.width - 1) && (y == 0 || y == pic.height - 1);
            if (corner) continue;
            const bool edge = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1;
            pic.Set(x, y, edge ? rim : fill);
        }
    const int32_t scale = std::max(1, (pic.height - 4) / 5);
    const int32_t left = (pic.width - 3 * scale) / 2, top = (pic.height - 5 * scale) / 2;
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 3; ++col) {
            if (!(kSmallDigits[digit][row] & (4 >> col))) continue;
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx) pic.Set(left + col * scale + dx, top + row * scale + dy, ink);
        }
}

// ---------------------------------------------------------------- furniture

constexpr uint32_t kWood = 0xa8743c, kWoodDark = 0x5a3a1c, kWoodLit = 0xd09a58;


// The gun counter's top seen from above: planks running along it, a lit
// front edge and dark ends, so the guns and the eagle on it stand out.
void DrawCounterTop(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool seam = y % 6 == 5 || (x + (y / 6) * 17) % 34 == 0;
            pic.Set(x, y, seam ? kWoodDark : kWood);
        }
    Art_Box(pic, 0, h - 2, w - 1, h - 1, kWoodLit);
    Art_Box(pic, 0, 0, w - 1, 0, kWoodDark);
    Art_Box(pic, 0, 0, 0, h - 1, kWoodDark);
    Art_Box(pic, w - 1, 0, w - 1, h - 1, kWoodDark);
}

// The counter's front: a dark wooden board under a lit lip, cut into panels.
void DrawCounterFront(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    Art_Box(pic, 0, 0, w - 1, h - 1, 0x7a4e26);
    Art_Box(pic, 0, 0, w - 1, 1, kWoodLit);
    for (int32_t x = 0; x < w; x += 17) Art_Box(pic, x, 2, x, h - 1, kWoodDark);
    Art_Box(pic, w - 1, 0, w - 1, h - 1, kWoodDark);
    Art_Box(pic, 0, h - 1, w - 1, h - 1, 0x2a1a0c);
}

// A wooden chair seen from the front: a slatted back, the seat, four legs.
void DrawChair(Picture& pic) {
    const int32_t w = pic.width, h = pic.height, seat = h * 11 / 20;
    Art_Box(pic, 1, 0, 2, seat, kWoodDark);
    Art_Box(pic, w - 3, 0, w - 2, seat, kWoodDark);
    for (int32_t y = 1; y < seat - 1; y += 3) Art_Box(pic, 3, y, w - 4, y + 1, kWood);
    Art_Box(pic, 0, seat, w - 1, seat + 2, kWoodLit);
    Art_Box(pic, 0, seat + 3, w - 1, seat + 3, kWoodDark);
    for (int32_t x : {1, w - 3}) Art_Box(pic, x, seat + 4, x + 1, h - 1, kWoodDark);
    for (int32_t x : {4, w - 6}) Art_Box(pic, x, seat + 4, x + 1, h - 3, kWood);
}

// A chair's back behind its sitter: two posts and three rails, open between.
void DrawChairBack(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t x : {0, w - 3}) Art_Box(pic, x, 0, x + 2, h - 1, kWoodDark);
    for (int32_t y : {1, h / 2 - 1}) Art_Box(pic, 3, y, w - 4, y + 2, kWood);
    Art_Box(pic, 0, 0, w - 1, 0, kWoodLit);
}

// A chair's arms in front of its sitter: a lit rail across the lower half
// on two short posts; the upper half is empty so the sitter shows.
void DrawChairArms(Picture& pic) {
    const int32_t w = pic.width, h = pic.height, rail = h / 2;
    Art_Box(pic, 0, rail, w - 1, rail + 2, kWoodLit);
    Art_Box(pic, 0, rail + 3, w - 1, rail + 3, kWoodDark);
    for (int32_t x : {0, w - 3}) Art_Box(pic, x, rail + 4, x + 2, h - 1, kWoodDark);
}

// The crow's belongings: a tied sack, a clay jar and a stack of two books.
void DrawBelongings(Picture& pic) {
    const int32_t w = pic.width, h = pic.height;
    Ellipse(pic, w * 0.22, h * 0.62, w * 0.2, h * 0.36, 0xc8a878, 0x6a5030);
    Art_Box(pic, int32_t(w * 0.18), int32_t(h * 0.2), int32_t(w * 0.26), int32_t(h * 0.28), 0x6a5030);
    Ellipse(pic, w * 0.56, h * 0.64, w * 0.14, h * 0.32, 0xc05a30, 0x6a2a10);
    Art_Box(pic, int32_t(w * 0.5), int32_t(h * 0.28), int32_t(w * 0.62), int32_t(h * 0.34), 0x6a2a10);
    Art_Box(pic, int32_t(w * 0.74), h - 4, w - 1, h - 1, 0x3050a0);
    Art_Box(pic, int32_t(w * 0.77), h - 7, w - 2, h - 5, 0x40a050);
    Art_Box(pic, int32_t(w * 0.74), h - 4, w - 1, h - 4, 0xe8e0c8);
}

// A lamp of iron: "lamp_stand" a post on a foot with the bulb on top,
// "lamp_left" the left wall's lamp (a bracket on the left edge, its arm
// reaching right and up to the bulb), "lamp_right" the same mirrored. The
// bulb is warm yellow with a white heart, so that the light over it belongs to it.
void DrawLamp(Picture& pic, char kind) {
    constexpr uint32_t kIron = 0x3a3a44, kIronLit = 0x70707c, kBulb = 0xffd860;
    const int32_t w = pic.width, h = pic.height;
    int32_t bx = w / 2, by = h / 2 - 1;
    if (kind == 's') {
        Art_Box(pic, bx - 3, h - 2, bx + 3, h - 1, kIron);
        Art_Box(pic, bx, by + 2, bx, h - 3, kIronLit);
    } else {
        const bool left = kind == 'l';
        const auto X = [&](int32_t x) { return left ? x : w - 1 - x; };
        bx = X(w - 3), by = 5;
        Art_Box(pic, std::min(X(0), X(2)), h - 8, std::max(X(0), X(2)), h - 1, kIron);
        for (int32_t k = 0; k <= w - 6; ++k) pic.Set(X(2 + k), h - 5 - k * (h - 12) / (w - 6), kIronLit);
    }
    Art_Box(pic, bx - 2, by - 3, bx + 2, by - 3, kIron);
    Ellipse(pic, bx, by, 2.6, 2.6, kBulb, 0xe0a030);
    pic.Set(bx, by, kWhite);
}

// A lamp's light: a soft warm glow, strongest at its middle and fading to
// nothing at its rim, flickering a little larger and smaller frame by frame.
void DrawLampLight(Picture& pic, int32_t frame) {
    const double cx = (pic.width - 1) / 2.0, cy = (pic.height - 1) / 2.0;
    const double r = std::min(pic.width, pic.height) / 2.0 * (frame % 3 == 1 ? 0.92 : frame % 3 == 2 ? 0.96 : 1.0);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double d = CrMath_Hypot(x - cx, y - cy) / r;
            if (d < 1.0) pic.Set(x, y, d < 0.25 ? 0xfff4c0 : 0xffd070, uint8_t(150 * (1.0 - d) * (1.0 - d) + 0.5));
        }
}

// A lamp's shadow round its foot: a flat dark ellipse across the middle of
// the picture, where the lamp stands.
void DrawLampShadow(Picture& pic) {
    const double cx = pic.width / 2.0, cy = pic.height / 2.0, rx = pic.width / 2.0 - 1, ry = pic.height / 6.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) pic.Set(x, y, 0x101018, 110);
        }
}

// The water under the ice block: a pale blue see-through puddle filling the
// picture as a flat ellipse, a lighter rim and a glint on it.
void DrawPuddle(Picture& pic) {
    const double cx = pic.width / 2.0, cy = pic.height / 2.0, rx = pic.width / 2.0, ry = pic.height / 2.0;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d <= 1.0) pic.Set(x, y, d > 0.7 ? 0x9ad4f0 : 0x5a9ccc, d > 0.7 ? 200 : 150);
        }
    pic.Set(int32_t(cx) - 2, int32_t(cy) - 1, kWhite, 220);
    pic.Set(int32_t(cx) - 1, int32_t(cy) - 1, kWhite, 220);
}

// A standing fan: a round grey guard on a post and foot, its three blades
// turned a sixth of a turn further each frame.
void DrawFan(Picture& pic, int32_t frame, int32_t frames) {
    constexpr uint32_t kGuard = 0x9aa0a8, kBlade = 0xd8e4ec, kBase = 0x4a4e56;
    const int32_t w = pic.width, h = pic.height;
    const double cx = (w - 1) / 2.0, r = (w - 1) / 2.0, cy = r;
    Art_Box(pic, int32_t(cx) - 3, h - 2, int32_t(cx) + 3, h - 1, kBase);
    Art_Box(pic, int32_t(cx), int32_t(cy + r), int32_t(cx), h - 3, kBase);
    const double turn = 2 * 3.14159265358979 * (frames > 0 ? double(frame) / frames : 0.0) / 3.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, d = CrMath_Hypot(dx, dy);
            if (d > r + 0.3) continue;
            if (d > r - 1.0) {
                pic.Set(x, y, kGuard);
                continue;
            }
            const double a = std::fmod(CrMath_Atan2(dy, dx) - turn + 8 * 3.14159265358979, 2 * 3.14159265358979 / 3);
            if (a < 0.8 && d > 1.0) pic.Set(x, y, kBlade);
            else pic.Set(x, y, 0x202830, 90);
        }
    Ellipse(pic, cx, cy, 1.5, 1.5, kBase, kBase);
}

// The ice block's outline while a player may pay for it: a white rim two
// pixels wide round the block, in the picture's lower part (the block's
// height is four thirds of its width); above it the picture stays empty.
void DrawIceOutline(Picture& pic) {
    const int32_t w = pic.width, h = pic.height, tall = std::min(h, (w - 4) * 4 / 3 + 4), top = h - tall;
    for (int32_t y = top; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t ix = std::min(x, w - 1 - x), iy = std::min(y - top, h - 1 - y);
            if (ix + iy == 0) continue;
            if (ix < 2 || iy < 2) pic.Set(x, y, ix == 0 || iy == 0 ? 0xc8f0ff : kWhite);
        }
}

// A block of ice: a pale top face, a bluer front with a white rim, two
// glints across it and a darker foot; nearly opaque, so that it reads as
// solid ice and what is frozen in it is drawn over it.
void DrawIceBlock(Picture& pic) {
    const int32_t w = pic.width, h = pic.height, face = h / 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x == 0 || x == w - 1 || y == 0 || y == h - 1;
            const bool glint = (x + y) % 11 == 0 && y > face + 1 && x > 2 && x < w - 3;
            uint32_t c = y < face ? 0xe0f6ff : y > h - 4 ? 0x78b8dc : 0xa8dcf4;
            if (y == face) c = 0x88c8e8;
            pic.Set(x, y, rim ? 0xf4fcff : glint ? kWhite : c, rim ? 255 : 225);
        }
}

bool PlateDigit(const std::string& kind, int32_t& digit) {
    if (kind.size() != 7 || kind.compare(0, 6, "plate_") != 0 || kind[6] < '0' || kind[6] > '9') return false;
    digit = kind[6] - '0';
    return true;
}

bool Furniture(const std::string& kind) {
    static const char* const kKinds[] = {"counter_top", "counter_front", "chair",      "chair_back",  "chair_arms",
                                         "belongings",  "lamp_stand",    "lamp_left",  "lamp_right",  "lamplight",
                                         "lampshadow",  "puddle",        "fan",        "ice_outline", "iceblock"};
    for (const char* k : kKinds)
        if (kind == k) return true;
    return false;
}

}  // namespace

bool ShopArt_IsKind(const std::string& kind) {
    char pose;
    int32_t digit;
    return CrowPose(kind, pose) || PlateDigit(kind, digit) || kind == "wish_artefact" || kind == "stand_empty" ||
           Furniture(kind);
}

bool ShopArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames) {
    char pose;
    int32_t digit;
    if (CrowPose(kind, pose)) {
        DrawCrow(pic, pose, frame);
        return true;
    }
    if (PlateDigit(kind, digit)) {
        DrawPlate(pic, digit, frame % 2 == 1);
        return true;
    }
    if (kind == "wish_artefact") {
        DrawWish(pic, frame, frames);
        return true;
    }
    if (kind == "stand_empty") {
        DrawEmptyStand(pic);
        return true;
    }
    if (!Furniture(kind)) return false;
    if (kind == "counter_top") DrawCounterTop(pic);
    else if (kind == "counter_front") DrawCounterFront(pic);
    else if (kind == "chair") DrawChair(pic);
    else if (kind == "chair_back") DrawChairBack(pic);
    else if (kind == "chair_arms") DrawChairArms(pic);
    else if (kind == "belongings") DrawBelongings(pic);
    else if (kind == "lamplight") DrawLampLight(pic, frame);
    else if (kind == "lampshadow") DrawLampShadow(pic);
    else if (kind == "puddle") DrawPuddle(pic);
    else if (kind == "fan") DrawFan(pic, frame, frames);
    else if (kind == "ice_outline") DrawIceOutline(pic);
    else if (kind == "iceblock") DrawIceBlock(pic);
    else DrawLamp(pic, kind[5]);
    return true;
}
