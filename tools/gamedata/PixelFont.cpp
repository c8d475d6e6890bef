/*
 * Turns a text file of hand-drawn glyphs into a font, one strip at a time: a header line of
 * characters, then rows holding one cell per character, up to a blank line. Each strip is checked
 * in full before its glyphs enter the font, and the first error ends the reading. A bold glyph is
 * computed from a finished one and leaves its source as it was.
 */
#include "tools/gamedata/PixelFont.h"

#include <algorithm>
#include <fstream>
#include <sstream>

bool PixelGlyph::Blank() const { return std::none_of(bits.begin(), bits.end(), [](uint8_t b) { return b != 0; }); }

namespace {

// The one code point of a header's token, or -1.
int32_t TokenCharacter(const std::string& token) {
    // Tokens are cut at whitespace, so a space cannot stand for itself in a header and is spelled
    // out.
    if (token == "space") return ' ';
    const auto b = uint8_t(token[0]);
    const size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 9;
    if (token.size() != extra + 1) return -1;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three. "é"
    // is C3 A9, so 3 here, then (3 << 6) | 0x29 = 233.
    int32_t code = extra == 0 ? b : b & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        if ((uint8_t(token[k]) & 0xC0) != 0x80) return -1;
        code = (code << 6) | (uint8_t(token[k]) & 0x3F);
    }
    return code < 32 ? -1 : code;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

}  // namespace

bool PixelFont_Read(const std::string& path, PixelFont* font, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    auto fail = [&](size_t at, const std::string& what) {
        *error = path + ": line " + std::to_string(at + 1) + ": " + what;
        return false;
    };
    *font = PixelFont{};
    size_t i = 0;
    while (i < lines.size() && !lines[i].empty() && lines[i][0] == '#') ++i;  // the head's comments
    // Past the head, a line that starts with # is a header or a row of ink, no longer a comment.
    while (i < lines.size()) {
        if (Tokens(lines[i]).empty()) {
            ++i;
            continue;
        }
        const size_t head = i++;
        std::vector<int32_t> codes;
        for (const std::string& t : Tokens(lines[head])) {
            const int32_t code = TokenCharacter(t);
            if (code < 0) return fail(head, "\"" + t + "\" is not one character");
            // Looks in the earlier strips and in this header too, whose codes do not reach the
            // font until the strip ends.
            if (font->glyphs.count(code) || std::count(codes.begin(), codes.end(), code))
                return fail(head, "\"" + t + "\" is drawn twice");
            codes.push_back(code);
        }
        std::vector<PixelGlyph> strip(codes.size());
        int32_t rows = 0;
        for (; i < lines.size() && !Tokens(lines[i]).empty(); ++i, ++rows) {
            const std::vector<std::string> cells = Tokens(lines[i]);
            if (cells.size() != codes.size())
                return fail(i, "a row of " + std::to_string(cells.size()) + " glyphs under " +
                                   std::to_string(codes.size()) + " characters");
            for (size_t k = 0; k < cells.size(); ++k) {
                const std::string& c = cells[k];
                if (c.find_first_not_of("#.") != std::string::npos) return fail(i, "\"" + c + "\" is not drawn in # and .");
                // The first row sets each glyph's width and later rows must keep it, so that bits
                // can be indexed as y * width + x.
                if (rows > 0 && int32_t(c.size()) != strip[k].width)
                    return fail(i, "the glyph of \"" + Tokens(lines[head])[k] +
                                       "\" changes its width");
                strip[k].width = int32_t(c.size());
                for (const char p : c) strip[k].bits.push_back(p == '#');
            }
        }
        if (rows == 0) return fail(head, "no rows under the characters");
        if (font->rows == 0) font->rows = rows;
        if (rows != font->rows)
            return fail(head, "a strip of " + std::to_string(rows) + " rows in a font of " + std::to_string(font->rows));
        for (size_t k = 0; k < codes.size(); ++k) font->glyphs[codes[k]] = std::move(strip[k]);
    }
    if (font->glyphs.empty()) {
        *error = path + ": no glyphs";
        return false;
    }
    return true;
}

PixelGlyph PixelFont_Bold(const PixelGlyph& g) {
    PixelGlyph bold;
    bold.width = g.width + 1;
    const size_t rows = g.width > 0 ? g.bits.size() / size_t(g.width) : 0;
    bold.bits.assign(rows * size_t(bold.width), 0);
    // Columns outside the glyph count as blank, so looking two columns ahead stays within the row.
    // "#.#" becomes "#.##": the first pixel is not doubled, as that would close the gap, and the
    // last one spills into the added column. "###" becomes "####".
    auto inked = [&](size_t y, int32_t x) { return x >= 0 && x < g.width && g.bits[y * size_t(g.width) + size_t(x)]; };
    for (size_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            if (inked(y, x)) {
                bold.bits[y * size_t(bold.width) + size_t(x)] = 1;
                // A one-pixel gap stays open (the strokes of m, w, M and W).
                if (!inked(y, x + 2) || inked(y, x + 1)) bold.bits[y * size_t(bold.width) + size_t(x) + 1] = 1;
            }
    return bold;
}
