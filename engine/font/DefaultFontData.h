// The built-in default fonts' data: glyph tables and images rendered from
// DejaVu Sans Mono with FreeType by tools/fontgen at build time (the build
// folder's DefaultFontData.cpp). Font_CreateDefault builds its fonts from
// these records; the legacy font's image is also a built-in image.
#pragma once

#include <cstdint>

// The version-2 default font as a font record: per glyph 8 values (code, x,
// y, width, height, shift, offset, kerning pair count k) then k pairs (other
// code, amount), glyphs in code order; and a PNG image of white texels whose
// alpha is the glyphs' coverage, the whole of which is the font's page.
struct DefaultFontRecord {
    const char* name;
    int32_t size;
    bool bold;
    uint32_t rangeWord;  // bits 0-15 first, 16-23 charset, 24-31 antialias + 1
    int32_t last;
    int32_t glyphCount;
    const int16_t* glyphWords;
    int32_t glyphWordCount;
    const uint8_t* png;
    int32_t pngSize;
};

// The legacy "debug" font: one (x, y, width, height) box per character from
// first to last over an image of alpha coverage (one byte a texel, rows top
// to bottom). A box's width is the character's advance.
struct DefaultLegacyFontData {
    const char* name;
    int32_t size;
    int32_t first, last;
    const int16_t* boxes;  // 4 x (last - first + 1) values
    int32_t imageWidth, imageHeight;
    const uint8_t* alpha;  // imageWidth x imageHeight bytes
};

const DefaultFontRecord& DefaultFont_Version2Record();
const DefaultLegacyFontData& DefaultFont_LegacyData();

// The legacy font's glyph image as alpha coverage over white (256 x 128, one
// byte a texel): what Texture_CreateFromAlpha makes the built-in image of.
const uint8_t* DefaultFont_LegacyImage(int32_t* width, int32_t* height);
