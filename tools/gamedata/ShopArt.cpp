// The shop's keeper and ware pictures: the crow in its poses, its wish bubble,
// the emptied stand and the numbered floor plates (see ShopArt.h).
#include "tools/gamedata/ShopArt.h"

#include <cmath>
#include <cstdlib>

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

bool PlateDigit(const std::string& kind, int32_t& digit) {
    if (kind.size() != 7 || kind.compare(0, 6, "plate_") != 0 || kind[6] < '0' || kind[6] > '9') return false;
    digit = kind[6] - '0';
    return true;
}

}  // namespace

bool ShopArt_IsKind(const std::string& kind) {
    char pose;
    int32_t digit;
    return CrowPose(kind, pose) || PlateDigit(kind, digit) || kind == "wish_artefact" || kind == "stand_empty";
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
    return false;
}
