// Key caps lettered with their key's name, the pad's face buttons, and the
// tournament page's cells, whose selected frame must stand out from the rest.
#include "tools/gamedata/KeyArt.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A small picture given as rows of letters, each letter a colour ('.' nothing).
void Bitmap(Picture& pic, const std::vector<const char*>& rows, int32_t left, int32_t top, int32_t scale = 1) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; rows[y][x]; ++x) {
            uint32_t colour = 0;
            switch (rows[y][x]) {
                case 'K': colour = 0x202020; break;
                case 'W': colour = 0xf4f4f4; break;
                case 'R': colour = 0xd02828; break;
                case 'G': colour = 0x4a4a55; break;
                case 'S': colour = 0x8c98a8; break;
                case 'O': colour = 0x8a5a2a; break;
                case 'B': colour = 0x3070f0; break;
                default: continue;
            }
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx)
                    pic.Set(left + int32_t(x) * scale + dx, top + int32_t(y) * scale + dy, colour);
        }
}
int32_t BitmapWidth(const std::vector<const char*>& rows) { return rows.empty() ? 0 : int32_t(std::strlen(rows[0])); }

// --- Keys ----------------------------------------------------------------

// The key names a cap may carry: the key-name table's, and the keys that
// the menus read without a binding.
bool KeyName(const std::string& name) {
    if (name.size() == 1) return Art_Glyph3x5(name[0]) != nullptr;
    static const char* const kNames[] = {"UP",   "LEFT", "DOWN",   "RIGHT", "SPACE",  "ALT-L", "ALT-R",
                                         "CTRL-L", "CTRL-R", "BKSP", "TAB", "SHIFT", "PGUP", "PGDOWN",
                                         "END",  "INSERT", "HOME", "DEL", "ENTER", "ESCAPE"};
    for (const char* n : kNames)
        if (name == n) return true;
    // A board's own short legend ("ALT", "SHFT"): two to four capitals or digits.
    return name.size() >= 2 && name.size() <= 4 &&
           std::all_of(name.begin(), name.end(), [](char c) { return Art_Glyph3x5(c) && c != '?'; });
}

// The lines a name is lettered in when it has no picture of its own: three
// small characters fit a line of the smallest cap.
std::vector<std::string> Legend(const std::string& name) {
    static const struct { const char* name; const char* first; const char* second; } kShort[] = {
        {"ALT-L", "ALT", "L"}, {"ALT-R", "ALT", "R"}, {"CTRL-L", "CTL", "L"}, {"CTRL-R", "CTL", "R"},
        {"BKSP", "BK", "SP"},  {"PGUP", "PG", "UP"},  {"PGDOWN", "PG", "DN"}, {"HOME", "HO", "ME"},
        {"INSERT", "INS", ""}, {"ESCAPE", "ESC", ""}};
    for (const auto& s : kShort)
        if (name == s.name)
            return *s.second ? std::vector<std::string>{s.first, s.second} : std::vector<std::string>{s.first};
    return {name};
}

// Whether a name without a picture or a short form of its own is lettered in
// the 5 x 7 characters: when they fit the cap's face with a pixel either side.
bool BigLegend(const std::string& name, int32_t w, int32_t faceH) {
    return name.size() > 1 && int32_t(name.size()) * 6 - 1 <= w - 2 && faceH >= 8 && Legend(name).size() == 1 &&
           Legend(name)[0] == name;
}

// The keys shown by a picture rather than by letters.
const std::vector<const char*>* KeyPicture(const std::string& name) {
    static const std::vector<const char*> kUp = {"..K..", ".KKK.", "K.K.K", "..K..", "..K..", "..K..", "..K.."};
    static const std::vector<const char*> kDown = {"..K..", "..K..", "..K..", "..K..", "K.K.K", ".KKK.", "..K.."};
    static const std::vector<const char*> kLeft = {"..K....", ".K.....", "KKKKKKK", ".K.....", "..K...."};
    static const std::vector<const char*> kRight = {"....K..", ".....K.", "KKKKKKK", ".....K.", "....K.."};
    static const std::vector<const char*> kSpace = {"K.......K", "K.......K", "KKKKKKKKK"};
    static const std::vector<const char*> kEnter = {".......K", ".......K", "..K....K", ".KK....K",
                                                    "KKKKKKKK", ".KK.....", "..K....."};
    static const std::vector<const char*> kShift = {"...K...", "..K.K..", ".K...K.", "KK...KK", ".K...K.", ".KKKKK."};
    static const struct { const char* name; const std::vector<const char*>* rows; } kPictures[] = {
        {"UP", &kUp}, {"DOWN", &kDown}, {"LEFT", &kLeft}, {"RIGHT", &kRight},
        {"SPACE", &kSpace}, {"ENTER", &kEnter}, {"SHIFT", &kShift}};
    for (const auto& p : kPictures)
        if (name == p.name) return p.rows;
    return nullptr;
}

constexpr uint32_t kKeyInk = 0x202020;

// A light cap on a darker base, its top corners cut; the lit frame glows warm.
// Pressed, the cap sinks a pixel onto its base, a shade darker. With `sides`
// its outer columns take a shade between face and base.
void DrawCapFace(Picture& pic, int32_t frame, bool pressed, bool sides) {
    const uint32_t face = pressed ? 0xc4c0b4 : frame == 0 ? 0xe8e4d8 : 0xfff0a0, base = 0x8c887c;
    const uint32_t side = frame == 0 ? 0xbcb8ac : 0xd8c878;
    const int32_t w = pic.width, h = pic.height, faceH = h - 1, sink = pressed ? 1 : 0;
    for (int32_t y = sink; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool corner = (y == sink || y == h - 1) && (x == 0 || x == w - 1);
            if (!corner) pic.Set(x, y, y >= faceH + sink ? base : sides && (x == 0 || x == w - 1) ? side : face);
        }
}

void DrawKey(Picture& pic, const std::string& name, int32_t frame, bool pressed = false) {
    const uint32_t ink = kKeyInk;
    const int32_t w = pic.width, h = pic.height, faceH = h - 1, sink = pressed ? 1 : 0;
    DrawCapFace(pic, frame, pressed, false);
    if (const auto* rows = KeyPicture(name)) {
        const int32_t pw = BitmapWidth(*rows), ph = int32_t(rows->size());
        Bitmap(pic, *rows, (w - pw) / 2, (faceH - ph) / 2 + sink);
        return;
    }
    if (name.size() == 1) {
        Art_Text(pic, name, (w - 5) / 2, (faceH - 7) / 2 + sink, 1, false, ink);
        return;
    }
    if (BigLegend(name, w, faceH)) {
        const int32_t left = (w - (int32_t(name.size()) * 6 - 1)) / 2;
        Art_Text(pic, name, left, (faceH - 7) / 2 + sink, 1, false, ink);
        return;
    }
    const std::vector<std::string> lines = Legend(name);
    const int32_t height = int32_t(lines.size()) * 6 - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t width = int32_t(lines[i].size()) * 4 - 1;
        Art_Text(pic, lines[i], (w - width + 1) / 2, (faceH - height) / 2 + int32_t(i) * 6 + sink, 1, true, ink);
    }
}

// Four round buttons in a diamond, the chosen one bright: 1 bottom, 2 right,
// 3 left, 4 top. The lit frame turns it gold.
void DrawPad(Picture& pic, int32_t button, int32_t frame) {
    const int32_t w = pic.width, h = pic.height, d = std::min(w, h) >= 16 ? 5 : 4;
    const int32_t cx = (w - d) / 2, cy = (h - d) / 2;
    const int32_t places[4][2] = {{cx, h - d}, {w - d, cy}, {0, cy}, {cx, 0}};
    for (int32_t b = 0; b < 4; ++b) {
        const bool chosen = b == button - 1;
        const uint32_t fill = chosen ? (frame == 0 ? 0xf8f8f8 : 0xffd040) : 0x505058;
        for (int32_t y = 0; y < d; ++y)
            for (int32_t x = 0; x < d; ++x) {
                const bool corner = (x == 0 || x == d - 1) && (y == 0 || y == d - 1);
                if (corner) continue;
                const bool rim = x == 0 || y == 0 || x == d - 1 || y == d - 1;
                pic.Set(places[b][0] + x, places[b][1] + y, chosen && rim ? 0x202020 : fill);
            }
    }
}

// The pad seen from above, the trigger of one side lit ('l' or 'r'); or its
// start button, a dark pill with a light triangle pointing right ('s').
void DrawPadPart(Picture& pic, char part, int32_t frame) {
    const int32_t w = pic.width, h = pic.height;
    const uint32_t body = 0x505058, lit = frame == 0 ? 0xf8f8f8 : 0xffd040, ink = 0x202020;
    if (part == 's') {
        const int32_t top = h / 6, bottom = h - 1 - h / 6;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool corner = (y == top || y == bottom) && (x == 0 || x == w - 1);
                if (!corner) pic.Set(x, y, body);
            }
        const int32_t mid = (top + bottom) / 2, half = std::max(2, (bottom - top) / 2 - 1), left = (w - half) / 2;
        for (int32_t dx = 0; dx <= half; ++dx)
            for (int32_t dy = -(half - dx); dy <= half - dx; ++dy) pic.Set(left + dx, mid + dy, lit);
        return;
    }
    // The triggers over the top edge, the body below them.
    const int32_t split = h / 3, shoulder = w / 2 - 1;
    for (int32_t y = split; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool corner = (y == split || y == h - 1) && (x == 0 || x == w - 1);
            if (!corner) pic.Set(x, y, body);
        }
    for (int32_t side = 0; side < 2; ++side) {
        const bool chosen = (side == 0) == (part == 'l');
        const int32_t x0 = side == 0 ? 0 : w - shoulder;
        for (int32_t y = 0; y < split; ++y)
            for (int32_t x = x0; x < x0 + shoulder; ++x) {
                const bool rim = y == 0 || x == x0 || x == x0 + shoulder - 1;
                pic.Set(x, y, chosen ? (rim ? ink : lit) : body);
            }
    }
}

// --- Tournament cells ------------------------------------------------------

const std::vector<const char*> kHeart = {".RR.RR.", "RRRRRRR", "RRRRRRR", ".RRRRR.", "..RRR..", "...R..."};
const std::vector<const char*> kFlag = {"KBBBBB.", "KBBBBBB", "KBBBBB.", "K......", "K......", "K......", "K......"};

// The cell's choice: a kind of setting or mode and its value (-1 for "any").
struct Cell {
    enum Kind { kHearts, kRounds, kArea, kMode } kind = kHearts;
    int32_t value = 0;
};
bool CellKind(const std::string& kind, Cell& out) {
    static const struct { const char* prefix; Cell::Kind kind; } kPrefixes[] = {
        {"cell_hearts_", Cell::kHearts}, {"cell_rounds_", Cell::kRounds}, {"cell_area_", Cell::kArea},
        {"cell_mode_", Cell::kMode}};
    for (const auto& p : kPrefixes) {
        const size_t n = std::strlen(p.prefix);
        if (kind.compare(0, n, p.prefix) != 0) continue;
        const std::string rest = kind.substr(n);
        out.kind = p.kind;
        if (rest == "any" && (p.kind == Cell::kArea || p.kind == Cell::kMode)) {
            out.value = -1;
            return true;
        }
        if (rest.empty() || rest.size() > 2 || rest.find_first_not_of("0123456789") != std::string::npos) return false;
        out.value = std::stoi(rest);
        if (p.kind == Cell::kArea) return out.value <= 5;
        if (p.kind == Cell::kMode) return out.value <= 4;
        return out.value >= 1;
    }
    return false;
}

// An icon beside a number, the pair centred in the cell.
void IconAndNumber(Picture& pic, const std::vector<const char*>& icon, int32_t number) {
    const std::string digits = std::to_string(number);
    const int32_t iw = BitmapWidth(icon), ih = int32_t(icon.size());
    const int32_t nw = int32_t(digits.size()) * 6 - 1, total = iw + 3 + nw;
    const int32_t left = (pic.width - total) / 2;
    Bitmap(pic, icon, left, (pic.height - ih) / 2);
    Art_Text(pic, digits, left + iw + 3, (pic.height - 7) / 2, 1, false, 0x202020);
}

void DrawMode(Picture& pic, int32_t mode) {
    static const std::vector<const char*> kIcons[5] = {
        // Everyone against everyone: a crosshair.
        {"....R....", "..RRRRR..", ".R..R..R.", ".R.....R.", "RRR...RRR", ".R.....R.", ".R..R..R.", "..RRRRR..",
         "....R...."},
        // One gun for all: a pistol and a one.
        {"GGGGGGGG....", "GGGGGGGG..R.", ".GGG.G...RR.", ".GG.......R.", ".GG.......R.", ".GG......RRR"},
        // Hearts dropped: a heart falling.
        {".RR.RR...K.", "RRRRRRR..K.", "RRRRRRR..K.", ".RRRRR..KKK", "..RRR....K.", "...R......."},
        // The skull keeper: a skull.
        {"..KKKKK..", ".KWWWWWK.", "KWWWWWWWK", "KWKKWKKWK", "KWKKWKKWK", "KWWWKWWWK", ".KWWWWWK.", "..KWKWK..",
         "..KKKKK.."},
        // Hunting: a spear.
        {"......SSS", ".......SS", "......O.S", ".....O...", "....O....", "...O.....", "..O......", ".O.......",
         "O........"}};
    const auto& icon = kIcons[mode];
    const int32_t scale = int32_t(icon.size()) * 2 <= pic.height - 5 && BitmapWidth(icon) * 2 <= pic.width - 6 ? 2 : 1;
    Bitmap(pic, icon, (pic.width - BitmapWidth(icon) * scale) / 2, (pic.height - int32_t(icon.size()) * scale) / 2,
           scale);
}

void DrawArea(Picture& pic, int32_t area) {
    const int32_t x0 = 4, y0 = 4, x1 = pic.width - 5, y1 = pic.height - 5;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Any area: a stripe of each area's floor.
            const int32_t a = area >= 0 ? area : std::min(5, (x - x0) * 6 / (x1 - x0 + 1));
            pic.Set(x, y, Art_AreaFloor(a));
        }
    // The area's number, or a mark for any, lit over a shadow so it reads on every floor.
    const char mark = area >= 0 ? char('1' + area) : '?';
    const int32_t left = (pic.width - 10) / 2, top = (pic.height - 14) / 2;
    Art_Text(pic, std::string(1, mark), left + 1, top + 1, 2, false, 0x202020);
    Art_Text(pic, std::string(1, mark), left, top, 2, false, 0xf4f4f4);
}

// A stone cell: selected it is bright and ringed in gold, otherwise dim.
void DrawCell(Picture& pic, const Cell& cell, int32_t frame) {
    const bool selected = frame == 0;
    const uint32_t face = selected ? 0xe6dfcc : 0x8a867a, rim = selected ? 0xf0c020 : 0x5a5650;
    const int32_t ring = selected ? 2 : 1;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            const bool edge = x < ring || y < ring || x >= pic.width - ring || y >= pic.height - ring;
            pic.Set(x, y, edge ? rim : face);
        }
    switch (cell.kind) {
        case Cell::kHearts: IconAndNumber(pic, kHeart, cell.value); break;
        case Cell::kRounds: IconAndNumber(pic, kFlag, cell.value); break;
        case Cell::kArea: DrawArea(pic, cell.value); break;
        case Cell::kMode:
            if (cell.value < 0)
                Art_Text(pic, "?", (pic.width - 10) / 2, (pic.height - 14) / 2, 2, false, 0x202020);
            else
                DrawMode(pic, cell.value);
            break;
    }
}

// --- The play mode page's difficulty plaque ------------------------------

// "plaque_lit", "plaque_plain", "plaque_dim": the plaque's looks (chosen,
// not chosen, another entry chosen); frame f shows f + 1 skulls, the harder
// the more.
bool PlaqueLook(const std::string& kind, int32_t& look) {
    static const char* const kLooks[] = {"plaque_lit", "plaque_plain", "plaque_dim"};
    for (int32_t i = 0; i < 3; ++i)
        if (kind == kLooks[i]) {
            look = i;
            return true;
        }
    return false;
}
void DrawPlaque(Picture& pic, int32_t look, int32_t frame) {
    static const uint32_t kRims[3] = {0xecc848, 0x8c887c, 0x5c5b52}, kFaces[3] = {0x4a4640, 0x3e3a36, 0x2e2c2a};
    static const uint32_t kInk[3] = {0xfff0c0, 0xd8d4c8, 0x8a867c};
    const int32_t w = pic.width, h = pic.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pic.Set(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? kRims[look] : kFaces[look]);
    static const std::vector<const char*> kSkull = {".KKK.", "KKKKK", "K.K.K", "KKKKK", ".K.K."};
    const int32_t skulls = std::clamp(frame + 1, 1, 3), pitch = 7, span = skulls * pitch - 2;
    for (int32_t i = 0; i < skulls; ++i) {
        const int32_t left = (w - span) / 2 + i * pitch, top = (h - 5) / 2;
        for (size_t row = 0; row < kSkull.size(); ++row)
            for (int32_t col = 0; col < 5; ++col)
                if (kSkull[row][col] == 'K') pic.Set(left + col, top + int32_t(row), kInk[look]);
    }
}

}  // namespace

namespace {

// A slim cap's width: a 5-pixel glyph and its rim; it stands centred in its picture.
constexpr int32_t kSlimWidth = 7;

// The named keys' pictures in a slim cap: the arrows, the space bar and the
// shift arrow five pixels wide, inside the cap's rim.
const std::vector<const char*>* SlimPicture(const std::string& name) {
    static const std::vector<const char*> kLeft = {"..K..", ".K...", "KKKKK", ".K...", "..K.."};
    static const std::vector<const char*> kRight = {"..K..", "...K.", "KKKKK", "...K.", "..K.."};
    static const std::vector<const char*> kSpace = {"K...K", "K...K", "KKKKK"};
    static const std::vector<const char*> kShift = {"..K..", ".K.K.", "K...K", ".K.K.", ".K.K.", ".KKK."};
    static const struct { const char* name; const std::vector<const char*>* rows; } kPictures[] = {
        {"LEFT", &kLeft}, {"RIGHT", &kRight}, {"SPACE", &kSpace}, {"SHIFT", &kShift}};
    for (const auto& p : kPictures)
        if (name == p.name) return p.rows;
    if (const auto* rows = KeyPicture(name)) return BitmapWidth(*rows) <= kSlimWidth - 2 ? rows : nullptr;
    return nullptr;
}

// The named keys' words in a slim cap: two lines of two small letters at
// most, read top to bottom as the key's name ("AL" over "T" for Alt, "CT"
// over "L" for Ctrl, as the wide caps shorten it), and for a key of either
// side a small arrow on that side of the second line.
struct SlimWords {
    std::vector<std::string> lines;
    char side = 0;  // 'L', 'R', or none
};
SlimWords SlimLegend(const std::string& name) {
    static const struct { const char* name; const char* first; const char* second; char side; } kWords[] = {
        {"ALT-L", "AL", "T", 'L'},   {"ALT-R", "AL", "T", 'R'},   {"CTRL-L", "CT", "L", 'L'},
        {"CTRL-R", "CT", "L", 'R'},  {"BKSP", "BK", "SP", 0},     {"TAB", "TA", "B", 0},
        {"PGUP", "PG", "UP", 0},     {"PGDOWN", "PG", "DN", 0},   {"HOME", "HO", "ME", 0},
        {"END", "EN", "D", 0},       {"DEL", "DE", "L", 0},       {"INSERT", "IN", "S", 0}};
    for (const auto& w : kWords)
        if (name == w.name) return {{w.first, w.second}, w.side};
    return {};
}

// "slimkey_<NAME>": the name, when it letters in a slim cap (one glyph, a
// picture no wider than one, or a slim cap's two short lines).
bool SlimName(const std::string& kind, std::string& name) {
    if (kind.compare(0, 8, "slimkey_") != 0) return false;
    name = kind.substr(8);
    if (!KeyName(name)) return false;
    return SlimPicture(name) || !SlimLegend(name).lines.empty() || (name.size() == 1 && !KeyPicture(name));
}

// A slim cap: the face and base of a key cap, its sides a shade darker so
// that it stands apart from a light label beside it, and the key's one
// glyph, picture or two short lines.
void DrawSlimKey(Picture& pic, const std::string& name, int32_t frame) {
    const uint32_t ink = kKeyInk;
    const int32_t w = pic.width, faceH = pic.height - 1;
    DrawCapFace(pic, frame, false, true);
    if (const auto* rows = SlimPicture(name)) {
        Bitmap(pic, *rows, (w - BitmapWidth(*rows)) / 2, (faceH - int32_t(rows->size())) / 2);
        return;
    }
    if (name.size() == 1) {
        Art_Text(pic, name, (w - 5) / 2, (faceH - 7) / 2, 1, false, ink);
        return;
    }
    const SlimWords words = SlimLegend(name);
    const int32_t height = int32_t(words.lines.size()) * 6 - 1, top = (faceH - height) / 2;
    for (size_t i = 0; i < words.lines.size(); ++i) {
        const int32_t width = int32_t(words.lines[i].size()) * 4 - 1;
        // The side's arrow takes two columns and a gap beside the second line's letter.
        const int32_t shift = i == 0 || !words.side ? 0 : words.side == 'L' ? 1 : -1;
        Art_Text(pic, words.lines[i], (w - width + 1) / 2 + shift, top + int32_t(i) * 6, 1, true, ink);
    }
    if (words.side) {
        static const std::vector<const char*> kLeft = {".K", "KK", ".K"}, kRight = {"K.", "KK", "K."};
        Bitmap(pic, words.side == 'L' ? kLeft : kRight, words.side == 'L' ? 0 : w - 2, top + 7);
    }
}

}  // namespace

bool KeyArt_IsKind(const std::string& kind) {
    std::string slim;
    if (SlimName(kind, slim)) return true;
    if (kind.compare(0, 4, "key_") == 0) return KeyName(kind.substr(4));
    if (kind.compare(0, 8, "keydown_") == 0) return KeyName(kind.substr(8));
    if (kind == "pad_lt" || kind == "pad_rt" || kind == "pad_start") return true;
    int32_t look;
    if (PlaqueLook(kind, look)) return true;
    if (kind.size() == 5 && kind.compare(0, 4, "pad_") == 0) return kind[4] >= '1' && kind[4] <= '4';
    if (kind.size() == 9 && kind.compare(0, 8, "paddown_") == 0) return kind[8] >= '1' && kind[8] <= '4';
    Cell cell;
    return CellKind(kind, cell);
}

bool KeyArt_Draw(Picture& pic, const std::string& kind, int32_t frame) {
    if (!KeyArt_IsKind(kind)) return false;
    int32_t look;
    std::string slim;
    if (SlimName(kind, slim)) {
        // The cap seven pixels wide round the picture's middle, clear beside it.
        Picture cap(std::min(kSlimWidth, pic.width), pic.height);
        DrawSlimKey(cap, slim, frame);
        const int32_t left = std::max(0, pic.width / 2 - kSlimWidth / 2);
        for (int32_t y = 0; y < cap.height; ++y)
            std::copy_n(&cap.rgba[size_t(y) * size_t(cap.width) * 4], size_t(cap.width) * 4,
                        &pic.rgba[(size_t(y) * size_t(pic.width) + size_t(left)) * 4]);
    } else if (PlaqueLook(kind, look)) {
        DrawPlaque(pic, look, frame);
    } else if (kind.compare(0, 4, "key_") == 0) {
        DrawKey(pic, kind.substr(4), frame);
    } else if (kind.compare(0, 8, "keydown_") == 0) {
        DrawKey(pic, kind.substr(8), frame, true);
    } else if (kind.compare(0, 8, "paddown_") == 0) {
        DrawPad(pic, kind[8] - '0', 1);
    } else if (kind == "pad_lt" || kind == "pad_rt" || kind == "pad_start") {
        DrawPadPart(pic, kind[4], frame);
    } else if (kind.compare(0, 4, "pad_") == 0) {
        DrawPad(pic, kind[4] - '0', frame);
    } else {
        Cell cell;
        CellKind(kind, cell);
        DrawCell(pic, cell, frame);
    }
    return true;
}

bool KeyArt_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out) {
    std::string slim;
    if (SlimName(kind, slim)) {
        if (const auto* rows = SlimPicture(slim)) {
            *out = {slim, BitmapWidth(*rows), int32_t(rows->size()), BitmapWidth(*rows), 1};
        } else if (slim.size() == 1) {
            *out = {slim, 5, 7, 5, 1};
        } else {
            int32_t widest = 0;
            for (const std::string& line : SlimLegend(slim).lines)
                widest = std::max(widest, int32_t(line.size()) * 4 - 1);
            *out = {slim, 3, 5, widest, 0};  // two small letters span the slim cap's face to its sides
        }
        return true;
    }
    const size_t prefix = kind.compare(0, 4, "key_") == 0 ? 4 : kind.compare(0, 8, "keydown_") == 0 ? 8 : 0;
    if (prefix == 0 || !KeyArt_IsKind(kind)) return false;
    const std::string name = kind.substr(prefix);
    if (const auto* rows = KeyPicture(name)) {
        *out = {name, BitmapWidth(*rows), int32_t(rows->size()), BitmapWidth(*rows), 1};
    } else if (name.size() == 1) {
        *out = {name, 5, 7, 5, 1};
    } else if (BigLegend(name, width, height - 1)) {
        *out = {name, 5, 7, int32_t(name.size()) * 6 - 1, 1};
    } else {
        int32_t widest = 0;
        for (const std::string& line : Legend(name)) widest = std::max(widest, int32_t(line.size()) * 4 - 1);
        *out = {name, 3, 5, widest, 0};  // three small letters span the cap's face to its rim
    }
    return true;
}
