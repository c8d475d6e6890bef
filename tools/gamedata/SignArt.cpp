// The sign pictures: small hand-set bitmaps, centred and scaled up whole
// where the picture has room, each over a dark edge so that it shows on any
// floor or panel (see SignArt.h).
#include "tools/gamedata/SignArt.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

// Named, so that a batch of the generator's sources compiled as one keeps its helpers apart.
namespace sign_art {

constexpr uint32_t kEdge = 0x201810;

using Rows = std::initializer_list<const char*>;

// The signs' bitmaps: 'X' the colour, 'o' dark ink inside the shape.
const Rows kMove = {"....X....", "...XXX...", "....X....", ".X..X..X.", "XXXXXXXXX",
                    ".X..X..X.", "....X....", "...XXX...", "....X...."};
const Rows kAim = {"....X....", "..XXXXX..", ".X..X..X.", ".X.....X.", "XXX.X.XXX",
                   ".X.....X.", ".X..X..X.", "..XXXXX..", "....X...."};
const Rows kFire = {"............", "..........X.", "XXXXXXX...X.", "XXXXXXX.XXXX",
                    "XXXX......X.", ".XXX......X.", ".XX.........", ".XX........."};
const Rows kAbility = {"....XXX", "...XXX.", "..XXX..", ".XXXXXX", "XXXXXX.", "..XXX..", ".XX....", "X......"};
const Rows kTick = {".........X", "........XX", ".......XX.", "X.....XX..",
                    "XX...XX...", ".XX.XX....", "..XXX.....", "...X......"};
// The hero card's pointers to the next hero each way, and its input icons:
// a gamepad (a cross of arrows left, buttons right) and a keyboard's keys.
const Rows kPointerLeft = {"..X", ".XX", "XXX", ".XX", "..X"};
const Rows kPointerRight = {"X..", "XX.", "XXX", "XX.", "X.."};
const Rows kPad = {".XXXXXXXX.", "XXoXXXXoXX", "XoooXXoXoX", "XXoXXXXoXX", "XXX....XXX", ".X......X."};
const Rows kKeyboard = {"XXXXXXXXXX", "XoXoXoXoXX", "XXoXoXoXoX", "XoXoXoXoXX", "XXooooooXX", "XXXXXXXXXX"};
// The gun statistics, each 7 x 7 inside its edge.
const Rows kBullets = {".X...X.", "XXX.XXX", "XXX.XXX", "XXX.XXX", "ooo.ooo", "XXX.XXX", "XXX.XXX"};
const Rows kDamage = {"X..X..X", ".X.X.X.", "..XXX..", "XXXXXXX", "..XXX..", ".X.X.X.", "X..X..X"};
const Rows kReload = {"XXXXXXX", ".X...X.", "..X.X..", "...X...", "..XXX..", ".XXXXX.", "XXXXXXX"};
const Rows kRange = {".......", "..X.X..", ".XX.XX.", "XXXXXXX", ".XX.XX.", "..X.X..", "......."};
const Rows kSpeed = {"X..X...", ".X..X..", "..X..X.", "...X..X", "..X..X.", ".X..X..", "X..X..."};
// The results' statistics, each 6 x 6 inside its edge: where the run ended
// (a flag), its time (a clock), kills (a skull), coins (a coin) and deals
// with the crow (a gift).
const Rows kArea = {"XX....", "XXXX..", "XXXXXX", "XXX...", "X.....", "X....."};
const Rows kTime = {".XXXX.", "XXoXXX", "XXoXXX", "XXooXX", "XXXXXX", ".XXXX."};
const Rows kKills = {".XXXX.", "XXXXXX", "XoXXoX", "XXXXXX", ".XXXX.", ".X.X.."};
const Rows kCoins = {".XXXX.", "XXXoXX", "XXXoXX", "XXXoXX", "XXXoXX", ".XXXX."};
const Rows kDeals = {".X..X.", "..XX..", "XXooXX", "XXooXX", "XXooXX", "XXooXX"};

// The origin badges of a custom hero in the log, each 8 x 8 in the top left
// corner of its picture, so that at the cell's lower right corner it stays
// inside the cell: a hero from the local mods folder (a folder) and a
// subscribed item (a download's arrow on a disc). 'Y' gold, 'B' blue, 'W' white, 'o' dark ink.
const Rows kModFolder = {"oooo....", "oYYYoooo", "oYYYYYYo", "oYYYYYYo", "oYYYYYYo", "oYYYYYYo", "oooooooo"};
const Rows kModDownload = {"..oooo..", ".oBBBBo.", "oBBWWBBo", "oBBWWBBo", "oWWWWWWo", "oBWWWWBo", ".oBWWBo.", "..oooo.."};

int32_t RowsWidth(const Rows& rows) { return int32_t(std::strlen(*rows.begin())); }

// The rows at (left, top), unscaled: 'X' the colour, 'Y' gold, 'B' blue, 'W' white, 'o' dark ink.
void Place(Picture& pic, const Rows& rows, int32_t left, int32_t top, uint32_t colour) {
    int32_t y = top;
    for (const char* row : rows) {
        for (int32_t c = 0; row[c]; ++c) {
            const char k = row[c];
            if (k == '.') continue;
            pic.Set(left + c, y, k == 'X' ? colour : k == 'Y' ? 0xe8c040 : k == 'B' ? 0x4fa3e0 : k == 'W' ? 0xf4f4f4 : kEdge);
        }
        ++y;
    }
}

// The log's category switcher: an arrowhead 3 wide and 5 tall, pointing
// out, in the columns beside the picture's middle on its outer side, so that
// drawn four pixels off the title's ends it keeps three clear of them.
void DrawSwitch(Picture& pic, bool left, uint32_t colour) {
    const int32_t x0 = left ? pic.width / 2 - 2 : pic.width / 2, top = (pic.height - 5) / 2;
    Place(pic, left ? kPointerLeft : kPointerRight, x0, top, colour);
}

// A mumbling enemy's speech bubble: a white bubble with a dark rim, its tail
// pointing down from the middle of its foot to the enemy under it, and in
// it a dark scribble of loops, words too mumbled to read.
void DrawMumble(Picture& pic) {
    constexpr uint32_t kRim = 0x303038, kInk = 0x404048;
    const int32_t w = pic.width, h = pic.height, tail = std::max(2, h / 4), body = h - tail;
    const double mid = (w - 1) / 2.0;
    const auto inside = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        if (y >= body) return std::abs(x - mid) <= double(h - 1 - y) + 0.5;  // the tail
        const int32_t r = std::min(3, body / 3), dx = std::max({r - x, x - (w - 1 - r), 0}),
                      dy = std::max({r - y, y - (body - 1 - r), 0});
        return dx * dx + dy * dy <= r * r;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            pic.Set(x, y, rim ? kRim : 0xffffff);
        }
    // The scribble: two rows of waves across the bubble, as of words run together.
    static constexpr int32_t kWave[6] = {0, -1, -1, 0, 1, 1};
    for (int32_t line = 0; line < 2; ++line) {
        const int32_t y = body / 3 + line * (body / 3) + (line == 0 ? 0 : 1), from = line == 0 ? 5 : 7;
        for (int32_t x = from; x < w - 5 - (line == 0 ? 0 : 4); ++x) pic.Set(x, y + kWave[(x - from) % 6], kInk);
    }
}

// The bitmap centred in the picture, each of its pixels `scale` wide, with a
// dark edge round it (every clear pixel touching the shape, corners too).
void StampAt(Picture& pic, const Rows& rows, uint32_t colour, int32_t scale, int32_t left, int32_t top) {
    std::vector<int8_t> ink(size_t(pic.width) * size_t(pic.height), 0);  // 0 clear, 1 colour, 2 dark ink
    int32_t r = 0;
    for (const char* row : rows) {
        for (int32_t c = 0; row[c]; ++c) {
            if (row[c] == '.') continue;
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx) {
                    const int32_t x = left + c * scale + dx, y = top + r * scale + dy;
                    if (x >= 0 && y >= 0 && x < pic.width && y < pic.height)
                        ink[size_t(y) * size_t(pic.width) + size_t(x)] = row[c] == 'X' ? 1 : 2;
                }
        }
        ++r;
    }
    const auto at = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < pic.width && y < pic.height ? ink[size_t(y) * size_t(pic.width) + size_t(x)] : 0;
    };
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const int8_t k = at(x, y);
            if (k == 1) pic.Set(x, y, colour);
            else if (k == 2) pic.Set(x, y, kEdge);
            else {
                bool near = false;
                for (int32_t ny = -1; ny <= 1; ++ny)
                    for (int32_t nx = -1; nx <= 1; ++nx) near = near || at(x + nx, y + ny) != 0;
                if (near) pic.Set(x, y, kEdge);
            }
        }
}

void Stamp(Picture& pic, const Rows& rows, uint32_t colour, int32_t scale = 1) {
    const int32_t w = RowsWidth(rows) * scale, h = int32_t(rows.size()) * scale;
    StampAt(pic, rows, colour, scale, (pic.width - w) / 2, (pic.height - h) / 2);
}

// The log's page turns: an arrowhead 4 wide and 7 tall over its dark edge,
// on the side it points to and down in the picture's last rows, so that the
// key mark drawn over the picture's top (a little in from its outer side)
// leaves it seen, the key over the arrow it turns.
const Rows kTurnLeft = {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"};
const Rows kTurnRight = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};
void DrawPageTurn(Picture& pic, bool left, uint32_t colour) {
    const Rows& rows = left ? kTurnLeft : kTurnRight;
    StampAt(pic, rows, colour, 1, left ? 1 : pic.width - 1 - RowsWidth(rows), pic.height - int32_t(rows.size()));
}

// The largest whole scale at which the bitmap and its edge fit the picture.
int32_t FitScale(const Picture& pic, const Rows& rows) {
    const int32_t w = RowsWidth(rows), h = int32_t(rows.size());
    return std::max(1, std::min((pic.width - 2) / w, (pic.height - 2) / h));
}

// A shut padlock as tall as the picture, centred across it: a gold body with
// a dark rim and keyhole under a steel shackle.
void DrawPadlock(Picture& pic) {
    const int32_t h = pic.height, w = std::min(pic.width, std::max(5, h * 5 / 6));
    const int32_t left = (pic.width - w) / 2, right = left + w - 1;
    const int32_t t = std::max(1, h / 10);  // the shackle's thickness
    const int32_t bodyTop = h * 5 / 12;
    constexpr uint32_t kGold = 0xe8c040, kRim = 0x6a4810, kSteel = 0xd0d0d8, kSteelRim = 0x505060;
    // The shackle: an arch of two legs into the body, its outer edge a darker steel.
    const int32_t legL = left + std::max(1, w / 5), legR = right - std::max(1, w / 5);
    const auto shackle = [&](int32_t x, int32_t y) {
        if (x < legL || x > legR || y < 0 || y >= bodyTop) return false;
        return !(x >= legL + t && x <= legR - t && y >= t);
    };
    for (int32_t y = 0; y < bodyTop; ++y)
        for (int32_t x = legL; x <= legR; ++x) {
            if (!shackle(x, y)) continue;
            const bool outer = t > 1 && (x == legL || x == legR || y == 0);
            pic.Set(x, y, outer ? kSteelRim : kSteel);
        }
    for (int32_t y = bodyTop; y < h; ++y)
        for (int32_t x = left; x <= right; ++x) {
            const bool rim = x == left || x == right || y == bodyTop || y == h - 1;
            pic.Set(x, y, rim ? kRim : kGold);
        }
    // The keyhole: a dark slot in the middle of the body.
    const int32_t cx = left + w / 2, cy = bodyTop + (h - bodyTop) / 2;
    const int32_t slot = std::max(1, (h - bodyTop) / 4);
    for (int32_t y = cy - slot; y <= cy + slot - (h < 14 ? 1 : 0); ++y)
        for (int32_t x = cx - (w >= 12 ? 1 : 0); x <= cx; ++x) pic.Set(x, y, kRim);
}

// A bar's trough: a dark inside under a rim in the colour, with ticks at
// each quarter along its top and bottom, so that the bar filling it from the
// left reads as progress.
void DrawGauge(Picture& pic, uint32_t colour) {
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            pic.Set(x, y, rim ? colour : 0x241820, rim ? 255 : 220);
        }
    for (int32_t q = 1; q < 4; ++q) {
        const int32_t x = q * (w - 1) / 4;
        pic.Set(x, 1, colour);
        pic.Set(x, h - 2, colour);
    }
}

// The cyan gem that stands for an artefact, as large as the picture allows.
void DrawGem(Picture& pic) {
    const int32_t r = (std::min(pic.width, pic.height) - 1) / 2;
    const int32_t cx = (pic.width - 1) / 2, cy = (pic.height - 1) / 2;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const int32_t d = std::abs(x - cx) + std::abs(y - cy);
            if (d <= r) pic.Set(x, y, d == r ? 0x1a6a80 : (x < cx && y < cy ? 0x9af0ff : 0x40d8f0));
        }
    pic.Set(cx - 1, cy - 1, 0xffffff);
}

// "<prefix>RRGGBB" into the colour.
bool Coloured(const std::string& kind, const char* prefix, uint32_t& colour) {
    const size_t n = std::strlen(prefix);
    return kind.size() == n + 6 && kind.compare(0, n, prefix) == 0 && Art_HexColour(kind.substr(n), colour);
}

struct Stat {
    const char* name;
    const Rows* rows;
};
const Stat kStats[] = {{"bullets", &kBullets}, {"damage", &kDamage}, {"reload", &kReload}, {"range", &kRange},
                       {"speed", &kSpeed},     {"area", &kArea},     {"time", &kTime},     {"kills", &kKills},
                       {"coins", &kCoins},     {"deals", &kDeals}};

// "stat_<what>_RRGGBB": the statistic's bitmap and colour.
bool StatKind(const std::string& kind, const Rows*& rows, uint32_t& colour) {
    for (const Stat& s : kStats)
        if (Coloured(kind, (std::string("stat_") + s.name + "_").c_str(), colour)) return rows = s.rows, true;
    return false;
}

struct Sign {
    const char* prefix;
    const Rows* rows;
};
const Sign kSigns[] = {{"sign_move_", &kMove},        {"sign_aim_", &kAim},         {"sign_fire_", &kFire},
                       {"sign_ability_", &kAbility},  {"tick_", &kTick},            {"pointer_left_", &kPointerLeft},
                       {"pointer_right_", &kPointerRight}, {"input_pad_", &kPad}, {"input_keyboard_", &kKeyboard}};

bool IsKind(const std::string& kind) {
    uint32_t colour;
    const Rows* rows;
    for (const Sign& s : kSigns)
        if (Coloured(kind, s.prefix, colour)) return true;
    return kind == "padlock" || kind == "artefact_gem" || kind == "mumble_bubble" || kind == "modbadge_local" ||
           kind == "modbadge_item" || Coloured(kind, "switch_left_", colour) || Coloured(kind, "switch_right_", colour) ||
           Coloured(kind, "pageturn_left_", colour) || Coloured(kind, "pageturn_right_", colour) ||
           Coloured(kind, "gauge_", colour) ||
           StatKind(kind, rows, colour);
}

bool Draw(Picture& pic, const std::string& kind) {
    uint32_t colour;
    for (const Sign& s : kSigns)
        if (Coloured(kind, s.prefix, colour)) {
            Stamp(pic, *s.rows, colour, FitScale(pic, *s.rows));
            return true;
        }
    const Rows* rows;
    if (StatKind(kind, rows, colour)) {
        Stamp(pic, *rows, colour, FitScale(pic, *rows));
        return true;
    }
    if (kind == "padlock") DrawPadlock(pic);
    else if (kind == "mumble_bubble") DrawMumble(pic);
    else if (kind == "modbadge_local") Place(pic, kModFolder, 0, 0, 0);
    else if (kind == "modbadge_item") Place(pic, kModDownload, 0, 0, 0);
    else if (Coloured(kind, "switch_left_", colour)) DrawSwitch(pic, true, colour);
    else if (Coloured(kind, "switch_right_", colour)) DrawSwitch(pic, false, colour);
    else if (Coloured(kind, "pageturn_left_", colour)) DrawPageTurn(pic, true, colour);
    else if (Coloured(kind, "pageturn_right_", colour)) DrawPageTurn(pic, false, colour);
    else if (kind == "artefact_gem") DrawGem(pic);
    else if (Coloured(kind, "gauge_", colour)) DrawGauge(pic, colour);
    else return false;
    return true;
}

}  // namespace sign_art

bool SignArt_IsKind(const std::string& kind) { return sign_art::IsKind(kind); }
bool SignArt_Draw(Picture& pic, const std::string& kind) { return sign_art::Draw(pic, kind); }
