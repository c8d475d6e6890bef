// CFontTK: the engine's font. A glyph table sorted by character code and the
// texture its glyphs are drawn from. Fonts come from the data file's FONT
// chunk (glyphs placed on a texture page), from a sprite whose frames are the
// glyphs, from a font file rasterised on demand into a glyph cache, and from
// the built-in default fonts. Strings are zero-terminated 32-bit code points.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"

class GlyphCache;
struct GlyphCacheCell;

// One glyph. x, y: its place on the texture page (cache fonts: -1 while not
// rasterised); width: a sprite font's frame index; shift: pen advance;
// offset: x of the glyph box from the pen. Kerning pairs (other character,
// amount) are kept but not used by drawing or measuring.
struct FontGlyph {
    uint16_t character;
    int16_t x, y, width, height;
    int16_t shift, offset;
    uint16_t kerningCount;
    int16_t* kerning;  // kerningCount pairs, inside the font's kerning block
};

// U+25AF, drawn in place of a code the font lacks (when the font has it).
inline constexpr int32_t kFontMissingGlyph = 9647;

// FreeType's library, one for every font file of the run: 0 when it is there
// (made now, or by an earlier call), else FreeType's error code, and no font
// file opens until a later call makes it.
int32_t FreeType_Init();
// Process end: the library goes (every font file's face must be closed).
void FreeType_Shutdown();
// Makes a library into *library, giving FreeType's error code or 0. Null
// restores FreeType's own; returns the maker it replaced. Tests use it to
// make the creation fail.
using FreeTypeLibraryMaker = int32_t (*)(void** library);
FreeTypeLibraryMaker FreeType_SetLibraryMaker(FreeTypeLibraryMaker maker);

class CFontTK {
public:
    CFontTK();
    virtual ~CFontTK();
    CFontTK(const CFontTK&) = delete;
    CFontTK& operator=(const CFontTK&) = delete;
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Frees what the font owns (name, file data, glyphs, kerning, cache cells,
    // its own texture, the FreeType face) and goes back to the reset state:
    // size 12, first 32, last 128, sprite -1, scales 1, pad 0, maxHeight 0.
    void Reset();

    // ---- construction (each starts from the reset state) ----
    // font_add_sprite_ext: frames of the sprite stand for the characters of
    // the UTF-8 string; a space is added when the string has none. False
    // (empty font) when the sprite does not exist or has no frames.
    bool CreateFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    // The same over count code points (font_add_sprite: first, first + 1, ...).
    bool CreateFromSpriteCodes(int32_t sprite, const int32_t* codes, int32_t count, bool proportional,
                               int32_t separation);
    // font_add: first raised to 0, last lowered to 255, antialias 3 when the
    // font-file antialias switch is on, then LoadFontFile, then
    // MakeOwnTexture. A missing file or a FreeType failure prints its
    // "FreeType :: ..." line and leaves the font without glyphs or texture
    // (still true: the font exists).
    bool CreateFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
    // Reads the file named by `name` (save area, then bundle) into the glyph
    // table and a glyph cache whose texture is still to be made: the texture
    // size is the cache's side and the pixel buffer holds its clear texels.
    bool LoadFontFile();
    // A font without a texture whose name is not empty gets one of
    // textureWidth x textureHeight from its pixel buffer (white texels with
    // the buffer's alpha), which then holds them instead; a glyph cache draws
    // into it. Nothing without a buffer or a size.
    void MakeOwnTexture();
    // Takes over a glyph array (sorted here) and its kerning block, both
    // memory-manager blocks; sets glyphCount and maxHeight. The FONT chunk
    // reader and the default fonts fill fonts through it.
    void AdoptGlyphs(FontGlyph* glyphArray, int32_t count, int16_t* kerningBlock);

    // ---- queries ----
    // Binary search by code; a missing code gives the U+25AF glyph, else
    // null. Cache fonts rasterise the glyph into a cache cell on first use
    // and stamp the cell with the current frame.
    const FontGlyph* FindGlyph(int32_t code);
    // The glyph's shift (no x scale), 0 when none.
    int32_t GetCharWidth(int32_t code);
    // Sum of shift x scaleX, truncated after each addition; 0 for an empty string.
    int32_t TextWidth(const int32_t* codes);
    // int(maxHeight x scaleY), whatever the string.
    int32_t TextHeight(const int32_t* codes) const;
    // The texture slot glyphs are drawn from: the page's when there is one,
    // else ownTexture; -1 none.
    int32_t TextureSlot() const;
    void FreeTexture();

    // ---- drawing (x advances by shift x x scale; codes without a glyph are skipped) ----
    void DrawString(float x, float y, const int32_t* codes, uint32_t colour, float alpha);
    // Corner colours of the block's gradient: top-left, top-right, bottom-right, bottom-left.
    void DrawStringColour(float x, float y, const int32_t* codes, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha);
    // Angle in degrees; below 0.001 in size the unrotated path with the scales.
    void DrawStringTransformed(float x, float y, const int32_t* codes, float xScale, float yScale, float angle,
                               uint32_t colour, float alpha);
    void DrawStringTransformedColour(float x, float y, const int32_t* codes, float xScale, float yScale, float angle,
                                     uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    // ---- fields ----
    char* name = nullptr;  // owned; "debug" for the legacy default font, the file name for font files
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    bool bold = false, italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32, last = 128;
    int32_t sprite = -1;  // a sprite font's sprite
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t maxHeight = 0;
    int32_t ownTexture = -1;  // glyph cache or built-in image, owned
    // The page rectangle: a FONT chunk font's in the loaded file (the texture
    // chunk, read later, writes its texture id there), a built-in font's
    // pageStore; null for other fonts.
    TexturePageEntry* page = nullptr;
    TexturePageEntry pageStore = {};
    int32_t glyphCount = 0;
    FontGlyph* glyphs = nullptr;     // owned, sorted by character
    int16_t* kerning = nullptr;      // owned block of every glyph's pairs
    float scaleX = 1.0f, scaleY = 1.0f;
    float pad = 0.0f;                // 0.5 for the legacy default font
    uint8_t* pixels = nullptr;       // owned: alpha of each texel of the texture still to be made
    uint8_t* fileData = nullptr;     // owned: a font file's bytes
    size_t fileSize = 0;
    GlyphCache* cache = nullptr;     // font files
    GlyphCacheCell** cacheCells = nullptr;  // per glyph, its cell or null
    void* face = nullptr;            // the FreeType face of a font file

private:
    // Font files: FindGlyph calls it on every lookup of glyph index g of a
    // font with a cache. A glyph without a cell (x = y = -1) is rasterised
    // into the least recently used cell (flushing the batch first when that
    // cell's glyph was drawn this frame); then the glyph's cell is stamped
    // with the current frame.
    void CacheGlyph(int32_t g);
    // Font files: closes the face, frees the cache, its cells and the file
    // data (the cache texture is ownTexture: FreeTexture releases it).
    void ReleaseFileFont();
};

// Module settings of the font built-ins.
bool Font_GetAddAntialias();  // on at start
void Font_SetAddAntialias(bool on);
int32_t Font_GetDynamicTextureSize();  // 1024 at start
void Font_SetDynamicTextureSize(int32_t size);

// UTF-8 to code points: a byte that starts no well-formed sequence stands for
// itself. The count of code points of a text (0 for null).
int32_t Font_CountCodePoints(const char* text);
// Decodes into out (room for Font_CountCodePoints + 1 entries) and puts a 0
// after the last; the count.
int32_t Font_DecodeUTF8(const char* text, int32_t* out);

// ---- the built-in default font ----
// Created once, on first use: the version-2 font when the game uses cameras
// (Version2Mode), else the legacy "debug" font. Null only when memory ran out.
CFontTK* Font_CreateDefault();
// The default font when it exists, else null.
CFontTK* Font_GetDefault();
// Destroys the default font and forgets it.
void Font_DestroyDefault();
