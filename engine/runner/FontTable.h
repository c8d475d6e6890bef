// The font table: font index to CFontTK and name, filled from the FONT chunk;
// its arrays grow five entries at a time.
//
// CFontTK here is the loader's stand-in for the font subsystem's class: the
// fields of a FONT entry and its glyph records, and what the fonts made at run
// time from a font name or a sprite were made from. Rasterising and drawing
// arrive with the font subsystem.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

// A glyph record as the FONT chunk stores it (16 bytes plus 4 per kerning pair).
struct FontGlyphInfo {
    uint16_t character;
    int16_t x, y, width, height;
    int16_t shift, offset;
    uint16_t kerningCount;
};

class CFontTK {
public:
    CFontTK() = default;
    virtual ~CFontTK();
    CFontTK(const CFontTK&) = delete;
    CFontTK& operator=(const CFontTK&) = delete;

    // Reads the FONT entry at file offset `entry`. False for a corrupt entry.
    bool ReadEntry(DataReader& file, uint64_t entry);
    void Reset();

    const char* faceName = nullptr;  // the entry's second text, inside the image
    float size = 12.0f;
    bool bold = false, italic = false;
    int32_t first = 32, last = 128;
    int32_t charset = 0, antialias = 0;
    uint32_t pageEntry = 0;          // file offset of the texture page entry, 0 none
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascenderOffset = 0;
    FontGlyphInfo* glyphs = nullptr; // owned
    int32_t glyphCount = 0;

    // Fonts made at run time.
    char* ownedFaceName = nullptr;   // font_add's name; faceName points at it
    int32_t spriteIndex = -1;        // a sprite font's sprite, -1 for other fonts
    bool proportional = false;
    int32_t separation = 0;
    int32_t* characters = nullptr;   // owned: the code point of each sprite frame, in frame order
    int32_t characterCount = 0;

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

// Start of every chunk pass: destroys every font and frees both arrays.
void Font_Init();
bool Font_Load(DataChunk& chunk);
CFontTK* Font_Get(int32_t index);
bool Font_IsValid(int32_t index);
const char* Font_GetName(int32_t index);
int32_t Font_FindIndex(const char* name);  // lowest index with that exact name
int32_t Font_Count();
int32_t Font_CountUsed();
int32_t Font_Capacity();
// Appends an empty font named "__newfont" and its index.
int32_t Font_New();
bool Font_Delete(int32_t index);
void Font_Shutdown();

// The run-time fonts behind the font built-ins.
// A font made from the named font file or system font with the given
// anti-aliasing level, appended as "__newfont<n>"; its index (-1 when memory ran out).
int32_t Font_Add(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last,
                 int32_t antialias);
// Sprite fonts: frame i of the sprite stands for the i-th character of the
// map (UTF-8), or for code point first + i. Callers pass an existing sprite.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// False when the font index lies outside the table; else the slot's font (if
// any) is destroyed and the new sprite font takes the slot; true.
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* map, bool proportional, int32_t separation);

// Module settings of the font built-ins (engine/font/FontSettings.cpp).
bool Font_GetAddAntialias();
void Font_SetAddAntialias(bool on);
int32_t Font_GetDynamicTextureSize();
void Font_SetDynamicTextureSize(int32_t size);
