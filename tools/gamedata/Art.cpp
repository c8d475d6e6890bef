// The placeholder pictures and sounds, each art kind drawn in its own shape.
#include "tools/gamedata/Art.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"
#include "tools/datafile/WavImage.h"
#include "tools/gamedata/FamilyArt.h"
#include "tools/gamedata/KeyArt.h"
#include "tools/gamedata/LevelArt.h"
#include "tools/gamedata/PanelArt.h"
#include "tools/gamedata/PickupArt.h"
#include "tools/gamedata/RiftArt.h"
#include "tools/gamedata/SignArt.h"
#include "tools/gamedata/SceneArt.h"
#include "tools/gamedata/ShopArt.h"
#include "tools/gamedata/ShotArt.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSampleRate = 22050;

uint32_t MixBits(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// A colour of the kind's family (hue band) and the sprite's own shade.
uint32_t KindColour(const std::string& kind, uint32_t seed) {
    static const struct { const char* kind; uint32_t base; } kBases[] = {
        {"hero", 0x3080f0}, {"enemy", 0xe04040}, {"bullet", 0xf0e040}, {"pickup", 0x40d070},
        {"wall", 0x8a7a6a}, {"tile", 0x607048}, {"ui", 0xc0c0d0},   {"effect", 0xf0a0f0},
        {"text", 0xf0f0f0},
    };
    uint32_t base = 0x808080;
    for (const auto& b : kBases)
        if (kind == b.kind) base = b.base;
    const uint32_t h = MixBits(seed);
    auto channel = [&](int shift, int jitterShift) {
        const int v = int((base >> shift) & 0xff) + int((h >> jitterShift) & 0x3f) - 32;
        return uint32_t(std::clamp(v, 0, 255)) << shift;
    };
    return channel(16, 0) | channel(8, 8) | channel(0, 16);
}

uint32_t Darker(uint32_t c) { return (c >> 1) & 0x7f7f7f; }

}  // namespace

void Picture::Set(int32_t x, int32_t y, uint32_t rgb, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
    p[3] = alpha;
}

namespace {

// "portrait_X" (a hero's portrait) or "notice_X" (an item notice's picture):
// a colour of its own with the glyph X (A to Z).
bool PortraitInitial(const std::string& kind, char& initial) {
    for (const char* prefix : {"portrait_", "notice_"}) {
        const size_t n = std::char_traits<char>::length(prefix);
        if (kind.size() != n + 1 || kind.compare(0, n, prefix) != 0) continue;
        if (kind[n] < 'A' || kind[n] > 'Z') return false;
        initial = kind[n];
        return true;
    }
    return false;
}

// 5 x 7 capitals, one row per byte, the leftmost column in bit 4.
const uint8_t kCapitals[26][7] = {
    {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}, {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e},
    {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}, {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e},
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}, {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10},
    {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}, {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11},
    {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f},
    {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10},
    {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}, {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11},
    {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}, {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}, {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11},
    {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f},
};

// A hue of its own for each initial, spread round the colour wheel.
uint32_t InitialColour(char initial) {
    const double hue = std::fmod((initial - 'A') * 0.381966, 1.0) * 6.0;
    const double f = hue - std::floor(hue);
    const int sector = int(hue) % 6;
    const double hi = 230, lo = 60, up = lo + (hi - lo) * f, down = hi - (hi - lo) * f;
    double rgb[3];
    switch (sector) {
        case 0: rgb[0] = hi, rgb[1] = up, rgb[2] = lo; break;
        case 1: rgb[0] = down, rgb[1] = hi, rgb[2] = lo; break;
        case 2: rgb[0] = lo, rgb[1] = hi, rgb[2] = up; break;
        case 3: rgb[0] = lo, rgb[1] = down, rgb[2] = hi; break;
        case 4: rgb[0] = up, rgb[1] = lo, rgb[2] = hi; break;
        default: rgb[0] = hi, rgb[1] = lo, rgb[2] = down; break;
    }
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
}

// The hero's colour with a dark frame and the initial in white, as large as fits.
void DrawPortrait(Picture& pic, char initial) {
    const uint32_t colour = InitialColour(initial);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1;
            pic.Set(x, y, edge ? Darker(colour) : colour);
        }
    const int32_t scale = std::max(1, std::min((pic.width - 4) / 5, (pic.height - 4) / 7));
    const int32_t left = (pic.width - 5 * scale) / 2, top = (pic.height - 7 * scale) / 2;
    const uint8_t* glyph = kCapitals[initial - 'A'];
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 5; ++col) {
            if (!(glyph[row] & (0x10 >> col))) continue;
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx) pic.Set(left + col * scale + dx, top + row * scale + dy, 0xffffff);
        }
}

// 5 x 7 digits, as the capitals.
const uint8_t kDigits[10][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
};

// 3 x 5 capitals for the small pictures, one row per byte, the leftmost
// column in bit 2.
const uint8_t kSmallCapitals[26][5] = {
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
    {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
    {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
    {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7},
};


// The HUD's plain shapes: "fill_RRGGBB" (a solid colour), "panel_RRGGBB" (a
// dark see-through panel with a rim in the colour), "label_RRGGBB_TEXT"
// (capitals, digits, spaces, "?" and "<", the return key's bent arrow, in the
// colour on nothing, as large as fit, so that words, numbers and marks read at
// a glance; a word of capitals too long for the 5 x 7 capitals takes the
// 3 x 5 ones), "frame_RRGGBB" (the
// rim alone, for a mark over something that must stay as bright),
// "tophalf_RRGGBB" (the top half filled, the bottom half empty: a mask that
// cuts what slides below its middle) and "edges_RRGGBB" (the colour at the
// top and bottom rows, thinning to nothing a quarter of the way in: a mask
// that fades what scrolls past the edges and leaves the middle as it is),
// "plate_RRGGBB" (a lit plate: a pale tint of the colour ringed in it two
// pixels wide, for a picture shown in its own colours on it) and
// "window_RRGGBB_H" (a frame in the colour over a picture drawn beneath it:
// the top H rows inside the rim a clear window that leaves the picture as
// bright as it is, a rim row under them, and a dark see-through panel below).
struct HudLook {
    int32_t shape = 0;  // 0 fill, 1 panel, 2 label, 3 frame, 4 top half, 5 edges, 6 plate, 7 window
    uint32_t colour = 0;
    std::string text;
    int32_t window = 0;  // a window's rows
};
bool HudKind(const std::string& kind, HudLook& out) {
    static const char* const kShapes[] = {"fill_", "panel_", "label_", "frame_", "tophalf_", "edges_", "plate_", "window_"};
    for (int32_t shape = 0; shape < 8; ++shape) {
        const std::string prefix = kShapes[shape];
        if (kind.compare(0, prefix.size(), prefix) != 0) continue;
        if (kind.size() < prefix.size() + 6 || !Art_HexColour(kind.substr(prefix.size(), 6), out.colour)) return false;
        const std::string rest = kind.substr(prefix.size() + 6);
        if (shape == 7) {
            if (rest.size() < 2 || rest.size() > 4 || rest[0] != '_') return false;
            if (!std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
            out.window = std::stoi(rest.substr(1));
        } else if (shape != 2) {
            if (!rest.empty()) return false;
        } else {
            if (rest.size() < 2 || rest[0] != '_') return false;
            out.text = rest.substr(1);
            for (char c : out.text)
                if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '?' || c == '<'))
                    return false;
        }
        out.shape = shape;
        return true;
    }
    return false;
}
// A label's glyphs: the 5 x 7 ones, or the 3 x 5 capitals for a word of
// capitals that is too wide for its box in the large ones.
struct LabelGlyphs {
    bool small = false;
    int32_t width = 5, height = 7;
};
LabelGlyphs LabelGlyphsOf(const std::string& text, int32_t width, int32_t height) {
    const int32_t n = int32_t(text.size());
    const bool capitals = std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if ((6 * n - 1 <= width && height >= 7) || !capitals) return {};
    return {true, 3, 5};
}
bool LabelPixel(char c, bool small, int32_t row, int32_t col) {
    if (small) return (kSmallCapitals[c - 'A'][row] & (0x4 >> col)) != 0;
    static const uint8_t kQuestion[7] = {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};
    static const uint8_t kReturn[7] = {0x01, 0x01, 0x05, 0x09, 0x1f, 0x08, 0x04};
    const uint8_t* glyph = c == '?' ? kQuestion : c == '<' ? kReturn : c >= 'A' ? kCapitals[c - 'A'] : kDigits[c - '0'];
    return (glyph[row] & (0x10 >> col)) != 0;
}
void DrawHud(Picture& pic, const HudLook& look) {
    if (look.shape == 5) {
        // Premultiplied, so that a subtracting draw takes as much colour as alpha.
        const int32_t reach = std::max(1, pic.height / 4);
        for (int32_t y = 0; y < pic.height; ++y) {
            const int32_t in = std::min(y, pic.height - 1 - y);
            if (in >= reach) continue;
            const uint32_t a = uint32_t(255 * (reach - in) / reach);
            const uint32_t rgb = ((((look.colour >> 16) & 0xff) * a / 255) << 16) |
                                 ((((look.colour >> 8) & 0xff) * a / 255) << 8) | ((look.colour & 0xff) * a / 255);
            for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, y, rgb, uint8_t(a));
        }
        return;
    }
    if (look.shape == 0 || look.shape == 4) {
        const int32_t rows = look.shape == 0 ? pic.height : pic.height / 2;
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < pic.width; ++x) pic.Set(x, y, look.colour);
        return;
    }
    if (look.shape == 6) {
        const uint32_t face = Art_Mixed(look.colour, 0xffffff, 0.6);
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x) {
                const bool rim = x < 2 || y < 2 || x >= pic.width - 2 || y >= pic.height - 2;
                pic.Set(x, y, rim ? look.colour : face);
            }
        return;
    }
    if (look.shape == 7) {
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x) {
                const bool rim = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1 || y == look.window + 1;
                if (rim) pic.Set(x, y, look.colour);
                else if (y > look.window) pic.Set(x, y, Darker(Darker(look.colour)), 160);
            }
        return;
    }
    if (look.shape == 1 || look.shape == 3) {
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x) {
                const bool rim = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1;
                if (rim) pic.Set(x, y, look.colour);
                else if (look.shape == 1) pic.Set(x, y, Darker(Darker(look.colour)), 160);
            }
        return;
    }
    const LabelGlyphs g = LabelGlyphsOf(look.text, pic.width, pic.height);
    const int32_t count = int32_t(look.text.size());
    const int32_t scale = g.small ? 1 : std::max(1, std::min(pic.width / (6 * count), pic.height / 8));
    const int32_t pitch = g.width + 1;
    const int32_t left = (pic.width - (pitch * count - 1) * scale) / 2, top = (pic.height - g.height * scale) / 2;
    for (int32_t k = 0; k < count; ++k) {
        const char c = look.text[size_t(k)];
        if (c == ' ') continue;
        for (int32_t row = 0; row < g.height; ++row)
            for (int32_t col = 0; col < g.width; ++col) {
                if (!LabelPixel(c, g.small, row, col)) continue;
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t dx = 0; dx < scale; ++dx)
                        pic.Set(left + (pitch * k + col) * scale + dx, top + row * scale + dy, look.colour);
            }
    }
}


// "arrow_<colour>": a player's marker, a down-pointing arrow in the player's colour.
bool ArrowColour(const std::string& kind, uint32_t& colour) {
    static const struct { const char* kind; uint32_t rgb; } kArrows[] = {
        {"arrow_red", 0xe03030}, {"arrow_blue", 0x3070f0}, {"arrow_green", 0x30c040}, {"arrow_yellow", 0xf0d020}};
    for (const auto& a : kArrows)
        if (kind == a.kind) {
            colour = a.rgb;
            return true;
        }
    return false;
}


// "bullet_<hue>": one gun's bullet in a hue of its own, so that shots of
// different guns can be told apart.
bool BulletHue(const std::string& kind, uint32_t& colour) {
    static const struct { const char* kind; uint32_t rgb; } kHues[] = {
        {"bullet_red", 0xe83030},  {"bullet_orange", 0xf08820}, {"bullet_green", 0x40e040},
        {"bullet_cyan", 0x40e0e8}, {"bullet_blue", 0x4060f0},   {"bullet_purple", 0xb040f0},
        {"bullet_pink", 0xf070c0}, {"bullet_white", 0xf0f0f0},  {"bullet_black", 0x402050},
        {"bullet_yellow", 0xf0e040}};
    for (const auto& h : kHues)
        if (kind == h.kind) {
            colour = h.rgb;
            return true;
        }
    return false;
}

// "beam_<hue>": a beam's body in one of the bullet hues, filling its whole box
// (a bright core between darker edges), so that stretched along its length and
// turned it still shows, and meets what it touches, as one solid bar.
bool BeamHue(const std::string& kind, uint32_t& colour) {
    return kind.compare(0, 5, "beam_") == 0 && BulletHue("bullet_" + kind.substr(5), colour);
}

// "dust_<area>": a walking player's dust puff in a light shade of the floor
// colour of the area (swamp, graveyard, redforest, lake, dungeon, rift, shop).
bool DustColour(const std::string& kind, uint32_t& colour) {
    uint32_t floor;
    if (kind.compare(0, 5, "dust_") != 0 || !Art_AreaFloorNamed(kind.substr(5), floor)) return false;
    // Halfway to white, so the puff shows on its own floor.
    colour = ((floor >> 1) & 0x7f7f7f) + 0x7f7f7f;
    return true;
}

// "door_<area>_<mark>": a level door of area 0 to 5 (6 the shop) in the
// area's floor colour, a capital marking its kind above the opening; shut on
// frame 0, barred by an iron gate with a padlock; frame by frame the gate and
// its panel lift (the padlock gone), the last frame open and dark. "door_rock":
// the rock cover.
bool DoorLook(const std::string& kind, uint32_t& colour, char& mark) {
    if (kind == "door_rock") {
        colour = 0x7a6e62;
        mark = 0;
        return true;
    }
    if (kind.size() != 8 || kind.compare(0, 5, "door_") != 0 || kind[6] != '_') return false;
    if (kind[5] < '0' || kind[5] > '6' || kind[7] < 'A' || kind[7] > 'Z') return false;
    colour = Art_AreaFloor(kind[5] - '0');
    mark = kind[7];
    return true;
}

// "hatch_<area>_<o|c>": the trapdoor the heroes come out of, in the area's
// floor colour (area 6 the shop), its two leaves parting over the frames of
// an opening ('o') or meeting over those of a closing ('c').
// "hatchlight_<area>_<o|c>": the light that shines up through it, growing
// as it opens and fading as it closes.
bool HatchLook(const std::string& kind, uint32_t& colour, bool& light, bool& opening) {
    std::string rest;
    if (kind.compare(0, 11, "hatchlight_") == 0) {
        light = true;
        rest = kind.substr(11);
    } else if (kind.compare(0, 6, "hatch_") == 0) {
        light = false;
        rest = kind.substr(6);
    } else {
        return false;
    }
    if (rest.size() != 3 || rest[0] < '0' || rest[0] > '6' || rest[1] != '_' || (rest[2] != 'o' && rest[2] != 'c'))
        return false;
    colour = Art_AreaFloor(rest[0] - '0');
    opening = rest[2] == 'o';
    return true;
}

void DrawHatch(Picture& pic, uint32_t colour, bool light, bool opening, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    const double t = frames > 1 ? double(frame) / (frames - 1) : 1.0;
    const double open = opening ? t : 1.0 - t;  // 0 shut, 1 wide open
    if (light) {
        // A soft round glow, a light shade of the floor, as wide as the gap.
        const uint32_t shade = ((colour >> 1) & 0x7f7f7f) + 0x7f7f7f;
        const double r = 0.5 * std::min(w, h) * (0.2 + 0.8 * open);
        const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const double d = CrMath_Hypot(x - cx, y - cy) / std::max(r, 0.5);
                if (d <= 1.0) pic.Set(x, y, shade, uint8_t(200 * (1.0 - d) + 30));
            }
        return;
    }
    // A dark frame round the pit; the leaves slide apart from the middle.
    const int32_t gap = int32_t(open * (w / 2 - 1));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool pit = x >= w / 2 - gap && x < w / 2 + gap;
            pic.Set(x, y, rim ? Darker(colour) : pit ? 0x080808 : ((y % 4) ? colour : Darker(colour)));
        }
}

void DrawDoor(Picture& pic, uint32_t colour, char mark, int32_t frame, int32_t frames) {
    const int32_t w = pic.width, h = pic.height;
    if (mark == 0) {
        // Heaped stones over the whole doorway.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) pic.Set(x, y, ((x / 5 + y / 4) % 3) ? colour : Darker(colour));
        return;
    }
    const int32_t left = w / 5, right = w - 1 - w / 5, top = h / 3;
    const double open = frames > 1 ? double(frame) / (frames - 1) : 0.0;
    const int32_t lift = int32_t(open * (h - 1 - top)), panelBottom = h - 1 - lift;
    // A shut doorway is barred: an iron gate of bars and rails over a dark
    // panel, which lifts with the panel as the door opens, so that an open
    // doorway (all dark) never reads as a shut one.
    constexpr uint32_t kGateIron = 0xb4b8c0, kGateShade = 0x5a5e68;
    const int32_t inLeft = left + 1, inRight = right - 1, span = inRight - inLeft + 1;
    const int32_t bars = std::max(2, span / 5), pitch = span / bars;
    const auto gate = [&](int32_t x, int32_t gy) {  // gy: rows from the doorway's top, as the gate hangs
        const int32_t bx = (x - inLeft) % pitch, first = (pitch - 2) / 2;
        const bool bar = (bx == first || bx == first + 1) && (x - inLeft) / pitch < bars;
        const int32_t rows = h - 1 - top;
        const bool rail = gy == rows / 5 || gy == rows / 5 + 1 || gy == rows - rows / 5 || gy == rows - rows / 5 - 1;
        if (rail) return gy == rows / 5 + 1 || gy == rows - rows / 5 ? kGateShade : kGateIron;
        if (bar) return bx == first ? kGateIron : kGateShade;
        return uint32_t(0);
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool inside = x > left && x < right && y > top;
            if (!inside) {
                pic.Set(x, y, (x == 0 || y == 0 || x == w - 1) ? Darker(colour) : colour);
            } else if (y > panelBottom) {
                pic.Set(x, y, 0x080808);
            } else {
                const uint32_t iron = gate(x, y - top - 1 + lift);
                pic.Set(x, y, iron ? iron : Darker(Darker(colour)));
            }
        }
    // Shut fast, a padlock hangs on the gate's middle; it is gone once the gate lifts.
    if (frame == 0) {
        constexpr uint32_t kLockGold = 0xe8c040, kLockRim = 0x6a4810, kLockSteel = 0xd0d0d8;
        const int32_t lw = std::max(5, span / 3) | 1, lh = std::max(4, lw * 4 / 5);
        const int32_t lx = (w - lw) / 2, ly = top + 2 + (h - 1 - top) / 2 - lh / 2;  // its shackle clear of the rail
        for (int32_t y = ly - lh / 2; y < ly; ++y)  // the shackle
            for (int32_t x = lx + 1; x < lx + lw - 1; ++x)
                if (x == lx + 1 || x == lx + lw - 2 || y == ly - lh / 2) pic.Set(x, y, kLockSteel);
        for (int32_t y = ly; y < ly + lh; ++y)
            for (int32_t x = lx; x < lx + lw; ++x)
                pic.Set(x, y, x == lx || x == lx + lw - 1 || y == ly || y == ly + lh - 1 ? kLockRim : kLockGold);
        pic.Set(lx + lw / 2, ly + lh / 2, kLockRim);
        pic.Set(lx + lw / 2, ly + lh / 2 + 1, kLockRim);
    }
    const uint8_t* glyph = kCapitals[mark - 'A'];
    const int32_t gx = (w - 5) / 2, gy = std::max(1, (top - 7) / 2);
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 5; ++col)
            if (glyph[row] & (0x10 >> col)) pic.Set(gx + col, gy + row, 0xffffff);
}

// A hue round the colour wheel (0 to 1) at full strength.
uint32_t Hue(double h) {
    const double r = std::clamp(std::abs(h * 6 - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::abs(h * 6 - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::abs(h * 6 - 4), 0.0, 1.0);
    return (uint32_t(r * 215 + 40) << 16) | (uint32_t(g * 215 + 40) << 8) | uint32_t(b * 215 + 40);
}



// "crosshair_<style>_<colour>": a crosshair of style 0 to 7 in a player's
// colour (red, blue, green, yellow) or white for a lone player.
bool CrosshairKind(const std::string& kind, int32_t& style, uint32_t& colour) {
    static const struct { const char* name; uint32_t rgb; } kColours[] = {
        {"red", 0xe03030}, {"blue", 0x3070f0}, {"green", 0x30c040}, {"yellow", 0xf0d020}, {"white", 0xffffff}};
    const std::string prefix = "crosshair_";
    if (kind.size() < prefix.size() + 3 || kind.compare(0, prefix.size(), prefix) != 0) return false;
    const char s = kind[prefix.size()];
    if (s < '0' || s > '7' || kind[prefix.size() + 1] != '_') return false;
    const std::string name = kind.substr(prefix.size() + 2);
    for (const auto& c : kColours)
        if (name == c.name) {
            style = s - '0';
            colour = c.rgb;
            return true;
        }
    return false;
}

// A crosshair's pixel (dx, dy from the centre, r the half size) for its style.
bool CrosshairPixel(int32_t style, int32_t dx, int32_t dy, int32_t r) {
    const int32_t ax = std::abs(dx), ay = std::abs(dy), d2 = dx * dx + dy * dy;
    switch (style) {
        case 0: return (dx == 0 || dy == 0) && ax + ay >= 2;                          // a plus with a gap
        case 1: return ax == ay && ax >= 1;                                           // an x
        case 2: return d2 >= (r - 1) * (r - 1) && d2 <= r * r;                        // a ring
        case 3: return (d2 >= (r - 1) * (r - 1) && d2 <= r * r) || (ax + ay == 0);    // a ring with a dot
        case 4: return (ax == r || ay == r) && (ax >= r - 2 && ay >= r - 2);          // four corners
        case 5: return ax + ay == r || ax + ay == 0;                                  // a diamond with a dot
        case 6: return ((dx == 0 || dy == 0) && ax + ay >= r - 2) || ax + ay == 0;    // four ticks and a dot
        default: return ax <= 1 && ay <= 1;                                           // a square dot
    }
}

// 3 x 5 digits, as the small capitals.
const uint8_t kSmallDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6}, {5, 5, 7, 1, 1},
    {7, 4, 6, 1, 6}, {3, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 6},
};


// "catalogue_<id>_<XY>", with "_outline" or "_shadow" after it: the picture
// of a pickup id (items below 600, guns below 800, abilities below 1000,
// artefacts below 2000) or of a foe the collection log shows (enemies below
// 2100, bosses from 2100) in a hue of the id's own with its glyph (one or
// two capitals); the outline is the same picture ringed in white, the shadow
// its dark silhouette.
struct CataloguePicture {
    int32_t id = 0;
    std::string glyph;
    int32_t variant = 0;  // 0 the picture, 1 the outline, 2 the shadow
};
bool CatalogueKind(const std::string& kind, CataloguePicture& out) {
    const std::string prefix = "catalogue_";
    if (kind.compare(0, prefix.size(), prefix) != 0) return false;
    size_t at = prefix.size();
    int32_t id = 0, digits = 0;
    while (at < kind.size() && kind[at] >= '0' && kind[at] <= '9' && digits < 5) id = id * 10 + (kind[at++] - '0'), ++digits;
    if (digits == 0 || at >= kind.size() || kind[at++] != '_') return false;
    std::string glyph;
    while (at < kind.size() && kind[at] >= 'A' && kind[at] <= 'Z') glyph += kind[at++];
    if (glyph.empty() || glyph.size() > 2) return false;
    int32_t variant = 0;
    const std::string rest = kind.substr(at);
    if (rest == "_outline") variant = 1;
    else if (rest == "_shadow") variant = 2;
    else if (!rest.empty()) return false;
    out = {id, glyph, variant};
    return true;
}

// The id's place among all ids, so neighbouring ids get far-apart hues.
int32_t CatalogueOrder(int32_t id) {
    if (id < 600) return id;
    if (id < 800) return 77 + id - 600;
    if (id < 1000) return 134 + id - 800;
    if (id < 2000) return 148 + id - 1000;
    if (id < 2100) return 223 + id - 2000;
    return 257 + id - 2100;
}

// Whether (x, y) lies inside the id's shape, which leaves a pixel free all
// round for the outline: a disc for an item, a long bar for a gun, a
// hexagon pointed left and right for an ability, an octagon for an artefact,
// a diamond for an enemy and a crown (three points over a broad band) for a
// boss.
bool InCatalogueShape(int32_t id, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (x < 1 || y < 1 || x > width - 2 || y > height - 2) return false;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double hx = width / 2.0 - 1, hy = height / 2.0 - 1;
    const double dx = std::abs(x - cx) / hx, dy = std::abs(y - cy) / hy;
    if (id < 600) return dx * dx + dy * dy <= 1.05;
    if (id < 800) return !(x == 1 && (y == 1 || y == height - 2)) && !(x == width - 2 && y == 1);
    if (id < 1000) return dx + 0.5 * dy <= 1.05;
    if (id >= 2000 && id < 2100) return dx + dy <= 1.05;
    if (id >= 2100) {
        // The band fills the lower two thirds; above it three points, at the
        // edges and the middle, rise to the top.
        const int32_t band = 1 + (height - 2) / 3;
        if (y >= band) return true;
        const double rise = double(band - y) / double(band - 1);  // 0 at the band, 1 at the top
        const double reach = (width - 2) / 6.0 * (1.0 - rise) + 0.5;
        for (const double at : {1.0, (width - 1) / 2.0, width - 2.0})
            if (std::abs(x - at) <= reach) return true;
        return false;
    }
    const int32_t cut = std::max(1, std::min(width, height) / 8);
    const int32_t ix = std::min(x - 1, width - 2 - x), iy = std::min(y - 1, height - 2 - y);
    return ix + iy >= cut;
}

void DrawCatalogue(Picture& pic, const CataloguePicture& c) {
    if (PickupArt_Draw(pic, c.id, c.variant)) return;  // a thing a player carries: its own picture
    const int32_t w = pic.width, h = pic.height;
    const auto inside = [&](int32_t x, int32_t y) { return InCatalogueShape(c.id, w, h, x, y); };
    if (c.variant == 2) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (inside(x, y)) pic.Set(x, y, 0x141418, 200);
        return;
    }
    const uint32_t colour = Hue(std::fmod(CatalogueOrder(c.id) * 0.6180339887, 1.0));
    const uint32_t sum = ((colour >> 16) & 0xff) + ((colour >> 8) & 0xff) + (colour & 0xff);
    const uint32_t ink = sum > 3 * 0x9c ? 0x101010 : 0xffffff;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (inside(x, y)) {
                const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                pic.Set(x, y, rim ? Darker(colour) : colour);
            } else if (c.variant == 1) {
                bool near = false;
                for (int32_t ny = -1; ny <= 1; ++ny)
                    for (int32_t nx = -1; nx <= 1; ++nx) near = near || inside(x + nx, y + ny);
                if (near) pic.Set(x, y, 0xffffff);
            }
        }
    // The glyph in the middle: the large capitals where they fit, else the small.
    const bool large = w >= 13 && h >= 11;
    const int32_t gw = large ? 5 : 3, gh = large ? 7 : 5, n = int32_t(c.glyph.size());
    const int32_t left = (w - (n * gw + (n - 1))) / 2, top = (h - gh) / 2;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t letter = c.glyph[size_t(k)] - 'A';
        for (int32_t row = 0; row < gh; ++row)
            for (int32_t col = 0; col < gw; ++col) {
                const bool on = large ? (kCapitals[letter][row] & (0x10 >> col)) != 0
                                      : (kSmallCapitals[letter][row] & (0x4 >> col)) != 0;
                const int32_t px = left + k * (gw + 1) + col, py = top + row;
                if (on && inside(px, py)) pic.Set(px, py, ink);
            }
    }
}
// "lock": a padlock, its shackle shut on frame 0 and lifted open (its right
// leg out of the body) on the later frames.
void DrawLock(Picture& pic, int32_t frame) {
    const int32_t w = pic.width, h = pic.height;
    const int32_t bodyTop = h * 11 / 28, lift = frame > 0 ? h / 7 : 0;
    const uint32_t gold = 0xe8c040, rim = 0x805818, steel = 0xc8c8d0;
    for (int32_t y = bodyTop; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == bodyTop || x == w - 1 || y == h - 1;
            pic.Set(x, y, edge ? rim : gold);
        }
    // The keyhole: a dark slot in the middle of the body.
    const int32_t cx = w / 2, cy = bodyTop + (h - bodyTop) / 2;
    for (int32_t y = cy - 2; y <= cy + 2; ++y)
        for (int32_t x = cx - 1; x <= cx; ++x) pic.Set(x, y, 0x201810);
    // The shackle: two legs joined by an arch, 3 px thick; lifted open, the
    // left leg still reaches the body and the right one stands clear of it.
    const int32_t left = w / 5, right = w - 1 - w / 5, top = 3 - std::min(3, lift);
    for (int32_t t = 0; t < 3; ++t) {
        for (int32_t y = top; y < bodyTop; ++y) pic.Set(left + t, y, steel);
        for (int32_t y = top; y < bodyTop - lift; ++y) pic.Set(right - t, y, steel);
        for (int32_t x = left; x <= right; ++x) pic.Set(x, top + t, steel);
    }
}
// "eyes_RRGGBB_N": a pair of eyes in the dark in the colour, by mood N:
// 0 open, 1 wide, 2 narrowed, 3 looking left, 4 looking right, 5 blinking,
// 6 fading out over the frames, 7 fading in; no letter, so they read as eyes.
bool EyesKind(const std::string& kind, uint32_t& colour, int32_t& mood) {
    if (kind.size() != 13 || kind.compare(0, 5, "eyes_") != 0 || kind[11] != '_') return false;
    if (kind[12] < '0' || kind[12] > '7') return false;
    mood = kind[12] - '0';
    return Art_HexColour(kind.substr(5, 6), colour);
}
void DrawEyes(Picture& pic, uint32_t colour, int32_t mood, int32_t frame, int32_t frames) {
    const int32_t cx = pic.width / 2, cy = pic.height / 2;
    const double t = frames > 1 ? double(frame) / (frames - 1) : 1.0;
    const uint8_t alpha = uint8_t(mood == 6 ? 255 * (1.0 - t) + 0.5 : mood == 7 ? 255 * t + 0.5 : 255);
    const int32_t tall = mood == 1 ? 3 : mood == 2 || mood == 5 ? 1 : 2;
    const int32_t look = mood == 3 ? -1 : mood == 4 ? 1 : 0;
    for (int32_t side : {-1, 1})
        for (int32_t dy = 0; dy < tall; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = cx + side * 5 + dx, y = cy - tall / 2 + dy;
                pic.Set(x, y, dx == look && tall > 1 ? Darker(colour) : colour, alpha);
            }
}
// "star": a small bright four-pointed star with a white core.
void DrawStar(Picture& pic) {
    const int32_t cx = pic.width / 2, cy = pic.height / 2;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const int32_t dx = std::abs(x - cx), dy = std::abs(y - cy);
            if (dx == 0 || dy == 0 || (dx == 1 && dy == 1)) pic.Set(x, y, dx + dy == 0 ? 0xffffff : 0xfff080);
        }
}

// A glint of gold rising off a treasure: on frames 0 and 1 a four-pointed
// twinkle, on the later frames a bright mote that shrinks frame by frame,
// opaque, so an artefact lying in a level sparkles as a thing to take rather
// than smoking like something burning.
void DrawGlimmer(Picture& pic, int32_t frame) {
    const int32_t cx = (pic.width - 1) / 2, cy = (pic.height - 1) / 2;
    if (frame < 2) {
        const int32_t arm = std::max(1, std::min(pic.width, pic.height) / 2 - 1 - frame);
        for (int32_t d = -arm; d <= arm; ++d) {
            pic.Set(cx + d, cy, 0xffd84a);
            pic.Set(cx, cy + d, 0xffd84a);
        }
        pic.Set(cx, cy, 0xfff0b0);
        return;
    }
    const int32_t r = std::max(0, 4 - frame);  // frames 2, 3, 4: a mote of radius 2, 1, 0
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if (std::abs(x - cx) + std::abs(y - cy) <= r) pic.Set(x, y, x == cx && y == cy ? 0xfff0b0 : 0xf2c21c);
}
}  // namespace

uint32_t Art_Mixed(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double v = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
        return uint32_t(std::clamp(int(v + 0.5), 0, 255)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

int32_t Art_TextWidth(const std::string& text, int32_t scale, bool small) {
    const int32_t n = int32_t(text.size());
    return n == 0 ? 0 : ((small ? 4 : 6) * n - 1) * scale;
}

void Art_Text(Picture& pic, const std::string& text, int32_t left, int32_t top, int32_t scale, bool small,
              uint32_t colour) {
    static const uint8_t kQuestion[7] = {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};
    static const uint8_t kSmallQuestion[5] = {6, 1, 2, 0, 2};
    const int32_t gw = small ? 3 : 5, gh = small ? 5 : 7;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const uint8_t* glyph = nullptr;
        if (c >= 'A' && c <= 'Z') glyph = small ? kSmallCapitals[c - 'A'] : kCapitals[c - 'A'];
        else if (c >= '0' && c <= '9') glyph = small ? kSmallDigits[c - '0'] : kDigits[c - '0'];
        else if (c == '?') glyph = small ? kSmallQuestion : kQuestion;
        if (!glyph) continue;
        const int32_t gx = left + int32_t(k) * (gw + 1) * scale;
        for (int32_t row = 0; row < gh; ++row)
            for (int32_t col = 0; col < gw; ++col) {
                if (!(glyph[row] & ((small ? 0x4 : 0x10) >> col))) continue;
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t dx = 0; dx < scale; ++dx) pic.Set(gx + col * scale + dx, top + row * scale + dy, colour);
            }
    }
}

bool Art_IsKind(const std::string& kind) {
    static const char* kKinds[] = {"hero", "enemy",  "bullet",      "pickup", "wall",  "tile",  "ui",
                                   "effect", "text", "shadow", "gun", "gun_outline", "gun_unknown", "gun_tip", "gun_flash", "blank",
                                   "smoke", "mud", "fog", "ice", "vignette", "light_hole", "dark_patch",
                                   "lock", "star", "glimmer"};
    for (const char* k : kKinds)
        if (kind == k) return true;
    char initial;
    uint32_t colour;
    int32_t style;
    bool light, opening;
    CataloguePicture item;
    HudLook hud;
    if (KeyArt_IsKind(kind)) return true;
    int32_t mood;
    return ShotArt_IsKind(kind) || FamilyArt_IsKind(kind) || LevelArt_IsKind(kind) || PanelArt_IsKind(kind) || RiftArt_IsKind(kind) || ShopArt_IsKind(kind) || SceneArt_IsKind(kind) || SignArt_IsKind(kind) ||
           HudKind(kind, hud) || PortraitInitial(kind, initial) ||
           DoorLook(kind, colour, initial) || HatchLook(kind, colour, light, opening) ||
           ArrowColour(kind, colour) || BulletHue(kind, colour) || BeamHue(kind, colour) ||
           CrosshairKind(kind, style, colour) || EyesKind(kind, colour, mood) ||
           DustColour(kind, colour) || CatalogueKind(kind, item);
}

bool Art_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out) {
    HudLook hud;
    CataloguePicture item;
    char initial;
    if (KeyArt_Lettering(kind, width, height, out) || FamilyArt_Lettering(kind, width, height, out)) return true;
    if (HudKind(kind, hud) && hud.shape == 2) {
        const LabelGlyphs g = LabelGlyphsOf(hud.text, width, height);
        *out = {hud.text, g.width, g.height, int32_t(hud.text.size()) * (g.width + 1) - 1, 0};
    } else if (PortraitInitial(kind, initial)) {
        *out = {std::string(1, initial), 5, 7, 5, 1};  // inside the portrait's frame
    } else if (CatalogueKind(kind, item) && !PickupArt_Has(item.id)) {
        const bool large = width >= 13 && height >= 11;
        const int32_t gw = large ? 5 : 3, n = int32_t(item.glyph.size());
        *out = {item.glyph, gw, large ? 7 : 5, n * (gw + 1) - 1, 1};  // inside the shape's rim
    } else {
        return false;
    }
    return true;
}

Picture Art_Draw(const std::string& kind, int32_t width, int32_t height, int32_t frame, int32_t frames,
                 uint32_t seed) {
    Picture pic(width, height);
    if (ShotArt_Draw(pic, kind, frame, frames) || KeyArt_Draw(pic, kind, frame)) return pic;
    if (FamilyArt_Draw(pic, kind, frame, frames) || RiftArt_Draw(pic, kind, frame, frames)) return pic;
    if (ShopArt_Draw(pic, kind, frame, frames) || SceneArt_Draw(pic, kind, frame, frames)) return pic;
    if (SignArt_Draw(pic, kind) || LevelArt_Draw(pic, kind, frame, frames) || PanelArt_Draw(pic, kind)) return pic;
    char initial;
    HudLook hud;
    if (HudKind(kind, hud)) {
        DrawHud(pic, hud);
        return pic;
    }
    CataloguePicture item;
    if (CatalogueKind(kind, item)) {
        DrawCatalogue(pic, item);
        return pic;
    }
    if (PortraitInitial(kind, initial)) {
        DrawPortrait(pic, initial);
        return pic;
    }
    if (kind == "lock") {
        DrawLock(pic, frame);
        return pic;
    }
    if (kind == "star") {
        DrawStar(pic);
        return pic;
    }
    if (kind == "glimmer") {
        DrawGlimmer(pic, frame);
        return pic;
    }
    uint32_t eyes;
    int32_t mood;
    if (EyesKind(kind, eyes, mood)) {
        DrawEyes(pic, eyes, mood, frame, frames);
        return pic;
    }
    uint32_t door;
    if (DoorLook(kind, door, initial)) {
        DrawDoor(pic, door, initial, frame, frames);
        return pic;
    }
    bool light, opening;
    if (HatchLook(kind, door, light, opening)) {
        DrawHatch(pic, door, light, opening, frame, frames);
        return pic;
    }
    uint32_t arrow;
    if (BulletHue(kind, arrow)) {
        // The plain bullet's round shot, its frames alternating with white.
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        const double r = std::min(width, height) / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (CrMath_Hypot(x - cx, y - cy) <= r - 0.5) pic.Set(x, y, frame % 2 ? 0xffffff : arrow);
        return pic;
    }
    if (BeamHue(kind, arrow)) {
        // The outer rows a shade darker than the core.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pic.Set(x, y, y == 0 || y == height - 1 ? Darker(arrow) : arrow);
        return pic;
    }
    if (ArrowColour(kind, arrow)) {
        // Rows narrow from the full width at the top to a point at the bottom, outlined in black.
        for (int32_t y = 0; y < height; ++y) {
            const double half = (width / 2.0) * (1.0 - double(y) / height);
            for (int32_t x = 0; x < width; ++x) {
                const double dx = std::abs(x + 0.5 - width / 2.0);
                if (dx > half + 0.25) continue;
                const bool edge = y == 0 || dx > half - 1.0;
                pic.Set(x, y, edge ? 0x000000 : arrow);
            }
        }
        return pic;
    }
    int32_t style;
    uint32_t cross;
    if (CrosshairKind(kind, style, cross)) {
        // The style's shape round the centre, dark-edged so it shows on any floor.
        const int32_t cx = width / 2, cy = height / 2, r = std::min(width, height) / 2;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (CrosshairPixel(style, x - cx, y - cy, r)) pic.Set(x, y, cross);
        return pic;
    }
    uint32_t dust;
    if (DustColour(kind, dust)) {
        // A low cloud that swells and thins out over the animation.
        const double grow = frames > 1 ? double(frame) / (frames - 1) : 0.0;
        const double ax = width / 2.0 * (0.5 + 0.5 * grow), ay = height / 2.0 * (0.5 + 0.5 * grow);
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double dx = (x - cx) / ax, dy = (y - cy) / ay;
                if (dx * dx + dy * dy <= 1.0) pic.Set(x, y, dust, uint8_t(230 - 150 * grow));
            }
        return pic;
    }
    if (kind == "ice") {
        // A pale see-through block with a white rim that melts from the top
        // down frame by frame, water pooling at its foot.
        const int32_t top = frames > 1 ? int32_t(double(frame) * (height - 2) / frames) : 0;
        for (int32_t y = top; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool rim = x == 0 || x == width - 1 || y == top || y == height - 1;
                const bool glint = x - (y - top) == 2 || x - (y - top) == 3;
                pic.Set(x, y, rim || glint ? 0xf0faff : 0x9fd8f0, rim ? 230 : 150);
            }
        return pic;
    }
    if (kind == "mud") {
        // A dark brown puddle filling the picture as an ellipse, a wet rim round it.
        const double ax = width / 2.0, ay = height / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double dx = (x + 0.5 - ax) / ax, dy = (y + 0.5 - ay) / ay, d = dx * dx + dy * dy;
                if (d <= 1.0) pic.Set(x, y, d > 0.7 ? 0x5a3c20 : 0x3e2814);
            }
        return pic;
    }
    if (kind == "fog") {
        // A band of mist: pale and see-through, thickest along its middle,
        // thinning to nothing at its top, bottom and ends, swelling slowly
        // along its length.
        const double phase = double(MixBits(seed) % 628) / 100.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double v = 1.0 - std::abs(2.0 * (y + 0.5) / height - 1.0);
                const double u = std::min(1.0, std::min(x, width - 1 - x) / std::max(1.0, width * 0.12));
                const double swell = 0.7 + 0.3 * CrMath_Sin(x * 0.04 + phase);
                const int32_t a = int32_t(90 * v * v * u * swell);
                if (a > 0) pic.Set(x, y, 0xf0f0f8, uint8_t(a));
            }
        return pic;
    }
    if (kind == "blank") return pic;  // nothing to see
    if (kind == "gun" || kind == "gun_outline") {
        // A gun lying left: the barrel along the top to the muzzle at the left
        // edge, the grip below at the right, in a hue of the weapon's own; the
        // outline is the same gun with a white rim. The grip stops a quarter
        // above the bottom, so that a gun drawn beside a line of text leaves
        // the line below it clear.
        const uint32_t body = Hue(double(MixBits(seed) % 360) / 360.0);
        const int32_t barrel = std::max(1, height / 2), grip = std::max(barrel + 1, height * 3 / 4);
        const auto inside = [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= width || y >= grip) return false;
            return y < barrel || x >= width * 2 / 3;
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                if (!inside(x, y)) continue;
                const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                pic.Set(x, y, kind == "gun_outline" && rim ? 0xffffff : (x == 0 ? Darker(body) : body));
            }
        return pic;
    }
    if (kind == "gun_unknown") {
        // A gun of no single kind: the gun's shape in grey with a yellow "?"
        // over its middle.
        const int32_t barrel = std::max(1, height / 2);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (y < barrel || x >= width * 2 / 3) pic.Set(x, y, x == 0 ? 0x505058 : 0x8a8a94);
        const int32_t scale = height >= 16 ? 2 : 1;
        Art_Text(pic, "?", (width - 5 * scale) / 2, (height - 7 * scale) / 2, scale, false, 0xffe040);
        return pic;
    }
    if (kind == "gun_tip") {
        // A small spark that turns from a dot to a cross and back.
        const uint32_t c = frame % 2 ? 0xffffff : 0xffe060;
        const int32_t cx = width / 2, cy = height / 2;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t ax = std::abs(x - cx), ay = std::abs(y - cy);
                if (ax + ay == 0 || (frame % 4 != 0 && ax + ay == 1)) pic.Set(x, y, c);
            }
        return pic;
    }
    if (kind == "gun_flash") {
        // A burst that opens from the right edge leftwards, widest in the middle
        // frame; a light, see-through, so the shot leaving the muzzle shows through it.
        const double reach = (width - 1) * (frames > 1 ? 1.0 - std::abs(double(frame) - (frames - 1) / 2.0) / frames : 1.0);
        const double cy = (height - 1) / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double along = (width - 1) - x, across = std::abs(y - cy);
                if (along <= reach && across <= (height / 2.0 - 1) * (1.0 - along / (reach + 1)))
                    pic.Set(x, y, across < 1.5 ? 0xffffff : 0xffb020, across < 1.5 ? 200 : 130);
            }
        return pic;
    }
    if (kind == "smoke") {
        // A soft grey puff, thickest at the heart and thinning to its rim,
        // always see-through: dust raised over a sign's words or a level's
        // floor leaves them readable under it.
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, r = std::min(width, height) / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
                if (d <= 1.0) pic.Set(x, y, d < 0.5 ? 0xd8d8d8 : 0xa8a8a8, uint8_t(140 - 90 * d));
            }
        return pic;
    }
    if (kind == "light_hole" || kind == "dark_patch") {
        // A light's hole in the darkness (white) or a patch of it (near black):
        // a disc, solid at the heart and fading out over its outer third.
        const bool hole = kind == "light_hole";
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, r = std::min(width, height) / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
                if (d < 1.0)
                    pic.Set(x, y, hole ? 0xffffff : 0x0c0a14,
                            uint8_t((hole ? 255 : 200) * std::min(1.0, (1.0 - d) * 3.0) + 0.5));
            }
        return pic;
    }
    if (kind == "vignette") {
        // Clear in the middle, darkening towards the edges and corners: laid
        // over the level, it must leave the play area seen.
        const double ax = width / 2.0, ay = height / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double ex = (x + 0.5 - ax) / ax, ey = (y + 0.5 - ay) / ay;
                const double d = std::sqrt(ex * ex + ey * ey);
                if (d > 0.8) pic.Set(x, y, 0x000000, uint8_t(std::min(1.0, (d - 0.8) / 0.6) * 150));
            }
        return pic;
    }
    if (kind == "shadow") {
        // A flat dark ellipse filling the picture, half see-through.
        const double ax = width / 2.0, ay = height / 2.0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double ex = (x + 0.5 - ax) / ax, ey = (y + 0.5 - ay) / ay;
                if (ex * ex + ey * ey <= 1.0) pic.Set(x, y, 0x101018, 128);
            }
        return pic;
    }
    const uint32_t colour = KindColour(kind, seed);
    const uint32_t dark = Darker(colour);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double r = std::min(width, height) / 2.0;
    const double phase = frames > 1 ? double(frame) / frames : 0.0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            if (kind == "hero") {
                // A round body that bobs by a pixel over the animation, with two eyes.
                const double bob = frame % 2;
                const double ey = dy - bob;
                if (std::sqrt(dx * dx + ey * ey) <= r - 1) pic.Set(x, y, colour);
                if (std::abs(ey + r / 3) < 1 && std::abs(std::abs(dx) - r / 3) < 1) pic.Set(x, y, 0xffffff);
            } else if (kind == "enemy") {
                // A diamond whose spikes breathe in and out.
                const double size = r - 1 - 2 * std::abs(CrMath_Sin(phase * kPi));
                if (std::abs(dx) + std::abs(dy) <= size + 2) pic.Set(x, y, dark);
                if (std::abs(dx) + std::abs(dy) <= size) pic.Set(x, y, colour);
            } else if (kind == "bullet") {
                if (d <= r - 0.5) pic.Set(x, y, frame % 2 ? 0xffffff : colour);
            } else if (kind == "pickup") {
                const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                pic.Set(x, y, edge ? dark : colour);
            } else if (kind == "wall") {
                const bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
                pic.Set(x, y, mortar ? dark : colour);
            } else if (kind == "tile") {
                pic.Set(x, y, ((x / 8 + y / 8) % 2) ? colour : dark);
            } else if (kind == "ui") {
                const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                pic.Set(x, y, edge ? 0xffffff : dark, edge ? 255 : 200);
            } else if (kind == "effect") {
                // A ring that grows frame by frame.
                const double ringR = 1 + (r - 1) * (frames > 1 ? double(frame + 1) / frames : 1.0);
                if (std::abs(d - ringR) < 1.0) pic.Set(x, y, colour);
            } else {  // text: lines of dashes, like a written label
                if (y % 3 == 1 && (x + frame) % 5 != 4) pic.Set(x, y, colour);
            }
        }
    }
    // A marker that walks round the edge, so every frame of an animation differs.
    if (frames > 1 && width > 1 && height > 1) {
        const int32_t perimeter = 2 * (width + height) - 4;
        const int32_t step = int32_t(phase * perimeter);
        int32_t mx = 0, my = 0;
        if (step < width) mx = step;
        else if (step < width + height - 1) { mx = width - 1; my = step - width + 1; }
        else if (step < 2 * width + height - 2) { mx = width - 1 - (step - width - height + 2); my = height - 1; }
        else { my = height - 1 - (step - 2 * width - height + 3); }
        // White, or black where the picture is already white there.
        const uint8_t* at = &pic.rgba[(size_t(my) * size_t(width) + size_t(mx)) * 4];
        const bool white = at[3] != 0 && at[0] == 255 && at[1] == 255 && at[2] == 255;
        pic.Set(mx, my, white ? 0x000000 : 0xffffff);
    }
    return pic;
}

namespace {

// Each channel of c scaled by f (0 to 1).
uint32_t Scaled(uint32_t c, double f) {
    auto ch = [&](int shift) { return uint32_t(std::clamp(int(((c >> shift) & 0xff) * f + 0.5), 0, 255)) << shift; };
    return ch(16) | ch(8) | ch(0);
}
uint32_t Mixed(uint32_t a, uint32_t b, double t) { return Art_Mixed(a, b, t); }

constexpr uint32_t kStoneGrey = 0xa0a0a8;
constexpr uint32_t kDirtBrown = 0x7a5230;
constexpr uint32_t kRailSteel = 0xc8ccd4;
constexpr uint32_t kSleeperWood = 0x5a3a1a;
constexpr uint32_t kBarRed = 0xd03020;
constexpr uint32_t kCrackLight = 0xe0b0ff;

void Ground(Picture& pic, TileGround ground, uint32_t colour, uint32_t h) {
    const bool shadow =
        ground == TileGround::ShadowFloor || ground == TileGround::ShadowStone || ground == TileGround::ShadowDirt;
    const double shade = shadow ? 0.55 : 1.0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t n = MixBits(h + uint32_t(y * 16 + x));
            uint32_t c = colour;
            switch (ground) {
                case TileGround::Floor:
                case TileGround::ShadowFloor:
                    c = n % 7 == 0 ? Darker(colour) : colour;
                    break;
                case TileGround::Stone:
                case TileGround::ShadowStone: {
                    // Flagstones: grey slabs with dark joints, every other row offset.
                    const bool joint = y % 8 == 0 || (x + (y / 8 % 2) * 4) % 8 == 0;
                    c = joint ? Scaled(Mixed(colour, kStoneGrey, 0.6), 0.45) : Mixed(colour, kStoneGrey, 0.6);
                    break;
                }
                case TileGround::Dirt:
                case TileGround::ShadowDirt: {
                    const uint32_t earth = Mixed(colour, kDirtBrown, 0.7);
                    c = n % 4 == 0 ? Scaled(earth, 0.7) : earth;
                    break;
                }
                case TileGround::Solid: {
                    // A raised block: light top and left edge, dark bottom and right.
                    const uint32_t body = Scaled(colour, 0.4);
                    c = (x < 2 || y < 2) ? Scaled(colour, 0.8) : (x > 13 || y > 13) ? Scaled(colour, 0.2) : body;
                    break;
                }
                case TileGround::Cover:
                    // Darkness over what lies outside the level, hatched in the area's colour.
                    c = (x + y) % 4 == 0 ? Scaled(colour, 0.5) : Scaled(colour, 0.25);
                    break;
                case TileGround::Crack:
                    c = (x + 2 * y + int32_t(h % 5)) % 11 == 0 ? kCrackLight : 0x1a1028;
                    break;
                case TileGround::Empty:
                    break;
            }
            pic.Set(x, y, Scaled(c, shade));
        }
}

// Two steel rails on wooden sleepers, across rows 4 and 11 and/or down
// columns 4 and 11; the sleepers first, so that crossing rails stay whole.
void Rails(Picture& pic, bool across, bool down) {
    for (int32_t along : {2, 3, 12, 13})
        for (int32_t side = 3; side <= 12; ++side) {
            if (across) pic.Set(along, side, kSleeperWood);
            if (down) pic.Set(side, along, kSleeperWood);
        }
    for (int32_t along = 0; along < 16; ++along)
        for (int32_t side : {4, 11}) {
            if (across) pic.Set(along, side, kRailSteel);
            if (down) pic.Set(side, along, kRailSteel);
        }
}

// A buffer stop: a red bar three pixels deep along the side where the track ends.
void Bar(Picture& pic, TileBar bar) {
    for (int32_t a = 0; a < 16; ++a)
        for (int32_t d = 0; d < 3; ++d) switch (bar) {
                case TileBar::Top: pic.Set(a, d, kBarRed); break;
                case TileBar::Bottom: pic.Set(a, 15 - d, kBarRed); break;
                case TileBar::Left: pic.Set(d, a, kBarRed); break;
                case TileBar::Right: pic.Set(15 - d, a, kBarRed); break;
                case TileBar::None: break;
            }
}

// The ground of an area's floor tile (1 to 32).
TileGround AreaGround(int32_t tile) {
    if (tile <= 0) return TileGround::Empty;
    if (tile <= 8) return TileGround::Floor;
    if (tile <= 11) return TileGround::Stone;
    if (tile <= 15) return TileGround::ShadowFloor;
    if (tile <= 17) return TileGround::ShadowStone;
    if (tile <= 20) return TileGround::ShadowFloor;
    if (tile <= 26) return TileGround::Dirt;
    if (tile <= 29) return TileGround::ShadowDirt;
    if (tile <= 32) return TileGround::Solid;
    return TileGround::Floor;
}

// The dungeon's track tiles 33 to 48: the track codes 31 to 46 plus 2.
TileLook TrackLook(int32_t tile) {
    static const TileLook kTracks[16] = {
        {TileGround::Floor, TileRails::Across},       {TileGround::Floor, TileRails::Across},
        {TileGround::Floor, TileRails::Across},       {TileGround::ShadowFloor, TileRails::Across},
        {TileGround::Floor, TileRails::Down},         {TileGround::Floor, TileRails::Down},
        {TileGround::Floor, TileRails::Down},         {TileGround::ShadowFloor, TileRails::Down},
        {TileGround::Dirt, TileRails::Across},        {TileGround::ShadowDirt, TileRails::Across},
        {TileGround::Dirt, TileRails::Down},          {TileGround::ShadowDirt, TileRails::Down},
        {TileGround::Floor, TileRails::Both},         {TileGround::ShadowFloor, TileRails::Both},
        {TileGround::Dirt, TileRails::Both},          {TileGround::ShadowDirt, TileRails::Both},
    };
    return kTracks[tile - 33];
}

// The track ends 49 to 64: plain, crossing, dirt, dirt crossing; each top, bottom, left, right.
TileLook TrackEndLook(int32_t tile) {
    const int32_t group = (tile - 49) / 4, side = (tile - 49) % 4;
    static const TileBar kSides[4] = {TileBar::Top, TileBar::Bottom, TileBar::Left, TileBar::Right};
    TileLook look;
    look.ground = group >= 2 ? TileGround::Dirt : TileGround::Floor;
    look.rails = group % 2 == 1 ? TileRails::Both : side < 2 ? TileRails::Down : TileRails::Across;
    look.bar = kSides[side];
    return look;
}

}  // namespace

bool Art_IsTileLayout(const std::string& layout) {
    for (const char* l : {"area", "dungeon", "rift", "shop", "cover"})
        if (layout == l) return true;
    return false;
}

TileLook Art_TileLookOf(const std::string& layout, int32_t tile) {
    TileLook look;
    if (tile <= 0) return look;
    if (layout == "cover") {
        look.ground = TileGround::Cover;
        look.cover = tile - 1;
        return look;
    }
    if (layout == "dungeon" && tile >= 33 && tile <= 48) return TrackLook(tile);
    if (layout == "dungeon" && tile >= 49 && tile <= 64) return TrackEndLook(tile);
    if (layout == "rift" && tile >= 35 && tile <= 53) {
        look.ground = TileGround::Crack;
        return look;
    }
    look.ground = AreaGround(tile);
    return look;
}

Picture Art_LayoutTile(const std::string& layout, uint32_t colour, const std::vector<uint32_t>& areaColours,
                       int32_t tile) {
    Picture pic(16, 16);
    const TileLook look = Art_TileLookOf(layout, tile);
    if (look.ground == TileGround::Empty) return pic;
    if (look.cover >= 0 && size_t(look.cover) < areaColours.size()) colour = areaColours[size_t(look.cover)];
    Ground(pic, look.ground, colour, MixBits(uint32_t(tile) * 2654435761U + colour));
    Rails(pic, look.rails == TileRails::Across || look.rails == TileRails::Both,
          look.rails == TileRails::Down || look.rails == TileRails::Both);
    Bar(pic, look.bar);
    // The tile's number in dots along a row free of the bar, so neighbouring tiles differ.
    const int32_t row = look.bar == TileBar::Top ? 14 : 1;
    for (int32_t b = 0; b < 8; ++b)
        if (tile & (1 << b)) pic.Set(4 + b, row, 0xffffff);
    return pic;
}

namespace {
const struct { const char* name; uint32_t floor; } kAreaFloors[7] = {
    {"swamp", 0x4f7a3a},   {"graveyard", 0x6e7f80}, {"redforest", 0xa0442e}, {"lake", 0xc2a46b},
    {"dungeon", 0x5a5060}, {"rift", 0x6a3f9a},      {"shop", 0x8a6a42}};
}  // namespace

uint32_t Art_AreaFloor(int32_t area) { return kAreaFloors[std::clamp(area, 0, 6)].floor; }

bool Art_AreaFloorNamed(const std::string& name, uint32_t& colour) {
    for (const auto& a : kAreaFloors)
        if (name == a.name) {
            colour = a.floor;
            return true;
        }
    return false;
}

void Art_Ellipse(Picture& pic, double cx, double cy, double rx, double ry, uint32_t colour, uint8_t alpha) {
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const double dx = (x + 0.5 - cx) / std::max(rx, 0.5), dy = (y + 0.5 - cy) / std::max(ry, 0.5);
            if (dx * dx + dy * dy <= 1.0) pic.Set(x, y, colour, alpha);
        }
}

void Art_Box(Picture& pic, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, uint8_t alpha) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) pic.Set(x, y, colour, alpha);
}

void Art_Rim(Picture& pic, uint32_t (*darken)(uint32_t)) {
    const Picture was = pic;
    const auto drawn = [&was](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < was.width && y < was.height && was.Alpha(x, y) != 0;
    };
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            if (!drawn(x, y)) continue;
            if (drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1)) continue;
            const uint8_t* p = &was.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
            pic.Set(x, y, darken(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]), p[3]);
        }
}

bool Art_HexColour(const std::string& text, uint32_t& colour) {
    if (text.size() != 6) return false;
    colour = 0;
    for (char c : text) {
        int32_t v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return false;
        colour = colour << 4 | uint32_t(v);
    }
    return true;
}

const uint8_t* Art_Glyph5x7(char c) {
    static const uint8_t kQuestion[7] = {0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};
    if (c >= 'A' && c <= 'Z') return kCapitals[c - 'A'];
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    return c == '?' ? kQuestion : nullptr;
}

const uint8_t* Art_Glyph3x5(char c) {
    static const uint8_t kQuestion[5] = {6, 1, 2, 0, 2};
    if (c >= 'A' && c <= 'Z') return kSmallCapitals[c - 'A'];
    if (c >= '0' && c <= '9') return kSmallDigits[c - '0'];
    return c == '?' ? kQuestion : nullptr;
}

Picture Art_Tile(uint32_t colour, int32_t tile) { return Art_LayoutTile("area", colour, {}, tile); }

bool Art_IsSoundKind(const std::string& kind) {
    static const char* const kKinds[] = {"tone",     "noise",      "music", "song", "chime", "whoosh_up", "whoosh_down",
                                         "ambience", "thud",       "beeps_up", "beeps_down", "click", "beep",
                                         "beep_high", "rise", "chirp", "warble", "snap"};
    for (const char* k : kKinds)
        if (kind == k) return true;
    return false;
}

namespace {

// Low-passed white noise whose smoothing follows `smooth(t)` (0..1 of the
// length): a higher value lets more of the hiss through.
template <class Smooth, class Envelope>
void FilteredNoise(std::vector<int16_t>& samples, uint32_t seed, Smooth smooth, Envelope envelope) {
    uint32_t state = seed | 1;
    double low = 0;
    const size_t frames = samples.size();
    for (size_t i = 0; i < frames; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = double(int32_t(state)) / 2147483648.0;
        const double t = double(i) / double(frames);
        low += (white - low) * smooth(t);
        samples[i] = int16_t(std::clamp(low * envelope(t), -32000.0, 32000.0));
    }
}

// Two short beeps with a gap, the second at `ratio` times the first's pitch.
void TwoBeeps(std::vector<int16_t>& samples, double f0, double ratio) {
    const size_t frames = samples.size();
    const size_t beep = frames * 2 / 5;
    double ph = 0;
    for (size_t i = 0; i < frames; ++i) {
        const bool first = i < beep;
        const bool second = i >= frames - beep;
        if (!first && !second) {
            samples[i] = 0;
            continue;
        }
        const size_t start = first ? 0 : frames - beep;
        const double local = double(i - start) / double(beep);
        ph += 2 * kPi * (first ? f0 : f0 * ratio) / kSampleRate;
        const double env = std::min(1.0, std::min(local, 1.0 - local) * 20.0);
        samples[i] = int16_t(CrMath_Sin(ph) * env * 8000);
    }
}

}  // namespace

std::vector<uint8_t> Art_Sound(const std::string& kind, double seconds, uint32_t seed) {
    const uint32_t frames = uint32_t(std::clamp(seconds, 0.01, 600.0) * kSampleRate);
    std::vector<int16_t> samples(frames);
    const uint32_t h = MixBits(seed + 1);
    if (kind == "tone") {
        // A blip that falls in pitch and fades.
        const double f0 = 220.0 + double(h % 660);
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            ph += 2 * kPi * f0 * (1.0 - 0.4 * t) / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * (1.0 - t) * 9000);
        }
    } else if (kind == "noise") {
        uint32_t state = h | 1;
        double low = 0;
        const double smooth = 0.1 + double(h % 80) / 100.0;
        for (uint32_t i = 0; i < frames; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double white = double(int32_t(state)) / 2147483648.0;
            low += (white - low) * smooth;
            const double t = double(i) / frames;
            samples[i] = int16_t(low * (1.0 - t) * 12000);
        }
    } else if (kind == "chime") {
        // A bell-like chord of three partials ringing out.
        const double f0 = 660.0 + double(h % 220);
        static const double kPartials[3][2] = {{1.0, 0.6}, {1.5, 0.3}, {2.0, 0.2}};
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / kSampleRate;
            double v = 0;
            for (const auto& p : kPartials) v += CrMath_Sin(2 * kPi * f0 * p[0] * t) * p[1];
            samples[i] = int16_t(v * CrMath_Exp(-3.5 * t / std::max(0.01, seconds)) * 10000);
        }
    } else if (kind == "whoosh_up" || kind == "whoosh_down") {
        // Hiss that brightens (up) or darkens (down), swelling in the middle.
        const bool up = kind == "whoosh_up";
        FilteredNoise(
            samples, h, [up](double t) { return 0.02 + 0.6 * (up ? t : 1.0 - t); },
            [](double t) { return CrMath_Sin(kPi * t) * 14000; });
    } else if (kind == "ambience") {
        // A soft, dark rumble of even loudness, so its loop has no seam to hear;
        // each row's rumble has a darkness of its own, so that areas sound apart,
        // at one loudness (a darker filter passes less, so it gets more gain).
        const double smooth = 0.008 * CrMath_Pow(1.12, double(seed * 7 % 29));
        const double gain = 9000.0 * std::sqrt(0.03 / smooth);
        FilteredNoise(
            samples, h, [smooth](double) { return smooth; }, [gain](double) { return gain; });
    } else if (kind == "thud") {
        // A low drop in pitch that dies fast.
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            ph += 2 * kPi * (90.0 - 50.0 * t) / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * CrMath_Exp(-6.0 * t) * 16000);
        }
    } else if (kind == "click") {
        // A short bright tick: a cursor step.
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            ph += 2 * kPi * 1800.0 / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * CrMath_Exp(-8.0 * t) * 9000);
        }
    } else if (kind == "snap") {
        // A dry mechanical click: two bursts of bright noise, each gone within
        // a few milliseconds, the second softer, and no tone in it.
        uint32_t state = h | 1;
        for (uint32_t i = 0; i < frames; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double white = double(int32_t(state)) / 2147483648.0;
            const double t = double(i) / kSampleRate;
            const double second = t - 0.025;
            const double env = CrMath_Exp(-t / 0.002) + (second >= 0 ? 0.5 * CrMath_Exp(-second / 0.002) : 0.0);
            samples[i] = int16_t(std::clamp(white * env * 20000, -32000.0, 32000.0));
        }
    } else if (kind == "beep" || kind == "beep_high") {
        // One steady beep with soft edges; the high one a fifth above.
        const double f = kind == "beep" ? 880.0 : 1320.0;
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            ph += 2 * kPi * f / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * std::min(1.0, std::min(t, 1.0 - t) * 20.0) * 8000);
        }
    } else if (kind == "rise") {
        // A tone gliding up an octave and a half: something filling.
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            ph += 2 * kPi * 300.0 * CrMath_Pow(2.0, 1.5 * t) / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * std::min(1.0, std::min(t, 1.0 - t) * 10.0) * 7000);
        }
    } else if (kind == "chirp") {
        // A bird's chirp: a quick high sweep up and back, twice.
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            const double local = std::fmod(t * 2.0, 1.0);
            ph += 2 * kPi * (2000.0 + 1800.0 * CrMath_Sin(kPi * local)) / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * CrMath_Sin(kPi * local) * 8000);
        }
    } else if (kind == "warble") {
        // A tone whose pitch wobbles fast around a middle note.
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            const double wobble = CrMath_Sin(2 * kPi * 14.0 * double(i) / kSampleRate);
            ph += 2 * kPi * 520.0 * (1.0 + 0.12 * wobble) / kSampleRate;
            samples[i] = int16_t(CrMath_Sin(ph) * std::min(1.0, std::min(t, 1.0 - t) * 12.0) * 8000);
        }
    } else if (kind == "song") {
        // A tune for one long pass: a minor progression of four chords, two
        // seconds each, under a melody of quarter-second notes that walks the
        // chord's tones in a pattern of its own each bar; it fades out over
        // its last four seconds.
        static const double kChords[4] = {0, 8, 3, 10};   // i, VI, III, VII in semitones
        static const double kTones[8] = {0, 3, 7, 12, 7, 3, 12, 15};
        const double root = 110.0 * CrMath_Pow(2.0, double((seed * 7u) % 12u) / 12.0);
        const uint32_t bar = 2 * kSampleRate, beat = kSampleRate / 4;
        double bass = 0, lead = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint32_t b = i / bar, n = (i % bar) / beat;
            const double chord = kChords[b % 4];
            const uint32_t step = (n * 3 + b * 5 + (h >> 4)) % 8;
            bass += 2 * kPi * root * CrMath_Pow(2.0, chord / 12.0) / kSampleRate;
            lead += 2 * kPi * 2 * root * CrMath_Pow(2.0, (chord + kTones[step]) / 12.0) / kSampleRate;
            const double pluck = CrMath_Exp(-6.0 * double(i % beat) / beat);
            const double tail = std::min(1.0, double(frames - i) / (4.0 * kSampleRate));
            samples[i] = int16_t((CrMath_Sin(bass) * 0.45 + CrMath_Sin(lead) * pluck * 0.45) * tail * 9000);
        }
    } else if (kind == "beeps_up" || kind == "beeps_down") {
        const double f0 = 600.0 + double(h % 200);
        if (kind == "beeps_up")
            TwoBeeps(samples, f0, 1.5);
        else
            TwoBeeps(samples, f0 * 1.5, 1.0 / 1.5);
    } else {
        // A loop of four notes of a minor chord, each an eighth of the length,
        // so the length sets the tempo. The key steps by a fifth from one index
        // to the next: any twelve neighbouring tracks are each in their own key.
        static const double kSteps[4] = {0, 3, 7, 12};
        const double root = 110.0 * CrMath_Pow(2.0, double((seed * 7u) % 12u) / 12.0);
        const uint32_t note = std::max<uint32_t>(1, frames / 8);
        double ph = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint32_t n = (i / note + (h >> 8)) % 4;
            const double f = root * CrMath_Pow(2.0, kSteps[n] / 12.0);
            ph += 2 * kPi * f / kSampleRate;
            const double env = 1.0 - double(i % note) / note * 0.6;
            samples[i] = int16_t((CrMath_Sin(ph) * 0.7 + CrMath_Sin(ph * 0.5) * 0.3) * env * 7000);
        }
    }
    return Wav_Encode16(samples.data(), frames, 1, kSampleRate);
}
