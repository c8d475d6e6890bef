// The hand-drawn glyphs of the game's smallest fonts: read from the
// manifest's strip file, where a line of characters stands over the glyphs'
// rows drawn in "#" and ".".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PixelGlyph {
    int32_t width = 0;
    std::vector<uint8_t> bits;  // rows top to bottom, `width` a row; 1 inked
    bool Blank() const;
};

struct PixelFont {
    int32_t rows = 0;  // every glyph's height: the font's line
    std::map<int32_t, PixelGlyph> glyphs;
};

// False with *error naming the file and line of a strip that is not whole:
// a character given twice or not as one character, a row of another
// number of glyphs or another width, a strip of another number of rows.
bool PixelFont_Read(const std::string& path, PixelFont* font, std::string* error);

// The glyph of the bold font: a pixel wider, each inked pixel doubled to its right.
PixelGlyph PixelFont_Bold(const PixelGlyph& g);
