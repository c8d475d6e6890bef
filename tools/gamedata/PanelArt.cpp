// The panels under the menus', the log's and the pause's texts.
#include "tools/gamedata/PanelArt.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/FamilyArt.h"

namespace {

// The kind's parts after `prefix`, split at "_": colours first (RRGGBB), then numbers.
bool Parts(const std::string& kind, const char* prefix, size_t colours, size_t numbers, std::vector<uint32_t>& out) {
    const std::string p = prefix;
    if (kind.size() <= p.size() || kind.compare(0, p.size(), p) != 0) return false;
    std::vector<std::string> words;
    for (size_t at = p.size();;) {
        const size_t bar = kind.find('_', at);
        words.push_back(kind.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    if (words.size() != colours + numbers) return false;
    out.clear();
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t v = 0;
        if (i < colours) {
            if (!Art_HexColour(words[i], v)) return false;
        } else {
            if (words[i].empty() || words[i].size() > 3) return false;
            for (char c : words[i]) {
                if (c < '0' || c > '9') return false;
                v = v * 10 + uint32_t(c - '0');
            }
        }
        out.push_back(v);
    }
    return true;
}

// The keyboard layout's key names: rows from a centre 7 down, 17 apart; the
// mouse column's centre 118 in, the other column's 138 further, from its
// second row on (its first row is its heading).
constexpr int32_t kKeyRowY = 7, kKeyRowStep = 17, kKeyX = 118, kKeyColumnStep = 138;
constexpr int32_t kWellWidth = 40, kWellHeight = 13;
// How far in from the stone's sides its message band starts.
constexpr int32_t kBandInset = 24;

}  // namespace

bool PanelArt_IsKind(const std::string& kind) {
    std::vector<uint32_t> p;
    return Parts(kind, "well_", 2, 0, p) || Parts(kind, "stonefoot_", 2, 1, p) || Parts(kind, "stonefoot_", 2, 3, p) ||
           Parts(kind, "logpage_", 2, 2, p) ||
           Parts(kind, "keyspage_", 2, 0, p);
}

bool PanelArt_Draw(Picture& pic, const std::string& kind) {
    const int32_t w = pic.width, h = pic.height;
    std::vector<uint32_t> p;
    if (Parts(kind, "well_", 2, 0, p)) {
        Art_Box(pic, 0, 0, w - 1, h - 1, p[0]);
        Art_Box(pic, 1, 1, w - 2, h - 2, p[1]);
        return true;
    }
    if (Parts(kind, "stonefoot_", 2, 1, p) || Parts(kind, "stonefoot_", 2, 3, p)) {
        FamilyArt_DrawSlab(pic, p[0]);
        const uint32_t edge = Art_Mixed(p[0], 0x000000, 0.45);
        const int32_t top = h - 2 - int32_t(p[2]);
        for (int32_t y = std::max(2, top); y < h - 2; ++y)
            for (int32_t x = 2; x < w - 2; ++x) pic.Set(x, y, y == top ? edge : p[1]);
        // The message band keeps to the middle: the pictures popups draw over
        // the stone's middle (the pause's panels, the log's page) cover it.
        if (p.size() == 5)
            for (int32_t y = std::max(2, int32_t(p[3])); y <= std::min(h - 3, int32_t(p[4])); ++y)
                for (int32_t x = kBandInset; x < w - kBandInset; ++x)
                    pic.Set(x, y, y == int32_t(p[3]) || y == int32_t(p[4]) ? edge : p[1]);
        return true;
    }
    if (Parts(kind, "logpage_", 2, 2, p)) {
        // The page plain, and open on the right: a line the page's width
        // wraps at runs to a pixel short of the picture's right edge, which
        // a rim there would meet.
        FamilyArt_DrawSlab(pic, p[0]);
        const uint32_t rim = Art_Mixed(p[1], 0x000000, 0.45);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool page = x >= int32_t(p[2]) || y < int32_t(p[3]);
                if (!page) continue;
                pic.Set(x, y, y < 2 || y >= h - 2 || x < 2 ? rim : p[1]);
            }
        return true;
    }
    if (Parts(kind, "keyspage_", 2, 0, p)) {
        Art_Box(pic, 0, 0, w - 1, h - 1, p[0]);
        for (int32_t column = 0; column < 2; ++column)
            for (int32_t row = column; row < 7; ++row) {
                const int32_t cx = kKeyX + kKeyColumnStep * column, cy = kKeyRowY + kKeyRowStep * row;
                Art_Box(pic, cx - kWellWidth / 2, cy - kWellHeight / 2, cx + kWellWidth / 2 - 1,
                        cy + kWellHeight / 2, p[1]);
            }
        return true;
    }
    return false;
}
